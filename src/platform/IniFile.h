#pragma once
// A settings file in the Windows INI format, held in memory.
//
// The file keeps every line it was read with: sections and keys stay in their
// order, comments and lines the reader does not understand stay where they
// were, and writing a key that exists replaces its value in place. New keys go
// to the end of their section, new sections to the end of the file, so a file
// written from scratch has its sections and keys in the order they were first
// written. Section and key names match without regard to case ("ZV1" is
// "zv1", "Tempo ändern" is "TEMPO ÄNDERN").
//
// On disk the file is Windows-1252 with CR LF line ends. A file that an editor
// has saved as UTF-8 is read as UTF-8 (see cp1252::decodeTextFile) and written
// back in Windows-1252.
//
// Saving is atomic (see AtomicFile.h): a save that fails, or a process
// killed during one, leaves the previous file as it was, and a file that may
// not be written is not written.

#include "platform/AtomicFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

/// The integer conversion of the settings file: the text, with a leading "0x"
/// (any case) taken as "$", is a decimal number, or a hexadecimal one when it
/// starts with "$"; an optional sign may precede either. Hexadecimal takes up
/// to 32 bits (so "$FFFFFFFF" is -1), decimal must fit a signed 32-bit
/// integer. Empty or unconvertible text gives nothing.
std::optional<int32_t> parseIniInteger(QStringView text);

class IniFile {
public:
    /// Longest string a read returns; longer values are cut.
    static constexpr qsizetype kMaxStringLength = 255;
    /// Files above this size are not read at all (a settings file has a few
    /// kilobytes; anything this large is not one).
    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

    /// An empty file.
    IniFile() = default;

    /// What a load found.
    enum class LoadStatus {
        Read,         ///< the file was read
        Missing,      ///< there is no file at the path
        Unreadable,   ///< there is one, but it cannot be read (permissions, a read error, oversized)
    };

    /// Reads the file at `path`. A missing, unreadable or oversized file gives
    /// an empty one; `status`, when given, says which case it was.
    static IniFile load(const QString& path, LoadStatus* status = nullptr);
    /// The file whose bytes are `bytes`.
    static IniFile fromBytes(QByteArrayView bytes);

    /// The file as it goes to disk: Windows-1252, CR LF after every line.
    QByteArray toBytes() const;
    /// Writes the file to `path` atomically. Returns false, with a reason in
    /// `error`, when the file could not be written; the old file is then intact.
    /// `probe` sees every step of the save (tests stop the process there);
    /// `cause` gets the parts of the reason.
    bool save(const QString& path, QString* error = nullptr, const SaveStepProbe& probe = {},
              SaveError* cause = nullptr) const;

    /// The names of the sections and of the keys of one section, as written
    /// in the file, in file order.
    QStringList sectionNames() const;
    QStringList keyNames(QStringView section) const;

    /// The value of a key, without the blanks around it and without one pair
    /// of quotes enclosing it; nothing when the section or the key is missing.
    std::optional<QString> value(QStringView section, QStringView key) const;

    /// Reads: a missing key gives `fallback`. A string is cut to 255
    /// characters; an integer or Boolean that does not convert gives `fallback`.
    QString readString(QStringView section, QStringView key, const QString& fallback) const;
    int32_t readInteger(QStringView section, QStringView key, int32_t fallback) const;
    /// True when the value converts to an integer other than 0.
    bool readBool(QStringView section, QStringView key, bool fallback) const;

    /// Writes: sections and keys are created as needed, existing values
    /// replaced in place. An integer is written in decimal, a Boolean as 0 or
    /// 1, a string unchanged (a line break in it would split the line, so it
    /// is written as a blank).
    void writeString(QStringView section, QStringView key, const QString& text);
    void writeInteger(QStringView section, QStringView key, int32_t number);
    void writeBool(QStringView section, QStringView key, bool flag);

private:
    struct Line {
        QString text;       // the line as read; rebuilt from key and value once written
        QString key;        // key lines only: the name before '=', without blanks
        QString value;      // key lines only: everything after the first '='
        bool isKey = false;
    };
    struct Section {
        QString name;
        QString header;     // the header line as read
        std::vector<Line> lines;
    };

    const Section* findSection(QStringView name) const;
    Section* findSection(QStringView name);
    static const Line* findKey(const Section& section, QStringView key);
    static Line* findKey(Section& section, QStringView key);

    std::vector<Line> preamble_;    // lines before the first section
    std::vector<Section> sections_;
};
