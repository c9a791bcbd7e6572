/*
 * Clears records by assigning default-constructed ones, sorts time-history statistics in place and
 * maps product codes to recorder types.
 */
#include "records/kddata.h"

#include <utility>

void ClearSetupRecord(TRecorderSetup& Setup)
{
    Setup = TRecorderSetup{};
}

void ClearMatrixRecord(TMatrixData& Matrix)
{
    Matrix = TMatrixData{};
}

void ClearTimeHistRecord(TTimeHistData& TimeHist)
{
    TimeHist = TTimeHistData{};
}

namespace {

bool SortsBefore(const TTimeHistStat& a, const TTimeHistStat& b, bool Ascending, bool ByDate)
{
    if (ByDate)
        return Ascending ? a.DateTime < b.DateTime : a.DateTime > b.DateTime;
    return Ascending ? a.MaxDiff < b.MaxDiff : a.MaxDiff > b.MaxDiff;
}

// Hoare-style quicksort; the order of equal keys is the one this partitioning gives, which the
// recorder's time-history list shows, so it must not be replaced by another sort.
void QuickSort(TTimeHistStats& List, int lo, int hi, bool Ascending, bool ByDate)
{
    // The pivot is copied, because the swaps below may move the element it was taken from.
    const TTimeHistStat pivot = List[(lo + hi) / 2];
    int i = lo;
    int j = hi;
    do {
        // Each scan stops at an element equal to the pivot, so i and j stop before running past
        // the pivot's value.
        while (SortsBefore(List[i], pivot, Ascending, ByDate))
            ++i;
        while (SortsBefore(pivot, List[j], Ascending, ByDate))
            --j;
        if (i <= j) {
            std::swap(List[i], List[j]);
            ++i;
            --j;
        }
    } while (i <= j);
    if (lo < j)
        QuickSort(List, lo, j, Ascending, ByDate);
    if (i < hi)
        QuickSort(List, i, hi, Ascending, ByDate);
}

}  // namespace

void SortTimeHistStats(TTimeHistStats& List, bool Ascending, bool ByDate)
{
    // Lists of zero or one element are left untouched, which also keeps hi from going negative.
    if (List.size() > 1)
        QuickSort(List, 0, static_cast<int>(List.size()) - 1, Ascending, ByDate);
}

TRecorderType RecorderTypeOf(const std::string& ProductCode)
{
    // Example: "RM" and "NOV" both give rtRM, while an empty or unknown code gives rtOther.
    if (ProductCode == "RM" || ProductCode == "NOV")
        return rtRM;
    if (ProductCode == "QL")
        return rtQL;
    return rtOther;
}
