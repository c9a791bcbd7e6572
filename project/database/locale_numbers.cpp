/*
 * Reads and writes numbers in the user's locale by reducing its decimal point to one 8-bit
 * character and handing it to the records number routines.
 */
#include "project/database/locale_numbers.h"

#include "records/number_text.h"

char DecimalSeparator(const QLocale& Locale)
{
    const QString point = Locale.decimalPoint();
    // A separator of several characters, or one beyond ASCII, falls back to '.', so reading,
    // writing and messages all agree on one char.
    return point.size() == 1 && point[0].unicode() < 128 ? static_cast<char>(point[0].unicode()) : '.';
}

QString WithLocaleSeparator(const std::string& Text, const QLocale& Locale)
{
    return QString::fromStdString(Text).replace(u'.', QChar(DecimalSeparator(Locale)));
}

QString LocaleFloatText(double Value, const QLocale& Locale)
{
    return QString::fromStdString(FloatToStrGeneral(Value, DecimalSeparator(Locale)));
}

bool LocaleTextToFloat(const QString& Text, double& Value, const QLocale& Locale)
{
    // Characters beyond 7 bits are no part of a number; toLatin1 would turn them into '?'.
    for (const QChar c : Text)
        if (c.unicode() >= 128)
            return false;
    return StrToFloatGeneral(Text.toStdString(), DecimalSeparator(Locale), Value);
}

QString NotAFloatMessage(const QString& Text, const QLocale& Locale)
{
    return QStringLiteral("'%1' is not a valid floating point value: the decimal separator is '%2'.")
        .arg(Text, QChar(DecimalSeparator(Locale)));
}
