#include "records/regular_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

// The whole file is read into what was reserved for it: the read that finds the end does not grow
// the string (which once doubled the memory a large file took).
TEST(RegularFile, ReadIntoWhatWasReservedForIt)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "regular_file_test.txt";
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65536}, std::size_t{3} << 20}) {
        std::ofstream(path, std::ios::binary) << std::string(size, '\n');
        std::string bytes;
        ASSERT_EQ(ReadRegularFile(path.string(), std::size_t{1} << 30, bytes).Outcome, TFileRead::Done) << size;
        EXPECT_EQ(bytes.size(), size);
        EXPECT_LE(bytes.capacity(), std::max<std::size_t>(size + 1, 15)) << size;  // 15: the string's own room
    }
    std::filesystem::remove(path);
}
