// The language switch on the real window: every control with a Tag takes
// its texts in the new language, and the few captions that are not plain
// catalogue texts follow their own rules.

#include "app/TfrmCW.h"
#include "app/TfrmDlg.h"
#include "controls/TSpinSliderEdit.h"
#include "engine/ElementTiming.h"
#include "platform/VirtualTimerService.h"
#include "support/RecordingBus.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

// A doubled ampersand stands for a literal one, so the pairs are parked as \x01 while the single
// marks are removed, and then put back as one: "Pau&se" gives "Pause", "A && B" gives "A & B".
QString withoutAccessKeys(QString s)
{
    s.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    s.remove(u'&');
    s.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return s;
}

// Push buttons, check boxes and radio buttons all answer through QAbstractButton. A widget of
// another class gives a null string, which QString compares equal to an empty one.
QString captionOf(QWidget* w)
{
    if (auto* box = qobject_cast<QGroupBox*>(w))
        return box->title();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    return {};
}

// Members are destroyed in reverse order, so the window goes before the bus and the timers it was
// built with. The bus takes the address of timers, hence timers stands above it.
class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the window is built, so that its controls are not created in the platform's
        // native style.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        window = std::make_unique<TfrmCW>(timers, bus);
        window->environmentEntries = {"HOME=/nowhere"};
        // The temporary directory is new for each test, so no INI file lies at this path when
        // FormCreate runs, and no settings carry over from another test.
        window->FormCreate(dir.filePath(QStringLiteral("Quillbox.INI")));
    }

    // Works in whichever language is current, since the expected texts come from the window's own
    // catalogue. The hint is checked for every kind but None, the caption just for kind Caption
    // outside the state list.
    void expectEveryTaggedControlInTheCurrentLanguage()
    {
        const TextCatalogue& texts = window->texts;
        // Their captions are the speed unit's, loaded at Tag + 1 in WpM mode.
        const std::set<QString> unitCaptions = {"lblBpmSollCpt", "lblBpmIstCpt", "lblGebeBpm"};
        // Their captions are the lesson's (its new characters, "Alle"), the
        // read-along line's and the key input's, not their designed texts.
        const std::set<QString> stateCaptions = {"Label16", "btnChr1", "btnChr2", "btnChr3",
                                                 "btnChr4", "btnChr5", "pnlOutput", "lblGebeWarnung"};
        int checked = 0;
        for (const TfrmCW::TaggedControl& t : window->taggedControls()) {
            SCOPED_TRACE(t.control->objectName().toStdString());
            const QString name = t.control->objectName();
            if (t.kind == TfrmCW::TextKind::None)
                continue;
            EXPECT_EQ(t.control->toolTip(), texts.LoadText(t.tag + TextCatalogue::kHintOffset));
            if (t.kind == TfrmCW::TextKind::TabStrip) {
                auto* tabs = qobject_cast<QTabBar*>(t.control);
                // Tabs take consecutive numbers from the strip's Tag: with Tag 10, tab 5 shows
                // text 15.
                for (int k = 0; k < tabs->count(); ++k)
                    EXPECT_EQ(tabs->tabText(k), texts.LoadText(t.tag + k));
                continue;
            }
            if (t.kind != TfrmCW::TextKind::Caption || stateCaptions.count(name))
                continue;
            const int offset = unitCaptions.count(name) && window->wpmMode ? 1 : 0;
            // Both sides lose their access marks, because a label that focuses nothing shows its
            // text without the mark.
            EXPECT_EQ(withoutAccessKeys(captionOf(t.control)), withoutAccessKeys(texts.LoadText(t.tag + offset)));
            ++checked;
        }
        // Keeps the loop from passing on nothing, as it would if the list were empty or its
        // entries were all skipped.
        EXPECT_GT(checked, 100);
    }

    QTemporaryDir dir;
    VirtualTimerService timers{0};
    RecordingBus bus{&timers};
    std::unique_ptr<TfrmCW> window;
};

TEST_F(LanguageTest, EveryTaggedControlTakesItsTextsInBothDirections)
{
    ASSERT_TRUE(window->texts.englishUi);
    expectEveryTaggedControlInTheCurrentLanguage();
    EXPECT_EQ(window->btnExit->text(), QStringLiteral("Exit"));

    // click() emits clicked as a user's click does; setChecked() would emit only toggled.
    window->rbtDeutsch->click();
    EXPECT_EQ(window->texts.languageOffset, 0);
    EXPECT_FALSE(window->texts.englishUi);
    expectEveryTaggedControlInTheCurrentLanguage();
    EXPECT_EQ(window->btnHelp->text(), QStringLiteral("Hilfe"));
    EXPECT_EQ(window->tabTabSet->tabText(5), QStringLiteral("&Einstellungen"));

    window->rbtEnglisch->click();
    EXPECT_EQ(window->texts.languageOffset, 10000);
    expectEveryTaggedControlInTheCurrentLanguage();
    EXPECT_EQ(window->tabTabSet->tabText(5), QStringLiteral("&Preferences"));
}

TEST_F(LanguageTest, TheLanguageChoosesTheSpeedUnitAndTheExitDialogsTexts)
{
    window->rbtDeutsch->click();
    EXPECT_TRUE(window->rbtBpm->isChecked());
    EXPECT_FALSE(window->wpmMode);
    EXPECT_EQ(window->lblBpmWpm->text(), QStringLiteral("(BpM)"));
    EXPECT_EQ(window->frmDlg()->btnOK->text(), QStringLiteral("Ja"));
    EXPECT_EQ(window->frmDlg()->windowTitle(), QStringLiteral("Bestätigen"));

    window->rbtEnglisch->click();
    EXPECT_TRUE(window->rbtWpm->isChecked());
    EXPECT_TRUE(window->wpmMode);
    EXPECT_EQ(window->lblBpmWpm->text(), QStringLiteral("(Wpm)"));
    // The caption's Tag is 1450; WpM mode takes the next number, 1451.
    EXPECT_EQ(window->lblBpmSollCpt->text(), window->texts.LoadText(1450 + 1));
    EXPECT_EQ(window->frmDlg()->btnOK->text(), QStringLiteral("Yes"));
    EXPECT_EQ(window->frmDlg()->Label1->text(), QStringLiteral("Exit program?"));
}

TEST_F(LanguageTest, QtsOwnDialogTextsFollowTheLanguage)
{
    // The file dialogs and standard buttons Qt draws itself: German with the
    // German interface, English again after switching back.
    auto cancelText = [] {
        // A new box on each call takes its button text from the translators installed at that
        // moment.
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        return withoutAccessKeys(box.button(QDialogButtonBox::Cancel)->text());
    };
    window->rbtDeutsch->click();
    EXPECT_EQ(cancelText(), QStringLiteral("Abbrechen"));
    window->rbtEnglisch->click();
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
}

TEST_F(LanguageTest, TheStartButtonKeepsThePauseOrContinueCaptionOfItsRun)
{
    struct Row {
        RunState state;
        const char* german;
        const char* english;
    };
    const Row rows[] = {
        {RunState::Idle, "&Start", "&Start"},
        {RunState::Running, "Pau&se", "Pau&se"},
        {RunState::Paused, "Fort&setzen", "Continue"},
    };
    for (const Row& r : rows) {
        // The state is forced with no run behind it, which is why it goes back to Idle before the
        // fixture destroys the window.
        window->runState = r.state;
        window->rbtDeutsch->click();
        EXPECT_EQ(window->btnStart->text(), QString::fromUtf8(r.german));
        window->rbtEnglisch->click();
        EXPECT_EQ(window->btnStart->text(), QString::fromUtf8(r.english));
    }
    window->runState = RunState::Idle;
}

TEST_F(LanguageTest, TheSpeedsShownStayTheSameSpeedInTheNewLanguagesUnit)
{
    window->rbtDeutsch->click();   // letters per minute
    window->frameMarks.ready = true;
    window->ckbBlaster->setChecked(false);
    window->cmbBu->setEditText(QStringLiteral("e"));
    window->rbtGruppen->setChecked(true);
    window->rbtMenge1->setChecked(true);
    window->spnBpm->setValue(100);
    window->spnGruppenZahl->setValue(60);
    // The variation moves the set speed away from the control's value.
    window->ckbDeltaTempo->setCheckState(Qt::PartiallyChecked);
    window->spnDeltaBpm->setValue(200);
    window->spnDeltaSek->setValue(10);
    window->lblGebeBpmWert->setText(QStringLiteral("60"));   // as send mode left it

    struct Shown {
        QString set, achieved, keyed;
    };
    auto shown = [this] {
        return Shown{window->lblBpmSoll->text(), window->lblBpmIst->text(), window->lblGebeBpmWert->text()};
    };
    Shown german, english, germanAgain;
    int16_t variedBpm = 0;
    const TimeMs start = timers.nowMs();
    // Both callbacks are queued before the start click, because that click returns only after the
    // run. The second callback ends the paused run through btnFertig.
    timers.callAt(start + 6000, [this] { window->btnStart->click(); });   // Pause
    timers.callAt(start + 6500, [&] {
        variedBpm = window->engine().state.speedBpm;
        german = shown();
        window->rbtEnglisch->click();
        english = shown();
        window->rbtDeutsch->click();
        germanAgain = shown();
        window->btnFertig->click();
    });
    window->btnStart->click();   // returns when the run has stopped

    // The varied speed must differ from the control's 100, or the test could not tell a label
    // converted from the run's speed from one reset to the control's value.
    ASSERT_NE(variedBpm, 100);
    EXPECT_EQ(german.set, QString::number(variedBpm));
    const int achievedBpm = german.achieved.toInt();
    // toInt() gives 0 for an empty or non-numeric label; this rules that out before the
    // conversions are compared.
    ASSERT_GT(achievedBpm, 0);
    EXPECT_EQ(english.set, QString::number(BpmToWpm(variedBpm)));
    EXPECT_EQ(english.achieved, QString::number(BpmToWpm(achievedBpm)));
    // Five letters count as one word: 60 / 5 = 12.
    EXPECT_EQ(english.keyed, QStringLiteral("12"));
    EXPECT_EQ(germanAgain.set, QString::number(variedBpm));
    // The set speed returns exactly, but the achieved one is rebuilt from the words per minute
    // shown, so it comes back as five times that number and need not equal the first reading.
    EXPECT_EQ(germanAgain.achieved, QString::number(BpmToWpm(achievedBpm) * 5));
    EXPECT_EQ(germanAgain.keyed, QStringLiteral("60"));
}

} // namespace
