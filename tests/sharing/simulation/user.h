// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine.h"
#include "list_writes.h"
#include "machine.h"
#include "random.h"
#include "text_editor.h"

#include <cstddef>

// The person at one program or text editor: adds, deletes, edits and moves items at random moments
// (some on the second, so that machines collide), bursts of adds, restarts the program, takes the
// machine offline a while; or edits the file in a text editor. Every action is told to the run's
// ListWrites.
class User {
public:
    using Ms = EventQueue::Ms;

    // name: what the user's items begin with, unique in the run; folder: the machine's, as the
    // engine knows it. ownDeletes: the user deletes only its own items, so that no two users
    // delete the same item.
    User(std::string name, int folder, Machine* program, TextEditor* editor, Engine& engine,
         EventQueue& queue, ListWrites& writes, Random random, bool ownDeletes, bool noDeletes);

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
    void add(const std::string& item);

    std::string m_name;
    int m_folder;
    Machine* m_program;
    TextEditor* m_editor;
    Engine& m_engine;
    EventQueue& m_queue;
    ListWrites& m_writes;
    Random m_random;
    Ms m_until = 0;
    Ms m_gap;
    int m_onTheSecond;
    int m_items = 0;
    std::string m_deletable;
    bool m_noDeletes;
    std::size_t m_actions = 0;
};
