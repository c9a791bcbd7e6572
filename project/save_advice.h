#pragma once
// What a refused save leaves and what the user can do next, for each reason the system gives.
#include "project/database/write_refusal.h"

#include <QString>

// Save writes into the open project's own file; a new file takes the place of a chosen one (a new
// project, "Save as").
enum class TSaveWay { IntoTheFile, NewFile };

// "Nothing was lost: ..." for a refused save, with the open project's changes when it has any.
QString NothingLost(bool Changes);

// The way out of Refusal, one or two sentences.
QString SaveAdvice(TWriteRefusal Refusal, TSaveWay Way);
