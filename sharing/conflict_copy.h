// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <sys/stat.h>

// One conflict copy beside the list, as another machine's engine left it. It comes from
// elsewhere: it is read only as a plain file of the list's own folder with one name, never
// through a link, a FIFO or a device, and within the list's size limit; and it is removed only
// while it is still the very file that was read, so that a newer version an engine puts under the
// same name meanwhile is never deleted unread.
class ConflictCopy {
public:
    ConflictCopy(std::string folder, std::string name);

    // What stands under the name now, without opening it (a link as a link); "" when nothing
    // does. Another version under the same name has another identity.
    std::string Identity() const;
    // Reads the copy whole; false when it is no plain file of its own, holds more than maxBytes,
    // or cannot be read.
    bool Read(std::size_t maxBytes);
    const std::string& Bytes() const { return m_bytes; }
    // When its maker last wrote it, as engines keep that time on the copies they bring.
    std::time_t Written() const { return m_opened.st_mtime; }
    // Removes the copy if it is still the file read, unchanged; false when it is not, or could
    // not be removed.
    bool Remove();

private:
    std::string m_folder;
    std::string m_path;
    std::string m_bytes;
    struct stat m_opened {};
};
