#pragma once
// The small dialog behind the "Geben" page's key-input button: which
// keyboard key keys, and which serial port and modem line carry the key.

#include "app/KeyInputs.h"

#include <QDialog>

#include <functional>

class QComboBox;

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

    /// The serial ports of this machine, by their device paths.
    static QStringList serialPorts();

private:
    KeyInputSettings settings_;
};
