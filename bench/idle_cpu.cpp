// Processor time each program uses while nobody works with it: the real program as a process, with
// nothing plugged in or with a simulated recorder or dongle, left alone for 4 s to start up and then
// measured over 10 s from /proc/<pid>/stat (user + system time). The goal is under 1% of one core.
// The programs run on the platform this benchmark runs on (offscreen unless QT_QPA_PLATFORM or a
// display says otherwise).
//
// The radio dialogs are measured in this process, since no one can open them in another: the main
// window on the simulated dongle wired as the program wires it, the dialog opened by its command, then
// the same 4 s and 10 s. Besides the processor time they count the GUI thread's wake-ups (its
// voluntary context switches); the window without a dialog is the baseline the dialogs must not add to.
#include "bench_main_window.h"
#include "comm/frm_comm.h"
#include "shell/main_window/frm_main_link_status.h"
#include "shell/recorder/comm_link.h"
#include "silent_prompts.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <ctime>
#include <unistd.h>

namespace {

const QString Programs = QStringLiteral(ORMALIX_BINARY_DIR "/shell/main/");
constexpr int StartUpSeconds = 4;
constexpr int IdleSeconds = 10;

// utime + stime in clock ticks; -1 when the process is gone.
long long CpuTicks(qint64 Pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(Pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The command name may hold spaces: the fields count from its closing parenthesis.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return fields[11].toLongLong() + fields[12].toLongLong();
}

void BM_IdleCpu(benchmark::State& State, const char* Program, const char* Simulator)
{
    const double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
    double idleSeconds = 0, cpuSeconds = 0;
    for (auto _ : State) {
        QTemporaryDir home, runtime;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
        env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("ORMALIX_NO_SPLASH", "1");
        env.insert("ORMALIX_SIMULATOR", Simulator);
        QProcess process;
        process.setProcessEnvironment(env);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(Programs + QString::fromLatin1(Program), {});
        if (!process.waitForStarted(5000)) {
            State.SkipWithError("the program did not start");
            return;
        }
        QThread::sleep(StartUpSeconds);
        const long long before = CpuTicks(process.processId());
        QThread::sleep(IdleSeconds);
        const long long after = CpuTicks(process.processId());
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
        if (before < 0 || after < 0) {
            State.SkipWithError("the program ended while idle");
            return;
        }
        const double cpu = static_cast<double>(after - before) / ticksPerSecond;
        State.SetIterationTime(cpu);
        cpuSeconds += cpu;
        idleSeconds += IdleSeconds;
    }
    State.counters["idle_s"] = idleSeconds;
    State.counters["cpu_s"] = cpuSeconds;
    State.counters["core_percent"] = idleSeconds > 0 ? 100.0 * cpuSeconds / idleSeconds : 0;
}

struct TCpuAndWakeUps {
    double CpuSeconds = 0;
    long long WakeUps = 0;
};

// This process's processor time and the calling thread's voluntary context switches so far.
TCpuAndWakeUps CpuAndWakeUpsSoFar()
{
    TCpuAndWakeUps now;
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    now.CpuSeconds = static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) / 1e9;
    QFile status(QStringLiteral("/proc/thread-self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                now.WakeUps = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    return now;
}

// Command: the menu command that opens the dialog; empty for the window alone.
void BM_IdleCpuRadioDialog(benchmark::State& State, const char* Command)
{
    QTemporaryDir home;
    UseHomeFolder(home);
    qputenv("ORMALIX_SIMULATOR", "dongle");
    TSilentPrompts prompts;
    double idleSeconds = 0, cpuSeconds = 0;
    long long wakeUps = 0;
    for (auto _ : State) {
        TBenchMainWindow window(prompts);
        TfrmMain& main = window.Main;
        TfrmComm comm(&main);
        TCommLink link(comm);
        main.SetLink(&link);
        ConnectLinkStatus(main, comm);
        main.ConnectRecorderActions(window.DM, comm);
        main.ConnectSetupActions(comm);
        main.show();
        main.FormShow();
        // The plug detection finds the dongle, which enables the radio commands.
        QAction* search = main.Command(QStringLiteral("RadioSearchClick"));
        {
            QEventLoop found;
            QTimer look;
            QObject::connect(&look, &QTimer::timeout, &found, [&] {
                if (search->isEnabled())
                    found.quit();
            });
            look.start(50);
            QTimer::singleShot(20000, &found, &QEventLoop::quit);
            found.exec();
        }
        if (!search->isEnabled()) {
            State.SkipWithError("the dongle was not found");
            return;
        }
        TCpuAndWakeUps start, end;
        QEventLoop windowAlone;
        QTimer::singleShot(StartUpSeconds * 1000, [&] { start = CpuAndWakeUpsSoFar(); });
        QTimer::singleShot((StartUpSeconds + IdleSeconds) * 1000, [&] {
            end = CpuAndWakeUpsSoFar();
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
            windowAlone.quit();
        });
        if (*Command)
            main.Command(QString::fromLatin1(Command))->trigger();  // returns when the dialog is closed
        else
            windowAlone.exec();
        if (end.WakeUps == 0) {
            State.SkipWithError("the dialog did not stay open");
            return;
        }
        cpuSeconds += end.CpuSeconds - start.CpuSeconds;
        wakeUps += end.WakeUps - start.WakeUps;
        idleSeconds += IdleSeconds;
        State.SetIterationTime(end.CpuSeconds - start.CpuSeconds);
    }
    State.counters["idle_s"] = idleSeconds;
    State.counters["cpu_s"] = cpuSeconds;
    State.counters["core_percent"] = idleSeconds > 0 ? 100.0 * cpuSeconds / idleSeconds : 0;
    State.counters["gui_wakeups"] = static_cast<double>(wakeUps);
}

const bool Registered = [] {
    for (const char* program : {"ORMALIX", "ORMALIX_QL2"})
        for (const char* simulator : {"none", "recorder", "recorder-ql", "dongle"})
            benchmark::RegisterBenchmark((std::string("BM_IdleCpu/") + program + "/" + simulator).c_str(),
                                         BM_IdleCpu, program, simulator)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    for (const auto& [name, command] : {std::pair{"window_alone", ""}, std::pair{"search_dialog", "RadioSearchClick"},
                                        std::pair{"radio_window", "OpenRadioWindowClick"}})
        benchmark::RegisterBenchmark((std::string("BM_IdleCpuRadioDialog/") + name).c_str(), BM_IdleCpuRadioDialog,
                                     command)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
