#pragma once
// The text fields of the check page and the editor as the program reads them:
// their shown lines in Windows-1252, saved as a text file or printed.

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPrinter;
class QWidget;
struct SaveError;

/// The field's text as it holds it, no-break spaces kept, its paragraphs
/// parted by LF.
QString fieldPlainText(const QPlainTextEdit* field);

/// The field's lines as it shows them: 48 characters wide, wrapped at blanks.
QStringList fieldShownLines(const QPlainTextEdit* field);

/// The same lines as keying and adjusting take them: Windows-1252, each
/// character the code page lacks left out.
std::vector<std::string> fieldLines(const QPlainTextEdit* field);

/// The number of those lines; a trailing empty line does not count.
size_t fieldLineCount(const QPlainTextEdit* field);

/// How a text file is written.
enum class TextFileEncoding {
    Windows1252,   ///< the program's own code page; characters it lacks are left out
    Utf8,          ///< every character kept (no byte-order mark)
};

/// Saves the lines as a text file, each line ended by CR LF. The file is
/// replaced all at once, so a save that fails leaves an older file as it
/// was. False, with the reason in `error` and its parts in `cause`, when it
/// failed.
bool saveTextLines(const QString& path, const QStringList& lines, TextFileEncoding encoding, QString* error,
                   SaveError* cause = nullptr);

/// Prints the lines on `printer` in a Courier font of 12 points, inside
/// margins of at least 12 mm, one printed line for each line, beginning a new page when the next line no longer
/// fits. False, with the reason in `error`, when the printer could not be
/// used.
bool printTextLines(QPrinter& printer, const QStringList& lines, QString* error);
/// The narrowest margin printTextLines leaves on each side of a sheet.
inline constexpr double kMinimumPrintMarginMm = 12.0;

/// Shows `value` in a number label, the label as wide as the number.
void showNumber(QLabel* label, qint64 value);

/// Keeps a text field read-only while it lives: still readable and
/// scrollable, but nothing typed, pasted or dropped reaches it. Its former
/// state comes back at the end.
class ReadOnlyField {
public:
    explicit ReadOnlyField(QPlainTextEdit* field);
    ~ReadOnlyField();
    ReadOnlyField(const ReadOnlyField&) = delete;
    ReadOnlyField& operator=(const ReadOnlyField&) = delete;

private:
    QPlainTextEdit* field_;
    bool wasReadOnly_;
};

/// Shows the hourglass while it lives.
class HourglassCursor {
public:
    HourglassCursor();
    ~HourglassCursor();
    HourglassCursor(const HourglassCursor&) = delete;
    HourglassCursor& operator=(const HourglassCursor&) = delete;
};
