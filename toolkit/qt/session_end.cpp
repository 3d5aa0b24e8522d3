// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/qt/session_end.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/xcb.h>
#endif

namespace {
#ifndef _WIN32
// A signal handler may only write: the byte wakes the event loop, which does the rest.
int g_signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}
#endif
} // namespace

SessionEnd::SessionEnd(std::function<void()> end, std::function<quintptr()> mainWindow,
                       QObject* parent)
    : QObject(parent), m_end(std::move(end)), m_mainWindow(std::move(mainWindow)) {
#ifndef _WIN32
    if (g_signalPipe[0] < 0 &&
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) != 0)
        return;
    m_notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        m_end();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // A second signal ends the program at once, should its event loop not answer.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
    QCoreApplication::instance()->installNativeEventFilter(this);
#endif
}

SessionEnd::~SessionEnd() {
#ifndef _WIN32
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        std::signal(signal, SIG_DFL);
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
#endif
}

bool SessionEnd::nativeEventFilter(const QByteArray& type, [[maybe_unused]] void* message,
                                   qintptr*) {
#ifndef _WIN32
    if (type != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) == XCB_DESTROY_NOTIFY) {
        const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
        const quintptr window = m_mainWindow();
        // Qt destroys the window itself only when the program closes it, after it has left.
        if (window != 0 && destroyed->window == window)
            m_end();
    }
#else
    (void)type;
#endif
    return false;
}
