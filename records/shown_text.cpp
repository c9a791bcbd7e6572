#include "records/shown_text.h"

QString ShownText(const QString& Value, std::size_t MaxShown)
{
    return QString::fromStdString(ShownBytes(Value.toStdString(), MaxShown));
}

QString ShownFileName(const QString& Path)
{
    return QString::fromStdString(ShownFileName(Path.toStdString()));
}
