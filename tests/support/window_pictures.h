#pragma once
// Pictures of windows taken by the tests, and where they are kept for a reader to look at.
#include <QImage>
#include <QString>

class QWidget;

// The window as drawn once the replots it has queued have run.
QImage Grab(QWidget& Window);
// Name inside the build tree's artifacts folder, which is made when missing.
QString ArtifactPath(const QString& Name);
