// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/windows_links.h"

namespace {

bool isLink(HANDLE handle) {
    FILE_ATTRIBUTE_TAG_INFO info;
    if (::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info))
        return (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
               IsLinkReparseTag(info.ReparseTag);
    // A file system that tells no tag: any reparse point there is taken for a link.
    BY_HANDLE_FILE_INFORMATION basic;
    return !::GetFileInformationByHandle(handle, &basic) ||
           (basic.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

} // namespace

// Only name surrogates stand for another file: symbolic links, junctions, WSL's links. Every other
// reparse point is the file itself in a filter's care: the placeholders of cloud files (OneDrive's
// Files On-Demand, Dropbox's and Nextcloud's virtual files: IO_REPARSE_TAG_CLOUD and its 0x9000X01A
// family), deduplicated and compressed files; a list or a conflict copy in such a folder is one and
// must be read. A list of tags to let through would refuse the next engine's, where Windows sets
// the surrogate bit on exactly the tags that send a name elsewhere.
bool IsLinkReparseTag(unsigned long tag) {
    return IsReparseTagNameSurrogate(tag);
}

bool FileIdOf(HANDLE handle, FileId& id) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle, &info))
        return false;
    id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

unsigned long LookAtName(const std::wstring& name, FileId& id) {
    const HANDLE look = ::CreateFileW(
        name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (look == INVALID_HANDLE_VALUE)
        return ::GetLastError();
    const bool refused = isLink(look) || !FileIdOf(look, id);
    ::CloseHandle(look);
    return refused ? ERROR_CANT_RESOLVE_FILENAME : ERROR_SUCCESS;
}
