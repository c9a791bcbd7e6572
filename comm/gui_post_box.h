#pragma once
// How a worker thread reaches a window: queued calls that carry copies and run on the window's
// thread, dropped without harm once the window has detached (before it is destroyed). Call waits
// for the result, but gives up when the window detaches or the worker is asked to stop, so a window
// that waits for a worker never deadlocks with a worker that waits for the window.
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class TGuiPostBox {
public:
    explicit TGuiPostBox(QObject* Target);
    TGuiPostBox(const TGuiPostBox&) = delete;
    TGuiPostBox& operator=(const TGuiPostBox&) = delete;

    // On the target's thread, before the target goes; later posts are dropped.
    void Detach();
    bool Attached();

    // Any thread; false when the target has detached.
    bool Post(std::function<void()> Function);
    // Any thread; runs Function on the target's thread and waits for it. False when it did not run
    // (detached, or Stop became true meanwhile). On the target's own thread it runs at once.
    bool Call(std::function<void()> Function, const std::atomic<bool>* Stop = nullptr);

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    QObject* FTarget;
};
