#pragma once

#include <string>
#include <vector>

// The list file named by a bare name, resolved against the current directory at each use. It is
// only ever handled whole: one read of all of it, one write of all of it.
class ListFile {
public:
    explicit ListFile(std::string name) : m_name(std::move(name)) {}

    // All of the file's bytes; raises EFOpenError or EReadError.
    std::string Read() const;
    // Replaces the file with the items, each followed by CR LF, so that every reader meets either
    // the old or the new list whole; raises EFCreateError or EWriteError and then leaves the old
    // file as it was.
    void Save(const std::vector<std::string>& items) const;
    void SaveText(const std::string& text) const;

private:
    [[noreturn]] void raiseCreate(int error) const;
    [[noreturn]] void raiseOpen(int error) const;

    std::string m_name;
};
