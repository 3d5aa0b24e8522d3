// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing/save_history.h"

#include "letter_lists.h"

#include <gtest/gtest.h>

namespace {

// Texts as this process came to know them, oldest first: loaded, or saved over the one before.
struct BaseCase {
    const char* what;
    std::vector<std::pair<std::string, bool>> texts; // letters, saved here
    std::string other;
    const char* base; // nullptr: no certain base
};

void PrintTo(const BaseCase& c, std::ostream* out) {
    *out << c.what;
}

void know(SaveHistory& history, const std::vector<std::pair<std::string, bool>>& texts) {
    std::string last;
    for (const auto& [letters, ours] : texts) {
        if (ours)
            history.NoteSaved(last, list(letters), LineChange::Between(last, list(letters), true));
        else
            history.NoteLoaded(list(letters));
        last = list(letters);
    }
}

class CertainBaseTest : public testing::TestWithParam<BaseCase> {};

TEST_P(CertainBaseTest, IsOnlyATextTheOtherProvablyCameFrom) {
    const BaseCase& c = GetParam();
    SaveHistory history;
    know(history, c.texts);
    const std::shared_ptr<const std::string> base = history.CertainBase(list(c.other));
    if (!c.base) {
        EXPECT_EQ(base, nullptr);
        return;
    }
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(*base, list(c.base));
}

const std::vector<BaseCase> BaseCases = {
    BaseCase{"nothing known", {}, "ab", nullptr},
    // Loaded after a restart: the other machine may have made its list from an older one
    // that never held y, and y would read as deleted there.
    BaseCase{"a text only loaded here", {{"ay", false}}, "az", nullptr},
    BaseCase{"the very text", {{"ay", false}}, "ay", "ay"},
    BaseCase{"carries an item typed here", {{"ab", false}, {"abx", true}}, "axy", "abx"},
    BaseCase{"the latest save it carries",
             {{"ab", false}, {"abx", true}, {"abxy", true}},
             "abxz",
             "abx"},
    BaseCase{"carries no item typed here", {{"ab", false}, {"abx", true}}, "aby", nullptr},
    // Items that came from elsewhere prove nothing: their maker has them anyway.
    BaseCase{"carries only what came from elsewhere",
             {{"ab", false}, {"abx", true}, {"abxw", false}},
             "abw",
             nullptr},
    // Two people often tick off the same item.
    BaseCase{"carries the delete made here", {{"abc", false}, {"ac", true}}, "acz", nullptr},
    // A line typed here again counts only where the other holds it more often than before.
    BaseCase{
        "carries a second equal item typed here", {{"aa", false}, {"aaa", true}}, "aaab", "aaa"},
    BaseCase{"holds an equal item no more often than before",
             {{"aa", false}, {"aaa", true}},
             "aab",
             nullptr},
    // A stale version written over the file since lacked x: the other may lack it from there.
    BaseCase{"a stale text lacked an item since",
             {{"a", false}, {"ax", true}, {"axy", true}, {"a", false}},
             "ayz",
             "ay"},
    // Counted over the whole texts: the lines the two share at the start hold one of the x.
    BaseCase{"a stale text lacked one of two since",
             {{"xa", false}, {"xax", true}, {"xaxy", true}, {"xa", false}},
             "xayz",
             "ay"},
    BaseCase{"a text made from the save lacked it since",
             {{"a", false}, {"ax", true}, {"axy", true}, {"ay", false}},
             "ayz",
             "axy"}};

INSTANTIATE_TEST_SUITE_P(Cases, CertainBaseTest, testing::ValuesIn(BaseCases));

// A line typed here and taken out here again is no longer put back when a file lacks it, as a
// fold's list lacks what this process deleted.
TEST(SaveHistoryTest, ALineTypedAndThenDeletedHereIsNotPutBack) {
    SaveHistory history;
    history.NoteLoaded(list("a"));
    history.NoteSaved(list("a"), list("ax"), LineChange::Between(list("a"), list("ax"), true));
    EXPECT_EQ(history.TypedLinesLacking(list("ax"), list("a"), nullptr, 0), "x\r\n");
    history.NoteSaved(list("ax"), list("a"), LineChange::Between(list("ax"), list("a"), true));
    EXPECT_EQ(history.TypedLinesLacking(list("ax"), list("a"), nullptr, 0), "");
}

TEST(SaveHistoryTest, PendingSavesStillProveThemselvesOnceTheTextsAreDropped) {
    SaveHistory history;
    history.NoteLoaded(list("a"));
    history.NoteSaved(list("a"), list("ax"), LineChange::Between(list("a"), list("ax"), true));
    for (std::size_t i = 0; i <= SaveHistory::KeptTexts; ++i)
        history.NoteLoaded(list("ax") + std::string(i + 1, 'n') + "\r\n");
    EXPECT_EQ(*history.CertainBase(list("axy")), list("ax"));
}

struct PutBackCase {
    const char* what;
    std::vector<std::pair<std::string, bool>> texts;
    std::string file;
    const char* result; // nullptr: nothing to put back
};

void PrintTo(const PutBackCase& c, std::ostream* out) {
    *out << c.what;
}

class PutBackTest : public testing::TestWithParam<PutBackCase> {};

TEST_P(PutBackTest, GivesTheFileWithTheSavesItLacks) {
    const PutBackCase& c = GetParam();
    SaveHistory history;
    know(history, c.texts);
    const std::optional<std::string> back = history.PutBack(list(c.file), 0);
    if (!c.result) {
        EXPECT_FALSE(back);
        return;
    }
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, list(c.result));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PutBackTest,
    testing::Values(
        PutBackCase{"no saves", {{"a", false}}, "az", nullptr},
        PutBackCase{"the file carries the save", {{"a", false}, {"ax", true}}, "axz", nullptr},
        // Two saves, then another machine's list made from a is put over the file.
        PutBackCase{
            "two saves overwritten", {{"a", false}, {"ax", true}, {"axy", true}}, "az", "azxy"},
        PutBackCase{
            "only the later save lost", {{"a", false}, {"ax", true}, {"axy", true}}, "axw", "axwy"},
        // The deletes made here were made by this process: they hold.
        PutBackCase{"a delete made here holds with an item",
                    {{"abc", false}, {"acx", true}},
                    "abcz",
                    "aczx"},
        // Moves and deletes alone lose no typed item, and are let be unless the file is back.
        PutBackCase{"a delete alone", {{"abc", false}, {"ac", true}}, "abcz", nullptr},
        PutBackCase{"a delete alone, the file back", {{"abc", false}, {"ac", true}}, "abc", "ac"},
        // Whoever wrote the file never had b, which was here before the save: it stays.
        PutBackCase{"what was here before stays", {{"ab", false}, {"abx", true}}, "az", "azbx"}));

TEST(SaveHistoryTest, PutsBackAFewTimesAndThenLetsTheOtherSideTakeItOut) {
    SaveHistory history;
    history.NoteLoaded(list("a"));
    history.NoteSaved(list("a"), list("ax"), LineChange::Between(list("a"), list("ax"), true));
    // However often within a short while, as an engine keeping the newest file may overwrite it.
    for (int i = 0; i < 2 * SaveHistory::PutBacks; ++i) {
        ASSERT_EQ(history.PutBack(list("ay"), i), list("ayx")) << i;
        history.NoteRestored(list("ay"), list("ayx"));
    }
    EXPECT_FALSE(history.PutBack(list("ay"), SaveHistory::LetGoAfter));
    // Let go: a later file without x is no business of the save's any more.
    EXPECT_FALSE(history.PutBack(list("b"), SaveHistory::LetGoAfter));
}

// Once another writer's file carried a line typed here, a later file without it overwrote it
// anew: the put-backs are counted from there, however long ago the first ones were.
TEST(SaveHistoryTest, ATypedLineLostAgainAfterItReachedTheOthersIsPutBackAgain) {
    SaveHistory history;
    history.NoteLoaded(list("a"));
    history.NoteSaved(list("a"), list("ax"), LineChange::Between(list("a"), list("ax"), true));
    for (int i = 0; i < SaveHistory::PutBacks; ++i)
        ASSERT_EQ(history.TypedLinesLacking(list("ax"), list("a"), nullptr, i), "x\r\n") << i;
    const std::time_t later = SaveHistory::TypedLetGoAfter + 10;
    EXPECT_EQ(history.TypedLinesLacking(list("axw"), list("axw"), nullptr, later), "");
    EXPECT_EQ(history.TypedLinesLacking(list("axw"), list("aw"), nullptr, later + 1), "x\r\n");
}

TEST(SaveHistoryTest, ASettledSaveIsNotPutBackAgain) {
    SaveHistory history;
    history.NoteLoaded(list("a"));
    history.NoteSaved(list("a"), list("ax"), LineChange::Between(list("a"), list("ax"), true));
    EXPECT_FALSE(history.PutBack(list("axy"), 0));
    EXPECT_FALSE(history.PutBack(list("y"), 0));
}

// A line typed, deleted and typed again here is kept as long as any line typed with it the second
// time: forgetting the first typing must not forget the second.
TEST(SaveHistoryTest, ALineTypedAgainAfterADeleteIsKeptAsLongAsTheLinesTypedWithIt) {
    SaveHistory history;
    const auto save = [&history](const std::string& over, const std::string& saved) {
        history.NoteSaved(over, saved, LineChange::Between(over, saved, true));
    };
    history.NoteLoaded(list("a"));
    save(list("a"), list("ax"));
    save(list("ax"), list("a"));
    save(list("a"), list("axz"));
    // Enough lines typed since for the first typing of x to be forgotten, and no more.
    std::string text = list("axz");
    for (int typed = 0; typed < 4094;) {
        std::string more = text;
        for (int k = 0; k < 32 && typed < 4094; ++k, ++typed)
            more += "line " + std::to_string(typed) + "\r\n";
        save(text, more);
        text = std::move(more);
    }
    EXPECT_EQ(history.TypedLinesLacking(list("axz"), list("a"), nullptr, 0), list("xz"));
}

} // namespace

namespace {

// An editor's e came here before x and y were typed; the file carries x, so its writer had the
// save holding e and took e out. A file carrying nothing of it never had e.
TEST(SaveHistoryTest, ALineThatCameHereStaysOutOfAFileWhoseWriterProvablyHadIt) {
    SaveHistory history;
    know(history, {{"a", false}, {"ae", false}, {"aexy", true}});
    EXPECT_EQ(history.LateLinesLacking(list("aexy"), list("axz"), 0), "");
    EXPECT_EQ(history.LateLinesLacking(list("aexy"), list("az"), 0), list("e"));
}

// A line from elsewhere put back often enough within a spell is let go; a stale file long after
// starts a new spell.
TEST(SaveHistoryTest, ALineThatCameHereIsLetGoWithinASpellAndDefendedInTheNext) {
    SaveHistory history;
    know(history, {{"a", false}, {"ae", false}});
    std::time_t now = 0;
    int back = 0;
    for (; back < 20 && history.LateLinesLacking(list("ae"), list("az"), now) == list("e");
         ++back, now += 30) {
    }
    EXPECT_GE(back, SaveHistory::PutBacks);
    EXPECT_LT(back, 20);
    EXPECT_EQ(history.LateLinesLacking(list("ae"), list("az"), now + 600), list("e"));
}

} // namespace
