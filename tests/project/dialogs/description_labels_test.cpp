// The description dialogs name the recorder by the serial number and model that another tool may
// have stored: their labels show them as plain text, escaped and cut, and the dialog keeps its width.
#include "project/dialogs/frm_description_dialogs.h"
#include "tests/project/project_fixture.h"
#include "tests/shell/fake_prompts.h"
#include "tests/support/hostile_values.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// The dialogs' widths with the recorder row given by SQL; its labels checked when Value is given.
std::pair<int, int> DialogWidths(const std::string& Sql, const THostileValue* Value = nullptr)
{
    TDM dm(OrmalixVariant());
    OpenNewProject(dm, "", OrmalixVariant());
    AddRawDevice(dm, Sql, Sql);
    dm.nxTMatrices.Append();  // the measurement just stored
    TFakePrompts prompts;
    TfrmEditRecDesc recorder(dm, prompts);
    TfrmEditMeasDesc measurement(dm);
    if (Value) {
        ExpectPlainLabel(recorder.SerialNo, Value->Cut, "recorder's serial number");
        ExpectPlainLabel(recorder.Model, Value->Cut, "recorder's model");
        ExpectPlainLabel(FieldLabel(measurement, "Recorder serial no.:"), Value->Cut, "measurement's serial number");
    }
    recorder.show();
    measurement.show();
    QApplication::processEvents();
    return {recorder.width(), measurement.width()};
}

}  // namespace

TEST(DescriptionLabels, StoredSerialNumbersAndModelsShowAsPlainTextEscapedAndCutWithoutWideningTheDialog)
{
    const std::pair<int, int> ordinary = DialogWidths("'A-1234'");
    // 80 free bytes of the code page, each shown by its two bytes of UTF-8: 640 characters.
    std::string freeBytes;
    for (int i = 0; i < 80; ++i)
        freeBytes += "9D";
    const std::string byBytes = "CAST(X'" + freeBytes + "' AS TEXT)";
    for (const THostileValue& value : HostileValues) {
        SCOPED_TRACE(value.Name);
        EXPECT_EQ(DialogWidths(value.Sql, &value), ordinary);
    }
    SCOPED_TRACE("shown by their bytes");
    EXPECT_EQ(DialogWidths(byBytes), ordinary);
}

TEST(DescriptionLabels, AnOrdinarySerialNumberIsShownAsItIs)
{
    TDM dm(OrmalixVariant());
    OpenNewProject(dm, "", OrmalixVariant());
    AddRawDevice(dm, "'A-12 M\xC3\xBCller'", "'KD300'");
    TFakePrompts prompts;
    TfrmEditRecDesc recorder(dm, prompts);
    EXPECT_EQ(recorder.SerialNo->text(), QString::fromUtf8("A-12 M\xC3\xBCller"));
    EXPECT_EQ(recorder.Model->text(), "KD300");
}
