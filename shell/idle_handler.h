#pragma once
// The application's idle handler: called each time the GUI thread's event loop has nothing left to
// do and is about to wait. One handler at a time; a dialog may install its own and the command that
// opened it puts the main window's back.
#include <functional>

using TIdleHandler = std::function<void()>;

void SetApplicationIdleHandler(TIdleHandler Handler);
const TIdleHandler& ApplicationIdleHandler();
// Runs the installed handler now, for a loop that lets messages run without ever waiting.
void RunApplicationIdleHandler();
