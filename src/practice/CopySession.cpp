/*
 * Follows a practice run through the check log, cuts out the text it sent and scores typed copies
 * against it. A run is marked by runStarted, watched by characterLogged after each character and
 * closed by runFinished, which stores the text that score later reads. Every change to the
 * statistics here is followed by setShares, so the weighting stays in step with them.
 */
#include "practice/CopySession.h"

std::string CheckLogTextSince(const CheckLogBuffer& log, uint16_t startIndex, std::optional<uint16_t> wrappedAt)
{
    const auto& bytes = log.bytes();
    const size_t end = log.writeIndex();
    auto span = [&](size_t from, size_t to) {
        std::string text;
        for (size_t i = from; i < to && i < bytes.size() && bytes[i] != 0; ++i)
            text += char(bytes[i]);
        return text;
    };
    if (!wrappedAt)
        return end >= startIndex ? span(startIndex, end) : std::string();
    // The last character before the return began at *wrappedAt: a prosign
    // in its four bytes, a space with the CR LF of a line end, or one byte.
    size_t last = *wrappedAt;
    // For "[AR]" begun at index 100, last becomes 104, so the span takes bytes 100 to 103. The
    // size checks keep the look-ahead inside the buffer.
    if (last + 3 < bytes.size() && bytes[last] == '[' && bytes[last + 3] == ']')
        last += 4;
    else if (last + 2 < bytes.size() && bytes[last] == ' ' && bytes[last + 1] == '\r' && bytes[last + 2] == '\n')
        last += 3;
    else
        last += 1;
    return span(startIndex, last) + span(0, end);
}

CopySession::CopySession(const QString& statsPath) : stats_(statsPath)
{
    loadOutcome_ = stats_.load();
    weighting_.setShares(stats_.stats());
}

void CopySession::open(const QString& statsPath)
{
    stats_ = CharStatsFile(statsPath);
    loadOutcome_ = stats_.load();
    weighting_.setShares(stats_.stats());
    // The remembered scores belong to the previous file's statistics; kept, they would be removed
    // from figures that never held them.
    scoredThisRun_.reset();
    lastScored_.reset();
}

void CopySession::runStarted(const CheckLogBuffer& log, int lesson, const MorseTables& keying)
{
    startIndex_ = lastIndex_ = log.writeIndex();
    wrappedAt_.reset();
    running_ = true;
    lesson_ = lesson;
    keying_ = keying;
}

void CopySession::characterLogged(const CheckLogBuffer& log)
{
    if (!running_)
        return;
    // lastIndex_ still holds the index before this character, so a smaller index now means the log
    // returned to its start. Only the first return is kept.
    if (log.writeIndex() < lastIndex_ && !wrappedAt_)
        wrappedAt_ = lastIndex_;
    lastIndex_ = log.writeIndex();
}

void CopySession::runFinished(const CheckLogBuffer& log)
{
    if (!running_)
        return;
    // Must come before running_ is cleared, since characterLogged ignores calls outside a run and
    // a return made by the last character would be missed.
    characterLogged(log);
    running_ = false;
    scoredThisRun_.reset();
    sentText_ = CheckLogTextSince(log, startIndex_, wrappedAt_);
}

void CopySession::setSentText(std::string text, int lesson)
{
    sentText_ = std::move(text);
    lesson_ = lesson;
    keying_ = MorseTables();
    scoredThisRun_.reset();
    running_ = false;
}

CopyResult CopySession::score(std::string_view copy, std::string when)
{
    CopyResult result = ScoreCopy(sentText_ ? *sentText_ : std::string(), copy, keying_);
    if (result.sentCharacters > 0 && result.anythingTyped()) {
        // The earlier score goes out before the new one is added, while it is still the last run.
        if (scoredThisRun_)
            stats_.stats().removeLastRun(*scoredThisRun_);
        stats_.addRun(result, std::move(when), lesson_);
        weighting_.setShares(stats_.stats());
        scoredThisRun_ = result;
        lastScored_ = result;
    }
    return result;
}

bool CopySession::takeBackLastScore()
{
    if (!lastScored_)
        return false;
    stats_.stats().removeLastRun(*lastScored_);
    stats_.save();
    weighting_.setShares(stats_.stats());
    lastScored_.reset();
    // Scored again, the run counts anew.
    scoredThisRun_.reset();
    return true;
}

std::optional<int> CopySession::suggestedLesson() const
{
    // Lesson 0 gives no suggestion; a mastered lesson 18 gives 19.
    if (lesson_ < 1 || lesson_ > 18 || !stats_.stats().lessonMastered(lesson_))
        return std::nullopt;
    return lesson_ + 1;
}

bool CopySession::clearStats()
{
    scoredThisRun_.reset();
    lastScored_.reset();
    const bool saved = stats_.clear();
    weighting_.setShares(stats_.stats());
    return saved;
}
