// The lines the program counts, saves, prints and adjusts are the lines the
// two text fields show: their 48 columns wrap exactly as the program's own
// line breaking does.

#include "WindowTestSupport.h"

#include "platform/Cp1252.h"
#include "practice/TextLines.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include <random>

namespace {

// The lines the field shows, without the empty one after a final line end
// (which the program does not count either).
int shownLineCount(QPlainTextEdit* field)
{
    int lines = 0;
    for (QTextBlock b = field->document()->begin(); b.isValid(); b = b.next())
        if (b.next().isValid() || !b.text().isEmpty())
            lines += b.layout()->lineCount();
    return lines;
}

} // namespace

TEST_F(WindowTest, TheFieldsWrapWhereTheProgramBreaksTheirLines)
{
    std::mt19937 random(5);   // seeded: the same texts every run
    for (int page : {1, 2}) {
        clickTab(page);
        QPlainTextEdit* field = page == 1 ? window->memKontrolle : window->memEdit;
        for (int t = 0; t < 120; ++t) {
            // Words of 1..12 letters, and in every third text some longer
            // than a line; mostly single blanks, now and then two or three.
            QString text;
            const int words = 1 + int(random() % 40);
            for (int w = 0; w < words; ++w) {
                const int length = 1 + int(random() % (t % 3 == 0 ? 60 : 12));
                text += QString(length, QChar(char16_t(u'a' + random() % 26)));
                text += QString(1 + (random() % 5 == 0 ? int(random() % 3) : 0), u' ');
                if (random() % 10 == 0)
                    text += u'\n';
            }
            field->setPlainText(text);
            QApplication::processEvents();
            ASSERT_EQ(shownLineCount(field), int(CountShownLines(cp1252::encodeToString(text))))
                << "page " << page << ": [" << text.toStdString() << "]";
        }
    }
}
