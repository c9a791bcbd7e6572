#include "records/date_time_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Qt's long time formats name the zone in brackets in some locales, after a comma or in front in
// others; the text of a zone-less time keeps none of it.
TEST(DateTimeText, LongTimeFormatLosesTheZoneWithItsBracketsInEveryLocale)
{
    const struct {
        const char* locale;
        const char* format;
    } cases[] = {
        {"es_ES", "H:mm:ss"},      {"ca_ES", "H:mm:ss"},   {"fa_IR", "H:mm:ss"},
        {"eu_ES", "HH:mm:ss"},     {"de_DE", "HH:mm:ss"},  {"en_US", "h:mm:ss AP"},
        {"zh_CN", "HH:mm:ss"},     {"sq_AL", "h:mm:ss AP"}, {"bg_BG", "H:mm:ss 'ч'."},
        {"ja_JP", "H時mm分ss秒"},  {"zh_TW", "h:mm:ss"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LongTimeFormatWithoutZone(QLocale(QString::fromLatin1(c.locale))), QString::fromUtf8(c.format))
            << c.locale;
}

// The status bar and the trace header in the user's locale.
TEST(DateTimeText, ShortDateLongTimeKeepsNoEmptyBrackets)
{
    const QLocale previous;
    const QDateTime at(QDate(2026, 12, 12), QTime(19, 42, 31));
    const struct {
        const char* locale;
        const char* text;
    } cases[] = {
        {"es_ES", "12/12/2026 19:42:31"},
        {"ca_ES", "12/12/2026 19:42:31"},
        {"de_DE", "12.12.2026 19:42:31"},
        {"en_US", "12/12/2026 7:42:31 PM"},
    };
    for (const auto& c : cases) {
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(ShortDateLongTimeText(at), QString::fromLatin1(c.text)) << c.locale;
    }
    for (const char* locale : {"fa_IR", "zh_TW"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        const QString text = ShortDateLongTimeText(at);
        for (const char* gone : {"()", "[]", "(", "[", "B"})
            EXPECT_FALSE(text.contains(QString::fromLatin1(gone))) << locale << ": " << text.toStdString();
        EXPECT_EQ(text, text.trimmed()) << locale;
    }
    QLocale::setDefault(previous);
}

struct TShortDateCase {
    const char* Name;
    const char* Locale;
    int FirstYear, LastYear;
    const char* Format;
};

class ShortDateFormatOfYears : public ::testing::TestWithParam<TShortDateCase> {};

// Two-digit years only where a reader cannot take them for another century.
TEST_P(ShortDateFormatOfYears, HasFourDigitYearsOutsideThisCentury)
{
    const TShortDateCase& c = GetParam();
    EXPECT_EQ(ShortDateFormat(QLocale(QString::fromLatin1(c.Locale)), c.FirstYear, c.LastYear),
              QString::fromUtf8(c.Format));
}

INSTANTIATE_TEST_SUITE_P(
    Locales, ShortDateFormatOfYears,
    ::testing::Values(TShortDateCase{"UsThisCentury", "en_US", 2024, 2025, "M/d/yy"},
                      TShortDateCase{"Us1900", "en_US", 1900, 1900, "M/d/yyyy"},
                      TShortDateCase{"UsRangeIntoThisCentury", "en_US", 1999, 2000, "M/d/yyyy"},
                      TShortDateCase{"Us2100", "en_US", 2099, 2100, "M/d/yyyy"},
                      TShortDateCase{"GermanThisCentury", "de_DE", 2000, 2099, "dd.MM.yy"},
                      TShortDateCase{"German1900", "de_DE", 1900, 1900, "dd.MM.yyyy"},
                      TShortDateCase{"BritishHasFourDigitsAlready", "en_GB", 1900, 1900, "dd/MM/yyyy"}),
    [](const ::testing::TestParamInfo<TShortDateCase>& Info) { return std::string(Info.param.Name); });

// Every year with its century, this one too: "30.11.26" could be read as 1926.
TEST(DateTimeText, ShortDateTextHasFourDigitYears)
{
    const struct {
        const char* Locale;
        QDate Date;
        const char* Text;
    } cases[] = {
        {"en_US", QDate(1900, 1, 1), "1/1/1900"},
        {"de_DE", QDate(1900, 1, 1), "01.01.1900"},
        {"en_US", QDate(2024, 3, 1), "3/1/2024"},
        {"de_DE", QDate(2026, 11, 30), "30.11.2026"},
        {"en_GB", QDate(2026, 11, 30), "30/11/2026"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortDateText(c.Date, QLocale(QString::fromLatin1(c.Locale))), QString::fromLatin1(c.Text))
            << c.Locale;
}

TEST(DateTimeTextOmittingMidnight, ShortDateLongTimeNoTimeAtMidnight)
{
    const QLocale c = QLocale::c();
    const QString dateOnly = c.toString(QDate(2024, 3, 1), QLocale::ShortFormat);
    // 45352 = 2024-03-01; .5 = 12:00:00; 0.75 + 1 s = 18:00:01.
    EXPECT_EQ(DateTimeTextOmittingMidnight(45352.0, c), dateOnly);
    EXPECT_TRUE(DateTimeTextOmittingMidnight(45352.5, c).startsWith(dateOnly + " 12:00:00"))
        << DateTimeTextOmittingMidnight(45352.5, c).toStdString();
    EXPECT_TRUE(DateTimeTextOmittingMidnight(45352.75 + 1.0 / 86400, c).contains("18:00:01"));
    EXPECT_FALSE(DateTimeTextOmittingMidnight(45352.5, c).contains("UTC"));
    // The zone goes with its brackets where the locale puts them around it.
    EXPECT_EQ(DateTimeTextOmittingMidnight(45352.5, QLocale(QStringLiteral("es_ES"))), QStringLiteral("1/3/2024 12:00:00"));
    // A time less than half a millisecond before midnight counts as the next day's midnight.
    EXPECT_EQ(DateTimeTextOmittingMidnight(45352.0 - 1e-9, c), c.toString(QDate(2024, 3, 1), QLocale::ShortFormat));
    EXPECT_EQ(DateTimeTextOmittingMidnight(0, c), c.toString(QDate(1899, 12, 30), QLocale::ShortFormat));
}

// The text shows the second the time lies in, once it is rounded to the millisecond.
TEST(DateTimeTextOmittingMidnight, SecondsAreCutAfterTheMillisecondRounding)
{
    const QLocale c = QLocale::c();
    const auto at = [&](int Year, int Month, int Day, const char* Time) {
        return ShortDateText(QDate(Year, Month, Day), c) + (*Time ? QStringLiteral(" ") + QLatin1String(Time) : QString());
    };
    const auto seconds = [](double Seconds) { return Seconds / 86400.0; };
    const struct {
        TDateTime Value;
        QString Text;
    } cases[] = {
        {45000.99999999, at(2023, 3, 15, "23:59:59")},            // 0.864 ms before midnight: same day
        {45000.5 + seconds(0.4996), at(2023, 3, 15, "12:00:00")},  // 0.500 s, cut
        {45000.5 + seconds(0.9996), at(2023, 3, 15, "12:00:01")},  // 1.000 s
        {45000 + seconds(0.4), at(2023, 3, 15, "")},               // shown as 00:00:00: the date alone
        {-1.25, at(1899, 12, 29, "06:00:00")},                     // before day 0, the fraction is the time
        {2958465.75, at(9999, 12, 31, "18:00:00")},
        {2958466, QString()},
        {std::numeric_limits<double>::quiet_NaN(), QString()},
    };
    for (const auto& t : cases)
        EXPECT_EQ(DateTimeTextOmittingMidnight(t.Value, c), t.Text) << t.Value;
}

// A measuring period from a clock left at 1900 reads as 1900, not as 2000.
TEST(DateTimeTextOmittingMidnight, DateOf1900HasItsCentury)
{
    EXPECT_EQ(DateTimeTextOmittingMidnight(2, QLocale(QStringLiteral("en_US"))), QStringLiteral("1/1/1900"));
    EXPECT_EQ(DateTimeTextOmittingMidnight(2, QLocale(QStringLiteral("de_DE"))), QStringLiteral("01.01.1900"));
    EXPECT_EQ(DateTimeTextOmittingMidnight(45352, QLocale(QStringLiteral("en_US"))), QStringLiteral("3/1/2024"));
}

TEST(DateTimeTextOmittingMidnight, SystemLocaleByDefault)
{
    // 45000 = 2023-03-15
    const QString midnight = DateTimeTextOmittingMidnight(45000.0);
    const QString evening = DateTimeTextOmittingMidnight(45000.75);
    EXPECT_EQ(midnight, QLocale::system().toString(QDate(2023, 3, 15), QLocale::ShortFormat));
    EXPECT_TRUE(evening.startsWith(midnight + ' '));
    EXPECT_TRUE(evening.contains("18") || evening.contains("6:00")) << evening.toStdString();
}

}  // namespace
