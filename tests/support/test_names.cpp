/*
 * Makes a test name by capitalising the first letter or digit of each run of them and dropping
 * every other character.
 */
#include "tests/support/test_names.h"

#include <cctype>

std::string CaseName(std::string_view Sentence)
{
    std::string Name;
    bool WordStart = true;
    for (const char C : Sentence) {
        const auto Byte = static_cast<unsigned char>(C);
        if (!std::isalnum(Byte)) {
            WordStart = true;
            continue;
        }
        Name += WordStart ? static_cast<char>(std::toupper(Byte)) : C;
        WordStart = false;
    }
    return Name;
}
