#pragma once
// What a learner must hear as it happens, wherever the focus is: the start
// and end of a run, each character decoded while keying, the score of a
// typed copy, an error the window shows. Each announcement is a widget of
// no size that screen readers see as a notification named by the text; it
// is shown when it is made, which AT-SPI screen readers speak at once
// without moving the focus. A notification keeps its text, so a reader that
// asks for it late still hears the right one; the last few are kept.

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class Announcer : public QWidget {
    Q_OBJECT

public:
    explicit Announcer(QWidget* parent);

    /// The object name of each announcement's notification.
    static constexpr QLatin1StringView kNoteName{"announcement"};

    /// Says `text` (nothing when it is empty). Within a batch the texts are
    /// gathered and said as one when the batch ends: a screen reader breaks
    /// off what it says for the next notification.
    void announce(const QString& text);
    /// The text said last (an empty text before the first).
    const QString& lastText() const { return last_; }

signals:
    /// Each text as it is said (after the screen reader was told).
    void announced(const QString& text);

public:

    /// Gathers the announcements made while it lives into one.
    class Batch {
    public:
        explicit Batch(Announcer& announcer);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Announcer& announcer_;
    };

private:
    void say(const QString& text);

    /// How many notifications stay (the older ones go).
    static constexpr int kKept = 8;

    QString last_;
    QString gathered_;
    int batches_ = 0;
};

/// How a decoded character is said: a letter or digit as itself, a
/// punctuation mark by its name, a prosign by its letters ("A R"), the mark
/// of a pattern without a character ("¿") as "unreadable". `load` gives the
/// texts of the catalogue in the window's language.
QString spokenDecodedCharacter(uint8_t code, const std::function<QString(uint16_t)>& load);

/// A template or any text of groups as a screen reader should spell it:
/// its characters one by one as above, the groups parted by commas.
QString spokenGroups(const QString& text, const std::function<QString(uint16_t)>& load);
