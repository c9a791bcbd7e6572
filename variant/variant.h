#pragma once
// What distinguishes ORMALIX_QL2 from ORMALIX. Each executable selects its variant in main(); all
// other code asks CurrentVariant() instead of being compiled twice.
#include "records/kddata.h"
#include "records/kddata_codec.h"

#include <string>
#include <vector>

enum class TProgramKind { Ormalix, OrmalixQL2 };

// The matrix chart window: ORMALIX evaluates the lifetime and scales counts to a year; the bundle
// program shows the converted subspan counts in mm without lifetime, strain or Papailiou views.
struct TMatrixWindowStyle {
    bool Lifetime = true;
    double CyclesAxisMax = 1e10;
    std::string CyclesAxisTitle = "Cycles per year";
    double MaxAmpliFrequencyMax = 200;
    std::string MaxAmpliPageCaption = "Ma&x amplitude";
    std::string MatrixPageCaption = "Ma&trix";
    std::string GridCornerText = "[Hz] / [µm]";
    int FreqHeaderDecimals = 0;
};

// The measurement parameters dialog: the time-history durations this recorder generation offers,
// and how limits are shown.
struct THistDurationItem {
    std::string Text;
    std::uint8_t Code;  // TRecorderSetup.TimeHistoryDuration, half seconds
};

struct TSetupParasStyle {
    std::vector<THistDurationItem> HistDurations{{"1.0 sec", 2}, {"1.5 sec", 3}, {"2.0 sec", 4},
                                                 {"2.5 sec", 5}, {"3.0 sec", 6}, {"3.5 sec", 7},
                                                 {"4.0 sec", 8}, {"4.5 sec", 9}, {"5.0 sec", 10}};
    // A stored duration without an item selects the first item (else only one below the first does).
    bool UnlistedShowsFirst = false;
    int FreqDecimals = 0;            // MinFreq and the frequency limits
    std::string AmpliUnit = "µm";  // amplitude captions unless the fast channel measures a bridge
};

struct TVariant {
    TProgramKind Kind;
    std::string ProgramName;        // executable and settings-file name, e.g. "ORMALIX"
    std::string DataFileExtension;  // without the dot: "kd3" / "ql2"
    TMatrixLayout MatrixLayout;
    std::string ReportTemplate1;    // file names beside the program
    std::string ReportTemplate2;
    TRecorderType RefusedRecorderType;  // the other generation, answered with result 10
    double CalibratedSpectrumMaxFreq = 200;  // Hz; spectrum axis of a calibrated bridge time history
    TMatrixWindowStyle MatrixWindow{};
    std::string Title = "ORMALIX";              // captions, About box, result messages
    std::string OtherProgramTitle = "ORMALIX-QL2";  // named by the refusal of the other generation
    // Recorders carry the data of their conductor bundle (subspan conversion) instead of an S-N
    // curve, conductor data and layers for the lifetime evaluation.
    bool BundleData = false;
    bool DataModuleFirst = false;  // start-up creates the data module before the main window
    bool LvdtMonitor = true;       // "Monitor LVDT position..." on the Setup menu
    int ResetBridgeDefault = 0;    // [Reset] Bridge when the key is missing
    TSetupParasStyle SetupParas{};

    bool IsQL2() const { return Kind == TProgramKind::OrmalixQL2; }
    std::size_t MatrixDataSize() const { return ::MatrixDataSize(MatrixLayout); }
};

const TVariant& OrmalixVariant();
const TVariant& OrmalixQL2Variant();

// The variant of the running program; ORMALIX until a main() or a test selects another.
const TVariant& CurrentVariant();
void SelectVariant(const TVariant& Variant);
