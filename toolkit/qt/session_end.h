// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <functional>

class QSocketNotifier;

// Tells when the session, not the user, ends the program: SIGTERM, SIGHUP or SIGINT (a desktop
// sends them at logout), or the main window destroyed by another program. Every change is already
// in the file, so the program only has to leave its event loop as a close would.
class SessionEnd : public QObject, public QAbstractNativeEventFilter {
public:
    SessionEnd(std::function<void()> end, std::function<quintptr()> mainWindow, QObject* parent);
    ~SessionEnd() override;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

private:
    std::function<void()> m_end;
    std::function<quintptr()> m_mainWindow;
    QSocketNotifier* m_notifier = nullptr;
};
