#include "shell/recorder/frm_config_dlg.h"

#include "project/dialogs/refused_input.h"
#include "records/code_page_text.h"
#include "shell/recorder/send_cancel_buttons.h"
#include "shell/widgets/float_edit.h"
#include "shell/widgets/int_edit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

template <std::size_t N>
int IndexOf(const std::array<std::uint8_t, N>& Values, std::uint8_t Value)
{
    for (std::size_t i = 0; i < N; ++i)
        if (Values[i] == Value)
            return static_cast<int>(i);
    return -1;
}

// The text edits keep to the code page (KeepToCodePage), so every text they hold converts.
std::string Bytes(const QString& Text)
{
    return ToCodePage(Text).value_or(std::string());
}

QWidget* WithUnit(QWidget* Edit, const char* Unit)
{
    auto* box = new QWidget;
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(Edit);
    l->addWidget(new QLabel(QString::fromLatin1(Unit)));
    return box;
}

}  // namespace

int FastChannelIndex(std::uint8_t Value)
{
    return IndexOf(FastChannelValues, Value);
}

int SlowChannelIndex(std::uint8_t Value)
{
    return IndexOf(SlowChannelValues, Value);
}

double LVDTPosMillimetres(std::uint8_t Stored)
{
    return Stored * 10.0 / 255.0;
}

std::uint8_t LVDTPosStored(double Millimetres)
{
    const double scaled = std::nearbyint(Millimetres * 255.0 / 10.0);
    if (!std::isfinite(scaled) || std::fabs(scaled) > 1e15)
        return 0;
    return static_cast<std::uint8_t>(static_cast<std::int64_t>(scaled) & 0xFF);
}

TfrmSetupRecorder::TfrmSetupRecorder(QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Recorder configuration"));
    resize(602, 388);
    auto* pages = new QTabWidget(this);

    auto* general = new QWidget;
    auto* form = new QFormLayout;
    EditSerialNumber = new QLineEdit(general);
    EditSerialNumber->setMaxLength(8);
    cbProductCode = new QComboBox(general);
    cbProductCode->setEditable(true);
    cbProductCode->addItems({QStringLiteral("RM"), QStringLiteral("QL"), QStringLiteral("J"), QStringLiteral("NOV")});
    cbProductCode->lineEdit()->setMaxLength(6);
    EditSlowName = new QLineEdit(general);
    EditSlowName->setMaxLength(18);
    EditCycleTime = new TIntEdit(general);
    EditCycleTime->setEnabled(false);
    EditRadioTimeout = new TIntEdit(general);
    EditRadioListenDuration = new TIntEdit(general);
    EditRadioListenDelay = new TIntEdit(general);
    EditBatteryCapacity = new TIntEdit(general);
    EditWaitForAnalog = new TIntEdit(general);
    const QStringList channels{QStringLiteral("disabled"), QStringLiteral("LVDT absolute"),
                               QStringLiteral("LVDT amplitude"), QStringLiteral("Bridge amplifier")};
    cbFastChannel = new QComboBox(general);
    cbFastChannel->addItems(channels);
    cbSlowChannel = new QComboBox(general);
    cbSlowChannel->addItems(channels);
    cbSlowChannel->addItem(QStringLiteral("TSic 306"));
    EditNumOfTimeHists = new TIntEdit(general);
    form->addRow(QStringLiteral("Serial number:"), EditSerialNumber);
    form->addRow(QStringLiteral("Product code:"), cbProductCode);
    form->addRow(QStringLiteral("Slow-Name:"), EditSlowName);
    form->addRow(QStringLiteral("Cycle time:"), WithUnit(EditCycleTime, "[s]"));
    form->addRow(QStringLiteral("Radio timeout:"), WithUnit(EditRadioTimeout, "[0.5 s]"));
    form->addRow(QStringLiteral("Radio listen duration:"), WithUnit(EditRadioListenDuration, "[0.01 s]"));
    form->addRow(QStringLiteral("Radio listen delay:"), WithUnit(EditRadioListenDelay, "[ms]"));
    form->addRow(QStringLiteral("Battery capacity:"), EditBatteryCapacity);
    form->addRow(QStringLiteral("Wait for analog circuit to start:"), WithUnit(EditWaitForAnalog, "[ms]"));
    form->addRow(QStringLiteral("Fast-Channel:"), cbFastChannel);
    form->addRow(QStringLiteral("Slow-Channel:"), cbSlowChannel);
    form->addRow(QStringLiteral("Number of time histories:"), EditNumOfTimeHists);

    auto* right = new QVBoxLayout;
    cbCircularBuffer = new QCheckBox(QStringLiteral("Circular buffer for time histories"), general);
    cbInternalTemprActive = new QCheckBox(QStringLiteral("Internal temperature sensor"), general);
    cbDebugMode = new QCheckBox(QStringLiteral("Debug mode"), general);
    auto* windBox = new QGroupBox(QStringLiteral("Wind sensor"), general);
    auto* windLayout = new QVBoxLayout(windBox);
    rgWindSensor = new QButtonGroup(this);
    int id = 0;
    for (const char* caption : {"None", "20 m/s", "40 m/s"}) {
        auto* b = new QRadioButton(QString::fromLatin1(caption), windBox);
        rgWindSensor->addButton(b, id++);
        windLayout->addWidget(b);
    }
    auto* lvdt = new QGroupBox(QStringLiteral("LVDT position calibration"), general);
    auto* lvdtLayout = new QGridLayout(lvdt);
    for (int i = 0; i < 2; ++i) {
        EditLVDTPosKalibValue[i] = new TFloatEdit(lvdt);
        EditLVDTPosKalibBits[i] = new TIntEdit(lvdt);
        lvdtLayout->addWidget(new QLabel(QStringLiteral("Kalib %1:").arg(i + 1)), i, 0);
        lvdtLayout->addWidget(WithUnit(EditLVDTPosKalibValue[i], "[mm]"), i, 1);
        lvdtLayout->addWidget(new QLabel(QStringLiteral("Bit:")), i, 2);
        lvdtLayout->addWidget(EditLVDTPosKalibBits[i], i, 3);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{cbCircularBuffer, cbInternalTemprActive, cbDebugMode, windBox, lvdt})
        right->addWidget(w);
    auto* generalLayout = new QHBoxLayout(general);
    generalLayout->addLayout(form);
    generalLayout->addLayout(right);
    pages->addTab(general, QStringLiteral("&General"));

    auto* bridge = new QWidget;
    auto* grid = new QGridLayout(bridge);
    for (int i = 0; i < 3; ++i) {
        EditBridgeKalibValue[i] = new TFloatEdit(bridge);
        EditBridgeKalibBits[i] = new TIntEdit(bridge);
        grid->addWidget(new QLabel(QStringLiteral("Kalib %1:").arg(i + 1)), i, 0);
        grid->addWidget(EditBridgeKalibValue[i], i, 1);
        grid->addWidget(new QLabel(QStringLiteral("Bit:")), i, 2);
        grid->addWidget(EditBridgeKalibBits[i], i, 3);
    }
    EditBridgeMinValue = new TFloatEdit(bridge);
    EditBridgeMaxValue = new TFloatEdit(bridge);
    EditBridgeUnit = new QLineEdit(bridge);
    EditBridgeUnit->setMaxLength(4);
    for (QLineEdit* edit : {EditSerialNumber, cbProductCode->lineEdit(), EditSlowName, EditBridgeUnit})
        KeepToCodePage(edit);
    cbDACActive = new QCheckBox(QStringLiteral("DAC active"), bridge);
    EditDACValue = new TIntEdit(bridge);
    grid->addWidget(new QLabel(QStringLiteral("Min:")), 3, 0);
    grid->addWidget(EditBridgeMinValue, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Max:")), 4, 0);
    grid->addWidget(EditBridgeMaxValue, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Unit:")), 5, 0);
    grid->addWidget(EditBridgeUnit, 5, 1);
    grid->addWidget(cbDACActive, 6, 0);
    grid->addWidget(EditDACValue, 6, 1);
    pages->addTab(bridge, QStringLiteral("&Bridge amplifier"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    const TDialogButtons buttons = AddDialogButtonRow(this, layout, SendCancelButtons());
    connect(buttons.Ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(buttons.Cancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

void TfrmSetupRecorder::showEvent(QShowEvent* Event)
{
    FormShow();
    QDialog::showEvent(Event);
}

void TfrmSetupRecorder::FormShow()
{
    if (!Setup)
        return;
    const TRecorderSetup& s = *Setup;
    EditCycleTime->SetValue(s.CycleTimeBase);
    EditRadioTimeout->SetValue(s.RadioTimeout);
    EditRadioListenDuration->SetValue(s.RadioListenDuration);
    EditRadioListenDelay->SetValue(s.RadioListenDelay);
    EditBatteryCapacity->SetValue(s.BatteryCapacity);
    EditWaitForAnalog->SetValue(s.WaitForAnalog);
    EditDACValue->SetValue(s.DACValue);
    EditNumOfTimeHists->SetValue(s.NumOfTimeHists);
    for (int i = 0; i < 3; ++i) {
        EditBridgeKalibBits[i]->SetValue(s.BridgeKalibBits[i]);
        EditBridgeKalibValue[i]->SetValue(s.BridgeKalibValue[i]);
    }
    EditBridgeMinValue->SetValue(s.BridgeMinValue);
    EditBridgeMaxValue->SetValue(s.BridgeMaxValue);
    for (int i = 0; i < 2; ++i) {
        EditLVDTPosKalibBits[i]->SetValue(s.LVDTPosKalibBits[i]);
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        EditLVDTPosKalibValue[i]->setText(locale.toString(LVDTPosMillimetres(s.LVDTPosKalibValue[i]), 'f', 1));
    }
    EditSerialNumber->setText(FromCodePage(s.SerialNumber.str()));
    EditSlowName->setText(FromCodePage(s.SlowName.str()));
    EditBridgeUnit->setText(FromCodePage(s.BridgeUnit.str()));
    cbProductCode->setCurrentText(FromCodePage(s.ProductCode.str()));
    cbFastChannel->setCurrentIndex(FastChannelIndex(s.FastChannel));
    cbSlowChannel->setCurrentIndex(SlowChannelIndex(s.SlowChannel));
    rgWindSensor->button(s.WindSensor > 2 ? 2 : s.WindSensor)->setChecked(true);
    cbInternalTemprActive->setChecked(s.InternalTemprActive == 1);
    cbDebugMode->setChecked(s.DebugMode == 1);
    cbDACActive->setChecked(s.DACActive == 1);
    cbCircularBuffer->setChecked(s.CircularBuffer != 0);
}

void TfrmSetupRecorder::btnOKClick()
{
    SendRequested = true;
    if (Setup) {
        TRecorderSetup& s = *Setup;
        if (cbFastChannel->currentIndex() >= 0)
            s.FastChannel = FastChannelValues[static_cast<std::size_t>(cbFastChannel->currentIndex())];
        if (cbSlowChannel->currentIndex() >= 0)
            s.SlowChannel = SlowChannelValues[static_cast<std::size_t>(cbSlowChannel->currentIndex())];
        s.BridgeMinValue = static_cast<float>(EditBridgeMinValue->GetValue());
        s.BridgeMaxValue = static_cast<float>(EditBridgeMaxValue->GetValue());
        for (int i = 0; i < 3; ++i) {
            s.BridgeKalibValue[i] = static_cast<float>(EditBridgeKalibValue[i]->GetValue());
            s.BridgeKalibBits[i] = static_cast<std::uint16_t>(EditBridgeKalibBits[i]->GetValue());
        }
        s.CycleTimeBase = static_cast<std::uint8_t>(EditCycleTime->GetValue());
        s.RadioTimeout = static_cast<std::uint8_t>(EditRadioTimeout->GetValue());
        s.RadioListenDuration = static_cast<std::uint8_t>(EditRadioListenDuration->GetValue());
        s.RadioListenDelay = static_cast<std::uint8_t>(EditRadioListenDelay->GetValue());
        s.WaitForAnalog = static_cast<std::uint16_t>(EditWaitForAnalog->GetValue());
        s.DACValue = static_cast<std::uint16_t>(EditDACValue->GetValue());
        s.NumOfTimeHists = static_cast<std::uint16_t>(EditNumOfTimeHists->GetValue());
        s.BatteryCapacity = static_cast<std::uint32_t>(EditBatteryCapacity->GetValue());
        for (int i = 0; i < 2; ++i) {
            s.LVDTPosKalibBits[i] = static_cast<std::uint16_t>(EditLVDTPosKalibBits[i]->GetValue());
            s.LVDTPosKalibValue[i] = LVDTPosStored(EditLVDTPosKalibValue[i]->GetValue());
        }
        s.SerialNumber = Bytes(EditSerialNumber->text());
        s.ProductCode = Bytes(cbProductCode->currentText());
        s.SlowName = Bytes(EditSlowName->text());
        s.BridgeUnit = Bytes(EditBridgeUnit->text());
        if (rgWindSensor->checkedId() >= 0)
            s.WindSensor = static_cast<std::uint8_t>(rgWindSensor->checkedId());
        s.InternalTemprActive = cbInternalTemprActive->isChecked() ? 1 : 0;
        s.DebugMode = cbDebugMode->isChecked() ? 1 : 0;
        s.DACActive = cbDACActive->isChecked() ? 1 : 0;
        s.CircularBuffer = cbCircularBuffer->isChecked() ? 1 : 0;
    }
    accept();
}

void TfrmSetupRecorder::btnCancelClick()
{
    SendRequested = false;
    reject();
}
