// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing/merge_command.h"

#include "tasks/exceptions.h"
#include "tasks/list_file.h"
#include "tasks/list_format.h"
#include "tasks/list_merge.h"
#include "tasks/path_names.h"

#include <cerrno>
#include <sys/stat.h>

namespace {

// One input whole; a file too large for a list is refused before any of it is read.
std::string readInput(const std::string& path) {
    struct stat status;
    if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<unsigned long long>(status.st_size) > MaxListBytes)
        throw EFOpenError(FormatText("Cannot open file \"%s\". %s",
                                     {ExpandFileName(path), SystemErrorMessage(EFBIG)}));
    return ListFile(path).Read();
}

bool missing(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) != 0 && errno == ENOENT;
}

} // namespace

int MergeCommand::Run(const std::vector<std::string>& arguments, std::string& error) {
    if (arguments.size() != 3 && arguments.size() != 4) {
        error = "usage: wistrel-merge BASE CURRENT OTHER [RESULT]";
        return 2;
    }
    const std::string& basePath = arguments[0];
    const std::string& result = arguments.size() == 4 ? arguments[3] : arguments[1];
    if (result.empty()) {
        error = "usage: wistrel-merge BASE CURRENT OTHER [RESULT]";
        return 2;
    }
    try {
        // A base that is not there (unison's CURRENTARCHOPT with no archive, a file new on both
        // sides) is a merge from nothing.
        const std::string base =
            basePath.empty() || missing(basePath) ? std::string() : readInput(basePath);
        const std::string current = readInput(arguments[1]);
        const std::string other = readInput(arguments[2]);
        ListFile(result).SaveText(MergeLists(base, current, other));
    } catch (const Exception& failure) {
        error = failure.Message();
        return 1;
    }
    return 0;
}
