// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <string>

class QFileSystemWatcher;
class QSocketNotifier;

// Calls back a moment after another process changed files of a folder that the caller picks by
// name, each name sorted into a kind (0: not watched), telling which kinds changed. It watches the
// folder, so it also sees a file replaced by a rename or deleted and made again, and it waits for
// a burst of changes to settle, so a burst is told once. Where the system offers no watch it tells
// nothing, and the list's timer is left to find the change; where it names no file (Windows),
// every kind is told.
class FileWatch : public QObject {
public:
    using Kinds = unsigned;
    FileWatch(const std::string& folder, std::function<Kinds(const char* name)> kindOf,
              std::function<void(Kinds)> changed);
    ~FileWatch() override;

    // Tells these kinds again after the delay, as if they had changed then.
    void Recall(Kinds kinds, int delayMs);

private:
    void readEvents();
    void settled();

    std::function<Kinds(const char*)> m_kindOf;
    std::function<void(Kinds)> m_changed;
    Kinds m_pending = 0;
    Kinds m_recalled = 0;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QFileSystemWatcher* m_folderWatch = nullptr;
    QTimer m_settle;
    QTimer m_recall;
};
