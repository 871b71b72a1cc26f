/*
 * Turns the numbered caption file into a lookup table and pushes its texts into the live widgets
 * when the interface language changes. Once the table is filled, the shared language offset
 * decides which block of numbers a lookup reads, so it must be set before texts are applied. A
 * click on a language button sets that offset and starts the switch, which walks the widget trees
 * by Tag and then lets the host window redo the captions that depend on its state.
 */
#include "app/TextCatalogue.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTranslator>
#include <QVariant>
#include <QWidget>

#include <algorithm>

const QString TextCatalogue::kResourcePath = QStringLiteral(":/texts/catalogue.txt");

namespace {

// Only ever sets ok to false, so the caller must start it as true. An unknown escape keeps its
// backslash, and the next round copies the character after it, so \q stays \q.
QString unescape(QStringView text, bool* ok)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == u'n') {
            out += u'\n';
            ++i;
        } else if (i + 1 < text.size() && text[i + 1] == u'\\') {
            out += u'\\';
            ++i;
        } else {
            *ok = false;
            out += u'\\';
        }
    }
    return out;
}

// A widget without the property yields an invalid QVariant, whose toInt is 0, and 0 counts as
// untagged.
int tagOf(const QWidget* widget)
{
    return widget->property("Tag").toInt();
}

} // namespace

// parse builds its result through the private constructor, so calling it here does not re-enter
// this one.
TextCatalogue::TextCatalogue()
{
    QFile file(kResourcePath);
    if (file.open(QIODevice::ReadOnly))
        texts_ = parse(file.readAll()).texts_;
}

TextCatalogue TextCatalogue::parse(const QByteArray& utf8, QStringList* errors)
{
    QHash<uint16_t, QString> texts;
    const QString all = QString::fromUtf8(utf8);
    const QStringList lines = all.split(u'\n');
    auto complain = [errors](qsizetype index, const QString& why) {
        if (errors)
            *errors << QStringLiteral("line %1: %2").arg(index + 1).arg(why);
    };
    for (qsizetype index = 0; index < lines.size(); ++index) {
        QStringView line = lines[index];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;

        const qsizetype tab = line.indexOf(u'\t');
        const qsizetype open = line.indexOf(u'"');
        // The last quote closes the text, so quotes inside it need no escape.
        const qsizetype close = line.lastIndexOf(u'"');
        // A missing tab or quote gives -1 and fails here, as do a tab at position 0 (no number
        // before it) and a single quote, where close equals open.
        if (tab <= 0 || open <= tab || close <= open) {
            complain(index, QStringLiteral("not a number, a tab and a quoted text"));
            continue;
        }
        bool numberOk = false;
        const uint number = line.first(tab).toUInt(&numberOk);
        if (!numberOk || number > 0xFFFF) {
            complain(index, QStringLiteral("no text number"));
            continue;
        }
        if (!line.sliced(tab, open - tab).trimmed().isEmpty() || !line.sliced(close + 1).trimmed().isEmpty()) {
            complain(index, QStringLiteral("something outside the quotes"));
            continue;
        }
        bool escapesOk = true;
        const QString text = unescape(line.sliced(open + 1, close - open - 1), &escapesOk);
        // Bad escapes and overlong texts are reported but still stored; only the checks that end
        // in continue drop the line.
        if (!escapesOk)
            complain(index, QStringLiteral("a backslash that is neither \\n nor \\\\"));
        if (text.size() > kMaxTextLength)
            complain(index, QStringLiteral("longer than %1 characters").arg(kMaxTextLength));
        // The first line with a number wins; a later one is reported and dropped.
        if (texts.contains(uint16_t(number))) {
            complain(index, QStringLiteral("number %1 a second time").arg(number));
            continue;
        }
        texts.insert(uint16_t(number), text);
    }
    return TextCatalogue(std::move(texts));
}

std::vector<uint16_t> TextCatalogue::numbers() const
{
    // QHash keeps no order, hence the sort.
    std::vector<uint16_t> list(texts_.keyBegin(), texts_.keyEnd());
    std::sort(list.begin(), list.end());
    return list;
}

QString TextCatalogue::LoadText(int number) const
{
    // The cast wraps the sum at 65536: 60000 + 10000 looks up 4464.
    return text(uint16_t(number + languageOffset)).left(kMaxTextLength);
}

QString helpFileFor(bool englishUi)
{
    return englishUi ? QStringLiteral("qrc:/help/en/index.html") : QStringLiteral("qrc:/help/de/index.html");
}

void applyCatalogueTexts(const QList<QWidget*>& roots, const TextCatalogue& texts)
{
    auto apply = [&texts](QWidget* w) {
        const int n = tagOf(w);
        if (n == 0)
            return;
        // LoadText adds the language offset itself, so Tag 100 reads hint 20100 in German and
        // 30100 in English.
        const QString hint = texts.LoadText(n + TextCatalogue::kHintOffset);

        // The fast spin button and the auto-repeat buttons are buttons to Qt,
        // but no kind that takes texts.
        if (w->inherits("TSpinButtonFast") || w->inherits("TTimerSpeedButton"))
            return;
        // These take no caption: setting a text on an edit field would replace its contents.
        if (w->inherits("TSpinSliderEdit") || w->inherits("TSpinSliderButton") ||
            qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QScrollBar*>(w)) {
            w->setToolTip(hint);
            return;
        }
        if (auto* label = qobject_cast<QLabel*>(w)) {
            label->setText(texts.LoadText(n));
            label->setToolTip(hint);
            return;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            button->setText(texts.LoadText(n));
            button->setToolTip(hint);
            return;
        }
        if (auto* box = qobject_cast<QGroupBox*>(w)) {
            box->setTitle(texts.LoadText(n));
            box->setToolTip(hint);
            return;
        }
        QTabBar* tabs = qobject_cast<QTabBar*>(w);
        // A QTabWidget is not a QTabBar itself, so its inner bar takes the texts. With Tag 200 the
        // third tab reads 202, or 10202 in English; tabs after the sixth keep their captions.
        if (auto* tabWidget = qobject_cast<QTabWidget*>(w))
            tabs = tabWidget->tabBar();
        if (tabs) {
            tabs->setToolTip(hint);
            for (int k = 0; k <= 5 && k < tabs->count(); ++k)
                tabs->setTabText(k, texts.LoadText(n + k));
        }
    };

    for (QWidget* root : roots) {
        apply(root);
        // The search is recursive. A dialog that has a parent can be reached both as a root and as
        // a child; it then just gets the same texts twice.
        const QList<QWidget*> children = root->findChildren<QWidget*>();
        for (QWidget* child : children)
            apply(child);
    }
}

QList<QWidget*> LanguageHost::languageWindows() const
{
    // Hidden windows are included, but a window created later is not covered by this pass.
    return QApplication::topLevelWidgets();
}

void LanguageHost::applyControlTexts(const TextCatalogue& texts)
{
    applyCatalogueTexts(languageWindows(), texts);
}

void ApplyQtStandardTexts(bool englishUi)
{
    // Qt's own dialogs and buttons (file dialogs, Cancel, the edit fields'
    // context menus) speak the interface's language too. Without the German
    // translation installed they stay English, which is no fault.
    static QTranslator* german = nullptr;
    if (!QCoreApplication::instance())
        return;
    if (englishUi) {
        if (german)
            QCoreApplication::removeTranslator(german);
        return;
    }
    // A failed load resets the pointer, so the next switch to German tries again.
    if (!german) {
        german = new QTranslator(QCoreApplication::instance());
        if (!german->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            delete german;
            german = nullptr;
            return;
        }
    }
    QCoreApplication::installTranslator(german);
}

void ApplyLanguage(TextCatalogue& texts, LanguageHost& host)
{
    // Must precede the button selection: a nested run finds its button already selected, so the
    // handler does not fire again and the recursion ends.
    texts.englishUi = texts.languageOffset > 0;
    ApplyQtStandardTexts(texts.englishUi);
    // May run rbtEnglischClick and with it this whole function once more.
    host.selectLanguageButton(texts.englishUi);
    host.setHelpFile(helpFileFor(texts.englishUi));
    // Comes before the reloads and the Start caption below, which overwrite some of the plain
    // captions set here.
    host.applyControlTexts(texts);
    host.reloadSpeedUnitCaptions();
    host.reloadReadAlongPanel();
    host.reloadLessonCaptions();

    // Idle: the caption set above, "&Start", is already right.
    const int state = host.runState();
    // With Tag 100, running reads text 101 and paused 102, each plus the language offset.
    if (QWidget* start = host.startButton(); start && state != 0) {
        if (auto* button = qobject_cast<QAbstractButton*>(start))
            button->setText(texts.LoadText(tagOf(start) + (state == 2 ? 2 : 1)));
    }
}

void rbtEnglischClick(TextCatalogue& texts, LanguageHost& host)
{
    const bool english = host.englishButtonSelected();
    // ApplyLanguage derives everything from this offset, so it is set first.
    texts.languageOffset = english ? TextCatalogue::kEnglish : TextCatalogue::kGerman;
    ApplyLanguage(texts, host);
    host.selectSpeedUnit(english);
}
