// The history charts' date axis: two-digit years only where they cannot mean another century.
#include "project/charts/date_axis_ticker.h"

#include <gtest/gtest.h>

namespace {

// One range in one locale. The "\n" after the year ties a match to the end of the date, so "/24\n"
// cannot match inside "/2024".
struct TAxisCase {
    const char* Name;
    const char* Locale;
    QDate First, Last;
    const char* Shows;    // in every label
    const char* Absent;   // in no label
};

class DateAxisTicker : public ::testing::TestWithParam<TAxisCase> {};

TEST_P(DateAxisTicker, ShowsTheCenturyWhereTwoDigitsWouldNot)
{
    const TAxisCase& c = GetParam();
    const QLocale locale{QString::fromLatin1(c.Locale)};
    TDateAxisTicker ticker(locale);
    // From midnight on First to noon on Last, in UTC so that the keys do not shift with the local
    // time zone.
    const QCPRange range(QCPAxisTickerDateTime::dateTimeToKey(QDateTime(c.First, QTime(0, 0), Qt::UTC)),
                         QCPAxisTickerDateTime::dateTimeToKey(QDateTime(c.Last, QTime(12, 0), Qt::UTC)));
    QVector<double> ticks;
    QVector<QString> labels;
    // Format 'g' with precision 6 and a wish for about six ticks; no sub-ticks are asked for, and
    // only the labels are checked.
    ticker.generate(range, locale, u'g', 6, ticks, nullptr, &labels);
    ASSERT_FALSE(labels.isEmpty());
    for (const QString& label : labels) {
        EXPECT_TRUE(label.contains(QString::fromLatin1(c.Shows))) << label.toStdString();
        EXPECT_FALSE(label.contains(QString::fromLatin1(c.Absent))) << label.toStdString();
    }
}

// Dates in 1900 must show all four digits with either locale's separator, while dates in 2024 may
// show two.
INSTANTIATE_TEST_SUITE_P(
    Ranges, DateAxisTicker,
    ::testing::Values(TAxisCase{"Us1900", "en_US", QDate(1900, 1, 1), QDate(1900, 1, 5), "/1900\n", "/00\n"},
                      TAxisCase{"German1900", "de_DE", QDate(1900, 1, 1), QDate(1900, 1, 5), ".1900\n", ".00\n"},
                      TAxisCase{"UsSeason", "en_US", QDate(2024, 3, 1), QDate(2024, 3, 5), "/24\n", "/2024"},
                      TAxisCase{"GermanSeason", "de_DE", QDate(2024, 3, 1), QDate(2024, 3, 5), ".24\n", ".2024"}),
    [](const ::testing::TestParamInfo<TAxisCase>& Info) { return std::string(Info.param.Name); });

// Paging from a clock left at 1900 into this century changes the axis with the range.
TEST(DateAxisTickerRange, FollowsTheRangeItIsAskedFor)
{
    const QLocale us{QStringLiteral("en_US")};
    TDateAxisTicker ticker(us);
    // The same ticker serves both ranges, so the second call checks that the choice made for the
    // first range is not kept.
    auto labelsOf = [&](QDate First) {
        const QCPRange range(QCPAxisTickerDateTime::dateTimeToKey(QDateTime(First, QTime(0, 0), Qt::UTC)),
                             QCPAxisTickerDateTime::dateTimeToKey(QDateTime(First.addDays(3), QTime(0, 0), Qt::UTC)));
        QVector<double> ticks;
        QVector<QString> labels;
        ticker.generate(range, us, u'g', 6, ticks, nullptr, &labels);
        return labels;
    };
    // A three-day range starting at First; only its first label is checked.
    EXPECT_TRUE(labelsOf(QDate(1900, 1, 1)).first().contains(QStringLiteral("1/1/1900")));
    EXPECT_TRUE(labelsOf(QDate(2024, 3, 1)).first().contains(QStringLiteral("/24\n")));
}

}  // namespace
