#pragma once
// A recorder link whose link checks answer from a script, noting the pauses between them.
#include "shell/recorder/main_link.h"

#include <deque>
#include <vector>

class TScriptedLink : public TMainLink {
public:
    bool FLinked = false, FIsRadio = false, FConnected = false;
    TRecorderType FType = rtRM;
    std::deque<int> Replies;  // GetConnection results in order; 2 when empty
    int Checks = 0;
    int Counters[6] = {7, 0, 0, 0, 0, 0};
    int CloseDowns = 0;

    bool Linked() const override { return FLinked; }
    bool IsRadio() const override { return FIsRadio; }
    bool DeviceConnected() override { return FConnected; }
    int ErrorCounter(int Index) const override { return Counters[Index]; }
    void ResetRetryStatistic() override { Counters[0] = 0; }
    TRecorderType RecorderType() const override { return FType; }
    int GetConnection() override
    {
        ++Checks;
        if (Replies.empty())
            return 2;
        const int r = Replies.front();
        Replies.pop_front();
        return r;
    }
    void CloseDown() override { ++CloseDowns; }
    std::vector<int> Pauses;
    void Pause(int Milliseconds) override { Pauses.push_back(Milliseconds); }
};
