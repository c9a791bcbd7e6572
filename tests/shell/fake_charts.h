#pragma once
// Stand-ins with the class names of the project layer's chart windows, kept in their own namespace
// so they never meet the real classes at link time.
#include <QWidget>

namespace fake {

class TfrmChild2DGraphs : public QWidget {
    Q_OBJECT
};
class TfrmChildTimeHist : public QWidget {
    Q_OBJECT
};
class TfrmChildSlowTimeHist : public QWidget {
    Q_OBJECT
};

}  // namespace fake
