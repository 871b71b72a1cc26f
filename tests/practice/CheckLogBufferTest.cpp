#include "practice/CheckLogBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

void recordText(CheckLogBuffer& log, std::string_view text)
{
    for (char c : text)
        log.recordKeyed(uint8_t(c));
}

}  // namespace

TEST(CheckLogBuffer, RecordsCharactersAsTheyAreWrittenDown)
{
    struct Case {
        std::string keyed;
        std::string logged;
    };
    const Case cases[] = {
        {"abc 12", "abc 12"},
        {"+", "[AR]"},
        {">*@%", "[KA][SK][AS][VE]"},
        {"DL1ABC/p", "DL1ABC/p"},                   // callsigns keep their case
        {"~\xE4\xDF!", "~\xE4\xDF!"},               // anything else as itself
    };
    for (const Case& c : cases) {
        CheckLogBuffer log;
        recordText(log, c.keyed);
        EXPECT_EQ(log.text(), c.logged) << c.keyed;
        EXPECT_EQ(log.writeIndex(), c.logged.size());
        EXPECT_EQ(log.lineLength(), int32_t(c.logged.size()));
    }
}

TEST(CheckLogBuffer, ALineOfMoreThan800CharactersEndsAtTheNextSpace)
{
    // 799 letters and a space make a line of 800: no break yet.
    CheckLogBuffer log;
    recordText(log, std::string(799, 'e') + " ");
    EXPECT_EQ(log.lineLength(), 800);
    EXPECT_EQ(log.text().find('\r'), std::string::npos);

    // One more letter, and letters never break a line: only the space does.
    recordText(log, "tt");
    EXPECT_EQ(log.lineLength(), 802);
    recordText(log, " a");
    EXPECT_EQ(log.text(), std::string(799, 'e') + " tt \r\na");
    EXPECT_EQ(log.lineLength(), 1);   // the line count restarted

    // A prosign counts its four written characters.
    CheckLogBuffer prosigns;
    for (int i = 0; i < 200; ++i)
        prosigns.recordKeyed('+');
    EXPECT_EQ(prosigns.lineLength(), 800);
    prosigns.recordKeyed(' ');
    EXPECT_EQ(prosigns.text().substr(800), " \r\n");
}

TEST(CheckLogBuffer, RunsAfterTheFirstBeginWithAnEmptyLine)
{
    CheckLogBuffer log;
    log.separateRun();   // the first run: nothing to separate
    EXPECT_EQ(log.writeIndex(), 0);
    recordText(log, "abc ");
    log.separateRun();
    EXPECT_EQ(log.lineLength(), 0);
    recordText(log, "de ");
    EXPECT_EQ(log.text(), "abc \r\n\r\nde ");
}

TEST(CheckLogBuffer, TheWriteIndexReturnsToTheStartPast16380)
{
    CheckLogBuffer log;
    // Up to index 16380 the text grows ...
    recordText(log, std::string(16380, 'a'));
    EXPECT_EQ(log.writeIndex(), 16380);
    // ... the next character passes the limit and the index starts over.
    log.recordKeyed('b');
    EXPECT_EQ(log.writeIndex(), 0);
    recordText(log, "xyz");
    const std::string text = log.text();
    ASSERT_EQ(text.size(), 16381u);   // the zeros behind the old text end it
    EXPECT_EQ(text.substr(0, 4), "xyza");
    EXPECT_EQ(text.back(), 'b');

    // A prosign at the last index still fits and starts the next text at 0.
    CheckLogBuffer prosign;
    recordText(prosign, std::string(16380, 'a'));
    prosign.recordKeyed('+');
    EXPECT_EQ(prosign.writeIndex(), 0);
    EXPECT_EQ(prosign.text().size(), size_t(CheckLogBuffer::kSize));   // no 0 byte left
    EXPECT_EQ(prosign.text().substr(16380), "[AR]");
}

TEST(CheckLogBuffer, TheSeparatorNearTheEndIsWrittenFromTheStart)
{
    for (int index : {16377, 16378}) {
        CheckLogBuffer log;
        recordText(log, std::string(size_t(index), 'a'));
        log.separateRun();
        if (index > CheckLogBuffer::kSeparatorWrapAbove) {
            EXPECT_EQ(log.writeIndex(), 4) << index;
            EXPECT_EQ(log.text().substr(0, 5), "\r\n\r\na");
        } else {
            EXPECT_EQ(log.writeIndex(), index + 4) << index;
            EXPECT_EQ(log.text().substr(size_t(index)), "\r\n\r\n");
        }
    }
}

TEST(CheckLogBuffer, TheShownTextEndsWithABlankLineThatTheNextCharacterOverwrites)
{
    CheckLogBuffer log;
    EXPECT_EQ(log.textForCheckPage(), "");   // an empty log shows nothing
    recordText(log, "abc");
    EXPECT_EQ(log.textForCheckPage(), "abc\r\n\r\n");
    EXPECT_EQ(log.writeIndex(), 3);
    recordText(log, "d");
    EXPECT_EQ(log.text(), "abcd\n\r\n");   // the rest of the old ending stays until overwritten
    log.separateRun();
    EXPECT_EQ(log.textForCheckPage(), "abcd\r\n\r\n");   // already ends with a line feed

    // Send mode appends its bytes as they are.
    log.append("\r\nvvv\r\n");
    log.append('e');
    EXPECT_EQ(log.text(), "abcd\r\n\r\n\r\nvvv\r\ne");
}

TEST(CheckLogBuffer, AnUnreadableCharacterIsLoggedAsItsSignAndKeepsThePatternKeyedUntilOverwritten)
{
    using Mark = CheckLogBuffer::UnreadableMark;
    auto marksOf = [](const CheckLogBuffer& log) {
        std::vector<std::pair<size_t, std::string>> marks;
        for (const Mark& m : log.unreadableMarks())
            marks.emplace_back(m.index, m.keyedPattern);
        return marks;
    };
    CheckLogBuffer log;
    log.append("\r\nvvv\r\nE");
    log.appendUnreadable(".........");
    log.append(' ');
    log.appendUnreadable("..--.-");
    log.append('\xBF');   // a sign from elsewhere has no pattern
    EXPECT_EQ(log.text(), "\r\nvvv\r\nE\xBF \xBF\xBF");
    using Marks = std::vector<std::pair<size_t, std::string>>;
    EXPECT_EQ(marksOf(log), (Marks{{8, "........."}, {10, "..--.-"}}));
    // The lines that close the shown text lie behind the marks.
    log.textForCheckPage();
    EXPECT_EQ(marksOf(log), (Marks{{8, "........."}, {10, "..--.-"}}));

    // Round the buffer once: what is written over a mark's byte ends the mark,
    // and the closing lines of the shown text hide one they cover.
    log.append(std::string(size_t(CheckLogBuffer::kWrapAbove) - 11, 'a'));
    ASSERT_EQ(log.writeIndex(), 0);
    log.append(std::string(9, 'b'));
    EXPECT_EQ(marksOf(log), (Marks{{10, "..--.-"}}));
    log.append('b');
    log.closeShownText();
    EXPECT_TRUE(marksOf(log).empty());
    log.appendUnreadable("-.-.-.-.");
    EXPECT_EQ(marksOf(log), (Marks{{10, "-.-.-.-."}}));
}
