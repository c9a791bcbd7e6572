// Any bytes as a report template file: the reader either refuses it with a message or gives a
// template whose every band and named object can be found by its name.
#include "platform/report/report_template.h"
#include "fuzz_check.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    TReportTemplate Template;
    QString Error;
    const QByteArray Xml(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    if (!ParseReportTemplate(Xml, Template, Error)) {
        Check(!Error.isEmpty());
        return 0;
    }
    for (const TReportBand& Band : Template.Bands) {
        Check(Template.FindBand(Band.Name) == &Band);
        Check(std::isfinite(Band.Height));
        for (const TReportObject& Object : Band.Objects) {
            if (!Object.Name.isEmpty())
                Check(Template.FindObject(Object.Name) == &Object);
            Check(std::isfinite(Object.Rect.width()) && std::isfinite(Object.Rect.height()));
        }
    }
    Check(!Template.PaperSize().isEmpty());
    return 0;
}
