// The database layer names files in its errors, and those errors end up in boxes: a name is escaped
// and cut there as every file name in a box.
#include "project/database/database.h"
#include "project/database/database_file_write.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string Override = "\xE2\x80\xAE";
const std::string Hostile = "/nonexistent/" + std::string(6000, 'n') + Override + "3dk.txt.kd3";

void ExpectNamedEscapedAndCut(const std::string& Error)
{
    SCOPED_TRACE(Error.substr(0, 300));
    EXPECT_EQ(Error.find(Override), std::string::npos);
    EXPECT_NE(Error.find("...nnn"), std::string::npos);
    EXPECT_NE(Error.find("\\xE2\\x80\\xAE3dk.txt.kd3"), std::string::npos);
    EXPECT_LT(Error.size(), 400u);
}

}  // namespace

TEST(FileNameErrors, AFileThatCannotBeOpenedIsNamedEscapedAndCut)
{
    try {
        TDatabase db(Hostile, false);
        ADD_FAILURE() << "opened";
    } catch (const EDatabaseError& e) {
        ExpectNamedEscapedAndCut(e.what());
    }
}

TEST(FileNameErrors, AFileThatCannotBeWrittenIsNamedEscapedAndCut)
{
    ExpectNamedEscapedAndCut(WhyNotWritable("/nonexistent/" + Override + "3dk.txt.kd3/" + std::string(6000, 'n') +
                                            Override + "3dk.txt.kd3"));
}
