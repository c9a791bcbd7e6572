// The send/cancel row of the recorder setup dialogs.
#include "shell/recorder/frm_config_dlg.h"
#include "shell/recorder/frm_meas_params_dlg.h"
#include "shell/widgets/float_edit.h"
#include "tests/shell/fake_prompts.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks that the Send to recorder and Cancel buttons of both setup dialogs are raised and not
// auto-default, and that Return in an edit leaves the dialog open. Button returns the first child
// push button whose text matches exactly, or null when none does, which the test asserts against.
// Both dialogs share one TRecorderSetup with duration 5 and time-history duration 4.
QPushButton* Button(QDialog& Dialog, const QString& Text)
{
    for (QPushButton* button : Dialog.findChildren<QPushButton*>())
        if (button->text() == Text)
            return button;
    return nullptr;
}

TEST(SendCancelButtons, RaisedAndNotPressedByEnterInAnEdit)
{
    TFakePrompts prompts;
    TRecorderSetup setup;
    setup.Duration = 5;
    setup.TimeHistoryDuration = 4;
    auto params = std::make_unique<TfrmSetupParas>(nullptr, &prompts);
    params->Setup = &setup;
    auto config = std::make_unique<TfrmSetupRecorder>();
    config->Setup = &setup;
    const std::pair<QDialog*, QLineEdit*> dialogs[] = {{params.get(), params->EditMinAmpli},
                                                       {config.get(), config->EditSerialNumber}};
    for (const auto& [dialog, edit] : dialogs) {
        const char* name = dialog->metaObject()->className();
        dialog->show();
        for (const char* text : {"Send to recorder", "Cancel"}) {
            QPushButton* button = Button(*dialog, text);
            ASSERT_NE(button, nullptr) << name << ": " << text;
            EXPECT_FALSE(button->isFlat()) << name << ": " << text;
            EXPECT_FALSE(button->autoDefault()) << name << ": " << text;
        }
        edit->setFocus();
        // Return in an edit would press an auto-default button; a visible dialog with result 0
        // shows no button fired.
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible()) << name;
        EXPECT_EQ(dialog->result(), 0) << name;
        dialog->hide();
    }
}

}  // namespace
