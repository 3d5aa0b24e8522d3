// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

class QWidget;

// Stops the entry box's caret from blinking after a while without input, as both desktops do
// (GTK's cursor-blink timeout, Windows' caret timeout), so that an idle window does not wake
// twice a second; the next key, click or return of the focus starts it again.
class CaretSleep : public QObject {
public:
    explicit CaretSleep(QWidget* edit);
    ~CaretSleep() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wake();
    void sleep();

    QTimer m_timer;
    int m_flashTime;
    bool m_asleep = false;
};
