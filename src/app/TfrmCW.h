#pragma once
// The main window: a fixed column of controls on the right (help, tone,
// speed, the key picture, Start, Stop, Exit) and beside it a notebook of six
// pages chosen by a tab strip at the bottom. The window owns every control
// and the Morse engine; the controls hold the settings.
//
// Controls keep their designed names. Every control that takes texts carries
// its text number (its Tag); applyTexts() walks them in creation order and
// sets captions and hints by kind.

#include "engine/MorseEngine.h"
#include "practice/CheckLogBuffer.h"
#include "practice/CopySession.h"
#include "practice/LessonTable.h"
#include "practice/PracticeRun.h"
#include "practice/RunBookkeeping.h"
#include "app/RunFocus.h"
#include "app/TextCatalogue.h"
#include "app/TickErrorDisplay.h"
#include "app/TfrmCwSplash.h"
#include "platform/PortBus.h"
#include "platform/audio/BandConditions.h"
#include "platform/audio/RendererSettings.h"
#include "platform/TimerService.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class ShownLineCounter;
class QFileDialog;
class QPrintDialog;
class QPrinter;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QStackedWidget;
class QTabBar;
class HelpWindow;
class KeyedRun;
class Oscillogram;
class SendMode;
class SendingPage;
class IniFile;
class KeyInputHub;
class KeyInputs;
class CopyPanel;
class Announcer;
class RunRecorder;
class TBevel;
class TfrmBand;
class TfrmDlg;
class TfrmFist;
class TKeyPicture;
class TPanel;
class TSpinButtonFast;
class TSpinSliderEdit;
enum class TextFileEncoding;

class TfrmCW : public QWidget, public SequencerHost {
    Q_OBJECT

public:
    /// How a control takes its texts when the captions are applied.
    enum class TextKind {
        Caption,    ///< label, panel, button, radio button, check box, group box: caption and hint
        HintOnly,   ///< memo, spin edit, scroll bar: hint only
        TabStrip,   ///< hint, and tab k takes text Tag + k
        None,       ///< carries a Tag for another purpose (the character-set combo boxes)
    };
    struct TaggedControl {
        QWidget* control;
        uint16_t tag;
        TextKind kind;
    };

    /// Loads the text numbered `number` in the current language.
    using TextLoader = std::function<QString(uint16_t number)>;

    TfrmCW(TimerService& timers, PortBus& bus, QWidget* parent = nullptr);
    ~TfrmCW() override;

    MorseEngine& engine() { return engine_; }
    TimerService& timers() { return timers_; }
    /// Where every key input meets: send mode listens to its keyEdge
    /// (TfrmCWKeyInputs.cpp).
    KeyInputHub& keyInputHub();
    KeyInputs& keyInputs() { return *keyInputs_; }
    /// The key-input chooser on the page "Geben": the adapter, the dialog
    /// for keyboard key and serial port, and the state of the adapter.
    void cmbTasteChange();
    void btnTasteClick();
    /// Rewrites the chooser's items, the state line and the note on what
    /// the key is on in the current language.
    void ShowKeyInputState();
    /// The note under the template: what the key is on, and that the
    /// keyboard key and the mouse key too while an adapter is chosen.
    QString keyConnectionNote() const;
    /// True while send mode shows that its recording is full (in the note's place).
    bool sendModeShowsNotice() const;
    /// The settings file's section "Taste", read at start-up and written at a saving exit.
    void readKeyInputSection(const IniFile& ini);
    void writeKeyInputSection(IniFile& ini) const;

    // ---- page "Geben": send mode, oscillogram, playback (TfrmCWSending.cpp) ----
    void btnStartGebenClick();
    void btnEndGebenClick();
    void btnPlaybackGebenClick();
    void PlayKeyedRun();
    /// Send mode and playback start only when no practice run is running or
    /// paused and no listen button plays.
    bool noRunOrListening() const;
    /// Shows the fist of the keyed run (so far, while send mode is on).
    void btnFistGebenClick();
    /// Plays the decoded text of the keyed run, keyed by the machine at the
    /// speed measured with ideal timing; a second click stops it.
    void btnIdealGebenClick();
    /// Words the fist view anew in the current language, if it is open.
    void retranslateFistView();
    /// The fist view, created on first use.
    TfrmFist* fistView();
    void spnSkalaChange();
    void ckbSkalaClick();
    void spnZoomSkalaChange();
    void spnZoomOsziChange();
    void spfOsziUpClick();
    void spfOsziDownClick();
    /// Measurement: `button` picks the element under column `x`.
    void pbxOsziMouseDown(Qt::MouseButton button, int x);
    /// A key edge from the key inputs, with the time it happened.
    void sendModeKeyEdge(bool down, TimeMs atMs);
    SendMode& sendMode();
    const KeyedRun& keyedRun() const;
    Oscillogram& oscillogram();
    /// Switches the sound's immediate writes for the sidetone of send mode
    /// (the program sets it to the emulated PC's; tests may watch it).
    std::function<void(bool on)> immediateSoundWrites;
    /// The sound renderer's settings (section "Klang"), sent to the emulated
    /// PC's sound at once and written back at a saving exit.
    void applyRendererSettings(const RendererSettings& settings);
    const RendererSettings& rendererSettings() const { return rendererSettings_; }

    /// Every control with a Tag, in creation order.
    const std::vector<TaggedControl>& taggedControls() const { return tagged_; }
    /// Sets caption and hint of every tagged control from `load` (the rules
    /// by kind; hints are text Tag + 20000).
    void applyTexts(const TextLoader& load);
    /// The text numbered `number` in the current language.
    QString LoadText(uint16_t number) const { return texts.LoadText(number); }
    /// What the oscillogram holds, in words, for a screen reader.
    void describeOscillogram();

    // ---- what a screen reader says as it happens (TfrmCWAccessibility.cpp) ----
    /// Says every announcement of the window.
    Announcer* announcer = nullptr;
    void announceRunStart();
    /// With the counts the window shows; `stopped`: ended by Stop.
    void announceRunEnd(bool stopped);
    /// With the template, spelled.
    void announceSendModeStart();
    void announceSendModeEnd(size_t decodedCharacters);
    void announceDecodedCharacter(uint8_t code);
    /// An error the window shows in one of its own fields.
    void announceError(const QString& text);

    // ---- page change --------------------------------------------------
    /// Page-leaving and page-entering work before the tab `newTab` is shown.
    void tabTabSetChange(int newTab, bool& allowChange);
    void tabTabSetChange(int newTab) { bool allow = true; tabTabSetChange(newTab, allow); }
    /// The notebook follows the selected tab.
    void tabTabSetClick();
    /// Focus and button states of the page now shown.
    void nbkNotebookPageChanged();

    // ---- speed and rhythm ---------------------------------------------
    void spnBpmChange();
    void spnWPMChange();
    void spnDeltaWpMChange();
    void ckbDeltaTempoClick();
    /// The change handler of all four rhythm spins.
    void spnRatioChange();
    /// Speed presets; also the double-click of spnWPM.
    void spnBpmDblClick();
    void spnRatioDblClick();
    void spnStrLgDblClick();
    void spnZADblClick();
    void spnWADblClick();
    void btnResetRhythmClick();
    void ckbLerngerechtClick();
    /// Both rbtBpm and rbtWpm.
    void rbtWpmClick();

    // ---- tone ----------------------------------------------------------
    void spnTonChange();
    void spnTonDblClick();
    void ckbBlasterClick();
    void btnSBAdrClick();
    void btnKlangClick();
    /// Both rbtSB0 and rbtSB8: the register port at the base or base + 8.
    void rbtSB0Click();
    void spnAttackChange();
    void spnReleaseChange();
    void spnLautstaerkeChange();
    void rbtTon1Click();
    void rbtTon2Click();
    void rbtTon3Click();
    void rbtTon4Click();
    /// The selected timbre, 1..4.
    int selectedTimbre() const;
    /// The sound controls' values, as the tone output prepares from them.
    ToneSettings toneSettings();

    // ---- character table ---------------------------------------------------
    /// The umlauts keyed as their own codes (ticked) or as AE, OE, UE; the
    /// word list is rebuilt before the next plain-text run.
    void ckbUmlauteClick();

    // ---- practice runs (TfrmCWPractice.cpp) ------------------------------------
    /// Start, Pause and Continue.
    void btnStartClick();
    /// Stop.
    void btnFertigClick();
    void spnGruppenZahlDblClick();
    void ckbMitlesenClick();
    void spnDeltaBpmChange();
    void spnDeltaSekChange();
    void spnDeltaBpmDblClick();
    void spnDeltaSekDblClick();
    /// The radio buttons of the practice mode store the mode at once.
    void rbtDateiClick();
    void rbtKlartextClick();
    void rbtGruppenClick();
    void rbtGrpEinfachClick();
    void rbtZufallsKlartextClick();
    void rbtPseudorufzeichenClick();
    /// The set radio buttons and the share.
    void rbtMenge1Click();
    void rbtMenge2Click();
    void rbtGetrenntClick();
    void rbtGemischtClick();
    void spnAnteilDblClick();
    /// The character pools from the fields and check boxes, then the set selection.
    void BuildCharacterPools();
    void UpdateSetSelection();
    /// The word list from the editor text, the pools and the filter options.
    void BuildWordList();
    /// One character-set field left or dropped down.
    void CommitPoolField(QComboBox* field);
    void RememberPoolFields();
    void btnVorgabeClick();
    /// All ten set check boxes.
    void ckbBu1Click();
    void spnLektChange();
    void rbtLektBisClick();
    void rbtAlleClick();
    void ApplyLesson(int lesson);
    /// A listen button pressed (index 0..4) and any release of the mouse.
    void btnChr1MouseDown(int index);
    void gpbInfoMouseUp();
    /// The fields and check boxes of the page "Zeichenvorrat".
    PoolFields poolFields() const;
    void setPoolFields(const PoolFields& fields);
    /// The bookkeeping of the run (counts, read-along, the check log).
    RunBookkeeping& bookkeeping();

    /// The file dialog of file runs: the chosen file becomes the practice file.
    void btnOpenClick();

    /// The seed of the next run's random generator; 0 seeds it from the clock.
    uint64_t nextRunSeed = 0;
    /// Draws of the set selection (seeded with each run).
    RunRandom setRandom;
    CharacterPools pools;
    SetSelection setSelection;
    std::vector<std::string> wordList;
    /// The path of the practice file of file runs.
    QString practiceFileName;
    /// The new characters of the lesson, for the listen buttons.
    std::string newCharacters = "     ";
    /// Set while a listen button's character sounds; any mouse release clears it.
    bool listenHold = false;
    /// True while a listen button plays (Start is ignored meanwhile).
    bool listenPlaying = false;
    /// Suppresses the edited marker while defaults or a lesson are applied.
    bool applyingDefaults = false;
    /// 1 after rbtAlle, 0 after a lesson choice.
    bool allCharacters = true;
    /// The one-line notice of a file run that could not read its file to the end.
    QLabel* lblRunNotice = nullptr;
    /// Opens the text of a file run; unset, the file itself (tests give a
    /// source that fails part-way).
    std::function<std::unique_ptr<PracticeTextSource>(const QString& path)> openPracticeFile;

    // ---- check log page (CheckLogPage.cpp) ------------------------------------
    /// Copies the check log into memKontrolle and scrolls to its end.
    void ShowCheckLog();
    /// The hint over a "¿" of the shown log that send mode could not read:
    /// the pattern keyed there, and the character's place in `area`. Empty
    /// when `viewportPos` is over no such "¿".
    QString checkLogMarkTipAt(QPoint viewportPos, QRect* area = nullptr) const;
    /// Shows that hint over the field.
    void connectCheckLogMarkTips();
    /// Refreshes the shown log once the character being keyed is complete.
    void btnAktualClick();
    /// Print and Save of the check page and the editor: the text of the page shown.
    void btnKontrDruckClick();
    void btnKontrSpeichClick();
    /// The save and print dialogs and the printer they use.
    QFileDialog* dlgSave();
    QPrintDialog* dlgPrint();
    QPrinter* printer();

    // ---- editor page (EditorPage.cpp) ------------------------------------------
    /// Every change of the editor text: marks, buttons, a run stops, line count.
    void memEditChange();
    void btnEdiLadenClick();
    void btnEdiLoeschClick();
    void btnEdiAnpassClick();
    void btnEdiAbbruchClick();
    /// The editor's copies of the plain-text options set the main page's.
    void rbtEdiNormalClick();
    void rbtEdiZufallClick();
    void ckbEdiFilterClick();
    /// The open dialog of the file mode and the editor.
    QFileDialog* dlgOpen();
    /// Set by btnEdiAbbruch; the loading and adjusting loops look at it once a line.
    bool editorCancelMark = false;

    // ---- plain-text options (PlainTextOptions.cpp) -----------------------------
    void scrWortChange();
    void ckbFilterClick();
    void ckbFilterSortClick();
    /// The editor's lines as the field shows them, in Windows-1252.
    std::vector<std::string> editorLines() const;

    // ---- SequencerHost ---------------------------------------------------
    void RecomputeTiming() override;
    int16_t toneSpinValue() const override;
    void FinishRun() override;
    void AccountSentCharacter() override;
    void QuitDuringRun() override;

    /// The rhythm spins and "lerngerecht" as the timing computation reads them.
    RhythmSettings rhythmSettings();

    // ---- layout ----------------------------------------------------------
    /// The key picture, then the panel centred (maximised) or the window
    /// fitted around it and centred on the screen.
    void FormResize();
    /// Copies the released key into the visible picture.
    void FormPaint();

    // ---- frame (TfrmCWFrame.cpp) -------------------------------------------
    /// The process environment as "NAME=value" entries, where the sound
    /// card's address is looked up ("BLASTER"). Tests set their own.
    std::vector<std::string> environmentEntries;
    /// Start-up: the DSP base from the synthesiser base, the "BLASTER"
    /// variable's address if it gives one, then the synthesiser base (a
    /// saved one stays unless the variable names the card); the address
    /// button shows the result.
    void settleCardAddress(bool addressSaved = false);

    /// The start-up sequence once the window is built: the settings file at
    /// `settingsPath`, the synthesiser and the card detection, the language.
    void FormCreate(const QString& settingsPath);
    /// The way out: confirmation, farewell, saving. True when the window may
    /// close. Runs for every attempt to close the window.
    bool FormCloseQuery();
    /// Keys "73 gb" at 120 BpM, 777 Hz, norm rhythm. False when a stop or the
    /// closing of the window ended it early.
    bool Farewell();
    void btnExitClick();
    void btnHelpClick();
    void btnAboutClick();
    void ckbHintClick();
    /// Both rbtEnglisch and rbtDeutsch.
    void rbtEnglischClick();
    /// Locks the window for a run, the farewell, send mode and playback.
    void LockRunControls();
    /// Where the keyboard focus goes back to when the window is unlocked.
    RunFocus runFocus;
    /// Shows a splash window for three seconds (program start, About).
    void showSplash();

    /// The exit confirmation; the window creates it on first use.
    TfrmDlg* frmDlg();
    HelpWindow* helpWindow();

    /// Where the settings are read from and written to.
    QString settingsPath;
    /// Shows what escapes a tick handler of the window's timers, once per
    /// kind of error.
    TickErrorDisplay tickErrors{this};
    /// The settings file was there at start-up but could not be read: it is
    /// never written over.
    bool settingsUnreadable = false;
    /// The ready and splash-visible marks.
    FrameMarks frameMarks;
    /// From the settings file: start maximised (1) or in the designed size.
    bool startMaximised = true;
    /// Whether hints show (ckbHint).
    bool showHints = true;
    /// The elapsed run time when the run was paused, a fraction of a day.
    double elapsedAtPause = 0.0;
    /// Set once a file run has opened its file (the practice file is closed
    /// at exit otherwise).
    bool fileRunStarted = false;

    // ---- state -------------------------------------------------------------
    /// Every caption and hint, by number, and the language shown.
    TextCatalogue texts;
    bool timingUpdateInProgress = false;
    bool wpmMode = false;
    /// Set while settings or language texts are being applied.
    bool loadingSettings = false;
    RunState runState = RunState::Idle;
    PracticeMode practiceMode = PracticeMode::CharacterGroups;
    /// Set on entering the page "Zeichenvorrat", acted on at the next tab change.
    bool poolsRebuildMark = false;
    /// Set by every change of the editor text.
    bool editorChangedMark = false;
    /// The word list must be rebuilt before the next plain-text run.
    bool wordListStale = false;
    /// Everything keyed and decoded since program start, for the check page.
    CheckLogBuffer checkLog;
    /// The texts of the character-set fields when the page was last entered,
    /// by the fields' Tag (1..5; index 0 unused).
    std::array<QString, 6> characterSetReference;

    /// The course of lessons; the settings file keeps its cells.
    LessonTable lessonTable;

    /// The page names of the notebook, by index.
    static const std::array<const char*, 6> kPageNames;

    // ---- typed copy (TfrmCWCopy.cpp) ------------------------------------------
    /// The typed copy's scoring, statistics and weighting.
    CopySession& copySession();
    /// The tee in front of the sound output that records a run; set by the
    /// program's entry (none in most tests: then no run can be saved).
    RunRecorder* runRecorder = nullptr;
    /// The folder the WAV dialog opened last; kept in the settings file.
    QString wavFolder;
    /// Shows the copy panel in place of the check log, or the log again.
    void btnCopyClick();
    /// Saves the last run as a WAV file; `chosenPath` skips the dialog (tests).
    void btnSaveWavClick(const QString& chosenPath = QString());
    /// A practice run starts and ends (the Start handler).
    void copyRunStarts();
    void copyRunEnds();
    /// Entering the check page with the copy panel shown: the copy field
    /// takes the focus the check log would take.
    void copyPageEntry();
    /// The section "Abschrift" of the settings file.
    void readCopySettings(const class IniFile& ini);
    void writeCopySettings(class IniFile& ini) const;
    CopyPanel* pnlCopy = nullptr;
    QPushButton* btnCopy = nullptr;

    // ---- band conditions (TfrmCWBand.cpp) ---------------------------------------
    /// The noise, fading, other stations and static the next practice run
    /// is heard through; kept in the settings file's section "Bandbedingungen".
    const BandConditions& bandConditions() const { return bandConditions_; }
    /// Takes `conditions` for the runs from the next Start on; the band
    /// button shows which ready-made choice they are.
    void applyBandConditions(const BandConditions& conditions);
    /// Opens the band dialog with the present conditions; its OK takes the
    /// dialog's, Cancel keeps them.
    void btnBandClick();
    /// The band dialog, created on first use.
    TfrmBand* bandDialog();
    /// The band button's caption and spoken name in the current language.
    void ShowBandState();
    QLabel* lblBand = nullptr;
    QPushButton* btnBand = nullptr;

    // ---- the window's controls ---------------------------------------------
    TPanel* pnlGesamt = nullptr;
    TPanel* pnlBedienContainer = nullptr;
    TPanel* pnlNotebookContainer = nullptr;
    QStackedWidget* nbkNotebook = nullptr;
    QTabBar* tabTabSet = nullptr;
    QLabel* Image2 = nullptr;

    // control column
    QPushButton* btnHelp = nullptr;
    QPushButton* btnAbout = nullptr;
    QLabel* lblTon = nullptr;
    TSpinSliderEdit* spnTon = nullptr;
    TBevel* bvlTempo1 = nullptr;
    QLabel* lblBpm = nullptr;
    QLabel* lblBpmWpm = nullptr;
    TSpinSliderEdit* spnBpm = nullptr;
    TSpinSliderEdit* spnWPM = nullptr;
    QCheckBox* ckbDeltaTempo = nullptr;
    TSpinSliderEdit* spnDeltaBpm = nullptr;
    TSpinSliderEdit* spnDeltaWpM = nullptr;
    QLabel* lblSekunden = nullptr;
    TSpinSliderEdit* spnDeltaSek = nullptr;
    TBevel* bvlTempo2 = nullptr;
    TPanel* Panel1 = nullptr;
    TKeyPicture* Image1 = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnFertig = nullptr;
    QPushButton* btnExit = nullptr;

    // page 0 "Hauptseite"
    QGroupBox* gpbLevel = nullptr;
    TPanel* pnlGruppenLektArt = nullptr;
    QRadioButton* rbtAlle = nullptr;
    QLabel* lblE = nullptr;
    QRadioButton* rbtLektBis = nullptr;
    TSpinSliderEdit* spnLekt = nullptr;
    QLabel* Label16 = nullptr;
    QRadioButton* rbtLektNeu = nullptr;
    QLabel* imgLautsprecher = nullptr;
    QLabel* lblChr = nullptr;
    QPushButton* btnChr1 = nullptr;
    QPushButton* btnChr2 = nullptr;
    QPushButton* btnChr3 = nullptr;
    QPushButton* btnChr4 = nullptr;
    QPushButton* btnChr5 = nullptr;
    QGroupBox* gpbBetriebsart = nullptr;
    QRadioButton* rbtGruppen = nullptr;
    TPanel* Panel2 = nullptr;
    QRadioButton* rbtMenge1 = nullptr;
    QRadioButton* rbtMenge2 = nullptr;
    QRadioButton* rbtGetrennt = nullptr;
    QRadioButton* rbtGemischt = nullptr;
    QLabel* lblAnteil = nullptr;
    TSpinSliderEdit* spnAnteil = nullptr;
    QLabel* lblProz = nullptr;
    QRadioButton* rbtGrpEinfach = nullptr;
    QRadioButton* rbtPseudorufzeichen = nullptr;
    QRadioButton* rbtKlartext = nullptr;
    QLabel* lblWortNummer = nullptr;
    QScrollBar* scrWort = nullptr;
    QLabel* lblWort = nullptr;
    TPanel* pnlKlartext = nullptr;
    QRadioButton* rbtNormal = nullptr;
    QRadioButton* rbtZufallsKlartext = nullptr;
    QCheckBox* ckbFilter = nullptr;
    QRadioButton* rbtDatei = nullptr;
    TPanel* pnlDateiName = nullptr;
    QPushButton* btnOpen = nullptr;
    TBevel* bvlBetriebsart = nullptr;
    QLabel* lblGruppen = nullptr;
    TSpinSliderEdit* spnGruppenZahl = nullptr;
    QGroupBox* gpbInfo = nullptr;
    QCheckBox* ckbMitlesen = nullptr;
    TPanel* pnlOutput = nullptr;
    QLabel* lblZeichenCpt = nullptr;
    QLabel* lblGruppenCpt = nullptr;
    QLabel* lblBpmZeitCpt = nullptr;
    QLabel* lblBpmSollCpt = nullptr;
    QLabel* lblBpmIstCpt = nullptr;
    QLabel* lblZeichenZahl = nullptr;
    QLabel* lblGruppenZahl = nullptr;
    QLabel* lblZeit = nullptr;
    QLabel* lblBpmSoll = nullptr;
    QLabel* lblBpmIst = nullptr;
    QLabel* lblLernZeichen = nullptr;
    QGroupBox* gpbRhythmus = nullptr;
    QLabel* lblRatio = nullptr;
    TSpinSliderEdit* spnRatio = nullptr;
    QLabel* lblStr = nullptr;
    TSpinSliderEdit* spnStrLg = nullptr;
    QLabel* lblZA = nullptr;
    TSpinSliderEdit* spnZA = nullptr;
    QLabel* lblWA = nullptr;
    TSpinSliderEdit* spnWA = nullptr;
    QCheckBox* ckbLerngerecht = nullptr;
    QPushButton* btnResetRhythm = nullptr;

    // page 1 "Kontrolle"
    QPlainTextEdit* memKontrolle = nullptr;
    QPushButton* btnKontrSpeich = nullptr;
    QPushButton* btnKontrDruck = nullptr;
    QPushButton* btnAktual = nullptr;

    // page 2 "Editor"
    QPlainTextEdit* memEdit = nullptr;
    QPushButton* btnEdiLaden = nullptr;
    QPushButton* btnEdiLoesch = nullptr;
    QPushButton* btnEdiAnpass = nullptr;
    QPushButton* btnEdiSpeich = nullptr;
    QPushButton* btnEdiDruck = nullptr;
    QPushButton* btnEdiAbbruch = nullptr;
    TPanel* pnlEdiMode = nullptr;
    QRadioButton* rbtEdiNormal = nullptr;
    QRadioButton* rbtEdiZufall = nullptr;
    QCheckBox* ckbEdiFilter = nullptr;
    QLabel* lblQRX = nullptr;
    QLabel* lblZlZahl = nullptr;
    QLabel* lblZlZl = nullptr;

    // page 3 "Zeichenvorrat"
    QGroupBox* gpbZVBu = nullptr;
    QComboBox* cmbBu = nullptr;
    QGroupBox* gpbUml = nullptr;
    QComboBox* cmbUml = nullptr;
    QGroupBox* gpbZi = nullptr;
    QComboBox* cmbZi = nullptr;
    QGroupBox* gpbSatzZ = nullptr;
    QComboBox* cmbSatzZ = nullptr;
    QGroupBox* gpbSonderZ = nullptr;
    QComboBox* cmbSonderZ = nullptr;
    QLabel* Label2 = nullptr;
    QGroupBox* gpmZV1 = nullptr;
    QCheckBox* ckbBu1 = nullptr;
    QCheckBox* ckbUml1 = nullptr;
    QCheckBox* ckbZi1 = nullptr;
    QCheckBox* ckbSatzZ1 = nullptr;
    QCheckBox* ckbSonder1 = nullptr;
    QGroupBox* gpbZV2 = nullptr;
    QCheckBox* ckbBu2 = nullptr;
    QCheckBox* ckbUml2 = nullptr;
    QCheckBox* ckbZi2 = nullptr;
    QCheckBox* ckbSatzZ2 = nullptr;
    QCheckBox* ckbSonder2 = nullptr;
    QPushButton* btnVorgabe = nullptr;

    // page 4 "Geben"
    QCheckBox* ckbOszi = nullptr;
    QLabel* lblZoomOszi = nullptr;
    TSpinSliderEdit* spnZoomOszi = nullptr;
    TPanel* pnlOszi = nullptr;
    QWidget* pbxOszi = nullptr;
    QLabel* lblZoomSkala = nullptr;
    TSpinSliderEdit* spnZoomSkala = nullptr;
    QLabel* Label10 = nullptr;
    TSpinSliderEdit* spnSkala = nullptr;
    QCheckBox* ckbSkala = nullptr;
    TSpinButtonFast* spfOszi = nullptr;
    TPanel* pnlGebeWerte = nullptr;
    QLabel* lblEle1 = nullptr;
    QLabel* lblEle2 = nullptr;
    QLabel* lblGebeRatio = nullptr;
    QLabel* lblEleWert1 = nullptr;
    QLabel* lblEleWert2 = nullptr;
    QLabel* lblGebeRatioWert = nullptr;
    QLabel* lblGebeBpm = nullptr;
    QLabel* lblGebeBpmWert = nullptr;
    QLabel* lblGebeZeichen = nullptr;
    TPanel* pnlGebeZeichen = nullptr;
    TPanel* pnlGebeText = nullptr;
    QWidget* pbxGebeText = nullptr;
    QGroupBox* gpbVorlage = nullptr;
    QLabel* lblVorlage = nullptr;
    QLabel* lblGebeWarnung = nullptr;
    QLabel* imgHell = nullptr;
    QLabel* imgDunkel = nullptr;
    QPushButton* btnStartGeben = nullptr;
    QPushButton* btnPlaybackGeben = nullptr;
    QPushButton* btnFistGeben = nullptr;
    QPushButton* btnIdealGeben = nullptr;
    QPushButton* btnEndGeben = nullptr;
    QComboBox* cmbTaste = nullptr;
    QPushButton* btnTaste = nullptr;
    QLabel* lblTasteZustand = nullptr;

    // page 5 "Einstellungen"
    QLabel* lblEinstell = nullptr;
    QCheckBox* ckbSaveOnExit = nullptr;
    QLabel* lblSaveOnExit = nullptr;
    QCheckBox* ckbHint = nullptr;
    QLabel* lblBubble = nullptr;
    QCheckBox* ckbFilterSort = nullptr;
    QLabel* lblFilterSort = nullptr;
    QCheckBox* ckbUmlaute = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QRadioButton* rbtBpm = nullptr;
    QRadioButton* rbtWpm = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QRadioButton* rbtEnglisch = nullptr;
    QRadioButton* rbtDeutsch = nullptr;
    TBevel* bvlBevel1 = nullptr;
    QLabel* lblBlaster = nullptr;
    QCheckBox* ckbBlaster = nullptr;
    QLabel* lblSBAdr = nullptr;
    QPushButton* btnSBAdr = nullptr;
    /// Opens the choice of the FM emulator and of soft speaker edges.
    QPushButton* btnKlang = nullptr;
    QRadioButton* rbtSB0 = nullptr;
    QRadioButton* rbtSB8 = nullptr;
    QGroupBox* gbpKlangfarbe = nullptr;
    QRadioButton* rbtTon1 = nullptr;
    QRadioButton* rbtTon2 = nullptr;
    QRadioButton* rbtTon3 = nullptr;
    QRadioButton* rbtTon4 = nullptr;
    QGroupBox* gpbHuellkurve = nullptr;
    QLabel* lblAttack = nullptr;
    TSpinSliderEdit* spnAttack = nullptr;
    QLabel* lblRelease = nullptr;
    TSpinSliderEdit* spnRelease = nullptr;
    QLabel* lblLautstaerke = nullptr;
    TSpinSliderEdit* spnLautstaerke = nullptr;

    /// The five listen buttons, btnChr1..btnChr5.
    std::array<QPushButton*, 5> btnChr() const { return {btnChr1, btnChr2, btnChr3, btnChr4, btnChr5}; }
    /// The width a control that sizes itself to its caption takes.
    static int autoWidth(const QWidget* control);

    /// Every spin-slider edit of the window.
    std::vector<TSpinSliderEdit*> spinEdits() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Building the window (TfrmCWLayout.cpp).
    void createFrame();
    void createControlColumn();
    void createPageMain(QWidget* page);
    void createPageCheck(QWidget* page);
    void createPageEditor(QWidget* page);
    void createPageCharacterSet(QWidget* page);
    void createPageSend(QWidget* page);
    void createPagePreferences(QWidget* page);
    void connectHandlers();
    /// Send mode, the oscillogram and playback wired to the page (TfrmCWSending.cpp).
    void createSendingPage();
    /// The key inputs and their chooser on the page "Geben" (TfrmCWKeyInputs.cpp).
    void createKeyInputs();
    /// Says that the chosen key adapter cannot be opened or went away.
    void announceKeyInputTrouble();
    QString keyInputTroubleSaid_;
    /// Help, About, hints and the language buttons (TfrmCWFrame.cpp).
    void connectFrameHandlers();
    /// The way of the Tab key through the pages (TfrmCWTabOrder.cpp).
    void applyTabOrder();

    /// Records a control's Tag (creation order) and stores it on the control.
    void setTag(QWidget* control, uint16_t tag, TextKind kind);

    // Control factories: name, place (a width or height below 0 sizes the
    // control to its caption), Tag (0: none) or a literal caption.
    QLabel* makeLabel(QWidget* parent, const char* name, int x, int y, uint16_t tag,
                      const char* literal = nullptr, int w = -1, int h = -1);
    QPushButton* makeButton(QWidget* parent, const char* name, int x, int y, int w, int h,
                            uint16_t tag, const char* literal = nullptr);
    QRadioButton* makeRadio(QWidget* parent, const char* name, int x, int y, uint16_t tag,
                            const char* literal = nullptr, int h = 17, int w = -1);
    QCheckBox* makeCheck(QWidget* parent, const char* name, int x, int y, uint16_t tag,
                         int w = -1, int h = 17);
    QGroupBox* makeGroup(QWidget* parent, const char* name, int x, int y, int w, int h, uint16_t tag);
    TPanel* makePanel(QWidget* parent, const char* name, int x, int y, int w, int h,
                      int outer, int inner, uint16_t tag = 0);
    struct SpinDesign {
        int32_t minValue, maxValue, increment, value, maxLength, sliderSpeed;
    };
    TSpinSliderEdit* makeSpin(QWidget* parent, const char* name, int x, int y, int w, int h,
                              uint16_t tag, SpinDesign design);
    /// A label placed so that its right edge stays at `rightX`.
    QLabel* makeLabelRightAt(QWidget* parent, const char* name, int rightX, int y, uint16_t tag);

    /// The speed shown in the current unit.
    int32_t shownSpeed(int32_t bpm) const;
    void selectTimbre(int timbre);
    /// Converts the number a speed label shows to WpM or back to BpM.
    void convertSpeedLabel(QLabel* label, bool toWpm);

    /// Handlers of the practice controls (TfrmCWPractice.cpp).
    void connectPracticeHandlers();

    // The check log and editor pages (CheckLogPage.cpp, EditorPage.cpp).
    void checkLogPageEntry();
    /// The "¿" shown in memKontrolle that send mode could not read: their
    /// places in the field and the patterns keyed there.
    std::vector<std::pair<int, std::string>> checkLogMarks_;
    void markUnreadableCharacters(const std::string& shownText);
    /// Print and Save of the check page: enabled when the shown log holds a line.
    void checkLogButtonsFollowTheField();
    /// Shows the log anew, Print and Save following it.
    void refreshCheckLog();
    void editorPageEntry();
    void connectTextHandlers();
    /// Clear, Adjust, Save and Print of the editor: enabled when it holds a line.
    void setEditorButtons(size_t lineCount);
    void showLineCount(qint64 count);
    size_t editorLineCount();
    /// Replaces the editor's text by `lines`, pumping messages as it goes.
    void replaceEditorText(const QStringList& lines);
    /// Runs a save dialog for the text of `field` and saves it.
    void saveFieldText(QPlainTextEdit* field);
    /// How a text is to be saved: in Windows-1252 when it holds nothing
    /// else; otherwise as the user chooses (nothing: cancelled).
    std::optional<TextFileEncoding> askTextFileEncoding(const QStringList& lines);
    void showTextSaveFailed(const QString& path, const QString& reason, bool olderFile);
    QFileDialog* dlgOpen_ = nullptr;
    ShownLineCounter* editorLineCounter_ = nullptr;   // made at the first change of the editor
    QFileDialog* dlgSave_ = nullptr;
    QPrintDialog* dlgPrint_ = nullptr;
    std::shared_ptr<QPrinter> printer_;

    TimerService& timers_;
    MorseEngine engine_;
    PortBus& bus_;
    RendererSettings rendererSettings_;
    KeyInputs* keyInputs_ = nullptr;   // a child of the window
    std::unique_ptr<RunDisplay> runDisplay_;
    std::unique_ptr<RunBookkeeping> bookkeeping_;
    struct SendingPageDeleter {
        void operator()(SendingPage* page) const;
    };
    // Declared after the engine, so that it goes before it.
    std::unique_ptr<SendingPage, SendingPageDeleter> sendingPage_;
    std::unique_ptr<CopySession> copySession_;
    /// The check page's copy panel and its button (TfrmCWCopy.cpp).
    void createCopyPanel(QWidget* page);
    void copyTextsApplied();
    /// The names a screen reader says for the controls whose caption is on
    /// another control or that have none, in the language of `load`
    /// (TfrmCWAccessibility.cpp).
    void applyAccessibleNames(const TextLoader& load);
    TfrmDlg* frmDlg_ = nullptr;
    TfrmFist* fistView_ = nullptr;
    /// The band label and button in the rhythm box's free row.
    void createBandControls(QWidget* group);
    BandConditions bandConditions_;
    TfrmBand* bandDialog_ = nullptr;
    HelpWindow* helpWindow_ = nullptr;
    std::vector<TaggedControl> tagged_;
    bool inFormResize_ = false;
};
