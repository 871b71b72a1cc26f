// What a screen reader hears as it happens, through the real window: the
// announcer says its texts at the start and end of a run, for each character
// decoded in send mode, for the score of a typed copy and for an error the
// window shows. Under the offscreen platform Qt passes no accessibility event
// on; that the texts reach the screen reader's bus is checked by
// scripts/atspi-check.sh.

#include "WindowTestSupport.h"

#include "app/AccessibleControls.h"
#include "app/Announcer.h"
#include "app/CopyPanel.h"
#include "app/KeyInputs.h"
#include "app/TextCatalogue.h"
#include "platform/keyinput/KeyInputDevice.h"
#include "platform/keyinput/KeyInputHub.h"
#include "practice/PracticeFile.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <ostream>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class AnnouncementTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        QObject::connect(window->announcer, &Announcer::announced, window.get(),
                         [this](const QString& text) { heard.push_back(text); });
    }
    void setEnglish(bool english) { (english ? window->rbtEnglisch : window->rbtDeutsch)->setChecked(true); }

    std::vector<QString> heard;
};

} // namespace

TEST(Announcer, BatchesAreSaidAsOneAndEachAnnouncementKeepsItsText)
{
    installAccessibleControls();
    QWidget window;
    Announcer announcer(&window);
    window.show();
    std::vector<QString> said;
    QObject::connect(&announcer, &Announcer::announced, [&said](const QString& text) { said.push_back(text); });
    // What a screen reader finds: one notification per announcement, named by its text.
    const auto notes = [&announcer] {
        std::vector<QString> names;
        for (QWidget* note : announcer.findChildren<QWidget*>(QString(Announcer::kNoteName))) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(note);
            EXPECT_EQ(a->role(), QAccessible::Notification);
            EXPECT_FALSE(a->state().focusable);
            EXPECT_FALSE(a->state().invisible);
            names.push_back(a->text(QAccessible::Name));
        }
        return names;
    };

    announcer.announce(u"Run ended"_s);
    EXPECT_EQ(notes(), std::vector<QString>{u"Run ended"_s});
    {
        Announcer::Batch outer(announcer);
        announcer.announce(u"Run ended: 5 characters"_s);
        {
            Announcer::Batch inner(announcer);
            announcer.announce(u"3 of 5 right: 60 %"_s);
        }
        announcer.announce(u"  "_s);   // nothing to say
        announcer.announce(u"Error:\nfile\tunreadable"_s);
        EXPECT_EQ(announcer.lastText(), u"Run ended"_s) << "said before its batch ended";
    }
    EXPECT_EQ(announcer.lastText(), u"Run ended: 5 characters. 3 of 5 right: 60 %. Error: file unreadable"_s);
    EXPECT_EQ(said, (std::vector<QString>{u"Run ended"_s, announcer.lastText()}));
    // A reader that asks late hears each text as it was said; the last
    // eight are kept.
    for (int i = 0; i < 10; ++i)
        announcer.announce(QString::number(i));
    EXPECT_EQ(notes(), (std::vector<QString>{u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s}));

}

TEST(Announcer, DecodedCharactersAndTemplatesAreSaidAsTheyAreSpokenInEitherLanguage)
{
    TextCatalogue texts;
    const auto load = [&texts](uint16_t n) { return texts.LoadText(n); };
    struct Case {
        bool english;
        uint8_t code;
        const char* spoken;
    };
    const Case cases[] = {
        {true, 'E', "E"},          {true, '5', "5"},           {true, 0xC4, "\xC3\x84"},     {true, '+', "A R"},
        {true, '>', "K A"},        {true, '/', "slash"},       {true, '?', "question mark"}, {true, '=', "equals sign"},
        {true, '#', "error sign"}, {true, 191, "unreadable"},  {false, '.', "Punkt"},         {false, ',', "Komma"},
        {false, 191, "unleserlich"}, {false, '@', "A S"},
    };
    for (const Case& c : cases) {
        texts.languageOffset = c.english ? 10000 : 0;
        EXPECT_EQ(spokenDecodedCharacter(c.code, load), QString::fromUtf8(c.spoken)) << int(c.code) << c.english;
    }
    texts.languageOffset = 10000;
    EXPECT_EQ(spokenGroups(u" ab1? k/ \u00fc "_s, load), u"a b 1 question mark, k slash, \u00fc"_s);
}

TEST_F(AnnouncementTest, ARunIsAnnouncedAtItsStartAndAtItsEndWithTheScoreOfTheCopy)
{
    QTemporaryDir dir;
    window->copySession().open(dir.filePath("QuillboxStats.txt"));
    QApplication::setActiveWindow(window.get());
    oneSecondOfE(*window);
    window->pnlCopy->setTypeWhatYouHear(true);
    for (bool english : {false, true}) {
        SCOPED_TRACE(english ? "en" : "de");
        setEnglish(english);
        heard.clear();
        std::vector<QString> heardDuringRun;
        timers.callAt(timers.nowMs() + 2500, [&] {
            heardDuringRun = heard;
            QTest::keyClicks(QApplication::focusWidget(), u"eeie"_s);
        });
        QTest::mouseClick(window->btnStart, Qt::LeftButton);   // returns when the run has ended

        ASSERT_EQ(heardDuringRun, std::vector<QString>{english ? u"Run starts"_s : u"Übung beginnt"_s});
        const QString score = english ? u"3 of 5 characters right: 60 % (1 wrong, 1 missed, 0 extra)"_s
                                      : u"3 von 5 Zeichen richtig: 60 % (1 falsch, 1 fehlen, 0 zu viel)"_s;
        ASSERT_EQ(window->lblZeichenZahl->text(), u"5"_s);
        const QString seconds = window->lblZeit->text();
        const QString end = english ? u"Run ended: 5 characters in %1 seconds"_s.arg(seconds)
                                    : u"Übung beendet: 5 Zeichen in %1 Sekunden"_s.arg(seconds);
        // The end and the score in one: a second notification would cut the first short.
        EXPECT_EQ(heard, (std::vector<QString>{heardDuringRun.front(), end + u". "_s + score}));
    }

    // Scored by hand again, the score alone; a run stopped early says so.
    heard.clear();
    QTest::mouseClick(window->pnlCopy->btnScore, Qt::LeftButton);
    EXPECT_EQ(heard, std::vector<QString>{u"3 of 5 characters right: 60 % (1 wrong, 1 missed, 0 extra)"_s});
    window->pnlCopy->setTypeWhatYouHear(false);
    window->spnGruppenZahl->setValue(3600);
    heard.clear();
    timers.callAt(timers.nowMs() + 3000, [this] { QTest::mouseClick(window->btnFertig, Qt::LeftButton); });
    QTest::mouseClick(window->btnStart, Qt::LeftButton);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_TRUE(heard[1].startsWith(u"Run stopped: "_s)) << heard[1].toStdString();
}

TEST_F(AnnouncementTest, SendModeAnnouncesItsTemplateEachDecodedCharacterAndItsEnd)
{
    clickTab(4);
    setEnglish(true);
    // A pattern of no character, to be heard as unreadable.
    const std::string unknown = "--.--.-";
    ASSERT_EQ(window->engine().tables.findCode(unknown), 0);
    // Dots of 100 ms, dashes of 300, element gaps of 100, character gaps of 300.
    TimeMs t = timers.nowMs() + 500;
    for (const std::string& pattern : {std::string("."), std::string("-"), std::string(".-.-."), unknown}) {
        for (char element : pattern) {
            const int32_t mark = element == '-' ? 300 : 100;
            timers.callAt(t, [this, t] { window->keyInputHub().setKey(true, t); });
            timers.callAt(t + mark, [this, t, mark] { window->keyInputHub().setKey(false, t + mark); });
            t += mark + 100;
        }
        t += 200;
    }
    std::vector<QString> heardBeforeTheEnd;
    timers.callAt(t + 1500, [&] {
        heardBeforeTheEnd = heard;
        QTest::mouseClick(window->btnEndGeben, Qt::LeftButton);
    });
    QTest::mouseClick(window->btnStartGeben, Qt::LeftButton);   // returns when send mode has ended

    // The template as the page shows it, spelled group by group.
    const QStringList groups = window->lblVorlage->text().split(u' ', Qt::SkipEmptyParts);
    ASSERT_FALSE(groups.isEmpty());
    ASSERT_FALSE(heardBeforeTheEnd.empty());
    const QString start = heardBeforeTheEnd.front();
    EXPECT_TRUE(start.startsWith(u"Send mode starts. Template: "_s)) << start.toStdString();
    const QString firstSpelled = spokenGroups(groups.front(), [this](uint16_t n) { return window->LoadText(n); });
    EXPECT_TRUE(start.contains(u"Template: "_s + firstSpelled + u", "_s)) << start.toStdString();

    EXPECT_EQ(std::vector<QString>(heardBeforeTheEnd.begin() + 1, heardBeforeTheEnd.end()),
              (std::vector<QString>{u"E"_s, u"T"_s, u"A R"_s, u"unreadable"_s}));
    EXPECT_EQ(heard.back(), u"Send mode ended: 4 characters decoded"_s);
    EXPECT_EQ(heard.size(), heardBeforeTheEnd.size() + 1);
}

namespace {

// A key adapter that is never there, or goes away once opened.
class AbsentDevice final : public KeyInputDevice {
public:
    explicit AbsentDevice(bool present) : present_(present) {}
    bool open(KeyInputReceiver& r, std::string& reason) override
    {
        if (!present_) {
            reason = "not plugged in";
            return false;
        }
        receiver = &r;
        return true;
    }
    void close() override { receiver = nullptr; }
    std::string description() const override { return "Test pad"; }
    KeyInputReceiver* receiver = nullptr;

private:
    bool present_;
};

} // namespace

TEST_F(AnnouncementTest, AnErrorShownInTheWindowIsAnnouncedOnce)
{
    setEnglish(true);
    // A practice file that cannot be read to its end: the notice under the run.
    QTemporaryDir dir;
    const QString path = dir.filePath("text.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abc def");
    }
    oneSecondOfE(*window);
    window->openPracticeFile = [](const QString&) { return std::make_unique<StringTextSource>("abc def", 5); };
    window->practiceFileName = path;
    window->rbtDatei->setChecked(true);
    window->spnGruppenZahl->setValue(3600);
    QTest::mouseClick(window->btnStart, Qt::LeftButton);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_TRUE(heard[1].endsWith(u". Error: "_s + window->LoadText(950))) << heard[1].toStdString();

    // A key adapter that is missing: said when it is chosen, not again while
    // it stays missing.
    window->keyInputs().setDeviceFactory(
        [](const KeyInputSettings&, const KeyInputClock&) { return std::make_unique<AbsentDevice>(false); });
    clickTab(4);
    heard.clear();
    window->cmbTaste->setFocus();
    QTest::keyClick(window->cmbTaste, Qt::Key_End);
    QElapsedTimer elapsed;
    elapsed.start();
    while (window->keyInputs().connection().state() != KeyInputState::Missing && elapsed.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    ASSERT_EQ(window->keyInputs().connection().state(), KeyInputState::Missing);
    window->keyInputs().connection().retryNow();
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, std::vector<QString>{u"Error: "_s + window->lblTasteZustand->text()});
}
