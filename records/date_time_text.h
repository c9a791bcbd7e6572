#pragma once
// A date and time as the user's locale writes them: its short date and its long time, without the
// time-zone name that Qt's long time format carries (recorder and PC times here have no zone).
#include <QDateTime>
#include <QString>

QString ShortDateLongTimeText(const QDateTime& Value);
