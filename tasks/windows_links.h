// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

#include <string>

// Telling a link on Windows from the file itself, for the O_NOFOLLOW of FileSystem::open there.

// Whether a reparse point of the tag stands for another file, as a link does, so that O_NOFOLLOW
// refuses it, rather than being the file itself in a filter's care, as a cloud file's placeholder.
bool IsLinkReparseTag(unsigned long tag);

// A file's identity: its volume and its number there.
struct FileId {
    DWORD volume = 0, high = 0, low = 0;
    bool operator==(const FileId&) const = default;
};

bool FileIdOf(HANDLE handle, FileId& id);

// Looks at the name itself, not followed, asking no access that another program's sharing could
// refuse: ERROR_SUCCESS and the file's identity, ERROR_CANT_RESOLVE_FILENAME for a link, or the
// error of the look.
unsigned long LookAtName(const std::wstring& name, FileId& id);
