#pragma once
// Names for the cases of parameterised tests.
#include <string>
#include <string_view>

// A sentence as a test name: its words capitalised and joined, anything but letters and digits
// dropped ("dongle, entry selected" is "DongleEntrySelected").
std::string CaseName(std::string_view Sentence);
