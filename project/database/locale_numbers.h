#pragma once
// Number texts the user sees and types: the system's decimal separator, no thousands separators.
#include <QLocale>
#include <QString>

#include <string>

// The locale's decimal separator as one 8-bit character; '.' when it is no such character.
char DecimalSeparator(const QLocale& Locale = QLocale());

// A text written with '.' as the separator (fixed-point labels) with the locale's separator instead.
QString WithLocaleSeparator(const std::string& Text, const QLocale& Locale = QLocale());

// The general number form ("0.1", "1E-5", "1E15") with the locale's separator.
QString LocaleFloatText(double Value, const QLocale& Locale = QLocale());

// A typed number with the locale's separator as the only separator; false for anything else, so a
// German "1.234,5" is no number.
bool LocaleTextToFloat(const QString& Text, double& Value, const QLocale& Locale = QLocale());

// Why Text is no number, naming the decimal separator to use: "'12.5' is not a valid floating point
// value: the decimal separator is ','."
QString NotAFloatMessage(const QString& Text, const QLocale& Locale = QLocale());
