#include "shell/command_line.h"

bool IsSwitch(const QString& Argument, const QString& Name)
{
    return Argument.startsWith(QLatin1Char('/')) && Argument.mid(1).compare(Name, Qt::CaseInsensitive) == 0;
}

namespace {

bool HasSwitch(const QStringList& Arguments, const QString& Name)
{
    for (const QString& argument : Arguments)
        if (IsSwitch(argument, Name))
            return true;
    return false;
}

// The last extension of the file-name part goes; dots in folder names stay.
QString WithoutExtension(const QString& Path)
{
    const qsizetype slash = std::max(Path.lastIndexOf(QLatin1Char('/')), Path.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = Path.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? Path.left(dot) : Path;
}

}  // namespace

TCommandLine ParseCommandLine(const QStringList& Arguments, const TVariant& Variant, const QString& StartFolder)
{
    TCommandLine result;
    const QString marker = QLatin1Char('.') + QString::fromLatin1(Variant.DataFileExtension).toUpper();
    if (!Arguments.isEmpty() && Arguments.first().toUpper().contains(marker)) {
        const QString name = WithoutExtension(Arguments.first());
        if (!name.isEmpty())
            result.ProjectName = QDir(StartFolder).absoluteFilePath(name);
    }
    result.AdminMode = HasSwitch(Arguments, QStringLiteral("admin"));
    result.ExtraMode = HasSwitch(Arguments, QStringLiteral("extra"));
    result.TraceMode = HasSwitch(Arguments, QStringLiteral("trace"));
    result.PapailiouMode = HasSwitch(Arguments, QStringLiteral("papa")) || HasSwitch(Arguments, QStringLiteral("papailiou"));
    return result;
}
