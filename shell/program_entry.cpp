#include "shell/program_entry.h"

#include <QApplication>
#include <QMainWindow>

int RunProgram(int argc, char** argv, const TVariant& Variant)
{
    SelectVariant(Variant);
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QString::fromLatin1(Variant.ProgramName));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
