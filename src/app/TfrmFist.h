#pragma once
// The learner's fist, shown after send mode and on demand: a histogram of
// every kind of mark and gap in units of the sender's measured unit against
// the ideal, the dash:dot ratio, the weighting, the speed over the run and a
// few sentences of advice, in the window's language. The figures come from
// FistStatistics; this window only draws and words them.

#include "keying/FistStatistics.h"

#include <QDialog>

#include <functional>

class QLabel;
class FistHistograms;
class FistSpeedChart;

class TfrmFist : public QDialog {
public:
    /// `loadText` gives the texts in the current language.
    TfrmFist(const std::function<QString(uint16_t)>& loadText, QWidget* parent = nullptr);

    /// Shows `fist`; the speeds in words per minute when `wpm` is set.
    void showFist(const FistStatistics& fist, bool wpm);
    /// Words the shown fist anew (after a language switch).
    void retranslate();

    /// The advice as shown, one sentence after the other.
    QString adviceText() const;
    /// One sentence of advice in the current language.
    QString adviceSentence(const FistAdvice& advice) const;

    QLabel* lblFigures = nullptr;
    QLabel* lblAdvice = nullptr;

private:
    std::function<QString(uint16_t)> loadText_;
    FistStatistics fist_;
    bool wpm_ = false;
    FistHistograms* histograms_ = nullptr;
    FistSpeedChart* speedChart_ = nullptr;
};
