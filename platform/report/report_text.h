#pragma once
// Number and date texts of the reports: digit patterns ("0", "0.00", "0.000000E+00") with the
// locale's decimal separator, and dates as short date plus long time.
#include <QLocale>
#include <QString>

// Formats Value by a digit pattern: "0" whole number, "0.0".."0.000000" fixed decimals, "0.###" up to
// three decimals without trailing zeros ("0.5", "1"), "0.000000E+00" scientific with the given decimals
// and a signed exponent of at least the given digits. Halves round away from zero. Patterns it does not know fall back to the shortest exact text.
QString FormatNumber(double Value, const QString& Pattern, const QLocale& Locale = QLocale());

// A date/time counted in days since 1899-12-30 (fraction = time of day) as the locale's short date
// and long time without zone; the time is left out at exactly midnight.
QString DateTimeText(double DateTime, const QLocale& Locale = QLocale());
