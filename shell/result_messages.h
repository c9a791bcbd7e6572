#pragma once
// The box a recorder action's result code ends with.
#include "variant/variant.h"

#include <cstdint>
#include <optional>
#include <string>

enum class TMessageKind { Information, Warning, Error };

struct TResultMessage {
    TMessageKind Kind;
    std::string Text;  // lines separated by "\r", as the recorder texts have always been
    bool operator==(const TResultMessage&) const = default;
};

// nullopt for codes that end an action silently.
std::optional<TResultMessage> ResultMessageFor(std::uint16_t Code, const TVariant& Variant);
