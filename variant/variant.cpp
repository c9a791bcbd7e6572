/*
 * Builds the two program variants as function-local statics, so each is made once on first use and
 * its address stays valid. The file also keeps a pointer to the selected variant.
 */
#include "variant/variant.h"

const TVariant& OrmalixVariant()
{
    static const TVariant variant{TProgramKind::Ormalix, "ORMALIX", "kd3", TMatrixLayout::Standard,
                                  "frReport1.fr3", "frReport2.fr3", rtQL};
    return variant;
}

const TVariant& OrmalixQL2Variant()
{
    // The QL2 variant takes the same constructor fields and then overrides defaults inside a
    // lambda, which runs once when the static is first initialised.
    static const TVariant variant = [] {
        TVariant v{TProgramKind::OrmalixQL2, "ORMALIX_QL2", "ql2", TMatrixLayout::Bundle,
                   "frReport1_ql2.fr3", "frReport2_ql2.fr3", rtRM};
        v.CalibratedSpectrumMaxFreq = 5;
        v.Title = "ORMALIX-QL2";
        v.OtherProgramTitle = "ORMALIX";
        v.BundleData = true;
        v.DataModuleFirst = true;
        v.LvdtMonitor = false;
        v.ResetBridgeDefault = 1;
        v.SetupParas = {{{"5 sec", 10}, {"10 sec", 20}}, true, 1, "mm"};
        v.MatrixWindow = {false, 1e9, "Cycles", 5, "&Max amplitude", "Matri&x", "[Hz] / [mm]", 1};
        return v;
    }();
    return variant;
}

namespace {
const TVariant* selectedVariant = nullptr;
}

const TVariant& CurrentVariant()
{
    return selectedVariant ? *selectedVariant : OrmalixVariant();
}

void SelectVariant(const TVariant& Variant)
{
    // Only the address is stored, so the variant passed in must outlive every later CurrentVariant
    // call; the two statics above do.
    selectedVariant = &Variant;
}
