#pragma once
// The practice run: from Start to its end, one character at a time from the
// chosen practice text, handed to the send sequencer. After every hand-over
// the character whose keying has just completed is accounted. A run ends when
// its duration has elapsed or its text is exhausted (then AR is keyed), by
// Stop, or when the program is closed.
//
// The run executes inside the Start handler: it waits for the sequencer in
// WaitForHandOver, which pumps the program's events, so Pause, Continue, Stop
// and the speed and set controls arrive nested inside it.

#include "engine/MorseEngine.h"
#include "practice/CharacterPool.h"
#include "practice/PracticeFile.h"
#include "practice/RunBookkeeping.h"
#include "practice/RunRandom.h"
#include "practice/WeakCharacters.h"

#include <cstdint>
#include <string>
#include <vector>

/// The kind of practice text, chosen from the "Betriebsart" radio buttons.
enum class PracticeMode : uint8_t {
    FileText = 0,
    PlainText = 1,
    CharacterGroups = 2,
    LetterGroups = 3,
    RandomPlainText = 4,
    PseudoCallsigns = 5,
};

/// What a run asks of the window (or of quillbox-cli) while it executes.
class RunControls {
public:
    virtual ~RunControls() = default;
    /// The run duration in seconds, read anew before every unit.
    virtual int32_t durationSeconds() = 0;
    /// The share of set 2 in percent, read at the end of every group.
    virtual int32_t shareOfSet2() = 0;
    /// The run really starts: Pause caption, Running, controls locked.
    virtual void runBegins() = 0;
    /// Rebuilds the character pools and the set selection (group and
    /// letter-group runs, after the controls are locked).
    virtual void rebuildPools() = 0;
};

/// How a run ended.
enum class RunEnd { Completed, Stopped, ReadError };

class PracticeRun {
public:
    /// 50 ms after Start the first tick begins the start signal.
    static constexpr uint16_t kFirstIntervalMs = SendSequencer::kRunStartIntervalMs;

    PracticeRun(MorseEngine& engine, RunBookkeeping& book, RunControls& controls, CharacterPools& pools,
                SetSelection& selection, RunRandom& random)
        : engine_(engine), st_(engine.state), book_(book), controls_(controls), pools_(pools),
          selection_(selection), random_(random) {}

    /// Group runs: five characters from set 1 or 2 with the error sign,
    /// five letters with vowels and consonants alternating, or callsigns.
    RunEnd runCharacterGroups();
    RunEnd runLetterGroups();
    RunEnd runPseudoCallsigns();
    /// The word list from word `startIndex` (0-based) on, in order or drawn
    /// at random with replacement from there to the last word.
    RunEnd runPlainText(const std::vector<std::string>& words, size_t startIndex);
    RunEnd runRandomPlainText(const std::vector<std::string>& words, size_t startIndex);
    /// A text file, byte by byte; blanks and line ends reach the key as one.
    RunEnd runFileText(PracticeTextSource& file);
    /// The run of `mode`: `words` and `startIndex` serve the two plain-text
    /// modes, `file` the file mode (none reads as an empty text).
    RunEnd runMode(PracticeMode mode, const std::vector<std::string>& words, size_t startIndex,
                   PracticeTextSource* file);

    /// The letters of letter groups, each as often as it is to be drawn
    /// (a letter-group run begins with a consonant; the toggle then runs on
    /// across the groups).
    static constexpr std::string_view kWeightedConsonants =
        "bbbbbcdddddfffffggggghhhhjkkkkklllllmmmmmnnnnnnnnppppppqrrrrrrsssssstttttttvvvvwwwwwwxzzzz";
    static constexpr std::string_view kWeightedVowels = "aeiouaeiouaeiouaeiouaeiouy";
    static const std::array<std::string_view, 27> kCallsignPatterns;

    /// "Weak characters first": character groups ask it for the place of
    /// the pool to draw (off, or none, is the designed draw).
    const WeakCharacterWeighting* weighting = nullptr;

private:
    /// Start of every mode that keys: controls locked, the sequencer started
    /// with the start signal.
    void begin(bool rebuildPools);
    /// Wait for the hand-over, clear charTaken, account. True on a stop.
    bool handOver();
    /// The loop goes on while the duration is greater than the elapsed time.
    bool durationLeft();
    /// The ending of the group modes: the closing space, AR, FinishRun.
    RunEnd endGroups();
    RunEnd endPlainText();
    RunEnd endFileText(bool readError);
    /// Accounts the last character and the space after it, then waits for
    /// the hand-over. True on a stop.
    bool accountLastAndWait();
    /// AR keyed completely, the group count shown, the run finished; returns
    /// `completed` unless a stop came first.
    RunEnd closeWithAR(RunEnd completed);
    /// The error repeat: the last word and the group up to the wrong
    /// character are sent again. True on a stop.
    bool errorRepeat();
    /// Sends one word and its space.
    bool sendWord(const std::string& word);

    MorseEngine& engine_;
    SequencerState& st_;
    RunBookkeeping& book_;
    RunControls& controls_;
    CharacterPools& pools_;
    SetSelection& selection_;
    RunRandom& random_;
};
