// The band conditions in the window: the dialog's ready-made choices and
// fields, OK and Cancel from the main page's button, the texts in both
// languages, and the settings file's section through a saving exit and the
// next start.

#include "WindowTestSupport.h"

#include "app/TfrmBand.h"
#include "platform/audio/BandSetup.h"
#include "platform/audio/EmulatedPc.h"
#include "platform/audio/OfflineSoundSink.h"
#include "practice/RunBand.h"
#include "practice/RunRecorder.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using namespace Qt::StringLiterals;

/// The dialog as it stands, with the choice shown and which fields can be edited.
struct Shown {
    int choice;
    BandConditions conditions;
    std::vector<bool> fieldsEnabled;
};

Shown shown(const TfrmBand& d)
{
    std::vector<bool> enabled;
    for (const QSpinBox* f : {d.spnSnr, d.spnBandwidth, d.spnFadeDepth, d.spnFadePeriod, d.spnQrmStations,
                              d.spnQrmLevel, d.spnQrnRate, d.spnQrnLevel, d.spnFlutter})
        enabled.push_back(f->isEnabled());
    return {d.cmbPreset->currentIndex(), d.conditions(), enabled};
}

class BandDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        texts.languageOffset = TextCatalogue::kEnglish;
        dialog = std::make_unique<TfrmBand>([this](uint16_t n) { return texts.LoadText(n); });
        dialog->show();
    }

    TextCatalogue texts;
    std::unique_ptr<TfrmBand> dialog;
};

TEST_F(BandDialogTest, AChoiceFillsTheFieldsAndItsSwitchesUnlockTheirLevels)
{
    TfrmBand& d = *dialog;
    // Down the choice with the keyboard, as from the default (clean).
    ASSERT_EQ(d.cmbPreset->currentIndex(), int(BandPreset::Clean));
    for (BandPreset p : {BandPreset::QuietBand, BandPreset::BusyBand, BandPreset::Contest}) {
        QTest::keyClick(d.cmbPreset, Qt::Key_Down);
        const Shown s = shown(d);
        EXPECT_EQ(s.choice, int(p));
        EXPECT_EQ(s.conditions, bandPreset(p)) << int(p);
        const BandConditions c = bandPreset(p);
        EXPECT_EQ(s.fieldsEnabled, (std::vector<bool>{c.noise, c.noise, c.fading, c.fading, c.qrm, c.qrm, c.qrn,
                                                      c.qrn, c.flutter}))
            << int(p);
    }
    // "Own" is below the contest, but it is no choice of its own.
    QTest::keyClick(d.cmbPreset, Qt::Key_Down);
    EXPECT_EQ(d.cmbPreset->currentIndex(), int(BandPreset::Contest));
    // And back up to the clean tone: everything off again.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(d.cmbPreset, Qt::Key_Up);
    EXPECT_EQ(d.conditions(), bandPreset(BandPreset::Clean));
    EXPECT_FALSE(d.spnSnr->isEnabled());
}

TEST_F(BandDialogTest, AnEditedFieldMakesTheChoiceOwnUntilTheFieldsMatchOneAgain)
{
    TfrmBand& d = *dialog;
    d.setConditions(bandPreset(BandPreset::BusyBand));
    ASSERT_EQ(d.cmbPreset->currentIndex(), int(BandPreset::BusyBand));

    struct Edit {
        const char* name;
        std::function<void()> change, undo;
    };
    const Edit edits[] = {
        {"a level typed", [&] { d.spnSnr->setValue(7); }, [&] { d.spnSnr->setValue(8); }},
        {"a level stepped", [&] { d.spnQrmStations->stepUp(); }, [&] { d.spnQrmStations->stepDown(); }},
        {"a switch on", [&] { d.ckbFlutter->click(); }, [&] { d.ckbFlutter->click(); }},
        {"a switch off", [&] { d.ckbQrn->click(); }, [&] { d.ckbQrn->click(); }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        e.change();
        EXPECT_EQ(d.cmbPreset->currentIndex(), TfrmBand::kOwnIndex);
        EXPECT_EQ(d.cmbPreset->currentText(), u"Own"_s);
        e.undo();
        EXPECT_EQ(d.cmbPreset->currentIndex(), int(BandPreset::BusyBand));
    }
    // Every switch off is the clean tone, whatever levels stand behind them.
    d.spnSnr->setValue(-3);
    for (QCheckBox* b : {d.ckbNoise, d.ckbFading, d.ckbQrm, d.ckbQrn})
        b->click();
    EXPECT_EQ(d.cmbPreset->currentIndex(), int(BandPreset::Clean));
    EXPECT_EQ(d.conditions().snrDb, -3) << "a switch turned off forgot its level";
}

TEST_F(BandDialogTest, TheFieldsTakeTheRangesOfTheConditions)
{
    TfrmBand& d = *dialog;
    BandConditions wild;
    wild.noise = true;
    wild.snrDb = -99;
    wild.bandwidthHz = 99999;
    wild.qrm = true;
    wild.qrmStations = 7;
    d.setConditions(wild);
    EXPECT_EQ(d.conditions(), wild.clamped());
    EXPECT_EQ(d.spnSnr->minimum(), BandConditions::kMinSnrDb);
    EXPECT_EQ(d.spnBandwidth->maximum(), BandConditions::kMaxBandwidthHz);
    EXPECT_EQ(d.spnQrmStations->maximum(), BandConditions::kMaxQrmStations);
}

// ---- from the main page ---------------------------------------------------------------

class BandWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window->rbtEnglisch->setChecked(true);
    }

    /// Clicks the band button and does `inDialog` with the dialog it opened.
    void withDialog(const std::function<void(TfrmBand&)>& inDialog)
    {
        QTest::mouseClick(window->btnBand, Qt::LeftButton);
        auto* dialog = window->findChild<TfrmBand*>();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->isModal()) << "the window could be used behind the dialog";
        inDialog(*dialog);
        EXPECT_FALSE(dialog->isVisible());
    }
};

TEST_F(BandWindowTest, OkTakesTheDialogsConditionsAndCancelKeepsThePresentOnes)
{
    TfrmCW& w = *window;
    ASSERT_EQ(w.bandConditions(), BandConditions{});
    EXPECT_EQ(w.btnBand->text(), u"Clean"_s);

    withDialog([](TfrmBand& d) {
        d.setConditions(bandPreset(BandPreset::Contest));
        d.spnQrmStations->setValue(2);
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
    });
    BandConditions own = bandPreset(BandPreset::Contest);
    own.qrmStations = 2;
    EXPECT_EQ(w.bandConditions(), own);
    EXPECT_EQ(w.btnBand->text(), u"Own"_s);
    EXPECT_EQ(w.btnBand->accessibleName(), u"Band conditions: Own"_s);

    withDialog([&](TfrmBand& d) {
        EXPECT_EQ(d.conditions(), own) << "the dialog opened with other conditions than the window's";
        d.setConditions(bandPreset(BandPreset::QuietBand));
        QTest::mouseClick(d.btnCancel, Qt::LeftButton);
    });
    EXPECT_EQ(w.bandConditions(), own);

    // Esc is Cancel too, and the next opening shows the kept conditions,
    // not the ones left in the fields.
    withDialog([](TfrmBand& d) {
        d.ckbNoise->click();
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    withDialog([&](TfrmBand& d) {
        EXPECT_EQ(d.conditions(), own);
        d.setConditions(bandPreset(BandPreset::BusyBand));
        QTest::keyClick(d.btnOk, Qt::Key_Space);
    });
    EXPECT_EQ(w.bandConditions(), bandPreset(BandPreset::BusyBand));
    EXPECT_EQ(w.btnBand->text(), u"Busy"_s);
}

TEST_F(BandWindowTest, TheLanguageSwitchRewordsTheButtonAndTheDialog)
{
    TfrmCW& w = *window;
    w.applyBandConditions(bandPreset(BandPreset::QuietBand));
    QTest::mouseClick(w.btnBand, Qt::LeftButton);
    auto* d = w.findChild<TfrmBand*>();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->windowTitle(), u"Band conditions"_s);
    d->reject();

    w.rbtDeutsch->setChecked(true);
    ASSERT_FALSE(w.texts.englishUi);
    EXPECT_EQ(w.lblBand->text(), u"Bandbedingungen:"_s);
    EXPECT_EQ(w.btnBand->text(), u"Ruhig"_s);
    EXPECT_EQ(w.btnBand->accessibleName(), u"Bandbedingungen: Ruhig"_s);
    EXPECT_EQ(w.btnBand->toolTip(), w.texts.text(21701));
    EXPECT_EQ(d->windowTitle(), u"Bandbedingungen"_s);
    EXPECT_EQ(d->cmbPreset->currentText(), u"Ruhiges Band"_s);
    EXPECT_EQ(d->ckbQrm->text(), u"Andere S&tationen (QRM)"_s);
    EXPECT_EQ(d->spnQrnLevel->toolTip(), w.texts.text(21762));
    EXPECT_EQ(d->btnCancel->text(), u"Abbrechen"_s);
    // The two fields called "Level" are told apart by their switches.
    EXPECT_EQ(d->spnQrmLevel->accessibleName(), u"Andere Stationen (QRM): Pegel"_s);
    EXPECT_EQ(d->spnQrnLevel->accessibleName(), u"Knackstörungen (QRN): Pegel"_s);

    w.rbtEnglisch->setChecked(true);
    EXPECT_EQ(d->cmbPreset->currentText(), u"Quiet band"_s);
    EXPECT_EQ(d->spnQrnLevel->accessibleName(), u"Static crashes (QRN): Level"_s);
    EXPECT_EQ(w.btnBand->text(), u"Quiet"_s);
}

TEST_F(BandWindowTest, TheButtonIsReachedFromTheWordSpaceAndLeadsOnDownTheColumn)
{
    TfrmCW& w = *window;
    EXPECT_EQ(w.btnBand->parentWidget(), static_cast<QWidget*>(w.gpbRhythmus));
    // Where Tab goes from `w`: the next control in the chain that takes the
    // focus by Tab and can have it now.
    const auto nextTabStop = [](QWidget* from) {
        QWidget* next = from->nextInFocusChain();
        while (next != from && !((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && next->isVisible()))
            next = next->nextInFocusChain();
        return next;
    };
    QWidget* wordSpace = w.spnWA->focusProxy() ? w.spnWA->focusProxy() : w.spnWA;
    EXPECT_EQ(nextTabStop(wordSpace), w.btnBand);
    EXPECT_EQ(nextTabStop(w.btnBand), static_cast<QWidget*>(w.ckbLerngerecht));
    // Its row lies between the word space and the row of Reset, clear of both.
    EXPECT_GT(w.btnBand->geometry().top(), w.spnWA->geometry().bottom());
    EXPECT_LT(w.btnBand->geometry().bottom(), w.btnResetRhythm->geometry().top());
    EXPECT_LT(w.lblBand->geometry().right(), w.btnBand->geometry().left());
}

// ---- the run ------------------------------------------------------------------------

/// The window on the emulated PC, each run recorded as the program records it.
class BandRunTest : public RecordedWindowTest {
protected:
    BandRunTest()
    {
        oneSecondOfE(window);
        window.rbtEnglisch->setChecked(true);
        window.show();
    }

    /// What the last run's recording switched the band to: its setup and
    /// how often it switched it on and off; nothing when it never did.
    struct BandHeard {
        std::optional<BandSetup> setup;
        int on = 0, off = 0;
    };
    BandHeard runOnce(uint64_t seed)
    {
        window.nextRunSeed = seed;
        QTest::mouseClick(window.btnStart, Qt::LeftButton);
        BandHeard heard;
        EXPECT_TRUE(recorder.lastRun());
        if (!recorder.lastRun())
            return heard;
        std::vector<uint8_t> bytes;
        for (const ChipWrite& w : recorder.lastRun()->writes) {
            if (w.port == ChipPort::RenderBandSetup)
                bytes.push_back(w.value);
            else if (w.port == ChipPort::RenderBand)
                ++(w.value ? heard.on : heard.off);
        }
        if (bytes.size() == kBandSetupBytes) {
            BandSetupBytes b{};
            std::copy(bytes.begin(), bytes.end(), b.begin());
            heard.setup = decodeBandSetup(b);
        }
        return heard;
    }
};

TEST_F(BandRunTest, StartHandsTheRunTheConditionsOfTheDialogWithTheRunsSeedAndTone)
{
    // Chosen in the dialog, taken with OK.
    QTest::mouseClick(window.btnBand, Qt::LeftButton);
    auto* d = window.findChild<TfrmBand*>();
    ASSERT_NE(d, nullptr);
    d->setConditions(bandPreset(BandPreset::BusyBand));
    d->spnSnr->setValue(3);
    d->accept();
    window.spnTon->setValue(700);

    BandConditions busy = bandPreset(BandPreset::BusyBand);
    busy.snrDb = 3;
    const BandHeard first = runOnce(42);
    ASSERT_TRUE(first.setup);
    EXPECT_EQ(first.setup->conditions, busy);
    EXPECT_EQ(first.setup->seed, BandSeed(42));
    EXPECT_EQ(first.setup->toneHz, 700);
    EXPECT_EQ(first.on, 1);
    EXPECT_EQ(first.off, 1) << "the band did not end with the run";

    // A change while no run is on is heard from the next Start; the clean
    // tone sends no band at all.
    window.applyBandConditions(bandPreset(BandPreset::Contest));
    EXPECT_EQ(runOnce(43).setup->conditions, bandPreset(BandPreset::Contest));
    window.applyBandConditions(bandPreset(BandPreset::Clean));
    const BandHeard clean = runOnce(44);
    EXPECT_FALSE(clean.setup);
    EXPECT_EQ(clean.on + clean.off, 0);
}

TEST_F(BandRunTest, TheDialogOpenedDuringARunLeavesItKeyingAndItsChangeWaitsForTheNextStart)
{
    window.applyBandConditions(bandPreset(BandPreset::BusyBand));
    const BandHeard reference = runOnce(5);
    ASSERT_TRUE(recorder.lastRun());
    const TimeMs referenceLength = recorder.lastRun()->endMs - recorder.lastRun()->startMs;

    // The dialog is opened a little into the run and taken with OK later on.
    TfrmBand* open = nullptr;
    bool blocked = false;
    timers.callAt(timers.nowMs() + 400, [&] {
        // A dialog with a loop of its own would hold the run's loop under it
        // until it closed: then this fires while the click has not returned.
        bool inClick = true;
        QTimer::singleShot(0, [&] {
            if (inClick) {
                blocked = true;
                window.findChild<TfrmBand*>()->reject();
            }
        });
        QTest::mouseClick(window.btnBand, Qt::LeftButton);
        inClick = false;
        EXPECT_FALSE(blocked) << "the dialog ran a loop of its own";
        open = window.findChild<TfrmBand*>();
        ASSERT_NE(open, nullptr);
        EXPECT_TRUE(open->isVisible());
        open->setConditions(bandPreset(BandPreset::Contest));
    });
    timers.callAt(timers.nowMs() + 900, [&] {
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(window.runState, RunState::Running) << "the run did not go on while the dialog was open";
        open->accept();
    });
    const BandHeard during = runOnce(5);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(recorder.lastRun()->endMs - recorder.lastRun()->startMs, referenceLength)
        << "the open dialog held the run up";
    EXPECT_EQ(during.setup, reference.setup) << "the run did not keep the band it began with";
    EXPECT_EQ(window.bandConditions(), bandPreset(BandPreset::Contest));
    EXPECT_EQ(runOnce(5).setup->conditions, bandPreset(BandPreset::Contest));
}

// ---- the settings file ------------------------------------------------------------------

using Program = StartedProgram;

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(WindowBandSettings, TheConditionsSavedAtExitAreThoseOfTheNextStart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Quillbox.INI"_s);
    BandConditions own = bandPreset(BandPreset::Contest);
    own.flutter = true;
    own.flutterHz = 17;
    own.snrDb = -4;
    {
        Program first(path);
        first.w->ckbSaveOnExit->setChecked(true);
        first.w->applyBandConditions(own);
        ASSERT_TRUE(first.exitConfirmed());
    }
    // The section comes after the designed ones.
    const QByteArray bytes = fileBytes(path);
    const qsizetype band = bytes.indexOf("[Bandbedingungen]\r\n");
    ASSERT_GE(band, 0);
    EXPECT_GT(band, bytes.indexOf("[Einstellungen]\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nFlatternHz=17\r\n"));

    Program second(path);
    EXPECT_EQ(second.w->bandConditions(), own);
    EXPECT_EQ(second.w->btnBand->text(), u"Own"_s);
}

TEST(WindowBandSettings, AFileWithoutTheSectionStartsWithTheCleanTone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Quillbox.INI"_s);
    // An older file: the designed sections only, written before the band existed.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Allgemein]\r\nBpM=90\r\n[Einstellungen]\r\nSprache=10000\r\nSaveOnExit=1\r\n");
    }
    Program p(path);
    EXPECT_EQ(p.w->spnBpm->Value(), 90);
    EXPECT_EQ(p.w->bandConditions(), BandConditions{});
    EXPECT_FALSE(p.w->bandConditions().any());
    EXPECT_EQ(p.w->btnBand->text(), u"Clean"_s);
}

} // namespace
