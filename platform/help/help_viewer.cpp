#include "platform/help/help_viewer.h"

#include "platform/screen/screen_fit.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>

#include <algorithm>

namespace {

const QSize HelpWindowSize(720, 560);
const QSize SmallestUsefulHelpWindow(360, 240);

QPointer<QTextBrowser>& Window()
{
    static QPointer<QTextBrowser> window;
    return window;
}

// The row of a dialog's lowest buttons (OK, Cancel, Help) across the dialog, on the screen.
QRect ButtonRow(const QWidget& Dialog)
{
    const QRect frame = Dialog.frameGeometry();
    int top = frame.top();
    for (const QPushButton* button : Dialog.findChildren<QPushButton*>())
        if (button->isVisible())
            top = std::max(top, button->mapToGlobal(QPoint(0, 0)).y());
    return QRect(QPoint(frame.left(), top), frame.bottomRight());
}

// Beside the dialog whose Help button opened it, or at least off its OK and Cancel.
void PlaceBeside(QTextBrowser& Help, const QWidget& Dialog)
{
    const QRect geometry = GeometryBeside(HelpWindowSize, SmallestUsefulHelpWindow, WindowFrame(Help),
                                          AvailableScreenArea(Dialog), {Dialog.frameGeometry(), ButtonRow(Dialog)});
    Help.setGeometry(geometry);
}

}  // namespace

QString ProgramHelpFolder(const QString& ProgramName)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/help/") + ProgramName;
}

void ShowHelpTopic(const QString& HelpFolder, const QString& Topic, const QString& ProgramTitle)
{
    QPointer<QTextBrowser>& window = Window();
    if (!window) {
        window = new QTextBrowser;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setOpenExternalLinks(true);
        window->resize(HelpWindowSize);
    }
    // A help window beside a modal dialog (its Help button) would be blocked by it: it belongs to
    // that dialog then, and stays usable while the dialog is open.
    QWidget* modal = QApplication::activeModalWidget();
    if (window->parentWidget() != modal) {
        window->setParent(modal, Qt::Window);
        if (modal)
            PlaceBeside(*window, *modal);
    }
    window->setWindowTitle(ProgramTitle + QStringLiteral(" Help"));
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
