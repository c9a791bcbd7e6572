#pragma once
// Plain edits bound to one field of a data set's current row: they show the row's value and every
// keystroke puts the row into edit state and writes the field (which marks the project edited).
// A text the field cannot store is taken back at once with the reason beside the edit.
#include "project/database/data_set.h"

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

QString FieldText(const TDataSet& Set, const std::string& Field);
// Puts the current row into edit state (unless it is editing) and sets the field; a value the field
// cannot hold leaves the row as it was and gives the reason. Nothing happens without a current row.
QString WriteCurrentField(TDataSet& Set, const std::string& Field, const TValue& Value);
// A label shows the value as plain text, escaped and cut as a message shows it (records/shown_text.h),
// and never widens its window.
void BindLabel(QLabel* Label, TDataSet& Set, const std::string& Field);
void BindLineEdit(QLineEdit* Edit, TDataSet& Set, const std::string& Field);
void BindMemo(QPlainTextEdit* Edit, TDataSet& Set, const std::string& Field);
// An editable drop-down: a chosen item or typed text is the field's value.
void BindComboBox(QComboBox* Box, TDataSet& Set, const std::string& Field);
