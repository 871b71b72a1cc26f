/*
 * Holds the help pages to the rest of the program, in German and in English. The table kPages
 * drives the three tests: each takes a language's folder from baseOf, adds a page name and reads
 * that page from the built-in resources. The first test looks at title and length, the second at
 * the links in the raw HTML, and the third at the rendered text, in which it searches for the
 * catalogue's captions. A page added to the help has to be entered in the table, or links to it
 * fail.
 */
#include "app/TextCatalogue.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using namespace Qt::StringLiterals;

// The help pages and, for each, the controls whose captions it must explain,
// by text number: every setting is described under the name the window
// gives it, in the language of the page.
const std::map<QString, std::vector<int>> kPages = {
    {u"index.html"_s, {10, 11, 12, 13, 14, 15, 120, 130, 140}},
    {u"reception.html"_s, {11, 100, 102, 110, 170, 180, 1300, 1400, 1410, 1420, 1430, 1440, 1450, 1460,
                           2010, 2020, 2030}},
    {u"lessons.html"_s, {1010, 1020, 1030, 1040, 1490}},
    {u"copy.html"_s, {11, 2110, 2111, 2120, 2130, 2140, 2160, 2161, 2165, 2170, 2180}},
    {u"charsets.html"_s, {3010, 3020, 3030, 3040, 3050, 3100, 3200, 3300, 1015}},
    {u"modes.html"_s, {1110, 1120, 1130, 1140, 1150, 1160, 1170, 1180, 1190, 1200, 1210, 1220, 1230, 1240,
                       2510, 2520, 2530, 2540, 2550, 2560}},
    {u"rhythm.html"_s, {150, 160, 1610, 1620, 1630, 1640, 1650, 1660}},
    {u"band.html"_s, {1700, 1710, 1711, 1712, 1713, 1714, 1720, 1721, 1722, 1723, 1724, 1725, 1726, 1730, 1731,
                      1732, 1740, 1741, 1742, 1750, 1751, 1752, 1760, 1761, 1770, 1771, 4444}},
    {u"sending.html"_s, {4010, 4020, 4030, 4040, 4070, 4080, 4090, 4100, 4110, 4200, 4310, 4320, 4321, 4330}},
    {u"settings.html"_s, {5110, 5120, 5130, 5140, 5150, 5160, 5170, 5180, 5210, 5220, 5230, 5240, 5270, 5280,
                          5290, 5300, 5310, 5330, 5336}},
};

// Rendering drops the tags, and simplified() turns each run of whitespace into one blank, so a
// caption broken over two lines is still found. A page that cannot be opened gives an empty text,
// in which the caller then misses each caption.
QString pageText(const QString& url)
{
    // QFile knows resources by a leading colon, not by the qrc scheme: "qrc:/help/en/index.html"
    // becomes ":/help/en/index.html".
    QFile file(u':' + QUrl(url).path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(file.readAll()));
    return doc.toPlainText().simplified();
}

// A caption as it reads on the screen: without the access-key mark, the
// blanks around it and a closing colon.
QString shownCaption(QString caption)
{
    caption.remove(u'&');
    // The blanks go before the colon is looked for, since a trailing blank would hide it. "Tone
    // (H&z):" comes out as "Tone (Hz)", " Prosigns " as "Prosigns".
    caption = caption.simplified();
    if (caption.endsWith(u':'))
        caption.chop(1);
    return caption;
}

QString baseOf(bool english)
{
    QString start = helpFileFor(english);
    // The slash is kept, so "qrc:/help/en/index.html" gives "qrc:/help/en/" and a page name can be
    // added as it is.
    return start.left(start.lastIndexOf(u'/') + 1);
}

TEST(HelpPages, EveryPageExistsInBothLanguagesWithATitle)
{
    for (bool english : {false, true}) {
        const QString base = baseOf(english);
        EXPECT_TRUE(helpFileFor(english).endsWith(u"index.html")) << english;
        for (const auto& [page, numbers] : kPages) {
            QFile file(u':' + QUrl(base + page).path());
            // A page that does not open ends the whole test here, while the checks below let the
            // remaining pages run.
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << (base + page).toStdString();
            QTextDocument doc;
            doc.setHtml(QString::fromUtf8(file.readAll()));
            EXPECT_FALSE(doc.metaInformation(QTextDocument::DocumentTitle).isEmpty()) << page.toStdString();
            EXPECT_GT(doc.toPlainText().size(), 800) << page.toStdString();
        }
    }
}

TEST(HelpPages, EveryLinkLeadsToAPageAndTheContentsReachEveryPage)
{
    // The captured part stops at a '#', so "modes.html#x" counts as "modes.html". A link within
    // the same page, "#x", captures an empty target, which is not in kPages and fails, as does a
    // link to an outside address.
    static const QRegularExpression href(uR"(href="([^"#]*)[^"]*")"_s);
    for (bool english : {false, true}) {
        const QString base = baseOf(english);
        QSet<QString> linkedFromContents;
        QSet<QString> leadingBack;
        for (const auto& [page, numbers] : kPages) {
            QFile file(u':' + QUrl(base + page).path());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(file.readAll());
            for (auto match = href.globalMatch(html); match.hasNext();) {
                const QString target = match.next().captured(1);
                EXPECT_TRUE(kPages.count(target)) << page.toStdString() << " links to " << target.toStdString();
                if (page == u"index.html")
                    linkedFromContents.insert(target);
                if (target == u"index.html")
                    leadingBack.insert(page);
            }
        }
        // This needs a second pass: the map is sorted by name, so band.html is read before
        // index.html, and the sets are complete only after all pages have been read.
        for (const auto& [page, numbers] : kPages) {
            if (page == u"index.html")
                continue;
            EXPECT_TRUE(linkedFromContents.contains(page)) << page.toStdString();
            EXPECT_TRUE(leadingBack.contains(page)) << page.toStdString();
        }
    }
}

TEST(HelpPages, SettingsAreExplainedUnderTheNamesTheWindowShows)
{
    TextCatalogue texts;
    for (uint16_t offset : {TextCatalogue::kGerman, TextCatalogue::kEnglish}) {
        texts.languageOffset = offset;
        const QString base = baseOf(offset == TextCatalogue::kEnglish);
        for (const auto& [page, numbers] : kPages) {
            const QString text = pageText(base + page);
            for (int n : numbers) {
                const QString caption = shownCaption(texts.LoadText(n));
                // An empty caption is contained in any text, so the check below would pass without
                // having tested anything.
                ASSERT_FALSE(caption.isEmpty()) << n;
                EXPECT_TRUE(text.contains(caption))
                    << (base + page).toStdString() << " does not mention \"" << caption.toStdString() << '"';
            }
        }
    }
}

} // namespace
