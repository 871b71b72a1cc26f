// Temporary bodies so that the window compiles against the headers.
#include "controls/TSpinButtonFast.h"
#include "controls/TSpinSliderButton.h"
#include "controls/TSpinSliderEdit.h"

// The timing is fixed for the life of the button; both pauses are worked out from it on each call.
TTimerSpeedButton::TTimerSpeedButton(Timing timing, QWidget* parent) : QAbstractButton(parent), timing_(timing) {}
TTimerSpeedButton::~TTimerSpeedButton() = default;
// Any timing other than Slow gets the fast pauses, here and in repeatPauseMs.
uint32_t TTimerSpeedButton::initialPauseMs() const { return timing_ == Timing::Slow ? kSlowInitialPauseMs : kFastInitialPauseMs; }
uint32_t TTimerSpeedButton::repeatPauseMs() const { return timing_ == Timing::Slow ? kSlowRepeatPauseMs : kFastRepeatPauseMs; }
void TTimerSpeedButton::setTimerService(TimerService* s) { timerService_ = s; }
void TTimerSpeedButton::setFocusRect(bool on) { focusRect_ = on; }
void TTimerSpeedButton::setGlyph(const QPixmap& g) { glyph_ = g; }
// Emits the signal directly and not through QAbstractButton::click(), so neither the pressed look
// nor the enabled state plays a part.
void TTimerSpeedButton::Click() { emit clicked(); }
bool TTimerSpeedButton::repeatArmed() const { return false; }
QSize TTimerSpeedButton::sizeHint() const { return {15, 15}; }
// Press and release both go to the base class, which emits clicked() when the button is let go
// under the pointer.
void TTimerSpeedButton::mousePressEvent(QMouseEvent* e) { QAbstractButton::mousePressEvent(e); }
void TTimerSpeedButton::mouseReleaseEvent(QMouseEvent* e) { QAbstractButton::mouseReleaseEvent(e); }
// QAbstractButton leaves paintEvent pure virtual, so a body has to exist before a button can be
// created.
void TTimerSpeedButton::paintEvent(QPaintEvent*) {}
void TTimerSpeedButton::changeEvent(QEvent* e) { QAbstractButton::changeEvent(e); }

// The pictures are ignored. Both buttons are children of the strip, so Qt deletes them with it,
// and focusedButton() is valid from the start. These bodies define the same constructor as
// SpinButtonStrip.cpp, so a program can link only one of the two.
SpinButtonStrip::SpinButtonStrip(TTimerSpeedButton::Timing timing, QPixmap, QPixmap, QWidget* parent) : QWidget(parent)
{
    upButton_ = new TTimerSpeedButton(timing, this);
    downButton_ = new TTimerSpeedButton(timing, this);
    focusedButton_ = upButton_;
}
QPixmap SpinButtonStrip::UpGlyph() const { return {}; }
void SpinButtonStrip::setUpGlyph(const QPixmap&) {}
QPixmap SpinButtonStrip::DownGlyph() const { return {}; }
void SpinButtonStrip::setDownGlyph(const QPixmap&) {}
// A fixed answer, whatever setTabStop was given.
bool SpinButtonStrip::TabStop() const { return false; }
void SpinButtonStrip::setTabStop(bool) {}
void SpinButtonStrip::setTimerService(TimerService*) {}
QSize SpinButtonStrip::sizeHint() const { return {20, 25}; }
void SpinButtonStrip::SetFocusedButton(QAbstractButton*) {}
void SpinButtonStrip::buttonPressed(QAbstractButton*) {}
// The base class ignores the key, so Up, Down and Space go on to the parent widget.
void SpinButtonStrip::keyPressEvent(QKeyEvent* e) { QWidget::keyPressEvent(e); }
void SpinButtonStrip::focusInEvent(QFocusEvent* e) { QWidget::focusInEvent(e); }
void SpinButtonStrip::focusOutEvent(QFocusEvent* e) { QWidget::focusOutEvent(e); }
void SpinButtonStrip::resizeEvent(QResizeEvent*) {}
void SpinButtonStrip::paintEvent(QPaintEvent*) {}
// The base answers false, so no event is held back from the watched widget.
bool SpinButtonStrip::eventFilter(QObject* w, QEvent* e) { return QWidget::eventFilter(w, e); }
void SpinButtonStrip::watchPresses(QAbstractButton*) {}
void SpinButtonStrip::showFocusMark(QAbstractButton*, bool) {}

// The empty braces are null pixmaps. The timing passed here reaches both buttons and selects the
// fast pauses.
TSpinButtonFast::TSpinButtonFast(QWidget* parent) : SpinButtonStrip(TTimerSpeedButton::Timing::Fast, {}, {}, parent) {}
QPixmap TSpinButtonFast::defaultUpGlyph() { return {}; }
QPixmap TSpinButtonFast::defaultDownGlyph() { return {}; }
void TSpinButtonFast::AdjustButtons() {}

// Differs from the fast strip in its timing, so its buttons report the slow pauses.
TSpinSliderButton::TSpinSliderButton(QWidget* parent) : SpinButtonStrip(TTimerSpeedButton::Timing::Slow, {}, {}, parent) {}
QPixmap TSpinSliderButton::defaultUpGlyph() { return {}; }
QPixmap TSpinSliderButton::defaultDownGlyph() { return {}; }
void TSpinSliderButton::AdjustButtons() {}
bool TSpinSliderButton::eventFilter(QObject* w, QEvent* e) { return SpinButtonStrip::eventFilter(w, e); }

// The button belongs to the edit as its child. The text starts as "0" because the number is kept
// nowhere else: Value reads it from the text.
TSpinSliderEdit::TSpinSliderEdit(QWidget* parent) : QLineEdit(parent) { button_ = new TSpinSliderButton(this); setText("0"); }
TSpinSliderEdit::~TSpinSliderEdit() = default;
// Parses the text anew on each call, so a text that is no number gives minValue. The flags of the
// parse result are dropped and the text stays as typed.
int32_t TSpinSliderEdit::Value() { return range_.parse(text().toStdU16String()).value; }
// Clamped before it is written: with a range of 5 to 40, 50 puts "40" into the field.
void TSpinSliderEdit::setValue(int32_t v) { setText(QString::number(range_.clamp(v))); }
// Only stores the flag; AcceptsChar hands it to the character test.
void TSpinSliderEdit::setEditorEnabled(bool on) { editorEnabled_ = on; }
bool TSpinSliderEdit::AcceptsChar(QChar ch) const { return SpinValue::acceptsChar(ch.unicode(), editorEnabled_); }
// Reads the text, steps and writes it back. With increment 5 and a range of 5 to 40, "12" becomes
// "15"; an empty field counts as 5 and becomes "10".
void TSpinSliderEdit::StepUp() { setValue(range_.stepUp(Value())); }
// The same way down: "12" becomes "10", and "5" stays at the minimum.
void TSpinSliderEdit::StepDown() { setValue(range_.stepDown(Value())); }
void TSpinSliderEdit::setTimerService(TimerService*) {}
int TSpinSliderEdit::MinimumHeight() const { return 0; }
void TSpinSliderEdit::keyPressEvent(QKeyEvent* e) { QLineEdit::keyPressEvent(e); }
void TSpinSliderEdit::inputMethodEvent(QInputMethodEvent* e) { QLineEdit::inputMethodEvent(e); }
void TSpinSliderEdit::focusInEvent(QFocusEvent* e) { QLineEdit::focusInEvent(e); }
void TSpinSliderEdit::focusOutEvent(QFocusEvent* e) { QLineEdit::focusOutEvent(e); }
void TSpinSliderEdit::resizeEvent(QResizeEvent* e) { QLineEdit::resizeEvent(e); }
// The base class runs first, so its word selection is already made when doubleClicked is handled.
void TSpinSliderEdit::mouseDoubleClickEvent(QMouseEvent* e) { QLineEdit::mouseDoubleClickEvent(e); emit doubleClicked(); }
void TSpinSliderEdit::mouseReleaseEvent(QMouseEvent* e) { QLineEdit::mouseReleaseEvent(e); }
void TSpinSliderEdit::contextMenuEvent(QContextMenuEvent* e) { QLineEdit::contextMenuEvent(e); }
void TSpinSliderEdit::changeEvent(QEvent* e) { QLineEdit::changeEvent(e); }
void TSpinSliderEdit::sliderMove(int) {}
void TSpinSliderEdit::FitTextRect() {}
bool TSpinSliderEdit::mayEdit() const { return true; }
void TSpinSliderEdit::pasteLimited(bool) {}
int TSpinSliderEdit::roomFor() const { return 0; }
