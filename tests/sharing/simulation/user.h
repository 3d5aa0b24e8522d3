// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine.h"
#include "machine.h"
#include "random.h"
#include "text_editor.h"

#include <cstddef>

// The person at one machine: adds, deletes, edits and moves items at random moments (some on the
// second, so that machines collide), bursts of adds, restarts the program, takes the machine
// offline a while; or, on a machine with no program, edits the file in a text editor.
class User {
public:
    using Ms = EventQueue::Ms;

    // ownDeletes: the user deletes only items typed on this machine, so that no two machines
    // delete the same item.
    User(int index, Machine* program, TextEditor* editor, Engine& engine, EventQueue& queue,
         Random random, bool ownDeletes, bool noDeletes);

    void Start(Ms until);
    // The run is ending: the machine back online and its program running.
    void Finish();
    std::size_t Actions() const { return m_actions; }

private:
    void schedule();
    void act();
    void actInProgram();
    void actInEditor();
    void goOffline();
    std::string newItem();

    int m_index;
    Machine* m_program;
    TextEditor* m_editor;
    Engine& m_engine;
    EventQueue& m_queue;
    Random m_random;
    Ms m_until = 0;
    Ms m_gap;
    int m_onTheSecond;
    int m_items = 0;
    std::string m_deletable;
    bool m_noDeletes;
    std::size_t m_actions = 0;
};
