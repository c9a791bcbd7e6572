#pragma once
// The program's settings file: an INI text file read whole when the object is made; every write
// replaces the file at once and atomically, so a crash never leaves half a file behind.
//
// Section and key names compare without regard to case. A value is the text after the first '='.
// Integers are decimal text, Booleans 1 and 0 (read as true for any non-zero integer), floats use '.'.
// Lines the program does not know (comments, other sections, blank lines) are written back as they were.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class TMyIniFile {
public:
    explicit TMyIniFile(const QString& FileName);

    const QString& FileName() const { return FFileName; }

    QString ReadString(const QString& Section, const QString& Ident, const QString& Default) const;
    int ReadInteger(const QString& Section, const QString& Ident, int Default) const;
    bool ReadBool(const QString& Section, const QString& Ident, bool Default) const;
    double ReadFloat(const QString& Section, const QString& Ident, double Default) const;

    // Each write goes to the file before it returns; false when the file could not be written. The
    // reason is in LastError(), and Ok() stays false for this object from then on, so a caller that
    // writes many keys can check once at the end.
    bool WriteString(const QString& Section, const QString& Ident, const QString& Value);
    bool WriteInteger(const QString& Section, const QString& Ident, int Value);
    bool WriteBool(const QString& Section, const QString& Ident, bool Value);
    bool WriteFloat(const QString& Section, const QString& Ident, double Value);

    bool SectionExists(const QString& Section) const;
    bool ValueExists(const QString& Section, const QString& Ident) const;
    QStringList ReadSection(const QString& Section) const;  // key names in file order
    QStringList ReadSections() const;
    bool EraseSection(const QString& Section);
    bool DeleteKey(const QString& Section, const QString& Ident);

    bool Ok() const { return FLastError.isEmpty(); }
    const QString& LastError() const { return FLastError; }

private:
    struct TLine {
        QByteArray Raw;   // the line as stored, without its line end
        QByteArray End = "\n";  // its own line end, so a line with a stray CR reads back the same
        QString Section;  // set on a section header line
        QString Key;      // set on a key line
        int ValueStart = -1;  // byte index in Raw after the first '=' on a key line
    };

    TLine ParseLine(const QByteArray& Raw) const;
    int FindSection(const QString& Section) const;  // header line index or -1
    int SectionEnd(int Header) const;               // index of the next header, or the line count
    int FindKey(const QString& Section, const QString& Ident) const;
    const TLine* FindKeyLine(const QString& Section, const QString& Ident) const;
    bool Save();

    QString FFileName;
    std::vector<TLine> FLines;
    QByteArray FLineEnd = "\n";  // for lines we add: the style of the file's first line
    bool FBom = false;
    bool FReadable = true;  // an existing file we could not read is never overwritten
    QString FLastError;
};
