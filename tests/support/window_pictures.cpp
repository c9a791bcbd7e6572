/*
 * Grabs a widget's drawing after queued events have run, and builds paths under the build tree's
 * artifacts folder.
 */
#include "tests/support/window_pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

QImage Grab(QWidget& Window)
{
    QCoreApplication::processEvents();
    return Window.grab().toImage();
}

QString ArtifactPath(const QString& Name)
{
    const QString dir = QStringLiteral(ORMALIX_BINARY_DIR "/artifacts");
    QDir().mkpath(dir);
    return dir + '/' + Name;
}
