#include "records/text_padding.h"

std::string PadLeft(const std::string& Text, char Fill, int Width)
{
    if (Width <= 0 || Text.size() >= static_cast<std::size_t>(Width))
        return Text;
    return std::string(Width - Text.size(), Fill) + Text;
}

std::string PadRight(const std::string& Text, char Fill, int Width)
{
    if (Width <= 0 || Text.size() >= static_cast<std::size_t>(Width))
        return Text;
    return Text + std::string(Width - Text.size(), Fill);
}

std::string TrimControlChars(const std::string& Text)
{
    auto isControl = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    std::size_t first = 0;
    std::size_t last = Text.size();
    while (first < last && isControl(Text[first]))
        ++first;
    while (last > first && isControl(Text[last - 1]))
        --last;
    return Text.substr(first, last - first);
}
