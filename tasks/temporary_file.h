// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tasks/file_system.h"

#include <string>

// The new text of a list on its way in: an unnamed file in the list's folder where the file
// system allows it, else one named ".<list name>.<six characters naming the process><two checking
// them>". Only the instant between naming it and renaming it over the list, or a save killed while
// it uses a named one, can leave it behind, and RemoveStale clears such leftovers.
class TemporaryFile {
public:
    TemporaryFile(const std::string& folder, const std::string& listName);
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    bool created() const { return m_handle.valid(); }
    int fd() const { return m_handle.get(); }
    // Gives an unnamed file its name, as late as possible; errno set when that fails.
    bool name();
    // Closes it, errno set when that fails.
    bool close() { return m_handle.reset(); }
    // Moves the named file over the target in one step; errno set when that fails.
    bool replace(const std::string& target);

    // Removes leftovers of killed saves that no live save can own: their process is gone, or they
    // are over a minute old. Names of that form that are not ours, as rsync gives what it writes,
    // go only once untouched for an hour; on Windows nothing goes that another program holds
    // open. Only for a caller holding the folder's exclusive lock.
    static void RemoveStale(const std::string& folder, const std::string& listName);

private:
    std::string m_named;
    bool m_unnamed = false;
    bool m_hasName = false;
    bool m_done = false;
    FileHandle m_handle;
};
