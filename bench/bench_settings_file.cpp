// The settings file: how long reading, rewriting and the atomic save of a
// full Quillbox.INI take. The program does each once per run, so these are
// figures for the record, not a hot path.

#include "platform/IniFile.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

// A file of the size the program writes: seven sections, 127 keys.
IniFile fullFile()
{
    IniFile ini;
    const QStringList general = {"WindowMax", "BpM", "DeltaBpM", "DeltaSek", "Ton", "Tempo \u00e4ndern"};
    for (int i = 0; i < general.size(); ++i)
        ini.writeInteger(u"Allgemein", general[i], 30 + i);
    // Values alternate from false at Key0 to true at Key1, so both spellings of a flag appear in
    // the file.
    for (int i = 0; i < 21; ++i)
        ini.writeBool(u"Betriebsart", QStringLiteral("Key%1").arg(i), i % 2);
    ini.writeInteger(u"Info", u"Mitlesen", 2);
    for (int i = 0; i < 5; ++i)
        ini.writeInteger(u"Rhythmus", QStringLiteral("R%1").arg(i), 300 + i);
    ini.writeString(u"Zeichenvorrat", u"Buchstaben", QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    // Eighteen lessons with three cells each give 54 keys, from Lektion1Bu to Lektion18SZ.
    for (int n = 1; n <= 18; ++n) {
        for (const char* cell : {"Bu", "Zi", "SZ"})
            ini.writeString(u"Zeichenvorrat", QStringLiteral("Lektion%1%2").arg(n).arg(QLatin1String(cell)),
                            QStringLiteral("abc"));
    }
    for (int i = 0; i < 5; ++i)
        ini.writeInteger(u"Geben", QStringLiteral("G%1").arg(i), 10);
    for (int i = 0; i < 11; ++i)
        ini.writeInteger(u"Einstellungen", QStringLiteral("E%1").arg(i), i);
    return ini;
}

// Returns the mean wall time of one call: the whole loop is timed once and divided by the rounds,
// so single slow calls are averaged in and waiting for the disk counts. `rounds` must be above
// zero.
template <typename F>
double microsecondsPer(int rounds, F&& work)
{
    const auto t0 = Clock::now();
    for (int i = 0; i < rounds; ++i)
        work();
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / rounds;
}

} // namespace

int main()
{
    const IniFile ini = fullFile();
    const QByteArray bytes = ini.toBytes();
    std::printf("settings file: %lld bytes\n", static_cast<long long>(bytes.size()));

    // Volatile, so the compiler must perform each addition and can't drop the results as unused.
    volatile int sink = 0;
    std::printf("read (parse, every key):   %8.1f us\n", microsecondsPer(2000, [&] {
        const IniFile back = IniFile::fromBytes(bytes);
        // Names are looked up in a different case from the one stored, so the figure covers the
        // case conversions as well as parsing and lookup.
        for (const QString& section : back.sectionNames()) {
            for (const QString& key : back.keyNames(section))
                sink = sink + int(back.readString(section.toUpper(), key.toLower(), QString()).size());
        }
    }));
    std::printf("write all keys in place:   %8.1f us\n", microsecondsPer(2000, [&] {
        // Each round parses a fresh copy, so the writes always replace "abc" with "xyz"; parsing
        // and serialising are part of the figure.
        IniFile copy = IniFile::fromBytes(bytes);
        for (int n = 1; n <= 18; ++n)
            copy.writeString(u"Zeichenvorrat", QStringLiteral("Lektion%1Bu").arg(n), QStringLiteral("xyz"));
        sink = sink + int(copy.toBytes().size());
    }));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quillbox.INI"));
    // The first round creates the file and the other 49 replace it. The result depends on the file
    // system that holds the temporary directory.
    std::printf("atomic save with fsync:    %8.1f us\n", microsecondsPer(50, [&] { ini.save(path); }));
    return 0;
}
