#pragma once
// Date lines of an old data file against the rule of the stored measurement's reader (a calendar date
// from 1899-12-30 to 9999-12-31, IsCalendarDate), for the imports of both programs and for the
// read-back of what they store.
#include "records/kddata.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

struct TDateLineCase {
    const char* Text;  // the line as the file holds it
    bool Taken;        // a stored measurement may hold it
    double Value;      // what it reads as, when taken
};

inline const std::vector<TDateLineCase> DateLineCases = {
    {"0", true, 0.0},  // 1899-12-30, the records' empty date
    {"45292.25", true, 45292.25},
    {"2958465.99", true, 2958465.99},  // 9999-12-31 23:45
    {"2958466", false, 0},             // 10000-01-01
    {"3000000", false, 0},
    {"1e300", false, 0},
    {"-0.5", false, 0},
    {"-1e15", false, 0},
};

// The refusal of a date line that is not Taken.
inline std::string DateRefusal(const std::string& Source, int Line, const TDateLineCase& Case, const std::string& What)
{
    return Source + ", line " + std::to_string(Line) + ": '" + Case.Text +
           "' is no date from 1899-12-30 to 9999-12-31 (" + What + ")";
}

// The two date lines that close an old data file, from its number of lines.
struct TDateLine {
    int FromEnd;  // 1 is the last line
    const char* What;
};
inline const TDateLine DateLines[] = {{2, "date of the first measurement"}, {1, "date of the last measurement"}};

// Each case on each date line of a valid file of LineCount lines (FileWithLine gives it with one line
// replaced), through Import: a taken date is imported, any other refused naming the line, and the
// matrix left as it was.
inline void ExpectOnlyStoredDatesImported(
    int LineCount, const std::function<std::string(int Line, const std::string& Text)>& FileWithLine,
    const std::function<void(const std::string& Text, TRecorderSetup&, TMatrixData&)>& Import,
    const std::string& Source)
{
    for (const TDateLine& date : DateLines) {
        const int line = LineCount + 1 - date.FromEnd;
        for (const TDateLineCase& c : DateLineCases) {
            SCOPED_TRACE(std::to_string(line) + ": " + c.Text);
            TRecorderSetup setup;
            TMatrixData matrix;
            try {
                Import(FileWithLine(line, c.Text), setup, matrix);
                EXPECT_TRUE(c.Taken) << "imported";
                EXPECT_EQ(c.Value, date.FromEnd == 2 ? matrix.FirstMeas : matrix.LastMeas);
            } catch (const std::runtime_error& e) {
                EXPECT_FALSE(c.Taken) << e.what();
                EXPECT_EQ(DateRefusal(Source, line, c, date.What), e.what());
                EXPECT_TRUE(matrix == TMatrixData{});
            }
        }
    }
}
