#include "practice/TextFileLines.h"

#include "platform/Cp1252.h"

#include <QFile>

bool TextFileLines::open(const QString& path, QString* error)
{
    text_.clear();
    pos_ = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    text_ = cp1252::decodeTextFile(bytes);
    return true;
}

QString TextFileLines::nextLine()
{
    const qsizetype begin = pos_;
    qsizetype end = begin;
    const qsizetype size = text_.size();
    while (end < size && text_[end] != u'\n' && text_[end] != u'\r')
        ++end;
    pos_ = end;
    if (pos_ < size) {
        if (text_[pos_] == u'\r' && pos_ + 1 < size && text_[pos_ + 1] == u'\n')
            pos_ += 2;
        else
            pos_ += 1;
    }
    qsizetype length = std::min(end - begin, kMaxLineChars);
    // Never cut between the two halves of a character outside the BMP.
    if (length > 0 && length < end - begin && text_[begin + length - 1].isHighSurrogate())
        --length;
    return text_.mid(begin, length);
}
