#include "app/TextFields.h"

#include "app/DesignFonts.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "practice/ShownText.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextDocument>

QString fieldPlainText(const QPlainTextEdit* field)
{
    // toPlainText() would hand out every no-break space (0xA0 in the code
    // page) as a plain blank: a file loaded and saved again would come back
    // changed. The raw text keeps it; only its paragraph and line separators
    // become line ends.
    QString text = field->document()->toRawText();
    for (QChar& c : text) {
        switch (c.unicode()) {
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
        case 0xFDD0:   // the beginning and end marks of a frame
        case 0xFDD1:
            c = u'\n';
            break;
        default:
            break;
        }
    }
    return text;
}

QStringList fieldShownLines(const QPlainTextEdit* field)
{
    return ShownTextLines(fieldPlainText(field));
}

std::vector<std::string> fieldLines(const QPlainTextEdit* field)
{
    return KeyedLines(fieldShownLines(field));
}

size_t fieldLineCount(const QPlainTextEdit* field)
{
    return CountShownTextLines(fieldPlainText(field));
}

bool saveTextLines(const QString& path, const QStringList& lines, TextFileEncoding encoding, QString* error,
                   SaveError* cause)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += encoding == TextFileEncoding::Utf8 ? line.toUtf8() : cp1252::encode(line);
        bytes += "\r\n";
    }
    return writeFileAtomically(path, bytes, error, {}, cause);
}

bool printTextLines(QPrinter& printer, const QStringList& lines, QString* error)
{
    // Many printers cannot print the outer 4 to 6 mm of a sheet: no margin
    // is narrower than 12 mm (a wider one chosen in the dialog stays).
    QMarginsF margins = printer.pageLayout().margins(QPageLayout::Millimeter);
    margins = QMarginsF(std::max(margins.left(), kMinimumPrintMarginMm), std::max(margins.top(), kMinimumPrintMarginMm),
                        std::max(margins.right(), kMinimumPrintMarginMm),
                        std::max(margins.bottom(), kMinimumPrintMarginMm));
    printer.setPageMargins(margins, QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("the printer cannot be opened");
        return false;
    }
    QFont font(designFamily(DesignFont::CourierNew));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(12);
    painter.setFont(font);
    const QFontMetricsF metrics(font, &printer);
    const qreal lineHeight = metrics.lineSpacing();
    const qreal pageHeight = printer.pageLayout().paintRectPixels(printer.resolution()).height();

    qreal y = 0;
    for (const QString& line : lines) {
        if (y > 0 && y + lineHeight > pageHeight) {
            if (!printer.newPage()) {
                painter.end();
                if (error)
                    *error = QStringLiteral("the printer cannot begin a new page");
                return false;
            }
            y = 0;
        }
        painter.drawText(QPointF(0, y + metrics.ascent()), line);
        y += lineHeight;
    }
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("the document could not be finished");
        return false;
    }
    return true;
}

void showNumber(QLabel* label, qint64 value)
{
    // A number label is as wide as its number, as a label sized to its text.
    label->setText(QString::number(value));
    label->resize(label->sizeHint().width(), label->height());
}

ReadOnlyField::ReadOnlyField(QPlainTextEdit* field) : field_(field), wasReadOnly_(field->isReadOnly())
{
    field_->setReadOnly(true);
}

ReadOnlyField::~ReadOnlyField()
{
    field_->setReadOnly(wasReadOnly_);
}

HourglassCursor::HourglassCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

HourglassCursor::~HourglassCursor()
{
    QApplication::restoreOverrideCursor();
}
