#pragma once
// The simulated radio dongle ("KD300_RADIO") and the radio modules of the recorders in its range.
// In configuration mode the dongle answers its plain-text requests (search, connect, drop, release,
// registers); outside it, with a radio connection up, it passes recorder frames to the connected
// recorder and the module's own configuration dialogue to that recorder's radio module.
#include "sim/sim_device.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A recorder's radio module: "<KD-300_config>", "#V.." requests, "<\KD-300_config>".
struct TSimRadioModule {
    std::string Identification = "ZANTU KD-300 MSP430F149 SW V2.14";
    int BaudCode = 1;
    std::string RadioId = "RID00042";
    std::string BaudReply;  // when not empty, sent in place of the code and its line feed
    bool Silent = false;    // answers nothing at all
    bool ConfigMode = false;
    std::vector<std::string> Lines;  // every line it received

    // False when the line is not for the module (a recorder frame outside configuration mode).
    bool Handle(const std::string& Line, std::string& Reply);
};

// A recorder within radio range of the dongle.
struct TSimRadioPeer {
    std::string Id;                      // the radio id in broadcast lines and "#S02" requests
    std::string Tag = "00x1y";           // the five characters between "#s01," and the id
    std::int64_t AnswerAfterUs = 200000; // when its broadcast line comes within a round
    int Nacks = 0;                       // "#S02" requests answered "NACK" before the first "ACK"
    int Rounds = -1;                     // broadcast rounds it answers; negative: every one
    std::shared_ptr<TSimRecorder> Recorder = std::make_shared<TSimRecorder>();
    TSimRadioModule Module;
};

class TSimDongle final : public TSimLineHandler {
public:
    std::string Release = "R1.4";
    std::string ReleaseReply;                 // when not empty, the whole reply to "#S00"
    std::int64_t RoundUs = 1500000;           // length of a broadcast round up to its end line
    bool Silent = false;                      // answers nothing in configuration mode
    std::vector<TSimRadioPeer> Peers;
    // Called with every line as it arrives (under the device's lock): lets a test act at an exact
    // point of a dialogue.
    std::function<void(const std::string& Line)> OnLine;

    TSimLineAnswer HandleLine(const std::string& Line) override;

    // Thread-safe views for tests.
    std::vector<std::string> Lines();
    bool InConfigMode();
    std::string ConnectedId();  // empty when no radio connection is up
    TSimRadioPeer* Peer(const std::string& Id);

private:
    TSimLineAnswer Text(const std::string& Reply);

    std::mutex FMutex;
    std::vector<std::string> FLines;
    bool FConfigMode = false;
    int FAccepted = -1;   // peer accepted by the last "#S02"
    int FConnected = -1;  // peer of the radio connection
    std::vector<int> FRoundsAnswered;
};

// Plugs a dongle with the given recorders in range into Bus; the device's own recorder is unused.
std::shared_ptr<TSimDevice> PlugSimDongle(TSimBus& Bus, const std::string& SerialNumber,
                                          std::shared_ptr<TSimDongle> Dongle);

// A dongle with two "RM" recorders in range (radio ids 0815 and 4711, serial numbers 04710815 and
// 04714711), each with a field season ending at ClockSeconds.
std::shared_ptr<TSimDongle> FieldDongle(std::uint32_t ClockSeconds);

// A bus on wall time with FieldDongle (serial number DGL00001) at the PC's time; the program's
// ORMALIX_SIMULATOR=dongle.
std::shared_ptr<TSimBus> SimulatorDongleBus();
