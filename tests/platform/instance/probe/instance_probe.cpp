// Prints RUNNING when it may run, then RAISED each time a later start asks it to come to the front;
// ends with code 3 when another instance runs. Ends by itself after 30 s so nothing is left behind.
#include "platform/instance/instance_guard.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TInstanceGuard guard(QCoreApplication::applicationFilePath());
    if (guard.CheckPreviousInstance())
        return 3;
    QObject::connect(&guard, &TInstanceGuard::ActivationRequested, [] {
        std::puts("RAISED");
        std::fflush(stdout);
    });
    std::puts("RUNNING");
    std::fflush(stdout);
    QTimer::singleShot(30000, &app, &QCoreApplication::quit);
    return app.exec();
}
