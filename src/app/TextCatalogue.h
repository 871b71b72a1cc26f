#pragma once
// The texts of the user interface, by number, and the language they are
// shown in.
//
// Every caption and hint of a control is loaded by number; the control's
// Tag property holds its base number N. German caption N, English caption
// N + 10000, German hint N + 20000, English hint N + 30000. The texts live in
// one data file, resources/texts/catalogue.txt, compiled into the program.
//
// The language switch is one algorithm over the main window: ApplyLanguage
// gives every control with a Tag its texts and calls back into the window for
// the few captions that are not plain catalogue texts (speed unit, read-along
// panel, lesson label, Start button). The window implements LanguageHost.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class QWidget;

class TextCatalogue {
public:
    static constexpr uint16_t kGerman = 0;
    static constexpr uint16_t kEnglish = 10000;
    static constexpr uint16_t kHintOffset = 20000;
    /// Longest text LoadText returns.
    static constexpr qsizetype kMaxTextLength = 255;
    /// Where the catalogue is compiled in.
    static const QString kResourcePath;

    /// The compiled-in catalogue. An empty catalogue (every text empty) if
    /// the resource is missing, which the tests rule out.
    TextCatalogue();

    /// A catalogue from the text of a catalogue file. Lines that cannot be
    /// read are left out and described in `errors`, when given.
    static TextCatalogue parse(const QByteArray& utf8, QStringList* errors = nullptr);

    /// The text of exactly this number; empty when there is none.
    QString text(uint16_t number) const { return texts_.value(number); }
    bool contains(uint16_t number) const { return texts_.contains(number); }
    /// Every number that has a text, ascending.
    std::vector<uint16_t> numbers() const;

    /// 0 for German, 10000 for English; from the settings file at start-up,
    /// then set by the language switch.
    uint16_t languageOffset = kGerman;
    /// True when languageOffset is above 0. Chooses the few texts that are not
    /// in the catalogue (exit dialog, read-along, lesson label).
    /// Set by ApplyLanguage.
    bool englishUi = false;

    /// The text numbered `number` + languageOffset (a 16-bit sum), at most
    /// 255 characters; empty when the catalogue has none.
    QString LoadText(int number) const;

private:
    explicit TextCatalogue(QHash<uint16_t, QString> texts) : texts_(std::move(texts)) {}

    QHash<uint16_t, QString> texts_;
};

/// The main window's side of the language switch.
class LanguageHost {
public:
    virtual ~LanguageHost() = default;

    /// Selects rbtEnglisch (English) or rbtDeutsch (German). Selecting a button
    /// that was not selected runs its click handler, rbtEnglischClick.
    virtual void selectLanguageButton(bool english) = 0;
    /// Whether rbtEnglisch is the selected one of the two.
    virtual bool englishButtonSelected() const = 0;
    /// The help pages F1 and the Help button show from now on.
    virtual void setHelpFile(const QString& helpFile) = 0;
    /// Every window of the program whose controls take texts; by default
    /// all top-level windows of the application.
    virtual QList<QWidget*> languageWindows() const;
    /// Sets the caption and hint of every control with a Tag. By default
    /// applyCatalogueTexts over languageWindows(); a window that keeps its
    /// own list of tagged controls may walk that instead, by the same rules.
    virtual void applyControlTexts(const TextCatalogue& texts);
    /// With the loading-settings mark set: rbtWpmClick, which loads the
    /// speed-unit captions in the new language.
    virtual void reloadSpeedUnitCaptions() = 0;
    /// ckbMitlesenClick: rewrites the read-along panel.
    virtual void reloadReadAlongPanel() = 0;
    /// spnLektChange: rewrites the lesson label and the listen buttons.
    virtual void reloadLessonCaptions() = 0;
    /// 0 idle, 1 running, 2 paused.
    virtual int runState() const = 0;
    /// The Start button (its Tag is 100), whose caption depends on the run state.
    virtual QWidget* startButton() const = 0;
    /// Selects rbtWpm (true) or rbtBpm, running its click handler.
    virtual void selectSpeedUnit(bool wordsPerMinute) = 0;
};

/// The help file for a language: the contents page of the compiled-in help.
QString helpFileFor(bool englishUi);

/// Sets the caption and hint of every control with a Tag, by its kind:
/// labels, buttons, radio buttons and check boxes get caption N and hint
/// N + 20000; group boxes their title and hint; memos, spin-slider edits,
/// their button strips and scroll bars only the hint; a tab strip its hint
/// and the captions N + 0 to N + 5 of its tabs. Combo boxes, pictures and the
/// fast spin button keep what they have. The roots themselves count too.
void applyCatalogueTexts(const QList<QWidget*>& roots, const TextCatalogue& texts);

/// Applies languageOffset to the whole interface: englishUi, the language
/// buttons, the help file, every control's texts, and the captions that
/// depend on the window's state.
void ApplyLanguage(TextCatalogue& texts, LanguageHost& host);
/// Loads or drops Qt's German texts for its own dialogs and standard buttons.
void ApplyQtStandardTexts(bool englishUi);

/// The click handler of rbtEnglisch and rbtDeutsch: switches the language
/// to the selected one, and the speed unit with it (English words per
/// minute, German letters per minute).
void rbtEnglischClick(TextCatalogue& texts, LanguageHost& host);
