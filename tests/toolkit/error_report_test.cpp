// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/error_report.h"

#include <gtest/gtest.h>

TEST(ReportTextTest, AppendsAPeriodOnlyAfterBytesAboveIt) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"Done.", "Done."},
        {"Stream write error", "Stream write error."},
        {"List index out of bounds (-1)", "List index out of bounds (-1)"},
        {"Stop!", "Stop!"},
        {"Why?", "Why?."},
        {"ratio:", "ratio:."},
        {"x9", "x9."},
        {"quoted\"", "quoted\""},
        {"it's", "it's."},
        {"a-", "a-"},
        {"a,", "a,"},
        {"trailing ", "trailing "},
        {"tab\t", "tab\t"},
        {"/", "/."},
        {"\xD0\x96", "\xD0\x96."}, // a two-byte letter, its last byte above "."
        {"\x7F", "\x7F."},
    };
    for (const auto& [message, text] : cases)
        EXPECT_EQ(ErrorReportText(message), text) << message;
}

TEST(ReportTextTest, FatalTextFollowsItsFormat) {
    EXPECT_EQ(FatalReportText("EOutOfResources", "wistrel",
                              reinterpret_cast<const void*>(0x1234ABCD),
                              "Not enough timers available"),
              "Exception EOutOfResources in module wistrel at 1234ABCD.\r\nNot enough timers "
              "available.\r\n");
    EXPECT_EQ(FatalReportText("Exception", "w", nullptr, "Ends."),
              "Exception Exception in module w at 00000000.\r\nEnds.\r\n");
    EXPECT_EQ(FatalReportText("Exception", "w", nullptr, ""),
              "Exception Exception in module w at 00000000.\r\n\r\n");
}

TEST(ReportTextTest, TitleIsTheFileNameCutAtItsFirstDot) {
    EXPECT_EQ(ApplicationTitleFor("/usr/bin/wistrel"), "wistrel");
    EXPECT_EQ(ApplicationTitleFor("/opt/NOTES.EXE"), "Notes");
    EXPECT_EQ(ApplicationTitleFor("/opt/my.notes.exe"), "my");
    EXPECT_EQ(ApplicationTitleFor("/home/a.b/Wistrel"), "Wistrel");
    EXPECT_EQ(ApplicationTitleFor("/x/.hidden"), "");
}
