#pragma once
// A text file read line by line, for loading it into the editor.
//
// The file is read as UTF-8 when its bytes are valid UTF-8 and as
// Windows-1252 otherwise (an old Windows editor's umlauts), as every text file
// of the program is. Lines end with LF, CR LF or a lone CR.

#include <QByteArrayView>
#include <QString>

class TextFileLines {
public:
    /// The longest line handed out. A longer line of the file comes as
    /// several lines, none of its text lost.
    static constexpr qsizetype kMaxLineChars = 255;

    /// Reads the file. False, with the reason in `error`, when it cannot be
    /// read; the reader then has no lines.
    bool open(const QString& path, QString* error = nullptr);
    /// Reads a file's contents already in memory.
    void read(QByteArrayView contents);

    bool atEnd() const { return pos_ >= text_.size(); }

    /// The next line without its line end. A line of the file longer than
    /// 255 characters is wrapped: each part ends after the last blank that
    /// keeps it within 255 characters (the blank stays at its end), or, in a
    /// word that long, after 255 characters; the next call goes on with the
    /// rest of the line. Empty at the end.
    QString nextLine();

private:
    QString text_;
    qsizetype pos_ = 0;
    qsizetype lineEnd_ = -1;   ///< where the line being handed out ends; -1 before it is known
};
