// The typed copy on the check page: the panel in place of the check log,
// what a run tells it, its settings section and the last run as a sound file.

#include "app/Announcer.h"
#include "app/CopyPanel.h"
#include "app/SaveErrorText.h"
#include "app/TfrmCW.h"
#include "platform/Cp1252.h"
#include "platform/IniFile.h"
#include "platform/audio/AudioStreamWriter.h"
#include "practice/CopySession.h"
#include "practice/RunRecorder.h"
#include "controls/TSpinSliderEdit.h"

#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>


namespace {

constexpr int kPageCheck = 1;

// Texts (German N, English N + 10000).
constexpr uint16_t kBtnCopy = 2110;
constexpr uint16_t kBtnCopyBack = 2111;
constexpr uint16_t kWavTitle = 2181;
constexpr uint16_t kWavFilter = 2182;
constexpr uint16_t kNoRunToSave = 2183;
constexpr uint16_t kWavFailed = 2184;
constexpr uint16_t kWavTooLong = 2185;
constexpr uint16_t kUnknownSoundFormat = 2195;
constexpr uint16_t kSoundFormatMissing = 2196;
constexpr uint16_t kSoundFailed = 2197;

// The extension the file dialog's filter names ("MP3 files (*.mp3)": "mp3").
QString filterSuffix(const QString& filter)
{
    const int star = filter.indexOf(QLatin1String("*."));
    if (star < 0)
        return QStringLiteral("wav");
    const int end = filter.indexOf(QLatin1Char(')'), star);
    return filter.mid(star + 2, end < 0 ? -1 : end - star - 2);
}

// The section of the settings file, after the designed ones.
constexpr char16_t kSection[] = u"Abschrift";
constexpr char16_t kKeyTypeWhatYouHear[] = u"Mitschreiben";
constexpr char16_t kKeyWeakFirst[] = u"SchwacheZuerst";
constexpr char16_t kKeyWavFolder[] = u"WavOrdner";

// A button's access key clicks it only a tenth of a second later (it is shown
// pressed meanwhile), and the keys typed in that time go to whatever has the
// focus then: the editor's text, or the button. A learner who starts with the
// access key and types what is heard at once would lose the first characters
// of the copy. With "type what you hear" on, Start's access key therefore
// starts the run at once, and the copy field has the focus for every key after.
class StartAccessKey : public QObject {
public:
    explicit StartAccessKey(TfrmCW& w) : QObject(w.btnStart), w_(w) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != w_.btnStart || event->type() != QEvent::Shortcut)
            return false;
        if (static_cast<QShortcutEvent*>(event)->isAmbiguous() || w_.runState != RunState::Idle
            || !w_.pnlCopy->typeWhatYouHear() || !w_.btnStart->isEnabled())
            return false;
        w_.btnStart->click();
        return true;
    }

private:
    TfrmCW& w_;
};

} // namespace

CopySession& TfrmCW::copySession()
{
    if (!copySession_)
        copySession_ = std::make_unique<CopySession>(QString());
    return *copySession_;
}

void TfrmCW::createCopyPanel(QWidget* page)
{
    pnlCopy = new CopyPanel(copySession(), [this](uint16_t n) { return LoadText(n); }, page);
    pnlCopy->setGeometry(9, 13, 399, 373);
    pnlCopy->hide();
    pnlCopy->currentPool = [this] { return pools.pool1 + pools.pool2; };
    pnlCopy->saveLastRunAsWav = [this] { btnSaveWavClick(); };
    pnlCopy->announce = [this](const QString& text) { announcer->announce(text); };
    connect(btnCopy, &QPushButton::clicked, this, [this] { btnCopyClick(); });
    btnStart->installEventFilter(new StartAccessKey(*this));
}

void TfrmCW::copyTextsApplied()
{
    if (!pnlCopy)
        return;
    pnlCopy->applyTexts();
    // The language is switched on another page, where the panel is hidden
    // with its page: whether it takes the log's place is what counts.
    if (pnlCopy->isVisibleTo(pnlCopy->parentWidget()))
        btnCopy->setText(LoadText(kBtnCopyBack));
}

void TfrmCW::btnCopyClick()
{
    const bool show = !pnlCopy->isVisibleTo(pnlCopy->parentWidget());
    // The log comes back as it is now, the runs heard meanwhile included.
    if (!show)
        refreshCheckLog();
    pnlCopy->setVisible(show);
    memKontrolle->setVisible(!show);
    btnCopy->setText(LoadText(show ? kBtnCopyBack : kBtnCopy));
    if (show)
        pnlCopy->memCopy->setFocus(Qt::OtherFocusReason);
}

void TfrmCW::copyPageEntry()
{
    if (pnlCopy && pnlCopy->isVisibleTo(pnlCopy->parentWidget()) && pnlCopy->stkCopy->currentIndex() == 0)
        pnlCopy->memCopy->setFocus(Qt::OtherFocusReason);
}

void TfrmCW::copyRunStarts()
{
    // Only character groups are drawn from the lesson's characters.
    const bool lessonRun = practiceMode == PracticeMode::CharacterGroups
                           && (rbtLektBis->isChecked() || rbtLektNeu->isChecked());
    const int lesson = lessonRun ? int(spnLekt->Value()) : 0;
    copySession().runStarted(checkLog, lesson, engine_.tables);
    if (runRecorder) {
        runRecorder->begin(timers_.nowMs());
        runRecorder->setTitle(RunSoundTitle(practiceMode, lesson, engine_.state.speedBpm));
        runRecorder->noteFrequencyHz(bandConditions_.highestFrequencyHz(int(spnTon->Value())));
    }
    if (pnlCopy->typeWhatYouHear()) {
        // The copy is typed on the check page while the run is heard.
        if (tabTabSet->currentIndex() != kPageCheck) {
            tabTabSet->setEnabled(true);
            tabTabSet->setCurrentIndex(kPageCheck);
        }
        if (!pnlCopy->isVisibleTo(pnlCopy->parentWidget()))
            btnCopyClick();
        pnlCopy->runStarted();
    }
}

void TfrmCW::copyRunEnds()
{
    if (runRecorder)
        runRecorder->end(timers_.nowMs());
    copySession().runFinished(checkLog);
    // A run heard on the check page with the copy is in the log that "Log"
    // shows and that Save and Print write, and they are enabled for it.
    if (nbkNotebook->currentIndex() == kPageCheck
        && (pnlCopy->typeWhatYouHear() || pnlCopy->isVisibleTo(pnlCopy->parentWidget())))
        refreshCheckLog();
    pnlCopy->runFinished();
}

void TfrmCW::btnSaveWavClick(const QString& chosenPath)
{
    if (!runRecorder || !runRecorder->lastRun()) {
        QMessageBox::information(this, windowTitle(), LoadText(kNoRunToSave));
        return;
    }
    QString path = chosenPath;
    if (path.isEmpty()) {
        QFileDialog dialog(this, LoadText(kWavTitle), wavFolder, LoadText(kWavFilter));
        dialog.setObjectName(QStringLiteral("dlgSaveWav"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The filter chooses the format of a name typed without an extension.
        dialog.setDefaultSuffix(QStringLiteral("wav"));
        connect(&dialog, &QFileDialog::filterSelected, &dialog,
                [&dialog](const QString& filter) { dialog.setDefaultSuffix(filterSuffix(filter)); });
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        path = dialog.selectedFiles().first();
    }
    // A name of no format that can be written is refused before any file is made.
    const std::string file = QFile::encodeName(path).toStdString();
    const std::optional<AudioFileFormat> format = audioFileFormatFor(file);
    if (!format) {
        QMessageBox::warning(this, windowTitle(),
                             LoadText(kSoundFailed).arg(LoadText(kUnknownSoundFormat).arg(QFileInfo(path).suffix())));
        return;
    }
    const uint16_t failed = *format == AudioFileFormat::Wav ? kWavFailed : kSoundFailed;
    if (audioFormatUnwritable(*format)) {
        QMessageBox::warning(this, windowTitle(),
                             LoadText(failed).arg(LoadText(kSoundFormatMissing).arg(audioFileFormatName(*format))));
        return;
    }
    wavFolder = QFileInfo(path).absolutePath();
    SaveError cause;
    if (auto error = SaveRecordingAsSound(*runRecorder->lastRun(), file, &cause)) {
        // The reason in the window's language; a failure without a failed
        // step is the 4 GB limit of a WAV file.
        const QString reason = cause.step != SaveError::Step::None
                                   ? saveErrorReason(cause, texts)
                                   : LoadText(kWavTooLong);
        QMessageBox::warning(this, windowTitle(), LoadText(failed).arg(reason));
    }
}

void TfrmCW::readCopySettings(const IniFile& ini)
{
    pnlCopy->setTypeWhatYouHear(ini.readBool(kSection, kKeyTypeWhatYouHear, false));
    pnlCopy->setWeakFirst(ini.readBool(kSection, kKeyWeakFirst, false));
    wavFolder = ini.readString(kSection, kKeyWavFolder, QString());
}

void TfrmCW::writeCopySettings(IniFile& ini) const
{
    ini.writeBool(kSection, kKeyTypeWhatYouHear, pnlCopy->typeWhatYouHear());
    ini.writeBool(kSection, kKeyWeakFirst, pnlCopy->weakFirst());
    ini.writeString(kSection, kKeyWavFolder, wavFolder);
}
