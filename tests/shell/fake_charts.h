#pragma once
// Stand-ins carrying the class names of the project layer's chart windows.
#include <QWidget>

class TfrmChild2DGraphs : public QWidget {
    Q_OBJECT
};
class TfrmChildTimeHist : public QWidget {
    Q_OBJECT
public:
    int SpectrumRuns = 0;
    Q_INVOKABLE void CalcSpectrum() { ++SpectrumRuns; }
};
class TfrmChildSlowTimeHist : public QWidget {
    Q_OBJECT
};
