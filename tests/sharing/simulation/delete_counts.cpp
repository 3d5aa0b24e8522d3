// SPDX-License-Identifier: GPL-3.0-or-later
#include "delete_counts.h"

#include <cstdio>

namespace {

void share(std::ostream& out, std::size_t part, std::size_t whole, bool percent) {
    out << part;
    if (!percent)
        return;
    char text[32];
    if (whole)
        std::snprintf(text, sizeof text, "%.2f%%",
                      100.0 * static_cast<double>(part) / static_cast<double>(whole));
    else
        std::snprintf(text, sizeof text, "-");
    out << " of " << whole << " (" << text << ')';
}

} // namespace

std::size_t DeleteCounts::CameBack() const {
    std::size_t total = 0;
    for (const By by : {Online, Offline, Editor})
        total += back[by] + backAfterClose[by];
    return total;
}

DeleteCounts& DeleteCounts::operator+=(const DeleteCounts& other) {
    for (std::size_t by = 0; by < Kinds; ++by) {
        made[by] += other.made[by];
        closedAfter[by] += other.closedAfter[by];
        backAfterClose[by] += other.backAfterClose[by];
        back[by] += other.back[by];
    }
    return *this;
}

void DeleteCounts::Print(std::ostream& out, bool percent) const {
    // Each cause out of the deletes it could befall: a close after it takes precedence.
    const std::size_t closed = closedAfter[Online] + closedAfter[Offline];
    out << "deletes " << Deletes() << " (by a running program online " << made[Online]
        << ", offline " << made[Offline] << ", by an editor " << made[Editor] << "), came back ";
    share(out, CameBack(), Deletes(), percent);
    out << ": after the deleting program closed ";
    share(out, backAfterClose[Online] + backAfterClose[Offline], closed, percent);
    out << ", else deleted by a running program online ";
    share(out, back[Online], made[Online] - closedAfter[Online], percent);
    out << ", offline ";
    share(out, back[Offline], made[Offline] - closedAfter[Offline], percent);
    out << ", by an editor ";
    share(out, back[Editor], made[Editor], percent);
    out << "; stale discards " << made[Discard] << ", came back ";
    share(out, back[Discard], made[Discard], percent);
}

void DeleteCounts::PrintOnline(std::ostream& out) const {
    out << "deletes " << made[Online] << ", came back ";
    share(out, back[Online] + backAfterClose[Online], made[Online], true);
    out << ", of which after the program closed ";
    share(out, backAfterClose[Online], closedAfter[Online], true);
    out << ", else ";
    share(out, back[Online], made[Online] - closedAfter[Online], true);
}
