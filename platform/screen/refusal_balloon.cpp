#include "platform/screen/refusal_balloon.h"

#include "platform/screen/plain_text.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

#include <functional>

namespace {

constexpr int ShownMilliseconds = 8000;

// Runs Then once after the next mouse button release anywhere in the program.
class TAfterRelease : public QObject {
public:
    explicit TAfterRelease(std::function<void()> Then) : Then(std::move(Then)) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() == QEvent::MouseButtonRelease && !Done) {
            Done = true;
            // After the release has been handled in full: the balloon would go with it otherwise.
            QTimer::singleShot(0, qApp, Then);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> Then;
    bool Done = false;
};

}  // namespace

void ShowRefusal(QWidget* Widget, const QString& Reason, QRect Area)
{
    if (Area.isEmpty())
        Area = Widget->rect();
    QApplication::beep();
    QToolTip::showText(Widget->mapToGlobal(Area.bottomLeft()), PlainToolTip(Reason), Widget, QRect(), ShownMilliseconds);
}

void ShowRefusalAfterwards(QWidget* Widget, const QString& Reason, QRect Area)
{
    auto show = [Widget = QPointer<QWidget>(Widget), Reason, Area] {
        if (Widget && Widget->isVisible())
            ShowRefusal(Widget, Reason, Area);
    };
    if (QApplication::mouseButtons() != Qt::NoButton)
        new TAfterRelease(show);
    else
        QTimer::singleShot(0, Widget, show);
}
