#pragma once
// What the typed copies showed, per character, across runs.
//
// Every scored run adds, for each character sent, how often it was sent,
// copied right, missed and taken for which other character; and it is kept
// as a run of its own (time, lesson, score and the per-character share of
// that run), so that the progress view can show the last runs.
//
// The statistics live in a plain text file beside the settings file, which a
// learner can open in any editor (UTF-8, one line per character and per
// run). CharStatsFile reads and writes it: atomically like the settings; a
// file it cannot read is kept aside under another name and the statistics
// start afresh; a file it may not write leaves the scoring working and is
// reported once.

#include "platform/AtomicFile.h"
#include "practice/CopyScore.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Right out of sent, for one character.
struct RightOfSent {
    int right = 0;
    int sent = 0;
    bool operator==(const RightOfSent&) const = default;
};

/// One scored run.
struct ScoredRun {
    std::string when;       ///< local date and time, "2026-12-20 10:15:00"
    int lesson = 0;         ///< 1..20 when practised in a lesson mode, else 0
    int sent = 0;           ///< characters sent
    int right = 0;          ///< characters copied right
    std::map<uint8_t, RightOfSent> perCharacter;   ///< folded characters

    bool atLeastNinetyPercent() const { return sent > 0 && int64_t(right) * 10 >= int64_t(sent) * 9; }
    bool operator==(const ScoredRun&) const = default;
};

class CharStats {
public:
    /// Runs kept; older runs leave the file (their counts stay in the totals).
    static constexpr size_t kKeptRuns = 200;
    /// The most any count of the file may be: far beyond a lifetime of
    /// practice, and low enough that sums over every kept run stay within
    /// 32 bits. A character's totals stop growing there.
    static constexpr int kMaxCount = 10'000'000;

    /// Totals per folded character since the statistics began.
    std::map<uint8_t, CopyCharacterCounts> totals;
    /// The last scored runs, oldest first.
    std::vector<ScoredRun> runs;

    /// Adds one scored copy. A copy of nothing sent adds nothing.
    void addRun(const CopyResult& result, std::string when, int lesson);

    /// Takes back the last run, which was added from `result`.
    void removeLastRun(const CopyResult& result);

    bool empty() const { return totals.empty() && runs.empty(); }

    /// Per character, right out of sent over the last `lastRuns` runs.
    std::map<uint8_t, RightOfSent> recentShares(size_t lastRuns) const;
    /// True when the last three scored runs of `lesson` are all at 90 % or
    /// better (a lesson practised fewer than three times is not).
    bool lessonMastered(int lesson) const;

    /// The file's text, UTF-8.
    std::string toText() const;
    /// Reads a file's text; nothing, with the line and reason in `error`,
    /// when any line is not one this program writes.
    static std::optional<CharStats> fromText(std::string_view utf8, std::string* error = nullptr);

    bool operator==(const CharStats&) const;
};

/// The statistics file "QuillboxStats.txt" beside the settings file.
class CharStatsFile {
public:
    static constexpr char kFileName[] = "QuillboxStats.txt";

    /// The statistics file in the folder of `settingsPath`.
    static QString pathBeside(const QString& settingsPath);

    explicit CharStatsFile(QString path) : path_(std::move(path)) {}

    enum class LoadOutcome {
        NoFile,         ///< no statistics yet
        Read,
        KeptAside,      ///< the file was damaged: renamed to keptAsidePath(), statistics afresh
        Unreadable,     ///< the file is there but cannot be read: left alone, never written over
    };
    /// Reads the file into stats().
    LoadOutcome load();
    /// Where a damaged file went.
    const QString& keptAsidePath() const { return keptAside_; }

    /// Writes stats() atomically. A file without write permission is left
    /// as it is (the learner made it so). False when nothing was written;
    /// the reason is in lastError().
    bool save();
    /// True exactly once: after the first save that failed.
    bool takeFailureNotice();
    const QString& lastError() const { return lastError_; }
    /// Why the last save failed, for a text in the interface's language;
    /// WriteFailed has the system's reason in lastError() and its parts in
    /// lastCause().
    enum class SaveFailure { None, NoPath, Unreadable, ReadOnly, WriteFailed };
    SaveFailure lastFailure() const { return lastFailure_; }
    const SaveError& lastCause() const { return lastCause_; }

    /// Adds a scored copy and saves. The statistics in memory are updated
    /// even when the save fails.
    bool addRun(const CopyResult& result, std::string when, int lesson);

    /// Empties the statistics and saves (an empty file).
    bool clear();

    CharStats& stats() { return stats_; }
    const CharStats& stats() const { return stats_; }
    const QString& path() const { return path_; }

private:
    QString path_;
    QString keptAside_;
    QString lastError_;
    SaveFailure lastFailure_ = SaveFailure::None;
    SaveError lastCause_;
    CharStats stats_;
    bool failedOnce_ = false;
    bool unreadable_ = false;   // a file we could not read is never replaced
    bool noticeTaken_ = false;
};
