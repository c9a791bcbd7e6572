#pragma once
// A length-prefixed 8-bit text field of fixed capacity, held exactly as its stored bytes so that a
// record read from a file or the wire is written back byte for byte (bytes past the length included).
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

template <std::size_t Capacity>
struct TShortString {
    static_assert(Capacity >= 1 && Capacity <= 255);
    static constexpr std::size_t kCapacity = Capacity;
    static constexpr std::size_t kStoredSize = Capacity + 1;

    std::uint8_t Length = 0;
    std::array<char, Capacity> Chars{};

    // A length byte above the capacity (a damaged file) reads as the whole field.
    std::size_t size() const { return std::min<std::size_t>(Length, Capacity); }
    std::string str() const { return std::string(Chars.data(), size()); }

    // Cuts to the capacity; the bytes past the new length become zero, as in a cleared record.
    void assign(std::string_view text)
    {
        Chars.fill(0);
        Length = static_cast<std::uint8_t>(std::min(text.size(), Capacity));
        std::copy_n(text.data(), Length, Chars.data());
    }
    TShortString& operator=(std::string_view text) { assign(text); return *this; }

    bool operator==(const TShortString&) const = default;
};
