// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/qt/file_watch.h"

#include <QFileSystemWatcher>
#include <QSocketNotifier>

#include <cstring>
#include <utility>
#if defined(__linux__)
#include <sys/inotify.h>
#include <unistd.h>
#endif

namespace {
// Writers finish a replace within a few milliseconds (a sync service's delete and rename take up
// to some 20); a reload that waits a little longer than that reads the new list once.
constexpr int SettleMs = 40;
} // namespace

FileWatch::FileWatch(const std::string& folder, std::function<Kinds(const char* name)> kindOf,
                     std::function<void(Kinds)> changed)
    : m_kindOf(std::move(kindOf)), m_changed(std::move(changed)) {
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    connect(&m_settle, &QTimer::timeout, this, &FileWatch::settled);
    m_recall.setSingleShot(true);
    connect(&m_recall, &QTimer::timeout, this, [this] {
        m_pending |= std::exchange(m_recalled, 0);
        settled();
    });
#if defined(__linux__)
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    const uint32_t mask =
        IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE;
    if (::inotify_add_watch(m_fd, folder.c_str(), mask) < 0) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &FileWatch::readEvents);
#elif defined(_WIN32)
    // Windows tells that something in the folder changed, not what: every change is looked at,
    // and the reload behind it finds an unchanged list cheaply.
    m_folderWatch = new QFileSystemWatcher(this);
    if (m_folderWatch->addPath(QString::fromLocal8Bit(folder)))
        connect(m_folderWatch, &QFileSystemWatcher::directoryChanged, this, [this] {
            m_pending = ~Kinds(0);
            m_settle.start();
        });
#else
    (void)folder;
#endif
}

FileWatch::~FileWatch() {
#if defined(__linux__)
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

void FileWatch::readEvents() {
#if defined(__linux__)
    alignas(inotify_event) char buffer[4096];
    Kinds kinds = 0;
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0)
                kinds |= m_kindOf(event->name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (kinds != 0) {
        m_pending |= kinds;
        m_settle.start();
    }
#endif
}

void FileWatch::Recall(Kinds kinds, int delayMs) {
    m_recalled |= kinds;
    if (!m_recall.isActive() || m_recall.remainingTime() > delayMs)
        m_recall.start(delayMs);
}

void FileWatch::settled() {
    if (const Kinds kinds = std::exchange(m_pending, 0))
        m_changed(kinds);
}
