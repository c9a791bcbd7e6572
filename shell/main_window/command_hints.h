#pragma once
// The hints of the main window's commands: the tooltip of a command's menu entry and toolbar button,
// and the status bar's text while the pointer rests on it. "Load" is three commands in three menus;
// the hint says which.
#include <QString>

#include <string_view>

// The hint of the command named CommandName (its handler's name); empty for a command without one.
QString CommandHint(std::string_view CommandName);
