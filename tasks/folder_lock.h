// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tasks/file_system.h"

#include <string>

// An advisory lock on the list file's folder, which creates no file: copies of the program on one
// machine take it exclusively to read, merge and replace the list, and shared to read it. It
// waits a short while at most; a lock not had by then is given up and the work goes on, as a hung
// copy must not stop the others. On Windows, where a folder takes no byte-range lock and the list
// itself is replaced by every save, it is a mutex named after the folder, always exclusive.
class FolderLock {
public:
    enum Mode { Shared, Exclusive };
    FolderLock(const std::string& folder, Mode mode);
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();
    bool held() const { return m_held; }

private:
#ifdef _WIN32
    void* m_mutex = nullptr;
#else
    FileHandle m_handle;
#endif
    bool m_held = false;
};
