// What a screen reader finds on every page: each control a user can reach
// (visible and focusable) has a name and, where the window gives a hint, a
// description, in the window's language; the custom controls say what they
// are and what they show.

#include "app/AccessibleControls.h"
#include "app/KeyPicture.h"
#include "app/ProgressView.h"
#include "app/TfrmCW.h"
#include "app/TextCatalogue.h"
#include "controls/TSpinButtonFast.h"
#include "controls/TSpinSliderEdit.h"
#include "platform/VirtualTimerService.h"
#include "support/RecordingBus.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// What one control told the accessibility interface, copied as plain values, so a list of them
// stays readable after the page has changed.
struct Reachable {
    QAccessible::Role role;
    QString name;
    QString description;
    QString value;
    QString objectName;
};

// Names a control for failure messages and the printed table. Inner parts often have no name or
// one of Qt's own beginning with "qt_", such as a spin box's line edit, so the search climbs to
// the nearest parent with a name from the program. An interface without an object gives "?".
QString objectNameOf(QAccessibleInterface* a)
{
    for (QObject* o = a->object(); o; o = o->parent())
        if (!o->objectName().isEmpty() && !o->objectName().startsWith(u"qt_"))
            return o->objectName();
    return QStringLiteral("?");
}

void collect(QAccessibleInterface* a, std::vector<Reachable>& out, int depth = 0)
{
    // The depth limit ends the walk even if the tree should lead back into itself.
    if (!a || depth > 40)
        return;
    const QAccessible::State state = a->state();
    // Leaves out the whole branch, so the controls inside a hidden page are not visited either.
    if (state.invisible)
        return;
    // Containers that cannot take the focus are not listed, but the walk still goes on into their
    // children below.
    if (state.focusable) {
        QString value;
        // Controls without a value have no such interface; their value stays empty.
        if (QAccessibleValueInterface* v = a->valueInterface())
            value = v->currentValue().toString();
        out.push_back({a->role(), a->text(QAccessible::Name), a->text(QAccessible::Description), value,
                       objectNameOf(a)});
    }
    for (int i = 0; i < a->childCount(); ++i)
        collect(a->child(i), out, depth + 1);
}

class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed style keeps the controls independent of the desktop the test runs on. The
        // application takes ownership of the style object.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        window = std::make_unique<TfrmCW>(timers, bus);
        // Set ahead of FormCreate so that it already holds while the form is being set up. The
        // settings path lies in a fresh temporary directory, so no earlier settings are found
        // there.
        window->environmentEntries = {"HOME=/nowhere"};
        window->FormCreate(dir.filePath(QStringLiteral("Quillbox.INI")));
        // collect passes over what is invisible, so without showing the window the lists would be
        // empty.
        window->show();
    }

    std::vector<Reachable> reachableOnPage(int page)
    {
        window->tabTabSet->setCurrentIndex(page);
        // Lets the events caused by the change of page be handled before the tree is read.
        QApplication::processEvents();
        std::vector<Reachable> found;
        collect(QAccessible::queryAccessibleInterface(window.get()), found);
        return found;
    }

    // The order matters: bus is given the address of timers, and window refers to both. Members
    // are destroyed in reverse, so the window goes first, while the things it uses still exist.
    QTemporaryDir dir;
    VirtualTimerService timers{0};
    RecordingBus bus{&timers};
    std::unique_ptr<TfrmCW> window;
};

} // namespace

TEST_F(AccessibilityTest, EveryReachableControlOnEveryPageHasANameInBothLanguages)
{
    for (bool english : {false, true}) {
        (english ? window->rbtEnglisch : window->rbtDeutsch)->setChecked(true);
        for (int page = 0; page < window->tabTabSet->count(); ++page) {
            SCOPED_TRACE((english ? "en page " : "de page ") + std::to_string(page));
            for (const Reachable& r : reachableOnPage(page)) {
                // With this variable set, the test also prints one tab-separated row per control.
                // Line breaks in a description become blanks there, so that a hint of two lines
                // stays in one row.
                if (qEnvironmentVariableIsSet("QUILLBOX_ACCESSIBILITY_TABLE"))
                    std::printf("%s\t%d\t%s\t%d\t%s\t%s\t%s\n", english ? "en" : "de", page,
                                qPrintable(r.objectName), int(r.role), qPrintable(r.name),
                                qPrintable(QString(r.description).replace(u'\n', u' ')), qPrintable(r.value));
                // A name made of blanks alone counts as missing. The check does not stop the test,
                // so one run reports all the unnamed controls.
                EXPECT_FALSE(r.name.trimmed().isEmpty()) << r.objectName.toStdString() << " role " << int(r.role);
            }
        }
    }
}

TEST_F(AccessibilityTest, NamesAndDescriptionsFollowTheLanguageSwitch)
{
    struct Case {
        bool english;
        const char* hintBox;      // ckbHint, named by the label beside it
        const char* lessonField;  // spnLekt, named by its hint
        const char* toneHint;     // spnTon's description, its hint
        const char* arrows;       // spfOszi, a name of its own
    };
    // German comes twice, so that the way back from English is tested as well as the way there.
    const Case cases[] = {
        {false, "Bedienungs-Tips anzeigen", "Lektion einstellen", "Tonfrequenz", "Oszillogramm schieben"},
        {true, "Show bubble help", "Choose lesson", "Sound frequency (Hz)", "Move the oscillogram"},
        {false, "Bedienungs-Tips anzeigen", "Lektion einstellen", "Tonfrequenz", "Oszillogramm schieben"},
    };
    const auto name = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english ? "en" : "de");
        (c.english ? window->rbtEnglisch : window->rbtDeutsch)->setChecked(true);
        EXPECT_EQ(name(window->ckbHint), QString::fromUtf8(c.hintBox));
        EXPECT_EQ(name(window->spnLekt), QString::fromUtf8(c.lessonField));
        EXPECT_EQ(name(window->spfOszi), QString::fromUtf8(c.arrows));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(window->spnTon)->text(QAccessible::Description),
                  QString::fromUtf8(c.toneHint));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(window->btnSBAdr)->text(QAccessible::Description),
                  c.english ? QStringLiteral("Address: $") : QStringLiteral("Adresse: $"));
        // A field named by the box around it.
        EXPECT_EQ(name(window->cmbBu->lineEdit()), window->gpbZVBu->title().trimmed());
    }
}

TEST_F(AccessibilityTest, TheProgramsOwnControlsSayWhatTheyAreAndWhatTheyShow)
{
    window->rbtEnglisch->setChecked(true);

    // The spin-slider edit is a spin box with its value and range.
    QAccessibleInterface* tone = QAccessible::queryAccessibleInterface(window->spnTon);
    EXPECT_EQ(tone->role(), QAccessible::SpinBox);
    // The lines below use this interface directly, so the test has to stop here if there is none.
    ASSERT_NE(tone->valueInterface(), nullptr);
    window->spnTon->setValue(800);
    EXPECT_EQ(tone->valueInterface()->currentValue().toInt(), 800);
    EXPECT_EQ(tone->text(QAccessible::Value), QStringLiteral("800"));
    EXPECT_EQ(tone->valueInterface()->minimumValue().toInt(), window->spnTon->MinValue());
    EXPECT_EQ(tone->valueInterface()->maximumValue().toInt(), window->spnTon->MaxValue());
    // The other direction: a value set through the interface, as a screen reader does it, must
    // arrive in the control itself.
    tone->valueInterface()->setCurrentValue(900);
    EXPECT_EQ(window->spnTon->Value(), 900);

    // The radio buttons, grouped by the window rather than by Qt, are radio
    // buttons all the same, and a screen reader can select one.
    QAccessibleInterface* lessons = QAccessible::queryAccessibleInterface(window->rbtLektBis);
    EXPECT_EQ(lessons->role(), QAccessible::RadioButton);
    EXPECT_EQ(lessons->text(QAccessible::Name), QStringLiteral("Up to lesson ==>"));
    // Selects another button first, so that the press below has something to change.
    window->rbtAlle->setChecked(true);
    EXPECT_FALSE(lessons->state().checked);
    // Pressing through the interface must also clear rbtAlle, which shows that the window's own
    // grouping takes part and not just the button that was pressed.
    lessons->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(window->rbtLektBis->isChecked());
    EXPECT_FALSE(window->rbtAlle->isChecked());
    EXPECT_TRUE(lessons->state().checked);

    // The key picture is a button that is pressed while the tone sounds.
    QAccessibleInterface* key = QAccessible::queryAccessibleInterface(window->Image1);
    EXPECT_EQ(key->role(), QAccessible::Button);
    EXPECT_EQ(key->text(QAccessible::Name), QStringLiteral("Morse key"));
    EXPECT_FALSE(key->state().pressed);
    // The tone is switched at the engine, without touching the picture, so the pressed state has
    // to come from the tone and not from the mouse.
    window->engine().tone.ToneOn();
    EXPECT_TRUE(key->state().pressed);
    window->engine().tone.ToneOff();
    EXPECT_FALSE(key->state().pressed);

    // The oscillogram is a chart whose value says what it holds.
    QAccessibleInterface* scope = QAccessible::queryAccessibleInterface(window->pbxOszi);
    EXPECT_EQ(scope->role(), QAccessible::Chart);
    EXPECT_EQ(scope->text(QAccessible::Name), QStringLiteral("Oscillogram"));
    // No run has been started in this test, so the count is still zero.
    EXPECT_EQ(scope->text(QAccessible::Value), QStringLiteral("0 elements recorded"));
}

TEST(AccessibleProgressView, SaysTheSharesAndTheLastScoreInWords)
{
    installAccessibleControls();   // as the window does
    ProgressView view;
    view.setCaptions(QStringLiteral("Share right per character"), QStringLiteral("Score"), QStringLiteral("No scored runs yet."));
    QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(&view);
    EXPECT_EQ(chart->role(), QAccessible::Chart);
    EXPECT_EQ(chart->text(QAccessible::Name), QStringLiteral("Share right per character"));
    // Before any data is set, the third caption serves as the value.
    EXPECT_EQ(chart->text(QAccessible::Value), QStringLiteral("No scored runs yet."));

    ProgressData data;
    // Each pair is right answers out of all: 1 of 4 is 25 %, 9 of 10 is 90 %. The x has 0 of 0, so
    // it has no share and does not appear in the text.
    data.bars = {{'q', {1, 4}}, {'e', {9, 10}}, {'x', {0, 0}}};
    // The last entry alone is spoken, rounded to a whole number: 84.6 becomes 85 %, and 70.0 is
    // not mentioned.
    data.scores = {70.0, 84.6};
    view.setData(data);
    // Characters not practised lately are left out.
    EXPECT_EQ(chart->text(QAccessible::Value), QStringLiteral("q 25 %, e 90 %; Score: 85 %"));
}
