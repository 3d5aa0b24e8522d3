// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <string>

class QFileSystemWatcher;
class QSocketNotifier;

// Calls back a moment after another process changed one file. It watches the file's folder, so
// it also sees the file replaced by a rename or deleted and made again, and it waits for a burst
// of changes to settle, so a burst is told once. Where the system offers no watch it tells
// nothing, and the list's timer is left to find the change.
class FileWatch : public QObject {
public:
    FileWatch(const std::string& folder, const std::string& name, std::function<void()> changed);
    ~FileWatch() override;

private:
    void readEvents();

    std::string m_name;
    std::function<void()> m_changed;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QFileSystemWatcher* m_folderWatch = nullptr;
    QTimer m_settle;
};
