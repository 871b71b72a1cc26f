/*
 * Converts between Windows-1252 bytes and Qt strings and checks both directions against each
 * other. Whole-range and table tests cover single characters, one test follows text that the code
 * page cannot hold, and another table feeds byte sequences to the UTF-8 check. The last test joins
 * these parts, since a text file's bytes decide which of the two decodings it gets.
 */
#include "platform/Cp1252.h"

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

TEST(Cp1252, EveryByteSurvivesTheTripThroughText)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = cp1252::decode(all);
    // One UTF-16 unit per byte: a byte that vanished or grew into two units would shift the rest.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(cp1252::encode(text), all);
    EXPECT_EQ(cp1252::encodeToString(text), all.toStdString());
}

struct Mapping {
    char32_t codePoint;
    // Kept as int so that -1 stays apart from the bytes 0x00 to 0xFF.
    int byte;   // -1: the code page has no such character
};

class Cp1252Mapping : public ::testing::TestWithParam<Mapping> {};

TEST_P(Cp1252Mapping, CharacterAndByteCorrespond)
{
    const Mapping m = GetParam();
    const auto byte = cp1252::fromUnicode(m.codePoint);
    // Without a byte there is no way back to test. U+0080 is such a case: byte 0x80 decodes to the
    // euro sign instead.
    if (m.byte < 0) {
        EXPECT_FALSE(byte.has_value());
        return;
    }
    // Stops here when empty, because the next line dereferences the optional.
    ASSERT_TRUE(byte.has_value());
    EXPECT_EQ(int(*byte), m.byte);
    EXPECT_EQ(char32_t(cp1252::toUnicode(uint8_t(m.byte))), m.codePoint);
}

INSTANTIATE_TEST_SUITE_P(Table, Cp1252Mapping, ::testing::Values(
    Mapping{U'A', 0x41}, Mapping{U'~', 0x7E}, Mapping{0x00, 0x00},
    Mapping{U'ä', 0xE4}, Mapping{U'ö', 0xF6}, Mapping{U'ü', 0xFC}, Mapping{U'ß', 0xDF},
    Mapping{U'Ä', 0xC4}, Mapping{U'ÿ', 0xFF}, Mapping{0xA0, 0xA0},
    Mapping{U'€', 0x80}, Mapping{U'‚', 0x82}, Mapping{U'Ž', 0x8E}, Mapping{U'“', 0x93},
    Mapping{U'™', 0x99}, Mapping{U'Ÿ', 0x9F},
    // the unassigned bytes stand for the C1 control of their own value
    Mapping{0x81, 0x81}, Mapping{0x8D, 0x8D}, Mapping{0x8F, 0x8F}, Mapping{0x90, 0x90}, Mapping{0x9D, 0x9D},
    // C1 controls that the code page gives to other characters, and beyond
    Mapping{0x80, -1}, Mapping{0x9F, -1}, Mapping{U'Ā', -1}, Mapping{U'Ω', -1}, Mapping{0x1F600, -1}));

TEST(Cp1252, CharactersWithoutAByteAreLeftOutAndSaidSo)
{
    // "Ā", an emoji (two UTF-16 units) and a lone surrogate: none becomes a
    // '?', which would be keyed as a question mark.
    const QString text = QString::fromUtf8("a\xC4\x80" "b\xF0\x9F\x98\x80" "c") + QChar(0xD800) + u"ä"_s;
    EXPECT_EQ(cp1252::encode(text), QByteArray("abc\xE4"));
    EXPECT_EQ(cp1252::encodeToString(text), std::string("abc\xE4"));
    EXPECT_FALSE(cp1252::encodesWhole(text));
    EXPECT_FALSE(cp1252::encodesWhole(u"\u2192"_s));
    EXPECT_TRUE(cp1252::encodesWhole(u"\u201Equotes\u201C \u20AC 5 \u00E4?"_s));
    EXPECT_TRUE(cp1252::encodesWhole(QString()));
    // Each character is listed once, in order of first appearance: the second U+0100 adds nothing,
    // and the emoji's two units make one entry.
    EXPECT_EQ(cp1252::charactersWithoutByte(text + u"\u0100\u2192"_s, 10),
              (QStringList{u"\u0100"_s, u"\U0001F600"_s, QString(QChar(0xD800)), u"\u2192"_s}));
    // The limit of 2 ends the list before the lone surrogate.
    EXPECT_EQ(cp1252::charactersWithoutByte(text, 2), (QStringList{u"\u0100"_s, u"\U0001F600"_s}));
}

struct Utf8Case {
    const char* name;
    QByteArray bytes;
    bool valid;
};

class Utf8Validity : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Validity, Detects)
{
    EXPECT_EQ(cp1252::isValidUtf8(GetParam().bytes), GetParam().valid) << GetParam().name;
}

// Several rows sit on a boundary: F4 8F BF BF is U+10FFFF, the last code point, and F4 90 80 80 is
// the one after it. C0 AF spells the slash, 0x2F, in two bytes where one suffices.
INSTANTIATE_TEST_SUITE_P(Table, Utf8Validity, ::testing::Values(
    Utf8Case{"empty", QByteArray(), true},
    Utf8Case{"ascii", QByteArray("Tempo=30\r\n"), true},
    Utf8Case{"umlauts in UTF-8", QByteArray("\xC3\xA4\xC3\xB6\xC3\xBC"), true},
    Utf8Case{"euro sign", QByteArray("\xE2\x82\xAC"), true},
    Utf8Case{"four bytes", QByteArray("\xF0\x9F\x98\x80"), true},
    Utf8Case{"highest code point", QByteArray("\xF4\x8F\xBF\xBF"), true},
    Utf8Case{"umlauts in Windows-1252", QByteArray("\xE4\xF6\xFC"), false},
    Utf8Case{"lone continuation", QByteArray("a\x80z"), false},
    Utf8Case{"overlong slash", QByteArray("\xC0\xAF"), false},
    Utf8Case{"overlong three bytes", QByteArray("\xE0\x80\xAF"), false},
    Utf8Case{"surrogate", QByteArray("\xED\xA0\x80"), false},
    Utf8Case{"above U+10FFFF", QByteArray("\xF4\x90\x80\x80"), false},
    Utf8Case{"truncated at the end", QByteArray("ab\xC3"), false},
    Utf8Case{"truncated inside", QByteArray("\xE2\x82z"), false},
    Utf8Case{"byte FF", QByteArray("\xFF"), false}));

TEST(Cp1252, TextFilesAreUtf8WhenTheyCanBeAndTheCodePageOtherwise)
{
    // The literal is split before the e because a hex escape takes every hex digit that follows
    // it.
    EXPECT_EQ(cp1252::decodeTextFile(QByteArray("Gr\xC3\xBC\xC3\x9F" "e")), u"Grüße");
    // The three bytes EF BB BF are a UTF-8 byte order mark, which must not show up in the text.
    EXPECT_EQ(cp1252::decodeTextFile(QByteArray("\xEF\xBB\xBFHallo")), u"Hallo");
    EXPECT_EQ(cp1252::decodeTextFile(QByteArray("Gr\xFC\xDF" "e \x80")), u"Grüße €");
    // one stray code-page byte makes the whole file code page, also where
    // the rest would have looked like UTF-8
    EXPECT_EQ(cp1252::decodeTextFile(QByteArray("\xC3\xA4 \xE4")), u"Ã¤ ä");
}

} // namespace
