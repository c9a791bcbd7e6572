#pragma once
// Lets the GUI thread's queued calls run until a condition holds (a real-time guard of 20 s only
// stops a broken test; the link itself runs on virtual time).
#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <thread>

inline bool PumpUntil(const std::function<bool()>& Condition)
{
    const auto Give = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Condition()) {
        if (std::chrono::steady_clock::now() > Give)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}
