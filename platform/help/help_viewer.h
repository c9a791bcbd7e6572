#pragma once
// The program's help: our own HTML pages, one folder per program in "help" beside the programs,
// shown in one help window.
#include <QString>

class QTextBrowser;

// The help folder of the program named ProgramName: "help/<ProgramName>" beside the executable.
QString ProgramHelpFolder(const QString& ProgramName);

// Shows the page Topic (e.g. "ORMALIX.html") of the help in HelpFolder, in the one help window
// titled "<ProgramTitle> Help", raised. Opened from a modal dialog it stands beside the dialog, or at
// least off its buttons. A missing page is reported inside that window, naming the file looked for.
void ShowHelpTopic(const QString& HelpFolder, const QString& Topic, const QString& ProgramTitle);

// Closes every help window (the main window does this when it may close).
void CloseHelpWindows();

// The help window when one exists, else nullptr.
QTextBrowser* HelpWindow();
