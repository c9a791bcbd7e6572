#include "comm/seconds_progress_bar.h"

#include <QProgressBar>

// Makes a bar owned by Parent, counting 0 to LimitSeconds, its value shown as "N s".
QProgressBar* NewSecondsProgressBar(int LimitSeconds, QWidget* Parent)
{
    auto* bar = new QProgressBar(Parent);
    bar->setRange(0, LimitSeconds);
    bar->setValue(0);
    bar->setFormat(QStringLiteral("%v s"));
    return bar;
}
