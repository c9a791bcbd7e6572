#pragma once
// The program's command line: an optional project file as first argument and four switches.
#include "variant/variant.h"

#include <QByteArrayList>
#include <QDir>
#include <QString>
#include <QStringList>

struct TCommandLine {
    QString ProjectName;  // first argument without its extension, absolute, when it names a data file
    // Instead, the first argument as far as it reads, absolute, when it names a data file by bytes
    // that are not text of the file system's encoding (UTF-8): no file can be opened by it.
    QString UnreadableProjectName;
    bool AdminMode = false;
    bool ExtraMode = false;
    bool TraceMode = false;
    bool PapailiouMode = false;
};

// True when Argument is "/" followed by Name, letters compared without regard to case.
bool IsSwitch(const QString& Argument, const QString& Name);

// Arguments without the program itself (argv[1..]). A relative project name is taken from StartFolder,
// the folder the program was started from: parse before anything changes the current folder (the
// main window moves to the settings folder).
TCommandLine ParseCommandLine(const QStringList& Arguments, const TVariant& Variant,
                              const QString& StartFolder = QDir::currentPath());

// The arguments as the system passed them (argv[1..]), bytes in the file system's encoding.
TCommandLine ParseRawCommandLine(const QByteArrayList& Arguments, const TVariant& Variant,
                                 const QString& StartFolder = QDir::currentPath());
