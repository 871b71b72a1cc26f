#include "app/TextFields.h"

#include "app/DesignFonts.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "practice/TextLines.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>

std::string fieldText(const QPlainTextEdit* field)
{
    return cp1252::encodeToString(field->toPlainText());
}

std::vector<std::string> fieldLines(const QPlainTextEdit* field)
{
    return ShownLines(fieldText(field));
}

size_t fieldLineCount(const QPlainTextEdit* field)
{
    return CountShownLines(fieldText(field));
}

bool saveTextLines(const QString& path, const std::vector<std::string>& lines, QString* error)
{
    const std::string bytes = LinesWithCrLf(lines);
    return writeFileAtomically(path, QByteArray(bytes.data(), qsizetype(bytes.size())), error);
}

bool printTextLines(QPrinter& printer, const std::vector<std::string>& lines, QString* error)
{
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
    for (const std::string& line : lines) {
        if (y > 0 && y + lineHeight > pageHeight) {
            if (!printer.newPage()) {
                painter.end();
                if (error)
                    *error = QStringLiteral("the printer cannot begin a new page");
                return false;
            }
            y = 0;
        }
        painter.drawText(QPointF(0, y + metrics.ascent()), cp1252::decode(std::string_view(line)));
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
