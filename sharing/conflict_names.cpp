// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing/conflict_names.h"

#include <regex>
#include <string>

namespace {

// The marks as each engine's own documentation or published source gives them, for "mydata.txt";
// only forms no person would choose for a file of their own, so that a user's "mydata-OLD.txt" or
// a browser's "mydata (1).txt" is never merged nor removed:
// - Syncthing (docs.syncthing.net, Users' Guide, "Syncing", "Conflicting Changes"; the device part
//   from lib/model/folder_sendrecv.go): mydata.sync-conflict-<date>-<time>-<modifiedBy>.txt,
//   modifiedBy being 7 characters of the device ID, or empty when unknown.
// - Nextcloud and ownCloud desktop clients since 2.5 (docs.nextcloud.com, User Manual, "Desktop
//   client", "Conflicts"; src/common/utility.cpp makeConflictFileName): mydata (conflicted copy
//   2018-04-10 093612).txt, with the user's name after "copy" when the server gives one.
// - ownCloud desktop clients before 2.5 (doc.owncloud.com, Desktop Client, "Conflicts"; client
//   2.4 src/common/filesystembase.cpp): mydata_conflict-20180410-093612.txt, or with the user,
//   mydata_conflict_jane-20180410-093612.txt.
// - Dropbox (help.dropbox.com, "What's a conflicted copy?"): mydata (Jane Doe's conflicted copy
//   2018-04-10).txt, a number in brackets added when that name is taken.
// - Seafile (help.seafile.com, "Handling file conflicts"; common/vc-common.c gen_conflict_path):
//   mydata (SFConflict jane@example.com 2018-04-10-09-36-12).txt, without the modifier when it is
//   not known.
// - pCloud Drive (pclsync plibs.c psync_rename_conflicted_file): mydata (conflicted).txt, then
//   mydata (conflicted 1).txt.
// - unison with copyonconflict (src/files.ml): mydata (conflict_on_2018-04-10).txt, numbered
//   mydata (conflict #1_on_2018-04-10).txt.
// - Synology Drive (knowledge base, "file conflict resolution"):
//   mydata_Andy-PC_Jan-03-0901-2013_CaseConflict_1.txt.
// - rclone bisync (docs, bisync.md): after the extension, mydata.txt.conflict1, or before it with
//   --suffix-keep-extension, mydata.conflict1.txt; before version 1.66 mydata.txt..path1.
// - Google Drive for desktop: mydata [Conflict].txt, numbered mydata [Conflict 1].txt. No vendor
//   page was found; the form is one no person would pick.
// - OneDrive, in Windows, adds the computer's name. No vendor page was found, and a computer's
//   name can be any word, so only the names Windows itself gives a new computer are taken:
//   mydata-DESKTOP-AB12CD3.txt, mydata-LAPTOP-AB12CD3.txt, numbered when taken.
const std::regex& marks() {
    static const std::regex pattern(
        R"(\.sync-conflict-\d{8}-\d{6}-(?:[0-9A-Z]{7})?)"
        R"(| \(conflicted copy (?:[^()]* )?\d{4}-\d{2}-\d{2} \d{6}\))"
        R"(|_conflict(?:_[^()]*)?-\d{8}-\d{6})"
        R"(| \([^()]*'s conflicted copy \d{4}-\d{2}-\d{2}(?: \(\d+\))?\))"
        R"(| \(SFConflict (?:[^()]+ )?\d{4}-\d{2}-\d{2}-\d{2}-\d{2}-\d{2}\))"
        R"(| \(conflicted(?: \d+)?\))"
        R"(| \(conflict(?: #\d+)?_on_\d{4}-\d{2}-\d{2}\))"
        R"(|_[^_/]+_[A-Z][a-z]{2}-\d{2}-\d{4}-\d{4}_[A-Za-z]+_\d+)"
        R"(|\.conflict\d+)"
        R"(| \[Conflict(?: \d+)?\])"
        R"(|-(?:DESKTOP|LAPTOP)-[0-9A-Z]{7}(?:-\d{1,3})?)",
        std::regex::ECMAScript | std::regex::optimize);
    return pattern;
}

// rclone bisync's marks after the list's whole name.
const std::regex& trailingMarks() {
    static const std::regex pattern(R"(\.conflict\d+|\.\.path[12])",
                                    std::regex::ECMAScript | std::regex::optimize);
    return pattern;
}

} // namespace

bool IsConflictCopyName(std::string_view listName, std::string_view name) {
    const std::size_t dot = listName.rfind('.');
    const std::string_view stem =
        dot == std::string_view::npos ? listName : listName.substr(0, dot);
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view() : listName.substr(dot);
    if (stem.empty() || name.size() <= listName.size() || !name.starts_with(stem))
        return false;
    if (name.starts_with(listName) &&
        std::regex_match(std::string(name.substr(listName.size())), trailingMarks()))
        return true;
    if (!name.ends_with(extension))
        return false;
    const std::string mark(name.substr(stem.size(), name.size() - listName.size()));
    return std::regex_match(mark, marks());
}
