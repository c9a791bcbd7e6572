#pragma once
// TfrmResetOptions: the sensors an initial recorder reset configures.
#include "shell/main_settings.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;

class TfrmResetOptions : public QDialog {
    Q_OBJECT
public:
    explicit TfrmResetOptions(QWidget* Parent = nullptr);

    QButtonGroup* rgWindSensor;  // ids 0 "None", 1 "20 m/s", 2 "40 m/s"
    QButtonGroup* rgBridgeAmp;   // ids 0 "None", 1 "QL2A", 2 "QL20000"
    QCheckBox* cbTSic306;

    void Preset(const TResetPresets& Presets);
    TResetPresets Choice() const;
};
