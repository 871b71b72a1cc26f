/*
 * Lets the learner type a copy of what was sent, has the session score it, and shows the marked
 * comparison, the weakest characters and notes on lessons or statistics. A second page draws the
 * progress. Scoring, taking back and clearing go to the session first; the panel then redraws from
 * its optional result, or from the reason why there is none, and finally passes a summary to the
 * announcer callback. Visible texts come by number from a loader, so a change of language only
 * needs applyTexts().
 */
#include "app/CopyPanel.h"

#include "app/ProgressView.h"
#include "app/SaveErrorText.h"
#include "platform/Cp1252.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>

namespace {

// Text numbers of the panel (German N, English N + 10000, hints + 20000).
enum : uint16_t {
    // Numbers given to tag() also need a hint in the catalogue, so 2120 has its hint at 22120. The
    // others are loaded only where a message is built.
    kLblCopy = 2120,
    kMemCopy = 2125,
    kCkbTypeCopy = 2130,
    kBtnScore = 2140,
    kMemMarked = 2145,
    kScoreLine = 2150,
    kScoreFaults = 2151,
    kWorstLine = 2152,
    kNoFault = 2153,
    kNoRun = 2154,
    kLessonNote = 2155,
    kAllCharactersNote = 2156,
    kStatsNotWritten = 2157,
    kStatsKeptAside = 2158,
    kStatsNoPath = 2162,
    kStatsUnreadable = 2163,
    kStatsReadOnly = 2164,
    kBtnProgress = 2160,
    kBtnBack = 2161,
    kCkbWeakFirst = 2165,
    kBtnClearStats = 2170,
    kClearQuestion = 2171,
    kYes = 2172,
    kNo = 2173,
    kBarsCaption = 2175,
    kLineCaption = 2176,
    kNoScores = 2177,
    kBtnSaveWav = 2180,
    kBtnTakeBack = 2186,
    kTakenBack = 2187,
    kNothingTyped = 2188,
};

// The lower part of the copy page: the marked comparison, the worst
// characters and the notes, one under the other.
constexpr int kPageWidth = 399;
// Positions while the note is short: the comparison ends at 285, the worst characters fill 288 to
// 305 and the note 306 to 342, just above the buttons at 345. showNotes() shifts these borders for
// a longer note.
constexpr int kMarkedY = 147, kMarkedHeight = 138, kMarkedMinHeight = 60;
constexpr int kWorstY = 288, kWorstHeight = 17;
constexpr int kNoteY = 306, kNoteHeight = 36;

/// A widget of one of the panel's pages, named and placed.
template <class W>
W* placed(QWidget* page, const char* name, int x, int y, int width, int height)
{
    // The page is the parent and so deletes the widget.
    auto* widget = new W(page);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(x, y, width, height);
    return widget;
}

QString shown(std::string_view cp1252Text)
{
    // Escaping is needed because the result goes into HTML: a sent "<" would otherwise be read as
    // the start of a tag.
    return cp1252::decode(cp1252Text).toHtmlEscaped();
}

// Pads the text with blanks to `width` characters, inside the colour span if there is one. The
// width is counted on the raw text, since an escaped "&amp;" still shows as one character. `width`
// must not be smaller than the text, as the unsigned difference would wrap.
QString cell(const std::string& text, size_t width, const char* color)
{
    QString html = shown(text) + QString(qsizetype(width - text.size()), u' ');
    if (!color)
        return html;
    return QStringLiteral("<span style=\"color:%1;font-weight:bold\">%2</span>").arg(QLatin1String(color), html);
}

} // namespace

// Builds blocks of three lines (sent, typed, marks) that stand exactly under each other, each
// block at most `columns` characters wide. It relies on a fixed-width font and on the pre element
// keeping blanks. An empty result gives an empty element.
QString MarkedAlignmentHtml(const CopyResult& result, int columns)
{
    QString html = QStringLiteral("<pre style=\"margin:0\">");
    QString sent, typed, marks;
    int used = 0;
    auto flush = [&] {
        // Without this, a first column that is too wide for a line would put an empty block before
        // itself.
        if (used == 0)
            return;
        html += sent + u'\n' + typed + u'\n' + marks + QStringLiteral("\n\n");
        sent.clear();
        typed.clear();
        marks.clear();
        used = 0;
    };
    for (const CopyColumn& col : result.columns) {
        // An underscore fills the side that has no character: the sent line for an extra one, the
        // typed line for a missed one.
        const std::string s = col.mark == CopyMark::Extra ? "_" : CopyCharacterText(col.sent);
        const std::string t = col.mark == CopyMark::Missed ? "_" : CopyCharacterText(col.typed);
        // Both sides take the width of the longer text, so a sent text of four characters over a
        // "_" pads the underscore with three blanks.
        const size_t width = std::max(s.size(), t.size());
        // A column is never split. With 48 columns and 46 used, one of width 4 starts a new block;
        // one wider than a whole line gets a block of its own and sticks out.
        if (used + int(width) > columns)
            flush();
        const char* color = nullptr;
        switch (col.mark) {
        case CopyMark::Right: break;
        case CopyMark::Wrong: color = "#c62828"; break;
        case CopyMark::Missed: color = "#e65100"; break;
        case CopyMark::Extra: color = "#1565c0"; break;
        }
        // The placeholder stays uncoloured, so that the colour points at the character that was
        // missed or added.
        sent += cell(s, width, col.mark == CopyMark::Extra ? nullptr : color);
        typed += cell(t, width, col.mark == CopyMark::Missed ? nullptr : color);
        // The mark is repeated over the full width of the column, which keeps the third line in
        // step with the two above.
        marks += QString(qsizetype(width), QLatin1Char(CopyMarkSymbol(col.mark)));
        used += int(width);
    }
    // The last block is usually not full and has not been written yet.
    flush();
    return html + QStringLiteral("</pre>");
}

// The session is held by reference and must outlive the panel. The clock and the question are
// callables with defaults set here; the code that uses them copes with an empty one.
CopyPanel::CopyPanel(CopySession& session, TextLoader load, QWidget* parent)
    : QWidget(parent), session_(session), load_(std::move(load))
{
    setObjectName(QStringLiteral("pnlCopy"));
    now = [] { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString(); };
    confirm = [this](const QString& question) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Quillbox"), question, QMessageBox::Yes | QMessageBox::No,
                        this);
        // The standard buttons are relabelled so that they follow the panel's language and not
        // Qt's.
        box.button(QMessageBox::Yes)->setText(load_(kYes));
        box.button(QMessageBox::No)->setText(load_(kNo));
        // Enter on the open question keeps the statistics; anything but a press of Yes counts as a
        // refusal.
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    resize(399, 373);

    stkCopy = new QStackedWidget(this);
    stkCopy->setGeometry(0, 0, 399, 373);
    auto* copyPage = new QWidget(stkCopy);
    auto* progressPage = new QWidget(stkCopy);
    // The order fixes the page numbers used elsewhere: 0 is the copy page, 1 the progress page.
    stkCopy->addWidget(copyPage);
    stkCopy->addWidget(progressPage);

    QFont fixed(QStringLiteral("Monospace"));
    // The hint makes Qt choose another typewriter font where "Monospace" is absent; the comparison
    // lines up only if all characters are equally wide.
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setPixelSize(13);

    lblCopy = placed<QLabel>(copyPage, "lblCopy", 0, 0, 399, 17);
    tag(lblCopy, kLblCopy);

    memCopy = placed<QPlainTextEdit>(copyPage, "memCopy", 0, 18, 399, 76);
    memCopy->setFont(fixed);
    // An access key in the label's caption moves the focus to the field.
    lblCopy->setBuddy(memCopy);
    tag(memCopy, kMemCopy, false);

    btnScore = placed<QPushButton>(copyPage, "btnScore", 0, 98, 82, 26);
    tag(btnScore, kBtnScore);
    ckbTypeCopy = placed<QCheckBox>(copyPage, "ckbTypeCopy", 90, 102, 200, 18);
    tag(ckbTypeCopy, kCkbTypeCopy);
    btnTakeBack = placed<QPushButton>(copyPage, "btnTakeBack", 295, 98, 104, 26);
    tag(btnTakeBack, kBtnTakeBack);

    lblScore = placed<QLabel>(copyPage, "lblScore", 0, 128, 399, 17);
    QFont bold = lblScore->font();
    bold.setBold(true);
    lblScore->setFont(bold);

    memMarked = placed<QTextEdit>(copyPage, "memMarked", 0, kMarkedY, kPageWidth, kMarkedHeight);
    memMarked->setReadOnly(true);
    memMarked->setFont(fixed);
    // Wrapping would tear the three lines of a block apart; MarkedAlignmentHtml() breaks them
    // itself.
    memMarked->setLineWrapMode(QTextEdit::NoWrap);
    tag(memMarked, kMemMarked, false);

    lblWorst = placed<QLabel>(copyPage, "lblWorst", 0, kWorstY, kPageWidth, kWorstHeight);

    lblNote = placed<QLabel>(copyPage, "lblNote", 0, kNoteY, kPageWidth, kNoteHeight);
    lblNote->setWordWrap(true);
    lblNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblNote->setStyleSheet(QStringLiteral("color:#1b5e20"));

    btnProgress = placed<QPushButton>(copyPage, "btnProgress", 0, 345, 96, 26);
    tag(btnProgress, kBtnProgress);
    ckbWeakFirst = placed<QCheckBox>(copyPage, "ckbWeakFirst", 102, 349, 200, 18);
    tag(ckbWeakFirst, kCkbWeakFirst);
    btnSaveWav = placed<QPushButton>(copyPage, "btnSaveWav", 307, 345, 92, 26);
    tag(btnSaveWav, kBtnSaveWav);

    pbxProgress = placed<ProgressView>(progressPage, "pbxProgress", 0, 0, 399, 340);
    btnBack = placed<QPushButton>(progressPage, "btnBack", 0, 345, 96, 26);
    tag(btnBack, kBtnBack);
    btnClearStats = placed<QPushButton>(progressPage, "btnClearStats", 259, 345, 140, 26);
    tag(btnClearStats, kBtnClearStats);

    connect(btnScore, &QPushButton::clicked, this, [this] { btnScoreClick(); });
    connect(btnTakeBack, &QPushButton::clicked, this, [this] { btnTakeBackClick(); });
    connect(btnProgress, &QPushButton::clicked, this, [this] { btnProgressClick(); });
    connect(btnBack, &QPushButton::clicked, this, [this] { btnBackClick(); });
    connect(btnClearStats, &QPushButton::clicked, this, [this] { btnClearStatsClick(); });
    connect(btnSaveWav, &QPushButton::clicked, this, [this] {
        // Tested at the click and not when connecting, so the callback may be set after
        // construction.
        if (saveLastRunAsWav)
            saveLastRunAsWav();
    });
    connect(ckbWeakFirst, &QCheckBox::toggled, this, [this](bool on) { session_.setWeakFirst(on); });

    // Must come last, as it writes to widgets on both pages.
    applyTexts();
}

// Registers a control for applyTexts(). `captionToo` is false for text fields, which get only a
// hint because their content is not a caption.
void CopyPanel::tag(QWidget* control, uint16_t number, bool captionToo)
{
    control->setProperty("Tag", int(number));
    tagged_.push_back({control, number, captionToo});
}

void CopyPanel::applyTexts()
{
    for (const Tagged& t : tagged_) {
        if (t.captionToo) {
            if (auto* button = qobject_cast<QAbstractButton*>(t.control))
                button->setText(load_(t.number));
            else if (auto* label = qobject_cast<QLabel*>(t.control))
                label->setText(load_(t.number));
        }
        t.control->setToolTip(load_(uint16_t(t.number + 20000)));
    }
    pbxProgress->setCaptions(load_(kBarsCaption).arg(ProgressData::kBarRuns), load_(kLineCaption), load_(kNoScores));
    // The score, the worst characters and the notes are not tagged, since they are composed from
    // several texts; they are rebuilt here in the new language.
    showResult();
    showNotes();
}

bool CopyPanel::typeWhatYouHear() const
{
    return ckbTypeCopy->isChecked();
}

void CopyPanel::setTypeWhatYouHear(bool on)
{
    ckbTypeCopy->setChecked(on);
}

bool CopyPanel::weakFirst() const
{
    return ckbWeakFirst->isChecked();
}

void CopyPanel::setWeakFirst(bool on)
{
    ckbWeakFirst->setChecked(on);
    // setChecked() emits toggled only when the state changes, so the session is told directly as
    // well, in case its own setting differs from an unchanged box.
    session_.setWeakFirst(on);
}

void CopyPanel::runStarted()
{
    // Without typing along, an earlier copy and its score stay on view when a new run starts.
    if (!typeWhatYouHear())
        return;
    stkCopy->setCurrentIndex(0);
    memCopy->clear();
    result_.reset();
    noResult_ = NoResult::None;
    showResult();
    memCopy->setFocus(Qt::OtherFocusReason);
}

void CopyPanel::runFinished()
{
    if (typeWhatYouHear())
        btnScoreClick();
}

void CopyPanel::btnScoreClick()
{
    // Nothing was sent, so there is nothing to score; showResult() then shows the text for a
    // missing run, and nothing is announced.
    if (!session_.haveSentText()) {
        result_.reset();
        noResult_ = NoResult::None;
        showResult();
        return;
    }
    // The session compares bytes of the code page, so the typed text is converted first.
    const std::string copy = cp1252::encodeToString(memCopy->toPlainText());
    result_ = session_.score(copy, now ? now() : std::string());
    noResult_ = NoResult::None;
    if (!result_->anythingTyped()) {
        // Nothing to mark: a run heard without typing, or ended at once.
        result_.reset();
        // The result is dropped so that the label gives the reason instead of a score with every
        // character missed.
        noResult_ = NoResult::NothingTyped;
    }
    showScoring();
    // Must follow showScoring(), which fills both the label read here and the notice that
    // sayScoring() adds.
    sayScoring(lblScore->text());
}

// Joins the score and a pending notice into one announcement, because a second one would cut off
// the first. An empty score leaves just the notice, and with neither nothing is said.
void CopyPanel::sayScoring(const QString& score)
{
    QStringList said;
    if (!score.isEmpty())
        said << score;
    if (!noticeToSay_.isEmpty())
        said << noticeToSay_;
    // Cleared even when no announcer is set, so that an old notice does not turn up with a later
    // score.
    noticeToSay_.clear();
    if (announce && !said.isEmpty())
        announce(said.join(QStringLiteral(". ")));
}

void CopyPanel::showScoring()
{
    showResult();
    showNotes();
    // The hidden progress page need not be kept up to date: btnProgressClick() refreshes it before
    // showing it.
    if (stkCopy->currentIndex() == 1)
        refreshProgress();
}

void CopyPanel::btnProgressClick()
{
    refreshProgress();
    stkCopy->setCurrentIndex(1);
}

void CopyPanel::btnBackClick()
{
    stkCopy->setCurrentIndex(0);
}

void CopyPanel::btnTakeBackClick()
{
    // If the session had nothing to take back, the display stays as it is.
    if (!session_.takeBackLastScore())
        return;
    result_.reset();
    noResult_ = NoResult::TakenBack;
    showScoring();
    sayScoring(QString());
}

void CopyPanel::btnClearStatsClick()
{
    // An empty `confirm` means the statistics are cleared without a question.
    if (confirm && !confirm(load_(kClearQuestion)))
        return;
    session_.clearStats();
    refreshProgress();
    // Clearing can change which notes apply and whether a score can still be taken back.
    showNotes();
    sayScoring(QString());
}

void CopyPanel::refreshProgress()
{
    // Without a pool callback the progress is built with an empty pool.
    pbxProgress->setData(BuildProgressData(session_.stats(), currentPool ? currentPool() : std::string()));
}

void CopyPanel::showResult()
{
    // Without a result, `noResult_` chooses the text. For None it depends on the session: blank if
    // a sent text is waiting to be scored, otherwise the text for a missing run.
    if (!result_) {
        switch (noResult_) {
        case NoResult::NothingTyped: lblScore->setText(load_(kNothingTyped)); break;
        case NoResult::TakenBack: lblScore->setText(load_(kTakenBack)); break;
        case NoResult::None: lblScore->setText(session_.haveSentText() ? QString() : load_(kNoRun)); break;
        }
        memMarked->clear();
        lblWorst->clear();
        return;
    }
    const CopyResult& r = *result_;
    lblScore->setText(load_(kScoreLine).arg(r.rightCharacters).arg(r.sentCharacters).arg(r.shownPercent()) + u' '
                      + load_(kScoreFaults).arg(r.wrongCharacters).arg(r.missedCharacters).arg(r.extraCharacters));
    // Characters per line: the visible width less 8 pixels, divided by the width of an "M". At 395
    // pixels and 8 per character, (395 - 8) / 8 gives 48. The inner limit prevents a division by
    // zero, the outer one keeps at least 10 columns before the panel has a useful width.
    const int columns = std::max(10, (memMarked->viewport()->width() - 8)
                                         / std::max(1, QFontMetrics(memMarked->font()).horizontalAdvance(u'M')));
    memMarked->setHtml(MarkedAlignmentHtml(r, columns));
    QString worst;
    for (uint8_t c : r.worstCharacters()) {
        // at() throws for a key that is not in the map, so each worst character must have an entry
        // in `perCharacter`.
        const CopyCharacterCounts& n = r.perCharacter.at(c);
        // Right out of sent: a character sent five times and copied three times reads "3/5" after
        // its sign. The blanks behind the last entry are trimmed below.
        worst += QStringLiteral("%1 %2/%3   ").arg(cp1252::decode(std::string_view(CopyCharacterText(c))))
                     .arg(n.right).arg(n.sent);
    }
    lblWorst->setText(worst.isEmpty() ? load_(kNoFault) : load_(kWorstLine).arg(worst.trimmed()));
}

// Collects the notes that apply now, one per line, and fits the layout to them. It must run after
// each change to the result or the statistics, since it also sets whether a score can be taken
// back.
void CopyPanel::showNotes()
{
    QStringList notes;
    // A damaged file was kept aside: said until the fresh statistics begin.
    if (session_.loadOutcome() == CharStatsFile::LoadOutcome::KeptAside && session_.stats().runs.empty()
        && !session_.statsFile().keptAsidePath().isEmpty())
        notes << load_(kStatsKeptAside).arg(session_.statsFile().keptAsidePath());
    // A file that cannot be written: said once, at the score that found it.
    if (session_.statsFile().takeFailureNotice()) {
        const CharStatsFile& file = session_.statsFile();
        // The file's own error text is the fallback; the known causes below replace it with a text
        // in the panel's language.
        QString why = file.lastError();
        switch (file.lastFailure()) {
        case CharStatsFile::SaveFailure::NoPath: why = load_(kStatsNoPath); break;
        case CharStatsFile::SaveFailure::Unreadable: why = load_(kStatsUnreadable); break;
        case CharStatsFile::SaveFailure::ReadOnly: why = load_(kStatsReadOnly); break;
        case CharStatsFile::SaveFailure::WriteFailed: why = saveErrorReason(file.lastCause(), load_); break;
        case CharStatsFile::SaveFailure::None: break;
        }
        notes << load_(kStatsNotWritten).arg(why);
        // Kept for sayScoring(), so that the failure is also heard and not just shown.
        noticeToSay_ = notes.back();
    }
    if (result_) {
        if (const std::optional<int> next = session_.suggestedLesson())
            notes << (*next == 19 ? load_(kAllCharactersNote).arg(session_.lastLesson())
                                  : load_(kLessonNote).arg(session_.lastLesson()).arg(*next));
    }
    lblNote->setText(notes.join(u'\n'));
    btnTakeBack->setEnabled(session_.canTakeBack());
    // A long note (the reason of a failed save, a lesson note besides) takes
    // the lines it needs from the marked comparison above it.
    const int extra = std::clamp(lblNote->heightForWidth(kPageWidth) - kNoteHeight, 0,
                                 kMarkedHeight - kMarkedMinHeight);
    // What the note gains, the comparison loses, so the lower edge stays at 342. A note needing 70
    // pixels gives an extra of 34: the comparison shrinks to 104, the worst characters move to 254
    // and the note to 272. The extra stops at 78, where the comparison is down to its 60 pixels.
    memMarked->resize(kPageWidth, kMarkedHeight - extra);
    lblWorst->move(0, kWorstY - extra);
    lblNote->setGeometry(0, kNoteY - extra, kPageWidth, kNoteHeight + extra);
}
