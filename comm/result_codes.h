#pragma once
// The result codes every recorder operation returns.
enum TResultCode : int {
    rcOk = 0,
    rcTimeout = 2,          // timeout, no device, request not written, no complete frame
    rcIncorrectData = 3,    // length field not a number, payload too short for its fields
    rcCrcReceive = 4,       // CRC of the reply does not match
    rcCrcSend = 5,          // the recorder found a CRC error in the request
    rcUnknownCommand = 8,   // the recorder does not know the command
    rcRtcTimeout = 9,       // the recorder's clock timed out
    rcOtherGeneration = 10, // a recorder of the other program's generation
    rcAborted = 99,
    rcNoData = 100,
    rcNoData101 = 101,
};
