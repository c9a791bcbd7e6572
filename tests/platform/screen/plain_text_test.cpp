// Tool tips guess whether their text is markup: what the program puts into one shows as it is.
#include "platform/screen/plain_text.h"
#include "platform/screen/refusal_balloon.h"
#include "tests/support/tool_tips.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

const QString HostileTips[] = {
    QStringLiteral("<h1>FINE</h1> cannot be stored"),
    QStringLiteral("'<i><!--' is not a valid integer value"),
    QStringLiteral("/home/<b>x</b>/ormalix.ini\nit is not a regular file."),
    QStringLiteral("&lt;h1&gt; & more"),
    QStringLiteral("<p>two\nlines</p>"),
};

}  // namespace

TEST(PlainToolTip, ATextThatLooksLikeMarkupShowsAsItIs)
{
    for (const QString& text : HostileTips) {
        ASSERT_TRUE(Qt::mightBeRichText(text) || text.contains('&')) << text.toStdString();
        EXPECT_EQ(ToolTipShows(PlainToolTip(text)), text);
    }
    // Plain text stays as it is, for whoever reads the tool tip back.
    const QString plain = QStringLiteral("At most 20 characters (a < b)");
    EXPECT_EQ(PlainToolTip(plain), plain);
}

TEST(PlainToolTip, ARefusalBalloonShowsItsReasonAsItIs)
{
    QLineEdit edit;
    edit.show();
    for (const QString& reason : HostileTips) {
        ShowRefusal(&edit, reason);
        EXPECT_EQ(ToolTipShows(ShownRefusal()), reason);
    }
}
