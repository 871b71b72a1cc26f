#pragma once
// Typed copy across a program session: which text the last practice run
// sent, the scoring of a copy against it, the statistics file and the
// weighting of weak characters that follows it.
//
// The window tells it when a run starts and ends; everything else is asked
// by the copy panel.

#include "engine/MorseTable.h"
#include "practice/CharStats.h"
#include "practice/CheckLogBuffer.h"
#include "practice/CopyScore.h"
#include "practice/WeakCharacters.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

/// The text a run wrote into the check log: from `startIndex` (the write
/// index when the run started) to the write index now. A run that filled the
/// log and returned to its start (`wrappedAt`: the write index before the
/// character that made it return) gives its text up to there and then the
/// new text from the start. A run that returned twice has overwritten its
/// own beginning; its last 16 KB are what is left.
std::string CheckLogTextSince(const CheckLogBuffer& log, uint16_t startIndex,
                              std::optional<uint16_t> wrappedAt = std::nullopt);

class CopySession {
public:
    /// Opens the statistics file at `statsPath` (see CharStatsFile::load).
    explicit CopySession(const QString& statsPath);
    /// Opens another statistics file (the window learns where the settings
    /// live only at start-up). The weighting and sent text stay.
    void open(const QString& statsPath);

    CharStatsFile& statsFile() { return stats_; }
    const CharStats& stats() const { return stats_.stats(); }
    CharStatsFile::LoadOutcome loadOutcome() const { return loadOutcome_; }

    /// The weighting the group generators ask; on with "weak characters first".
    WeakCharacterWeighting& weighting() { return weighting_; }
    void setWeakFirst(bool on) { weighting_.on = on; }

    /// A practice run starts: the check log's write index now (after the run
    /// separator), the lesson practised (1..20, 0 for none) and the Morse
    /// table the run keys with, which its copy is scored by.
    void runStarted(const CheckLogBuffer& log, int lesson, const MorseTables& keying);
    /// The run's characters are being recorded; call after each one so that
    /// a return of the log to its start is noticed.
    void characterLogged(const CheckLogBuffer& log);
    /// The run ended: its text is taken from the log.
    void runFinished(const CheckLogBuffer& log);

    /// Whether a run has ended whose copy can be scored, and its text. Not
    /// while a run plays: the copy typed then is that run's.
    bool haveSentText() const { return sentText_.has_value() && !running_; }
    const std::string& sentText() const { return *sentText_; }
    int lastLesson() const { return lesson_; }
    /// Sets the sent text directly (a saved log, tests), keyed as the
    /// program keys at first.
    void setSentText(std::string text, int lesson);

    /// Scores `copy` against the last run's text and adds it to the
    /// statistics (saving the file); the weighting follows. A run counts
    /// once: scoring it again (a corrected copy) replaces its first score.
    /// A copy with nothing typed is marked but not scored: it leaves the
    /// statistics as they are.
    CopyResult score(std::string_view copy, std::string when);

    /// Whether there is a scored run to take back: the last one scored,
    /// until it is taken back or the statistics are cleared.
    bool canTakeBack() const { return lastScored_.has_value(); }
    /// Takes the last scored run out of the statistics (saving the file);
    /// the weighting follows. False when there is none.
    bool takeBackLastScore();

    /// The next lesson to suggest: when the last three scored runs of the
    /// lesson just practised were at 90 % or better, and it is a lesson of
    /// the course (1..18; 19 is all characters).
    std::optional<int> suggestedLesson() const;

    /// Empties the statistics (and the file).
    bool clearStats();

private:
    CharStatsFile stats_;
    CharStatsFile::LoadOutcome loadOutcome_;
    WeakCharacterWeighting weighting_;
    std::optional<std::string> sentText_;
    uint16_t startIndex_ = 0;
    uint16_t lastIndex_ = 0;
    std::optional<uint16_t> wrappedAt_;
    bool running_ = false;
    int lesson_ = 0;
    MorseTables keying_;
    std::optional<CopyResult> scoredThisRun_;
    std::optional<CopyResult> lastScored_;
};
