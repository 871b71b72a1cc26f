// Typed copy through the real window: "type what you hear" takes the focus at
// Start, the copy typed during the run is scored at its end on the check
// page; the last run saved as WAV through the program's own recorder; the
// settings section of the typed copy.

#include "TextDialogSupport.h"
#include "WindowTestSupport.h"

#include "app/CopyPanel.h"
#include "app/Settings.h"
#include "app/TfrmCWSettings.h"
#include "controls/TSpinSliderEdit.h"
#include "platform/IniFile.h"
#include "platform/keyinput/KeyInputHub.h"
#include "platform/audio/EmulatedPc.h"
#include "platform/audio/OfflineSoundSink.h"
#include "platform/audio/AudioStreamWriter.h"
#include "platform/audio/WavFile.h"
#include "practice/RunRecorder.h"
#include "support/Files.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
#include <QTabBar>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <sndfile.h>
#include <climits>
#include <deque>
#include <map>
#include <functional>
#include <utility>

#include <sys/stat.h>

namespace {

class WindowCopyTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        oneSecondOfE(*window);
        window->copySession().open(dir.filePath("QuillboxStats.txt"));
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(WindowCopyTest, TypeWhatYouHearFocusesTheCopyAndScoresItWhenTheRunEnds)
{
    QApplication::setActiveWindow(window.get());
    window->pnlCopy->setTypeWhatYouHear(true);
    QWidget* focusDuringRun = nullptr;
    int pageDuringRun = -1;
    // During the run (the five e are keyed 2.2 s to 4 s after Start) the
    // learner types what is heard, one slip included.
    timers.callAt(timers.nowMs() + 2500, [&] {
        focusDuringRun = QApplication::focusWidget();
        pageDuringRun = window->nbkNotebook->currentIndex();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("eeie"));
    });
    QTest::mouseClick(window->btnStart, Qt::LeftButton);   // returns when the run has ended

    EXPECT_EQ(focusDuringRun, window->pnlCopy->memCopy);
    EXPECT_EQ(pageDuringRun, 1);
    EXPECT_TRUE(window->pnlCopy->isVisible());
    EXPECT_FALSE(window->memKontrolle->isVisible());
    ASSERT_TRUE(window->pnlCopy->lastResult());
    const CopyResult& r = *window->pnlCopy->lastResult();
    EXPECT_EQ(r.sentCharacters, 5);
    EXPECT_EQ(r.rightCharacters, 3);   // eeie against eeeee: one wrong, one missed
    EXPECT_EQ(window->pnlCopy->lblScore->text(), window->LoadText(2150).arg(3).arg(5).arg(60) + ' '
                                                      + window->LoadText(2151).arg(1).arg(1).arg(0));
    // The scored run is in the statistics file.
    CopySession reread(dir.filePath("QuillboxStats.txt"));
    ASSERT_EQ(reread.stats().runs.size(), 1u);
    EXPECT_EQ(reread.stats().totals.at('e').typedInstead.at('i'), 1);

    // Back on the check page later, the copy field has the focus again.
    clickTab(0);
    clickTab(1);
    EXPECT_EQ(QApplication::focusWidget(), window->pnlCopy->memCopy);

    // The button shows the log again, and the copy once more.
    QTest::mouseClick(window->btnCopy, Qt::LeftButton);
    EXPECT_TRUE(window->memKontrolle->isVisible());
    EXPECT_FALSE(window->pnlCopy->isVisible());
    EXPECT_EQ(window->btnCopy->text(), window->LoadText(2110));
}

// With the umlaut switch off, a text is keyed with AE, OE, UE and SS, and
// "!" as the full stop: the copy typed as heard is a perfect one, and the
// statistics hear of no umlaut.
TEST_F(WindowCopyTest, TheCopyOfAPlainTextIsMarkedAgainstWhatWasKeyed)
{
    QApplication::setActiveWindow(window.get());
    window->pnlCopy->setTypeWhatYouHear(true);
    clickTab(5);
    window->ckbUmlaute->click();
    ASSERT_FALSE(window->ckbUmlaute->isChecked());
    clickTab(2);
    window->memEdit->setPlainText(QString::fromUtf8("Grüße aus Köln! da"));
    window->ckbFilter->setChecked(false);
    window->spnGruppenZahl->setValue(120);
    timers.callAt(timers.nowMs() + 2500,
                  [] { QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("gruesse aus koeln. da")); });
    QTest::mouseClick(window->btnStart, Qt::LeftButton);

    ASSERT_EQ(window->practiceMode, PracticeMode::PlainText);
    ASSERT_TRUE(window->pnlCopy->lastResult());
    const CopyResult& r = *window->pnlCopy->lastResult();
    EXPECT_EQ(r.sentCharacters, 18);
    EXPECT_EQ(r.shownPercent(), 100);
    const CharStats& stats = window->copySession().stats();
    EXPECT_EQ(stats.totals.count(0xFC), 0u);
    EXPECT_EQ(stats.totals.count(0xDF), 0u);
    EXPECT_EQ(stats.totals.at('s').right, 3);
}

// Keys that reach the program as a learner types them: queued, and handed to
// whichever control has the focus when they are read.
class TypedKeys : public QObject {
public:
    void queue(std::function<void()> key)
    {
        keys_.push_back(std::move(key));
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User || keys_.empty())
            return QObject::event(e);
        auto key = std::move(keys_.front());
        keys_.pop_front();
        key();
        return true;
    }

private:
    std::deque<std::function<void()>> keys_;
};

TEST_F(WindowCopyTest, KeysTypedRightAfterTheStartAccessKeyReachTheCopy)
{
    // A plain text run started from the editor with Alt+S, and the copy typed
    // at once: the keys come in while the window still handles the access key.
    QApplication::setActiveWindow(window.get());
    window->pnlCopy->setTypeWhatYouHear(true);
    clickTab(2);
    window->memEdit->setPlainText(QStringLiteral("eee"));
    ASSERT_EQ(QApplication::focusWidget(), window->memEdit);
    TypedKeys keys;
    keys.queue([] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier); });
    for (int i = 0; i < 3; ++i)
        keys.queue([] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_E); });
    QCoreApplication::sendPostedEvents(&keys);
    // A run that only starts later is waited for (it is not long).
    (void)QTest::qWaitFor([&] { return window->pnlCopy->lastResult().has_value(); }, 2000);

    EXPECT_EQ(window->memEdit->toPlainText(), "eee");   // nothing typed into the text
    EXPECT_EQ(window->pnlCopy->memCopy->toPlainText(), "eee");
    ASSERT_TRUE(window->pnlCopy->lastResult());
    EXPECT_EQ(window->pnlCopy->lastResult()->rightCharacters, 3);
}

// A run counts for a lesson only when it drew its groups from the lesson: a
// plain text practised while the lesson is chosen on the main page does not
// bring the lesson nearer to the note that suggests the next one.
TEST_F(WindowCopyTest, OnlyAGroupRunCountsForTheLessonChosen)
{
    QApplication::setActiveWindow(window.get());
    window->pnlCopy->setTypeWhatYouHear(true);
    window->rbtLektBis->setChecked(true);
    window->spnLekt->setValue(5);
    auto typeDuringTheRun = [this] {
        timers.callAt(timers.nowMs() + 2500, [] { QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ee")); });
    };
    typeDuringTheRun();
    QTest::mouseClick(window->btnStart, Qt::LeftButton);
    EXPECT_EQ(window->copySession().lastLesson(), 5);

    clickTab(2);
    window->memEdit->setPlainText(QStringLiteral("eee"));
    typeDuringTheRun();
    QTest::mouseClick(window->btnStart, Qt::LeftButton);
    EXPECT_EQ(window->practiceMode, PracticeMode::PlainText);
    EXPECT_EQ(window->copySession().lastLesson(), 0);
    ASSERT_EQ(window->copySession().stats().runs.size(), 2u);
    EXPECT_EQ(window->copySession().stats().runs[1].lesson, 0);
}

// Score pressed while the next run plays: the copy being typed belongs to
// that run, not to the one before, whose score in the statistics stays.
TEST_F(WindowCopyTest, ScoringDuringARunLeavesTheLastRunsScoreAlone)
{
    QApplication::setActiveWindow(window.get());
    window->pnlCopy->setTypeWhatYouHear(true);
    timers.callAt(timers.nowMs() + 2500, [] { QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("eeeee")); });
    QTest::mouseClick(window->btnStart, Qt::LeftButton);
    ASSERT_EQ(window->copySession().stats().runs.size(), 1u);
    EXPECT_EQ(window->copySession().stats().runs[0].right, 5);

    timers.callAt(timers.nowMs() + 2500, [this] {
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ii"));
        QTest::mouseClick(window->pnlCopy->btnScore, Qt::LeftButton);
    });
    QTest::mouseClick(window->btnStart, Qt::LeftButton);
    const CharStats& stats = window->copySession().stats();
    ASSERT_EQ(stats.runs.size(), 2u);
    EXPECT_EQ(stats.runs[0].right, 5);
    EXPECT_EQ(stats.runs[1].right, 0);   // "ii" for the second run's five e
    EXPECT_EQ(stats.totals.at('e').sent, 10);
}

// A run ended with Esc (Stop) is scored over what was keyed up to the stop;
// one ended before anything was typed is not scored at all.
TEST_F(WindowCopyTest, ARunStoppedWithEscIsScoredOverWhatWasKeyedAndOnlyWhenTyped)
{
    QApplication::setActiveWindow(window->window());
    window->pnlCopy->setTypeWhatYouHear(true);
    window->spnGruppenZahl->setValue(60);   // twelve groups of e, stopped after the first three e
    timers.callAt(timers.nowMs() + 3300, [] {
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("eee"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    QTest::mouseClick(window->btnStart, Qt::LeftButton);
    ASSERT_EQ(window->runState, RunState::Idle);
    ASSERT_TRUE(window->pnlCopy->lastResult());
    EXPECT_EQ(window->copySession().sentText(), "eee");
    EXPECT_EQ(window->pnlCopy->lastResult()->sentCharacters, 3);
    EXPECT_EQ(window->pnlCopy->lastResult()->shownPercent(), 100);
    ASSERT_EQ(window->copySession().stats().runs.size(), 1u);

    // Started by accident (Return) and ended at once: nothing typed.
    timers.callAt(timers.nowMs() + 2500, [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
    QTest::keyClick(window->pnlCopy->memCopy, Qt::Key_Return);   // no run: Return is a line break in the copy
    QTest::mouseClick(window->btnStart, Qt::LeftButton);
    EXPECT_FALSE(window->pnlCopy->lastResult());
    EXPECT_EQ(window->pnlCopy->lblScore->text(), window->LoadText(2188));
    EXPECT_EQ(window->copySession().stats().runs.size(), 1u);
    EXPECT_TRUE(window->pnlCopy->btnTakeBack->isEnabled()) << "the run before can still be taken back";
}

// With the copy typed while listening, the run is started on the main page
// and heard on the check page: the log "Log" shows holds it, and Save writes
// what is shown.
TEST_F(WindowCopyTest, TheLogShownAfterARunHeardWithTheCopyHoldsThatRun)
{
    QApplication::setActiveWindow(window.get());
    window->pnlCopy->setTypeWhatYouHear(true);
    ASSERT_EQ(window->nbkNotebook->currentIndex(), 0);
    QTest::mouseClick(window->btnStart, Qt::LeftButton);
    ASSERT_EQ(window->nbkNotebook->currentIndex(), 1);
    EXPECT_TRUE(window->btnKontrSpeich->isEnabled());
    EXPECT_TRUE(window->btnKontrDruck->isEnabled());
    QTest::mouseClick(window->btnCopy, Qt::LeftButton);
    ASSERT_TRUE(window->memKontrolle->isVisible());
    EXPECT_EQ(window->memKontrolle->toPlainText(), "eeeee \n\n");

    // The next run starts on this page, with the log shown: the panel takes
    // its place, and "Log" brings it back with both runs.
    QTest::mouseClick(window->btnStart, Qt::LeftButton);
    ASSERT_TRUE(window->pnlCopy->isVisible());
    QTest::mouseClick(window->btnCopy, Qt::LeftButton);
    EXPECT_EQ(window->memKontrolle->toPlainText(), "eeeee \n\neeeee \n\n");
    QTemporaryDir saveDir;
    TextDialogs dialogs{saveDir.filePath("log.txt")};
    auto answering = dialogs.start();
    window->btnKontrSpeich->click();
    QFile saved(saveDir.filePath("log.txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("eeeee \r\n\r\neeeee \r\n\r\n"));
}

TEST_F(WindowCopyTest, OffTheRunLeavesThePageAloneAndTheCopyIsScoredOnTheButton)
{
    QTest::mouseClick(window->btnStart, Qt::LeftButton);
    EXPECT_EQ(window->nbkNotebook->currentIndex(), 0);
    EXPECT_FALSE(window->pnlCopy->lastResult());
    clickTab(1);
    QTest::mouseClick(window->btnCopy, Qt::LeftButton);
    EXPECT_EQ(window->btnCopy->text(), window->LoadText(2111));
    window->pnlCopy->memCopy->setPlainText(QStringLiteral("eeeee"));
    QTest::mouseClick(window->pnlCopy->btnScore, Qt::LeftButton);
    ASSERT_TRUE(window->pnlCopy->lastResult());
    EXPECT_EQ(window->pnlCopy->lastResult()->shownPercent(), 100);
}

TEST_F(WindowCopyTest, TheLanguageSwitchReachesThePanel)
{
    window->rbtEnglisch->click();
    EXPECT_EQ(window->btnCopy->text(), "Cop&y");
    EXPECT_EQ(window->pnlCopy->btnScore->text(), "Scor&e");
    clickTab(1);
    QTest::mouseClick(window->btnCopy, Qt::LeftButton);
    window->rbtDeutsch->click();
    EXPECT_EQ(window->btnCopy->text(), "Protoko&ll");   // the panel is shown: the button leads back
    EXPECT_EQ(window->pnlCopy->btnScore->text(), "&Bewerten");
    EXPECT_EQ(window->pnlCopy->ckbTypeCopy->toolTip(), window->LoadText(22130));
    EXPECT_EQ(window->pnlCopy->lblScore->text(), "Noch kein Durchgang zum Vergleichen.");
}

// The language is switched on the preferences page, where the check page
// and its panel are hidden: back on the check page the button still leads
// to the log.
TEST_F(WindowCopyTest, TheButtonLeadsBackToTheLogAfterASwitchOnThePreferencesPage)
{
    clickTab(1);
    QTest::mouseClick(window->btnCopy, Qt::LeftButton);
    clickTab(5);
    window->rbtEnglisch->click();
    clickTab(1);
    EXPECT_EQ(window->btnCopy->text(), "&Log");
    QTest::mouseClick(window->btnCopy, Qt::LeftButton);
    EXPECT_TRUE(window->memKontrolle->isVisible());
    EXPECT_EQ(window->btnCopy->text(), "Cop&y");
}

TEST_F(WindowCopyTest, TheSectionOfTheTypedCopyComesAfterTheDesignedOnes)
{
    window->pnlCopy->setTypeWhatYouHear(true);
    window->pnlCopy->setWeakFirst(true);
    window->wavFolder = QStringLiteral("/home/dl1abc/Morse übungen");
    IniFile ini;
    TfrmCWSettings settings(*window);
    writeSettings(ini, settings, rememberBeforeFarewell(settings));
    // After the designed sections, which end with "Einstellungen" (the key
    // inputs' own section follows it).
    EXPECT_EQ(ini.sectionNames().indexOf("Abschrift"), ini.sectionNames().indexOf("Einstellungen") + 1);
    EXPECT_EQ(ini.keyNames(u"Abschrift"), (QStringList{"Mitschreiben", "SchwacheZuerst", "WavOrdner"}));

    TfrmCW other(timers, bus);
    EXPECT_FALSE(other.pnlCopy->typeWhatYouHear());   // off by default
    EXPECT_FALSE(other.copySession().weighting().on);
    TfrmCWSettings otherSettings(other);
    readSettings(IniFile::fromBytes(ini.toBytes()), otherSettings);
    EXPECT_TRUE(other.pnlCopy->typeWhatYouHear());
    EXPECT_TRUE(other.pnlCopy->weakFirst());
    EXPECT_TRUE(other.copySession().weighting().on);
    EXPECT_EQ(other.wavFolder, "/home/dl1abc/Morse übungen");
}

/// The window on the emulated PC, its sound heard offline and each run
/// recorded for saving.
class WindowCopyWav : public RecordedWindowTest {
protected:
    /// One second of "e" keyed as a run: the recording a save starts from.
    void recordOneRun()
    {
        oneSecondOfE(window);
        window.show();
        QTest::mouseClick(window.btnStart, Qt::LeftButton);
        ASSERT_TRUE(recorder.lastRun());
    }

    /// Saving the last run to `path` fails with this one message, in German
    /// and in English.
    void expectSaveMessage(const QString& path, const QString& german, const QString& english)
    {
        for (auto [language, message] :
             {std::pair{window.rbtDeutsch, german}, std::pair{window.rbtEnglisch, english}}) {
            language->click();
            TextDialogs dialogs;
            auto answerer = dialogs.start();
            window.btnSaveWavClick(path);
            EXPECT_EQ(dialogs.messages, QStringList{message});
        }
    }
};

TEST_F(WindowCopyWav, TheLastRunIsSavedAsItWasHeard)
{
    oneSecondOfE(window);
    window.show();

    QTemporaryDir dir;
    QTest::mouseClick(window.btnStart, Qt::LeftButton);
    ASSERT_TRUE(recorder.lastRun());
    const QString path = dir.filePath("run.wav");
    window.btnSaveWavClick(path);
    EXPECT_EQ(window.wavFolder, dir.path());
    // The dialog opens in the folder used last; cancelled, it saves nothing.
    QString dialogFolder;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->objectName() == "dlgSaveWav") {
                dialogFolder = dialog->directory().absolutePath();
                dialog->reject();
            }
        }
    });
    window.btnSaveWavClick();
    EXPECT_EQ(dialogFolder, dir.path());
    const auto wav = ReadWavFile(path.toStdString());
    ASSERT_TRUE(wav);
    const std::vector<float> render = RenderRecording(*recorder.lastRun());
    ASSERT_EQ(wav->samples.size(), render.size());
    for (size_t i = 0; i < render.size(); ++i) {
        const float pcm = float(int16_t(std::lrint(std::clamp(render[i], -1.0f, 1.0f) * 32767.0f))) / 32767.0f;
        ASSERT_EQ(wav->samples[i], pcm) << "sample " << i;
    }
    // KA, five E and AR: eleven characters' marks... counted as tone stretches.
    size_t marks = 0;
    bool on = false;
    for (size_t i = 0; i < render.size(); ++i) {
        const bool loud = std::fabs(render[i]) > 0.01f;
        if (loud && !on)
            ++marks;
        if (loud)
            on = true;
        else if (on && i >= 96 && std::fabs(render[i - 96]) <= 0.01f) {
            bool quiet = true;
            for (size_t k = i - 96; k < i && quiet; ++k)
                quiet = std::fabs(render[k]) <= 0.01f;
            if (quiet)
                on = false;
        }
    }
    EXPECT_EQ(marks, 5u + 5u + 5u);   // KA -.-.- , e e e e e, AR .-.-.

    // Read back by ear, as it were: tones and gaps measured in the saved
    // file, dots and dashes by their length, and the characters they make
    // give the run's text from the check log between KA and AR.
    std::vector<int> lengths;   // tone lengths positive, gaps negative, in samples
    {
        bool loud = false;
        size_t since = 0, quietFor = 0;
        for (size_t i = 0; i < wav->samples.size(); ++i) {
            const bool now = std::fabs(wav->samples[i]) > 0.01f;
            quietFor = now ? 0 : quietFor + 1;
            if (now && !loud) {
                if (!lengths.empty() || since > 0)
                    lengths.push_back(-int(i - since));
                since = i;
                loud = true;
            } else if (loud && quietFor > 96) {   // 2 ms without a sample: the tone ended
                lengths.push_back(int(i - 96 - since));
                since = i - 96;
                loud = false;
            }
        }
        if (!lengths.empty() && lengths.front() < 0)
            lengths.erase(lengths.begin());   // the silence before the first tone
    }
    ASSERT_FALSE(lengths.empty());
    const int dot = *std::min_element(lengths.begin(), lengths.end(), [](int a, int b) {
        return (a > 0 ? a : INT_MAX) < (b > 0 ? b : INT_MAX);
    });
    const std::map<std::string, std::string> codes = {{".", "e"}, {"-.-.-", "[KA]"}, {".-.-.", "[AR]"}};
    std::string decoded, pattern;
    auto endCharacter = [&] {
        decoded += codes.count(pattern) ? codes.at(pattern) : "?";
        pattern.clear();
    };
    for (int len : lengths) {
        if (len > 0)
            pattern += len < 2 * dot ? '.' : '-';
        else if (-len > 2 * dot) {
            endCharacter();
            if (-len > 5 * dot)
                decoded += ' ';
        }
    }
    endCharacter();
    const std::string sent = QString::fromLatin1(window.copySession().sentText()).simplified().toStdString();
    EXPECT_EQ(decoded, "[KA] " + sent + " [AR]");
}

// The other formats: the name's extension chooses, or the dialog's filter
// for a name typed without one; each file holds the run with its title.
TEST_F(WindowCopyWav, TheLastRunIsSavedInTheFormatTheNameOrTheFilterChooses)
{
    ASSERT_NO_FATAL_FAILURE(recordOneRun());
    QTemporaryDir dir;
    const std::vector<float> render = RenderRecording(*recorder.lastRun());
    // The MP3 is coded at the lower rate that carries the run's tone.
    auto opened = [&](const QString& path, int major, int rateHz = 48000) {
        SF_INFO info {};
        SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
        EXPECT_NE(f, nullptr) << path.toStdString() << ": " << sf_strerror(nullptr);
        if (!f)
            return std::vector<int16_t>();
        EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, major) << path.toStdString();
        EXPECT_EQ(info.channels, 1);
        EXPECT_EQ(info.samplerate, rateHz);
        EXPECT_LE(std::abs(double(info.frames) * 48000 / rateHz - double(render.size())),
                  double(OfflineSoundSink::kStreamBlock));
        const char* title = sf_get_string(f, SF_STR_TITLE);
        EXPECT_EQ(std::string(title ? title : ""), "Quillbox: groups, 60 BpM") << path.toStdString();
        std::vector<int16_t> samples(size_t(info.frames));
        samples.resize(size_t(sf_read_short(f, samples.data(), info.frames)));
        sf_close(f);
        return samples;
    };

    window.btnSaveWavClick(dir.filePath("run.mp3"));
    opened(dir.filePath("run.mp3"), SF_FORMAT_MPEG, 12000);
    window.btnSaveWavClick(dir.filePath("run.flac"));
    const std::vector<int16_t> flac = opened(dir.filePath("run.flac"), SF_FORMAT_FLAC);
    ASSERT_EQ(flac.size(), render.size());
    for (size_t i = 0; i < render.size(); ++i)
        ASSERT_EQ(flac[i], pcm16Sample(render[i])) << "sample " << i;

    // In the dialog: the Opus filter, and a name without an extension.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog || dialog->objectName() != "dlgSaveWav")
                continue;
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(types && name);
            const int opus = types->findText(QStringLiteral("Opus"), Qt::MatchStartsWith);
            ASSERT_GE(opus, 0);
            while (types->currentIndex() < opus)
                QTest::keyClick(types, Qt::Key_Down);
            name->setText(QStringLiteral("picked"));
            QTest::keyClick(name, Qt::Key_Return);
        }
    });
    window.btnSaveWavClick();
    opened(dir.filePath("picked.opus"), SF_FORMAT_OGG);

    // A name of no known format: one message, and no file.
    const QString odd = dir.filePath("run.txt");
    expectSaveMessage(odd,
                      "Die Klangdatei konnte nicht gespeichert werden: „.txt“ ist kein Klangformat, das gespeichert "
                      "werden kann (.wav, .mp3, .ogg, .opus, .flac)",
                      "The sound file could not be saved: \".txt\" is no sound format that can be saved (.wav, .mp3, "
                      ".ogg, .opus, .flac)");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"picked.opus", "run.flac", "run.mp3"}));
}

// The MP3's rate follows the run's tone: one raised during the run (the
// spin stays live) must not be cut by the narrower rate chosen at Start.
TEST_F(WindowCopyWav, AToneRaisedDuringTheRunIsKeptInTheMp3)
{
    QTemporaryDir dir;
    auto savedRate = [&](const QString& name) {
        window.btnSaveWavClick(dir.filePath(name));
        SF_INFO info {};
        SNDFILE* f = sf_open(QFile::encodeName(dir.filePath(name)).constData(), SFM_READ, &info);
        EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
        if (f)
            sf_close(f);
        return info.samplerate;
    };
    ASSERT_NO_FATAL_FAILURE(recordOneRun());
    EXPECT_EQ(savedRate("steady.mp3"), 12000) << "666 Hz throughout";

    timers.callAt(timers.nowMs() + 1000, [&] { window.spnTon->setValue(6000); });
    QTest::mouseClick(window.btnStart, Qt::LeftButton);
    EXPECT_EQ(savedRate("raised.mp3"), 16000) << "6000 Hz from the first second on";
}

TEST_F(WindowCopyWav, AFailedSaveSaysWhyInTheWindowsLanguage)
{
    ASSERT_NO_FATAL_FAILURE(recordOneRun());
    QTemporaryDir dir;
    const QString missing = dir.filePath("no such folder/run.wav");
    expectSaveMessage(missing,
                      "Die WAV-Datei konnte nicht gespeichert werden: im Ordner kann keine Datei angelegt werden: "
                      "der Ordner ist nicht vorhanden",
                      "The WAV file could not be saved: cannot create a file in the folder: the folder does not "
                      "exist");
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(WindowCopyWav, AFifoThatNobodyReadsIsRefusedAtOnceInTheWindowsLanguage)
{
    ASSERT_NO_FATAL_FAILURE(recordOneRun());
    QTemporaryDir dir;
    const QString fifo = dir.filePath("run.wav");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    FifoWatchdog watchdog(fifo, FifoWatchdog::Program::Writes);
    expectSaveMessage(fifo,
                      "Die WAV-Datei konnte nicht gespeichert werden: die Datei kann nicht geschrieben werden: "
                      "kein Programm liest daraus",
                      "The WAV file could not be saved: cannot write the file: no program reads from it");
    EXPECT_FALSE(watchdog.stuck()) << "the window waited for a program to read the FIFO";
}

TEST_F(WindowCopyWav, ARunTooLongForAWavFileIsToldInTheWindowsLanguage)
{
    // A run left paused overnight: its recording spans the whole time, more
    // than a WAV file's 4 GB hold.
    constexpr TimeMs kTwentyHoursMs = 20LL * 3600 * 1000;
    recorder.begin(timers.nowMs());
    recorder.end(timers.nowMs() + kTwentyHoursMs);
    QTemporaryDir dir;
    const QString path = dir.filePath("run.wav");
    expectSaveMessage(path,
                      "Die WAV-Datei konnte nicht gespeichert werden: der Durchgang ist zu lang für eine WAV-Datei",
                      "The WAV file could not be saved: the run is too long for a WAV file");
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(WindowCopyWav, AKeyedRunPlayedBackIsSavedToo)
{
    window.frameMarks.ready = true;
    window.ckbBlaster->setChecked(false);
    window.show();
    window.tabTabSet->setCurrentIndex(4);

    // N keyed: 60 ms, gap 60, 180 ms, gap 70, 60 ms; then send mode ends.
    TimeMs t = timers.nowMs() + 100;
    for (int32_t d : {60, -60, 180, -70, 60, -500}) {
        if (d > 0) {
            const TimeMs on = t, off = t + d;
            timers.callAt(on, [this, on] { window.keyInputHub().setKey(true, on); });
            timers.callAt(off, [this, off] { window.keyInputHub().setKey(false, off); });
        }
        t += std::abs(d);
    }
    timers.callAt(t, [this] { QTest::mouseClick(window.btnEndGeben, Qt::LeftButton); });
    QTest::mouseClick(window.btnStartGeben, Qt::LeftButton);
    QTest::mouseClick(window.btnPlaybackGeben, Qt::LeftButton);
    ASSERT_TRUE(recorder.lastRun());

    QTemporaryDir dir;
    window.btnSaveWavClick(dir.filePath("keyed.wav"));
    const auto wav = ReadWavFile(dir.filePath("keyed.wav").toStdString());
    ASSERT_TRUE(wav);
    // Three tones, 60, 180 and 60 ms long, 60 and 70 ms apart.
    std::vector<std::pair<double, double>> tones;   // start, end in ms
    bool on = false;
    size_t quiet = 0;
    for (size_t i = 0; i < wav->samples.size(); ++i) {
        const bool loud = std::fabs(wav->samples[i]) > 0.01f;
        quiet = loud ? 0 : quiet + 1;
        if (loud && !on) {
            tones.push_back({i / 48.0, i / 48.0});
            on = true;
        }
        if (loud)
            tones.back().second = i / 48.0;
        if (on && quiet > 96)
            on = false;
    }
    ASSERT_EQ(tones.size(), 3u);
    EXPECT_NEAR(tones[0].second - tones[0].first, 60, 2);
    EXPECT_NEAR(tones[1].first - tones[0].second, 60, 2);
    EXPECT_NEAR(tones[1].second - tones[1].first, 180, 2);
    EXPECT_NEAR(tones[2].first - tones[1].second, 70, 2);
    EXPECT_NEAR(tones[2].second - tones[2].first, 60, 2);
}
