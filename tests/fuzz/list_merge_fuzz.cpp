// SPDX-License-Identifier: GPL-3.0-or-later
// The merge of three list texts cut from the bytes at \x02 (base, mine, theirs), held to the rules
// every merge keeps whatever the sides did: each text as often as the side holding it least at
// the least and as the side holding it most at the most, and the order both sides agree on for
// items once in every text. With the base given, and with none.
#include "merge_rules.h"
#include "tasks/list_format.h"
#include "tasks/list_merge.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void check(const std::vector<std::string>& base, const std::string& baseText,
           const std::string& mine, const std::string& theirs) {
    const std::vector<std::string> merged = SplitLines(MergeLists(baseText, mine, theirs));
    const std::string broken = BrokenMergeRule(base, SplitLines(mine), SplitLines(theirs), merged);
    if (!broken.empty()) {
        std::fprintf(stderr, "merge rule broken: %s\n", broken.c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t cut1 = bytes.find('\x02');
    const size_t cut2 = cut1 == std::string::npos ? cut1 : bytes.find('\x02', cut1 + 1);
    if (cut2 == std::string::npos)
        return 0;
    const std::string base = bytes.substr(0, cut1);
    const std::string mine = bytes.substr(cut1 + 1, cut2 - cut1 - 1);
    const std::string theirs = bytes.substr(cut2 + 1);
    check(SplitLines(base), base, mine, theirs);
    check({}, "", mine, theirs);
    return 0;
}
