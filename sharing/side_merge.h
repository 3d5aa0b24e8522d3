// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// The merge of this process's list with another side's, each side's deletes judged against its
// own base.
class SideMerge {
public:
    // The merge of this process's text mine, made from ourBase, with another's text theirs: the
    // deletes of this side are judged against ourBase, which this process had; the other side's
    // only against theirBase, a base it provably came from (none: none of its deletes hold).
    static std::string Merge(std::string_view ourBase, std::string_view mine,
                             const std::string* theirBase, std::string_view theirs);
};
