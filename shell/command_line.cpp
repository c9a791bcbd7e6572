#include "shell/command_line.h"

#include <QFile>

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

TCommandLine ParseRawCommandLine(const QByteArrayList& Arguments, const TVariant& Variant, const QString& StartFolder)
{
    QStringList texts;
    for (const QByteArray& argument : Arguments)
        texts.append(QFile::decodeName(argument));
    TCommandLine result = ParseCommandLine(texts, Variant, StartFolder);
    // Bytes that do not decode cannot be given back to the file system: the name read would be another file's.
    if (!result.ProjectName.isEmpty() && QFile::encodeName(texts.constFirst()) != Arguments.constFirst()) {
        result.UnreadableProjectName = QDir(StartFolder).absoluteFilePath(texts.constFirst());
        result.ProjectName.clear();
    }
    return result;
}
