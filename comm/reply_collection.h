#pragma once
// Collecting one reply frame from the line, shared by the GUI thread's exchange and the worker
// threads' exchange: bytes are gathered until the frame its length field announces is complete, or
// until the line has been quiet MaxIdleReads times.
#include "comm/crc_exchange.h"

#include <functional>
#include <vector>

// What the two exchanges do differently while they listen.
struct TReplyListening {
    std::function<void()> BeforeEachRead;  // the GUI thread lets its messages run
    bool TraceLengths = false;             // "Len:" after each quiet read, "LenSoll:" once the field is read
    bool EndWhenClosed = false;            // a closed device ends the collection; otherwise it reads as quiet
};

// rcOk once the collection ended with bytes to verify: FrameLength holds the length field, or -1 when
// no "BODP" head came. rcIncorrectData when the length field is not a number; ReplyDeviceClosed when
// the device closed and Listening.EndWhenClosed is set.
constexpr int ReplyDeviceClosed = -1;
int CollectReply(TFTDI_Dev& Device, std::vector<std::uint8_t>& Receive, TReplyBuffer& Buffer,
                 std::uint16_t MaxIdleReads, const TReplyListening& Listening, int& FrameLength);
