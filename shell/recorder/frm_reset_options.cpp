/*
 * Builds the options dialog of an initial recorder reset: two radio groups (wind sensor, bridge
 * amplifier) and a TSic 306 checkbox. Preset checks the buttons matching a TResetPresets, and
 * Choice reads the user's choice back into a fresh one. Each button's id is its position in the
 * item list, so the preset numbers and the chosen ones use the same scale, with 0 as the first
 * item, "None".
 */
#include "shell/recorder/frm_reset_options.h"

#include "platform/screen/dialog_buttons.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Ids run 0, 1, 2 in the order of Items. The group is handed back through the Group reference and
// is parented to Parent rather than to the box.
QGroupBox* RadioGroup(QWidget* Parent, const char* Title, std::initializer_list<const char*> Items, QButtonGroup*& Group)
{
    auto* box = new QGroupBox(QString::fromLatin1(Title), Parent);
    auto* layout = new QVBoxLayout(box);
    Group = new QButtonGroup(Parent);
    int id = 0;
    for (const char* item : Items) {
        auto* b = new QRadioButton(QString::fromLatin1(item), box);
        Group->addButton(b, id++);
        layout->addWidget(b);
    }
    return box;
}

// A preset id that has no button, such as 5, leaves the group's current check as it is.
void Check(QButtonGroup& Group, int Id)
{
    if (QAbstractButton* b = Group.button(Id))
        b->setChecked(true);
}

}  // namespace

TfrmResetOptions::TfrmResetOptions(QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Initial recorder reset"));
    auto* groups = new QHBoxLayout;
    groups->addWidget(RadioGroup(this, "Wind sensor", {"None", "20 m/s", "40 m/s"}, rgWindSensor));
    groups->addWidget(RadioGroup(this, "Bridge amplifier sensor", {"None", "QL2A", "QL20000"}, rgBridgeAmp));
    cbTSic306 = new QCheckBox(QStringLiteral("TSic 306"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(cbTSic306);
    AddDialogButtonRow(this, layout, {.OkIsDefault = true});
}

void TfrmResetOptions::Preset(const TResetPresets& Presets)
{
    Check(*rgWindSensor, Presets.Wind);
    Check(*rgBridgeAmp, Presets.Bridge);
    cbTSic306->setChecked(Presets.TSic306);
}

TResetPresets TfrmResetOptions::Choice() const
{
    TResetPresets c;
    // When no button is checked, checkedId gives -1, which becomes 0, the first item, "None".
    c.Wind = std::max(rgWindSensor->checkedId(), 0);
    c.Bridge = std::max(rgBridgeAmp->checkedId(), 0);
    c.TSic306 = cbTSic306->isChecked();
    return c;
}
