#include "comm/gui_post_box.h"

#include <QMetaObject>
#include <QThread>

#include <chrono>

TGuiPostBox::TGuiPostBox(QObject* Target) : FTarget(Target) {}

void TGuiPostBox::Detach()
{
    std::lock_guard Guard(FMutex);
    FTarget = nullptr;
    FChanged.notify_all();
}

bool TGuiPostBox::Attached()
{
    std::lock_guard Guard(FMutex);
    return FTarget != nullptr;
}

bool TGuiPostBox::Post(std::function<void()> Function)
{
    std::lock_guard Guard(FMutex);
    if (!FTarget)
        return false;
    // The target is alive while the mutex is held: Detach runs before it is destroyed.
    QMetaObject::invokeMethod(FTarget, std::move(Function), Qt::QueuedConnection);
    return true;
}

bool TGuiPostBox::Call(std::function<void()> Function, const std::atomic<bool>* Stop)
{
    bool Here;
    {
        std::lock_guard Guard(FMutex);
        if (!FTarget)
            return false;
        Here = FTarget->thread() == QThread::currentThread();
    }
    if (Here) {  // outside the mutex: Function may post to this box itself
        Function();
        return true;
    }
    struct TState {
        std::mutex Mutex;
        std::condition_variable Done;
        bool Started = false;
        bool Finished = false;
        bool Abandoned = false;
    };
    auto State = std::make_shared<TState>();
    const bool Posted = Post([State, Function = std::move(Function)] {
        {
            std::lock_guard Guard(State->Mutex);
            if (State->Abandoned)
                return;
            State->Started = true;
        }
        Function();
        std::lock_guard Guard(State->Mutex);
        State->Finished = true;
        State->Done.notify_all();
    });
    if (!Posted)
        return false;
    std::unique_lock Lock(State->Mutex);
    for (;;) {
        if (State->Finished)
            return true;
        if (!State->Started && ((Stop && Stop->load()) || !Attached())) {
            State->Abandoned = true;
            return false;
        }
        State->Done.wait_for(Lock, std::chrono::milliseconds(5));
    }
}
