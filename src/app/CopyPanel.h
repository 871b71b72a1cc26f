#pragma once
// The typed copy on the check page: the field the learner types into, the
// marked comparison with what was sent, the score and the worst characters,
// the note that suggests the next lesson, and the progress view with its
// clearing. The panel shows; CopySession (practice/) does the work.

#include "practice/CopySession.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class ProgressView;

class CopyPanel : public QWidget {
    Q_OBJECT

public:
    /// Loads the text numbered `number` in the current language.
    using TextLoader = std::function<QString(uint16_t number)>;

    CopyPanel(CopySession& session, TextLoader load, QWidget* parent = nullptr);

    /// The characters of the pool the progress view shows (Windows-1252).
    std::function<std::string()> currentPool;
    /// Saves the last run as a WAV file (the Save button).
    std::function<void()> saveLastRunAsWav;
    /// The local date and time a score is filed under.
    std::function<std::string()> now;
    /// Says a text to a screen reader as it happens: the score, a
    /// statistics file that could not be written.
    std::function<void(const QString& text)> announce;

    /// Sets captions and hints of every control from the catalogue, and
    /// the texts the panel writes itself.
    void applyTexts();

    /// A run has started: with "type what you hear" on, the copy field is
    /// emptied and takes the focus.
    void runStarted();
    /// A run has ended: with "type what you hear" on, the copy is scored.
    void runFinished();
    /// Whether "type what you hear" is on.
    bool typeWhatYouHear() const;
    void setTypeWhatYouHear(bool on);
    /// Whether "weak characters first" is on.
    bool weakFirst() const;
    void setWeakFirst(bool on);

    /// Scores the copy field against the last run (btnScore).
    void btnScoreClick();
    /// Shows the progress view, or the copy again (btnProgress, btnBack).
    void btnProgressClick();
    void btnBackClick();
    /// Takes the last scored run out of the statistics (btnTakeBack).
    void btnTakeBackClick();
    /// Asks, then clears the statistics (btnClearStats). `confirm` answers
    /// the question; by default a message box asks the learner.
    void btnClearStatsClick();
    std::function<bool(const QString& question)> confirm;

    /// Rebuilds the progress view from the statistics and the pool.
    void refreshProgress();

    // The panel's controls.
    QStackedWidget* stkCopy = nullptr;
    QLabel* lblCopy = nullptr;
    QPlainTextEdit* memCopy = nullptr;
    QCheckBox* ckbTypeCopy = nullptr;
    QPushButton* btnScore = nullptr;
    QPushButton* btnTakeBack = nullptr;
    QLabel* lblScore = nullptr;
    QTextEdit* memMarked = nullptr;
    QLabel* lblWorst = nullptr;
    QLabel* lblNote = nullptr;
    QPushButton* btnProgress = nullptr;
    QCheckBox* ckbWeakFirst = nullptr;
    QPushButton* btnSaveWav = nullptr;
    ProgressView* pbxProgress = nullptr;
    QPushButton* btnBack = nullptr;
    QPushButton* btnClearStats = nullptr;

    /// The last result shown; nothing before the first score.
    const std::optional<CopyResult>& lastResult() const { return result_; }

private:
    void tag(QWidget* control, uint16_t number, bool captionToo = true);
    void showResult();
    void showNotes();
    /// After a score or its taking back: the result, the notes, the progress.
    void showScoring();
    /// Says the score (if any) and a notice of the statistics file at once.
    void sayScoring(const QString& score);

    CopySession& session_;
    TextLoader load_;
    std::optional<CopyResult> result_;
    /// What the score line says when there is no result to show.
    enum class NoResult { None, NothingTyped, TakenBack } noResult_ = NoResult::None;
    struct Tagged {
        QWidget* control;
        uint16_t number;
        bool captionToo;
    };
    std::vector<Tagged> tagged_;
    /// A notice the last scoring showed, to be said with it.
    QString noticeToSay_;
};

/// The marked comparison as rich text: per block the sent line and the
/// typed line, a wrong character red on both, a missed one orange, an extra
/// one blue, and the mark line beneath. `columns` places per block.
QString MarkedAlignmentHtml(const CopyResult& result, int columns);
