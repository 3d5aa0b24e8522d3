// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

// Repeats the key-down of a held Shift, Ctrl or Alt at the system's repeat delay and rate, as
// the platform the program was made for does and X does not: each repeat is one more key-down
// for the focused control. Any other key, the modifier's release or leaving the window stops it.
class ModifierRepeat : public QObject {
public:
    explicit ModifierRepeat(QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void repeat();
    void stop();

    QTimer m_timer;
    int m_key = 0;
    Qt::KeyboardModifiers m_modifiers;
    int m_delay = 500;
    int m_interval = 33;
};
