// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/qt/qt_convert.h"

#include "toolkit/qt/type_select.h"

#include <gtest/gtest.h>

namespace {

// Items as they come from lists in other encodings, cut short, or damaged.
const char* const Items[] = {
    "caf\xE9",                                // Latin-1
    "\xFF",                                   // a byte no UTF-8 holds
    "a\x80\xBF z",                            // continuation bytes with no lead
    "cut \xC3",                               // a two-byte sequence cut at the item's end
    "cut \xE2\x82",                           // a three-byte one
    "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0", // a line of cp1251
    "\xED\xA0\x80 surrogate",                 // an encoded surrogate
    "\xC0\xAF overlong",                      // an overlong slash
    "\xEF\xBB\xBF"
    "bom",                                          // a byte-order mark, kept as a character
    "\xF0\x9F\x98\x80 \xE2\x82\xAC \xC3\xA9 plain", // valid UTF-8 of every length
};

TEST(QtConvertTest, EveryByteComesBackFromTheText) {
    for (const char* item : Items) {
        const QString text = FromBytes(item);
        EXPECT_EQ(ToBytes(text), item);
        // Cut and joined as an edit would, between characters: the pieces still give the bytes.
        for (qsizetype at = 0; at <= text.size(); ++at)
            if (at == 0 || !text[at - 1].isHighSurrogate()) {
                EXPECT_EQ(ToBytes(text.left(at)) + ToBytes(text.mid(at)), item)
                    << item << " at " << at;
            }
    }
}

TEST(QtConvertTest, TextThatDecodesIsShownAsItsCharacters) {
#ifdef _WIN32
    // Items are in the system's ANSI code page there, as other Windows programs write them.
    EXPECT_EQ(FromBytes("\x80 caf\xE9"), QString::fromLocal8Bit("\x80 caf\xE9"));
    EXPECT_EQ(ToBytes(QString::fromLocal8Bit("\x80 caf\xE9")), "\x80 caf\xE9");
#else
    EXPECT_EQ(FromBytes("\xE2\x82\xAC \xC3\xA9"), QString::fromUtf8("\xE2\x82\xAC \xC3\xA9"));
    EXPECT_EQ(ToBytes(QString::fromUtf8("\xF0\x9F\x98\x80")), "\xF0\x9F\x98\x80");
    EXPECT_EQ(FromBytes("caf\xE9").size(), 4);
    EXPECT_EQ(FromBytes("\xEF\xBB\xBFx").front(), QChar(0xFEFF));
#endif
}

TEST(QtConvertTest, AByteOrderMarkIsPartOfTheFirstItemForTypeToSelect) {
    const QString items[] = {FromBytes("\xEF\xBB\xBFxray"), FromBytes("xeno")};
    TypeSelect select;
    EXPECT_EQ(select.Type('x', 1000, 2, [&](int row) { return items[row]; }), 1);
}

} // namespace
