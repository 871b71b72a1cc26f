#pragma once
// The small dialog behind the main page's band button: a ready-made choice
// of conditions (clean, a quiet band, a busy band, a contest) and the single
// switches with their levels: noise, fading, other stations, static crashes
// and flutter. Choosing a ready-made choice fills the fields; changing a
// field makes the choice "own" unless the fields then match one again.

#include "platform/audio/BandConditions.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

class TfrmBand : public QDialog {
    Q_OBJECT

public:
    /// `loadText` gives the texts in the current language.
    explicit TfrmBand(const std::function<QString(uint16_t)>& loadText, QWidget* parent = nullptr);

    /// Shows `conditions` in the fields.
    void setConditions(const BandConditions& conditions);
    /// The conditions as the fields show them now.
    BandConditions conditions() const;
    /// Captions, hints and the names a screen reader says, in the current language.
    void retranslate();

    /// The entry of the choice that means none of the ready-made ones.
    static constexpr int kOwnIndex = kBandPresetCount;

    QComboBox* cmbPreset = nullptr;
    QCheckBox* ckbNoise = nullptr;
    QSpinBox* spnSnr = nullptr;
    QSpinBox* spnBandwidth = nullptr;
    QCheckBox* ckbFading = nullptr;
    QSpinBox* spnFadeDepth = nullptr;
    QSpinBox* spnFadePeriod = nullptr;
    QCheckBox* ckbQrm = nullptr;
    QSpinBox* spnQrmStations = nullptr;
    QSpinBox* spnQrmLevel = nullptr;
    QCheckBox* ckbQrn = nullptr;
    QSpinBox* spnQrnRate = nullptr;
    QSpinBox* spnQrnLevel = nullptr;
    QCheckBox* ckbFlutter = nullptr;
    QSpinBox* spnFlutter = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    /// A switch, its caption's number and its one or two level fields with
    /// the labels before them.
    struct Row {
        QCheckBox* onOff;
        uint16_t text;
        std::array<QSpinBox*, 2> fields;
        std::array<QLabel*, 2> labels;
    };

    void presetChosen(int index);
    /// The choice follows the fields; the fields follow their switches.
    void fieldsChanged();

    std::function<QString(uint16_t)> loadText_;
    std::array<Row, 5> rows_{};
    QLabel* lblPreset_ = nullptr;
    /// Set while the fields are filled by the dialog itself.
    bool filling_ = false;
};
