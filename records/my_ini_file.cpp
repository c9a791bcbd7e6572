/*
 * Keeps a settings file in memory as a list of its raw lines, each tagged as a section header, a
 * key line or neither. ReadFile splits the file once in the constructor. Reads search that list
 * case-insensitively and decode the bytes after '='. Writes edit or insert raw lines and set
 * FChanged. UpdateFile, also run by the destructor, joins the lines again, with each line's own
 * line end and the BOM if there was one, and replaces the file through QSaveFile. When a file
 * cannot be read, Refuse turns off writing for that object, and faults are printed once per
 * process through SayOnce.
 */
#include "records/my_ini_file.h"

#include "records/number_text.h"
#include "records/regular_file.h"
#include "records/utf16_text.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace {

// Detected and stripped when reading, and written again in front of the lines when saving.
const QByteArray Utf8Bom("\xEF\xBB\xBF");

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Values written by us are UTF-8; a file edited elsewhere may hold 8-bit text, read as Latin-1.
QString DecodeText(const QByteArray& Bytes)
{
    // If any byte sequence is invalid UTF-8, the whole text is taken as Latin-1, which maps each
    // byte to one character and cannot fail; a lone byte 0xE4 reads as "ä".
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(Bytes);
    return utf8.hasError() ? QString::fromLatin1(Bytes) : text;
}

// A line break inside a value would start a new line of the file and could forge keys or sections.
QByteArray EncodeValue(const QString& Value)
{
    // Only CR and LF are replaced, so "a\nb" is stored and read back as "a b".
    QByteArray bytes = Value.toUtf8();
    bytes.replace('\r', ' ');
    bytes.replace('\n', ' ');
    return bytes;
}

// Every reader and writer makes its own object, so one fault of the file would be said by each of
// them; the session says it once.
void SayOnce(const QString& Problem)
{
    // Shared by every TMyIniFile in the process; insert reports a new entry only the first time a
    // message text is seen, and the set keeps every distinct message until the process ends.
    static std::mutex guard;
    static std::set<QString> said;
    const std::lock_guard lock(guard);
    if (said.insert(Problem).second)
        std::fprintf(stderr, "settings file: %s\n", qPrintable(Problem));
}

}  // namespace

// The empty name that Section() and Key() return by reference for lines of the other kind.
const QString TMyIniFile::TLine::NoName;

TMyIniFile::TMyIniFile(const QString& FileName) : FFileName(FileName)
{
    // Failures are not thrown; they show up as Refusal(), LastError() and Ok().
    ReadFile();
}

TMyIniFile::~TMyIniFile()
{
    // No caller can see the result here, so a failed write is reported only through SayOnce.
    UpdateFile();
}

void TMyIniFile::Refuse(const QString& Reason)
{
    // FReadable false makes UpdateFile skip writing, and a non-empty FLastError keeps Ok() false
    // from now on.
    FReadable = false;
    FRefusal = Reason;
    FLastError = QStringLiteral("cannot read %1: %2; default settings are used and the file is left as it is")
                     .arg(FFileName, Reason);
    SayOnce(FLastError);
}

void TMyIniFile::ReadFile()
{
    std::string data;
    const TFileReadResult read =
        ReadRegularFile(QFile::encodeName(FFileName).toStdString(), MaxSettingsFileSize, data);
    switch (read.Outcome) {
    case TFileRead::Done:
        break;
    case TFileRead::NotRegular:
        return Refuse(QStringLiteral("it is not a regular file"));
    case TFileRead::TooLarge:
        return Refuse(QStringLiteral("it is larger than %1 bytes, more than any settings file").arg(MaxSettingsFileSize));
    case TFileRead::CannotRead:
        if (read.Error == ENOENT)
            return;  // no settings yet
        return Refuse(QString::fromLocal8Bit(std::strerror(read.Error)));
    }
    std::string_view text = data;
    // Read byte by byte, its lines would hold NULs and match no name: every setting lost unsaid.
    if (IsUtf16Text(text))
        return Refuse(QStringLiteral("it is UTF-16 text; save it as ANSI or UTF-8 text"));
    if (text.starts_with(std::string_view(Utf8Bom.constData(), Utf8Bom.size()))) {
        FBom = true;
        text.remove_prefix(Utf8Bom.size());
    }
    // Counted first: a growing vector would hold twice the lines at its peak.
    FLines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    // A final LF ends the loop without adding an empty line, so "a\nb\n" gives two lines and is
    // written back the same; "a\nb" also gives two lines but gains a final LF when saved. An empty
    // file gives no lines.
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t lf = text.find('\n', begin);
        const std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        std::string_view raw = text.substr(begin, end - begin);
        const bool crlf = raw.ends_with('\r');
        if (crlf)
            raw.remove_suffix(1);
        // New lines take the line-end style of the first line only.
        if (FLines.empty())
            FCrlf = crlf;
        FLines.push_back(ParseLine(QByteArray(raw.data(), static_cast<qsizetype>(raw.size()))));
        // Overrides the FCrlf default that ParseLine set, so each read line keeps its own ending.
        FLines.back().Crlf = crlf;
        begin = end + 1;
    }
}

TMyIniFile::TLine TMyIniFile::ParseLine(const QByteArray& Raw) const
{
    TLine line;
    line.Raw = Raw;
    // Lines created by writes get the file's style; ReadFile overrides this for lines it reads.
    line.Crlf = FCrlf;
    if (Raw.trimmed().isEmpty())
        return line;
    const QString text = DecodeText(Raw).trimmed();
    // The name is the text between '[' and the first ']', trimmed, so "[ Main ] x" names Main;
    // "[]" or a missing ']' gives a line that is neither header nor key, even if it contains '='.
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close > 0)
            line.Name = text.mid(1, close - 1).trimmed();
        line.IsSection = !line.Name.isEmpty();
        return line;
    }
    if (text.startsWith(u';') || text.startsWith(u'#'))
        return line;
    // The '=' is searched in the raw bytes so ValueStart is a byte index into Raw; the value is
    // not trimmed, so "Key = 5" holds " 5". A line like "=5" has an empty name and stays a non-key
    // line.
    const qsizetype equals = Raw.indexOf('=');
    if (equals < 0)
        return line;
    line.Name = DecodeText(Raw.left(equals)).trimmed();
    if (!line.Name.isEmpty())
        line.ValueStart = static_cast<int>(equals) + 1;
    return line;
}

// The first matching header wins; a repeated section later in the file is never found by reads or
// writes.
int TMyIniFile::FindSection(const QString& Section) const
{
    for (std::size_t i = 0; i < FLines.size(); ++i)
        if (!FLines[i].Section().isEmpty() && SameName(FLines[i].Section(), Section))
            return static_cast<int>(i);
    return -1;
}

// Lines before the first header belong to no section and are never found as keys.
int TMyIniFile::SectionEnd(int Header) const
{
    int i = Header + 1;
    while (i < static_cast<int>(FLines.size()) && FLines[i].Section().isEmpty())
        ++i;
    return i;
}

// Only the first matching key in the first matching section is found; later duplicates are
// ignored.
int TMyIniFile::FindKey(const QString& Section, const QString& Ident) const
{
    const int header = FindSection(Section);
    if (header < 0)
        return -1;
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (FLines[i].ValueStart >= 0 && SameName(FLines[i].Key(), Ident))
            return i;
    return -1;
}

const TMyIniFile::TLine* TMyIniFile::FindKeyLine(const QString& Section, const QString& Ident) const
{
    const int i = FindKey(Section, Ident);
    // The pointer refers into FLines and is invalid after any insert or erase, so callers use it
    // at once.
    return i < 0 ? nullptr : &FLines[i];
}

QString TMyIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default) const
{
    const TLine* line = FindKeyLine(Section, Ident);
    // The value is decoded on its own, so it can read as Latin-1 even when the rest of the file is
    // UTF-8.
    return line ? DecodeText(line->Raw.mid(line->ValueStart)) : Default;
}

int TMyIniFile::ReadInteger(const QString& Section, const QString& Ident, int Default) const
{
    const TLine* line = FindKeyLine(Section, Ident);
    return line ? StrToIntDefC(line->Raw.mid(line->ValueStart).toStdString(), Default) : Default;
}

bool TMyIniFile::ReadBool(const QString& Section, const QString& Ident, bool Default) const
{
    // Any non-zero integer reads as true; "2" gives true.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

double TMyIniFile::ReadFloat(const QString& Section, const QString& Ident, double Default) const
{
    const TLine* line = FindKeyLine(Section, Ident);
    return line ? StrToFloatDefC(line->Raw.mid(line->ValueStart).toStdString(), Default) : Default;
}

bool TMyIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
    // Such names would be written as lines that read back as something else (or as nothing).
    const QString section = Section.trimmed();
    const QString ident = Ident.trimmed();
    // Names like these would read back differently: a key "a=b" would read as key "a" with a value
    // starting "b", a key starting with ';' as a comment, and a section "a]b" as section "a".
    if (section.isEmpty() || ident.isEmpty() || section.contains(u']') || ident.contains(u'=') ||
        ident.startsWith(u'[') || ident.startsWith(u';') || ident.startsWith(u'#') ||
        (section + ident).contains(u'\n') || (section + ident).contains(u'\r')) {
        FLastError = QStringLiteral("cannot write [%1] %2 to %3: not a valid section and key name")
                         .arg(Section, Ident, FFileName);
        qWarning().noquote() << "settings file:" << FLastError;
        return false;
    }
    const QByteArray value = EncodeValue(Value);
    const int existing = FindKey(section, ident);
    if (existing >= 0) {
        TLine& line = FLines[existing];
        // The bytes up to and including '=' stay as they were, so ValueStart still holds; any
        // spaces before the old value are dropped.
        line.Raw = line.Raw.left(line.ValueStart) + value;  // the key keeps its spelling
        FChanged = true;
        return true;
    }
    // Parsed like a read line so Name and ValueStart are set; its line end follows FCrlf.
    const TLine keyLine = ParseLine(ident.toUtf8() + '=' + value);
    const int header = FindSection(section);
    if (header >= 0) {
        // After the section's last key, so comments that lead into the next section stay with it.
        int at = header + 1;
        const int end = SectionEnd(header);
        for (int i = header + 1; i < end; ++i)
            if (FLines[i].ValueStart >= 0)
                at = i + 1;
        FLines.insert(FLines.begin() + at, keyLine);
    } else {
        // A new section goes at the end of the file, after one blank line unless the file is empty
        // or already ends with a blank line.
        if (!FLines.empty() && !FLines.back().Raw.trimmed().isEmpty())
            FLines.push_back(ParseLine(QByteArray()));
        FLines.push_back(ParseLine('[' + section.toUtf8() + ']'));
        FLines.push_back(keyLine);
    }
    FChanged = true;
    return true;
}

bool TMyIniFile::WriteInteger(const QString& Section, const QString& Ident, int Value)
{
    return WriteString(Section, Ident, QString::number(Value));
}

bool TMyIniFile::WriteBool(const QString& Section, const QString& Ident, bool Value)
{
    return WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TMyIniFile::WriteFloat(const QString& Section, const QString& Ident, double Value)
{
    return WriteString(Section, Ident, QString::fromStdString(FloatToStrC(Value)));
}

bool TMyIniFile::SectionExists(const QString& Section) const
{
    return FindSection(Section) >= 0;
}

bool TMyIniFile::ValueExists(const QString& Section, const QString& Ident) const
{
    return FindKey(Section, Ident) >= 0;
}

// Duplicate keys are listed once, in the spelling of their first appearance.
QStringList TMyIniFile::ReadSection(const QString& Section) const
{
    QStringList keys;
    const int header = FindSection(Section);
    if (header < 0)
        return keys;
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (FLines[i].ValueStart >= 0 && !keys.contains(FLines[i].Key(), Qt::CaseInsensitive))
            keys << FLines[i].Key();
    return keys;
}

QStringList TMyIniFile::ReadSections() const
{
    QStringList sections;
    for (const TLine& line : FLines)
        if (!line.Section().isEmpty() && !sections.contains(line.Section(), Qt::CaseInsensitive))
            sections << line.Section();
    return sections;
}

bool TMyIniFile::DeleteKey(const QString& Section, const QString& Ident)
{
    // Returns true even when the key is absent; only the first matching line is removed, so a
    // duplicate of it further down becomes the one reads find.
    const int i = FindKey(Section, Ident);
    if (i < 0)
        return true;
    FLines.erase(FLines.begin() + i);
    FChanged = true;
    return true;
}

bool TMyIniFile::UpdateFile()
{
    // With nothing to write, an earlier failure still makes this return false.
    if (!FChanged)
        return Ok();
    // Cleared before trying, so a failed save is not tried again by the destructor; the changes
    // stay in memory, and a later write sets the flag again and writes the whole file.
    FChanged = false;
    // A file that was not read is left as it is, which its refusal has said already.
    if (!FReadable)
        return false;
    auto fail = [this](const QString& reason) {
        FLastError = QStringLiteral("cannot write %1: %2").arg(FFileName, reason);
        SayOnce(FLastError);
        return false;
    };
    // The file is replaced by renaming, which a read-only file would not stop; honour its flag.
    const QFileInfo info(FFileName);
    constexpr auto writeBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (info.exists() && (!info.isWritable() || !(info.permissions() & writeBits)))
        return fail(QStringLiteral("the file is read-only"));

    QByteArray data;
    if (FBom)
        data += Utf8Bom;
    for (const TLine& line : FLines)
        data += line.Raw + (line.Crlf ? "\r\n" : "\n");
    // Written beyond the bound, the file would be refused at every later start.
    if (data.size() > MaxSettingsFileSize)
        return fail(QStringLiteral("the settings would take more than %1 bytes, more than a settings file is read; "
                                   "the file is left as it is")
                        .arg(MaxSettingsFileSize));
    // QSaveFile writes to a temporary file and commit() puts it in place; cancelWriting() drops
    // the temporary file after a short write, leaving the old file untouched.
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (file.write(data) != data.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(reason);
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}
