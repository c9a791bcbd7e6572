/*
 * Turns a window's visible state into lines of text and records the events the program delivers
 * while it sits idle. VisibleState lists the actions first, then the window and every widget under
 * it, adding text for labels and buttons, so two snapshots compare as string lists. TEventRecorder
 * filters events for the whole application while it exists. EventsWhileIdle empties the pixmap
 * cache, runs a local loop until a precise single-shot timer quits it, and returns every event
 * seen except those sent to that timer.
 */
#include "tests/support/idle_probe.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPixmapCache>
#include <QTimer>
#include <QWidget>

QStringList VisibleState(const QWidget& Window)
{
    QStringList state;
    for (const QAction* action : Window.findChildren<QAction*>())
        state << QStringLiteral("%1 %2 enabled=%3 visible=%4 checked=%5")
                     .arg(action->objectName(), action->text())
                     .arg(action->isEnabled())
                     .arg(action->isVisible())
                     .arg(action->isChecked());
    // findChildren leaves out the window itself, so it is put first.
    QList<const QWidget*> widgets{&Window};
    for (const QWidget* widget : Window.findChildren<QWidget*>())
        widgets << widget;
    for (const QWidget* widget : widgets) {
        QString line = QStringLiteral("%1 %2 enabled=%3 hidden=%4")
                           .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
                           .arg(widget->isEnabled())
                           .arg(widget->isHidden());
        // A changed label or button text shows up here even when no flag changes.
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            line += QStringLiteral(" text=") + label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            line += QStringLiteral(" text=") + button->text();
        state << line;
    }
    return state;
}

TEventRecorder::TEventRecorder() { QCoreApplication::instance()->installEventFilter(this); }

TEventRecorder::~TEventRecorder() { QCoreApplication::instance()->removeEventFilter(this); }

bool TEventRecorder::eventFilter(QObject* Receiver, QEvent* Event)
{
    // Returning false passes every event on unchanged, so recording does not alter what the window
    // does.
    if (Receiver != Ignored)
        Seen << QStringLiteral("%1 to %2 %3")
                    .arg(int(Event->type()))
                    .arg(QString::fromLatin1(Receiver->metaObject()->className()), Receiver->objectName());
    return false;
}

void EmptyQtPixmapCache()
{
    // Qt trims the pixmaps the style drew on a timer of its own, every 10 to 30 s until the cache is
    // empty; emptied, the cache rests, and what is left to see is the program's own.
    QPixmapCache::clear();
}

QStringList EventsWhileIdle(std::chrono::milliseconds Stretch)
{
    EmptyQtPixmapCache();
    QEventLoop loop;
    QTimer end;
    end.setSingleShot(true);
    end.setTimerType(Qt::PreciseTimer);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    TEventRecorder events;
    // Set before the timer starts, so none of the timer's own events are recorded.
    events.Ignored = &end;
    end.start(Stretch);
    loop.exec();
    // Seen is copied out before the recorder's destructor removes the filter.
    return events.Seen;
}
