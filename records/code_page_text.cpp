#include "records/code_page_text.h"

#include "records/code_page.h"
#include "records/shown_bytes.h"

#include <QStringList>

namespace {

// A letter in quotes; by its code a character that would act on the message (a direction mark turns
// it around, a right-to-left letter at its start lays it out from the right) or show as nothing.
QString RefusedCharacterName(char32_t C)
{
    const QString character = QString::fromUcs4(&C, 1);
    const std::string utf8 = character.toStdString();
    const bool rightToLeft = QChar::direction(C) == QChar::DirR || QChar::direction(C) == QChar::DirAL;
    if (ShownBytes(utf8, 1) == utf8 && !rightToLeft)
        return QLatin1Char('"') + character + QLatin1Char('"');
    return QStringLiteral("U+%1").arg(static_cast<uint>(C), 4, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

QString FromCodePage(std::string_view Text)
{
    return QString::fromStdString(CodePageToUtf8(Text));
}

std::optional<std::string> ToCodePage(const QString& Text)
{
    const QByteArray utf8 = Text.toUtf8();
    const std::string_view view(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    if (!CharactersNotInCodePage(view).empty())
        return std::nullopt;
    return Utf8ToCodePage(view);
}

QString NotInCodePageMessage(const QString& Text)
{
    const QByteArray utf8 = Text.toUtf8();
    const std::u32string refused = CharactersNotInCodePage(std::string_view(utf8.constData(), utf8.size()));
    if (refused.empty())
        return {};
    QStringList shown;
    for (const char32_t c : refused)
        shown << RefusedCharacterName(c);
    return QStringLiteral("%1 cannot be stored: the text may hold only characters of the Western "
                          "character set (Windows-1252).")
        .arg(shown.join(QStringLiteral(", ")));
}
