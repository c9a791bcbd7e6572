// The project editor's "&Bundle data" page of the bundle program.
#include "project/dialogs/data_set_edits.h"
#include "project/dm.h"
#include "shell/editor/frm_edit_project.h"
#include "shell/widgets/float_edit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int BundleTypeSize = 80;  // BUNDLETYP

}  // namespace

QWidget* TfrmEditProject::BuildBundlePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    NumEditDIST = NumEdit(page, "DIST", EditorTag::AnyUse);
    NumEditSUBSPAN = NumEdit(page, "SUBSPAN", EditorTag::AnyUse);
    NumEditBUNDLE = NumEdit(page, "BUNDLE", EditorTag::AnyUse);
    NumEditFORCE = NumEdit(page, "FORCE", EditorTag::AnyUse);
    NumEditWEIGHT = NumEdit(page, "WEIGHT", EditorTag::AnyUse);
    form->addRow("Distance between sensor and the nearer spacer damper clamp [m]:", NumEditDIST);
    form->addRow("Subspan length [m]:", NumEditSUBSPAN);
    form->addRow("Bundle spacing [mm]:", NumEditBUNDLE);
    form->addRow("Conductor tension force [N]:", NumEditFORCE);
    form->addRow("Conductor weight [kg/m]:", NumEditWEIGHT);

    cbBundleType = new QComboBox(page);
    cbBundleType->setEditable(true);
    cbBundleType->setInsertPolicy(QComboBox::NoInsert);
    cbBundleType->addItems({"Twin bundle", "Triple bundle", "Quad bundle", "Quad diamond bundle", "Hex bundle",
                           "Oct bundle"});
    cbBundleType->lineEdit()->setMaxLength(BundleTypeSize);
    // Without a current recorder nothing could be written: the box is off then, as the edits are.
    BindComboBox(cbBundleType, DM.nxTDevices, "BUNDLETYP");
    Tag(cbBundleType, EditorTag::AnyUse);
    form->addRow("Type of bundle:", cbBundleType);
    layout->addLayout(form);
    layout->addStretch();

    auto* buttons = new QHBoxLayout;
    HelpButton = new QPushButton("Help", page);
    buttons->addStretch();
    buttons->addWidget(HelpButton);
    layout->addLayout(buttons);
    connect(HelpButton, &QPushButton::clicked, this, [this] { btnHelpClick(); });
    return page;
}
