#pragma once
// What a window does while nobody works with it: what a person could see of it, and every event the
// program delivers meanwhile. A window that is idle changes nothing and gets no event; one that polls
// shows up here as timer events, however little each poll changes.
#include <QObject>
#include <QStringList>

#include <chrono>

class QWidget;

// Every action's and every widget's state in Window, its own included.
QStringList VisibleState(const QWidget& Window);

// Records every event delivered anywhere in the program while it lives.
class TEventRecorder : public QObject {
public:
    TEventRecorder();
    ~TEventRecorder() override;
    QStringList Seen;
    // Events to this object are not recorded (the probe's own timer).
    const QObject* Ignored = nullptr;

protected:
    bool eventFilter(QObject* Receiver, QEvent* Event) override;
};

// Empties Qt's pixmap cache, which stops the timer that trims it: that timer is Qt's, not a window's.
void EmptyQtPixmapCache();

// The events delivered while the event loop runs for Stretch of wall time with nothing to do. A timer
// of the program due within it has fired by the end, however loaded the machine: timers fire in the
// order they are due. Qt's pixmap cache is emptied first.
QStringList EventsWhileIdle(std::chrono::milliseconds Stretch);
