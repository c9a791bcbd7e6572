#pragma once
// Another process on a project file: the test crash writer as another instance of the program, or as
// another program that has the file open.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <string>

// What another process that opens File as the program does finds in it.
inline std::string DescribedByAnotherProcess(const QString& File)
{
    QProcess child;
    child.start(PROJECT_CRASH_WRITER, {File, "describe"});
    EXPECT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    return child.readAllStandardOutput().trimmed().toStdString();
}

// The crash writer in one of its modes, spoken to line by line; it ends as a program is closed (its
// input ends) when this goes.
class TAnotherProcess {
public:
    explicit TAnotherProcess(const QStringList& Arguments) { Child.start(PROJECT_CRASH_WRITER, Arguments); }
    ~TAnotherProcess() { Close(); }
    TAnotherProcess(const TAnotherProcess&) = delete;
    TAnotherProcess& operator=(const TAnotherProcess&) = delete;

    std::string NextLine()
    {
        while (!Child.canReadLine())
            if (!Child.waitForReadyRead(10000))
                return "(no line; " + Child.readAllStandardError().toStdString() + ")";
        return Child.readLine().trimmed().toStdString();
    }
    void Send(const char* Line)
    {
        Child.write(QByteArray(Line) + "\n");
        Child.waitForBytesWritten(5000);
    }
    void Close()
    {
        if (Child.state() == QProcess::NotRunning)
            return;
        Child.closeWriteChannel();
        if (!Child.waitForFinished(10000)) {
            ADD_FAILURE() << "another process did not end";
            Child.kill();
            Child.waitForFinished(5000);
        }
    }

private:
    QProcess Child;
};
