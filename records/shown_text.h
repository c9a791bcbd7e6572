#pragma once
// A value from a project file or a device framed by a message, a window title, the status bar or a
// tooltip, as records/shown_bytes.h shows bytes: it can neither break nor reorder the text around it,
// nor make it wider than the screen. Edit fields and grids show the value itself instead.
#include "records/shown_bytes.h"

#include <QString>

QString ShownText(const QString& Value, std::size_t MaxShown = MaxShownValue);
// A file's name in a message or a title, as records/shown_bytes.h shows it.
QString ShownFileName(const QString& Path);
