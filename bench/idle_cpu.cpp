// Processor time each program uses while nobody works with it: the real program as a process, with
// nothing plugged in or with a simulated recorder or dongle, left alone for 4 s to start up and then
// measured over 10 s from /proc/<pid>/stat (user + system time). The goal is under 1% of one core.
// The programs run on the platform this benchmark runs on (offscreen unless QT_QPA_PLATFORM or a
// display says otherwise).
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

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

const bool Registered = [] {
    for (const char* program : {"ORMALIX", "ORMALIX_QL2"})
        for (const char* simulator : {"none", "recorder", "recorder-ql", "dongle"})
            benchmark::RegisterBenchmark((std::string("BM_IdleCpu/") + program + "/" + simulator).c_str(),
                                         BM_IdleCpu, program, simulator)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
