#include "platform/report/report_text.h"

#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace {

// Decimals after the point of a pattern part like "0.000" or "0.0##": the zeros always show, each '#'
// shows a digit only when it is not a trailing zero. Null when the part is not a digit pattern.
struct TPatternDecimals {
    int Fixed = 0;
    int Optional = 0;
};

std::optional<TPatternDecimals> PatternDecimals(const QString& Part)
{
    static const QRegularExpression digits(QStringLiteral("^0+(\\.(0*)(#*))?$"));
    const auto match = digits.match(Part);
    if (!match.hasMatch())
        return std::nullopt;
    return TPatternDecimals{int(match.capturedLength(2)), int(match.capturedLength(3))};
}

// Drops the trailing zeros the pattern's '#' allow, and the point when no decimal is left.
QString DropOptionalZeros(QString Text, const TPatternDecimals& Decimals)
{
    for (int k = 0; k < Decimals.Optional && Text.endsWith(u'0'); ++k)
        Text.chop(1);
    if (Decimals.Fixed == 0 && Text.endsWith(u'.'))
        Text.chop(1);
    return Text;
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
        const auto decimals = PatternDecimals(Pattern.left(e));
        QString exponentPattern = Pattern.mid(e + 1);
        const bool alwaysSign = exponentPattern.startsWith(u'+');
        if (exponentPattern.startsWith(u'+') || exponentPattern.startsWith(u'-'))
            exponentPattern.remove(0, 1);
        const int minDigits = int(exponentPattern.size());
        if (decimals && minDigits > 0 && exponentPattern.count(u'0') == minDigits) {
            const QString text = QString::number(Value, 'e', decimals->Fixed + decimals->Optional);  // d.ddde+XX
            const int ePos = text.indexOf(u'e');
            QString mantissa = DropOptionalZeros(text.left(ePos), *decimals);
            mantissa.replace(u'.', point);
            const int exponent = text.mid(ePos + 1).toInt();
            QString exponentText = QString::number(std::abs(exponent)).rightJustified(minDigits, u'0');
            const QString sign = exponent < 0 ? QStringLiteral("-") : (alwaysSign ? QStringLiteral("+") : QString());
            return mantissa + Pattern.at(e) + sign + exponentText;
        }
    } else {
        const auto decimals = PatternDecimals(Pattern);
        if (decimals) {
            QString text = DropNegativeZero(
                DropOptionalZeros(QString::number(Value, 'f', decimals->Fixed + decimals->Optional), *decimals));
            text.replace(u'.', point);
            return text;
        }
    }
    QString text = QString::number(Value, 'g', 15);
    text.replace(u'.', point);
    return text;
}
