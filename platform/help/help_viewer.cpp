#include "platform/help/help_viewer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

namespace {

QPointer<QTextBrowser>& Window()
{
    static QPointer<QTextBrowser> window;
    return window;
}

}  // namespace

QString ProgramHelpFolder(const QString& ProgramName)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/help/") + ProgramName;
}

void ShowHelpTopic(const QString& HelpFolder, const QString& Topic, const QString& WindowTitle)
{
    QPointer<QTextBrowser>& window = Window();
    if (!window) {
        window = new QTextBrowser;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setOpenExternalLinks(true);
        window->resize(720, 560);
    }
    // A help window beside a modal dialog (its Help button) would be blocked by it: it belongs to
    // that dialog then, and stays usable while the dialog is open.
    if (QWidget* modal = QApplication::activeModalWidget(); window->parentWidget() != modal)
        window->setParent(modal, Qt::Window);
    window->setWindowTitle(WindowTitle);
    const QString path = QDir(HelpFolder).filePath(Topic);
    if (QFileInfo(path).isFile()) {
        window->setSearchPaths({HelpFolder});
        window->setSource(QUrl::fromLocalFile(path));
    } else {
        window->setSource(QUrl());
        window->setHtml(QStringLiteral("<h3>Help page not found</h3><p>The help file <tt>%1</tt> cannot be "
                                       "found. Reinstall the program to restore its help pages.</p>")
                            .arg(path.toHtmlEscaped()));
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void CloseHelpWindows()
{
    if (Window())
        Window()->close();
}

QTextBrowser* HelpWindow()
{
    return Window().data();
}
