#pragma once
// The balloon in which an edit shows why it refused a key or a paste.
#include <QString>

// The text of the balloon shown now, empty when none is; the balloon is put away at once for the next
// one (hideText only fades it out later).
QString TakeRefusalBalloon();
