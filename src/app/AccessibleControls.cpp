/*
 * Gives Qt's accessibility layer interfaces for the widgets whose default description would miss
 * their role, value or state. Once the factory is registered, Qt hands it a class name and an
 * object, and the factory answers with a matching interface or with null. The interfaces keep no
 * copies of what they report: they read text, value and state from the widget at each query, so
 * nothing has to be synchronised. The text helper at the end turns a caption with access-key marks
 * into speakable words and also supplies the radio buttons' names.
 */
#include "app/AccessibleControls.h"

#include "app/Announcer.h"
#include "app/KeyPicture.h"
#include "app/ProgressView.h"
#include "controls/TSpinSliderEdit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QRadioButton>

namespace {

// The spin-slider edit: a spin box whose value is the number in the field.
class AccessibleSpinSlider : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessibleSpinSlider(TSpinSliderEdit* w) : QAccessibleWidget(w, QAccessible::SpinBox) {}

    // The cast is unchecked; it holds because the factory creates this interface only for objects
    // whose class name it has compared.
    TSpinSliderEdit* edit() const { return static_cast<TSpinSliderEdit*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return edit()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Read-only wins over an enabled editor, so a reader is never told that a field is both
        // editable and read-only.
        s.editable = edit()->EditorEnabled() && !edit()->isReadOnly();
        s.readOnly = edit()->isReadOnly();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Qt asks here whether a value interface exists. The cast matters: the value interface is
        // the second base, so its address differs from `this`, and a void pointer cannot be
        // adjusted later.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return edit()->Value(); }
    // toInt() gives 0 for a variant that holds no number, and that 0 then goes to setValue().
    void setCurrentValue(const QVariant& value) override { edit()->setValue(value.toInt()); }
    QVariant maximumValue() const override { return edit()->MaxValue(); }
    QVariant minimumValue() const override { return edit()->MinValue(); }
    QVariant minimumStepSize() const override { return edit()->Increment(); }
};

// A radio button of the window's groups. They are grouped by a button group
// instead of Qt's auto-exclusivity, which Qt would report as a check box.
class AccessibleRadioButton : public QAccessibleWidget {
public:
    explicit AccessibleRadioButton(QRadioButton* w) : QAccessibleWidget(w, QAccessible::RadioButton) {}

    QRadioButton* radio() const { return static_cast<QRadioButton*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        // A name set explicitly on the widget wins; only without one is the caption used, cleaned
        // of its access-key marks.
        if (t == QAccessible::Name && radio()->accessibleName().isEmpty())
            return spokenText(radio()->text());
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = radio()->isChecked();
        return s;
    }
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString& action) override
    {
        // click() behaves like the user's own press: it emits the button's signals and does
        // nothing while the button is disabled.
        if (action == pressAction())
            radio()->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

// The key picture: a button held down while the key is.
class AccessibleKeyPicture : public QAccessibleWidget {
public:
    explicit AccessibleKeyPicture(TKeyPicture* w) : QAccessibleWidget(w, QAccessible::Button) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.pressed = static_cast<TKeyPicture*>(widget())->pressedShown();
        return s;
    }
};

// A picture whose words are its value: set as the widget's accessible
// description by the window (the oscillogram, the progress view).
class AccessibleChart : public QAccessibleWidget {
public:
    explicit AccessibleChart(QWidget* w) : QAccessibleWidget(w, QAccessible::Chart) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return widget()->accessibleDescription();
        return QAccessibleWidget::text(t);
    }
};

// Qt calls this with the object's own class name first and then with those of its base classes, so
// a subclass of QRadioButton is still found. Tests on the object name match whatever the class.
QAccessibleInterface* controlsFactory(const QString& className, QObject* object)
{
    // The casts below rely on this test, since Qt may ask about objects that are not widgets.
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("TSpinSliderEdit"))
        return new AccessibleSpinSlider(static_cast<TSpinSliderEdit*>(object));
    if (className == QLatin1String("QRadioButton"))
        return new AccessibleRadioButton(static_cast<QRadioButton*>(object));
    if (className == QLatin1String("TKeyPicture"))
        return new AccessibleKeyPicture(static_cast<TKeyPicture*>(object));
    if (className == QLatin1String("ProgressView") || object->objectName() == QLatin1String("pbxOszi"))
        return new AccessibleChart(static_cast<QWidget*>(object));
    // What the window announces: a notification whose name is the text.
    if (object->objectName() == Announcer::kNoteName && qobject_cast<Announcer*>(object->parent()))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    // Null is no error: Qt goes on to its other factories and its own interfaces.
    return nullptr;
}

} // namespace

void installAccessibleControls()
{
    // The initialiser of a function-local static runs once, which keeps the factory from being
    // registered twice. installFactory() returns nothing, so the comma expression supplies the
    // value.
    static const bool installed = (QAccessible::installFactory(controlsFactory), true);
    (void)installed;
}

QString spokenText(const QString& text)
{
    // For example, "&Save && exit" becomes "Save & exit"; a single mark at the very end is dropped
    // too.
    QString spoken;
    spoken.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&')
                spoken += text[++i];
            continue;
        }
        spoken += text[i] == u'\n' ? QChar(u' ') : text[i];
    }
    // simplified() also shrinks runs of blanks inside the text to one, such as those left by
    // consecutive line breaks.
    return spoken.simplified();
}
