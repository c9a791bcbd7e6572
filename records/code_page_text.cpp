#include "records/code_page_text.h"

#include "records/code_page.h"

#include <QStringList>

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
        shown << QLatin1Char('"') + QString::fromUcs4(&c, 1) + QLatin1Char('"');
    return QStringLiteral("%1 cannot be stored: the text may hold only characters of the Western "
                          "character set (Windows-1252).")
        .arg(shown.join(QStringLiteral(", ")));
}
