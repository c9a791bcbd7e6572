#pragma once
// The questions and messages a command puts to the user, and its file dialogs, behind one small
// interface so that commands can be driven by tests; TQtUserPrompts shows them with Qt.
#include <QString>

class QWidget;

// A message text as shown on screen: its Windows line breaks ("\r", "\n\r") become plain new lines.
QString ShownMessageText(QString Text);

enum class TPromptAnswer { Yes, No, Cancel };

struct TFileDialogOptions {
    QString Title;
    QString Filter;         // Qt form: "ORMALIX data file (*.kd3)"
    QString DefaultSuffix;  // without the dot
    QString Folder;         // initial folder
    QString FileName;       // proposed name
};

class TUserPrompts {
public:
    virtual ~TUserPrompts() = default;
    // Title empty: the application's title.
    virtual void Message(const QString& Text) = 0;  // plain box, no icon
    virtual void Information(const QString& Text, const QString& Title = {}) = 0;
    virtual void Warning(const QString& Text, const QString& Title = {}) = 0;
    virtual void Error(const QString& Text, const QString& Title = {}) = 0;
    // Confirmation with Yes and No, or Yes, No and Cancel; closing the box answers Cancel (or No).
    virtual TPromptAnswer Question(const QString& Text, bool WithCancel, const QString& Title = {}) = 0;
    // The chosen file, or an empty string when cancelled. Open: the file must exist. Save: asks
    // before overwriting an existing file.
    virtual QString OpenFileName(const TFileDialogOptions& Options) = 0;
    virtual QString SaveFileName(const TFileDialogOptions& Options) = 0;
};

class TQtUserPrompts : public TUserPrompts {
public:
    explicit TQtUserPrompts(QWidget* Parent = nullptr) : Parent(Parent) {}
    void SetParent(QWidget* NewParent) { Parent = NewParent; }

    void Message(const QString& Text) override;
    void Information(const QString& Text, const QString& Title = {}) override;
    void Warning(const QString& Text, const QString& Title = {}) override;
    void Error(const QString& Text, const QString& Title = {}) override;
    TPromptAnswer Question(const QString& Text, bool WithCancel, const QString& Title = {}) override;
    QString OpenFileName(const TFileDialogOptions& Options) override;
    QString SaveFileName(const TFileDialogOptions& Options) override;

private:
    QWidget* Parent;
};
