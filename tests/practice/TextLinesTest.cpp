/*
 * Checks how a text is broken into shown lines, first for byte strings with a given width, then
 * for Unicode text at the default width. Each table row is run through both the function that
 * returns the lines and the one that only counts them, so the two cannot drift apart. Smaller
 * checks cover joining lines with CR LF, the limit of 255 characters and the reduction of shown
 * lines to the bytes that are keyed.
 */
#include "practice/ShownText.h"
#include "practice/TextLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

struct Row {
    const char* name;
    std::string text;
    // The column after which a line must break; blanks hanging at the break may go beyond it.
    size_t width;
    Lines lines;
};

TEST(TextLines, ShownLinesWrapAtBlanks)
{
    std::string words;   // 20 words of 4 letters: 100 characters
    for (int i = 0; i < 20; ++i)
        words += std::string(4, char('a' + i)) + " ";
    // Without its last blank the text has 99 characters, so the third line, from position 90, is
    // the last two words with one blank between them.
    words.pop_back();
    // In the row with 48 columns each word and its blank take 5 characters: nine words fill 45,
    // and the tenth would end at 49, so the break comes after position 45.
    const Row rows[] = {
        {"an empty text has no lines", "", 48, {}},
        {"one short line", "abc", 48, {"abc"}},
        {"a trailing line end starts no line", "abc\n", 48, {"abc"}},
        {"CR LF and LF both end a line", "a\r\nb\nc\r\n", 48, {"a", "b", "c"}},
        {"an empty line in between counts", "a\n\nb", 48, {"a", "", "b"}},
        {"a text of one line end is one empty line", "\n", 48, {""}},
        {"break after the last blank that fits", "one two three four", 10, {"one two ", "three four"}},
        {"a line of exactly the width stays whole", "three four", 10, {"three four"}},
        {"a blank right after the width breaks there", "abcde fghij", 5, {"abcde ", "fghij"}},
        {"blanks at a break hang at the line's end", "ab    cd", 3, {"ab    ", "cd"}},
        {"a word longer than the line is cut", "abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
        {"48 characters by default", words, 48,
         {words.substr(0, 45), words.substr(45, 45), words.substr(90)}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ShownLines(r.text, r.width), r.lines);
        EXPECT_EQ(CountShownLines(r.text, r.width), r.lines.size());
    }
}

TEST(TextLines, LinesWithCrLfEndEveryLine)
{
    EXPECT_EQ(LinesWithCrLf({}), "");
    // The last line gets its CR LF too, and an empty line is a bare CR LF.
    EXPECT_EQ(LinesWithCrLf({"a", "", "[AR]"}), "a\r\n\r\n[AR]\r\n");
}

TEST(TextLines, AShownLineHoldsAtMost255Characters)
{
    // Only blanks hanging at a break can make a line longer than the width.
    const std::string text = "a" + std::string(300, ' ') + "b";
    const Lines lines = ShownLines(text, 48);
    // Stops here on a wrong count, since the next lines index into the vector.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "a" + std::string(254, ' '));
    // Of the 300 blanks 254 fit behind the a; the other 46 are dropped and do not start the next
    // line.
    EXPECT_EQ(lines[1], "b");
}

} // namespace

namespace {

TEST(ShownTextLines, ACharacterTheCodePageLacksTakesOneColumnAndKeepsItsPlace)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");   // two UTF-16 units, one character
    const QString cyrillic = QString::fromUtf8("\xD0\x9C\xD0\xBE\xD1\x80\xD0\xB7\xD0\xB5");
    // Hides the Row above inside this test: the text is a QString here, and there is no width
    // because the default applies.
    struct Row {
        const char* name;
        QString text;
        QStringList lines;
    };
    // Eight words of five letters with their blanks fill exactly 48 columns, so the ninth starts a
    // new line. 47 letters and the emoji are 48 columns too, although they take 49 UTF-16 units.
    const Row rows[] = {
        {"words of letters Windows-1252 lacks break as words of its own letters",
         QStringList(9, cyrillic).join(u' '), {QStringList(8, cyrillic).join(u' ') + u' ', cyrillic}},
        {"a character outside the BMP is one column, never parted",
         QString(47, u'a') + emoji + QStringLiteral(" b"), {QString(47, u'a') + emoji + u' ', QStringLiteral("b")}},
        {"a long word of them is cut after 48 characters",
         QString(47, u'a') + emoji + emoji, {QString(47, u'a') + emoji, emoji}},
        {"line ends as the fields take them", QStringLiteral("a\r\n\nb\n"), {"a", "", "b"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ShownTextLines(r.text), r.lines);
        EXPECT_EQ(CountShownTextLines(r.text), size_t(r.lines.size()));
    }
    // Keying takes the same lines without those characters.
    EXPECT_EQ(KeyedLines({QString(47, u'a') + emoji + u' ', QStringLiteral("b\u00E4")}),
              (std::vector<std::string>{std::string(47, 'a') + ' ', "b\xE4"}));
}

} // namespace
