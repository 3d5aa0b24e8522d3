// SPDX-License-Identifier: GPL-3.0-or-later
#include "user.h"

User::User(std::string name, int folder, Machine* program, TextEditor* editor, Engine& engine,
           EventQueue& queue, ListWrites& writes, Random random, bool ownDeletes, bool noDeletes)
    : m_name(std::move(name)), m_folder(folder), m_program(program), m_editor(editor),
      m_engine(engine), m_queue(queue), m_writes(writes), m_random(random),
      m_gap(m_random.Between(1000, 30000)),
      m_onTheSecond(static_cast<int>(m_random.Between(0, 60))),
      m_deletable(ownDeletes ? m_name + '-' : std::string()), m_noDeletes(noDeletes) {}

void User::Start(Ms until) {
    m_until = until;
    schedule();
}

void User::Finish() {
    m_writes.Acted(m_queue.Now());
    m_engine.SetOnline(m_folder, true);
    if (m_program && !m_program->Up())
        m_program->Open();
}

void User::schedule() {
    Ms at = m_queue.Now() + m_random.Between(m_gap / 4, m_gap * 2);
    if (m_random.Chance(m_onTheSecond))
        at = (at / 1000 + 1) * 1000;
    if (at < m_until)
        m_queue.At(at, [this] { act(); });
}

std::string User::newItem() {
    return m_name + '-' + std::to_string(++m_items);
}

void User::add(const std::string& item) {
    if (m_program->Up() && m_program->Add(item))
        m_writes.Changed(m_queue.Now());
}

void User::act() {
    ++m_actions;
    if (m_program)
        actInProgram();
    else
        actInEditor();
    schedule();
}

void User::actInProgram() {
    Machine& program = *m_program;
    const int roll = static_cast<int>(m_random.Below(100));
    if (!program.Up())
        return;
    if (roll < 38 || (m_noDeletes && roll >= 43 && roll < 71)) {
        add(newItem());
    } else if (roll < 43) {
        // Typed as fast as one can: each Return a save.
        Ms at = m_queue.Now();
        add(newItem());
        for (int more = static_cast<int>(m_random.Between(1, 4)); more > 0; --more) {
            at += m_random.Between(80, 600);
            m_queue.At(at, [this, item = newItem()] { add(item); });
        }
    } else if (roll < 61) {
        if (program.Delete(m_random.Next(), m_deletable))
            m_writes.Changed(m_queue.Now());
    } else if (roll < 71) {
        // An edit takes the item out and appends the new text once typed.
        if (program.Delete(m_random.Next(), m_deletable)) {
            m_writes.Changed(m_queue.Now());
            m_queue.After(m_random.Between(1000, 8000), [this, item = newItem()] { add(item); });
        }
    } else if (roll < 81) {
        if (program.Move(m_random.Next(), m_random.Next()))
            m_writes.Changed(m_queue.Now());
    } else if (roll < 86) {
        m_writes.Acted(m_queue.Now());
        program.Close();
        m_queue.After(m_random.Between(300, 5000), [this] {
            if (!m_program->Up()) {
                m_writes.Acted(m_queue.Now());
                m_program->Open();
            }
        });
    } else if (roll < 93) {
        goOffline();
    }
}

void User::actInEditor() {
    const int roll = static_cast<int>(m_random.Below(100));
    if (roll < 75 && !m_editor->Editing()) {
        m_writes.Acted(m_queue.Now());
        m_editor->Open();
        std::vector<std::string> added;
        std::optional<std::uint64_t> pick;
        if (m_random.Chance(35) && !m_noDeletes)
            pick = m_random.Next();
        else
            for (int count = static_cast<int>(m_random.Between(1, 2)); count > 0; --count)
                added.push_back(newItem());
        m_queue.After(m_random.Between(500, 30000), [this, added, pick] {
            if (m_editor->Write(added, pick, m_deletable))
                m_writes.Changed(m_queue.Now());
        });
    } else if (roll < 90) {
        goOffline();
    }
}

void User::goOffline() {
    if (!m_engine.Online(m_folder))
        return;
    m_writes.Acted(m_queue.Now());
    m_engine.SetOnline(m_folder, false);
    m_queue.After(m_random.Between(5000, 180000), [this] {
        m_writes.Acted(m_queue.Now());
        m_engine.SetOnline(m_folder, true);
    });
}
