#include "app/TfrmKeyInput.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSerialPortInfo>

TfrmKeyInput::TfrmKeyInput(const KeyInputSettings& settings, const std::function<QString(uint16_t)>& loadText,
                           const QStringList& ports, QWidget* parent)
    : QDialog(parent), settings_(settings)
{
    setObjectName(QStringLiteral("frmKeyInput"));
    setWindowTitle(loadText(4440));
    auto* form = new QFormLayout(this);

    cmbKey = new QComboBox(this);
    cmbKey->setObjectName(QStringLiteral("cmbKey"));
    cmbKey->setEditable(true);
    cmbKey->addItems({QStringLiteral("Ctrl"), QStringLiteral("Shift"), QStringLiteral("Alt"), QStringLiteral("Space"),
                      QStringLiteral("Ins"), QStringLiteral("Pause"), QStringLiteral("F12")});
    cmbKey->setCurrentText(settings.keyboardKey);
    cmbKey->setToolTip(loadText(24441));
    auto* keyLabel = new QLabel(loadText(4441), this);
    keyLabel->setBuddy(cmbKey);
    form->addRow(keyLabel, cmbKey);

    cmbPort = new QComboBox(this);
    cmbPort->setObjectName(QStringLiteral("cmbPort"));
    cmbPort->setEditable(true);
    cmbPort->addItems(ports);
    cmbPort->setCurrentText(settings.serialPort);
    cmbPort->setToolTip(loadText(24442));
    cmbPort->setMinimumContentsLength(18);
    auto* portLabel = new QLabel(loadText(4442), this);
    portLabel->setBuddy(cmbPort);
    form->addRow(portLabel, cmbPort);

    cmbLine = new QComboBox(this);
    cmbLine->setObjectName(QStringLiteral("cmbLine"));
    for (ModemLine line : {ModemLine::Cts, ModemLine::Dsr, ModemLine::Dcd})
        cmbLine->addItem(modemLineName(line));
    cmbLine->setCurrentText(modemLineName(settings.serialLine));
    cmbLine->setToolTip(loadText(24443));
    auto* lineLabel = new QLabel(loadText(4443), this);
    lineLabel->setBuddy(cmbLine);
    form->addRow(lineLabel, cmbLine);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(loadText(4444));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A keyboard key that is no key cannot be taken.
    connect(cmbKey, &QComboBox::currentTextChanged, this, [buttons](const QString& text) {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(KeyboardKeyInput::keyFromName(text) != 0);
    });
    form->addRow(buttons);
}

KeyInputSettings TfrmKeyInput::settings() const
{
    KeyInputSettings s = settings_;
    s.keyboardKey = cmbKey->currentText().trimmed();
    s.serialPort = cmbPort->currentText().trimmed();
    s.serialLine = modemLineFromName(cmbLine->currentText());
    return s;
}

QStringList TfrmKeyInput::serialPorts()
{
    QStringList ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports << info.systemLocation();
    ports.sort();
    return ports;
}
