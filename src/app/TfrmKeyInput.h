#pragma once
// The small dialog behind the "Geben" page's key-input button: which
// keyboard key keys, which serial port and modem line carry the key, and
// whether the keyboard and the mouse are a paddle, with its keyer mode.

#include "app/KeyInputs.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QSpinBox;

class TfrmKeyInput : public QDialog {
    Q_OBJECT

public:
    /// `loadText` gives the texts in the current language; `ports` the
    /// serial ports to offer (the user may type another).
    TfrmKeyInput(const KeyInputSettings& settings, const std::function<QString(uint16_t)>& loadText,
                 const QStringList& ports, QWidget* parent = nullptr);

    /// The choice as the dialog shows it now (the adapter is left as given).
    KeyInputSettings settings() const;

    QComboBox* cmbKey = nullptr;
    QComboBox* cmbPort = nullptr;
    QComboBox* cmbLine = nullptr;
    QCheckBox* ckbPaddleKeyboard = nullptr;
    QComboBox* cmbDitKey = nullptr;
    QComboBox* cmbDahKey = nullptr;
    QCheckBox* ckbPaddleMouse = nullptr;
    QComboBox* cmbKeyerMode = nullptr;
    QCheckBox* ckbSwapLevers = nullptr;
    QCheckBox* ckbPaddleAdapter = nullptr;
    QSpinBox* spnDitNote = nullptr;
    QSpinBox* spnDahNote = nullptr;
    QComboBox* cmbDitLine = nullptr;
    QComboBox* cmbDahLine = nullptr;

    /// The serial ports of this machine, by their device paths.
    static QStringList serialPorts();

private:
    KeyInputSettings settings_;
};
