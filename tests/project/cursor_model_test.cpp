/*
 * Checks that a table model over a data set shows the visible fields under their display labels,
 * edits the current row through setData inside the data module's transaction, and posts that edit
 * when the cursor moves. A second model over the matrices data set, limited to three fields,
 * follows its master recorder: moving the device cursor resets it, and it is empty for a recorder
 * without measurements. Expected date-time text is built from the system locale itself, so the
 * check holds on any machine.
 */
#include "project/cursor_model.h"
#include "project_fixture.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QSignalSpy>

TEST(DataSetModel, GridShowsVisibleFieldsAndFollowsTheCursor)
{
    QTemporaryDir dir;
    TDM dm(OrmalixVariant());
    dm.OpenLibraryTables(dir.path().toStdString());
    OpenNewProject(dm, "", OrmalixVariant());
    AddDevice(dm, "B2");
    AddDevice(dm, "A1");

    TDataSetModel devices(dm.nxTDevices);
    QStringList headers;
    for (int c = 0; c < devices.columnCount(); ++c)
        headers << devices.headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"PROJID", "Serial no.", "MAT", "MAXBEND", "MAXAMP", "USE", "Description"}));
    EXPECT_EQ(devices.ColumnWidth(1), 8);
    // Row 0 is A1 although B2 was added first, because the devices are shown in serial-number
    // order.
    ASSERT_EQ(devices.rowCount(), 2);
    EXPECT_EQ(devices.data(devices.index(0, 1)).toString(), "A1");

    // Typing into a cell edits that row inside the edit transaction; moving on posts it.
    ASSERT_TRUE(devices.setData(devices.index(1, 6), QString("north span")));
    EXPECT_TRUE(dm.InTransaction());
    EXPECT_EQ(dm.nxTDevices.State(), TDataSetState::Edit);
    EXPECT_FALSE(devices.setData(devices.index(1, 2), 300));  // no material 300 can be referred to
    dm.nxTDevices.First();
    EXPECT_EQ(dm.nxTDevices.State(), TDataSetState::Browse);
    EXPECT_EQ(devices.data(devices.index(1, 6)).toString(), "north span");
    // The refused 300 left MAT as it was before that setData call.
    EXPECT_EQ(devices.data(devices.index(1, 2)).toLongLong(), 1);

    // The matrices grid follows the current recorder and shows dates in the system's short formats.
    TDataSetModel matrices(dm.nxTMatrices, {"ID", "BEGIN", "DESC"});
    QSignalSpy resets(&matrices, &QAbstractItemModel::modelReset);
    dm.nxTMatrices.Append();
    dm.nxTMatrices.Edit();
    dm.nxTMatrices.SetValue("BEGIN", 45292.5);  // 2024-01-01 12:00
    dm.nxTMatrices.Post();
    ASSERT_EQ(matrices.rowCount(), 1);
    const QLocale locale = QLocale::system();
    EXPECT_EQ(matrices.data(matrices.index(0, 1)).toString(),
              locale.toString(QDate(2024, 1, 1), QLocale::ShortFormat) + " " +
                  locale.toString(QTime(12, 0), QLocale::ShortFormat));
    EXPECT_FALSE(matrices.flags(matrices.index(0, 0)) & Qt::ItemIsEditable);
    dm.nxTDevices.Next();
    // B2, next in serial order, has no measurements, so the detail grid empties and signals
    // another reset.
    EXPECT_EQ(matrices.rowCount(), 0);
    EXPECT_GE(resets.count(), 2);
    EXPECT_EQ(DaysFromDateTime(QDateTime(QDate(2024, 1, 1), QTime(12, 0))), 45292.5);
}
