#pragma once
// The program's settings file: an INI text file read whole when the object is made. Writes change the
// copy in memory; UpdateFile() (or the end of the object, when something changed) replaces the file
// at once and atomically, so one save of the settings writes the file once and a crash never leaves
// half a file behind.
//
// Only a regular file of at most MaxSettingsFileSize bytes is read. Anything else (a pipe would block
// the start for good, a huge file would take the memory) is refused: the object then gives the
// defaults and never writes the file, which stays as it is. Neither is a file written beyond the
// bound, so what the program writes it reads back. Each fault is said on standard error once a
// session, however many objects meet it.
//
// Section and key names compare without regard to case. A value is the text after the first '='.
// Integers are decimal text, Booleans 1 and 0 (read as true for any non-zero integer), floats use '.'.
// Lines the program does not know (comments, other sections, blank lines) are written back as they were.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// A settings file holds a few kilobytes; this is some fifty times the largest one the programs write.
constexpr qsizetype MaxSettingsFileSize = 256 * 1024;

class TMyIniFile {
public:
    explicit TMyIniFile(const QString& FileName);
    ~TMyIniFile();
    TMyIniFile(const TMyIniFile&) = delete;
    TMyIniFile& operator=(const TMyIniFile&) = delete;

    const QString& FileName() const { return FFileName; }

    QString ReadString(const QString& Section, const QString& Ident, const QString& Default) const;
    int ReadInteger(const QString& Section, const QString& Ident, int Default) const;
    bool ReadBool(const QString& Section, const QString& Ident, bool Default) const;
    double ReadFloat(const QString& Section, const QString& Ident, double Default) const;

    // Each write changes the copy in memory; false for a section or key name that cannot be stored.
    bool WriteString(const QString& Section, const QString& Ident, const QString& Value);
    bool WriteInteger(const QString& Section, const QString& Ident, int Value);
    bool WriteBool(const QString& Section, const QString& Ident, bool Value);
    bool WriteFloat(const QString& Section, const QString& Ident, double Value);

    bool SectionExists(const QString& Section) const;
    bool ValueExists(const QString& Section, const QString& Ident) const;
    QStringList ReadSection(const QString& Section) const;  // key names in file order
    QStringList ReadSections() const;
    bool DeleteKey(const QString& Section, const QString& Ident);

    // Writes the changes to the file (nothing when there are none); false when the file could not be
    // written or was not read. The reason is in LastError(), and Ok() stays false for this object from
    // then on, so a caller that writes many keys can check once at the end.
    bool UpdateFile();

    bool Ok() const { return FLastError.isEmpty(); }
    const QString& LastError() const { return FLastError; }
    // Why the file was not read, for the user; empty when it was read or does not exist yet.
    const QString& Refusal() const { return FRefusal; }

private:
    // A few dozen bytes a line and nothing more for a blank one: the lines of a file within the
    // size bound stay a few megabytes.
    struct TLine {
        QByteArray Raw;   // the line as stored, without its line end
        QString Name;     // the section of a header line, the key of a key line
        int ValueStart = -1;  // byte index in Raw after the first '=' on a key line
        bool IsSection = false;
        bool Crlf = false;  // its own line end, so a line with a stray CR reads back the same
        const QString& Section() const { return IsSection ? Name : NoName; }
        const QString& Key() const { return IsSection ? NoName : Name; }
        static const QString NoName;
    };

    void ReadFile();
    void Refuse(const QString& Reason);
    TLine ParseLine(const QByteArray& Raw) const;
    int FindSection(const QString& Section) const;  // header line index or -1
    int SectionEnd(int Header) const;               // index of the next header, or the line count
    int FindKey(const QString& Section, const QString& Ident) const;
    const TLine* FindKeyLine(const QString& Section, const QString& Ident) const;
    bool Save();

    QString FFileName;
    std::vector<TLine> FLines;
    bool FCrlf = false;  // for lines we add: the style of the file's first line
    bool FBom = false;
    bool FReadable = true;  // an existing file we could not read is never overwritten
    bool FChanged = false;
    QString FLastError;
    QString FRefusal;
};
