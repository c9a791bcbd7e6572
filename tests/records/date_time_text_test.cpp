#include "records/date_time_text.h"

#include <gtest/gtest.h>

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

}  // namespace
