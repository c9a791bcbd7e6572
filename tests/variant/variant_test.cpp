/*
 * Checks what differs between the two program variants, and that selecting the current variant
 * affects the whole process. The case table pairs each variant with its expected program name,
 * file extension, matrix data size, report templates and refused recorder type.
 */
#include "variant/variant.h"

#include <gtest/gtest.h>

struct VariantCase {
    const TVariant& Variant;
    const char* Name;
    const char* Extension;
    std::size_t MatrixSize;
    const char* Template1;
    const char* Template2;
    TRecorderType Refused;
};

TEST(Variant, DifferencesBetweenThePrograms)
{
    const VariantCase cases[] = {
        {OrmalixVariant(), "ORMALIX", "kd3", 13050, "frReport1.fr3", "frReport2.fr3", rtQL},
        {OrmalixQL2Variant(), "ORMALIX_QL2", "ql2", 17186, "frReport1_ql2.fr3", "frReport2_ql2.fr3", rtRM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Variant.ProgramName, c.Name);
        EXPECT_EQ(c.Variant.DataFileExtension, c.Extension);
        EXPECT_EQ(c.Variant.MatrixDataSize(), c.MatrixSize);
        EXPECT_EQ(c.Variant.ReportTemplate1, c.Template1);
        EXPECT_EQ(c.Variant.ReportTemplate2, c.Template2);
        EXPECT_EQ(c.Variant.RefusedRecorderType, c.Refused);
    }
}

// The test ends with ORMALIX selected, the variant CurrentVariant gives before any selection, so
// tests that run later in the same process see the default.
TEST(Variant, SelectionIsProcessWide)
{
    SelectVariant(OrmalixQL2Variant());
    EXPECT_TRUE(CurrentVariant().IsQL2());
    SelectVariant(OrmalixVariant());
    EXPECT_FALSE(CurrentVariant().IsQL2());
}
