// Any bytes as the DATA blob of a stored matrix, time history and wind/temperature history, in the
// layouts of both programs, read through the data module: a blob is either whole, and then its
// records are exactly its bytes, or damaged with a reason, and then no record passed in is touched.
#include "project/dm.h"
#include "project/database/schema.h"
#include "fuzz_check.h"

#include <cstdlib>
#include <memory>

namespace {

// An in-memory project of one program with a recorder and one row of each measurement table.
struct TProject {
    explicit TProject(const TVariant& Variant) : DM(Variant)
    {
        auto db = std::make_unique<TDatabase>(":memory:", true);
        CreateProjectTables(*db, Variant);
        DM.OpenProjectTables(std::move(db), "P");
        DM.nxTProjects.Append();
        DM.nxTDevices.Append();
        for (TDataSet* table : {&DM.nxTMatrices, &DM.nxTTimeHist, &DM.nxTSlowTimeHist})
            table->Append();
    }

    void Store(TDataSet& Table, const TBytes& Blob)
    {
        Table.Edit();
        Table.SetValue("DATA", Blob);
        Table.Post();
    }

    TDM DM;
};

// Records carrying a mark that a damaged read must leave in place.
struct TMarked {
    TMarked()
    {
        Setup.SerialNumber = "MARK";
        Matrix.NoOfMess = 4711;
        TimeHist.Samples[0] = 4711;
        Entries.resize(3);
        Entries[0].DateTime = 4711;
    }
    bool Untouched() const
    {
        return Setup.SerialNumber.str() == "MARK" && Matrix.NoOfMess == 4711 && TimeHist.Samples[0] == 4711 &&
               Entries.size() == 3 && Entries[0].DateTime == 4711;
    }
    TRecorderSetup Setup;
    TMatrixData Matrix;
    TTimeHistData TimeHist;
    TSlowTimeHists Entries;
};

void ReadAll(TProject& Project, const TBytes& Blob)
{
    TDM& dm = Project.DM;
    const TMatrixLayout layout = dm.Variant().MatrixLayout;
    for (TDataSet* table : {&dm.nxTMatrices, &dm.nxTTimeHist, &dm.nxTSlowTimeHist})
        Project.Store(*table, Blob);

    TMarked m;
    TBlobRead read = dm.ReadMatrixData(dm.nxTMatrices, m.Setup, m.Matrix);
    Check(read.Whole() ? MatrixBlob(m.Setup, m.Matrix, layout) == Blob : m.Untouched());

    TMarked t;
    read = dm.ReadTimeHistData(dm.nxTTimeHist, t.Setup, t.TimeHist);
    Check(read.Whole() ? TimeHistBlob(t.Setup, t.TimeHist) == Blob : t.Untouched());

    TMarked s;
    read = dm.ReadSlowTimeHistData(dm.nxTSlowTimeHist, s.Setup, s.Entries);
    if (read.Whole())
        Check(s.Entries.size() <= MaxSlowTimeHists && SlowTimeHistBlob(s.Setup, s.Entries) == Blob);
    else
        Check(s.Untouched() && !DamagedMeasurementText(read).empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    static TProject ormalix(OrmalixVariant());
    static TProject ql2(OrmalixQL2Variant());
    const TBytes blob(Data, Data + Size);
    ReadAll(ormalix, blob);
    ReadAll(ql2, blob);
    return 0;
}
