#pragma once
// A text file read line by line, for loading it into the editor.
//
// The file is read as UTF-8 when its bytes are valid UTF-8 and as
// Windows-1252 otherwise (an old Windows editor's umlauts), as every text file
// of the program is. Lines end with LF, CR LF or a lone CR.

#include <QString>

class TextFileLines {
public:
    /// The longest line kept; the rest of a longer line is skipped.
    static constexpr qsizetype kMaxLineChars = 255;

    /// Reads the file. False, with the reason in `error`, when it cannot be
    /// read; the reader then has no lines.
    bool open(const QString& path, QString* error = nullptr);

    bool atEnd() const { return pos_ >= text_.size(); }

    /// The next line without its line end, cut to its first 255 characters.
    /// Empty at the end.
    QString nextLine();

private:
    QString text_;
    qsizetype pos_ = 0;
};
