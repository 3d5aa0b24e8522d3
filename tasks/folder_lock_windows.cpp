// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/folder_lock.h"

#include <windows.h>

#include <cstdint>
#include <cwctype>
#include <string>

namespace {

constexpr DWORD MaxWaitMs = 2000;

// One name for every spelling of the folder: full, without case, hashed to fit a kernel name.
std::wstring mutexName(const std::string& folder) {
    std::wstring name = FullWidePath(folder.c_str());
    while (name.size() > 3 && (name.back() == L'\\' || name.back() == L'/'))
        name.pop_back();
    std::uint64_t hash = 14695981039346656037ULL;
    for (const wchar_t c : name) {
        hash ^= static_cast<std::uint64_t>(std::towupper(c == L'/' ? L'\\' : c));
        hash *= 1099511628211ULL;
    }
    wchar_t text[64];
    ::swprintf(text, 64, L"Local\\wistrel-folder-%016llx", static_cast<unsigned long long>(hash));
    return text;
}

} // namespace

FolderLock::FolderLock(const std::string& folder, Mode) {
    m_mutex = ::CreateMutexW(nullptr, FALSE, mutexName(folder).c_str());
    if (!m_mutex)
        return;
    // A copy killed while holding it leaves it abandoned, which hands it on to the next.
    const DWORD result = ::WaitForSingleObject(m_mutex, MaxWaitMs);
    m_held = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

FolderLock::~FolderLock() {
    if (m_held)
        ::ReleaseMutex(m_mutex);
    if (m_mutex)
        ::CloseHandle(m_mutex);
}
