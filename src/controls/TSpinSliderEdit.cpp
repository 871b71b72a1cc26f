/*
 * Holds an integer as the text of a line edit and filters the ways a user can change that text.
 * The text itself is the only store of the number: Value() parses it on demand, setValue() clamps
 * and writes it back, and each step is one such read and write. Keys, input methods, middle-button
 * paste and the context menu each have their own handler, with mayEdit() and roomFor() as the
 * shared rules for pasting. Text that is out of range or unreadable may stand while the user types
 * and is put right when the focus leaves.
 */
#include "controls/TSpinSliderEdit.h"

#include "controls/TSpinSliderButton.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

TSpinSliderEdit::TSpinSliderEdit(QWidget* parent)
    : QLineEdit(parent)
{
    button_ = new TSpinSliderButton(this);
    button_->resize(15, 17);
    button_->setFocusControl(this);
    connect(button_, &SpinButtonStrip::upClicked, this, &TSpinSliderEdit::StepUp);
    connect(button_, &SpinButtonStrip::downClicked, this, &TSpinSliderEdit::StepDown);
    connect(button_, &TSpinSliderButton::sliderMouseMove, this, &TSpinSliderEdit::sliderMove);

    // Text only comes in by typing and pasting, both filtered here.
    setAcceptDrops(false);
    setText(QStringLiteral("0"));
    // Connected after the initial text is set, so construction does not emit changed().
    connect(this, &QLineEdit::textChanged, this, &TSpinSliderEdit::changed);
    FitTextRect();
}

TSpinSliderEdit::~TSpinSliderEdit() = default;

// Reading can write: when the parse asks for a replacement, the text is rewritten and changed()
// fires. That is why this is not const. Each call also refreshes textInvalid_, which focusOutEvent
// relies on.
int32_t TSpinSliderEdit::Value()
{
    SpinParse read = range_.parse(text().toStdU16String());
    textInvalid_ = read.textInvalid;
    if (read.replaceText)
        setText(QString::number(read.value));
    return read.value;
}

void TSpinSliderEdit::setValue(int32_t v)
{
    setText(QString::number(ClampValue(v)));
}

void TSpinSliderEdit::setEditorEnabled(bool on)
{
    editorEnabled_ = on;
}

QVariant TSpinSliderEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImEnabled && !editorEnabled_)
        return false;
    return QLineEdit::inputMethodQuery(query);
}

void TSpinSliderEdit::setTimerService(TimerService* service)
{
    button_->setTimerService(service);
}

bool TSpinSliderEdit::AcceptsChar(QChar ch) const
{
    return SpinValue::acceptsChar(ch.unicode(), editorEnabled_);
}

void TSpinSliderEdit::StepUp()
{
    if (isReadOnly()) {
        QApplication::beep();
        return;
    }
    // Value() parses whatever has been typed so far, so a step starts from the visible text even
    // before the field is left.
    setValue(range_.stepUp(Value()));
}

void TSpinSliderEdit::StepDown()
{
    if (isReadOnly()) {
        QApplication::beep();
        return;
    }
    setValue(range_.stepDown(Value()));
}

void TSpinSliderEdit::sliderMove(int y)
{
    if (isReadOnly()) {
        QApplication::beep();
        return;
    }
    // The replacement is stored, so SliderSpeed() returns 1 from then on.
    if (range_.sliderSpeed == 0)
        range_.sliderSpeed = 1;
    int32_t steps = range_.sliderSteps(button_->SliderPressedY(), y);
    if (steps == 0)
        return;   // slow movement adds up until it makes a whole step
    // The sign of steps picks the direction, and at most one of the two loops runs: 3 calls StepUp
    // three times, -3 calls StepDown three times. Going through the virtual methods keeps a
    // subclass's own stepping in force for drags too.
    for (int32_t i = 0; i < steps; ++i)
        StepUp();
    for (int32_t i = 0; i > steps; --i)
        StepDown();
    // The reference moves only after steps were made; moving it on every event would lose the slow
    // movement that has yet to add up.
    button_->setSliderPressedY(y);
}

int TSpinSliderEdit::MinimumHeight() const
{
    int systemHeight = QFontMetrics(QApplication::font()).height();
    int fontHeight = fontMetrics().height();
    const int borderHeight = 1;
    // With both fonts 16 pixels high this gives 16 + 4 + 4 + 2 = 26.
    return fontHeight + std::min(systemHeight, fontHeight) / 4 + 4 * borderHeight + 2;
}

void TSpinSliderEdit::FitTextRect()
{
    // The text ends left of the strip. Qt's frame and margin already keep
    // it a few pixels off the edge, so the strip's width is the whole margin.
    setTextMargins(0, 0, button_->width(), 0);
}

void TSpinSliderEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    int minimum = MinimumHeight();
    if (height() < minimum) {
        resize(width(), minimum);   // comes back here at the new height
        return;
    }
    // The strip keeps its own width, sits against the right edge and takes the full height of the
    // field.
    button_->setGeometry(width() - button_->width(), 0, button_->width(), height());
    FitTextRect();
}

void TSpinSliderEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    // A larger font can raise the height; a smaller one leaves it as it is.
    if (event->type() == QEvent::FontChange && height() < MinimumHeight())
        resize(width(), MinimumHeight());
}

bool TSpinSliderEdit::mayEdit() const
{
    return editorEnabled_ && !isReadOnly();
}

// Selected characters do not count, because an insertion replaces them: with a limit of 5, four
// characters and two of them selected, there is room for 3. setValue may have written more than
// the limit allows, and the result is then 0, not negative.
int TSpinSliderEdit::roomFor() const
{
    if (maxLength_ <= 0)
        return std::numeric_limits<int>::max();
    return std::max(0, maxLength_ - int(text().size() - selectedText().size()));
}

void TSpinSliderEdit::pasteLimited(bool fromSelection)
{
    if (!mayEdit())
        return;
    QString clip = QGuiApplication::clipboard()->text(fromSelection ? QClipboard::Selection
                                                                    : QClipboard::Clipboard);
    // A one-line field takes the first line of what is pasted.
    qsizetype lineEnd = clip.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (lineEnd >= 0)
        clip.truncate(lineEnd);
    clip.truncate(std::min<qsizetype>(clip.size(), roomFor()));
    // insert() deletes the selection even for an empty string, so an empty paste over selected
    // text clears it, while one without a selection changes nothing.
    if (clip.isEmpty() && !hasSelectedText())
        return;
    insert(clip);
}

void TSpinSliderEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        if (event->key() == Qt::Key_Up)
            StepUp();
        else
            StepDown();
        // The base may leave a key it has no use for ignored, so accept() has to come after it;
        // otherwise the parent widget would receive the arrow key as well.
        QLineEdit::keyPressEvent(event);
        event->accept();
        return;
    }

    // Handled before the base can see it, since QLineEdit's own paste knows nothing of roomFor()
    // or editorEnabled_.
    if (event->matches(QKeySequence::Paste)) {
        pasteLimited(false);
        event->accept();
        return;
    }
    // Everything else that changes the text without typing a character.
    const bool editing = event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Undo)
        || event->matches(QKeySequence::Redo) || event->matches(QKeySequence::Delete)
        || event->matches(QKeySequence::DeleteStartOfWord)
        || event->matches(QKeySequence::DeleteEndOfWord)
        || event->matches(QKeySequence::DeleteEndOfLine)
        || event->matches(QKeySequence::DeleteCompleteLine)
        || event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    // Only editorEnabled_ is tested here, as QLineEdit itself refuses these edits when read-only.
    // A refused key is still accepted, so it does not travel on to the parent.
    if (editing) {
        if (editorEnabled_)
            QLineEdit::keyPressEvent(event);
        else
            event->accept();
        return;
    }

    const QString typed = event->text();
    bool printable = !typed.isEmpty()
        && std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.unicode() >= 32 && c.unicode() != 127; });
    if (printable && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        // A key that delivers several characters goes in whole or not at all: one refused
        // character drops them all.
        bool accepted = std::all_of(typed.begin(), typed.end(), [this](QChar c) { return AcceptsChar(c); });
        if (!accepted || int(typed.size()) > roomFor()) {
            event->accept();   // dropped
            return;
        }
    }
    // Control characters (Enter, Escape, Ctrl+A, ...) keep their usual
    // meaning; none of them inserts anything.
    QLineEdit::keyPressEvent(event);
}

void TSpinSliderEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    // Composition in progress commits nothing yet, so it passes unfiltered; the check comes with
    // the commit.
    if (commit.isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // Unlike a key press, a commit is filtered character by character and then cut to the room
    // left: "12a3" with room for 2 becomes "123", then "12".
    QString kept;
    for (QChar c : commit) {
        if (c.unicode() >= 32 && AcceptsChar(c))
            kept += c;
    }
    kept.truncate(std::min<qsizetype>(kept.size(), roomFor()));
    if (kept == commit) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    // The replacement range is carried over, so the shortened commit still replaces the text the
    // input method meant.
    filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
    event->accept();
}

void TSpinSliderEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // With the left button down the focus came from a click, and selecting everything would
    // override the cursor position it sets.
    if (autoSelect_ && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        selectAll();
}

void TSpinSliderEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A context menu borrows the focus; the field is not being left.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    // While typing, a number outside the range may stand; here it is replaced by the nearest
    // limit.
    int32_t v = Value();
    if (ClampValue(v) != v)
        setValue(v);
    if (textInvalid_) {
        // This read sets textInvalid_ again, so the flag is cleared only after it. The text then
        // becomes the plain number it was read as.
        int32_t shown = Value();
        textInvalid_ = false;
        setText(QString::number(shown));
    }
}

void TSpinSliderEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

void TSpinSliderEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // The middle button pastes the X selection: the same rules as any paste.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        if (mayEdit()) {
            // Setting the cursor also drops any selection, so the paste goes in at the click and
            // the whole text counts against the limit.
            setCursorPosition(cursorPositionAt(event->position().toPoint()));
            pasteLimited(true);
        }
        // Accepted even when editing is off, so that the base class never gets to do its own
        // paste.
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TSpinSliderEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // Our own menu, so that its editing entries follow the same rules as the
    // keys. The texts are QLineEdit's, to get its translations.
    auto* menu = new QMenu(this);
    // popup() returns at once while the menu stays open, so the menu has to delete itself on
    // closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto add = [&](const char* name, const char* text, QKeySequence::StandardKey key, bool enabled,
                   auto slot) {
        QAction* action = menu->addAction(QLineEdit::tr(text));
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, slot);
    };
    // Both states are taken once, as the menu opens, and decide which entries are enabled.
    const bool editable = mayEdit();
    const bool selected = hasSelectedText();
    add("edit-undo", "&Undo", QKeySequence::Undo, editable && isUndoAvailable(), [this] { undo(); });
    add("edit-redo", "&Redo", QKeySequence::Redo, editable && isRedoAvailable(), [this] { redo(); });
    menu->addSeparator();
    add("edit-cut", "Cu&t", QKeySequence::Cut, editable && selected && echoMode() == Normal, [this] { cut(); });
    add("edit-copy", "&Copy", QKeySequence::Copy, selected && echoMode() == Normal, [this] { copy(); });
    add("edit-paste", "&Paste", QKeySequence::Paste,
        editable && !QGuiApplication::clipboard()->text().isEmpty(), [this] { pasteLimited(false); });
    add("edit-delete", "Delete", QKeySequence::UnknownKey, editable && selected, [this] { del(); });
    menu->addSeparator();
    add("select-all", "Select All", QKeySequence::SelectAll, !text().isEmpty(), [this] { selectAll(); });
    menu->popup(event->globalPos());
}
