#pragma once
// A worker of the radio link: runs once on its own thread, is asked to stop by a flag and is always
// joined by its owner (the destructor asks and joins), so it never outlives the device it uses.
// Reports reach the window through its post box; a null post box (no window) reports nothing.
#include "comm/gui_post_box.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class TWorkerThread {
public:
    virtual ~TWorkerThread() { Join(); }
    // Asks the thread to stop and waits for its end. Every derived destructor calls this first, so
    // the thread never runs on members that are already gone.
    void Join()
    {
        Terminate();
        if (FThread.joinable())
            FThread.join();
    }
    void Terminate() { FTerminated = true; }
    bool Terminated() const { return FTerminated.load(); }
    bool Ended() const { return FEnded.load(); }

protected:
    explicit TWorkerThread(std::shared_ptr<TGuiPostBox> Window) : FWindow(std::move(Window)) {}
    // Derived constructors call this last, when everything Execute uses exists.
    void Start(std::function<void()> Execute)
    {
        FThread = std::thread([this, Execute = std::move(Execute)] {
            Execute();
            FEnded = true;
        });
    }
    void Post(std::function<void()> Function)
    {
        if (FWindow)
            FWindow->Post(std::move(Function));
    }

    std::atomic<bool> FTerminated{false};

private:
    std::shared_ptr<TGuiPostBox> FWindow;
    std::atomic<bool> FEnded{false};
    std::thread FThread;
};
