// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "event_queue.h"

#include "sim_file_system.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// The list writes of a run's programs and the user actions that call for them: how many writes an
// action costs, and the writes no one called for. It stands in for the file system while it
// lives, so that every write a program makes is seen, not only the last of a call.
class ListWrites : public SimFileSystem {
public:
    using Ms = EventQueue::Ms;
    // Writes this close together with no user action among them: two writers arguing.
    static constexpr Ms BurstWindow = 10000;

    int rename(const char* from, const char* to) override;
    // Lists renamed into place so far, by anyone.
    std::size_t Renamed() const { return m_renamed; }

    void Wrote(const std::string& program, Ms at, std::size_t count);
    // A user did something: acted on a list, restarted a program, took a machine off or online.
    void Acted(Ms at);
    // A user's action that changed a list: an add, a delete, a move, an editor's write.
    void Changed(Ms at);

    struct Figures {
        std::size_t changes = 0;
        // The program that wrote the list most often, and most often within BurstWindow with no
        // user action in between.
        std::size_t worstWrites = 0;
        std::string worstProgram;
        std::size_t longestBurst = 0;
        std::string burstProgram;
        Ms burstAt = 0;
    };
    Figures Judge() const;

private:
    std::size_t m_renamed = 0;
    std::size_t m_changes = 0;
    std::vector<Ms> m_acted;
    std::map<std::string, std::vector<Ms>> m_writes;
};
