// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>

// The list's first read, begun on a thread of its own as the program starts: the toolkit takes
// longer to start than a large list takes to read, so the bytes wait in memory for the first
// load. There is one at most, and its bytes are taken once. Not on Windows, whose file status
// tells no file from another of the same size and time.
class ReadAhead {
public:
    // Reads the bytes and the status of the file they came from, or gives nothing when that fails.
    // It runs on a thread of its own while the toolkit starts on the main one and sets the locale
    // there: so it makes no message, which would read the locale and the current directory, and
    // the load that follows reports what fails.
    using Reader = std::function<std::optional<std::string>(struct stat& status)>;

    // Starts reading the named file; a read-ahead already started stays as it is.
    static void Start(std::string name, Reader read);
    // The bytes read ahead, when they are of this name and of the file now open as opened
    // describes, unchanged since; otherwise nothing. Waits for the read to end, and ends the
    // read-ahead either way.
    static std::optional<std::string> Take(const std::string& name, const struct stat& opened);
    // Ends the read-ahead, its bytes unused: for a load that opened no file.
    static void End();
};
