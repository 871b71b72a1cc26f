#pragma once
// The text file of a file run, read byte by byte while the run keys it.
//
// The file is read in blocks, so a file of any size costs little memory.
// It is read as UTF-8 when the whole file is valid UTF-8 (checked block by
// block when it is opened; a leading byte-order mark is dropped) and as
// Windows-1252 bytes otherwise; UTF-8 text reaches the key as Windows-1252,
// and a character without a byte (Ω, a Cyrillic letter) is left out: it is
// neither keyed nor logged, never a '?'. A line end is CR LF as the run
// expects it: a line feed without a carriage return before it (a file
// written on Linux) is read as CR LF, so its line ends part words as they do
// in a file written on Windows.

#include <QBuffer>
#include <QFile>

#include <cstdint>
#include <memory>
#include <string>

/// Bytes for a file run; next() gives -1 at the end of the text and after a
/// read error.
class PracticeTextSource {
public:
    virtual ~PracticeTextSource() = default;
    virtual int next() = 0;
    /// True once reading has failed; the text ended early.
    virtual bool failed() const = 0;
};

class PracticeFile : public PracticeTextSource {
public:
    /// A pipe is read whole when it is opened (it cannot be read twice for
    /// the encoding); it may hold this much.
    static constexpr qint64 kMaxPipeBytes = 64LL * 1024 * 1024;

    enum class OpenFailure {
        None,
        CannotRead,
        NotAFileOrPipe,   ///< a device, a folder or a socket: /dev/zero would never end
        PipeTooLarge,     ///< more than kMaxPipeBytes from a pipe
    };

    /// Opens and checks a regular file or a pipe; nullptr when it cannot be
    /// opened or read, with the reason in `why`.
    static std::unique_ptr<PracticeFile> open(const QString& path, OpenFailure* why = nullptr);

    int next() override;
    bool failed() const override { return failed_; }

private:
    PracticeFile() = default;
    bool refill();
    QIODevice& device();

    QFile file_;
    QBuffer piped_;          ///< what a pipe held, read when it was opened
    bool fromPipe_ = false;
    bool utf8_ = false;
    bool failed_ = false;
    bool atEnd_ = false;
    bool first_ = true;
    std::string pending_;    ///< UTF-8 bytes of an incomplete character at a block end
    std::string buffer_;     ///< Windows-1252 bytes ready to hand out
    size_t position_ = 0;
    char lastByte_ = 0;      ///< the last byte handed out
    bool pendingLf_ = false; ///< the LF of a lone line feed, after its CR
};

/// The bytes of a whole text, for the text modes of quillbox-cli and tests.
class StringTextSource : public PracticeTextSource {
public:
    explicit StringTextSource(std::string text, size_t failAfter = std::string::npos)
        : text_(std::move(text)), failAfter_(failAfter) {}
    int next() override
    {
        if (position_ >= failAfter_) {
            failed_ = true;
            return -1;
        }
        return position_ < text_.size() ? uint8_t(text_[position_++]) : -1;
    }
    bool failed() const override { return failed_; }

private:
    std::string text_;
    size_t failAfter_;
    size_t position_ = 0;
    bool failed_ = false;
};
