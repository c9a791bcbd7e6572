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
        {"es_ES", "12/12/26 19:42:31"},
        {"ca_ES", "12/12/26 19:42:31"},
        {"de_DE", "12.12.26 19:42:31"},
        {"en_US", "12/12/26 7:42:31 PM"},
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

}  // namespace
