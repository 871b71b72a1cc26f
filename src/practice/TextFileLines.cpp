/*
 * Decodes a whole text into one string and hands it out line by line from a moving position.
 * Callers load with open or read, then call nextLine until atEnd; the parts of a long line share
 * one remembered line end.
 */
#include "practice/TextFileLines.h"

#include "platform/Cp1252.h"

#include <QFile>

bool TextFileLines::open(const QString& path, QString* error)
{
    text_.clear();
    pos_ = 0;
    lineEnd_ = -1;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll has no way to report a failure itself, so the error state is what tells a broken
    // read from a complete one.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    read(bytes);
    return true;
}

void TextFileLines::read(QByteArrayView contents)
{
    text_ = cp1252::decodeTextFile(contents);
    pos_ = 0;
    lineEnd_ = -1;
}

QString TextFileLines::nextLine()
{
    const qsizetype begin = pos_;
    const qsizetype size = text_.size();
    // The end of a long line is looked up once, not again for each part.
    if (lineEnd_ < begin) {
        lineEnd_ = begin;
        while (lineEnd_ < size && text_[lineEnd_] != u'\n' && text_[lineEnd_] != u'\r')
            ++lineEnd_;
    }
    const qsizetype end = lineEnd_;
    if (end - begin > kMaxLineChars) {
        qsizetype length = 0;
        // A blank at offset 254 still fits and gives a part of 255 characters.
        for (qsizetype i = begin + kMaxLineChars - 1; i >= begin; --i) {
            if (text_[i] == u' ') {
                length = i - begin + 1;
                break;
            }
        }
        if (length == 0) {
            length = kMaxLineChars;
            // Never between the two halves of a character outside the BMP.
            if (text_[begin + length - 1].isHighSurrogate())
                --length;
        }
        // lineEnd_ stays set for the next call: 600 characters without blanks or surrogates come
        // as 255, 255 and 90.
        pos_ = begin + length;
        return text_.mid(begin, length);
    }
    // Only the last part steps over the line end, so a final line end yields no extra empty line.
    pos_ = end;
    if (pos_ < size) {
        if (text_[pos_] == u'\r' && pos_ + 1 < size && text_[pos_ + 1] == u'\n')
            pos_ += 2;
        else
            pos_ += 1;
    }
    lineEnd_ = -1;
    return text_.mid(begin, end - begin);
}
