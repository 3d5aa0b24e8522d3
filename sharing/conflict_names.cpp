// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing/conflict_names.h"

#include <regex>
#include <string>

namespace {

// The marks as each engine's own documentation gives them, for "mydata.txt":
// - Syncthing (docs.syncthing.net, Users' Guide, "Syncing", "Conflicting Changes"):
//   mydata.sync-conflict-<date>-<time>-<modifiedBy>.txt, modifiedBy being 7 characters of the
//   device ID: mydata.sync-conflict-20261215-160344-ABCDEFG.txt
// - Nextcloud and ownCloud desktop clients since 2.5 (docs.nextcloud.com, User Manual, "Desktop
//   client", "Conflicts"): mydata (conflicted copy 2018-04-10 093612).txt, with the user's name
//   after "copy" when the server gives one.
// - ownCloud desktop clients before 2.5 (doc.owncloud.com, Desktop Client, "Conflicts"):
//   mydata_conflict-20180410-093612.txt
// - Dropbox (help.dropbox.com, "What's a conflicted copy?"): mydata (Jane Doe's conflicted copy
//   2018-04-10).txt, a number in brackets added when that name is taken.
// - Seafile (help.seafile.com, "Handling file conflicts"): mydata (SFConflict jane@example.com
//   2018-04-10-09-36-12).txt
// - OneDrive, in Windows (support.microsoft.com, "Fix OneDrive sync problems", sync conflicts):
//   the computer's name added to the file's, mydata-DESKTOP-AB12CD3.txt; Windows computer names
//   are at most 15 capitals, digits and hyphens, and a number follows when the name is taken.
// - Google Drive for desktop (support.google.com/drive, "Use Google Drive for desktop", files
//   changed in two places): mydata [Conflict].txt, numbered when taken, mydata [Conflict 1].txt;
//   a version it cannot place is kept as a numbered duplicate, mydata (1).txt.
const std::regex& marks() {
    static const std::regex pattern(
        R"(\.sync-conflict-\d{8}-\d{6}-[0-9A-Z]{7})"
        R"(| \(conflicted copy (?:[^()]* )?\d{4}-\d{2}-\d{2} \d{6}\))"
        R"(|_conflict-(?:[^()]*-)?\d{8}-\d{6})"
        R"(| \([^()]*'s conflicted copy \d{4}-\d{2}-\d{2}(?: \(\d+\))?\))"
        R"(| \(SFConflict [^()]+ \d{4}-\d{2}-\d{2}-\d{2}-\d{2}-\d{2}\))"
        R"(|-[A-Z0-9][A-Z0-9-]{0,14}(?:-\d{1,3})?)"
        R"(| \[Conflict(?: \d+)?\]| \(\d+\))",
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
    if (stem.empty() || name.size() <= listName.size() || !name.starts_with(stem) ||
        !name.ends_with(extension))
        return false;
    const std::string mark(name.substr(stem.size(), name.size() - listName.size()));
    return std::regex_match(mark, marks());
}
