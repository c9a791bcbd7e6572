#pragma once
// The small chart of a time history's raw samples that the selection dialogs show beside their list.
#include "records/kddata.h"

class QCustomPlot;
class QWidget;

// Puts the 1,024 raw samples of a time history into a preview chart; nullptr clears it.
void ShowTimeHistPreview(QCustomPlot* Chart, const TTimeHistData* TimeHist);
// A preview chart: no title or labels, both axes 0..1024 with grid lines every 512.
QCustomPlot* MakeTimeHistPreviewChart(QWidget* Parent);
