#pragma once
// Number texts of the reports: digit patterns ("0", "0.00", "0.000000E+00") with the locale's decimal
// separator.
#include <QLocale>
#include <QString>

// Formats Value by a digit pattern: "0" whole number, "0.0".."0.000000" fixed decimals, "0.###" up to
// three decimals without trailing zeros ("0.5", "1"), "0.000000E+00" scientific with the given decimals
// and a signed exponent of at least the given digits. Halves round away from zero. Patterns it does not know fall back to the shortest exact text.
QString FormatNumber(double Value, const QString& Pattern, const QLocale& Locale = QLocale());

