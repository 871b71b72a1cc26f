/*
 * Keeps, per character, how often it was sent, copied right, missed or mistyped, and beside that a
 * list of the latest scored runs. CharStats does the counting and turns itself into text and back;
 * the reader is strict, so one line that breaks the rules refuses the whole text. CharStatsFile
 * holds one CharStats and ties it to a path: load() replaces the statistics and notes whether the
 * file was out of reach, and save() heeds that note. Adding a run or clearing writes the file at
 * once.
 */
#include "practice/CharStats.h"

#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <charconv>

namespace {

// Each line starts with '#' and no tab right after it, because fromText() takes "#\t" for the data
// of the character '#'.
constexpr std::string_view kHeader =
    "# Quillbox: what the typed copies of the practice runs showed, per character.\n"
    "# Written after every scored run; the program reads it back at the next start.\n"
    "#\n"
    "# [characters]  character, times sent, copied right, missed, and what was typed\n"
    "#               instead (character=times)\n"
    "# [runs]        date and time, lesson (0: none), characters sent, copied right,\n"
    "#               and per character right/sent\n";

// A character as the file writes it: UTF-8, a prosign in its bracketed form.
std::string characterField(uint8_t c)
{
    const std::string text = CopyCharacterText(c);
    return cp1252::decode(std::string_view(text)).toUtf8().toStdString();
}

std::optional<uint8_t> parseCharacter(std::string_view field)
{
    const QString text = QString::fromUtf8(field.data(), qsizetype(field.size()));
    if (text.size() == 4) {     // a prosign in its bracketed form
        const std::vector<uint8_t> chars = CopyCharacters(cp1252::encodeToString(text));
        // Accepted only if the text makes exactly one character and that character is written with
        // four signs again.
        if (chars.size() == 1 && CopyCharacterText(chars[0]).size() == 4)
            return chars[0];
        return std::nullopt;
    }
    if (text.size() != 1)
        return std::nullopt;
    const std::optional<uint8_t> byte = cp1252::fromUnicode(text[0].unicode());
    // Control codes and the space are refused: tab, line end and space separate the fields and
    // items of the file.
    if (!byte || *byte <= ' ' || *byte == 0x7F)
        return std::nullopt;
    // Stored folded, so the duplicate checks of the callers also catch two spellings that fold to
    // the same character.
    return CopyFold(*byte);
}

// A count as the program writes it: 0 up to CharStats::kMaxCount.
std::optional<int> parseCount(std::string_view field)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    // The number must fill the field: an empty field, "+3", "3x" and a value too large for an int
    // are all refused.
    if (ec != std::errc() || end != field.data() + field.size() || value < 0 || value > CharStats::kMaxCount)
        return std::nullopt;
    return value;
}

std::vector<std::string_view> split(std::string_view line, char separator)
{
    // Empty parts are kept, so an empty line gives one empty part and a tab at the end gives an
    // empty last field, which toText() writes when a list is empty. The parts point into `line`
    // and are valid only as long as its text.
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t at = line.find(separator, start);
        parts.push_back(line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

// "x=3" or "x=3/4": the character before the last '=', the rest after it.
bool splitPair(std::string_view item, std::string_view& character, std::string_view& rest)
{
    // Searching from the end lets '=' itself be the character: "==3" gives "=" and "3". A '=' in
    // first place has no character before it and is refused.
    const size_t at = item.rfind('=');
    if (at == std::string_view::npos || at == 0)
        return false;
    character = item.substr(0, at);
    rest = item.substr(at + 1);
    return true;
}

bool parseCharacterLine(const std::vector<std::string_view>& f, CharStats& stats)
{
    if (f.size() < 4 || f.size() > 5)
        return false;
    const auto c = parseCharacter(f[0]);
    const auto sent = parseCount(f[1]);
    const auto right = parseCount(f[2]);
    const auto missed = parseCount(f[3]);
    // A character may have only one line; a second one is refused rather than added or written
    // over.
    if (!c || !sent || !right || !missed || stats.totals.count(*c))
        return false;
    CopyCharacterCounts counts;
    counts.sent = *sent;
    counts.right = *right;
    counts.missed = *missed;
    int64_t wrong = 0;
    if (f.size() == 5 && !f[4].empty()) {
        for (std::string_view item : split(f[4], ' ')) {
            std::string_view ch, times;
            if (!splitPair(item, ch, times))
                return false;
            const auto typed = parseCharacter(ch);
            const auto n = parseCount(times);
            // A count of 0 is refused here, which is why removeLastRun() erases such entries.
            if (!typed || !n || *n == 0 || counts.typedInstead.count(*typed))
                return false;
            counts.typedInstead[*typed] = *n;
            wrong += *n;
        }
    }
    // Every character sent was copied right, missed or typed as something else: 10 sent may be 7
    // right, 1 missed and e=2. The sum is made in 64 bits, so large counts cannot overflow it.
    if (int64_t(counts.right) + counts.missed + wrong != counts.sent)
        return false;
    stats.totals[*c] = counts;
    return true;
}

bool parseRunLine(const std::vector<std::string_view>& f, CharStats& stats)
{
    if (f.size() < 4 || f.size() > 5 || f[0].empty())
        return false;
    ScoredRun run;
    run.when = std::string(f[0]);
    const auto lesson = parseCount(f[1]);
    const auto sent = parseCount(f[2]);
    const auto right = parseCount(f[3]);
    // Lesson 0 stands for no lesson, and a run cannot have more right than sent.
    if (!lesson || *lesson > 20 || !sent || !right || *right > *sent)
        return false;
    run.lesson = *lesson;
    run.sent = *sent;
    run.right = *right;
    if (f.size() == 5 && !f[4].empty()) {
        for (std::string_view item : split(f[4], ' ')) {
            std::string_view ch, share;
            if (!splitPair(item, ch, share))
                return false;
            const auto c = parseCharacter(ch);
            // The character is already split off, so '/' itself works too: "/=3/4" is the
            // character '/' with 3 right of 4.
            const size_t slash = share.find('/');
            if (!c || slash == std::string_view::npos || run.perCharacter.count(*c))
                return false;
            const auto r = parseCount(share.substr(0, slash));
            const auto s = parseCount(share.substr(slash + 1));
            if (!r || !s || *r > *s || *s == 0)
                return false;
            run.perCharacter[*c] = {*r, *s};
        }
    }
    // The run is added only once its whole line has passed.
    stats.runs.push_back(std::move(run));
    return true;
}

} // namespace

void CharStats::addRun(const CopyResult& result, std::string when, int lesson)
{
    // A run in which nothing was sent leaves no trace; removeLastRun() has the same test, so such
    // a result takes nothing back either.
    if (result.sentCharacters == 0)
        return;
    ScoredRun run;
    run.when = std::move(when);
    run.lesson = lesson;
    run.sent = result.sentCharacters;
    run.right = result.rightCharacters;
    for (const auto& [c, counts] : result.perCharacter) {
        run.perCharacter[c] = {counts.right, counts.sent};
        CopyCharacterCounts& total = totals[c];
        // A total above kMaxCount would be refused by parseCount() at the next start. All counts
        // of the character are passed over together, so right, missed and mistyped still add up to
        // sent. The run itself is kept in the list.
        if (int64_t(total.sent) + counts.sent > kMaxCount)
            continue;   // the totals stay as they are, and the file readable
        total.sent += counts.sent;
        total.right += counts.right;
        total.missed += counts.missed;
        for (const auto& [typed, times] : counts.typedInstead)
            total.typedInstead[typed] += times;
    }
    runs.push_back(std::move(run));
    // New runs go to the end, so the oldest ones at the front are dropped.
    if (runs.size() > kKeptRuns)
        runs.erase(runs.begin(), runs.begin() + std::ptrdiff_t(runs.size() - kKeptRuns));
}

void CharStats::removeLastRun(const CopyResult& result)
{
    // `result` must be the one last given to addRun(); nothing here checks that it belongs to the
    // run being removed.
    if (runs.empty() || result.sentCharacters == 0)
        return;
    runs.pop_back();
    for (const auto& [c, counts] : result.perCharacter) {
        auto it = totals.find(c);
        if (it == totals.end())
            continue;
        CopyCharacterCounts& total = it->second;
        total.sent -= counts.sent;
        total.right -= counts.right;
        total.missed -= counts.missed;
        for (const auto& [typed, times] : counts.typedInstead) {
            // A missing entry starts at 0 and falls below it, so it is erased again at once. No
            // entry of 0 or less stays behind.
            if ((total.typedInstead[typed] -= times) <= 0)
                total.typedInstead.erase(typed);
        }
        // Erasing is fine inside this loop, which walks the result's map and not totals.
        if (total.sent <= 0)
            totals.erase(it);
    }
}

std::map<uint8_t, RightOfSent> CharStats::recentShares(size_t lastRuns) const
{
    std::map<uint8_t, RightOfSent> shares;
    // With 12 runs and lastRuns 5 this starts at index 7; with fewer runs than asked for it takes
    // them all, and with lastRuns 0 none.
    const size_t first = runs.size() > lastRuns ? runs.size() - lastRuns : 0;
    for (size_t i = first; i < runs.size(); ++i) {
        for (const auto& [c, share] : runs[i].perCharacter) {
            shares[c].right += share.right;
            shares[c].sent += share.sent;
        }
    }
    return shares;
}

bool CharStats::lessonMastered(int lesson) const
{
    // Goes from the newest run back, passing over other lessons, until three runs of this lesson
    // have been found. One among them below the mark settles it as false, and so does having fewer
    // than three; older runs no longer matter.
    int found = 0;
    for (auto run = runs.rbegin(); run != runs.rend() && found < 3; ++run) {
        if (run->lesson != lesson)
            continue;
        if (!run->atLeastNinetyPercent())
            return false;
        ++found;
    }
    return found == 3;
}

std::string CharStats::toText() const
{
    std::string out(kHeader);
    out += "[characters]\n";
    for (const auto& [c, counts] : totals) {
        // The tab after the last count is written even when nothing was mistyped; the fifth field
        // is then empty, which the reader accepts.
        out += characterField(c) + '\t' + std::to_string(counts.sent) + '\t' + std::to_string(counts.right) + '\t'
               + std::to_string(counts.missed) + '\t';
        bool first = true;
        for (const auto& [typed, times] : counts.typedInstead) {
            if (!first)
                out += ' ';
            first = false;
            out += characterField(typed) + '=' + std::to_string(times);
        }
        out += '\n';
    }
    out += "[runs]\n";
    for (const ScoredRun& run : runs) {
        out += run.when + '\t' + std::to_string(run.lesson) + '\t' + std::to_string(run.sent) + '\t'
               + std::to_string(run.right) + '\t';
        bool first = true;
        for (const auto& [c, share] : run.perCharacter) {
            if (!first)
                out += ' ';
            first = false;
            out += characterField(c) + '=' + std::to_string(share.right) + '/' + std::to_string(share.sent);
        }
        out += '\n';
    }
    return out;
}

std::optional<CharStats> CharStats::fromText(std::string_view text, std::string* error)
{
    CharStats stats;
    enum class Section { None, Characters, Runs } section = Section::None;
    int lineNumber = 0;
    // Uses the line number reached so far, counted from 1, and gives up the whole text: a caller
    // gets either all the statistics or none.
    auto fail = [&](const char* why) -> std::optional<CharStats> {
        if (error)
            *error = "line " + std::to_string(lineNumber) + ": " + why;
        return std::nullopt;
    };
    if (!cp1252::isValidUtf8(QByteArrayView(text.data(), qsizetype(text.size())))) {
        lineNumber = 1;
        return fail("not UTF-8 text");
    }
    for (std::string_view line : split(text, '\n')) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // A comment starts with '#'; the error sign '#' as a character is
        // followed by the tab of its counts.
        if (line.empty() || (line.front() == '#' && !line.starts_with("#\t")))
            continue;
        if (line == "[characters]") {
            section = Section::Characters;
            continue;
        }
        if (line == "[runs]") {
            section = Section::Runs;
            continue;
        }
        const std::vector<std::string_view> fields = split(line, '\t');
        if (section == Section::Characters) {
            if (!parseCharacterLine(fields, stats))
                return fail("not a character line");
        } else if (section == Section::Runs) {
            if (!parseRunLine(fields, stats))
                return fail("not a run line");
        } else {
            return fail("outside a section");
        }
    }
    // Runs stand oldest first in the file, so a longer list loses its beginning, as in addRun().
    if (stats.runs.size() > kKeptRuns)
        stats.runs.erase(stats.runs.begin(), stats.runs.begin() + std::ptrdiff_t(stats.runs.size() - kKeptRuns));
    return stats;
}

bool CharStats::operator==(const CharStats& other) const
{
    // With the totals equal in number, finding each character of one side in the other proves that
    // both have the same characters.
    if (runs != other.runs || totals.size() != other.totals.size())
        return false;
    for (const auto& [c, counts] : totals) {
        auto it = other.totals.find(c);
        if (it == other.totals.end() || it->second.sent != counts.sent || it->second.right != counts.right
            || it->second.missed != counts.missed || it->second.typedInstead != counts.typedInstead)
            return false;
    }
    return true;
}

// ---- the file -------------------------------------------------------------------

QString CharStatsFile::pathBeside(const QString& settingsPath)
{
    return QFileInfo(settingsPath).dir().filePath(QString::fromLatin1(kFileName));
}

CharStatsFile::LoadOutcome CharStatsFile::load()
{
    // Everything from an earlier load is dropped first, so each outcome other than Read leaves
    // empty statistics, and an old unreadable mark does not go on blocking save().
    stats_ = CharStats();
    keptAside_.clear();
    unreadable_ = false;
    QFile file(path_);
    if (!file.exists())
        return LoadOutcome::NoFile;
    // A statistics file of a lifetime of practice stays far below this.
    constexpr qint64 kMaxBytes = 16 * 1024 * 1024;
    const QFileInfo info(path_);
    QByteArray bytes;
    bool readable = info.isFile() && file.open(QIODevice::ReadOnly);
    // A file this large is none the program wrote: it counts as damaged.
    const bool oversized = readable && file.size() > kMaxBytes;
    if (readable && !oversized) {
        bytes = file.readAll();
        // readAll() does not say itself that it failed: it may return only part of the data, so
        // the file's error state decides.
        readable = file.error() == QFileDevice::NoError;
    }
    file.close();
    if (!readable) {
        // Not damaged, just out of reach (permissions, a folder of that
        // name): what is there stays as it is.
        unreadable_ = true;
        return LoadOutcome::Unreadable;
    }
    std::optional<CharStats> read;
    // An oversized file is never read into memory; `read` stays empty and it is put aside like one
    // that does not parse.
    if (!oversized)
        read = CharStats::fromText(std::string_view(bytes.constData(), size_t(bytes.size())));
    if (read) {
        stats_ = std::move(*read);
        return LoadOutcome::Read;
    }
    // Keep what was there for the learner to look at, under a name no
    // later damage overwrites, and start afresh.
    QString aside = path_ + QStringLiteral(".damaged");
    // The names tried are ".damaged", ".damaged-2", ".damaged-3" and so on, until one is free.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path_ + QStringLiteral(".damaged-%1").arg(n);
    if (QFile::rename(path_, aside))
        keptAside_ = aside;
    return LoadOutcome::KeptAside;
}

bool CharStatsFile::save()
{
    const QFileInfo info(path_);
    bool ok = false;
    // The checks run from the most basic reason to the least, and the first that applies is the
    // one reported. A file that does not exist yet passes the read-only test.
    if (path_.isEmpty()) {
        lastError_ = QStringLiteral("no statistics file");
        lastFailure_ = SaveFailure::NoPath;
    } else if (unreadable_) {
        lastError_ = QStringLiteral("the file cannot be read, so it is not written over");
        lastFailure_ = SaveFailure::Unreadable;
    } else if (info.exists() && !(info.permissions() & QFileDevice::WriteOwner)) {
        lastError_ = QStringLiteral("the file is read-only");
        lastFailure_ = SaveFailure::ReadOnly;
    } else {
        QDir().mkpath(info.absolutePath());
        const std::string text = stats_.toText();
        ok = writeFileAtomically(path_, QByteArray(text.data(), qsizetype(text.size())), &lastError_, {}, &lastCause_);
        // Set ahead for the case that the write failed; a good write resets it below.
        lastFailure_ = SaveFailure::WriteFailed;
    }
    if (ok) {
        lastError_.clear();
        lastFailure_ = SaveFailure::None;
    } else {
        // Stays set even if a later save works, so takeFailureNotice() can still tell of the
        // failure.
        failedOnce_ = true;
    }
    return ok;
}

bool CharStatsFile::takeFailureNotice()
{
    // True at most once for this object, at the first call after a failed save, so the learner is
    // not told again after every run.
    if (!failedOnce_ || noticeTaken_)
        return false;
    noticeTaken_ = true;
    return true;
}

bool CharStatsFile::addRun(const CopyResult& result, std::string when, int lesson)
{
    // The run counts in memory even when the save fails, and the next save that works writes it
    // too.
    stats_.addRun(result, std::move(when), lesson);
    return save();
}

bool CharStatsFile::clear()
{
    // The statistics are empty from here on, whether or not the file could be written; false means
    // that the file may still hold the old ones.
    stats_ = CharStats();
    return save();
}
