#pragma once
// The small dialog behind the "Geben" page's key-input button: which
// keyboard key keys, which serial port and modem line carry the key, and
// whether the keyboard and the mouse are a paddle, with its keyer mode.

#include "app/KeyInputs.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QComboBox;
class QSpinBox;

/// The notes the MIDI adapters send while the dialog learns which note each
/// lever is: `start` begins listening and hands every note that goes on to
/// `onNote` on the GUI thread; false with a reason when there is no adapter.
class MidiNoteSource {
public:
    virtual ~MidiNoteSource() = default;
    virtual bool start(std::function<void(int note)> onNote, QString& reason) = 0;
};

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

    QPushButton* btnLearn = nullptr;
    QLabel* lblLearn = nullptr;

    /// The serial ports of this machine, by their device paths.
    static QStringList serialPorts();

    /// Where "Learn" listens; the program's own listens to the MIDI adapters.
    using MidiNoteSourceFactory = std::function<std::unique_ptr<MidiNoteSource>()>;
    void setMidiNoteSourceFactory(MidiNoteSourceFactory factory) { noteSources_ = std::move(factory); }

private:
    void learn();
    void noteHeard(int note);

    KeyInputSettings settings_;
    std::function<QString(uint16_t)> loadText_;
    MidiNoteSourceFactory noteSources_;
    std::unique_ptr<MidiNoteSource> listening_;
    int learnStep_ = 0;   // 1: waiting for the dit lever's note, 2: for the dah lever's
};
