/*
 * Writes raw bytes to a temporary file, reads them back through TextFileLines and compares the
 * lines with the expected ones. Rows share one path, but each gets a new reader. A second test
 * covers paths that cannot be opened.
 */
#include "practice/TextFileLines.h"

#include "support/Files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Asks atEnd before each nextLine, so a file without lines gives an empty list; the loop ends only
// if nextLine moves the reader on.
QStringList allLines(TextFileLines& reader)
{
    QStringList lines;
    while (!reader.atEnd())
        lines << reader.nextLine();
    return lines;
}

struct Row {
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

TEST(TextFileLines, ReadsLinesOfEveryEndingAndBothEncodings)
{
    const QString ae = QString(QChar(0xE4)), sz = QString(QChar(0xDF));
    // The limit counts UTF-16 units: 254 x and a surrogate pair would make 256, so the pair moves
    // on whole. After 253 letters only two of five blanks fit, and the other three open the next
    // line.
    const Row rows[] = {
        {"an empty file has no lines", "", {}},
        {"a last line without its end", "eins\nzwei", {"eins", "zwei"}},
        {"LF, CR LF and a lone CR", "a\nb\r\nc\rd\r\n", {"a", "b", "c", "d"}},
        {"empty lines stay", "a\n\n\nb\n", {"a", "", "", "b"}},
        {"UTF-8 umlauts", "B\xC3\xA4r Stra\xC3\x9F" "e\n", {"B" + ae + "r Stra" + sz + "e"}},
        {"Windows-1252 umlauts", "B\xE4r Stra\xDF" "e\r\n", {"B" + ae + "r Stra" + sz + "e"}},
        {"a byte-order mark is dropped", "\xEF\xBB\xBFhallo\n", {"hallo"}},
        {"a word longer than a line is wrapped after 255 characters",
         QByteArray(300, 'x') + "\nnext", {QString(255, u'x'), QString(45, u'x'), "next"}},
        {"a long line is wrapped after its last blank within 255 characters",
         QByteArray(250, 'a') + " bb " + QByteArray(10, 'c') + "\r\nnext",
         {QString(250, u'a') + " bb ", QString(10, u'c'), "next"}},
        {"blanks at a wrap stay at the end of the line before it",
         QByteArray(253, 'a') + "     b", {QString(253, u'a') + "  ", "   b"}},
        {"a wrap never parts the halves of a character outside the BMP",
         QByteArray(254, 'x') + "\xF0\x9F\x98\x80yy", {QString(254, u'x'), QString::fromUtf8("\xF0\x9F\x98\x80yy")}},
    };
    QTemporaryDir dir;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // WriteOnly truncates the file, so nothing of a longer row stays behind for the next one.
        const QString path = dir.filePath("t.txt");
        ASSERT_TRUE(writeAll(path, r.bytes));
        TextFileLines reader;
        ASSERT_TRUE(reader.open(path));
        EXPECT_EQ(allLines(reader), r.lines);
    }
}

TEST(TextFileLines, AFileThatCannotBeReadSaysWhy)
{
    QTemporaryDir dir;
    TextFileLines reader;
    QString error;
    EXPECT_FALSE(reader.open(dir.filePath("missing.txt"), &error));
    EXPECT_FALSE(error.isEmpty());
    // After a failed open, a loop like allLines ends at once.
    EXPECT_TRUE(reader.atEnd());
    EXPECT_FALSE(reader.open(dir.path(), &error));   // a folder
}

} // namespace
