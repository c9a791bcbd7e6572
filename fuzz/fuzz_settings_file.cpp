// Any file content: reading never fails, and writing one key changes that key only; every other
// key of the file reads as before. A file that is not written stays as it was.
#include "records/my_ini_file.h"
#include "records/utf16_text.h"
#include "fuzz_check.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <map>
#include <string_view>
#include <utility>

namespace {

using TValues = std::map<std::pair<QString, QString>, QString>;

TValues AllValues(const TMyIniFile& ini)
{
    TValues values;
    for (const QString& section : ini.ReadSections())
        for (const QString& key : ini.ReadSection(section))
            values[{section.toLower(), key.toLower()}] = ini.ReadString(section, key, QString());
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Every save is synced to disk; in memory that costs nothing.
    static QTemporaryDir dir((QFile::exists("/dev/shm") ? QString("/dev/shm") : QDir::tempPath()) +
                             "/fuzz_settings_XXXXXX");
    const QString path = dir.filePath("fuzz.ini");
    {
        QFile file(path);
        Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    TMyIniFile ini(path);
    const TValues before = AllValues(ini);
    ini.ReadInteger("Main", "Style", 1);
    ini.ReadBool("Report", "ShowSetup", true);
    ini.ReadFloat("Conductor", "Diameter", 0);

    const QString section = size > 0 && data[0] < 128 ? QStringLiteral("Main") : QStringLiteral("Fuzz");
    Check(ini.WriteString(section, "Build", "7\n[X]"));
    if (!ini.UpdateFile()) {
        // Only a file refused as UTF-16 text or by its size, or one the new key would take beyond the
        // bound, is not written: the key, a section header and their line ends take less than 32 bytes.
        const bool utf16 = IsUtf16Text(std::string_view(reinterpret_cast<const char*>(data), size));
        Check(utf16 || size + 32 > static_cast<std::size_t>(MaxSettingsFileSize));
        QFile file(path);
        Check(file.open(QIODevice::ReadOnly));
        Check(file.readAll() == QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
        return 0;
    }
    const TMyIniFile again(path);
    Check(again.ReadString(section, "build", QString()) == "7 [X]");
    TValues after = AllValues(again);
    after.erase({section.toLower(), "build"});
    TValues expected = before;
    expected.erase({section.toLower(), "build"});
    Check(after == expected);
    return 0;
}
