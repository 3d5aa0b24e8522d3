// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The file-name part of a path: everything after its last "/" (on Windows also "\").
std::string ExtractFileName(const std::string& path);

// The folder part of a path: everything before its last separator, or "." for a bare name.
std::string ExtractFileDir(const std::string& path);

// The name resolved against the current directory, with no link resolution.
std::string ExpandFileName(const std::string& name);

// The system's text for an error number, without trailing blanks, control characters and dots.
std::string SystemErrorMessage(int error);

// The path with a chain of symbolic links followed to the file it names, so that a save replaces
// the link's target and the link stays; "" with errno set when they cannot be (a loop, a link that
// cannot be read).
std::string ResolveLinks(std::string path);

// True when the current directory holds an entry of that name that is not a directory.
bool FileExists(const std::string& name);
