/*
 * Tests how report templates are read from XML and from files. The small template covers every
 * band kind used, the text, line, picture and cross-table objects, and lengths given in mm, pt and
 * plain dots at 96 per inch. A table of damaged templates checks that each one is refused with a
 * message naming the fault, and that the template passed in stays untouched. Other cases check
 * that template text quoted in a message is escaped and cut short, and that missing, unreadable
 * and damaged files each give a message.
 */
#include "platform/report/report_template.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

const char* const SmallTemplate = R"(<?xml version="1.0"?>
<report title="Small">
  <page paper="A4" margins="10mm" font-family="DejaVu Sans" font-size="8"/>
  <band name="Head" type="page-header" height="20">
    <text x="0" y="0" width="200" height="16" bold="yes">Heading [hyst]</text>
    <line x1="0" y1="18" x2="200" y2="18"/>
  </band>
  <band name="Data1" height="10mm" stretch="yes">
    <text name="Memo" x="0" y="0" width="300" height="12pt" wrap="yes" align="right" frame="top,bottom">[a.B]</text>
    <picture name="Pic" x="40" y="0" width="100" height="50"/>
  </band>
  <band name="Cross" >
    <crosstab name="Cross1" x="0" y="20" row-title="f" column-title="A" cell-format="0" row-sort="descending"/>
  </band>
</report>)";

TEST(ReportTemplate, ReadsBandsObjectsAndUnits)
{
    TReportTemplate t;
    QString error;
    ASSERT_TRUE(ParseReportTemplate(SmallTemplate, t, error)) << error.toStdString();
    EXPECT_EQ(t.Title, "Small");
    // 10 mm is 10 / 25.4 inch, which at 96 dots per inch is 37.795 dots.
    EXPECT_NEAR(t.Margins.left(), 37.795, 0.001);  // 10 mm at 96 dots per inch
    // The A4 width of 210 mm gives 210 / 25.4 × 96, about 793.7 dots.
    EXPECT_NEAR(t.PaperSize().width(), 793.7, 0.1);
    ASSERT_EQ(t.Bands.size(), 3u);
    EXPECT_EQ(t.Bands[0].Kind, TBandKind::PageHeader);
    EXPECT_EQ(t.Bands[1].Kind, TBandKind::Data);
    EXPECT_TRUE(t.Bands[1].Stretch);
    // The band's height becomes the larger of its given height and the lowest object's bottom: the
    // picture, at y 0 with height 50, makes it 50.
    EXPECT_NEAR(t.Bands[1].Height, 50, 1e-9);  // the picture reaches below the given 37.8
    const TReportObject* memo = t.FindObject("Memo");
    ASSERT_NE(memo, nullptr);
    // 12 pt is 12 / 72 inch, which at 96 dots per inch is 16.
    EXPECT_NEAR(memo->Rect.height(), 16, 1e-9);  // 12 pt
    EXPECT_EQ(memo->Text, "[a.B]");
    EXPECT_TRUE(memo->WordWrap);
    EXPECT_EQ(memo->Frame, FrameTop | FrameBottom);
    EXPECT_TRUE(memo->Align & Qt::AlignRight);
    // The text gives no font size, so it takes size 8 from the page element.
    EXPECT_DOUBLE_EQ(memo->Font.PointSize, 8);  // from the page
    EXPECT_TRUE(t.Bands[0].Objects[0].Font.Bold);
    const TReportObject* cross = t.FindObject("Cross1");
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(cross->Kind, TObjectKind::CrossTable);
    EXPECT_EQ(cross->RowSort, TKeySort::Descending);
    EXPECT_EQ(cross->CellFormat, "0");
    // HasObject also finds band names: "Head" is a band, not an object.
    EXPECT_TRUE(t.HasObject("Head"));
    EXPECT_TRUE(t.HasObject("Pic"));
    EXPECT_FALSE(t.HasObject("Nothing"));
}

TEST(ReportTemplate, DamagedTemplatesAreRefusedWithTheFault)
{
    const struct {
        const char* xml;
        const char* fault;
    } cases[] = {
        {"", "not a report template"},
        {"<other/>", "not a report template"},
        {"<report><band name=\"A\"><text>x</band></report>", "line"},
        {"<report><band name=\"A\" type=\"sideways\"/></report>", "unknown type"},
        {"<report><band name=\"A\"/><band name=\"A\"/></report>", "used twice"},
        {"<report><band name=\"A\"><text name=\"A\"/></band></report>", "used twice"},
        {"<report><band name=\"A\" height=\"ten\"/></report>", "not a length"},
        {"<report><band name=\"A\"><picture x=\"1\"/></band></report>", "without a name"},
        {"<report><band name=\"A\"><text font-size=\"-3\"/></band></report>", "font-size"},
        {"<report><band name=\"A\"><circle/></band></report>", "unknown object"},
        {"<report><band/></report>", "without a name"},
    };
    for (const auto& c : cases) {
        TReportTemplate t;
        // Title is set before the parse and checked after it, so a refused template must not have
        // written any part of itself into t.
        t.Title = "untouched";
        QString error;
        EXPECT_FALSE(ParseReportTemplate(c.xml, t, error)) << c.xml;
        // Each fault is matched as a substring of the message. For the broken XML the test only
        // requires the word "line".
        EXPECT_TRUE(error.contains(c.fault)) << c.xml << " -> " << error.toStdString();
        EXPECT_EQ(t.Title, "untouched") << c.xml;
    }
}

// Text of the template in a message is shown, never taken raw: a line end would break the message,
// a direction mark would turn it round, and a long value would fill the screen.
TEST(ReportTemplate, TemplateTextInAFaultIsShownSafely)
{
    const struct {
        const char* xml;
        const char* fault;
    } cases[] = {
        {"<report><band name=\"A\" height=\"&#x202E;ten&#13;&#10;\"/></report>",
         "attribute height is not a length: '\\xE2\\x80\\xAEten'"},
        {"<report><band name=\"A&#10;B\" type=\"x\"/></report>", "band 'A\\x0AB': unknown type 'x'"},
        {"<report><band name=\"A\" type=\"sideways sideways sideways sideways sideways\"/></report>",
         "band 'A': unknown type 'sideways sideways sideways sideways side...'"},
    };
    // The direction mark and the line feed are shown as escaped hex bytes. The trailing carriage
    // return and line feed of the first value do not appear in the quoted text.
    for (const auto& c : cases) {
        TReportTemplate t;
        QString error;
        EXPECT_FALSE(ParseReportTemplate(c.xml, t, error)) << c.xml;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.fault))) << c.xml << " -> " << error.toStdString();
    }
}

TEST(ReportTemplate, MissingOrUnreadableFileIsAMessage)
{
    QTemporaryDir dir;
    TReportTemplate t;
    QString error;
    // A file that does not exist gives a message naming it and saying it is missing.
    EXPECT_FALSE(LoadReportTemplate(dir.filePath("frReport1.fr3"), t, error));
    EXPECT_TRUE(error.contains("frReport1.fr3")) << error.toStdString();
    EXPECT_TRUE(error.contains("missing"));

    // A folder in place of the file cannot be read.
    QDir(dir.path()).mkdir("frReport2.fr3");
    EXPECT_FALSE(LoadReportTemplate(dir.filePath("frReport2.fr3"), t, error));
    EXPECT_TRUE(error.contains("frReport2.fr3")) << error.toStdString();

    QFile garbage(dir.filePath("bad.fr3"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // The length is given as 10 because the literal starts with a zero byte, which would end the
    // string if its length were counted.
    garbage.write("\x00\x01\x02 binary", 10);
    garbage.close();
    EXPECT_FALSE(LoadReportTemplate(garbage.fileName(), t, error));
    // Content that cannot be read as a template is reported as damaged.
    EXPECT_TRUE(error.contains("damaged")) << error.toStdString();
}

}  // namespace
