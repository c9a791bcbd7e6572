#pragma once
// What distinguishes ORMALIX_QL2 from ORMALIX. Each executable selects its variant in main(); all
// other code asks CurrentVariant() instead of being compiled twice.
#include "records/kddata.h"
#include "records/kddata_codec.h"

#include <string>

enum class TProgramKind { Ormalix, OrmalixQL2 };

struct TVariant {
    TProgramKind Kind;
    std::string ProgramName;        // executable and settings-file name, e.g. "ORMALIX"
    std::string DataFileExtension;  // without the dot: "kd3" / "ql2"
    TMatrixLayout MatrixLayout;
    std::string ReportTemplate1;    // file names beside the program
    std::string ReportTemplate2;
    TRecorderType RefusedRecorderType;  // the other generation, answered with result 10
    double CalibratedSpectrumMaxFreq = 200;  // Hz; spectrum axis of a calibrated bridge time history

    bool IsQL2() const { return Kind == TProgramKind::OrmalixQL2; }
    std::size_t MatrixDataSize() const { return ::MatrixDataSize(MatrixLayout); }
};

const TVariant& OrmalixVariant();
const TVariant& OrmalixQL2Variant();

// The variant of the running program; ORMALIX until a main() or a test selects another.
const TVariant& CurrentVariant();
void SelectVariant(const TVariant& Variant);
