// The page "Editor": the text of the plain-text modes, typed or loaded from a
// file, adjusted for the Morse examination, cleared, saved and printed (the
// last two through the check page's handlers). Loading and adjusting go
// line by line and pump the messages once a line, so the window stays alive,
// the line counter moves and "Abbruch" can end them early.

#include "app/TfrmCW.h"

#include "app/PanelWidgets.h"
#include "app/ShownLineCounter.h"
#include "app/TextFields.h"
#include "platform/Cp1252.h"
#include "practice/TextAdjust.h"
#include "practice/TextFileLines.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStringList>
#include <QTabBar>
#include <QTextCursor>

#include <algorithm>

namespace {

// The buttons a long editor operation disables and gives back afterwards.
struct RunButtonStates {
    bool start, stop, exit;
};

} // namespace

void TfrmCW::showLineCount(qint64 count)
{
    // The count grows to the right; its caption "Zl." moves along once the
    // number reaches it.
    constexpr int kCaptionX = 448, kGap = 4;
    showNumber(lblZlZahl, count);
    lblZlZl->move(std::max(kCaptionX, lblZlZahl->geometry().right() + 1 + kGap), lblZlZl->y());
}

size_t TfrmCW::editorLineCount()
{
    // Kept up to date paragraph by paragraph: a key press in a text of
    // megabytes does not count all of it again.
    if (!editorLineCounter_)
        editorLineCounter_ = new ShownLineCounter(memEdit->document());
    return editorLineCounter_->count();
}

void TfrmCW::setEditorButtons(size_t lineCount)
{
    const bool any = lineCount > 0;
    for (QPushButton* b : {btnEdiLoesch, btnEdiSpeich, btnEdiDruck, btnEdiAnpass})
        b->setEnabled(any);
}

void TfrmCW::editorPageEntry()
{
    const std::pair<QAbstractButton*, QAbstractButton*> mirrors[] = {
        {rbtEdiNormal, rbtNormal}, {rbtEdiZufall, rbtZufallsKlartext}, {ckbEdiFilter, ckbFilter}};
    for (const auto& [copy, main] : mirrors)
        copy->setEnabled(main->isEnabled());
    for (const auto& [copy, main] : mirrors)
        copy->setChecked(main->isChecked());
    memEdit->setFocus(Qt::OtherFocusReason);
    setEditorButtons(fieldLineCount(memEdit));
}

void TfrmCW::rbtEdiNormalClick() { rbtNormal->setChecked(true); }
void TfrmCW::rbtEdiZufallClick() { rbtZufallsKlartext->setChecked(true); }
void TfrmCW::ckbEdiFilterClick() { ckbFilter->setChecked(ckbEdiFilter->isChecked()); }

void TfrmCW::memEditChange()
{
    editorChangedMark = true;
    const size_t lines = editorLineCount();
    setEditorButtons(lines);
    // A change of the text ends any run, whether or not Stop is enabled.
    btnFertigClick();
    showLineCount(qint64(lines));
}

void TfrmCW::btnEdiLoeschClick()
{
    memEdit->clear();
    memEditChange();
    memEdit->setFocus(Qt::OtherFocusReason);
}

void TfrmCW::btnEdiAbbruchClick()
{
    editorCancelMark = true;
}

QFileDialog* TfrmCW::dlgOpen()
{
    if (!dlgOpen_) {
        dlgOpen_ = new QFileDialog(this);
        dlgOpen_->setObjectName(QStringLiteral("dlgOpen"));
        dlgOpen_->setOption(QFileDialog::DontUseNativeDialog);
        dlgOpen_->setAcceptMode(QFileDialog::AcceptOpen);
        dlgOpen_->setFileMode(QFileDialog::ExistingFile);
    }
    dlgOpen_->setNameFilters({LoadText(2070), LoadText(2072)});
    return dlgOpen_;
}

void TfrmCW::replaceEditorText(const QStringList& lines)
{
    // A text of some megabytes takes the field a second to take in at once:
    // it goes in in parts with the messages pumped between them, the field
    // read-only meanwhile. Its change handler runs once, for the whole text.
    constexpr qsizetype kLinesAtOnce = 2000;
    {
        const QSignalBlocker quiet(memEdit);
        const ReadOnlyField noTyping(memEdit);
        memEdit->setUndoRedoEnabled(false);   // as a new text: nothing to undo
        memEdit->clear();
        QTextCursor end(memEdit->document());
        for (qsizetype at = 0; at < lines.size(); at += kLinesAtOnce) {
            QString part = lines.mid(at, kLinesAtOnce).join(u'\n');
            if (at > 0)
                part.prepend(u'\n');
            end.movePosition(QTextCursor::End);
            end.insertText(part);
            timers().processPending();
        }
        memEdit->setUndoRedoEnabled(true);
    }
    memEditChange();
}

void TfrmCW::btnEdiLadenClick()
{
    if (btnFertig->isEnabled()) {
        btnFertigClick();
        while (!engine().state.betweenChars)
            timers().processMessages();
    }
    QFileDialog* dialog = dlgOpen();
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        memEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    int lineCounter = 0;
    repaint();

    // The loaded file is the practice file of the file mode as well.
    const QString path = dialog->selectedFiles().constFirst();
    practiceFileName = path;
    pnlDateiName->setText(QFileInfo(path).fileName());
    if (!QFileInfo(path).isFile())
        return;

    HourglassCursor hourglass;
    const RunButtonStates before{btnStart->isEnabled(), btnFertig->isEnabled(), btnExit->isEnabled()};
    auto restoreButtons = [&] {
        btnStart->setEnabled(before.start);
        btnFertig->setEnabled(before.stop);
        btnExit->setEnabled(before.exit);
    };
    LockRunControls();
    btnEdiAbbruch->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{btnStart, btnFertig, btnExit, tabTabSet})
        w->setEnabled(false);
    lblQRX->show();
    // Typing now would be lost when the loaded text replaces the field.
    const ReadOnlyField noTyping(memEdit);
    timers().processPending();

    // What is read goes into a list first: the field keeps its text until
    // the whole file is in, and keeps it when loading is cancelled.
    TextFileLines file;
    QStringList editorLineList;
    bool cancelled = false;
    const bool opened = file.open(path);
    while (opened && !file.atEnd()) {
        ++lineCounter;
        editorLineList.append(file.nextLine());
        if (lineCounter % 10 == 0) {
            showLineCount(lineCounter);
            lblZlZahl->repaint();
            lblZlZl->repaint();
        }
        timers().processPending();
        if (editorCancelMark) {
            cancelled = true;
            break;
        }
    }

    btnEdiAbbruch->setEnabled(false);
    if (cancelled) {
        editorCancelMark = false;   // the field and the count reached stay
    } else if (opened) {
        replaceEditorText(editorLineList);
    }
    tabTabSet->setEnabled(true);
    FinishRun();
    restoreButtons();
    memEdit->setFocus(Qt::OtherFocusReason);
    if (!opened)   // the field kept its text: its count again (a loaded text set it)
        showLineCount(qint64(fieldLineCount(memEdit)));
    lblQRX->hide();
}

void TfrmCW::btnEdiAnpassClick()
{
    HourglassCursor hourglass;
    // The field's lines are read once, at the beginning: anything typed
    // afterwards would be lost when the adjusted text replaces them.
    const ReadOnlyField noTyping(memEdit);
    btnFertigClick();
    while (!engine().state.betweenChars)
        timers().processMessages();

    const RunButtonStates before{btnStart->isEnabled(), btnFertig->isEnabled(), btnExit->isEnabled()};
    LockRunControls();
    for (QWidget* w : std::initializer_list<QWidget*>{btnStart, btnFertig, btnExit})
        w->setEnabled(false);
    btnEdiAbbruch->setEnabled(true);
    lblQRX->show();
    timers().processPending();

    const std::vector<std::string> lines = fieldLines(memEdit);
    QStringList editorLineList;
    bool cancelled = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        timers().processPending();
        if (editorCancelMark) {
            editorCancelMark = false;
            cancelled = true;
            break;
        }
        // A no-break space parts words as a blank does; adjusting would
        // drop it as a character of no Morse code and join them.
        std::string line = lines[i];
        std::replace(line.begin(), line.end(), '\xA0', ' ');
        const std::string adjusted = AdjustLine(line);
        if (!adjusted.empty())
            editorLineList.append(cp1252::decode(std::string_view(adjusted)));
        if (i % 50 == 0) {
            showLineCount(qint64(lines.size() - i));
            lblZlZahl->repaint();
            lblZlZl->repaint();
        }
    }

    btnEdiAbbruch->setEnabled(false);
    if (!cancelled)
        replaceEditorText(editorLineList);
    FinishRun();
    tabTabSet->setEnabled(true);
    btnStart->setEnabled(before.start);
    btnFertig->setEnabled(before.stop);
    btnExit->setEnabled(before.exit);
    memEdit->setFocus(Qt::OtherFocusReason);
    lblQRX->hide();
}
