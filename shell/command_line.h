#pragma once
// The program's command line: an optional project file as first argument and four switches.
#include "variant/variant.h"

#include <QString>
#include <QStringList>

struct TCommandLine {
    QString ProjectName;  // first argument without its extension, when it names a data file
    bool AdminMode = false;
    bool ExtraMode = false;
    bool TraceMode = false;
    bool PapailiouMode = false;
};

// True when Argument is "/" followed by Name, letters compared without regard to case.
bool IsSwitch(const QString& Argument, const QString& Name);

// Arguments without the program itself (argv[1..]).
TCommandLine ParseCommandLine(const QStringList& Arguments, const TVariant& Variant);
