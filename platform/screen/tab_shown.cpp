#include "platform/screen/tab_shown.h"

#include <QTabWidget>

void SetTabShown(QTabWidget& Tabs, int Index, bool Shown)
{
    Tabs.setTabVisible(Index, Shown);
    Tabs.setTabEnabled(Index, Shown);
}
