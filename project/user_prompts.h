#pragma once
// Every message box and file dialog of the program goes through this interface, so that tests can
// answer them. Texts may separate lines with "\r" as the program's messages always have.
#include <QString>

class QWidget;

class TUserPrompts {
public:
    enum class TAnswer { Yes, No, Cancel };

    virtual ~TUserPrompts() = default;
    virtual void Information(const QString& Text, const QString& Title = QString()) = 0;
    virtual void Warning(const QString& Text, const QString& Title = QString()) = 0;
    virtual void Error(const QString& Text, const QString& Title = QString()) = 0;
    // A box without an icon (the plain message boxes).
    virtual void Message(const QString& Text) = 0;
    // Yes/No, or Yes/No/Cancel with WithCancel; closing the box answers Cancel (No without Cancel).
    virtual TAnswer Question(const QString& Text, bool WithCancel) = 0;
    // Empty when cancelled.
    virtual QString OpenFileName(const QString& Title, const QString& Folder, const QString& Filter) = 0;
    virtual QString SaveFileName(const QString& Title, const QString& Folder, const QString& ProposedName,
                                 const QString& Filter, const QString& DefaultExtension) = 0;
};
