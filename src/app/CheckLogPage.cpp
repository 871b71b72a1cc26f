// The page "Kontrolle": the check log shown, refreshed, printed and saved.
// Printing and saving serve the editor page as well: they take the text of
// whichever of the two pages is shown.

#include "app/TfrmCW.h"

#include "app/SaveErrorText.h"
#include "app/TextFields.h"
#include "platform/Cp1252.h"

#include <QColor>
#include <QFileDialog>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr int kCheckLogPage = 1;
constexpr int kEditorPage = 2;

// The field shows the log's CR LF line ends as plain line ends: the position
// in the field of byte `index` of the log's text.
// `from` and `fromPosition` are an earlier byte and its position, for a
// walk through the text that need not start over at each step.
int fieldPosition(const std::string& text, size_t index, size_t from = 0, int fromPosition = 0)
{
    index = std::min(index, text.size());
    int position = fromPosition;
    for (size_t i = from; i < index; ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        ++position;
    }
    return position;
}

QString fieldTextOfLog(const std::string& text)
{
    QString shown = cp1252::decode(std::string_view(text));
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}

// Over a marked "¿" of the field, its hint tells what was keyed there.
class CheckLogMarkTips final : public QObject {
public:
    explicit CheckLogMarkTips(TfrmCW& window) : QObject(&window), window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            QRect character;
            const QString tip = window_.checkLogMarkTipAt(help->pos(), &character);
            if (!tip.isEmpty()) {
                QToolTip::showText(help->globalPos(), tip, static_cast<QWidget*>(watched), character);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TfrmCW& window_;
};

} // namespace

void TfrmCW::connectCheckLogMarkTips()
{
    memKontrolle->viewport()->installEventFilter(new CheckLogMarkTips(*this));
}

void TfrmCW::ShowCheckLog()
{
    HourglassCursor hourglass;
    const std::string text = checkLog.textForCheckPage();
    memKontrolle->setPlainText(fieldTextOfLog(text));
    markUnreadableCharacters(text);
    // The caret goes behind the last logged character (the blank line the
    // display adds lies after it) and the end of the log comes into view.
    QTextCursor caret = memKontrolle->textCursor();
    caret.setPosition(fieldPosition(text, checkLog.writeIndex()));
    memKontrolle->setTextCursor(caret);
    memKontrolle->ensureCursorVisible();
}

void TfrmCW::markUnreadableCharacters(const std::string& text)
{
    // A "¿" of send mode stands for a pattern the learner keyed and the
    // decoder could not read. It is shown in red and wavy-underlined, and its
    // hint tells what was keyed. The field's text stays the log's text, so
    // print and save are unchanged.
    checkLogMarks_.clear();
    QTextCharFormat marked;
    marked.setForeground(QColor(0xC0, 0, 0));
    marked.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    marked.setUnderlineColor(QColor(0xC0, 0, 0));
    // One edit block: the field lays its text out once, not once a mark,
    // which for a log full of marks took minutes. The marks come in text
    // order, so their positions are found in one walk through the text.
    QTextCursor cursor(memKontrolle->document());
    cursor.beginEditBlock();
    size_t index = 0;
    int position = 0;
    for (const CheckLogBuffer::UnreadableMark& mark : checkLog.unreadableMarks()) {
        position = fieldPosition(text, mark.index, index, position);
        index = mark.index;
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(marked);
        checkLogMarks_.emplace_back(position, mark.keyedPattern);
    }
    cursor.endEditBlock();
}

QString TfrmCW::checkLogMarkTipAt(QPoint viewportPos, QRect* area) const
{
    if (checkLogMarks_.empty())
        return {};
    // The character under the point: the boundary nearest to it, or the one
    // before when the point lies left of that boundary.
    int position = memKontrolle->cursorForPosition(viewportPos).position();
    QTextCursor at(memKontrolle->document());
    at.setPosition(position);
    if (viewportPos.x() < memKontrolle->cursorRect(at).left() && position > 0)
        --position;
    const auto mark = std::find_if(checkLogMarks_.begin(), checkLogMarks_.end(),
                                   [position](const auto& m) { return m.first == position; });
    if (mark == checkLogMarks_.end())
        return {};
    at.setPosition(position);
    const QRect left = memKontrolle->cursorRect(at);
    const int width = QFontMetrics(memKontrolle->font()).horizontalAdvance(QChar(cp1252::kUnreadableSign));
    const QRect character(left.left(), left.top(), width, left.height());
    if (!character.contains(viewportPos))
        return {};
    if (area)
        *area = character;
    return LoadText(2041).arg(QString::fromStdString(mark->second));
}

void TfrmCW::checkLogButtonsFollowTheField()
{
    const bool any = fieldLineCount(memKontrolle) > 0;
    btnKontrDruck->setEnabled(any);
    btnKontrSpeich->setEnabled(any);
}

void TfrmCW::refreshCheckLog()
{
    ShowCheckLog();
    checkLogButtonsFollowTheField();
}

void TfrmCW::checkLogPageEntry()
{
    checkLogButtonsFollowTheField();

    // The last ten logged characters are selected.
    const std::string text = checkLog.text();
    const size_t end = checkLog.writeIndex();
    const size_t begin = end >= 10 ? end - 10 : 0;
    QTextCursor selection = memKontrolle->textCursor();
    selection.setPosition(fieldPosition(text, begin));
    selection.setPosition(fieldPosition(text, end), QTextCursor::KeepAnchor);
    memKontrolle->setTextCursor(selection);
    memKontrolle->setFocus(Qt::OtherFocusReason);
}

void TfrmCW::btnAktualClick()
{
    // The character being keyed is logged once it is complete.
    while (!engine().state.betweenChars)
        timers().processMessages();
    tabTabSetChange(kCheckLogPage);
}

// ---- print and save ------------------------------------------------------------

QPrinter* TfrmCW::printer()
{
    if (!printer_)
        printer_ = std::make_shared<QPrinter>(QPrinter::HighResolution);
    return printer_.get();
}

QPrintDialog* TfrmCW::dlgPrint()
{
    if (!dlgPrint_) {
        dlgPrint_ = new QPrintDialog(printer(), this);
        dlgPrint_->setObjectName(QStringLiteral("dlgPrint"));
        // The dialog keeps its "print to file" choice: on a machine without a
        // printer it is the only way to paper (a PDF to print elsewhere).
    }
    return dlgPrint_;
}

QFileDialog* TfrmCW::dlgSave()
{
    if (!dlgSave_) {
        dlgSave_ = new QFileDialog(this);
        dlgSave_->setObjectName(QStringLiteral("dlgSave"));
        dlgSave_->setOption(QFileDialog::DontUseNativeDialog);
        dlgSave_->setAcceptMode(QFileDialog::AcceptSave);
        dlgSave_->setFileMode(QFileDialog::AnyFile);
        // A name typed without an ending gets ".txt", as the filter suggests.
        dlgSave_->setDefaultSuffix(QStringLiteral("txt"));
    }
    // The filter texts follow the language.
    dlgSave_->setNameFilters({LoadText(2071), LoadText(2072)});
    return dlgSave_;
}

void TfrmCW::btnKontrDruckClick()
{
    QPlainTextEdit* field = nullptr;
    switch (nbkNotebook->currentIndex()) {
    case kCheckLogPage: field = memKontrolle; break;
    case kEditorPage: field = memEdit; break;
    default: return;
    }
    field->setFocus(Qt::OtherFocusReason);
    if (dlgPrint()->exec() != QDialog::Accepted)
        return;
    HourglassCursor hourglass;
    // A printer that fails ends the printing; nothing is reported, as with a
    // printer that was switched off.
    // The text as the field shows it: the printer prints every character,
    // also those the program's code page lacks.
    printTextLines(*printer(), fieldShownLines(field), nullptr);
}

void TfrmCW::btnKontrSpeichClick()
{
    switch (nbkNotebook->currentIndex()) {
    case kCheckLogPage: saveFieldText(memKontrolle); break;
    case kEditorPage: saveFieldText(memEdit); break;
    default: return;
    }
}

void TfrmCW::saveFieldText(QPlainTextEdit* field)
{
    field->setFocus(Qt::OtherFocusReason);
    QFileDialog* dialog = dlgSave();
    if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
        const QString path = dialog->selectedFiles().constFirst();
        const QStringList lines = fieldShownLines(field);
        if (const std::optional<TextFileEncoding> encoding = askTextFileEncoding(lines)) {
            QString error;
            SaveError cause;
            const bool older = QFileInfo::exists(path);
            bool saved;
            {
                HourglassCursor hourglass;
                saved = saveTextLines(path, lines, *encoding, &error, &cause);
            }
            if (!saved)
                showTextSaveFailed(path, saveErrorReason(cause, texts), older);
        }
    }
    if (field == memEdit)
        memEdit->setFocus(Qt::OtherFocusReason);
}

std::optional<TextFileEncoding> TfrmCW::askTextFileEncoding(const QStringList& lines)
{
    // A text the code page holds whole is saved in it, as always. One that
    // holds more is never cut down without a word: the user chooses.
    constexpr qsizetype kShown = 12;
    QStringList missing;
    for (const QString& line : lines) {
        missing << cp1252::charactersWithoutByte(line, kShown + 1 - missing.size());
        missing.removeDuplicates();
        if (missing.size() > kShown)
            break;
    }
    if (missing.isEmpty())
        return TextFileEncoding::Windows1252;
    QString shown = missing.mid(0, kShown).join(u' ');
    if (missing.size() > kShown)
        shown += QStringLiteral(" \u2026");
    QMessageBox box(QMessageBox::Question, QStringLiteral("Quillbox"), LoadText(2075).arg(shown), QMessageBox::NoButton,
                    this);
    box.setObjectName(QStringLiteral("textEncodingQuestion"));
    box.setInformativeText(LoadText(2076));
    QPushButton* utf8 = box.addButton(LoadText(2077), QMessageBox::AcceptRole);
    utf8->setObjectName(QStringLiteral("saveAsUtf8"));
    QPushButton* codePage = box.addButton(LoadText(2078), QMessageBox::AcceptRole);
    codePage->setObjectName(QStringLiteral("saveAsWindows1252"));
    QPushButton* cancel = box.addButton(LoadText(4444), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelSave"));
    box.setDefaultButton(utf8);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == utf8)
        return TextFileEncoding::Utf8;
    if (box.clickedButton() == codePage)
        return TextFileEncoding::Windows1252;
    return std::nullopt;
}

void TfrmCW::showTextSaveFailed(const QString& path, const QString& reason, bool olderFile)
{
    // An older file of the name is still whole (the new one replaces it only
    // once written); the user learns that this text is not in it.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Quillbox"),
                    LoadText(olderFile ? 2073 : 2074).arg(QFileInfo(path).fileName(), reason), QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("textSaveFailed"));
    box.exec();
}
