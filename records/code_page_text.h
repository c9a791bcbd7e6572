#pragma once
// The GUI edge of 8-bit text: QString to and from the Western code page (records/code_page.h).
#include <QString>

#include <optional>
#include <string>
#include <string_view>

QString FromCodePage(std::string_view Text);
// nullopt when the text holds a character the code page cannot hold: never stored as '?'.
std::optional<std::string> ToCodePage(const QString& Text);
// The message that refuses a text with characters the code page cannot hold; empty when it can.
QString NotInCodePageMessage(const QString& Text);
