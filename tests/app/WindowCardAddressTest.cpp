// The sound card's address, as the program and the emulated card both read it
// from the "BLASTER" variable: the window looks for the card where the card
// is, detects it, and its FM voice is heard.

#include "app/Settings.h"
#include "app/TfrmCW.h"
#include "app/TfrmCWSettings.h"
#include "platform/BlasterVariable.h"
#include "platform/IniFile.h"
#include "platform/VirtualTimerService.h"
#include "platform/audio/EmulatedPc.h"
#include "platform/audio/OfflineSoundSink.h"
#include "app/TfrmSoundEngine.h"
#include "support/Files.h"

#include <QApplication>
#include <QCheckBox>
#include <QSpinBox>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Qt::StringLiterals;

// The program as it starts: the card placed by the environment (as the
// program's entry places it), then the window's start-up on the same
// environment.
struct Program {
    // Members are built in declaration order, so the clock and the sound sink exist before the
    // emulated PC that takes them. The card's address is settled here, before there is a window:
    // an environment that yields no address puts the card at kDefaultCardBase.
    Program(const std::vector<std::string>& environment, const QString& settingsPath)
        : pc(timers, sound, findBlasterVariable(environment).address.value_or(EmulatedPc::kDefaultCardBase))
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        window = std::make_unique<TfrmCW>(timers, pc);
        // The entries have to be in place before FormCreate, which runs the window's start-up with
        // them.
        window->environmentEntries = environment;
        window->FormCreate(settingsPath);
    }

    /// Keys "t" through the FM path and returns the loudness of what the
    /// card played meanwhile (RMS of the rendered samples).
    double fmLoudnessOfAKeyedT()
    {
        // The engine is given the window's present speed and tone settings before anything is
        // keyed, and the check after it makes sure that the FM path is on, so the loudness is not
        // that of another voice.
        MorseEngine& engine = window->engine();
        engine.prepareProducer(engine.state.speedBpm, window->toneSettings());
        EXPECT_TRUE(engine.tone.fmEnabled);
        const TimeMs from = timers.nowMs();
        // The samples up to this moment are rendered and dropped, so the next call returns only
        // what sounds from the keying on.
        sound.renderUntil(from);
        EXPECT_TRUE(engine.sequencer.KeyText("t"));
        // The clock is read again after KeyText has returned, so the time the keying took is
        // included, and 50 ms more are rendered for the end of the tone.
        const std::vector<float> x = sound.renderUntil(timers.nowMs() + 50);
        double sum = 0.0;
        for (float v : x)
            sum += double(v) * v;
        // No samples count as 0.0, which avoids a division by zero and fails the callers' check
        // for more than 0.01. For the samples 0.3 and -0.4 the sum is 0.25, the mean 0.125 and the
        // result about 0.354.
        return x.empty() ? 0.0 : std::sqrt(sum / double(x.size()));
    }

    // The order of these four matters: pc is built from timers and sound, and the window from
    // timers and pc. They are destroyed in reverse, so the window goes while the objects it was
    // given still exist.
    VirtualTimerService timers{0};
    OfflineSoundSink sound{0};
    EmulatedPc pc;
    std::unique_ptr<TfrmCW> window;
};

// One row of the table. The name becomes part of the test's name, so it must be unique and hold
// only letters, digits and underscores; the address is the one expected of both the card and the
// program.
struct BlasterCase {
    const char* name;
    std::vector<std::string> environment;
    uint16_t address;
};

class CardAddress : public ::testing::TestWithParam<BlasterCase> {};

TEST_P(CardAddress, ProgramAndCardAgreeAndTheFmVoiceIsHeard)
{
    const BlasterCase& c = GetParam();
    QTemporaryDir dir;
    Program p(c.environment, dir.filePath(u"Quillbox.INI"_s));   // no settings file yet
    TfrmCW& w = *p.window;

    // The card's base comes from the Program constructor and the engine's two bases from the
    // window's start-up, so these checks compare two separate readings of one environment.
    EXPECT_EQ(p.pc.cardBase(), c.address);
    EXPECT_EQ(w.engine().tone.dspBase, c.address);
    EXPECT_EQ(w.engine().tone.oplBase, c.address);
    EXPECT_EQ(w.btnSBAdr->text().toStdString(), ToneOutput::AddressText(c.address));
    EXPECT_TRUE(w.ckbBlaster->isChecked()) << "the card was not found where the program looked";
    EXPECT_GT(p.fmLoudnessOfAKeyedT(), 0.01);
}

// In "A22" the digits count from the hundreds place down: 2 * 0x100 + 2 * 0x10 = 0x220, not 0x22.
// Rows without a usable A field expect the default 0x220, and so does the last one, where BLASTER
// is only part of another name or of a value.
INSTANTIATE_TEST_SUITE_P(Table, CardAddress, ::testing::Values(
    BlasterCase{"A220_I5_D1", {"HOME=/home/u", "BLASTER=A220 I5 D1"}, 0x220},
    BlasterCase{"A240_I7", {"BLASTER=A240 I7"}, 0x240},
    BlasterCase{"A2_20_blanks_skipped", {"BLASTER=A2 20"}, 0x220},
    BlasterCase{"A22_place_values", {"BLASTER=A22"}, 0x220},
    BlasterCase{"lower_case", {"blaster=a260 i5"}, 0x260},
    BlasterCase{"the_A_field_last", {"BLASTER=I7 D1 A280"}, 0x280},
    BlasterCase{"none", {"HOME=/home/u"}, 0x220},
    BlasterCase{"no_digits", {"BLASTER=I5 D1"}, 0x220},
    BlasterCase{"A_without_digits", {"BLASTER=A I5"}, 0x220},
    BlasterCase{"the_word_in_a_path", {"PWD=/home/u/soundblaster", "SOUNDBLASTER=A240"}, 0x220}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CardAddress, ASaved380SurvivesSaveAndRestartAndIsTheAdLibWithPlus8)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Quillbox.INI"_s);
    ASSERT_TRUE(writeAll(path, "[Einstellungen]\r\nBlaster-Adresse=$380\r\n"));
    const std::vector<std::string> noBlaster{"HOME=/home/u"};

    // The first start reads the file written above, the second the one that the first saved. Each
    // Program ends with its pass, so nothing but the file carries the address over.
    for (int start = 0; start < 2; ++start) {
        Program p(noBlaster, path);
        TfrmCW& w = *p.window;
        EXPECT_EQ(w.engine().tone.oplBase, 0x380) << "start " << start;
        EXPECT_EQ(w.btnSBAdr->text(), u"380"_s) << "start " << start;
        // The card's DSP sits at 0x220, where the program looks for it.
        EXPECT_EQ(w.engine().tone.dspBase, 0x220);
        EXPECT_TRUE(w.ckbBlaster->isChecked());
        w.rbtSB8->setChecked(true);   // 0x388: the AdLib ports
        EXPECT_GT(p.fmLoudnessOfAKeyedT(), 0.01) << "start " << start;

        TfrmCWSettings settings(w);
        ASSERT_TRUE(saveSettings(path, settings, rememberBeforeFarewell(settings)));
        EXPECT_EQ(IniFile::load(path).value(u"Einstellungen", u"Blaster-Adresse"), u"$380"_s);
    }
}

TEST(FmEmulatorSetting, TheSettingsFilesChoicePlaysAndIsSavedBack)
{
    struct Case {
        const char* file;
        FmCore expected;
    };
    // A missing key and an unknown name both give Woody, while blanks around the name and its
    // capitals make no difference.
    const Case cases[] = {
        {"[Einstellungen]\r\nBlaster=1\r\n", FmCore::Woody},
        {"[Klang]\r\nFM-Emulator=nuked\r\n", FmCore::Nuked},
        {"[Klang]\r\nFM-Emulator= Nuked \r\n", FmCore::Nuked},
        {"[Klang]\r\nFM-Emulator=woody\r\n", FmCore::Woody},
        {"[Klang]\r\nFM-Emulator=mame\r\n", FmCore::Woody},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Quillbox.INI"_s);
        ASSERT_TRUE(writeAll(path, c.file));
        Program p({"HOME=/home/u"}, path);
        // The tone is rendered before the renderer is asked for its core.
        EXPECT_GT(p.fmLoudnessOfAKeyedT(), 0.01) << c.file;
        EXPECT_EQ(p.sound.renderer().fmCore(), c.expected) << c.file;

        TfrmCWSettings settings(*p.window);
        ASSERT_TRUE(saveSettings(path, settings, rememberBeforeFarewell(settings)));
        // The name is saved in its standard form, not as it was read: " Nuked " comes back as
        // "nuked".
        EXPECT_EQ(IniFile::load(path).value(u"Klang", u"FM-Emulator"),
                  QString::fromLatin1(fmCoreName(c.expected).data()))
            << c.file;
    }
}

// The last value the window sent to the renderer for `port`.
std::optional<uint8_t> lastSent(const OfflineSoundSink& sound, ChipPort port)
{
    // Stays empty when the port was never written, so a missing write cannot pass for a sent 0.
    // Later writes replace earlier ones: 5 and then 3 gives 3.
    std::optional<uint8_t> value;
    for (const ChipWrite& w : sound.writes())
        if (w.port == port)
            value = w.value;
    return value;
}

TEST(SoftEdgesSetting, TheSettingsFilesRampIsSentToTheRendererAndSavedBack)
{
    struct Case {
        const char* file;
        int expected;
    };
    // 0 means hard edges, and it also stands for a missing key or a value that is no number. Other
    // lengths are held to 2 to 8 ms, so 1 becomes 2, 12 becomes 8 and 5 stays.
    const Case cases[] = {
        {"[Einstellungen]\r\nBlaster=0\r\n", 0}, {"[Klang]\r\nWeicheFlanken=5\r\n", 5},
        {"[Klang]\r\nWeicheFlanken=1\r\n", 2},   {"[Klang]\r\nWeicheFlanken=12\r\n", 8},
        {"[Klang]\r\nWeicheFlanken=weich\r\n", 0},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Quillbox.INI"_s);
        ASSERT_TRUE(writeAll(path, c.file));
        Program p({"HOME=/home/u"}, path);
        EXPECT_EQ(p.window->rendererSettings().softEdgesMs, c.expected) << c.file;
        EXPECT_EQ(lastSent(p.sound, ChipPort::RenderSoftEdges), uint8_t(c.expected)) << c.file;

        TfrmCWSettings settings(*p.window);
        ASSERT_TRUE(saveSettings(path, settings, rememberBeforeFarewell(settings)));
        // The limited value is what goes back to the file: 12 is saved as 8.
        EXPECT_EQ(IniFile::load(path).value(u"Klang", u"WeicheFlanken"), QString::number(c.expected)) << c.file;
    }
}

TEST(SoundEngineDialog, ChoosesTheEmulatorAndTheEdgesAtOnceAndTheyAreSaved)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Quillbox.INI"_s);
    Program p({"HOME=/home/u"}, path);
    TfrmCW& w = *p.window;
    // Must be called before the click that opens the dialog, because that click does not return
    // until the dialog closes. The zero timer fires in the dialog's own event loop, fills in the
    // fields and closes it. The values are captured by copy, since answer has returned by then.
    auto answer = [](bool accept, bool nuked, bool soft, int rampMs) {
        QTimer::singleShot(0, [=] {
            auto* dialog = qobject_cast<TfrmSoundEngine*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            (nuked ? dialog->rbtNuked : dialog->rbtWoody)->setChecked(true);
            dialog->ckbSoftEdges->setChecked(soft);
            EXPECT_EQ(dialog->spnRampMs->isEnabled(), soft);
            dialog->spnRampMs->setValue(rampMs);
            accept ? dialog->accept() : dialog->reject();
        });
    };
    // At first: Woody's emulator, hard edges, and 5 ms offered for soft ones.
    w.rbtDeutsch->click();
    EXPECT_EQ(w.btnKlang->text(), u"Kl&ang..."_s);
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TfrmSoundEngine*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->rbtWoody->isChecked());
        EXPECT_FALSE(dialog->ckbSoftEdges->isChecked());
        EXPECT_FALSE(dialog->spnRampMs->isEnabled());
        EXPECT_EQ(dialog->spnRampMs->value(), 5);
        EXPECT_EQ(dialog->spnRampMs->accessibleName(), u"Rampe (ms):"_s);
        dialog->reject();
    });
    w.btnKlang->click();

    answer(true, true, true, 3);
    w.btnKlang->click();
    EXPECT_EQ(w.rendererSettings(), (RendererSettings{FmCore::Nuked, 3}));
    EXPECT_EQ(lastSent(p.sound, ChipPort::RenderSoftEdges), uint8_t(3));
    // The settings change at once, but the renderer is asked for its core only after it has
    // rendered a little further.
    p.sound.renderUntil(p.timers.nowMs() + 10);
    EXPECT_EQ(p.sound.renderer().fmCore(), FmCore::Nuked) << "at once, not from the next start";

    // The fields are filled with Woody, hard edges and 8 ms before the dialog is rejected, so
    // keeping Nuked and 3 shows that none of them got through.
    answer(false, false, false, 8);   // Cancel changes nothing
    w.btnKlang->click();
    EXPECT_EQ(w.rendererSettings(), (RendererSettings{FmCore::Nuked, 3}));

    TfrmCWSettings settings(w);
    ASSERT_TRUE(saveSettings(path, settings, rememberBeforeFarewell(settings)));
    const IniFile saved = IniFile::load(path);
    EXPECT_EQ(saved.value(u"Klang", u"FM-Emulator"), u"nuked"_s);
    EXPECT_EQ(saved.value(u"Klang", u"WeicheFlanken"), u"3"_s);

    // A run locks the button, as it locks the card's address.
    w.LockRunControls();
    EXPECT_FALSE(w.btnKlang->isEnabled());
    w.FinishRun();
    EXPECT_TRUE(w.btnKlang->isEnabled());

    // In English.
    w.rbtEnglisch->click();
    EXPECT_EQ(w.btnKlang->text(), u"Sou&nd..."_s);
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TfrmSoundEngine*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), u"Sound engine"_s);
        EXPECT_EQ(dialog->rbtNuked->text(), u"&Nuked's emulator (the exact chip)"_s);
        EXPECT_EQ(dialog->ckbSoftEdges->text(), u"Soft &edges"_s);
        // The reopened dialog shows the accepted 3, neither the 5 offered at first nor the 8 that
        // was cancelled.
        EXPECT_EQ(dialog->spnRampMs->value(), 3);
        dialog->reject();
    });
    w.btnKlang->click();
}

} // namespace
