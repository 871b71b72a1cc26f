// The settings file read into and written from the real main window: every
// key reaches its control, applied values run the controls' handlers, and a
// file written at one exit gives the same window at the next start.

#include "app/Settings.h"
#include "app/TfrmCW.h"
#include "app/TfrmCWSettings.h"
#include "controls/TSpinSliderEdit.h"
#include "platform/IniFile.h"
#include "platform/VirtualTimerService.h"
#include "support/RecordingBus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace Qt::StringLiterals;
using F = SettingField;

// One main window on its own virtual clock and port bus.
struct Window {
    Window()
    {
        // No sound card in the environment unless a test puts one there.
        w.environmentEntries = {"HOME=/home/quillbox"};
    }

    /// The read at start-up: the speed limit is lowered first, keys 1-55 are
    /// applied with the loading mark set, the "Geben" values once the
    /// oscillogram exists, and the speed unit after the language switch has
    /// cleared the mark.
    void startUp(const QString& path)
    {
        w.spnBpm->setMaxValue(600);
        const IniFile ini = IniFile::load(path);
        w.loadingSettings = true;
        const ScopeSettings scope = readSettings(ini, settings);
        applyScopeSettings(scope, settings);
        w.loadingSettings = false;
        readSpeedUnit(ini, settings);
    }

    int32_t number(F field) const { return settings.number(field); }

    VirtualTimerService timers;
    RecordingBus bus{&timers};
    TfrmCW w{timers, bus};
    TfrmCWSettings settings{w};
};

std::unique_ptr<Window> startedFrom(const QString& path, std::vector<std::string> environment = {})
{
    auto window = std::make_unique<Window>();
    if (!environment.empty())
        window->w.environmentEntries = std::move(environment);
    window->startUp(path);
    return window;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/// A settings file in a folder of its own.
struct SettingsFile {
    explicit SettingsFile(const QByteArray* bytes = nullptr)
    {
        if (bytes) {
            EXPECT_TRUE(writeFile(path, *bytes));
        }
    }
    QTemporaryDir dir;
    QString path = dir.filePath(u"Quillbox.INI"_s);
};

std::unique_ptr<Window> startedFromBytes(const QByteArray& bytes, std::vector<std::string> environment = {})
{
    const SettingsFile file(&bytes);
    return startedFrom(file.path, std::move(environment));
}

/// The state of the control named like the field, read from the control
/// itself; nothing for fields that are not a control of that name.
std::optional<int32_t> controlState(const TfrmCW& w, F field)
{
    QWidget* control = w.findChild<QWidget*>(QString::fromLatin1(settingFieldName(field)));
    if (auto* spin = qobject_cast<TSpinSliderEdit*>(control))
        return spin->Value();
    if (auto* box = qobject_cast<QCheckBox*>(control))
        return int32_t(box->checkState() == Qt::PartiallyChecked ? 2 : box->isChecked() ? 1 : 0);
    if (auto* radio = qobject_cast<QRadioButton*>(control))
        return int32_t(radio->isChecked());
    if (auto* label = qobject_cast<QLabel*>(control))
        return int32_t(!label->isHidden());
    return std::nullopt;
}

bool isTextField(F field)
{
    return field >= F::cmbBu && field <= F::cmbSonderZ;
}

constexpr LessonCell kCells[] = {LessonCell::Letters, LessonCell::Digits, LessonCell::Signs};

/// Every field, text and lesson cell of `b` equals that of `a`.
void expectSameSettings(const Window& a, const Window& b)
{
    for (int f = 0; f < kSettingFieldCount; ++f) {
        const F field = F(f);
        if (isTextField(field))
            EXPECT_EQ(b.settings.text(field), a.settings.text(field)) << settingFieldName(field);
        else
            EXPECT_EQ(b.number(field), a.number(field)) << settingFieldName(field);
    }
    for (int lesson = 1; lesson <= kSettingsLessonCount; ++lesson) {
        for (LessonCell cell : kCells)
            EXPECT_EQ(b.settings.lessonCell(lesson, cell), a.settings.lessonCell(lesson, cell)) << "lesson " << lesson;
    }
}

std::vector<F> tickedOf(const Window& window, F first)
{
    std::vector<F> ticked;
    for (int k = 0; k < 5; ++k) {
        if (window.number(F(int(first) + k)) != 0)
            ticked.push_back(F(int(first) + k));
    }
    return ticked;
}

// ---- no file -----------------------------------------------------------------------

TEST(WindowSettingsRead, WithoutAFileTheWindowStartsInItsDefaultState)
{
    const SettingsFile none;
    const auto window = startedFrom(none.path);
    TfrmCW& w = window->w;

    struct Expect {
        F field;
        int32_t value;
    };
    // Several of these differ from the designed window (groups from set 1,
    // 200 BpM, umlauts ticked, filter off, read-along grayed, scale on,
    // attack and release 0): the defaults of the file replace them.
    for (const Expect e : {
             Expect{F::spnBpm, 30}, Expect{F::spnWPM, 6}, Expect{F::rbtWpm, 1}, Expect{F::rbtBpm, 0},
             Expect{F::spnTon, 666}, Expect{F::ckbDeltaTempo, 0}, Expect{F::spnDeltaBpm, 30},
             Expect{F::spnDeltaSek, 60}, Expect{F::ckbUmlaute, 0}, Expect{F::rbtGruppen, 1},
             Expect{F::rbtMenge1, 0}, Expect{F::rbtGemischt, 1}, Expect{F::spnAnteil, 20}, Expect{F::rbtAlle, 1},
             Expect{F::rbtLektBis, 0}, Expect{F::spnLekt, 1}, Expect{F::rbtNormal, 1}, Expect{F::ckbFilter, 1},
             Expect{F::spnGruppenZahl, 60}, Expect{F::lblE, 0}, Expect{F::ckbMitlesen, 0},
             Expect{F::spnRatio, 50}, Expect{F::spnStrLg, 300}, Expect{F::spnZA, 300}, Expect{F::spnWA, 700},
             Expect{F::ckbLerngerecht, 1}, Expect{F::ckbOszi, 1}, Expect{F::ckbSkala, 0},
             Expect{F::spnZoomOszi, 10}, Expect{F::spnZoomSkala, 10}, Expect{F::spnSkala, 0},
             Expect{F::ckbSaveOnExit, 1}, Expect{F::ckbHint, 1}, Expect{F::ckbFilterSort, 1},
             Expect{F::ckbBlaster, 0}, Expect{F::rbtTon1, 1}, Expect{F::spnAttack, 4}, Expect{F::spnRelease, 4},
             Expect{F::spnLautstaerke, 15}})
        EXPECT_EQ(controlState(w, e.field), e.value) << settingFieldName(e.field);

    // What is not a control of its own.
    EXPECT_TRUE(w.startMaximised);
    EXPECT_EQ(w.spnSkala->MaxValue(), 10);
    EXPECT_EQ(w.texts.languageOffset, 10000);
    // Nothing saved: the default 0x380 is settled on the card's DSP base,
    // 0x220 without a "BLASTER" entry, and the address button shows where
    // the card is. (A saved 0x380 stays; see WindowCardAddressTest.)
    EXPECT_EQ(w.engine().tone.oplBase, 0x220);
    EXPECT_EQ(w.btnSBAdr->text(), u"220");
    EXPECT_EQ(tickedOf(*window, F::ckbBu1), std::vector<F>{F::ckbBu1});
    EXPECT_EQ(tickedOf(*window, F::ckbBu2), (std::vector<F>{F::ckbZi2, F::ckbSatzZ2}));

    // The character-set fields, each offered in its drop-down list.
    const std::pair<QComboBox*, QString> fields[] = {
        {w.cmbBu, u"abcdefghijklmnopqrstuvwxyz"_s}, {w.cmbUml, u"äöü"_s}, {w.cmbZi, u"0123456789"_s},
        {w.cmbSatzZ, u".,/=?"_s}, {w.cmbSonderZ, u"~"_s}};
    for (const auto& [combo, text] : fields) {
        EXPECT_EQ(combo->currentText(), text);
        EXPECT_EQ(combo->findText(text), 0) << text.toStdString();
    }
    EXPECT_EQ(w.lessonTable.cells, LessonTable::builtIn());

    // The handlers ran: the speed is in the engine and shown in WpM, the
    // envelope reached the tone output.
    EXPECT_EQ(w.engine().state.speedBpm, 30);
    EXPECT_TRUE(w.wpmMode);
    EXPECT_TRUE(w.spnBpm->isHidden());
    EXPECT_FALSE(w.spnWPM->isHidden());
    EXPECT_EQ(w.lblBpmSoll->text(), u"6");
    EXPECT_EQ(w.engine().tone.attackDecay >> 4, 15 - 4);
    EXPECT_EQ(w.engine().tone.sustainRelease & 0x0F, 15 - 4);
}

// ---- applying one value --------------------------------------------------------------

TEST(WindowSettingsApply, AValueGoesThroughTheControlAndItsHandlers)
{
    struct Case {
        const char* name;
        F field;
        int32_t value;
        std::function<void(Window&)> check;
    };
    const Case cases[] = {
        {"speed", F::spnBpm, 90, [](Window& x) {
             EXPECT_EQ(x.w.engine().state.speedBpm, 90);
             EXPECT_EQ(x.w.lblBpmSoll->text(), u"18");   // shown in WpM
         }},
        {"speed above the range", F::spnBpm, 2000, [](Window& x) {
             EXPECT_EQ(x.w.spnBpm->Value(), 600);
             EXPECT_EQ(x.w.engine().state.speedBpm, 600);
         }},
        {"the WpM twin only mirrors the speed", F::spnWPM, 25, [](Window& x) {
             EXPECT_EQ(x.w.spnWPM->Value(), 25);
             EXPECT_EQ(x.w.spnBpm->Value(), 30);
         }},
        {"tone", F::spnTon, 800, [](Window& x) {
             EXPECT_EQ(x.w.engine().tone.fnumLow, 0x0C);
             EXPECT_EQ(x.w.engine().tone.keyOnByte, 0x2E);
         }},
        {"attack", F::spnAttack, 15, [](Window& x) { EXPECT_EQ(x.w.engine().tone.attackDecay >> 4, 0); }},
        {"volume", F::spnLautstaerke, 0, [](Window& x) { EXPECT_EQ(x.w.engine().tone.carrierLevel, 60); }},
        {"timbre", F::rbtTon3, 1, [](Window& x) {
             EXPECT_EQ(x.w.engine().tone.modulatorLevel, 21);
             EXPECT_FALSE(x.w.rbtTon1->isChecked());
         }},
        {"sound card", F::ckbBlaster, 1, [](Window& x) { EXPECT_TRUE(x.w.engine().tone.fmEnabled); }},
        {"a rhythm edit leaves stretched spacing", F::spnRatio, 60,
         [](Window& x) { EXPECT_FALSE(x.w.ckbLerngerecht->isChecked()); }},
        {"speed unit", F::rbtBpm, 1, [](Window& x) {
             EXPECT_FALSE(x.w.wpmMode);
             EXPECT_FALSE(x.w.spnBpm->isHidden());
             EXPECT_TRUE(x.w.spnWPM->isHidden());
         }},
        {"speed variation grayed", F::ckbDeltaTempo, 2,
         [](Window& x) { EXPECT_EQ(x.w.ckbDeltaTempo->checkState(), Qt::PartiallyChecked); }},
        {"a value that is no state", F::ckbDeltaTempo, 5,
         [](Window& x) { EXPECT_EQ(x.w.ckbDeltaTempo->checkState(), Qt::Unchecked); }},
        {"edited marker", F::lblE, 1, [](Window& x) { EXPECT_FALSE(x.w.lblE->isHidden()); }},
        {"scale maximum", F::spnSkalaMaxValue, 30, [](Window& x) {
             x.settings.setNumber(F::spnSkala, 50);
             EXPECT_EQ(x.w.spnSkala->Value(), 30);
         }},
        {"address", F::oplBase, 0x240, [](Window& x) {
             EXPECT_EQ(x.w.engine().tone.oplBase, 0x240);
             EXPECT_EQ(x.w.btnSBAdr->text(), u"240");
         }},
        {"window state", F::WindowMax, 0, [](Window& x) { EXPECT_FALSE(x.w.startMaximised); }},
        {"language", F::languageOffset, 0, [](Window& x) { EXPECT_EQ(x.w.texts.languageOffset, 0); }},
    };
    const SettingsFile none;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto window = startedFrom(none.path);
        window->settings.setNumber(c.field, c.value);
        c.check(*window);
    }
}

TEST(WindowSettingsApply, ARadioButtonIsSelectedWithItsClickAndClearedWithout)
{
    const SettingsFile none;
    const auto window = startedFrom(none.path);
    TfrmCW& w = window->w;
    ToneOutput& tone = w.engine().tone;
    const uint16_t select = tone.oplBase;
    const auto writes = [&] { return window->bus.writes.size(); };

    // Already selected: no click, so no timbre is written.
    ASSERT_TRUE(w.rbtTon1->isChecked());
    size_t before = writes();
    window->settings.setNumber(F::rbtTon1, 1);
    EXPECT_EQ(writes(), before);

    // Selected now: the click writes the modulator level of timbre 2.
    window->bus.writes.clear();
    window->settings.setNumber(F::rbtTon2, 1);
    EXPECT_TRUE(w.rbtTon2->isChecked());
    EXPECT_FALSE(w.rbtTon1->isChecked());
    const auto registers = window->bus.registerWrites(select);
    ASSERT_FALSE(registers.empty());
    EXPECT_EQ(registers.front(), std::make_pair(uint8_t(0x40), uint8_t(0xA3)));

    // Cleared: the group has no selected button and nothing ran, nor was
    // anything told of a change.
    before = writes();
    QSignalSpy toggled(w.rbtTon2, &QAbstractButton::toggled);
    window->settings.setNumber(F::rbtTon2, 0);
    EXPECT_EQ(writes(), before);
    EXPECT_EQ(toggled.count(), 0);
    for (QRadioButton* r : {w.rbtTon1, w.rbtTon2, w.rbtTon3, w.rbtTon4})
        EXPECT_FALSE(r->isChecked()) << r->objectName().toStdString();
    EXPECT_EQ(tone.modulatorLevel, 35);

    // Clearing a button that is not selected changes nothing; the group can
    // be selected again afterwards.
    window->settings.setNumber(F::rbtTon3, 0);
    window->settings.setNumber(F::rbtTon4, 1);
    EXPECT_TRUE(w.rbtTon4->isChecked());
    EXPECT_EQ(tone.modulatorLevel, 10);
}

// ---- edge cases of the file, on the window ----------------------------------------------

TEST(WindowSettingsRead, ValuesAtTheEdgesShowAsTheWindowTakesThem)
{
    struct Case {
        const char* name;
        QByteArray file;
        std::function<void(Window&)> check;
        std::vector<std::string> environment = {};
    };
    const Case cases[] = {
        {"a speed above the limit", "[Allgemein]\r\nBpM=1000\r\n", [](Window& x) {
             EXPECT_EQ(x.w.spnBpm->Value(), 600);
             EXPECT_EQ(x.w.spnWPM->Value(), 120);
             EXPECT_EQ(x.w.engine().state.speedBpm, 600);
         }},
        // A stored speed comes back as it was: its WpM twin only mirrors it.
        {"a speed between two WpM steps", "[Allgemein]\r\nBpM=123\r\n[Einstellungen]\r\nWpm=0\r\n",
         [](Window& x) {
             EXPECT_EQ(x.w.spnWPM->Value(), 25);
             EXPECT_EQ(x.w.spnBpm->Value(), 123);
             EXPECT_EQ(x.w.engine().state.speedBpm, 123);
         }},
        {"a hexadecimal speed", "[Allgemein]\r\nBpM=0x2D\r\n", [](Window& x) { EXPECT_EQ(x.w.spnBpm->Value(), 45); }},
        {"lesson 25", "[Betriebsart]\r\nLektion=25\r\n", [](Window& x) { EXPECT_EQ(x.w.spnLekt->Value(), 20); }},
        {"a long lesson cell", "[Zeichenvorrat]\r\nLektion3Bu=abcdef\r\n", [](Window& x) {
             EXPECT_EQ(x.w.lessonTable.cell(3, LessonTable::Letters), "abc");
             IniFile written;
             writeSettings(written, x.settings, rememberBeforeFarewell(x.settings));
             EXPECT_EQ(written.value(u"Zeichenvorrat", u"Lektion3Bu"), u"abc"_s);
         }},
        {"a lesson cell with an umlaut", "[Zeichenvorrat]\r\nLektion5Bu=d\xFC\r\n", [](Window& x) {
             EXPECT_EQ(x.w.lessonTable.cell(5, LessonTable::Letters), "d\xFC");
             EXPECT_EQ(x.settings.lessonCell(5, LessonCell::Letters), u"dü");
         }},
        {"Tempo \xE4ndern 5", "[Allgemein]\r\nTempo \xE4ndern=5\r\n",
         [](Window& x) { EXPECT_EQ(x.w.ckbDeltaTempo->checkState(), Qt::Unchecked); }},
        {"Tempo \xE4ndern grayed", "[Allgemein]\r\nTempo \xE4ndern=2\r\n",
         [](Window& x) { EXPECT_EQ(x.w.ckbDeltaTempo->checkState(), Qt::PartiallyChecked); }},
        // The designed box is grayed; a value that is no state keeps it so.
        {"Mitlesen 3", "[Info]\r\nMitlesen=3\r\n",
         [](Window& x) { EXPECT_EQ(x.w.ckbMitlesen->checkState(), Qt::PartiallyChecked); }},
        {"both character sets", "[Zeichenvorrat]\r\nZV1=31\r\nZV2=12\r\n", [](Window& x) {
             EXPECT_EQ(tickedOf(x, F::ckbBu1),
                       (std::vector<F>{F::ckbBu1, F::ckbUml1, F::ckbZi1, F::ckbSatzZ1, F::ckbSonder1}));
             EXPECT_EQ(tickedOf(x, F::ckbBu2), (std::vector<F>{F::ckbZi2, F::ckbSatzZ2}));
         }},
        {"the two meanings of Umlaute", "[Betriebsart]\r\nUmlaute=1\r\n[Zeichenvorrat]\r\nUmlaute=\xE4\xF6\r\n",
         [](Window& x) {
             EXPECT_TRUE(x.w.ckbUmlaute->isChecked());
             EXPECT_EQ(x.w.cmbUml->currentText(), u"äö");
         }},
        {"the two meanings of Ton", "[Allgemein]\r\nTon=800\r\n[Einstellungen]\r\nTon=3\r\n", [](Window& x) {
             EXPECT_EQ(x.w.spnTon->Value(), 800);
             EXPECT_TRUE(x.w.rbtTon3->isChecked());
             EXPECT_EQ(x.w.engine().tone.modulatorLevel, 21);
         }},
        {"timbre 7", "[Einstellungen]\r\nTon=7\r\n", [](Window& x) {
             EXPECT_TRUE(x.w.rbtTon1->isChecked());
             EXPECT_EQ(x.w.engine().tone.modulatorLevel, 0);   // no timbre handler ran
         }},
        {"the address of a card", "[Einstellungen]\r\nBlaster-Adresse=$220\r\n", [](Window& x) {
             EXPECT_EQ(x.w.engine().tone.oplBase, 0x220);
             EXPECT_EQ(x.w.btnSBAdr->text(), u"220");
             IniFile written;
             writeSettings(written, x.settings, rememberBeforeFarewell(x.settings));
             EXPECT_EQ(written.value(u"Einstellungen", u"Blaster-Adresse"), u"$220"_s);
         }},
        {"a BLASTER entry moves the card", "[Einstellungen]\r\nBlaster-Adresse=$220\r\n",
         [](Window& x) {
             EXPECT_EQ(x.w.engine().tone.oplBase, 0x240);
             EXPECT_EQ(x.w.btnSBAdr->text(), u"240");
         },
         {"PATH=/usr/bin", "BLASTER=A240 I7 D1"}},
        {"speed unit BpM", "[Einstellungen]\r\nWpm=0\r\n", [](Window& x) {
             EXPECT_TRUE(x.w.rbtBpm->isChecked());
             EXPECT_FALSE(x.w.rbtWpm->isChecked());
             EXPECT_FALSE(x.w.wpmMode);
             EXPECT_FALSE(x.w.spnBpm->isHidden());
         }},
        {"no practice mode at all", "[Betriebsart]\r\nF\xFCnfergruppen=0\r\n", [](Window& x) {
             for (QRadioButton* r : {x.w.rbtGruppen, x.w.rbtGrpEinfach, x.w.rbtPseudorufzeichen, x.w.rbtKlartext,
                                     x.w.rbtDatei})
                 EXPECT_FALSE(r->isChecked()) << r->objectName().toStdString();
         }},
        {"the last of a group wins", "[Betriebsart]\r\nPseudorufzeichen=1\r\nDatei=1\r\n", [](Window& x) {
             EXPECT_TRUE(x.w.rbtDatei->isChecked());
             EXPECT_FALSE(x.w.rbtPseudorufzeichen->isChecked());
             EXPECT_FALSE(x.w.rbtGruppen->isChecked());
         }},
        {"the scale's offset is limited by its zoom", "[Geben]\r\nZoomScale=20\r\nMoveScale=50\r\n",
         [](Window& x) {
             EXPECT_EQ(x.w.spnSkala->MaxValue(), 20);
             EXPECT_EQ(x.w.spnSkala->Value(), 20);
         }},
        {"window state, language, marker", "[Allgemein]\r\nWindowMax=0\r\n[Betriebsart]\r\nVorratEditiert=1\r\n"
                                           "[Einstellungen]\r\nSprache=0\r\n",
         [](Window& x) {
             EXPECT_FALSE(x.w.startMaximised);
             EXPECT_FALSE(x.w.lblE->isHidden());
             EXPECT_EQ(x.w.texts.languageOffset, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto window = startedFromBytes(c.file, c.environment);
        c.check(*window);
    }
}

// ---- the round trip -------------------------------------------------------------------

TEST(WindowSettingsRoundTrip, TheWindowSavedAtExitIsTheWindowOfTheNextStart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"config/quillbox/Quillbox.INI"_s);
    const auto first = startedFrom(path);

    // The user's changes, in an order the window allows: the lesson before
    // the character-set fields it would rewrite, the WpM twin before the
    // switch to BpM.
    const std::pair<F, int32_t> changes[] = {
        {F::WindowMax, 0}, {F::spnBpm, 125}, {F::spnWPM, 25}, {F::spnDeltaBpm, 90}, {F::spnDeltaSek, 120}, {F::spnTon, 750},
        {F::ckbDeltaTempo, 2}, {F::ckbUmlaute, 1}, {F::rbtKlartext, 1}, {F::rbtZufallsKlartext, 1},
        {F::ckbFilter, 0}, {F::rbtLektNeu, 1}, {F::spnLekt, 7}, {F::rbtMenge2, 1}, {F::spnAnteil, 35},
        {F::spnGruppenZahl, 300}, {F::ckbMitlesen, 1}, {F::spnRatio, 45}, {F::spnStrLg, 350},
        {F::spnZA, 500}, {F::spnWA, 900}, {F::ckbLerngerecht, 0}, {F::ckbBu1, 0}, {F::ckbUml1, 1},
        {F::ckbSonder1, 1}, {F::ckbZi2, 0}, {F::ckbBu2, 1}, {F::lblE, 1}, {F::ckbOszi, 0}, {F::ckbSkala, 1},
        {F::spnZoomOszi, 15}, {F::spnZoomSkala, 40}, {F::spnSkalaMaxValue, 40}, {F::spnSkala, 12},
        {F::languageOffset, 0}, {F::ckbHint, 0}, {F::ckbFilterSort, 0}, {F::ckbBlaster, 1},
        {F::oplBase, 0x240}, {F::spnAttack, 9}, {F::spnRelease, 2}, {F::spnLautstaerke, 11},
        {F::rbtTon2, 1}, {F::rbtBpm, 1}};
    for (const auto& [field, value] : changes)
        first->settings.setNumber(field, value);
    first->settings.setText(F::cmbBu, u"abcdefghijklmnopqrstuvwxyzäöü"_s);
    first->settings.setText(F::cmbSatzZ, u".,?/=\"'"_s);
    first->settings.setText(F::cmbSonderZ, u"~>*"_s);
    first->settings.setLessonCell(5, LessonCell::Letters, u"dü"_s);
    first->settings.setLessonCell(18, LessonCell::Signs, u"+"_s);
    // Every change took hold (one the window refused would pass the trip
    // unnoticed), and the adapter reads what the controls hold.
    for (const auto& [field, value] : changes)
        EXPECT_EQ(first->number(field), value) << settingFieldName(field);
    for (int f = 0; f < kSettingFieldCount; ++f) {
        if (const auto state = controlState(first->w, F(f))) {
            EXPECT_EQ(first->number(F(f)), *state) << settingFieldName(F(f));
        }
    }

    // Confirmed exit with saving on.
    QString error;
    ASSERT_TRUE(saveSettings(path, first->settings, rememberBeforeFarewell(first->settings), &error))
        << error.toStdString();

    const auto second = startedFrom(path);
    expectSameSettings(*first, *second);
    EXPECT_EQ(second->w.spnBpm->Value(), 125);
    EXPECT_EQ(second->w.cmbBu->currentText(), u"abcdefghijklmnopqrstuvwxyzäöü");
}

// ---- damaged files ----------------------------------------------------------------------

QByteArray binaryJunk(int bytes, uint32_t seed)
{
    QByteArray junk;
    junk.reserve(bytes);
    uint32_t x = seed;
    for (int i = 0; i < bytes; ++i) {
        x = x * 1664525u + 1013904223u;
        junk.append(char(x >> 24));
    }
    return junk;
}

TEST(WindowSettingsRead, AFileThatHoldsNothingUsableGivesTheDefaultWindow)
{
    const SettingsFile none;
    const auto defaults = startedFrom(none.path);

    struct Case {
        const char* name;
        std::function<void(const QString& path)> make;
    };
    const Case cases[] = {
        {"empty", [](const QString& p) { EXPECT_TRUE(writeFile(p, {})); }},
        {"binary junk", [](const QString& p) { EXPECT_TRUE(writeFile(p, binaryJunk(64 * 1024, 7))); }},
        {"one line of a megabyte", [](const QString& p) { EXPECT_TRUE(writeFile(p, QByteArray(1024 * 1024, 'x'))); }},
        {"a folder in its place", [](const QString& p) { EXPECT_TRUE(QDir().mkpath(p)); }},
        {"wrong types everywhere", [](const QString& p) {
             EXPECT_TRUE(writeFile(p, "[Allgemein]\r\nWindowMax=ja\r\nBpM=schnell\r\nTon=\r\nTempo \xE4ndern=an\r\n"
                                      "[Betriebsart]\r\nF\xFCnfergruppen=yes\r\nLektion=1.5\r\nAnteil=20%\r\n"
                                      "[Rhythmus]\r\nTastverh\xE4ltnis=$\r\nlerngerecht=wahr\r\n"
                                      "[Zeichenvorrat]\r\nZV1=eins\r\nZV2=0x\r\n"
                                      "[Geben]\r\nZoomScale=--3\r\n"
                                      "[Einstellungen]\r\nSprache=English\r\nBlaster-Adresse=$XYZ\r\nTon=eins\r\n"
                                      "Wpm=yes\r\n"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsFile file;
        c.make(file.path);
        const auto window = startedFrom(file.path);
        expectSameSettings(*defaults, *window);
    }
}

TEST(WindowSettingsRead, ADamagedFileKeepsWhatCanBeRead)
{
    const QByteArray file = binaryJunk(4096, 11) + "\r\n"
        "[Allgemein]\r\n"
        "BpM=abc\r\n"
        "Ton=800\r\n"
        "DeltaBpM=" + QByteArray(1024 * 1024, '9') + "\r\n"
        "Tempo \xE4ndern=ja\r\n"
        + binaryJunk(4096, 12) + "\r\n"
        "[Rhythmus]\r\n"
        "Tastverh\xE4ltnis=70\r\n"
        "lerngerecht=yes\r\n"
        "Wortabstand=\r\n"
        "[Zeichenvorrat]\r\n"
        "ZV1=\x01\x02\r\n"
        "Ziffern=123\r\n"
        "Lektion2Zi=" + QByteArray(1024 * 1024, '7') + "\r\n"
        "[Einstellungen]\r\n"
        "Ton=4\r\n";
    const auto window = startedFromBytes(file);
    const SettingsFile none;
    const auto defaults = startedFrom(none.path);

    // what could be read
    EXPECT_EQ(window->w.spnTon->Value(), 800);
    EXPECT_EQ(window->w.spnRatio->Value(), 70);
    EXPECT_EQ(window->w.cmbZi->currentText(), u"123");
    EXPECT_EQ(window->w.lessonTable.cell(2, LessonTable::Digits), "777");
    EXPECT_TRUE(window->w.rbtTon4->isChecked());
    // what could not, and the sections that are missing altogether
    for (F field : {F::spnBpm, F::spnDeltaBpm, F::ckbDeltaTempo, F::ckbLerngerecht, F::spnWA, F::ckbBu1,
                    F::rbtGemischt, F::rbtGruppen, F::spnLekt, F::ckbMitlesen, F::spnZoomSkala,
                    F::languageOffset, F::spnAttack, F::rbtWpm})
        EXPECT_EQ(window->number(field), defaults->number(field)) << settingFieldName(field);
}

} // namespace
