/*
 * Moves the settings between the INI file and the window by way of two tables: kKeys gives each
 * key's kind, control and default in reading order, kWrites the order of writing. readKey and
 * writeKey turn a kind into calls on SettingsTarget, so a new key of a known kind needs only table
 * entries. Reading takes three steps: readSettings applies most values and returns those of the
 * scope, applyScopeSettings sets these, and readSpeedUnit sets the unit of speed. Writing takes
 * six values from a FarewellMemo recorded earlier and the rest from the window. Failed reads and
 * saves are reported in message boxes.
 */
#include "app/Settings.h"

#include "app/TextCatalogue.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace {

using F = SettingField;
using K = SettingKind;

// These section names and the keys below are the file's format: a changed spelling would make
// saved values unfindable, and the defaults would apply. They are UTF-16 so that a QStringView can
// be laid over them without conversion.
constexpr const char16_t* kAllgemein = u"Allgemein";
constexpr const char16_t* kBetriebsart = u"Betriebsart";
constexpr const char16_t* kInfo = u"Info";
constexpr const char16_t* kRhythmus = u"Rhythmus";
constexpr const char16_t* kZeichenvorrat = u"Zeichenvorrat";
constexpr const char16_t* kGeben = u"Geben";
constexpr const char16_t* kEinstellungen = u"Einstellungen";

// Reading order. Applying a value runs the control's handlers, so the order
// is part of the behaviour: a later radio button of a group wins, the speed
// is in place before the WpM twin is derived from it, and the synthesiser's
// address is known before its timbre and envelope are set.
constexpr SettingKey kKeys[] = {
    {kAllgemein, u"WindowMax", K::Boolean, F::WindowMax, 1},
    {kAllgemein, u"BpM", K::Speed, F::spnBpm, 30},
    {kAllgemein, u"DeltaBpM", K::Integer, F::spnDeltaBpm, 30},
    {kAllgemein, u"DeltaSek", K::Integer, F::spnDeltaSek, 60},
    {kAllgemein, u"Ton", K::Integer, F::spnTon, 666},
    {kAllgemein, u"Tempo ändern", K::CheckBoxState, F::ckbDeltaTempo, 0},
    {kBetriebsart, u"Umlaute", K::Boolean, F::ckbUmlaute, 0},
    {kBetriebsart, u"Fünfergruppen", K::Boolean, F::rbtGruppen, 1},
    {kBetriebsart, u"einfach", K::Boolean, F::rbtGrpEinfach, 0},
    {kBetriebsart, u"Pseudorufzeichen", K::Boolean, F::rbtPseudorufzeichen, 0},
    {kBetriebsart, u"Klartext", K::Boolean, F::rbtKlartext, 0},
    {kBetriebsart, u"normal", K::Boolean, F::rbtNormal, 1},
    {kBetriebsart, u"Filter", K::Boolean, F::ckbFilter, 1},
    {kBetriebsart, u"Zufallsklartext", K::Boolean, F::rbtZufallsKlartext, 0},
    {kBetriebsart, u"Datei", K::Boolean, F::rbtDatei, 0},
    {kBetriebsart, u"Alle Zeichen", K::Boolean, F::rbtAlle, 1},
    {kBetriebsart, u"Bis Lektion", K::Boolean, F::rbtLektBis, 0},
    {kBetriebsart, u"Lektion Neu", K::Boolean, F::rbtLektNeu, 0},
    {kBetriebsart, u"Lektion", K::Integer, F::spnLekt, 1},
    {kBetriebsart, u"Menge1", K::Boolean, F::rbtMenge1, 0},
    {kBetriebsart, u"Menge2", K::Boolean, F::rbtMenge2, 0},
    {kBetriebsart, u"getrennt", K::Boolean, F::rbtGetrennt, 0},
    {kBetriebsart, u"gemischt", K::Boolean, F::rbtGemischt, 1},
    {kBetriebsart, u"Anteil", K::Integer, F::spnAnteil, 20},
    {kBetriebsart, u"Gruppenzahl", K::Integer, F::spnGruppenZahl, 60},
    {kBetriebsart, u"VorratEditiert", K::Boolean, F::lblE, 0},
    {kInfo, u"Mitlesen", K::CheckBoxState, F::ckbMitlesen, 0},
    {kRhythmus, u"Tastverhältnis", K::Integer, F::spnRatio, 50},
    {kRhythmus, u"Strichlänge", K::Integer, F::spnStrLg, 300},
    {kRhythmus, u"Zeichenabstand", K::Integer, F::spnZA, 300},
    {kRhythmus, u"Wortabstand", K::Integer, F::spnWA, 700},
    {kRhythmus, u"lerngerecht", K::Boolean, F::ckbLerngerecht, 1},
    {kZeichenvorrat, u"Buchstaben", K::String, F::cmbBu, 0, u"abcdefghijklmnopqrstuvwxyz"},
    {kZeichenvorrat, u"Umlaute", K::String, F::cmbUml, 0, u"äöü"},
    {kZeichenvorrat, u"Ziffern", K::String, F::cmbZi, 0, u"0123456789"},
    {kZeichenvorrat, u"Satzzeichen", K::String, F::cmbSatzZ, 0, u".,/=?"},
    {kZeichenvorrat, u"Sonderzeichen", K::String, F::cmbSonderZ, 0, u"~"},
    {kZeichenvorrat, u"ZV1", K::BitSet, F::ckbBu1, 1},
    {kZeichenvorrat, u"ZV2", K::BitSet, F::ckbBu2, 12},
    {kZeichenvorrat, u"Lektion", K::LessonCells, F::Count, 0, nullptr, true},
    {kGeben, u"Scope", K::Boolean, F::ckbOszi, 1, nullptr, false, true},
    {kGeben, u"Scale", K::Boolean, F::ckbSkala, 0, nullptr, false, true},
    {kGeben, u"ZoomScope", K::Integer, F::spnZoomOszi, 10, nullptr, false, true},
    {kGeben, u"ZoomScale", K::Integer, F::spnZoomSkala, 10, nullptr, false, true},
    {kGeben, u"MoveScale", K::Integer, F::spnSkala, 0, nullptr, false, true},
    {kEinstellungen, u"Sprache", K::Integer, F::languageOffset, 10000},
    {kEinstellungen, u"SaveOnExit", K::Boolean, F::ckbSaveOnExit, 1},
    {kEinstellungen, u"Hints", K::Boolean, F::ckbHint, 1},
    {kEinstellungen, u"FilterSort", K::Boolean, F::ckbFilterSort, 1},
    // The box starts unticked; the detection at the end of start-up replaces
    // whatever was read.
    {kEinstellungen, u"Blaster", K::Boolean, F::ckbBlaster, 0, nullptr, true},
    {kEinstellungen, u"Blaster-Adresse", K::HexAddress, F::oplBase, 0x380},
    {kEinstellungen, u"Attack", K::Integer, F::spnAttack, 4},
    {kEinstellungen, u"Release", K::Integer, F::spnRelease, 4},
    {kEinstellungen, u"Lautstärke", K::Integer, F::spnLautstaerke, 15},
    {kEinstellungen, u"Ton", K::Timbre, F::rbtTon1, 1},
    {kEinstellungen, u"Wpm", K::SpeedUnit, F::rbtWpm, 1},
};

// Writing order, which is not quite the reading order: "Lektion" comes
// before the knowledge level, "Umlaute" last in its section, "Wpm" right
// after the language, and "einfach" is written twice (the second write
// replaces the first in place, so the file holds it once).
constexpr SettingWrite kWrites[] = {
    {kAllgemein, u"WindowMax"}, {kAllgemein, u"BpM"}, {kAllgemein, u"DeltaBpM"},
    {kAllgemein, u"DeltaSek"}, {kAllgemein, u"Ton"}, {kAllgemein, u"Tempo ändern"},
    {kBetriebsart, u"Fünfergruppen"}, {kBetriebsart, u"einfach"}, {kBetriebsart, u"Pseudorufzeichen"},
    {kBetriebsart, u"Klartext"}, {kBetriebsart, u"normal"}, {kBetriebsart, u"Filter"},
    {kBetriebsart, u"Zufallsklartext"}, {kBetriebsart, u"Datei"}, {kBetriebsart, u"Lektion"},
    {kBetriebsart, u"Alle Zeichen"}, {kBetriebsart, u"Bis Lektion"}, {kBetriebsart, u"Lektion Neu"},
    {kBetriebsart, u"VorratEditiert"}, {kBetriebsart, u"Menge1"}, {kBetriebsart, u"Menge2"},
    {kBetriebsart, u"getrennt"}, {kBetriebsart, u"gemischt"}, {kBetriebsart, u"Anteil"},
    {kBetriebsart, u"Gruppenzahl"}, {kBetriebsart, u"einfach"}, {kBetriebsart, u"Umlaute"},
    {kInfo, u"Mitlesen"},
    {kRhythmus, u"Tastverhältnis"}, {kRhythmus, u"Strichlänge"}, {kRhythmus, u"Zeichenabstand"},
    {kRhythmus, u"Wortabstand"}, {kRhythmus, u"lerngerecht"},
    {kZeichenvorrat, u"Buchstaben"}, {kZeichenvorrat, u"Umlaute"}, {kZeichenvorrat, u"Ziffern"},
    {kZeichenvorrat, u"Satzzeichen"}, {kZeichenvorrat, u"Sonderzeichen"}, {kZeichenvorrat, u"Lektion"},
    {kZeichenvorrat, u"ZV1"}, {kZeichenvorrat, u"ZV2"},
    {kGeben, u"Scope"}, {kGeben, u"Scale"}, {kGeben, u"ZoomScope"}, {kGeben, u"ZoomScale"},
    {kGeben, u"MoveScale"},
    {kEinstellungen, u"Sprache"}, {kEinstellungen, u"Wpm"}, {kEinstellungen, u"SaveOnExit"},
    {kEinstellungen, u"Hints"}, {kEinstellungen, u"FilterSort"}, {kEinstellungen, u"Blaster"},
    {kEinstellungen, u"Blaster-Adresse"}, {kEinstellungen, u"Ton"}, {kEinstellungen, u"Attack"},
    {kEinstellungen, u"Release"}, {kEinstellungen, u"Lautstärke"},
};

// Indexed by the number of the SettingField, so the order must be that of the enumeration.
constexpr const char* kFieldNames[] = {
    "WindowMax", "spnBpm", "spnWPM", "spnDeltaBpm", "spnDeltaSek", "spnTon", "ckbDeltaTempo",
    "ckbUmlaute", "rbtGruppen", "rbtGrpEinfach", "rbtPseudorufzeichen", "rbtKlartext", "rbtDatei",
    "rbtNormal", "rbtZufallsKlartext", "ckbFilter", "rbtAlle", "rbtLektBis", "rbtLektNeu", "spnLekt",
    "rbtMenge1", "rbtMenge2", "rbtGetrennt", "rbtGemischt", "spnAnteil", "spnGruppenZahl", "lblE",
    "ckbMitlesen", "spnRatio", "spnStrLg", "spnZA", "spnWA", "ckbLerngerecht",
    "cmbBu", "cmbUml", "cmbZi", "cmbSatzZ", "cmbSonderZ",
    "ckbBu1", "ckbUml1", "ckbZi1", "ckbSatzZ1", "ckbSonder1",
    "ckbBu2", "ckbUml2", "ckbZi2", "ckbSatzZ2", "ckbSonder2",
    "ckbOszi", "ckbSkala", "spnZoomOszi", "spnZoomSkala", "spnSkalaMaxValue", "spnSkala",
    "languageOffset", "ckbSaveOnExit", "ckbHint", "ckbFilterSort", "ckbBlaster", "oplBase",
    "spnAttack", "spnRelease", "spnLautstaerke", "rbtTon1", "rbtTon2", "rbtTon3", "rbtTon4",
    "rbtWpm", "rbtBpm",
};
// Catches a name too few or too many, but not two that are swapped.
static_assert(std::size(kFieldNames) == size_t(kSettingFieldCount));

// The boxes of one set follow one another in SettingField, from ckbBu1 to ckbSonder1 and from
// ckbBu2 to ckbSonder2; bit k belongs to the k-th of them.
constexpr int kBitSetBoxes = 5;
constexpr uint16_t kSettingsUnreadableText = 5400;
constexpr uint16_t kSettingsSaveFailedText = 5401;
// A longer text in the file is cut to this many characters when read.
constexpr qsizetype kLessonCellLength = 3;
// Indexed by the value of LessonCell, and part of the key names in the file.
constexpr const char16_t* kCellSuffixes[] = {u"Bu", u"Zi", u"SZ"};

// Works only for fields that stand side by side in the enumeration: ckbBu1 and 2 give ckbZi1,
// rbtTon1 and 3 give rbtTon4. New fields must not be put in between.
SettingField offset(SettingField first, int k)
{
    return SettingField(int(first) + k);
}

// The key of one cell: lesson 4 and cell 1 give "Lektion4Zi". Lessons count from 1, cells from 0.
QString lessonKey(int lesson, int cell)
{
    return QStringLiteral("Lektion%1").arg(lesson) + QString::fromUtf16(kCellSuffixes[cell]);
}

// Finds the description that belongs to an entry of kWrites. The section must be compared too, as
// "Umlaute", "Lektion" and "Ton" each occur in two sections.
const SettingKey& keyOf(const SettingWrite& write)
{
    for (const SettingKey& key : kKeys) {
        if (QStringView(key.section) == QStringView(write.section) && QStringView(key.key) == QStringView(write.key))
            return key;
    }
    // Each entry of kWrites needs its partner in kKeys; reaching this point is undefined
    // behaviour, not an error that gets reported.
    Q_UNREACHABLE();
}

// Reads one key and hands its value to the control named in the table. A missing key gives the
// default from the table or, for some keys, what the window holds at that moment.
void readKey(const IniFile& ini, const SettingKey& key, SettingsTarget& window)
{
    const QStringView section(key.section);
    const QStringView name(key.key);
    switch (key.kind) {
    case K::Integer:
        window.setNumber(key.field, ini.readInteger(section, name, key.defaultValue));
        break;
    case K::Speed:
        window.setNumber(F::spnBpm, ini.readInteger(section, name, key.defaultValue));
        // WpM is a fifth of BpM, rounded to the nearest whole number: 62 gives 645 / 50 = 12, and
        // 63 gives 655 / 50 = 13. The speed is read back from the window, so the twin follows what
        // the control made of the number and not the file's raw value.
        window.setNumber(F::spnWPM, (window.number(F::spnBpm) * 10 + 25) / 50);
        break;
    case K::Boolean: {
        // For a key marked this way, a missing entry leaves the control as it is.
        const bool fallback = key.defaultIsPresentState ? window.number(key.field) != 0 : key.defaultValue != 0;
        window.setNumber(key.field, ini.readBool(section, name, fallback) ? 1 : 0);
        break;
    }
    case K::CheckBoxState: {
        const int32_t state = ini.readInteger(section, name, key.defaultValue);
        // 0 to 2 are the states of a Qt check box: unticked, partly ticked and ticked. Another
        // number leaves the box as it stands.
        if (state >= 0 && state <= 2)
            window.setNumber(key.field, state);
        break;
    }
    case K::String:
        window.setText(key.field, ini.readString(section, name, QString::fromUtf16(key.defaultText)));
        break;
    case K::BitSet: {
        // The default 12 of "ZV2" is binary 01100, so bits 2 and 3 tick ckbZi2 and ckbSatzZ2 and
        // the other three boxes are cleared.
        const int32_t bits = ini.readInteger(section, name, key.defaultValue);
        for (int k = 0; k < kBitSetBoxes; ++k)
            window.setNumber(offset(key.field, k), (bits >> k) & 1);
        break;
    }
    case K::HexAddress: {
        // readInteger alone cannot tell a saved address from the default. The raw value is
        // therefore fetched as well, and the window learns, after the address is set, whether the
        // file held a readable one.
        const std::optional<QString> saved = ini.value(section, name);
        window.setNumber(key.field, ini.readInteger(section, name, key.defaultValue));
        window.synthAddressRead(saved && parseIniInteger(*saved).has_value());
        break;
    }
    case K::Timbre: {
        const int32_t timbre = ini.readInteger(section, name, key.defaultValue);
        // A number from 1 to 4 picks the button, so 3 sets rbtTon3; one outside that range leaves
        // the choice unchanged.
        if (timbre >= 1 && timbre <= 4)
            window.setNumber(offset(F::rbtTon1, timbre - 1), 1);
        break;
    }
    case K::LessonCells:
        for (int lesson = 1; lesson <= kSettingsLessonCount; ++lesson) {
            for (int cell = 0; cell < 3; ++cell) {
                const LessonCell which = LessonCell(cell);
                // The present content of the cell serves as the default, so a file that holds only
                // some lessons changes only those.
                const QString text = ini.readString(section, lessonKey(lesson, cell), window.lessonCell(lesson, which));
                window.setLessonCell(lesson, which, text.left(kLessonCellLength));
            }
        }
        break;
    // One truth value sets both buttons of the pair, so they end up opposite to each other.
    case K::SpeedUnit: {
        const bool wpm = ini.readBool(section, name, key.defaultValue != 0);
        window.setNumber(F::rbtWpm, wpm ? 1 : 0);
        window.setNumber(F::rbtBpm, wpm ? 0 : 1);
        break;
    }
    }
}

// Gives the number to save for a field. The six fields kept in the memo come from there, whatever
// their controls show at the time of writing; the others are asked of the window now.
int32_t savedNumber(SettingField field, const SettingsTarget& window, const FarewellMemo& memo)
{
    switch (field) {
    case F::spnBpm: return memo.spnBpm;
    case F::spnTon: return memo.spnTon;
    case F::spnRatio: return memo.spnRatio;
    case F::spnStrLg: return memo.spnStrLg;
    case F::spnZA: return memo.spnZA;
    case F::spnWA: return memo.spnWA;
    default: return window.number(field);
    }
}

// The counterpart of readKey: each kind is written in the form that readKey takes back. The window
// is only read here.
void writeKey(IniFile& ini, const SettingKey& key, const SettingsTarget& window, const FarewellMemo& memo)
{
    const QStringView section(key.section);
    const QStringView name(key.key);
    switch (key.kind) {
    case K::Integer:
    case K::Speed:
    case K::CheckBoxState:
        ini.writeInteger(section, name, savedNumber(key.field, window, memo));
        break;
    case K::Boolean:
    case K::SpeedUnit:
        // For the unit of speed, key.field is rbtWpm, so the one value "Wpm" stands for both
        // buttons.
        ini.writeBool(section, name, window.number(key.field) != 0);
        break;
    case K::String:
        ini.writeString(section, name, window.text(key.field));
        break;
    case K::BitSet: {
        // The reverse of reading: with only the third and fourth box ticked, 4 + 8 gives 12.
        int32_t bits = 0;
        for (int k = 0; k < kBitSetBoxes; ++k) {
            if (window.number(offset(key.field, k)) != 0)
                bits |= 1 << k;
        }
        ini.writeInteger(section, name, bits);
        break;
    }
    case K::HexAddress:
        // Written as "$" and at least three hexadecimal digits in capitals: 0x380 becomes "$380"
        // and 0x2A becomes "$02A". The cast keeps the number within 16 bits and without a sign.
        ini.writeString(section, name,
                        QStringLiteral("$") + QStringLiteral("%1").arg(uint16_t(window.number(key.field)), 3, 16, QChar(u'0')).toUpper());
        break;
    case K::Timbre: {
        int32_t timbre = 1;
        // Counting down lets the lowest set button win, and with none set the result stays 1, so
        // the number written lies in the range that readKey accepts.
        for (int k = 3; k >= 0; --k) {
            if (window.number(offset(F::rbtTon1, k)) != 0)
                timbre = k + 1;
        }
        ini.writeInteger(section, name, timbre);
        break;
    }
    case K::LessonCells:
        // All cells are written, changed or not, so after a save the file holds the complete
        // lesson table.
        for (int lesson = 1; lesson <= kSettingsLessonCount; ++lesson) {
            for (int cell = 0; cell < 3; ++cell)
                ini.writeString(section, lessonKey(lesson, cell), window.lessonCell(lesson, LessonCell(cell)));
        }
        break;
    }
}

} // namespace

// Gives the control's name for a field. Numbers outside the table, SettingField::Count among them,
// give "?" instead of reading past its end.
const char* settingFieldName(SettingField field)
{
    const int index = int(field);
    return index >= 0 && index < kSettingFieldCount ? kFieldNames[index] : "?";
}

std::span<const SettingKey> settingKeys()
{
    return kKeys;
}

std::span<const SettingWrite> settingWrites()
{
    return kWrites;
}

// Records the six values that savedNumber will prefer later. It must run while the controls still
// show the user's settings, since a change made to them afterwards does not reach the file.
FarewellMemo rememberBeforeFarewell(const SettingsTarget& window)
{
    FarewellMemo memo;
    memo.spnRatio = window.number(F::spnRatio);
    memo.spnStrLg = window.number(F::spnStrLg);
    memo.spnZA = window.number(F::spnZA);
    memo.spnWA = window.number(F::spnWA);
    memo.spnTon = window.number(F::spnTon);
    memo.spnBpm = window.number(F::spnBpm);
    return memo;
}

// Applies the table from top to bottom, so the order of kKeys is the order in which the controls'
// handlers run. The caller has to pass the returned scope values to applyScopeSettings and to call
// readSpeedUnit as well; without these calls those settings are read but not applied, or not read
// at all.
ScopeSettings readSettings(const IniFile& ini, SettingsTarget& window)
{
    ScopeSettings scope;
    for (const SettingKey& key : kKeys) {
        // Left to readSpeedUnit, so that the caller decides when the unit is set.
        if (key.kind == K::SpeedUnit)
            continue;
        if (!key.deferred) {
            readKey(ini, key, window);
            continue;
        }
        const QStringView section(key.section);
        const QStringView name(key.key);
        // A key marked as deferred needs a case here and a member in ScopeSettings; otherwise its
        // value is dropped without notice.
        switch (key.field) {
        case F::ckbOszi: scope.scope = ini.readBool(section, name, key.defaultValue != 0); break;
        case F::ckbSkala: scope.scale = ini.readBool(section, name, key.defaultValue != 0); break;
        case F::spnZoomOszi: scope.zoomScope = ini.readInteger(section, name, key.defaultValue); break;
        case F::spnZoomSkala: scope.zoomScale = ini.readInteger(section, name, key.defaultValue); break;
        case F::spnSkala: scope.moveScale = ini.readInteger(section, name, key.defaultValue); break;
        default: break;
        }
    }
    // The window reads further sections itself, after the table's values are in place.
    // writeSettings has the matching call at its end.
    window.readAddedSections(ini);
    return scope;
}

// Applies what readSettings put aside. The order counts, because setting one control can influence
// the next.
void applyScopeSettings(const ScopeSettings& scope, SettingsTarget& window)
{
    window.setNumber(F::ckbSkala, scope.scale ? 1 : 0);
    window.setNumber(F::ckbOszi, scope.scope ? 1 : 0);
    window.setNumber(F::spnZoomOszi, scope.zoomScope);
    window.setNumber(F::spnZoomSkala, scope.zoomScale);
    // The limit is taken from the zoom field after that has been set, so it follows the value the
    // control really holds. It precedes the position, which would otherwise be set under the old
    // limit.
    window.setNumber(F::spnSkalaMaxValue, window.number(F::spnZoomSkala));
    window.setNumber(F::spnSkala, scope.moveScale);
}

// A pass of its own over the table, which passes over the keys of other kinds. It can run again
// without touching the remaining settings.
void readSpeedUnit(const IniFile& ini, SettingsTarget& window)
{
    for (const SettingKey& key : kKeys) {
        if (key.kind == K::SpeedUnit)
            readKey(ini, key, window);
    }
}

// Writes into the INI object in memory; nothing reaches the disk before its save. Each entry is
// looked up in kKeys again, which is cheap for tables of this size and keeps kind and field in one
// place.
void writeSettings(IniFile& ini, const SettingsTarget& window, const FarewellMemo& memo)
{
    for (const SettingWrite& write : kWrites)
        writeKey(ini, keyOf(write), window, memo);
    window.writeAddedSections(ini);
}

// Loads the file, changes the known keys in it and saves it again. Returns false if the file could
// not be read or saved. Both error and cause may be null here; on an unreadable file they are
// filled in before the return, and for the save they are handed on.
bool saveSettings(const QString& path, const SettingsTarget& window, const FarewellMemo& memo, QString* error,
                  SaveError* cause)
{
    // Keys of other programs' versions, comments and the user's own lines
    // stay where they are: the settings are written into what the file holds.
    IniFile::LoadStatus status = IniFile::LoadStatus::Missing;
    IniFile ini = IniFile::load(path, &status);
    // A missing file is no failure: the settings then go into an empty IniFile, which becomes the
    // first file.
    if (status == IniFile::LoadStatus::Unreadable) {
        // Writing now would replace what we could not read with defaults.
        if (error)
            *error = QStringLiteral("the file cannot be read");
        if (cause)
            *cause = SaveError{SaveError::Step::FileUnreadable, 0};
        return false;
    }
    writeSettings(ini, window, memo);
    // On a first save the settings folder may not exist yet. The result is not checked here; the
    // outcome is the one that save returns.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return ini.save(path, error, {}, cause);
}

QString settingsSaveFailedMessage(const TextCatalogue& texts)
{
    return texts.LoadText(kSettingsSaveFailedText);
}

QString settingsUnreadableMessage(const TextCatalogue& texts, const QString& path)
{
    // The catalogue's text has a place for the path, which is shown with the separators usual on
    // the platform.
    return texts.LoadText(kSettingsUnreadableText).arg(QDir::toNativeSeparators(path));
}

// show() returns at once, so the box must outlive this function. It is created on the heap and
// deletes itself when closed, or goes with its parent if that is destroyed first.
void showSettingsUnreadable(QWidget* parent, const TextCatalogue& texts, const QString& path)
{
    // Not modal: the program starts as usual behind it.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quillbox"),
                                settingsUnreadableMessage(texts, path), QMessageBox::Ok, parent);
    // The object name lets the box be found among the parent's children, independent of the
    // language of its text.
    box->setObjectName(QStringLiteral("settingsUnreadable"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

// Unlike the message about an unreadable file, this one holds the caller in exec() until the user
// answers, so the box can live on the stack.
void showSettingsSaveFailed(QWidget* parent, const TextCatalogue& texts, const QString& reason)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Quillbox"), settingsSaveFailedMessage(texts),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("settingsSaveFailed"));
    // The reason is written as a part of a sentence ("... nicht gespeichert
    // (reason)"); under the message it stands as a sentence of its own.
    QString sentence = reason;
    // An empty reason has no first character to change and must not become a lone full stop. "der
    // Datenträger ist voll" becomes "Der Datenträger ist voll."
    if (!sentence.isEmpty()) {
        sentence[0] = sentence[0].toUpper();
        sentence += u'.';
    }
    box.setInformativeText(sentence);
    box.exec();
}
