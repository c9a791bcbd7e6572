#pragma once
// The program's help: our own HTML pages in a folder beside the program, shown in one help window.
#include <QString>

class QTextBrowser;

// The help folder of the running program: "help" beside the executable.
QString ProgramHelpFolder();

// Shows the page Topic (e.g. "ORMALIX.html") of the help in HelpFolder, in the one help window,
// raised. A missing page is reported inside that window, naming the file looked for.
void ShowHelpTopic(const QString& HelpFolder, const QString& Topic, const QString& WindowTitle);

// Closes every help window (the main window does this when it may close).
void CloseHelpWindows();

// The help window when one exists, else nullptr.
QTextBrowser* HelpWindow();
