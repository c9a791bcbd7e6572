#pragma once
// Puts the C library under another locale for one test and restores the previous one after.
#include <clocale>
#include <string>

class TLocaleGuard {
public:
    explicit TLocaleGuard(const char* Name)
    {
        const char* previous = std::setlocale(LC_ALL, nullptr);
        FPrevious = previous ? previous : "C";
        FActive = std::setlocale(LC_ALL, Name) != nullptr;
    }
    ~TLocaleGuard() { std::setlocale(LC_ALL, FPrevious.c_str()); }
    TLocaleGuard(const TLocaleGuard&) = delete;
    TLocaleGuard& operator=(const TLocaleGuard&) = delete;
    bool Active() const { return FActive; }

private:
    std::string FPrevious;
    bool FActive = false;
};
