// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine.h"

// A replicator that polls the machines' lists and copies the one with the later modification time
// over the older, keeping no copy of what it overwrites. Two lists with the same time and
// different texts are either settled by a fixed order (the lower machine wins) or left apart.
class NewestFileEngine : public Engine {
public:
    NewestFileEngine(std::vector<SimFolder*> folders, EventQueue& queue, Trace& trace,
                     Random random, Notify notify);

    std::string Describe() const override;
    void Start() override;
    bool LeavesApart() const override;

private:
    void poll();
    // The two lists have the same time and differ.
    bool tied(int a, int b) const;

    Ms m_every;
    bool m_breakTies;
    bool m_loggedTie = false;
};
