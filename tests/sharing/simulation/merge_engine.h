// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine.h"

#include <map>

// A two-way synchroniser run from the first machine to each other one, keeping the last version
// it synchronised with each: a list changed on one side only is copied to the other; changed on
// both, the merge command is called with that version as its base, and its result written to both
// sides.
class MergeEngine : public Engine {
public:
    MergeEngine(std::vector<SimFolder*> folders, EventQueue& queue, Trace& trace, Random random,
                Notify notify, std::string scratch);

    std::string Describe() const override;
    void Start() override;

private:
    void poll();
    void sync(int a, int b);

    Ms m_every;
    std::string m_scratch;
    std::map<std::pair<int, int>, std::string> m_archive;
};
