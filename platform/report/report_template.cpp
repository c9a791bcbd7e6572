/*
 * Reads a report template from XML into a TReportTemplate and looks up its bands and objects by
 * name. LoadReportTemplate opens the file and hands its bytes to ParseReportTemplate, which runs a
 * TTemplateReader over a fresh template and copies it out only on success. The reader walks the
 * children of <report> in order: each <page> sets paper, orientation, margins and the base font,
 * and each <band> is read with its objects, which start from the template font as it stands at
 * that point. The first fault is kept and reported with the XML line number; later faults only
 * stop the reader.
 */
#include "platform/report/report_template.h"

#include "records/shown_bytes.h"
#include "records/shown_text.h"

#include <QFile>
#include <QXmlStreamReader>

#include <cmath>
#include <optional>

namespace {

// Text of the template in a message: quoted, cut when long, and shown escaped where it would act.
QString Shown(const QString& Text)
{
    return QString::fromStdString(QuotedBytes(Text.toStdString()));
}

}  // namespace

QSizeF TReportTemplate::PaperSize() const
{
    // QPageSize gives the portrait size in millimetres, and times 96/25.4 it is in report units,
    // so the 210 mm width of A4 becomes about 793.7; landscape then swaps width and height.
    QSizeF size = QPageSize(Paper).size(QPageSize::Millimeter) * (ReportUnitsPerInch / 25.4);
    if (Orientation == QPageLayout::Landscape)
        size.transpose();
    return size;
}

const TReportBand* TReportTemplate::FindBand(const QString& Name) const
{
    // Linear search returning the first band with the name, or null; the pointer stays valid only
    // until Bands is resized.
    for (const auto& band : Bands)
        if (band.Name == Name)
            return &band;
    return nullptr;
}

TReportBand* TReportTemplate::FindBand(const QString& Name)
{
    // The non-const overload reuses the const search; casting the const away is sound because
    // *this is not const here.
    return const_cast<TReportBand*>(std::as_const(*this).FindBand(Name));
}

const TReportObject* TReportTemplate::FindObject(const QString& Name) const
{
    // Searches the objects of every band, band by band, and does not match band names; HasObject
    // combines both searches.
    for (const auto& band : Bands)
        for (const auto& object : band.Objects)
            if (object.Name == Name)
                return &object;
    return nullptr;
}

TReportObject* TReportTemplate::FindObject(const QString& Name)
{
    return const_cast<TReportObject*>(std::as_const(*this).FindObject(Name));
}

namespace {

class TTemplateReader {
public:
    // Read consumes the stream and keeps the fault, so each reader serves a single Read call.
    explicit TTemplateReader(const QByteArray& Xml) : xml(Xml) {}

    bool Read(TReportTemplate& Template, QString& Error)
    {
        // readNextStartElement skips the prolog and comments to the first element; anything but
        // <report>, or no element at all, ends here with Template untouched.
        if (!xml.readNextStartElement() || xml.name() != u"report") {
            Error = QStringLiteral("the file is not a report template (no <report> element)");
            return false;
        }
        Template.Title = xml.attributes().value(QLatin1StringView("title")).toString();
        // ReadPage and ReadBand each read their element whole and leave the stream at its end tag;
        // the loop stops at </report> or at the first fault, since Fail also raises an error on
        // the stream.
        while (ok() && xml.readNextStartElement()) {
            if (xml.name() == u"page")
                ReadPage(Template);
            else if (xml.name() == u"band")
                ReadBand(Template);
            else
                Fail(QStringLiteral("unknown element <%1>").arg(xml.name()));
        }
        // A stream error that Fail did not raise, such as malformed XML, becomes the fault here; a
        // fault from Fail is already kept and is not overwritten.
        if (ok() && xml.hasError())
            Fail(xml.errorString());
        if (!ok()) {
            // The line is where the stream stopped, which for a fault from Fail is within the
            // element being read.
            Error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(fault);
            return false;
        }
        return true;
    }

private:
    QXmlStreamReader xml;
    QString fault;

    bool ok() const { return fault.isEmpty(); }
    // Keeps the first message only, so the report names the earliest fault, and raises a stream
    // error so that readNextStartElement returns false and every loop ends.
    void Fail(const QString& Text)
    {
        if (fault.isEmpty())
            fault = Text;
        xml.raiseError(Text);
    }

    // Values are trimmed, so " 10mm " reads as "10mm" and a value of blanks counts as empty.
    QString Attr(const char* Name) const { return xml.attributes().value(QLatin1StringView(Name)).toString().trimmed(); }
    bool HasAttr(const char* Name) const { return xml.attributes().hasAttribute(QLatin1StringView(Name)); }

    // A length: a plain number is in report units, "mm" and "pt" suffixes convert.
    std::optional<double> ParseLength(QString Text)
    {
        // With 96 units per inch, "10mm" gives 10 × 96 / 25.4 ≈ 37.8 units, "9pt" gives 9 × 96 /
        // 72 = 12 and "12" stays 12. Suffixes must be lower case; "10 mm" also works, as the
        // number is trimmed after the suffix is cut.
        double factor = 1;
        if (Text.endsWith(u"mm")) {
            factor = ReportUnitsPerInch / 25.4;
            Text.chop(2);
        } else if (Text.endsWith(u"pt")) {
            factor = ReportUnitsPerInch / 72.0;
            Text.chop(2);
        }
        bool valid = false;
        const double value = Text.trimmed().toDouble(&valid);
        if (!valid || !std::isfinite(value))
            return std::nullopt;
        return value * factor;
    }

    // A missing attribute gives Default silently; a present but unreadable one records a fault and
    // also returns Default, so the caller still has a number while the read is failing.
    double Length(const char* Name, double Default)
    {
        if (!HasAttr(Name))
            return Default;
        const auto value = ParseLength(Attr(Name));
        if (!value) {
            Fail(QStringLiteral("attribute %1 is not a length: %2").arg(QLatin1StringView(Name)).arg(Shown(Attr(Name))));
            return Default;
        }
        return *value;
    }

    // Only yes, true and 1, in any case, mean true; any other present value, "no" or a typo alike,
    // gives false and records no fault.
    bool Flag(const char* Name, bool Default) const
    {
        if (!HasAttr(Name))
            return Default;
        const QString value = Attr(Name).toLower();
        return value == u"yes" || value == u"true" || value == u"1";
    }

    // An unreadable colour records a fault and returns the invalid colour, not Default; the fault
    // fails the read, and ParseReportTemplate then drops the whole template.
    QColor Colour(const char* Name, const QColor& Default)
    {
        if (!HasAttr(Name))
            return Default;
        const QColor colour = QColor::fromString(Attr(Name));
        if (!colour.isValid())
            Fail(QStringLiteral("attribute %1 is not a colour: %2").arg(QLatin1StringView(Name)).arg(Shown(Attr(Name))));
        return colour;
    }

    // Each attribute replaces only its own field of Default, so a band with bold="yes" keeps the
    // inherited family and size. A size must be above 0 and at most 200 points, or a fault is
    // recorded.
    TReportFont Font(const TReportFont& Default)
    {
        TReportFont font = Default;
        if (HasAttr("font-family"))
            font.Family = Attr("font-family");
        if (HasAttr("font-size")) {
            bool valid = false;
            font.PointSize = Attr("font-size").toDouble(&valid);
            if (!valid || font.PointSize <= 0 || font.PointSize > 200)
                Fail(QStringLiteral("font-size is not a point size: %1").arg(Shown(Attr("font-size"))));
        }
        font.Bold = Flag("bold", font.Bold);
        font.Italic = Flag("italic", font.Italic);
        return font;
    }

    TKeySort Sort(const char* Name)
    {
        const QString value = Attr(Name);
        // An absent or empty attribute means AsGiven; the words are compared case-sensitively.
        if (value.isEmpty() || value == u"given")
            return TKeySort::AsGiven;
        if (value == u"ascending")
            return TKeySort::Ascending;
        if (value == u"descending")
            return TKeySort::Descending;
        Fail(QStringLiteral("attribute %1 is not given/ascending/descending").arg(QLatin1StringView(Name)));
        return TKeySort::AsGiven;
    }

    void ReadPage(TReportTemplate& Template)
    {
        // Paper names compare without case, so "a4" works; an absent paper keeps the current one.
        const QString paper = Attr("paper");
        if (!paper.isEmpty()) {
            if (paper.compare(u"A4", Qt::CaseInsensitive) == 0)
                Template.Paper = QPageSize::A4;
            else if (paper.compare(u"Letter", Qt::CaseInsensitive) == 0)
                Template.Paper = QPageSize::Letter;
            else
                Fail(QStringLiteral("unknown paper %1 (A4 or Letter)").arg(Shown(paper)));
        }
        // Only "landscape" changes the orientation; any other value, "portrait" included, leaves
        // it as it is.
        if (Attr("orientation") == u"landscape")
            Template.Orientation = QPageLayout::Landscape;
        if (HasAttr("margins")) {
            // One length sets all four margins alike; a present but unreadable value records a
            // fault and gives 0.
            const double margin = Length("margins", 0);
            Template.Margins = QMarginsF(margin, margin, margin, margin);
        }
        Template.Font = Font(Template.Font);
        // Only the attributes of <page> count; skipCurrentElement passes over any children and
        // leaves the stream at </page> for the loop in Read.
        xml.skipCurrentElement();
    }

    void ReadBand(TReportTemplate& Template)
    {
        TReportBand band;
        band.Name = Attr("name");
        const QString type = Attr("type");
        // A missing type means a data band; names are case-sensitive, so "Data" is an unknown
        // type.
        if (type == u"title")
            band.Kind = TBandKind::Title;
        else if (type == u"page-header")
            band.Kind = TBandKind::PageHeader;
        else if (type == u"page-footer")
            band.Kind = TBandKind::PageFooter;
        else if (type == u"summary")
            band.Kind = TBandKind::Summary;
        else if (type.isEmpty() || type == u"data")
            band.Kind = TBandKind::Data;
        else
            Fail(QStringLiteral("band %1: unknown type %2").arg(Shown(band.Name), Shown(type)));
        // The band is appended only at the end, so HasObject checks its name against earlier bands
        // and their objects.
        if (band.Name.isEmpty())
            Fail(QStringLiteral("a band without a name"));
        else if (Template.HasObject(band.Name))
            Fail(QStringLiteral("the name %1 is used twice").arg(Shown(band.Name)));
        // The given height is a floor: once the objects are read it grows to the lowest bottom
        // edge among its objects that are no lines.
        band.Height = Length("height", 0);
        band.Stretch = Flag("stretch", false);
        // Reads the font attributes of <band> itself over the template font; each object in the
        // band then starts from this font.
        const TReportFont bandFont = Font(Template.Font);

        // Each child element is one object; the loop ends at </band>, at the first fault, or at an
        // unknown element, where break keeps the element from being read and stored.
        while (ok() && xml.readNextStartElement()) {
            TReportObject object;
            const auto kind = xml.name();
            if (kind == u"text")
                object.Kind = TObjectKind::Text;
            else if (kind == u"line")
                object.Kind = TObjectKind::Line;
            else if (kind == u"box")
                object.Kind = TObjectKind::Box;
            else if (kind == u"picture")
                object.Kind = TObjectKind::Picture;
            else if (kind == u"crosstab")
                object.Kind = TObjectKind::CrossTable;
            else {
                Fail(QStringLiteral("band %1: unknown object <%2>").arg(Shown(band.Name)).arg(kind));
                break;
            }
            ReadObject(object, bandFont);
            if (!object.Name.isEmpty()) {
                // A name must differ from earlier bands and their objects, this band's name and
                // the objects already in this band; unnamed objects are not checked.
                bool twice = Template.HasObject(object.Name) || object.Name == band.Name;
                for (const auto& other : band.Objects)
                    twice = twice || other.Name == object.Name;
                if (twice)
                    Fail(QStringLiteral("the name %1 is used twice").arg(Shown(object.Name)));
            }
            band.Objects.push_back(std::move(object));
        }
        // Example: a height of 20 with a text at y 10 of height 30 gives 40; a line never raises
        // the height.
        for (const auto& object : band.Objects)
            if (object.Kind != TObjectKind::Line)
                band.Height = std::max(band.Height, object.Rect.bottom());
        Template.Bands.push_back(std::move(band));
    }

    void ReadObject(TReportObject& Object, const TReportFont& BandFont)
    {
        Object.Name = Attr("name");
        // The object's own font attributes apply over the band font.
        Object.Font = Font(BandFont);
        if (Object.Kind == TObjectKind::Line) {
            const double x1 = Length("x1", 0), y1 = Length("y1", 0);
            // An omitted x2 or y2 repeats x1 or y1, so a line giving x1, y1 and x2 only is
            // horizontal; for lines "width" is the stroke width.
            const double x2 = Length("x2", x1), y2 = Length("y2", y1);
            Object.Rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
            Object.FrameWidth = Length("width", Object.FrameWidth);
            Object.FrameColor = Colour("color", Object.FrameColor);
        } else {
            // Other kinds take a box of x, y, width and height, each 0 when absent.
            Object.Rect = QRectF(Length("x", 0), Length("y", 0), Length("width", 0), Length("height", 0));
            Object.Color = Colour("color", Object.Color);
            // Without "fill" the colour is invalid, meaning no fill.
            Object.Fill = Colour("fill", QColor());
            Object.FrameWidth = Length("frame-width", Object.FrameWidth);
            Object.FrameColor = Colour("frame-color", Object.FrameColor);
            const QString frame = Attr("frame");
            // "frame" is a comma list: "left, bottom" gives FrameLeft | FrameBottom = 9, and "all"
            // sets all four bits.
            for (const auto& side : frame.split(u',', Qt::SkipEmptyParts)) {
                const QString s = side.trimmed();
                if (s == u"left") Object.Frame |= FrameLeft;
                else if (s == u"top") Object.Frame |= FrameTop;
                else if (s == u"right") Object.Frame |= FrameRight;
                else if (s == u"bottom") Object.Frame |= FrameBottom;
                else if (s == u"all") Object.Frame |= FrameAll;
                else Fail(QStringLiteral("unknown frame side %1").arg(Shown(s)));
            }
            const QString align = Attr("align");
            // Missing or unknown values fall back to left and vertically centred.
            Object.Align = align == u"right" ? Qt::AlignRight : align == u"center" ? Qt::AlignHCenter : Qt::AlignLeft;
            const QString valign = Attr("valign");
            Object.Align |= valign == u"top" ? Qt::AlignTop : valign == u"bottom" ? Qt::AlignBottom : Qt::AlignVCenter;
            Object.WordWrap = Flag("wrap", false);
            // Its blanks count: the parts are joined by the separator exactly as written.
            Object.Separator = xml.attributes().value(QLatin1StringView("separator")).toString();
        }
        if (Object.Kind == TObjectKind::CrossTable) {
            Object.RowTitle = Attr("row-title");
            Object.ColumnTitle = Attr("column-title");
            Object.CellFormat = Attr("cell-format");
            Object.RowSort = Sort("row-sort");
            Object.ColumnSort = Sort("column-sort");
            Object.MinCellWidth = Length("min-cell-width", 0);
            Object.HeaderFill = Colour("header-fill", Object.HeaderFill);
        }
        // This fault is separate from the uniqueness check in ReadBand, which skips unnamed
        // objects.
        if ((Object.Kind == TObjectKind::Picture || Object.Kind == TObjectKind::CrossTable) && Object.Name.isEmpty())
            Fail(QStringLiteral("a picture or cross-table without a name"));
        // With ErrorOnUnexpectedElement a child element inside <text> is a stream error, which
        // Read reports; other kinds skip their content to reach their end tag.
        if (Object.Kind == TObjectKind::Text)
            Object.Text = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        else
            xml.skipCurrentElement();
    }
};

}  // namespace

bool ParseReportTemplate(const QByteArray& Xml, TReportTemplate& Template, QString& Error)
{
    // Parsing into a fresh template and moving it out only on success leaves the caller's template
    // unchanged when parsing fails.
    TReportTemplate parsed;
    TTemplateReader reader(Xml);
    if (!reader.Read(parsed, Error))
        return false;
    Template = std::move(parsed);
    return true;
}

bool LoadReportTemplate(const QString& FileName, TReportTemplate& Template, QString& Error)
{
    QFile file(FileName);
    if (!file.exists()) {
        Error = QStringLiteral("The report template %1 is missing.").arg(ShownFileName(FileName));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("The report template %1 cannot be read: %2").arg(ShownFileName(FileName), file.errorString());
        return false;
    }
    // A parse fault already carries its line; it is wrapped with the file name here.
    QString fault;
    if (!ParseReportTemplate(file.readAll(), Template, fault)) {
        Error = QStringLiteral("The report template %1 is damaged: %2").arg(ShownFileName(FileName), fault);
        return false;
    }
    return true;
}
