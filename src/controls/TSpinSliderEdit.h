#pragma once
// The numeric field of every numeric setting: a one-line edit holding an
// integer, with a button strip at its right edge (up, slider, down). The
// value can be typed (digits and signs only), stepped with the buttons or the
// Up and Down keys, or dragged with the slider, and stays within its range.

#include "controls/SpinValue.h"

#include <QLineEdit>

#include <cstdint>

class TimerService;
class TSpinSliderButton;

class TSpinSliderEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int Value READ Value WRITE setValue)
    Q_PROPERTY(int MinValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(int MaxValue READ MaxValue WRITE setMaxValue)
    Q_PROPERTY(int Increment READ Increment WRITE setIncrement)
    Q_PROPERTY(int SliderSpeed READ SliderSpeed WRITE setSliderSpeed)
    Q_PROPERTY(bool EditorEnabled READ EditorEnabled WRITE setEditorEnabled)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE setMaxLength)
    Q_PROPERTY(bool AutoSelect READ AutoSelect WRITE setAutoSelect)
    Q_PROPERTY(int Tag READ Tag WRITE setTag)

public:
    explicit TSpinSliderEdit(QWidget* parent = nullptr);
    ~TSpinSliderEdit() override;

    /// Reads the text as a number (text above MaxValue is replaced by it);
    /// writing sets the text to the clamped value.
    int32_t Value();
    void setValue(int32_t v);

    int32_t MinValue() const { return range_.minValue; }
    void setMinValue(int32_t v) { range_.minValue = v; }
    int32_t MaxValue() const { return range_.maxValue; }
    void setMaxValue(int32_t v) { range_.maxValue = v; }
    /// Step of buttons, keys and slider; 0 is taken as 1.
    int32_t Increment() const { return range_.increment; }
    void setIncrement(int32_t v) { range_.increment = v == 0 ? 1 : v; }
    /// n > 0: n steps per pixel of slider movement; −n: one step per n pixels.
    int32_t SliderSpeed() const { return range_.sliderSpeed; }
    void setSliderSpeed(int32_t v) { range_.sliderSpeed = v; }

    /// Typing, cut and paste allowed. Off during a run: values can then
    /// still be stepped but not typed.
    bool EditorEnabled() const { return editorEnabled_; }
    void setEditorEnabled(bool on);

    /// ReadOnly also blocks every step, with a beep (setReadOnly is QLineEdit's).
    bool ReadOnly() const { return isReadOnly(); }

    /// The most characters that typing and pasting may bring in. Unlike
    /// QLineEdit's own limit it never cuts a value written by setValue.
    int MaxLength() const { return maxLength_; }
    void setMaxLength(int n) { maxLength_ = n; }

    /// Select the whole text when the field gains the focus other than by a click.
    bool AutoSelect() const { return autoSelect_; }
    void setAutoSelect(bool on) { autoSelect_ = on; }

    int Tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    /// v limited to MinValue..MaxValue, unchanged when the two are equal.
    int32_t ClampValue(int32_t v) const { return range_.clamp(v); }
    /// Whether a typed character may enter the text.
    virtual bool AcceptsChar(QChar ch) const;
    /// One step up or down (beeps and does nothing while ReadOnly).
    virtual void StepUp();
    virtual void StepDown();

    /// The range, step and slider speed as one value.
    const SpinValue& range() const { return range_; }

    /// Drives the auto-repeat of the strip's buttons.
    void setTimerService(TimerService* service);

    TSpinSliderButton* button() const { return button_; }

    /// The smallest height that fits the font; a lower height is raised to it.
    int MinimumHeight() const;

    /// With typing off the field says it takes no text, so that a key
    /// chosen as the Morse key (Space) keys while it has the focus.
    using QLineEdit::inputMethodQuery;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    /// The text changed, by typing, stepping or setValue.
    void changed();
    void doubleClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void sliderMove(int y);
    void FitTextRect();
    bool mayEdit() const;
    void pasteLimited(bool fromSelection);
    int roomFor() const;

    TSpinSliderButton* button_ = nullptr;
    SpinValue range_;
    bool editorEnabled_ = true;
    bool textInvalid_ = false;
    bool autoSelect_ = true;
    int maxLength_ = 0;   // 0: no limit of our own
    int tag_ = 0;
};
