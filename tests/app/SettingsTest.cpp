/*
 * Exercises reading and writing of the settings against a SettingsRecord in place of a real
 * window, with the keys held in an IniFile made from bytes or loaded from a temporary folder.
 * Reading goes through startUp, which runs its three steps in a fixed order. Writing goes through
 * writeSettings in memory or saveSettings on disk, and both need a FarewellMemo taken from the
 * window beforehand. Round-trip tests join the two directions by starting a second record from the
 * saved file. The last test opens a real message box and so depends on a running QApplication.
 */
#include "support/Files.h"
#include "app/Settings.h"
#include "app/SettingsRecord.h"
#include "app/TextCatalogue.h"

#include "platform/AtomicFile.h"
#include "platform/IniFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace Qt::StringLiterals;
using F = SettingField;

// The whole start-up read: keys 1-55, the "Geben" values once the window
// is ready for them, the speed unit after the language.
void startUp(const IniFile& ini, SettingsTarget& window)
{
    const ScopeSettings scope = readSettings(ini, window);
    applyScopeSettings(scope, window);
    readSpeedUnit(ini, window);
}

// Runs the full start-up on a fresh record. With empty bytes no key is present, so the result is
// the state of a first run, which other tests use as their starting point or as the reference for
// defaults.
SettingsRecord startedFrom(const QByteArray& file)
{
    SettingsRecord window;
    startUp(IniFile::fromBytes(file), window);
    return window;
}

// Counts on the five boxes of a set being neighbours in SettingField: from ckbBu1 the steps reach
// ckbUml1, ckbZi1, ckbSatzZ1 and ckbSonder1. A field inserted between them would make this report
// the wrong boxes. A nonzero number counts as ticked.
std::vector<F> boxesOf(const SettingsRecord& window, F first)
{
    std::vector<F> ticked;
    for (int k = 0; k < 5; ++k) {
        if (window.number(F(int(first) + k)))
            ticked.push_back(F(int(first) + k));
    }
    return ticked;
}

// A window that writes down what is applied to it, in order.
struct RecordingWindow : SettingsRecord {
    // Logs the name alone, since the order is what matters here, then passes the value on so that
    // the record still holds the state a plain SettingsRecord would have.
    void setNumber(SettingField field, int32_t value) override
    {
        log.push_back(settingFieldName(field));
        SettingsRecord::setNumber(field, value);
    }
    void setText(SettingField field, const QString& text) override
    {
        log.push_back(settingFieldName(field));
        SettingsRecord::setText(field, text);
    }
    void setLessonCell(int lesson, LessonCell cell, const QString& text) override
    {
        // Indexed by the numeric value of LessonCell, so the suffixes must stand in the order of
        // that enum. They match the endings of the keys in the file, as in Lektion3Bu.
        static const char* suffix[] = {"Bu", "Zi", "SZ"};
        log.push_back("Lektion" + std::to_string(lesson) + suffix[int(cell)]);
        SettingsRecord::setLessonCell(lesson, cell, text);
    }
    // Puts a marker between the setter calls, which makes the moment of this notification visible
    // in the log. The text also tells whether an address was saved; with an empty file it is not.
    void synthAddressRead(bool saved) override { log.push_back(saved ? "saved address resolved" : "address resolved"); }

    std::vector<std::string> log;
};

// ---- reading ------------------------------------------------------------------

TEST(SettingsRead, KeysAreAppliedOneAtATimeInFileOrder)
{
    RecordingWindow window;
    const IniFile empty;
    const ScopeSettings scope = readSettings(empty, window);

    // These are names of controls, not keys: the one key BpM reaches both spnBpm and spnWPM. The
    // controls are set even though the file is empty, because defaults go through the same setters
    // as values that were read.
    std::vector<std::string> expected = {
        "WindowMax", "spnBpm", "spnWPM", "spnDeltaBpm", "spnDeltaSek", "spnTon", "ckbDeltaTempo",
        "ckbUmlaute", "rbtGruppen", "rbtGrpEinfach", "rbtPseudorufzeichen", "rbtKlartext", "rbtNormal",
        "ckbFilter", "rbtZufallsKlartext", "rbtDatei", "rbtAlle", "rbtLektBis", "rbtLektNeu", "spnLekt",
        "rbtMenge1", "rbtMenge2", "rbtGetrennt", "rbtGemischt", "spnAnteil", "spnGruppenZahl", "lblE",
        "ckbMitlesen", "spnRatio", "spnStrLg", "spnZA", "spnWA", "ckbLerngerecht",
        "cmbBu", "cmbUml", "cmbZi", "cmbSatzZ", "cmbSonderZ",
        "ckbBu1", "ckbUml1", "ckbZi1", "ckbSatzZ1", "ckbSonder1",
        "ckbBu2", "ckbUml2", "ckbZi2", "ckbSatzZ2", "ckbSonder2"};
    // All three cells of a lesson come before the next lesson, which makes 54 entries for 18
    // lessons.
    for (int lesson = 1; lesson <= 18; ++lesson) {
        for (const char* cell : {"Bu", "Zi", "SZ"})
            expected.push_back("Lektion" + std::to_string(lesson) + cell);
    }
    // nothing of "Geben" yet; the address is resolved before timbre and envelope
    for (const char* rest : {"languageOffset", "ckbSaveOnExit", "ckbHint", "ckbFilterSort", "ckbBlaster",
                             "oplBase", "address resolved", "spnAttack", "spnRelease", "spnLautstaerke", "rbtTon1"})
        expected.push_back(rest);
    EXPECT_EQ(window.log, expected);

    // Clearing the log between the steps checks each one alone. Within this step the zoom and the
    // maximum of the scale come before spnSkala, the offset they limit.
    window.log.clear();
    applyScopeSettings(scope, window);
    EXPECT_EQ(window.log, (std::vector<std::string>{"ckbSkala", "ckbOszi", "spnZoomOszi", "spnZoomSkala",
                                                    "spnSkalaMaxValue", "spnSkala"}));
    window.log.clear();
    readSpeedUnit(empty, window);
    EXPECT_EQ(window.log, (std::vector<std::string>{"rbtWpm", "rbtBpm"}));
}

TEST(SettingsRead, WithoutAFileTheProgramStartsInItsDefaultState)
{
    const SettingsRecord w = startedFrom({});
    struct Expect {
        F field;
        int32_t value;
    };
    // Some of these defaults hang together: spnWPM 6 is spnBpm 30 divided by 5, and
    // spnSkalaMaxValue 10 equals spnZoomSkala. ckbBlaster is 0 for another reason: a missing key
    // leaves that box alone, so this is the state of a fresh record.
    for (const Expect e : {
             Expect{F::WindowMax, 1}, Expect{F::spnBpm, 30}, Expect{F::spnWPM, 6}, Expect{F::rbtWpm, 1},
             Expect{F::rbtBpm, 0}, Expect{F::spnTon, 666}, Expect{F::ckbDeltaTempo, 0},
             Expect{F::spnDeltaBpm, 30}, Expect{F::spnDeltaSek, 60}, Expect{F::ckbUmlaute, 0},
             // five-character groups from both sets mixed, 20 % from set 2
             Expect{F::rbtGruppen, 1}, Expect{F::rbtGrpEinfach, 0}, Expect{F::rbtPseudorufzeichen, 0},
             Expect{F::rbtKlartext, 0}, Expect{F::rbtDatei, 0}, Expect{F::rbtMenge1, 0}, Expect{F::rbtMenge2, 0},
             Expect{F::rbtGetrennt, 0}, Expect{F::rbtGemischt, 1}, Expect{F::spnAnteil, 20},
             Expect{F::rbtAlle, 1}, Expect{F::rbtLektBis, 0}, Expect{F::rbtLektNeu, 0}, Expect{F::spnLekt, 1},
             Expect{F::rbtNormal, 1}, Expect{F::rbtZufallsKlartext, 0}, Expect{F::ckbFilter, 1},
             Expect{F::spnGruppenZahl, 60}, Expect{F::lblE, 0}, Expect{F::ckbMitlesen, 0},
             Expect{F::spnRatio, 50}, Expect{F::spnStrLg, 300}, Expect{F::spnZA, 300}, Expect{F::spnWA, 700},
             Expect{F::ckbLerngerecht, 1}, Expect{F::ckbOszi, 1}, Expect{F::ckbSkala, 0},
             Expect{F::spnZoomOszi, 10}, Expect{F::spnZoomSkala, 10}, Expect{F::spnSkalaMaxValue, 10},
             Expect{F::spnSkala, 0}, Expect{F::languageOffset, 10000}, Expect{F::ckbSaveOnExit, 1},
             Expect{F::ckbHint, 1}, Expect{F::ckbFilterSort, 1}, Expect{F::ckbBlaster, 0},
             Expect{F::oplBase, 0x380}, Expect{F::rbtTon1, 1}, Expect{F::rbtTon2, 0}, Expect{F::spnAttack, 4},
             Expect{F::spnRelease, 4}, Expect{F::spnLautstaerke, 15}})
        EXPECT_EQ(w.number(e.field), e.value) << settingFieldName(e.field);
    EXPECT_EQ(boxesOf(w, F::ckbBu1), std::vector<F>{F::ckbBu1});
    EXPECT_EQ(boxesOf(w, F::ckbBu2), (std::vector<F>{F::ckbZi2, F::ckbSatzZ2}));
    EXPECT_EQ(w.text(F::cmbBu), u"abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(w.text(F::cmbUml), u"äöü");
    EXPECT_EQ(w.text(F::cmbZi), u"0123456789");
    EXPECT_EQ(w.text(F::cmbSatzZ), u".,/=?");
    EXPECT_EQ(w.text(F::cmbSonderZ), u"~");
    // the lesson table stays as built in
    const SettingsRecord designed;
    // The cells are set during reading even without a file, so they are compared with a record
    // into which nothing was read. The two literal checks after the loop pin real contents, as two
    // equally empty tables would also pass it.
    for (int lesson = 1; lesson <= 18; ++lesson) {
        for (LessonCell cell : {LessonCell::Letters, LessonCell::Digits, LessonCell::Signs})
            EXPECT_EQ(w.lessonCell(lesson, cell), designed.lessonCell(lesson, cell)) << lesson;
    }
    EXPECT_EQ(w.lessonCell(1, LessonCell::Letters), u"elv");
    EXPECT_EQ(w.lessonCell(18, LessonCell::Digits), u"16");
}

// One row looks at one field after a whole start-up. A file that should change two controls
// therefore needs two rows, like timbre 3, which sets rbtTon3 and clears rbtTon1.
struct ReadCase {
    const char* name;
    QByteArray file;
    F field;
    int32_t expected;
};

class SettingsReadValue : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SettingsReadValue, Applies)
{
    const ReadCase c = GetParam();
    // The present states that a missing or unusable value would keep.
    SettingsRecord window;
    // Both boxes start at 1 while a fresh record has 0, which tells a kept state from a default.
    // Tempo ändern=5 keeps the 1 but a missing key gives 0; for Blaster a missing key keeps the 1.
    window.setNumber(F::ckbDeltaTempo, 1);
    window.setNumber(F::ckbBlaster, 1);
    startUp(IniFile::fromBytes(c.file), window);
    EXPECT_EQ(window.number(c.field), c.expected) << c.name;
}

// Numbers outside their range go to the nearest bound, and unreadable ones give the default.
// BpM=1000 ends as 600 in spnBpm and 120 in spnWPM; 123 / 5 = 24.6 rounds to 25. Check boxes are
// not cut: a state outside 0 to 2 is ignored, so Mitlesen=3 leaves the 2 of a fresh record,
// although a missing key gives 0. ZoomScale=20 with MoveScale=50 gives the offset 20, and
// ZoomScale=500 gives the maximum 100.
INSTANTIATE_TEST_SUITE_P(Table, SettingsReadValue, ::testing::Values(
    ReadCase{"0x1E", "[Allgemein]\r\nBpM=0x1E\r\n", F::spnBpm, 30},
    ReadCase{"$1E", "[Allgemein]\r\nBpM=$1E\r\n", F::spnBpm, 30},
    ReadCase{"abc", "[Allgemein]\r\nBpM=abc\r\n", F::spnBpm, 30},
    ReadCase{"1000 is cut to the range", "[Allgemein]\r\nBpM=1000\r\n", F::spnBpm, 600},
    ReadCase{"1000 in WpM", "[Allgemein]\r\nBpM=1000\r\n", F::spnWPM, 120},
    ReadCase{"123 in WpM rounds", "[Allgemein]\r\nBpM=123\r\n", F::spnWPM, 25},
    ReadCase{"below the range", "[Allgemein]\r\nBpM=-5\r\n", F::spnBpm, 10},
    ReadCase{"names in any case", "[ALLGEMEIN]\r\nbpm=45\r\n", F::spnBpm, 45},
    ReadCase{"umlaut name in any case", "[allgemein]\r\nTEMPO \xC4NDERN=2\r\n", F::ckbDeltaTempo, 2},
    ReadCase{"lesson 25", "[Betriebsart]\r\nLektion=25\r\n", F::spnLekt, 20},
    ReadCase{"lesson 0", "[Betriebsart]\r\nLektion=0\r\n", F::spnLekt, 1},
    ReadCase{"Tempo \xE4ndern 5 changes nothing", "[Allgemein]\r\nTempo \xE4ndern=5\r\n", F::ckbDeltaTempo, 1},
    ReadCase{"Tempo \xE4ndern -1 changes nothing", "[Allgemein]\r\nTempo \xE4ndern=-1\r\n", F::ckbDeltaTempo, 1},
    ReadCase{"Tempo \xE4ndern grayed", "[Allgemein]\r\nTempo \xE4ndern=2\r\n", F::ckbDeltaTempo, 2},
    ReadCase{"Tempo \xE4ndern missing", "", F::ckbDeltaTempo, 0},
    ReadCase{"Mitlesen 3 changes nothing", "[Info]\r\nMitlesen=3\r\n", F::ckbMitlesen, 2},
    ReadCase{"Mitlesen ticked", "[Info]\r\nMitlesen=1\r\n", F::ckbMitlesen, 1},
    ReadCase{"Blaster missing keeps the box", "", F::ckbBlaster, 1},
    ReadCase{"Blaster 0", "[Einstellungen]\r\nBlaster=0\r\n", F::ckbBlaster, 0},
    ReadCase{"address $220", "[Einstellungen]\r\nBlaster-Adresse=$220\r\n", F::oplBase, 0x220},
    ReadCase{"address 0x388", "[Einstellungen]\r\nBlaster-Adresse=0x388\r\n", F::oplBase, 0x388},
    ReadCase{"address missing", "", F::oplBase, 896},
    ReadCase{"language German", "[Einstellungen]\r\nSprache=0\r\n", F::languageOffset, 0},
    ReadCase{"language as it stands", "[Einstellungen]\r\nSprache=5\r\n", F::languageOffset, 5},
    ReadCase{"language unreadable", "[Einstellungen]\r\nSprache=Deutsch\r\n", F::languageOffset, 10000},
    ReadCase{"timbre 3", "[Einstellungen]\r\nTon=3\r\n", F::rbtTon3, 1},
    ReadCase{"timbre 3 clears 1", "[Einstellungen]\r\nTon=3\r\n", F::rbtTon1, 0},
    ReadCase{"timbre 7 changes nothing", "[Einstellungen]\r\nTon=7\r\n", F::rbtTon1, 1},
    ReadCase{"the tone of Allgemein is not the timbre", "[Allgemein]\r\nTon=3\r\n", F::rbtTon1, 1},
    ReadCase{"the tone of Allgemein", "[Allgemein]\r\nTon=3\r\n", F::spnTon, 30},
    ReadCase{"the last radio button of a group wins",
             "[Betriebsart]\r\nF\xFCnfergruppen=1\r\nKlartext=1\r\n", F::rbtKlartext, 1},
    ReadCase{"...and the first is cleared",
             "[Betriebsart]\r\nF\xFCnfergruppen=1\r\nKlartext=1\r\n", F::rbtGruppen, 0},
    ReadCase{"0 clears a selected radio button", "[Betriebsart]\r\nF\xFCnfergruppen=0\r\n", F::rbtGruppen, 0},
    ReadCase{"set 1 only", "[Betriebsart]\r\nMenge1=1\r\ngemischt=0\r\n", F::rbtMenge1, 1},
    ReadCase{"speed unit BpM", "[Einstellungen]\r\nWpm=0\r\n", F::rbtBpm, 1},
    ReadCase{"speed unit BpM clears WpM", "[Einstellungen]\r\nWpm=0\r\n", F::rbtWpm, 0},
    ReadCase{"the scale's offset is limited by its zoom",
             "[Geben]\r\nZoomScale=20\r\nMoveScale=50\r\n", F::spnSkala, 20},
    ReadCase{"the scale's maximum follows its zoom", "[Geben]\r\nZoomScale=500\r\n", F::spnSkalaMaxValue, 100},
    ReadCase{"the scale on", "[Geben]\r\nScale=1\r\n", F::ckbSkala, 1},
    ReadCase{"the oscillogram off", "[Geben]\r\nScope=0\r\n", F::ckbOszi, 0}));

TEST(SettingsRead, CharacterSetBitsTickTheirBoxes)
{
    struct Case {
        const char* value;
        std::vector<F> set1;
        std::vector<F> set2;
    };
    const std::vector<F> all1 = {F::ckbBu1, F::ckbUml1, F::ckbZi1, F::ckbSatzZ1, F::ckbSonder1};
    // The boxes have the bits 1, 2, 4, 8 and 16, in the order of all1. So 31 ticks all five, $10
    // is 16 and ticks ckbSonder1 alone, and abc falls back to the default 1. Higher bits do not
    // count: 32 ticks nothing, while -1 has all five low bits set.
    for (const Case& c : {Case{"31", all1, {F::ckbZi2, F::ckbSatzZ2}},
                          Case{"0", {}, {F::ckbZi2, F::ckbSatzZ2}},
                          Case{"$10", {F::ckbSonder1}, {F::ckbZi2, F::ckbSatzZ2}},
                          Case{"abc", {F::ckbBu1}, {F::ckbZi2, F::ckbSatzZ2}},
                          Case{"-1", all1, {F::ckbZi2, F::ckbSatzZ2}},
                          Case{"32", {}, {F::ckbZi2, F::ckbSatzZ2}}}) {
        const SettingsRecord w = startedFrom("[Zeichenvorrat]\r\nZV1=" + QByteArray(c.value) + "\r\nZV2=12\r\n");
        EXPECT_EQ(boxesOf(w, F::ckbBu1), c.set1) << c.value;
        EXPECT_EQ(boxesOf(w, F::ckbBu2), c.set2) << c.value;
    }
    // 12 is also what set 2 gets without a key, so the cases above would pass even if ZV2 were not
    // read. 7 = 1 + 2 + 4 differs from the default and settles it.
    const SettingsRecord w = startedFrom("[Zeichenvorrat]\r\nZV2=7\r\n");
    EXPECT_EQ(boxesOf(w, F::ckbBu2), (std::vector<F>{F::ckbBu2, F::ckbUml2, F::ckbZi2}));
}

TEST(SettingsRead, StringsAndLessonCellsAreCut)
{
    const QByteArray longLetters(300, 'k');
    // Three limits meet here: 300 letters are cut to 255, a lesson cell is cut to three
    // characters, and the lesson table ends at 18. The empty LEKTION18ZI is a value like others
    // and replaces the built-in "16", unlike an empty number, which counts as unreadable.
    const SettingsRecord w = startedFrom("[Zeichenvorrat]\r\nBuchstaben=" + longLetters +
                                         "\r\nUmlaute=\xE4\r\nLektion3Bu=abcdef\r\nLEKTION18ZI=\r\n"
                                         "Lektion19Bu=xyz\r\n");
    EXPECT_EQ(w.text(F::cmbBu), QString(255, u'k'));
    EXPECT_EQ(w.text(F::cmbUml), u"ä");
    EXPECT_EQ(w.lessonCell(3, LessonCell::Letters), u"abc");
    EXPECT_EQ(w.lessonCell(18, LessonCell::Digits), u"");
    EXPECT_EQ(w.lessonCell(2, LessonCell::Letters), u"asq");
}

TEST(SettingsRead, ADamagedFileGivesDefaultsForWhatCannotBeReadAndKeepsTheRest)
{
    QByteArray junk;
    // 37 is odd, so i * 37 + 11 runs through all 256 byte values in each stretch of 256 steps, 16
    // times over. Line feeds become spaces, because otherwise the junk would break into lines of
    // its own, and a fragment could pass for a section or a key.
    for (int i = 0; i < 4096; ++i)
        junk.append(char((i * 37 + 11) % 256 == '\n' ? ' ' : (i * 37 + 11) % 256));
    // The number of 1048576 digits fits no integer type. It has to count as unreadable and give
    // the default, not be cut to the upper bound as BpM=1000 is. The second block of junk stands
    // inside a section, so the keys after it show that reading goes on.
    const QByteArray file = junk + "\r\n"
        "[Allgemein]\r\n"
        "BpM=abc\r\n"
        "Ton=800\r\n"
        "DeltaBpM=" + QByteArray(1024 * 1024, '9') + "\r\n"
        "Tempo \xE4ndern=ja\r\n"
        + junk + "\r\n"
        "[Rhythmus]\r\n"
        "Tastverh\xE4ltnis=70\r\n"
        "lerngerecht=yes\r\n"
        "Wortabstand=\r\n"
        "[Zeichenvorrat]\r\n"
        "ZV1=\x01\x02\r\n"
        "Ziffern=123\r\n";
    const SettingsRecord w = startedFrom(file);
    // Comparing with a start without a file, and not with literals, keeps this test right when a
    // default changes.
    const SettingsRecord defaults = startedFrom({});
    // what could be read
    EXPECT_EQ(w.number(F::spnTon), 800);
    // Ton stands before the second block of junk, this key and Ziffern after it.
    EXPECT_EQ(w.number(F::spnRatio), 70);
    EXPECT_EQ(w.text(F::cmbZi), u"123");
    // what could not, and the sections that are missing altogether
    for (F field : {F::spnBpm, F::spnDeltaBpm, F::ckbDeltaTempo, F::ckbLerngerecht, F::spnWA, F::ckbBu1,
                    F::rbtGemischt, F::spnLekt, F::ckbMitlesen, F::languageOffset, F::spnAttack, F::rbtWpm})
        EXPECT_EQ(w.number(field), defaults.number(field)) << settingFieldName(field);
}

// ---- writing ------------------------------------------------------------------

TEST(SettingsWrite, AFirstFileHasTheSectionsAndKeysInWritingOrder)
{
    const SettingsRecord window = startedFrom({});
    // Starting from an empty IniFile makes the order of sections and keys purely that of the write
    // calls; in a file that already has them, the existing order stays.
    IniFile ini;
    writeSettings(ini, window, rememberBeforeFarewell(window));

    EXPECT_EQ(ini.sectionNames(), QStringList({u"Allgemein"_s, u"Betriebsart"_s, u"Info"_s, u"Rhythmus"_s,
                                               u"Zeichenvorrat"_s, u"Geben"_s, u"Einstellungen"_s}));
    // There is no key for spnWPM: the speed is stored as BpM alone, and the other control is
    // worked out from it when reading. The key Wpm under Einstellungen holds only the chosen unit.
    EXPECT_EQ(ini.keyNames(u"Allgemein"), QStringList({u"WindowMax"_s, u"BpM"_s, u"DeltaBpM"_s, u"DeltaSek"_s,
                                                       u"Ton"_s, u"Tempo ändern"_s}));
    // "einfach" once, where it was first written
    EXPECT_EQ(ini.keyNames(u"Betriebsart"),
              QStringList({u"Fünfergruppen"_s, u"einfach"_s, u"Pseudorufzeichen"_s, u"Klartext"_s, u"normal"_s,
                           u"Filter"_s, u"Zufallsklartext"_s, u"Datei"_s, u"Lektion"_s, u"Alle Zeichen"_s,
                           u"Bis Lektion"_s, u"Lektion Neu"_s, u"VorratEditiert"_s, u"Menge1"_s, u"Menge2"_s,
                           u"getrennt"_s, u"gemischt"_s, u"Anteil"_s, u"Gruppenzahl"_s, u"Umlaute"_s}));
    EXPECT_EQ(ini.keyNames(u"Info"), QStringList({u"Mitlesen"_s}));
    EXPECT_EQ(ini.keyNames(u"Rhythmus"), QStringList({u"Tastverhältnis"_s, u"Strichlänge"_s,
                                                      u"Zeichenabstand"_s, u"Wortabstand"_s, u"lerngerecht"_s}));
    // The expected list has 61 keys: five strings, 54 lesson cells, and the two bit sums at the
    // end.
    QStringList charSet = {u"Buchstaben"_s, u"Umlaute"_s, u"Ziffern"_s, u"Satzzeichen"_s, u"Sonderzeichen"_s};
    for (int lesson = 1; lesson <= 18; ++lesson) {
        for (const char* cell : {"Bu", "Zi", "SZ"})
            charSet << u"Lektion%1%2"_s.arg(lesson).arg(QLatin1String(cell));
    }
    charSet << u"ZV1"_s << u"ZV2"_s;
    EXPECT_EQ(ini.keyNames(u"Zeichenvorrat"), charSet);
    EXPECT_EQ(ini.keyNames(u"Geben"), QStringList({u"Scope"_s, u"Scale"_s, u"ZoomScope"_s, u"ZoomScale"_s,
                                                   u"MoveScale"_s}));
    EXPECT_EQ(ini.keyNames(u"Einstellungen"),
              QStringList({u"Sprache"_s, u"Wpm"_s, u"SaveOnExit"_s, u"Hints"_s, u"FilterSort"_s, u"Blaster"_s,
                           u"Blaster-Adresse"_s, u"Ton"_s, u"Attack"_s, u"Release"_s, u"Lautstärke"_s}));

    // on disk: Windows-1252 names, CR LF, the formats of each kind
    const QByteArray bytes = ini.toBytes();
    // The umlauts are written as single Windows-1252 bytes. A hex escape in C++ also swallows hex
    // digits that follow it, which is harmless before n, l or r; a name with a letter from a to f
    // after the umlaut would need the literal split in two. Entries with several lines also fix
    // which keys are neighbours.
    for (const char* line : {"[Allgemein]\r\nWindowMax=1\r\nBpM=30\r\n", "Tempo \xE4ndern=0\r\n",
                             "F\xFCnfergruppen=1\r\n", "Tastverh\xE4ltnis=50\r\n", "Strichl\xE4nge=300\r\n",
                             "Umlaute=\xE4\xF6\xFC\r\n", "ZV1=1\r\nZV2=12\r\n", "Lektion1SZ=>\r\n",
                             "Sprache=10000\r\nWpm=1\r\n", "Blaster-Adresse=$380\r\nTon=1\r\n",
                             "Lautst\xE4rke=15\r\n"})
        EXPECT_TRUE(bytes.contains(line)) << line;
}

TEST(SettingsWrite, ValuesComeFromTheWindowAndTheSpeedToneAndRhythmFromBeforeTheFarewell)
{
    SettingsRecord window = startedFrom({});
    window.setNumber(F::oplBase, 0x220);
    window.setNumber(F::ckbDeltaTempo, 2);
    window.setNumber(F::ckbMitlesen, 1);
    window.setNumber(F::rbtTon4, 1);
    // Set 2 starts with digits and punctuation, 4 + 8 = 12. Umlauts add 2 and special characters
    // add 16, hence the ZV2=30 expected below.
    window.setNumber(F::ckbUml2, 1);
    window.setNumber(F::ckbSonder2, 1);
    window.setNumber(F::WindowMax, 0);
    window.setNumber(F::languageOffset, 0);
    window.setNumber(F::spnBpm, 125);
    window.setNumber(F::spnTon, 820);
    window.setNumber(F::spnRatio, 60);
    // The memo has to be taken before the three controls change. Speed, tone and ratio are written
    // from it, everything else checked here from the window itself, so a memo taken later would
    // store 120, 777 and 50.
    const FarewellMemo before = rememberBeforeFarewell(window);
    // what the farewell does to the controls
    window.setNumber(F::spnBpm, 120);
    window.setNumber(F::spnTon, 777);
    window.setNumber(F::spnRatio, 50);

    IniFile ini;
    writeSettings(ini, window, before);
    // Captures ini by reference, so the same helper sees the second write further down. The
    // fallback text makes an absent key show up as such in the failure message.
    const auto v = [&ini](const char16_t* section, const char16_t* key) {
        return ini.value(section, key).value_or(u"(missing)"_s);
    };
    EXPECT_EQ(v(u"Allgemein", u"BpM"), u"125");
    EXPECT_EQ(v(u"Allgemein", u"Ton"), u"820");
    EXPECT_EQ(v(u"Rhythmus", u"Tastverhältnis"), u"60");
    EXPECT_EQ(v(u"Allgemein", u"WindowMax"), u"0");
    EXPECT_EQ(v(u"Allgemein", u"Tempo ändern"), u"2");
    EXPECT_EQ(v(u"Info", u"Mitlesen"), u"1");
    EXPECT_EQ(v(u"Einstellungen", u"Blaster-Adresse"), u"$220");
    EXPECT_EQ(v(u"Einstellungen", u"Ton"), u"4");
    EXPECT_EQ(v(u"Einstellungen", u"Sprache"), u"0");
    EXPECT_EQ(v(u"Zeichenvorrat", u"ZV2"), u"30");
    // and the address reads back as it was
    SettingsRecord again;
    startUp(ini, again);
    EXPECT_EQ(again.number(F::oplBase), 0x220);

    // A small address shows the format: at least three hex digits with leading zeros, so 0x0A
    // becomes $00A. The second write replaces the value in the same IniFile.
    window.setNumber(F::oplBase, 0x0A);
    writeSettings(ini, window, before);
    EXPECT_EQ(v(u"Einstellungen", u"Blaster-Adresse"), u"$00A");
}

TEST(SettingsWrite, ALessonCellReadCutIsWrittenBackCut)
{
    SettingsRecord window = startedFrom("[Zeichenvorrat]\r\nLektion3Bu=abcdef\r\n");
    // The same bytes are parsed again because startedFrom keeps only the window. The window holds
    // "abc" since the cut happens on reading, so writing replaces the longer text and "def" is
    // gone from the file.
    IniFile ini = IniFile::fromBytes("[Zeichenvorrat]\r\nLektion3Bu=abcdef\r\n");
    writeSettings(ini, window, rememberBeforeFarewell(window));
    EXPECT_EQ(ini.value(u"Zeichenvorrat", u"Lektion3Bu"), u"abc"_s);
    EXPECT_EQ(ini.sectionNames().first(), u"Zeichenvorrat");   // the file's own order stays
}

// ---- the round trip through the file --------------------------------------------

TEST(SettingsRoundTrip, EverySettingComesBackAtTheNextStart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"config/quillbox/Quillbox.INI"_s);   // folder made on saving

    // First run: no file; the user changes nearly everything.
    SettingsRecord first = startedFrom({});
    // Fields that depend on each other need matching values, or the second start would differ:
    // spnWPM 25 is 125 / 5, spnSkalaMaxValue equals spnZoomSkala at 40, and spnSkala 12 stays
    // below it. In a group of radio buttons only the chosen one is listed; the record has to clear
    // the others itself, since rbtBpm reads back with rbtWpm at 0.
    const std::pair<F, int32_t> changes[] = {
        {F::WindowMax, 0}, {F::spnBpm, 125}, {F::spnWPM, 25}, {F::spnDeltaBpm, 90}, {F::spnDeltaSek, 120},
        {F::spnTon, 750}, {F::ckbDeltaTempo, 2}, {F::ckbUmlaute, 1}, {F::rbtPseudorufzeichen, 1},
        {F::rbtZufallsKlartext, 1}, {F::ckbFilter, 0}, {F::rbtLektNeu, 1}, {F::spnLekt, 7},
        {F::rbtGetrennt, 1}, {F::spnAnteil, 35}, {F::spnGruppenZahl, 300}, {F::lblE, 1}, {F::ckbMitlesen, 1},
        {F::spnRatio, 45}, {F::spnStrLg, 350}, {F::spnZA, 500}, {F::spnWA, 900}, {F::ckbLerngerecht, 0},
        {F::ckbBu1, 0}, {F::ckbUml1, 1}, {F::ckbSonder1, 1}, {F::ckbZi2, 0}, {F::ckbBu2, 1},
        {F::ckbOszi, 0}, {F::ckbSkala, 1}, {F::spnZoomOszi, 15}, {F::spnZoomSkala, 40},
        {F::spnSkalaMaxValue, 40}, {F::spnSkala, 12}, {F::languageOffset, 0}, {F::ckbHint, 0},
        {F::ckbFilterSort, 0}, {F::ckbBlaster, 1}, {F::oplBase, 0x220}, {F::spnAttack, 9},
        {F::spnRelease, 2}, {F::spnLautstaerke, 11}, {F::rbtTon2, 1}, {F::rbtBpm, 1}};
    for (const auto& [field, value] : changes)
        first.setNumber(field, value);
    first.setText(F::cmbBu, u"abcdefghijklmnopqrstuvwxyzäöüß"_s);
    first.setText(F::cmbSatzZ, u".,?/=\"'"_s);
    first.setText(F::cmbSonderZ, u"~>*"_s);
    first.setLessonCell(5, LessonCell::Letters, u"dü"_s);
    first.setLessonCell(18, LessonCell::Signs, u"+"_s);
    // If the changes had no effect, the round trip would also pass with a save that wrote nothing
    // but defaults.
    ASSERT_NE(first, startedFrom({}));

    // Confirmed exit with saving on.
    QString error;
    ASSERT_TRUE(saveSettings(path, first, rememberBeforeFarewell(first), &error)) << error.toStdString();

    // Second run.
    SettingsRecord second;
    startUp(IniFile::load(path), second);
    EXPECT_EQ(second, first);
    // Repeats the comparison number by number so that a failure names the field; the comparison of
    // whole records only says that something differs.
    for (int f = 0; f < kSettingFieldCount; ++f)
        EXPECT_EQ(second.number(F(f)), first.number(F(f))) << settingFieldName(F(f));

    // Saving the same state again changes not a byte: values are replaced
    // in place, nothing is added twice.
    const QByteArray once = readAll(path);
    ASSERT_TRUE(saveSettings(path, second, rememberBeforeFarewell(second)));
    EXPECT_EQ(readAll(path), once);
    EXPECT_EQ(once.count("einfach="), 1);
}

TEST(SettingsRoundTrip, SavingKeepsWhatElseTheFileHolds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Quillbox.INI"_s);
    // Has no equals sign and contains control and non-ASCII bytes, so it cannot be taken for a key
    // and must come back byte for byte.
    const QByteArray junkLine = "\x7F\x80\x01 not a key \xFF";
    ASSERT_TRUE(writeAll(path, "; my notes\r\n[Allgemein]\r\nBpM=abc\r\nMyOwnKey=42\r\n" + junkLine +
                                   "\r\n[Extra]\r\nx=1\r\n"));
    SettingsRecord window;
    startUp(IniFile::load(path), window);
    ASSERT_TRUE(saveSettings(path, window, rememberBeforeFarewell(window)));

    // BpM=abc was unreadable, so the window holds the default 30, and saving puts that in place of
    // the old text. The comment, the unknown key and the unknown section have no counterpart in
    // the window and have to survive from the loaded file.
    const QByteArray saved = readAll(path);
    // BpM replaced where it stood; the new keys after the section's last line
    EXPECT_TRUE(saved.startsWith("; my notes\r\n[Allgemein]\r\nBpM=30\r\nMyOwnKey=42\r\n" + junkLine +
                                 "\r\nWindowMax=1\r\nDeltaBpM=30\r\n"));
    EXPECT_TRUE(saved.contains("[Extra]\r\nx=1\r\n"));
}

TEST(SettingsRoundTrip, ReadingNeverWritesTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Quillbox.INI"_s);
    SettingsRecord window;
    startUp(IniFile::load(path), window);
    // Loading a path where nothing exists must succeed with defaults and must not create the file.
    EXPECT_FALSE(QFileInfo::exists(path));

    const QByteArray content = "[Einstellungen]\r\nSaveOnExit=1\r\n";
    ASSERT_TRUE(writeAll(path, content));
    const QDateTime written = QFileInfo(path).lastModified();
    startUp(IniFile::load(path), window);
    window.setNumber(F::ckbSaveOnExit, 0);   // unticked at exit: there is no save to call
    EXPECT_EQ(readAll(path), content);
    // The time stamp can reveal a rewrite with identical bytes, which comparing the content would
    // miss.
    EXPECT_EQ(QFileInfo(path).lastModified(), written);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"Quillbox.INI"_s});
}

// ---- a save that fails ----------------------------------------------------------

TEST(SettingsSaveFailure, ReportsAndLosesNothingOfTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Quillbox.INI"_s);
    const QByteArray old = "[Allgemein]\r\nBpM=45\r\n[Rhythmus]\r\nlerngerecht=0\r\n";
    ASSERT_TRUE(writeAll(path, old));
    SettingsRecord window;
    startUp(IniFile::load(path), window);
    window.setNumber(F::spnBpm, 200);
    const FarewellMemo memo = rememberBeforeFarewell(window);

    // A disk that fills up while the new file is written.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // Writing past the size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write fails with EFBIG instead, and that code is what the test expects
    // to get back.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = before;
    // 256 bytes are less than the 54 lesson cells alone take up, so the save is bound to hit the
    // limit. Only the soft limit is lowered; an unprivileged process may raise that again up to
    // the hard one.
    tight.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    QString error;
    SaveError cause;
    const bool saved = saveSettings(path, window, memo, &error, &cause);
    // The limit holds for the whole process, so it is lifted before the expectations and before
    // the next file is written. The signal handler goes back only after that.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(cause.step, SaveError::Step::WriteFile);
    EXPECT_EQ(cause.code, EFBIG);
    // The old content must be intact although writing had already begun, and the listing must show
    // no half-written file beside it.
    EXPECT_EQ(readAll(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"Quillbox.INI"_s});

    // A folder that cannot be made: a file stands where it would go.
    ASSERT_TRUE(writeAll(dir.filePath(u"quillbox"_s), "not a folder"));
    // Passing nullptr leaves out the error text, and the cause is still filled in. The system
    // answers ENOTDIR because a part of the path is a plain file.
    EXPECT_FALSE(saveSettings(dir.filePath(u"quillbox/Quillbox.INI"_s), window, memo, nullptr, &cause));
    EXPECT_EQ(readAll(dir.filePath(u"quillbox"_s)), QByteArray("not a folder"));
    EXPECT_EQ(cause.step, SaveError::Step::CreateInFolder);
    EXPECT_EQ(cause.code, ENOTDIR);
}

TEST(SettingsSaveFailure, TheMessageBoxSpeaksTheInterfacesLanguage)
{
    struct Case {
        uint16_t language;
        QString text, reason, below;
    };
    // The reason, a part of a sentence elsewhere, is a sentence of its own here.
    const Case cases[] = {
        {TextCatalogue::kGerman, u"Einstellungen konnten nicht gespeichert werden."_s,
         u"die Datei kann nicht geschrieben werden: der Datenträger ist voll"_s,
         u"Die Datei kann nicht geschrieben werden: der Datenträger ist voll."_s},
        {TextCatalogue::kEnglish, u"Unable to save settings."_s, u"the file is read-only"_s,
         u"The file is read-only."_s},
    };
    for (const Case& c : cases) {
        TextCatalogue texts;
        texts.languageOffset = c.language;
        QString shown, below;
        int buttons = 0;
        // Has to be queued before the box opens, because showSettingsSaveFailed returns only once
        // the box is closed. The timer fires in the event loop of the box, where it can be found
        // as the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            // Text and button count are copied out before the click, since the click closes the
            // box and the expectations run after the call has returned.
            shown = box->text();
            below = box->informativeText();
            buttons = int(box->buttons().size());
            box->button(QMessageBox::Ok)->click();
        });
        showSettingsSaveFailed(nullptr, texts, c.reason);
        EXPECT_EQ(shown, c.text);
        // The reason gets a capital first letter and a full stop, so "the file is read-only"
        // becomes "The file is read-only."
        EXPECT_EQ(below, c.below) << "the reason below the message";
        EXPECT_EQ(buttons, 1);
    }
}

} // namespace
