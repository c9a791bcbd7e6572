#pragma once
// A page of a tab widget shown or taken out of sight. A hidden tab alone is still reached by the
// tab bar's arrow keys and by Ctrl+Tab, which then bring up a page without its tab; a page out of
// sight has its tab hidden and off.
class QTabWidget;

void SetTabShown(QTabWidget& Tabs, int Index, bool Shown);
