/*
 * Produces the practice text of each mode and feeds it to the sequencer through a single slot,
 * st_.nextChar. A mode calls begin(), then alternates between handOver(), which waits until the
 * slot has been taken, and writing the next character into it. The duration is tested between
 * units, so a group or word once begun is finished unless a stop comes. The endings rely on what
 * the mode left in the slot, which is why groups, plain text and file text close differently. A
 * true result from a waiting helper means a stop and is passed straight up as RunEnd::Stopped.
 */
#include "practice/PracticeRun.h"

// In a pattern 'b' stands for a letter, 'B' for a letter other than Q, 'z' for a digit 0 to 9 and
// '1' for a digit 1 to 9; other characters are sent as they are. Repeated entries make a pattern
// more frequent. The size must agree with the Random(27) that picks the entry.
const std::array<std::string_view, 27> PracticeRun::kCallsignPatterns = {
    "Bbzbb",  "Bbzbbb", "Bzbbb",  "Bbzbb",  "Bbzbbb", "Bzbbb",   "Bbzbb",  "Bbzbbb", "Bbzbbb",
    "Bbzbb",  "Bbzbbb", "Bbzbbb", "Bbzbb",  "Bbzbbb", "Bbzbbb",  "zbzbb",  "zbzbbb", "zbzb",
    "Bbzbb",  "Bbzbbb", "Bzbbb",  "Bb/Bbzbb", "Bbzbbb", "Bzbbb", "B11bb",  "B11bbb", "Bbzb",
};

void PracticeRun::begin(bool rebuildPools)
{
    controls_.runBegins();
    if (rebuildPools)
        controls_.rebuildPools();
    // Cleared before the sequencer starts, because durationLeft() would otherwise compare the new
    // duration with the time of the run before.
    book_.elapsed = 0.0;
    engine_.sequencer.StartProducer(kFirstIntervalMs, true);
}

bool PracticeRun::handOver()
{
    // On a stop, charTaken stays as it is and nothing is accounted. Otherwise the accounting is
    // done before the caller overwrites nextChar.
    if (engine_.sequencer.WaitForHandOver())
        return true;
    st_.charTaken = false;
    engine_.host.AccountSentCharacter();
    return false;
}

bool PracticeRun::durationLeft()
{
    // elapsed is in days, hence the division: 60 seconds become 60 / 86400, about 0.00069. It
    // advances only when the bookkeeping updates it, not by itself while the loop waits.
    return double(controls_.durationSeconds()) / 86400.0 > book_.elapsed;
}

namespace {

/// Wait, then clear charTaken. True on a stop.
bool waitAndClear(SendSequencer& sequencer, SequencerState& st)
{
    if (sequencer.WaitForHandOver())
        return true;
    st.charTaken = false;
    return false;
}

} // namespace

RunEnd PracticeRun::runMode(PracticeMode mode, const std::vector<std::string>& words, size_t startIndex,
                            PracticeTextSource* file)
{
    switch (mode) {
    case PracticeMode::CharacterGroups: return runCharacterGroups();
    case PracticeMode::LetterGroups: return runLetterGroups();
    case PracticeMode::PseudoCallsigns: return runPseudoCallsigns();
    case PracticeMode::PlainText: return runPlainText(words, startIndex);
    case PracticeMode::RandomPlainText: return runRandomPlainText(words, startIndex);
    case PracticeMode::FileText: {
        StringTextSource empty("");
        return runFileText(file ? *file : empty);
    }
    }
    return RunEnd::Completed;
}

RunEnd PracticeRun::endGroups()
{
    // The slot holds the space that closed the last unit: account the unit's
    // last character and that space, let the space be keyed, then AR. The
    // second wait with AR in the slot returns once AR is keyed completely.
    if (accountLastAndWait())
        return RunEnd::Stopped;
    return closeWithAR(RunEnd::Completed);
}

bool PracticeRun::accountLastAndWait()
{
    engine_.host.AccountSentCharacter();
    engine_.host.AccountSentCharacter();
    return waitAndClear(engine_.sequencer, st_);
}

RunEnd PracticeRun::closeWithAR(RunEnd completed)
{
    st_.nextChar = '+';
    // Waits without accounting, so this loop does not enter AR in the counts or the read-along
    // line.
    for (int i = 0; i < 2; ++i)
        if (waitAndClear(engine_.sequencer, st_))
            return RunEnd::Stopped;
    book_.showGroupCount();
    engine_.host.FinishRun();
    return completed;
}

RunEnd PracticeRun::endPlainText()
{
    // The closing space is taken a second time: two word spaces before AR.
    while (!st_.charTaken) {
        engine_.timers.processMessages();
        if (st_.stopRequested || st_.quitRequested) {
            engine_.sequencer.WaitForHandOver();   // carries out the stop or the exit
            return RunEnd::Stopped;
        }
    }
    // The space is still in nextChar, so clearing the flag alone offers it again. No accounting
    // goes with it, which keeps the extra space out of the group count.
    st_.charTaken = false;
    return endGroups();
}

RunEnd PracticeRun::endFileText(bool readError)
{
    if (accountLastAndWait())
        return RunEnd::Stopped;
    // A file may end on any character, so a space is put in the slot here to part the text from
    // AR.
    st_.nextChar = ' ';
    if (waitAndClear(engine_.sequencer, st_))
        return RunEnd::Stopped;
    return closeWithAR(readError ? RunEnd::ReadError : RunEnd::Completed);
}

bool PracticeRun::errorRepeat()
{
    const std::string& line = book_.ReadAlongLine;
    const int L = int(line.size());
    int i = L;
    int spaces = 0;
    // Searches backwards for the second space from the end, which takes in the previous group and
    // the one in progress. With "xyzzy abcde fgh" the tail is " abcde fgh", and " abcde fg" is
    // sent once the wrong h has been dropped. If the line starts before a second space is found, a
    // space is put in front, so that the repeat is still set off from the error sign.
    do {
        if (i >= 1 && line[size_t(i - 1)] == ' ')
            ++spaces;
        --i;
    } while (!(i < 1 || spaces >= 2));
    std::string tail = line.substr(size_t(i), 50);
    if (i < 1)
        tail.insert(tail.begin(), ' ');

    // Back from the written form to the prosign characters.
    std::string text;
    for (size_t k = 0; k < tail.size(); ++k) {
        if (tail[k] == '[' && k + 3 < tail.size() && tail[k + 3] == ']') {
            const std::string inner = tail.substr(k + 1, 2);
            char code = 0;
            if (inner == "AR") code = '+';
            else if (inner == "AS") code = '@';
            else if (inner == "KA") code = '>';
            else if (inner == "SK") code = '*';
            else if (inner == "VE") code = '%';
            if (code) {
                text += code;
                // The loop's own increment passes the fourth character of the notation.
                k += 3;
                continue;
            }
        }
        text += tail[k];
    }
    if (!text.empty())
        text.pop_back();   // the wrong character

    // The order is reversed here, write first and then wait: the caller's handOver() has just
    // freed the slot, and it must be free again on return.
    for (char c : text) {
        st_.nextChar = uint8_t(c);
        if (handOver())
            return true;
    }
    return false;
}

RunEnd PracticeRun::runCharacterGroups()
{
    begin(true);
    // Error signs are held back until the countdown reaches 0. It drops before the test, so the
    // seventh character drawn is the first that can be one; after an error, the tenth.
    int16_t countdown = 7;
    bool repeatRequested = false;
    while (durationLeft()) {
        for (int p = 1; p <= 6; ++p) {
            if (handOver())
                return RunEnd::Stopped;
            if (repeatRequested) {
                repeatRequested = false;
                if (errorRepeat())
                    return RunEnd::Stopped;
                // Goes back to the place of the wrong character, which is then drawn anew. An
                // error sign drawn at p = 4 is noticed at p = 5, and p becomes 3. As none is
                // allowed at p = 1, the result is at least 1.
                p -= 2;
            }
            if (p < 6) {
                if (selection_.mixed)
                    selection_.chooseByShare(random_);
                const std::string& pool = selection_.useSet1 ? pools_.pool1 : pools_.pool2;
                // An empty set gives a space in this place, since there is nothing to draw from.
                if (pool.empty()) {
                    st_.nextChar = ' ';
                    continue;
                }
                const int32_t place = weighting ? weighting->drawPlace(pool, [this](int32_t n) { return random_.Random(n); })
                                                : random_.Random(int32_t(pool.size()));
                uint8_t c = uint8_t(pool[size_t(place)]);
                if (countdown > 0)
                    --countdown;
                if (c == '~') {
                    // There is no character to correct at the start of a group, so the pool's
                    // first character replaces the sign there, as it does during the countdown.
                    if (p == 1 || countdown > 0) {
                        c = uint8_t(pool[0]);
                    } else {
                        repeatRequested = true;
                        countdown = 10;
                    }
                }
                st_.nextChar = c;
            } else {
                st_.nextChar = ' ';
                // Read after the group is complete, so a changed share applies from the next group
                // on. A separate selection picks the set here for a whole group, a mixed one
                // before each character.
                selection_.share = controls_.shareOfSet2();
                if (selection_.separate)
                    selection_.chooseByShare(random_);
            }
        }
    }
    return endGroups();
}

RunEnd PracticeRun::runLetterGroups()
{
    begin(true);
    bool consonant = true;
    while (durationLeft()) {
        for (int p = 1; p <= 5; ++p) {
            if (handOver())
                return RunEnd::Stopped;
            st_.nextChar = consonant
                               ? uint8_t(kWeightedConsonants[size_t(random_.Random(int32_t(kWeightedConsonants.size())))])
                               : uint8_t(kWeightedVowels[size_t(random_.Random(int32_t(kWeightedVowels.size())))]);
            // Not reset between groups: with five letters each, a group that begins with a
            // consonant is followed by one that begins with a vowel.
            consonant = !consonant;
        }
        if (handOver())
            return RunEnd::Stopped;
        st_.nextChar = ' ';
    }
    return endGroups();
}

RunEnd PracticeRun::runPseudoCallsigns()
{
    begin(false);
    while (durationLeft()) {
        std::string pattern(kCallsignPatterns[size_t(random_.Random(27))]);
        // Of the 20 values, 19 adds a digit suffix and 0 or 1 adds "/p"; that 'p' is no
        // placeholder and is sent as it stands.
        const int32_t r = random_.Random(20);
        if (r == 19)
            pattern += "/z";
        if (r < 2)
            pattern += "/p";
        for (char c : pattern) {
            if (handOver())
                return RunEnd::Stopped;
            uint8_t out;
            switch (c) {
            case 'b': out = uint8_t('A' + random_.Random(26)); break;
            case 'B': out = uint8_t('A' + random_.Random(26)); if (out == 'Q') out = 'D'; break;
            case 'z': out = uint8_t('0' + random_.Random(10)); break;
            case '1': out = uint8_t('1' + random_.Random(9)); break;
            default: out = uint8_t(c); break;
            }
            st_.nextChar = out;
        }
        if (handOver())
            return RunEnd::Stopped;
        st_.nextChar = ' ';
    }
    return endGroups();
}

bool PracticeRun::sendWord(const std::string& word)
{
    // The first wait is for whatever the slot still holds, usually the space of the word before.
    // The word's own space is left waiting in the slot, and endPlainText() depends on that.
    for (char c : word) {
        if (handOver())
            return true;
        st_.nextChar = uint8_t(c);
    }
    if (handOver())
        return true;
    st_.nextChar = ' ';
    return false;
}

RunEnd PracticeRun::runPlainText(const std::vector<std::string>& words, size_t startIndex)
{
    begin(false);
    for (size_t i = startIndex; durationLeft() && i < words.size(); ++i)
        if (sendWord(words[i]))
            return RunEnd::Stopped;
    return endPlainText();
}

RunEnd PracticeRun::runRandomPlainText(const std::vector<std::string>& words, size_t startIndex)
{
    begin(false);
    // Keeps the range of the draw at 1 or more. With 10 words, a start index of 10 becomes 9 and
    // the last word is repeated; an index of 7 draws from 7 to 9.
    if (startIndex >= words.size())
        startIndex = words.empty() ? 0 : words.size() - 1;
    while (durationLeft() && !words.empty()) {
        const size_t i = startIndex + size_t(random_.Random(int32_t(words.size() - startIndex)));
        if (sendWord(words[i]))
            return RunEnd::Stopped;
    }
    return endPlainText();
}

RunEnd PracticeRun::runFileText(PracticeTextSource& file)
{
    begin(false);
    int16_t previousWeight = 1;
    int next = file.next();
    while (durationLeft() && next >= 0) {
        // The wait is skipped when both the character in the slot and the one before it weigh 0,
        // and the slot is then overwritten unsent. If CR and LF weigh 0, "a\r\nb" keys a, CR and
        // b. previousWeight starts at 1 so that the first pass waits in any case.
        if ((engine_.tables.weight(st_.nextChar) | previousWeight) > 0) {
            if (handOver())
                return RunEnd::Stopped;
        }
        previousWeight = engine_.tables.weight(st_.nextChar);
        st_.nextChar = uint8_t(next);
        next = file.next();
    }
    return endFileText(file.failed());
}
