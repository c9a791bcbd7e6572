// A project larger than the memory the program may use: said as such, never as damage.
#include "another_process.h"
#include "project_file_fixture.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <string>

namespace {

// AddressSanitizer reserves its shadow memory up front: under a lowered address-space limit its own
// allocations fail before the program's do.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool UnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool UnderAddressSanitizer = true;
#else
constexpr bool UnderAddressSanitizer = false;
#endif
#else
constexpr bool UnderAddressSanitizer = false;
#endif

// What the program makes of File with only Megabytes of address space to spare, in a child process.
std::string OpenedWithin(const QString& File, int Megabytes)
{
    QProcess child;
    child.start(PROJECT_CRASH_WRITER, {File, "open-within", QString::number(Megabytes)});
    EXPECT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << child.readAllStandardError().toStdString();
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    return child.readAllStandardOutput().trimmed().toStdString();
}

}  // namespace

TEST_F(LifeCycle, AProjectLargerThanTheMemoryLeftIsSaidToBeSoAndNotDamaged)
{
    if (UnderAddressSanitizer)
        GTEST_SKIP() << "a lowered address-space limit stops the sanitizer itself";
    MakeSavedProject();
    ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
    const QString file = Doc("A.kd3");
    OtherProgram(file, "UPDATE project SET REMARK = zeroblob(160 * 1024 * 1024)");
    for (const bool writeAheadLog : {false, true}) {
        SCOPED_TRACE(writeAheadLog ? "write-ahead log" : "rollback journal");
        if (writeAheadLog)
            OtherProgram(file, "PRAGMA journal_mode=WAL");
        // 160 MiB of blob and its pages: 168 million bytes, said in decimal megabytes (160 MiB would be
        // "161 MB").
        ASSERT_GE(QFileInfo(file).size(), 167'500'000);
        ASSERT_LT(QFileInfo(file).size(), 168'500'000);
        const std::string refused = OpenedWithin(file, 48);
        EXPECT_NE(refused.find("refused: Cannot open database: " + file.toStdString() +
                               " There was not enough memory to open a project of this size (168 MB). The file "
                               "itself is not damaged"),
                  std::string::npos)
            << refused;
        EXPECT_EQ(refused.find("is damaged"), std::string::npos) << refused;

        // With the memory free, it opens.
        EXPECT_EQ(OpenedWithin(file, 2048), "opened");
    }
}
