#pragma once
// The small dialog behind the preferences page's "Klang..." button:
// which emulator plays the FM chip, and whether the speaker sound's edges
// are softened and over how many milliseconds.

#include "platform/audio/RendererSettings.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QRadioButton;
class QSpinBox;

class TfrmSoundEngine : public QDialog {
    Q_OBJECT

public:
    /// `loadText` gives the texts in the current language.
    TfrmSoundEngine(const RendererSettings& settings, const std::function<QString(uint16_t)>& loadText,
                    QWidget* parent = nullptr);

    /// The choice as the dialog shows it now.
    RendererSettings settings() const;

    QRadioButton* rbtWoody = nullptr;
    QRadioButton* rbtNuked = nullptr;
    QCheckBox* ckbSoftEdges = nullptr;
    QSpinBox* spnRampMs = nullptr;

private:
    RendererSettings settings_;
};
