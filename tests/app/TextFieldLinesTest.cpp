// The lines the program counts, saves, prints and adjusts are the lines the
// two text fields show: their 48 columns wrap exactly as the program's own
// line breaking does.

#include "WindowTestSupport.h"

#include "app/TextFields.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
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
            // than a line; mostly single blanks, now and then two or three,
            // and now and then a no-break space, which joins two words.
            QString text;
            const int words = 1 + int(random() % 40);
            for (int w = 0; w < words; ++w) {
                const int length = 1 + int(random() % (t % 3 == 0 ? 60 : 12));
                text += QString(length, QChar(char16_t(u'a' + random() % 26)));
                if (random() % 6 == 0)
                    text += QChar::Nbsp;
                else
                    text += QString(1 + (random() % 5 == 0 ? int(random() % 3) : 0), u' ');
                if (random() % 10 == 0)
                    text += u'\n';
            }
            field->setPlainText(text);
            QApplication::processEvents();
            ASSERT_EQ(shownLineCount(field), int(fieldLineCount(field)))
                << "page " << page << ": [" << text.toStdString() << "]";
        }
    }
}

TEST_F(WindowTest, TheEditorsLineCountFollowsEveryKindOfEdit)
{
    // The count is kept paragraph by paragraph as the text changes; after
    // every edit it must be the count of the whole text as it is saved.
    clickTab(2);
    QPlainTextEdit* field = window->memEdit;
    const auto wholeCount = [&] { return QString::number(fieldLineCount(field)); };
    const QString pieces[] = {QStringLiteral("cq "), QStringLiteral("\n"), QString(50, u'x'), QStringLiteral(" de "),
                              QString(QChar::Nbsp), QString(QChar::LineSeparator), QStringLiteral("a\nb\n\n"),
                              QStringLiteral("\U0001F600"), QString(30, u'y') + QStringLiteral(" ") + QString(30, u'z')};
    std::mt19937 random(11);   // seeded: the same edits every run
    for (int step = 0; step < 400; ++step) {
        QTextCursor cursor = field->textCursor();
        const int length = field->document()->characterCount() - 1;
        cursor.setPosition(int(random() % uint32_t(length + 1)));
        const int action = int(random() % 10);
        if (action < 4) {
            cursor.insertText(pieces[random() % std::size(pieces)]);
        } else if (action < 6) {
            cursor.setPosition(std::min(length, cursor.position() + int(random() % 80)), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        } else if (action == 6) {
            field->setTextCursor(cursor);
            QTest::keyClick(field, random() % 2 ? Qt::Key_Backspace : Qt::Key_Return);
        } else if (action == 7) {
            field->undo();
        } else if (action == 8) {
            field->redo();
        } else if (step % 50 == 9) {
            field->setPlainText(QStringLiteral("neu\n") + QString(100, u'w'));
        } else if (step % 70 == 9) {
            window->btnEdiLoesch->click();
        }
        ASSERT_EQ(window->lblZlZahl->text(), wholeCount()) << "step " << step << ", action " << action;
    }
}
