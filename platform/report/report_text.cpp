#include "platform/report/report_text.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// Decimals after the point of a pattern part like "0.000"; -1 when the part is not a digit pattern.
int PatternDecimals(const QString& Part)
{
    static const QRegularExpression digits(QStringLiteral("^0+(\\.(0+))?$"));
    const auto match = digits.match(Part);
    if (!match.hasMatch())
        return -1;
    return int(match.capturedLength(2));
}

QString DropNegativeZero(QString Text)
{
    // "-0" or "-0.00" after rounding says nothing a reader needs.
    if (Text.startsWith(u'-') && !Text.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        Text.remove(0, 1);
    return Text;
}

}  // namespace

QString FormatNumber(double Value, const QString& Pattern, const QLocale& Locale)
{
    const QChar point = Locale.decimalPoint().isEmpty() ? QChar(u'.') : Locale.decimalPoint().at(0);
    if (!std::isfinite(Value))
        return std::isnan(Value) ? QStringLiteral("NAN") : (Value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF"));

    const int e = Pattern.indexOf(u'E', 0, Qt::CaseInsensitive);
    if (e > 0) {
        const int decimals = PatternDecimals(Pattern.left(e));
        QString exponentPattern = Pattern.mid(e + 1);
        const bool alwaysSign = exponentPattern.startsWith(u'+');
        if (exponentPattern.startsWith(u'+') || exponentPattern.startsWith(u'-'))
            exponentPattern.remove(0, 1);
        const int minDigits = int(exponentPattern.size());
        if (decimals >= 0 && minDigits > 0 && exponentPattern.count(u'0') == minDigits) {
            const QString text = QString::number(Value, 'e', decimals);  // d.ddde+XX
            const int ePos = text.indexOf(u'e');
            QString mantissa = text.left(ePos);
            mantissa.replace(u'.', point);
            const int exponent = text.mid(ePos + 1).toInt();
            QString exponentText = QString::number(std::abs(exponent)).rightJustified(minDigits, u'0');
            const QString sign = exponent < 0 ? QStringLiteral("-") : (alwaysSign ? QStringLiteral("+") : QString());
            return mantissa + Pattern.at(e) + sign + exponentText;
        }
    } else {
        const int decimals = PatternDecimals(Pattern);
        if (decimals >= 0) {
            QString text = DropNegativeZero(QString::number(Value, 'f', decimals));
            text.replace(u'.', point);
            return text;
        }
    }
    QString text = QString::number(Value, 'g', 15);
    text.replace(u'.', point);
    return text;
}
