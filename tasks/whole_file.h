// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

// Reading a file that is open already, whole, in one buffer: the list and the copies sync engines
// leave beside it are only ever read this way. Both raise EReadError.

// All of the file's bytes, status giving the size to expect (more are read if it grew).
std::string ReadWhole(int fd, const struct stat& status);
// The same, unless the file holds exactly the known bytes: then nothing. Compared a block at a
// time as it is read, so an unchanged file costs no buffer of its size.
std::optional<std::string> ReadWholeIfChanged(int fd, const struct stat& status,
                                              std::string_view known);
