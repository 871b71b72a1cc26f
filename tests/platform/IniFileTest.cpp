/*
 * Exercises the INI settings file from number conversion through parsing and editing to disk. Most
 * tests parse bytes held in memory, read or change values, and compare the result of toBytes with
 * the exact bytes expected. The edited sample kEdited serves the reading and the writing tests
 * alike, so a change to it affects both. The disk tests use a fresh temporary directory each and
 * check that a load tells its outcomes apart and that a failed save leaves the old file as it was.
 */
#include "support/Files.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace Qt::StringLiterals;

// ---- the integer conversion ----------------------------------------------

struct IntegerCase {
    const char* text;
    // Empty when the text must be refused as a whole; a leading number is not enough, as in
    // "12abc".
    std::optional<int32_t> expected;
};

class IniInteger : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IniInteger, Converts)
{
    const IntegerCase c = GetParam();
    EXPECT_EQ(parseIniInteger(QString::fromLatin1(c.text)), c.expected) << '"' << c.text << '"';
}

// Hexadecimal covers the full 32 bits and is taken as a bit pattern, so $FFFFFFFF gives -1, while
// $100000000 needs a 33rd bit and is refused. Decimal numbers must fit the signed range:
// 2147483648 is refused although its bits would fit. A minus sign may stand before $ but not
// before 0x.
INSTANTIATE_TEST_SUITE_P(Table, IniInteger, ::testing::Values(
    IntegerCase{"30", 30}, IntegerCase{"0", 0}, IntegerCase{"-1", -1}, IntegerCase{"+7", 7},
    IntegerCase{"007", 7},
    IntegerCase{"0x1E", 30}, IntegerCase{"0X1e", 30}, IntegerCase{"$1E", 30}, IntegerCase{"$1e", 30},
    IntegerCase{"$380", 896}, IntegerCase{"$220", 0x220}, IntegerCase{"-$1E", -30},
    IntegerCase{"$7FFFFFFF", INT32_MAX}, IntegerCase{"$FFFFFFFF", -1}, IntegerCase{"$100000000", std::nullopt},
    IntegerCase{"2147483647", INT32_MAX}, IntegerCase{"-2147483648", INT32_MIN},
    IntegerCase{"2147483648", std::nullopt}, IntegerCase{"99999999999999999999", std::nullopt},
    IntegerCase{"", std::nullopt}, IntegerCase{"abc", std::nullopt}, IntegerCase{"-", std::nullopt},
    IntegerCase{"$", std::nullopt}, IntegerCase{"0x", std::nullopt}, IntegerCase{"12abc", std::nullopt},
    IntegerCase{"1e3", std::nullopt}, IntegerCase{"1 2", std::nullopt}, IntegerCase{"0x-5", std::nullopt},
    IntegerCase{"$G", std::nullopt}, IntegerCase{"--1", std::nullopt},
    // "0x" counts only as the first two characters
    IntegerCase{"10x1E", std::nullopt}, IntegerCase{"-0x1E", std::nullopt}));

// ---- reading ----------------------------------------------------------------

// A hand-edited file: odd spacing and case, a comment, junk, a key before any
// section, a duplicate key, quotes, and Windows-1252 umlauts.
const QByteArray kEdited =
    "stray=1\r\n"
    "; Quillbox settings\r\n"
    "[Allgemein]\r\n"
    "BpM = 120 \r\n"
    "Tempo \xE4ndern=2\r\n"
    "Ton=\r\n"
    "this line means nothing\r\n"
    "BPM=999\r\n"
    "\r\n"
    "  [ Zeichenvorrat ]  \r\n"
    "Umlaute=\xE4\xF6\xFC\r\n"
    "Satzzeichen=\"  .,?  \"\r\n"
    "Sonderzeichen='~\r\n"
    ";Buchstaben=xyz\r\n"
    "[allgemein]\r\n"
    "DeltaSek=10\r\n";

// Section and key are matched without case, while the name lists return the spelling found in the
// file.
TEST(IniFileRead, FindsNamesWithoutRegardToCaseAndTrimsValues)
{
    const IniFile ini = IniFile::fromBytes(kEdited);
    EXPECT_EQ(ini.readInteger(u"ALLGEMEIN", u"bpm", 0), 120);           // the first of two BpM keys
    // The file holds the small letter as byte E4 and the query uses the capital, so folding
    // limited to ASCII would miss the key.
    EXPECT_EQ(ini.readInteger(u"allgemein", u"TEMPO ÄNDERN", 0), 2);     // umlaut folded too
    EXPECT_EQ(ini.readString(u"Zeichenvorrat", u"umlaute", {}), u"äöü");
    EXPECT_EQ(ini.readString(u"zeichenvorrat", u"Satzzeichen", {}), u"  .,?  ");  // one pair of quotes goes
    EXPECT_EQ(ini.readString(u"zeichenvorrat", u"Sonderzeichen", {}), u"'~");     // unpaired quote stays
    // Repeated sections are listed separately and not merged; the blanks inside the brackets of
    // the second header are gone.
    EXPECT_EQ(ini.sectionNames(), QStringList({u"Allgemein"_s, u"Zeichenvorrat"_s, u"allgemein"_s}));
    // Both spellings of BpM are listed although reading finds only the first. DeltaSek is absent
    // because it belongs to the later [allgemein].
    EXPECT_EQ(ini.keyNames(u"Allgemein"), QStringList({u"BpM"_s, u"Tempo ändern"_s, u"Ton"_s, u"BPM"_s}));
}

TEST(IniFileRead, MissingOrUnconvertibleGivesTheFallback)
{
    const IniFile ini = IniFile::fromBytes(kEdited);
    struct Case {
        const char16_t* section;
        const char16_t* key;
    };
    // A key of a later duplicate section, a key before any section, a
    // commented-out key, a junk line, a missing section and key.
    for (const Case c : {Case{u"Allgemein", u"DeltaSek"}, Case{u"Allgemein", u"stray"},
                         Case{u"Zeichenvorrat", u"Buchstaben"}, Case{u"Zeichenvorrat", u";Buchstaben"},
                         Case{u"Allgemein", u"this line means nothing"}, Case{u"Rhythmus", u"BpM"},
                         Case{u"Allgemein", u"Wortabstand"}}) {
        EXPECT_FALSE(ini.value(c.section, c.key).has_value()) << QStringView(c.key).toString().toStdString();
        // No key in the sample holds -7, so this result can only be the fallback.
        EXPECT_EQ(ini.readInteger(c.section, c.key, -7), -7);
        EXPECT_EQ(ini.readString(c.section, c.key, u"dflt"_s), u"dflt");
        // Asked with both fallbacks, since a fixed answer would satisfy one of the two.
        EXPECT_TRUE(ini.readBool(c.section, c.key, true));
        EXPECT_FALSE(ini.readBool(c.section, c.key, false));
    }
    // An empty value is a value for strings but converts to no number.
    EXPECT_EQ(ini.readString(u"Allgemein", u"Ton", u"dflt"_s), u"");
    EXPECT_EQ(ini.readInteger(u"Allgemein", u"Ton", 666), 666);
}

TEST(IniFileRead, BooleansAreIntegersOtherThanZero)
{
    const IniFile ini = IniFile::fromBytes("[S]\r\na=0\r\nb=1\r\nc=2\r\nd=-1\r\ne=abc\r\nf=$0\r\n");
    // For values that convert, the fallback is the opposite of the expected result, so returning
    // it by mistake fails the test. Key e does not convert and must follow the fallback both ways;
    // f is hexadecimal zero and thus false.
    EXPECT_FALSE(ini.readBool(u"S", u"a", true));
    EXPECT_TRUE(ini.readBool(u"S", u"b", false));
    EXPECT_TRUE(ini.readBool(u"S", u"c", false));
    EXPECT_TRUE(ini.readBool(u"S", u"d", false));
    EXPECT_TRUE(ini.readBool(u"S", u"e", true));
    EXPECT_FALSE(ini.readBool(u"S", u"e", false));
    EXPECT_FALSE(ini.readBool(u"S", u"f", true));
}

TEST(IniFileRead, LongValuesAreCutAt255)
{
    // One mebibyte on a single line, far beyond the cut, to show that the key after it is still
    // found.
    const QByteArray huge(1024 * 1024, 'x');
    const IniFile ini = IniFile::fromBytes("[S]\nlong=" + huge + "\nBpM=" + huge + "\nafter=42\n");
    EXPECT_EQ(ini.readString(u"S", u"long", {}), QString(255, u'x'));
    // A run of x converts to no number, so the fallback comes back.
    EXPECT_EQ(ini.readInteger(u"S", u"BpM", 30), 30);
    EXPECT_EQ(ini.readInteger(u"S", u"after", 0), 42);   // bare LF line ends read too
}

TEST(IniFileRead, BinaryJunkAroundTheSettingsDoesNotHideThem)
{
    // The fixed seed yields the same junk on every run, so a failure can be repeated.
    std::mt19937 random(20240517);
    QByteArray junk;
    for (int i = 0; i < 64 * 1024; ++i) {
        char c = char(random() & 0xFF);
        if (c == '\n' || c == '[')   // keep the junk from starting a line we mean
            c = ' ';
        junk.append(c);
    }
    const QByteArray bytes = "\x01\x02" + junk + "\r\n[Allgemein]\r\nBpM=45\r\n" + junk +
                             "\r\nTon=700\r\n[Rhythmus]\r\n" + junk;
    const IniFile ini = IniFile::fromBytes(bytes);
    EXPECT_EQ(ini.readInteger(u"Allgemein", u"BpM", 0), 45);
    EXPECT_EQ(ini.readInteger(u"Allgemein", u"Ton", 0), 700);
    // Neither block of junk may add a section of its own or end the one it stands in: Ton is still
    // found under Allgemein although junk separates it from the header.
    EXPECT_EQ(ini.sectionNames(), QStringList({u"Allgemein"_s, u"Rhythmus"_s}));
    // and a rewrite keeps it byte for byte
    EXPECT_EQ(IniFile::fromBytes(bytes).toBytes(), bytes + "\r\n");
}

TEST(IniFileRead, AFileSavedAsUtf8IsUnderstood)
{
    const IniFile ini = IniFile::fromBytes(QByteArray("[Allgemein]\r\nTempo \xC3\xA4ndern=1\r\n"
                                                      "[Zeichenvorrat]\r\nUmlaute=\xC3\xA4\xC3\xB6\xC3\xBC\r\n"));
    EXPECT_EQ(ini.readInteger(u"Allgemein", u"Tempo ändern", 0), 1);
    EXPECT_EQ(ini.readString(u"Zeichenvorrat", u"Umlaute", {}), u"äöü");
    // what goes back to disk is the code page
    EXPECT_EQ(ini.toBytes(), QByteArray("[Allgemein]\r\nTempo \xE4ndern=1\r\n"
                                        "[Zeichenvorrat]\r\nUmlaute=\xE4\xF6\xFC\r\n"));
}

// ---- writing ----------------------------------------------------------------

TEST(IniFileWrite, ReplacesInPlaceAndKeepsEverythingElse)
{
    IniFile ini = IniFile::fromBytes(kEdited);
    // The whole line is written anew, so "BpM = 120 " becomes "BpM=60" without its blanks. The
    // later BPM=999 stays, in step with reading, which also stops at the first match.
    ini.writeInteger(u"allgemein", u"BPM", 60);             // the first BpM, keeping its spelling
    ini.writeString(u"ZEICHENVORRAT", u"Umlaute", u"ÄÖÜ"_s);
    // Goes into the first [Allgemein], behind BPM=999 and ahead of the blank line, so the gap
    // before the next section remains. The later [allgemein] is not touched.
    ini.writeInteger(u"Allgemein", u"Wortabstand", 700);     // new: after the last line with content
    // A blank line is put before a section that is added at the end.
    ini.writeBool(u"Geben", u"Scope", true);                 // new section at the end

    const QByteArray expected =
        "stray=1\r\n"
        "; Quillbox settings\r\n"
        "[Allgemein]\r\n"
        "BpM=60\r\n"
        "Tempo \xE4ndern=2\r\n"
        "Ton=\r\n"
        "this line means nothing\r\n"
        "BPM=999\r\n"
        "Wortabstand=700\r\n"
        "\r\n"
        "  [ Zeichenvorrat ]  \r\n"
        "Umlaute=\xC4\xD6\xDC\r\n"
        "Satzzeichen=\"  .,?  \"\r\n"
        "Sonderzeichen='~\r\n"
        ";Buchstaben=xyz\r\n"
        "[allgemein]\r\n"
        "DeltaSek=10\r\n"
        "\r\n"
        "[Geben]\r\n"
        "Scope=1\r\n";
    // Compared as bytes, so comments, junk lines and the odd spacing of untouched lines count too.
    EXPECT_EQ(ini.toBytes(), expected);
}

TEST(IniFileWrite, ANewFileHasSectionsAndKeysInTheOrderFirstWritten)
{
    IniFile ini;
    ini.writeBool(u"Allgemein", u"WindowMax", true);
    ini.writeInteger(u"Allgemein", u"BpM", 30);
    ini.writeBool(u"Betriebsart", u"einfach", false);
    ini.writeInteger(u"Betriebsart", u"Gruppenzahl", 60);
    ini.writeBool(u"Betriebsart", u"einfach", false);        // a second time: still one key
    // The earlier value 30 is replaced where it stands, and the section and key keep the spelling
    // they were first written with.
    ini.writeInteger(u"allgemein", u"bpm", -1);              // back to the first section
    ini.writeString(u"Einstellungen", u"Blaster-Adresse", u"$220"_s);
    ini.writeInteger(u"Einstellungen", u"Lautstärke", 15);
    // CR and LF each turn into a space, giving "~  [x]". Written as they are, they would put [x]
    // on a line of its own, where the next load would take it for a section.
    ini.writeString(u"Zeichenvorrat", u"Sonderzeichen", u"~\r\n[x]"_s);   // no line break gets in

    EXPECT_EQ(ini.toBytes(), QByteArray(
        "[Allgemein]\r\nWindowMax=1\r\nBpM=-1\r\n"
        "\r\n[Betriebsart]\r\neinfach=0\r\nGruppenzahl=60\r\n"
        "\r\n[Einstellungen]\r\nBlaster-Adresse=$220\r\nLautst\xE4rke=15\r\n"
        "\r\n[Zeichenvorrat]\r\nSonderzeichen=~  [x]\r\n"));

    const IniFile back = IniFile::fromBytes(ini.toBytes());
    // Written as a string and read as an integer: the file keeps no type, and $220 converts when
    // it is asked for.
    EXPECT_EQ(back.readInteger(u"Einstellungen", u"Blaster-Adresse", 0), 0x220);
    EXPECT_EQ(back.readInteger(u"Einstellungen", u"LAUTSTÄRKE", 0), 15);
    EXPECT_EQ(back.readInteger(u"Allgemein", u"BpM", 0), -1);
    EXPECT_EQ(back.keyNames(u"Betriebsart"), QStringList({u"einfach"_s, u"Gruppenzahl"_s}));
}

TEST(IniFileWrite, StringsWithEveryCodePageCharacterComeBack)
{
    IniFile ini;
    QString text;
    // Starts above the space, because values are trimmed at both ends and a lone blank would come
    // back empty.
    for (int b = 0x21; b < 256; ++b) {
        const QByteArray byte(1, char(b));
        // Reading each byte from a small file of its own gives the text that the parser makes of
        // it. A single byte above 0x7F is not valid UTF-8, so it is taken as code page.
        text += IniFile::fromBytes("[S]\r\nk=" + byte + "\r\n").readString(u"S", u"k", {});
    }
    // 223 characters, one for each byte from 0x21 to 0xFF. That includes the no-break space 0xA0,
    // which QChar::isSpace counts as a space; trimming must leave it alone.
    ASSERT_EQ(text.size(), 0xFF - 0x20);
    // The first 200 characters go into one key and the other 23 into a second; both are below the
    // cut at 255.
    ini.writeString(u"S", u"k", text.left(200));
    ini.writeString(u"S", u"rest", text.mid(200));
    const IniFile back = IniFile::fromBytes(ini.toBytes());
    EXPECT_EQ(back.readString(u"S", u"k", {}) + back.readString(u"S", u"rest", {}), text);
}

// ---- loading and saving -------------------------------------------------------

TEST(IniFileDisk, MissingAndUnreadableFilesAreEmptyAndToldApart)
{
    using S = IniFile::LoadStatus;
    QTemporaryDir dir;
    // Starts with a status that the first load must not report, so a load that leaves it unset is
    // noticed.
    S status = S::Read;
    const IniFile missing = IniFile::load(dir.filePath(u"Quillbox.INI"_s), &status);
    EXPECT_EQ(status, S::Missing);
    EXPECT_TRUE(missing.sectionNames().isEmpty());

    ASSERT_TRUE(QDir(dir.path()).mkdir(u"adir"_s));
    const IniFile directory = IniFile::load(dir.filePath(u"adir"_s), &status);
    EXPECT_EQ(status, S::Unreadable);
    EXPECT_TRUE(directory.sectionNames().isEmpty());

    // Larger than any settings file: not read at all (a sparse file costs no disk).
    const QString huge = dir.filePath(u"huge.INI"_s);
    ASSERT_TRUE(writeAll(huge, "[Allgemein]\r\nBpM=30\r\n"));
    // One byte beyond the limit. The file still begins with a proper section, so an empty result
    // shows that its contents were not used.
    ASSERT_TRUE(QFile::resize(huge, IniFile::kMaxFileBytes + 1));
    EXPECT_TRUE(IniFile::load(huge, &status).sectionNames().isEmpty());
    EXPECT_EQ(status, S::Unreadable);

    // A FIFO in the file's place: not read, and not waited for (nobody may
    // ever write to it).
    const QString fifo = dir.filePath(u"fifo.INI"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    {
        // Opening a FIFO for reading normally blocks until some program opens it for writing, so a
        // plain open would hang the whole test run. The inner block ends the watchdog's life
        // before the test goes on.
        FifoWatchdog watchdog(fifo, FifoWatchdog::Program::Reads);
        EXPECT_TRUE(IniFile::load(fifo, &status).sectionNames().isEmpty());
        EXPECT_FALSE(watchdog.stuck()) << "the load waited for a program to write to the FIFO";
    }
    EXPECT_EQ(status, S::Unreadable);

    // The same contents as the oversized file had at first, now at their normal size: what was
    // refused there was the size and not the text.
    const QString fine = dir.filePath(u"fine.INI"_s);
    ASSERT_TRUE(writeAll(fine, "[Allgemein]\r\nBpM=30\r\n"));
    EXPECT_EQ(IniFile::load(fine, &status).sectionNames(), QStringList{u"Allgemein"_s});
    EXPECT_EQ(status, S::Read);
}

TEST(IniFileDisk, SaveWritesTheFileAndReplacesAnOldOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Quillbox.INI"_s);
    ASSERT_TRUE(writeAll(path, "[Allgemein]\r\nBpM=30\r\n; mine\r\n"));

    IniFile ini = IniFile::load(path);
    // Only this line may change; the comment below it has to survive the trip from disk and back.
    ini.writeInteger(u"Allgemein", u"BpM", 120);
    QString error;
    ASSERT_TRUE(ini.save(path, &error)) << error.toStdString();
    EXPECT_EQ(readAll(path), QByteArray("[Allgemein]\r\nBpM=120\r\n; mine\r\n"));
    // Exactly one file remains, so a save must not leave a helper file beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"Quillbox.INI"_s});
}

// Ways a save can fail. Root may write into read-only directories, so that
// case only means something for other users; a file-size limit stands in
// for a full disk and fails the same way (the write of the new file stops).
enum class Failure { MissingDirectory, PathIsADirectory, DiskFull, ReadOnlyDirectory };

class IniFileSaveFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(IniFileSaveFailure, ReportsAndLeavesTheOldFileIntact)
{
    QTemporaryDir dir;
    QString path = dir.filePath(u"Quillbox.INI"_s);
    const QByteArray old = "[Allgemein]\r\nBpM=30\r\n";
    ASSERT_TRUE(writeAll(path, old));

    IniFile ini = IniFile::load(path);
    // Makes the output large enough for the size limit below: a line such as "Lektion0Bu=0" takes
    // at least 14 bytes with its line end, so 200 of them exceed 2800 bytes against a limit of
    // 512.
    for (int i = 0; i < 200; ++i)
        ini.writeInteger(u"Zeichenvorrat", u"Lektion%1Bu"_s.arg(i), i);

    QString error;
    // Starts as true, so that the check at the end passes only if save itself returned false.
    bool saved = true;
    switch (GetParam()) {
    case Failure::MissingDirectory:
        // The directory "gone" is never created, so there is no place for the new file.
        saved = ini.save(dir.filePath(u"gone/Quillbox.INI"_s), &error);
        break;
    case Failure::PathIsADirectory:
        ASSERT_TRUE(QDir(dir.path()).mkdir(u"Quillbox.d"_s));
        saved = ini.save(dir.filePath(u"Quillbox.d"_s), &error);
        break;
    case Failure::DiskFull: {
        rlimit before{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        // Exceeding the limit raises SIGXFSZ, whose default action ends the process. With the
        // signal ignored, the write returns an error instead, which save can report.
        auto* previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tight = before;
        // Only the soft limit is lowered. The hard limit stays as it was, because a process
        // without privileges could not raise it again afterwards.
        tight.rlim_cur = 512;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
        saved = ini.save(path, &error);
        // The limit goes back before the signal handler does; the other way round, a write in
        // between could still end the process. Both are settings of the whole process and would
        // otherwise reach the tests that follow.
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous);
        break;
    }
    case Failure::ReadOnlyDirectory:
        // The effective user decides here, since that is the identity the system checks for file
        // access.
        if (geteuid() == 0)
            GTEST_SKIP() << "root writes into read-only directories";
        // Without write permission no file can be created or renamed in the directory, while the
        // old one can still be opened and read.
        ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        saved = ini.save(path, &error);
        // Write permission is needed again for QTemporaryDir to delete the contents when it goes
        // out of scope.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        break;
    }
    EXPECT_FALSE(saved);
    EXPECT_FALSE(error.isEmpty());
    // With a full disk or a read-only directory, this path is the target of the save itself, so
    // the old contents must outlive the failed attempt. In the other two cases the save aimed
    // elsewhere and had no business here.
    EXPECT_EQ(readAll(path), old);
    // nothing half-written is left lying about
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    // QDir::Files leaves out directories, so the Quillbox.d made for one of the cases does not
    // appear in the list.
    EXPECT_EQ(left, QStringList{u"Quillbox.INI"_s});
}

INSTANTIATE_TEST_SUITE_P(Table, IniFileSaveFailure, ::testing::Values(
    Failure::MissingDirectory, Failure::PathIsADirectory, Failure::DiskFull, Failure::ReadOnlyDirectory));

} // namespace
