#pragma once
// What a field of a data set stores for the text of its edit or grid cell, or why it cannot store
// it: the edits and the grid take back such a text instead of storing something else.
#include "project/database/data_set.h"

#include <QString>

struct TFieldInput {
    TValue Value;
    QString Refusal;  // empty when the field can store the text
};

// Numbers in the user's locale; an empty number text is no value. Def may be null (text).
TFieldInput FieldInput(const TFieldDef* Def, const QString& Text);
