/*
 * Reads INI text into a preamble and a list of sections, answers lookups in them and writes them
 * back. load guards the opening and the size and leaves the parsing to fromBytes; toBytes turns
 * the lines into bytes again for save. Each line keeps its full text beside the parsed key and
 * value, so comments, blank lines and unknown content survive a round trip. The write methods
 * change only the object in memory, and nothing reaches the disk until save is called.
 */
#include "platform/IniFile.h"

#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/OpenWithoutBlocking.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimmedBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

// Takes an optional sign, then decimal digits or "$" and hexadecimal digits. A "0x" is turned into
// "$" only at the very start, so "-$10" gives -16 but "-0x10" is refused at the x. Blanks are not
// skipped, and one bad character refuses the whole text.
std::optional<int32_t> parseIniInteger(QStringView text)
{
    QString spelled = text.toString();
    if (spelled.size() >= 2 && spelled[0] == u'0' && (spelled[1] == u'x' || spelled[1] == u'X'))
        spelled.replace(0, 2, QStringLiteral("$"));

    qsizetype i = 0;
    bool negative = false;
    if (i < spelled.size() && (spelled[i] == u'+' || spelled[i] == u'-')) {
        negative = spelled[i] == u'-';
        ++i;
    }
    if (i >= spelled.size())
        return std::nullopt;

    if (spelled[i] == u'$') {
        ++i;
        if (i >= spelled.size())
            return std::nullopt;
        uint32_t magnitude = 0;
        for (; i < spelled.size(); ++i) {
            const int d = hexDigit(spelled[i]);
            // Tested before the shift, which would otherwise push bits out at the top. Leading
            // zeros do not count towards the limit of 32 bits.
            if (d < 0 || magnitude > 0x0FFFFFFFu)
                return std::nullopt;
            magnitude = (magnitude << 4) | uint32_t(d);
        }
        // Hexadecimal digits are a 32-bit pattern, not a bounded number: "$FFFFFFFF" gives -1 and
        // "-$FFFFFFFF" gives 1.
        const uint32_t bits = negative ? 0u - magnitude : magnitude;
        return int32_t(bits);
    }

    int64_t magnitude = 0;
    for (; i < spelled.size(); ++i) {
        const char16_t u = spelled[i].unicode();
        if (u < u'0' || u > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (u - u'0');
        // Lets 2147483648 through because "-2147483648" is valid; without the minus sign it is
        // refused after the loop. Testing at every digit also keeps the 64-bit sum from
        // overflowing on long input.
        if (magnitude > int64_t(INT32_MAX) + 1)
            return std::nullopt;
    }
    const int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT32_MAX)
        return std::nullopt;
    return int32_t(signedValue);
}

IniFile IniFile::load(const QString& path, LoadStatus* status)
{
    auto report = [status](LoadStatus s) {
        if (status)
            *status = s;
    };
    // Opened without waiting, and only a regular file is read: a FIFO in the
    // file's place would otherwise hold the program on its splash for good.
    const int fd = openWithoutBlocking(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) {
        // Only a file that is not there at all is missing; one that is there
        // but cannot be opened is unreadable.
        struct stat st {};
        const bool there = ::stat(QFile::encodeName(path).constData(), &st) == 0;
        report(there ? LoadStatus::Unreadable : LoadStatus::Missing);
        return {};
    }
    QFile file;
    // Once open succeeds, the QFile owns the descriptor and closes it. On this branch it does not,
    // so the descriptor is closed by hand.
    if (!isRegularFile(fd) || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        report(LoadStatus::Unreadable);
        return {};
    }
    // The extra byte tells a file of exactly kMaxFileBytes, which is accepted, from a longer one.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes || file.error() != QFileDevice::NoError) {
        report(LoadStatus::Unreadable);
        return {};
    }
    report(LoadStatus::Read);
    return fromBytes(bytes);
}

IniFile IniFile::fromBytes(QByteArrayView bytes)
{
    IniFile ini;
    const QString text = cp1252::decodeTextFile(bytes);
    QStringView rest(text);
    while (!rest.isEmpty()) {
        const qsizetype lf = rest.indexOf(u'\n');
        QStringView lineText = lf < 0 ? rest : rest.first(lf);
        rest = lf < 0 ? QStringView() : rest.sliced(lf + 1);
        if (lineText.endsWith(u'\r'))
            lineText.chop(1);

        const QStringView content = trimmedBlanks(lineText);
        if (content.startsWith(u'[')) {
            const qsizetype close = content.indexOf(u']');
            // A "[" without "]" is no header and falls through to be kept as an ordinary line.
            // Anything after the "]" stays in the header text but not in the name.
            if (close > 0) {
                Section section;
                section.name = trimmedBlanks(content.sliced(1, close - 1)).toString();
                section.header = lineText.toString();
                ini.sections_.push_back(std::move(section));
                continue;
            }
        }

        Line line;
        line.text = lineText.toString();
        const qsizetype eq = lineText.indexOf(u'=');
        // Only the first "=" splits: "a = b=c" gives the key "a" and the value " b=c", whose outer
        // blanks are trimmed on lookup. A line that starts with "=" or, after blanks, with ";" is
        // kept as plain text.
        if (eq > 0 && !content.startsWith(u';')) {
            const QStringView key = trimmedBlanks(lineText.first(eq));
            if (!key.isEmpty()) {
                line.isKey = true;
                line.key = key.toString();
                line.value = lineText.sliced(eq + 1).toString();
            }
        }
        // Lines ahead of the first header are written back, but lookups search sections only and
        // never see them.
        if (ini.sections_.empty())
            ini.preamble_.push_back(std::move(line));
        else
            ini.sections_.back().lines.push_back(std::move(line));
    }
    return ini;
}

// Writes only the stored text of each line, so whoever changes a key or value must rebuild that
// text too. Every line ends in CR LF whatever it was read with, and a file read as UTF-8 goes out
// as Windows-1252, without the characters that code page lacks.
QByteArray IniFile::toBytes() const
{
    QByteArray bytes;
    auto put = [&bytes](const QString& line) {
        bytes += cp1252::encode(line);
        bytes += "\r\n";
    };
    for (const Line& line : preamble_)
        put(line.text);
    for (const Section& section : sections_) {
        put(section.header);
        for (const Line& line : section.lines)
            put(line.text);
    }
    return bytes;
}

bool IniFile::save(const QString& path, QString* error, const SaveStepProbe& probe, SaveError* cause) const
{
    return writeFileAtomically(path, toBytes(), error, probe, cause);
}

QStringList IniFile::sectionNames() const
{
    QStringList names;
    for (const Section& section : sections_)
        names << section.name;
    return names;
}

QStringList IniFile::keyNames(QStringView section) const
{
    QStringList names;
    if (const Section* found = findSection(section)) {
        for (const Line& line : found->lines) {
            if (line.isKey)
                names << line.key;
        }
    }
    return names;
}

std::optional<QString> IniFile::value(QStringView section, QStringView key) const
{
    const Section* found = findSection(section);
    if (!found)
        return std::nullopt;
    const Line* line = findKey(*found, key);
    if (!line)
        return std::nullopt;
    QStringView text = trimmedBlanks(line->value);
    // Removes one pair of equal quotes after the trimming, so blanks inside them survive. The size
    // test keeps a lone quote from matching itself.
    if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.back() == text.front())
        text = text.sliced(1, text.size() - 2);
    return text.toString();
}

QString IniFile::readString(QStringView section, QStringView key, const QString& fallback) const
{
    const auto text = value(section, key);
    if (!text)
        return fallback;
    return text->left(kMaxStringLength);
}

int32_t IniFile::readInteger(QStringView section, QStringView key, int32_t fallback) const
{
    const auto text = value(section, key);
    if (!text)
        return fallback;
    // A value that is no integer gives the fallback, just as a missing key does.
    return parseIniInteger(*text).value_or(fallback);
}

bool IniFile::readBool(QStringView section, QStringView key, bool fallback) const
{
    // Any number but 0 is true; a word such as "yes" is no integer and gives the fallback.
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::writeString(QStringView section, QStringView key, const QString& text)
{
    QString value = text;
    // A line break inside a value would be read back as a new line, perhaps even as a key or a
    // header. CR LF becomes two blanks.
    value.replace(u'\r', u' ').replace(u'\n', u' ');

    Section* target = findSection(section);
    if (!target) {
        // A blank line before a new section keeps a file that people read
        // and edit by hand easy on the eye; the reader ignores it.
        std::vector<Line>& before = sections_.empty() ? preamble_ : sections_.back().lines;
        // In an empty file the first header goes at the very top, with no blank line above it.
        const bool nothingBefore = sections_.empty() && preamble_.empty();
        if (!nothingBefore && (before.empty() || !trimmedBlanks(before.back().text).isEmpty()))
            before.push_back(Line{});
        Section fresh;
        fresh.name = section.toString();
        fresh.header = u'[' + fresh.name + u']';
        sections_.push_back(std::move(fresh));
        target = &sections_.back();
    }

    if (Line* line = findKey(*target, key)) {
        line->value = value;
        // The key keeps the spelling found in the file, but blanks around it go: "  Speed = 20"
        // set to 25 becomes "Speed=25".
        line->text = line->key + u'=' + value;
        return;
    }

    Line line;
    line.isKey = true;
    line.key = key.toString();
    line.value = value;
    line.text = line.key + u'=' + value;
    // After the last line with content, so that blank lines that separate
    // this section from the next stay behind it.
    auto at = target->lines.end();
    // Testing against begin first keeps std::prev valid. With the lines "a=1", "" and "" the new
    // key lands directly after "a=1"; in a section of blank lines only, it comes first.
    while (at != target->lines.begin() && trimmedBlanks(std::prev(at)->text).isEmpty())
        --at;
    target->lines.insert(at, std::move(line));
}

void IniFile::writeInteger(QStringView section, QStringView key, int32_t number)
{
    writeString(section, key, QString::number(number));
}

void IniFile::writeBool(QStringView section, QStringView key, bool flag)
{
    writeString(section, key, flag ? QStringLiteral("1") : QStringLiteral("0"));
}

const IniFile::Section* IniFile::findSection(QStringView name) const
{
    // The first section of that name wins. Later ones with the same name are kept and saved, but
    // their keys are not found.
    for (const Section& section : sections_) {
        if (sameName(section.name, name))
            return &section;
    }
    return nullptr;
}

IniFile::Section* IniFile::findSection(QStringView name)
{
    // Casting const away is sound because this overload runs only on a non-const object.
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

const IniFile::Line* IniFile::findKey(const Section& section, QStringView key)
{
    // Of duplicate keys the first one counts, for reading and for writing alike.
    for (const Line& line : section.lines) {
        if (line.isKey && sameName(line.key, key))
            return &line;
    }
    return nullptr;
}

IniFile::Line* IniFile::findKey(Section& section, QStringView key)
{
    return const_cast<Line*>(findKey(std::as_const(section), key));
}
