#pragma once
// The settings file Quillbox.INI: which key feeds which control, in which
// order the keys are read and written, their defaults and formats.
//
// There is no settings object: the controls hold the settings between the
// read at start-up and the write at a saving exit. Reading and writing
// therefore talk to a SettingsTarget, which the main window implements over
// its controls (so that each applied value runs the control's handlers, one
// key at a time, as after a user change) and SettingsRecord over plain values.
//
// Reading happens in three steps, because some values can only be applied
// once other parts of the window exist:
//   1. readSettings: every key but the "Geben" ones and "Wpm", in file order;
//      the "Geben" values come back as ScopeSettings;
//   2. applyScopeSettings, once the oscillogram bitmaps exist;
//   3. readSpeedUnit, after the language has been applied.
// Writing (saveSettings) happens only at a confirmed exit with saving on,
// after the farewell, with the speed, tone and rhythm remembered before it.

#include <QString>

#include <cstdint>
#include <span>

class IniFile;
class TextCatalogue;
struct SaveError;
class QWidget;

/// The controls and variables the settings feed, named as in the window.
enum class SettingField : uint8_t {
    WindowMax,              ///< window state: 1 maximised, 0 normal
    spnBpm, spnWPM, spnDeltaBpm, spnDeltaSek, spnTon,
    ckbDeltaTempo,          ///< 0 unticked, 1 ticked, 2 grayed
    ckbUmlaute,
    rbtGruppen, rbtGrpEinfach, rbtPseudorufzeichen, rbtKlartext, rbtDatei,
    rbtNormal, rbtZufallsKlartext, ckbFilter,
    rbtAlle, rbtLektBis, rbtLektNeu, spnLekt,
    rbtMenge1, rbtMenge2, rbtGetrennt, rbtGemischt, spnAnteil,
    spnGruppenZahl,
    lblE,                   ///< 1 when the character-set-edited marker shows
    ckbMitlesen,            ///< 0 unticked, 1 ticked, 2 grayed
    spnRatio, spnStrLg, spnZA, spnWA, ckbLerngerecht,
    cmbBu, cmbUml, cmbZi, cmbSatzZ, cmbSonderZ,
    ckbBu1, ckbUml1, ckbZi1, ckbSatzZ1, ckbSonder1,
    ckbBu2, ckbUml2, ckbZi2, ckbSatzZ2, ckbSonder2,
    ckbOszi, ckbSkala, spnZoomOszi, spnZoomSkala,
    spnSkalaMaxValue,       ///< the MaxValue of spnSkala, not its Value
    spnSkala,
    languageOffset,         ///< 0 German, 10000 English (unsigned 16-bit)
    ckbSaveOnExit, ckbHint, ckbFilterSort, ckbBlaster,
    oplBase,                ///< base port of the FM synthesiser (unsigned 16-bit)
    spnAttack, spnRelease, spnLautstaerke,
    rbtTon1, rbtTon2, rbtTon3, rbtTon4,
    rbtWpm, rbtBpm,
    Count
};

inline constexpr int kSettingFieldCount = int(SettingField::Count);

/// The name of a field, as written above ("spnBpm").
const char* settingFieldName(SettingField field);

/// The three cells of a lesson of the course.
enum class LessonCell : uint8_t { Letters, Digits, Signs };
inline constexpr int kSettingsLessonCount = 18;

/// The window as reading and writing see it.
class SettingsTarget {
public:
    virtual ~SettingsTarget() = default;

    /// Applies a read value: a spin edit's Value (limited to its range), a
    /// check box's state (0 unticked, 1 ticked, 2 grayed), a radio button (1
    /// selects it, running its click handler unless it is already selected;
    /// 0 clears it without a click), the window state, a marker's
    /// visibility, languageOffset or oplBase.
    virtual void setNumber(SettingField field, int32_t value) = 0;
    /// The text of a character-set combo box (also added to its drop-down list).
    virtual void setText(SettingField field, const QString& text) = 0;
    /// One cell of lesson `lesson` (1..18) of the lesson table.
    virtual void setLessonCell(int lesson, LessonCell cell, const QString& text) = 0;
    /// Runs right after "Blaster-Adresse" has been applied: the address of
    /// the FM synthesiser is resolved here, before timbre and envelope.
    /// `saved`: the file held an address (not just the default).
    virtual void synthAddressRead(bool saved) { (void)saved; }

    /// The present state of a field, in the same terms as setNumber.
    virtual int32_t number(SettingField field) const = 0;
    virtual QString text(SettingField field) const = 0;
    virtual QString lessonCell(int lesson, LessonCell cell) const = 0;

    /// Sections added after the designed ones: read after every designed key
    /// but "Wpm", written after every designed key.
    virtual void readAddedSections(const IniFile& ini) { (void)ini; }
    virtual void writeAddedSections(IniFile& ini) const { (void)ini; }
};

/// The values of section "Geben", read at their turn and applied later.
struct ScopeSettings {
    bool scope = true;          // "Scope" → ckbOszi
    bool scale = false;         // "Scale" → ckbSkala
    int32_t zoomScope = 10;     // "ZoomScope" → spnZoomOszi
    int32_t zoomScale = 10;     // "ZoomScale" → spnZoomSkala, and spnSkala's maximum
    int32_t moveScale = 0;      // "MoveScale" → spnSkala
};

/// Speed, tone and rhythm as they were before the farewell changed them;
/// these are the values that are saved.
struct FarewellMemo {
    int32_t spnRatio = 50;
    int32_t spnStrLg = 300;
    int32_t spnZA = 300;
    int32_t spnWA = 700;
    int32_t spnTon = 666;
    int32_t spnBpm = 30;
};

/// Remembers the six values before the farewell is keyed.
FarewellMemo rememberBeforeFarewell(const SettingsTarget& window);

/// Reads and applies every key but those of "Geben" and "Wpm", one at a
/// time in file order. A missing key or a value that does not convert gives
/// the key's default. Returns the "Geben" values.
ScopeSettings readSettings(const IniFile& ini, SettingsTarget& window);
/// Applies the "Geben" values: ckbSkala and ckbOszi, the two zooms, then the
/// maximum and the value of spnSkala.
void applyScopeSettings(const ScopeSettings& scope, SettingsTarget& window);
/// Reads "Wpm" into rbtWpm, and the opposite into rbtBpm.
void readSpeedUnit(const IniFile& ini, SettingsTarget& window);

/// Writes every key, in writing order, from the window's present state and
/// the remembered values.
void writeSettings(IniFile& ini, const SettingsTarget& window, const FarewellMemo& memo);
/// Writes the settings into the file at `path`, keeping whatever else the
/// file holds, and saves it atomically (creating its folder if need be).
/// Returns false when the file could not be written; the previous file is
/// then unchanged. A file that is there but cannot be read is never written
/// (its contents would be lost), nor one that may not be written.
bool saveSettings(const QString& path, const SettingsTarget& window, const FarewellMemo& memo,
                  QString* error = nullptr, SaveError* cause = nullptr);

/// The message of a failed save, in the interface's language.
QString settingsSaveFailedMessage(const TextCatalogue& texts);
/// Shows that message in a box with an OK button and waits for it; `reason`
/// (why it failed, in the same language) below it.
void showSettingsSaveFailed(QWidget* parent, const TextCatalogue& texts, const QString& reason);
/// The one line said at start-up when the settings file at `path` is there
/// but could not be read, in the interface's language.
QString settingsUnreadableMessage(const TextCatalogue& texts, const QString& path);
/// Shows that line in a box with an OK button; the start-up goes on.
void showSettingsUnreadable(QWidget* parent, const TextCatalogue& texts, const QString& path);

// ---- the key table, as data ---------------------------------------------------

enum class SettingKind : uint8_t {
    Integer,        ///< signed decimal
    Speed,          ///< integer into spnBpm, then spnWPM := (spnBpm × 10 + 25) div 50
    Boolean,        ///< 0 or 1
    CheckBoxState,  ///< 0, 1 or 2; any other value read changes nothing
    String,         ///< text, at most 255 characters
    BitSet,         ///< integer; bit k ticks the box `field` + k (five boxes)
    HexAddress,     ///< "$" and three upper-case hexadecimal digits
    Timbre,         ///< 1..4 select rbtTon1..rbtTon4; any other value changes nothing
    LessonCells,    ///< "Lektion<n>Bu/Zi/SZ" for n = 1..18; a value read is cut to 3 characters
    SpeedUnit,      ///< Boolean into rbtWpm; rbtBpm the opposite
};

struct SettingKey {
    const char16_t* section;
    const char16_t* key;        ///< for LessonCells: the prefix "Lektion"
    SettingKind kind;
    SettingField field;
    int32_t defaultValue;       ///< numbers; for a Boolean 0 or 1
    const char16_t* defaultText = nullptr;  ///< strings
    bool defaultIsPresentState = false;     ///< the default is what the control shows now
    bool deferred = false;                  ///< read with the others, applied by applyScopeSettings
};

/// Every key in reading order. The lesson keys are one row.
std::span<const SettingKey> settingKeys();

/// Section and key of each write, in writing order; the lesson keys as one
/// entry with the key "Lektion".
struct SettingWrite {
    const char16_t* section;
    const char16_t* key;
};
std::span<const SettingWrite> settingWrites();
