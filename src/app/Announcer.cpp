/*
 * Turns texts into notifications for screen readers and spells Morse characters and groups as
 * words. A text is said at once, or gathered while a batch is alive and said when the outermost
 * batch ends; either way it becomes a new hidden-sized child widget, and older ones are removed.
 * The spelling functions hold no state and fetch their words through the caller's loader.
 */
#include "app/Announcer.h"

#include "engine/MorseTable.h"
#include "platform/Cp1252.h"


#include <QStringList>

#include <string_view>

Announcer::Announcer(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("announcer"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Shown, so that a screen reader asking for its state finds it showing,
    // but taking no room.
    setGeometry(0, 0, 0, 0);
}

void Announcer::announce(const QString& text)
{
    const QString said = text.simplified();
    if (said.isEmpty())
        return;
    if (batches_ > 0) {
        // Texts are joined as sentences: "Run ended" and "12 right" give "Run ended. 12 right",
        // while a text that already ends in a mark gets only a blank.
        if (!gathered_.isEmpty())
            gathered_ += QStringView(u".!?:").contains(gathered_.back()) ? QStringLiteral(" ") : QStringLiteral(". ");
        gathered_ += said;
        return;
    }
    say(said);
}

void Announcer::say(const QString& text)
{
    last_ = text;
    // Children are listed in the order they were made, so the oldest come first. Deleting until
    // seven are left makes room for the new one: with eight present, only the first goes.
    const QList<QWidget*> kept = findChildren<QWidget*>(QString(kNoteName), Qt::FindDirectChildrenOnly);
    for (qsizetype i = 0; i + kKept <= kept.size(); ++i)
        delete kept[i];
    // The name carries the text; the notification appearing is what a
    // screen reader speaks (Qt's AT-SPI bridge turns its showing into
    // object:state-changed:showing).
    auto* note = new QWidget(this);
    // Name and text must be set before show(): the accessibility factory recognises the widget by
    // its object name, and the reader is told of it when it appears.
    note->setObjectName(QString(kNoteName));
    note->setAccessibleName(text);
    note->setFocusPolicy(Qt::NoFocus);
    note->setGeometry(0, 0, 0, 0);
    note->show();
    emit announced(text);
}

Announcer::Batch::Batch(Announcer& announcer) : announcer_(announcer)
{
    ++announcer_.batches_;
}

Announcer::Batch::~Batch()
{
    // Batches may nest; the count reaches zero only in the outermost one, and a batch that
    // gathered nothing stays silent.
    if (--announcer_.batches_ > 0 || announcer_.gathered_.isEmpty())
        return;
    // The gathered text is taken out first, because say() emits a signal whose receivers may
    // announce again or open a new batch.
    const QString text = announcer_.gathered_;
    announcer_.gathered_.clear();
    announcer_.say(text);
}

namespace {

constexpr uint16_t kUnreadable = 6105;
// The punctuation marks a learner keys, and the numbers of their names.
constexpr std::string_view kNamedPunctuation = "\"#$'(),-./:;=?";
// Number of the first mark's name; the others follow in the order of the string above, so "/" at
// index 9 is text 6119. The order of the string and the catalogue must stay in step.
constexpr uint16_t kPunctuationNames = 6110;

} // namespace

QString spokenDecodedCharacter(uint8_t code, const std::function<QString(uint16_t)>& load)
{
    if (code == cp1252::kUnreadableSign)
        return load(kUnreadable);
    if (const size_t named = kNamedPunctuation.find(char(code)); code != 0 && named != std::string_view::npos)
        return load(uint16_t(kPunctuationNames + named));
    if (IsProsignCharacter(code)) {
        // "[AR]": its letters, spelled.
        const std::string written = ProsignNotation(code);
        // The first and last characters, the brackets, are cut off and the rest is parted by
        // blanks.
        QString letters;
        for (char c : std::string_view(written).substr(1, written.size() - 2))
            letters += (letters.isEmpty() ? QString() : QStringLiteral(" ")) + QChar(c);
        return letters;
    }
    return cp1252::decode(std::string_view(reinterpret_cast<const char*>(&code), 1));
}

QString spokenGroups(const QString& text, const std::function<QString(uint16_t)>& load)
{
    QStringList groups;
    // "AB 5" becomes "A B, 5"; skipping empty parts keeps doubled blanks from producing stray
    // commas.
    for (const QString& group : text.split(u' ', Qt::SkipEmptyParts)) {
        QStringList characters;
        for (uint8_t code : cp1252::encode(group))
            characters << spokenDecodedCharacter(code, load);
        groups << characters.join(u' ');
    }
    return groups.join(QStringLiteral(", "));
}
