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

// The path with its chain of symbolic links followed for as long as each link leads to a file of
// the path's own file name. The chain ends at the first link that leads to another name, into a
// loop, or cannot be read, and the path of that link comes back; on Windows the path itself.
std::string FollowLinksOfName(std::string path);

// True when the current directory holds an entry of that name that is not a directory.
bool FileExists(const std::string& name);
