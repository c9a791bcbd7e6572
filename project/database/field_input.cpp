/*
 * Turns the text typed into a field's edit or grid cell into the value that field stores, or into
 * a refusal saying why it cannot. Text, memo and untyped fields pass through the code page. Double
 * fields use the locale's float reading, and every other type is read as a locale integer and held
 * to its field's range.
 */
#include "project/database/field_input.h"

#include "project/database/locale_numbers.h"
#include "project/database/schema.h"
#include "project/database/whole_number_text.h"
#include "records/code_page_text.h"

#include <QLocale>

#include <limits>

namespace {

TFieldInput Refused(const QString& Reason)
{
    return {std::monostate{}, Reason};
}

}  // namespace

TFieldInput FieldInput(const TFieldDef* Def, const QString& Text)
{
    const bool memo = Def && Def->Type == TFieldType::BlobMemo;
    if (!Def || memo || Def->Type == TFieldType::ShortString) {
        const std::optional<std::string> bytes = ToCodePage(Text);
        if (!bytes)
            return Refused(NotInCodePageMessage(Text));
        // Memo text is stored as bytes with no length limit. Short strings are held to Def->Size,
        // counted in code-page bytes after conversion.
        if (memo)
            return {TBytes(bytes->begin(), bytes->end()), {}};
        if (Def && bytes->size() > static_cast<std::size_t>(Def->Size))
            return Refused(QStringLiteral("The text is too long: this field holds at most %1 characters.")
                               .arg(Def->Size));
        return {*bytes, {}};
    }
    // Only numeric fields reach this point, and a blank or all-space text stores no value instead
    // of being refused.
    const QString trimmed = Text.trimmed();
    if (trimmed.isEmpty())
        return {std::monostate{}, {}};
    if (Def->Type == TFieldType::Double) {
        double number = 0;
        if (!LocaleTextToFloat(trimmed, number))
            return Refused(NotAFloatMessage(trimmed));
        return {number, {}};
    }
    const auto outOfRange = [&] {
        // A type with no known range falls back to the full 64-bit range for the message.
        const auto range = IntegerFieldRange(Def->Type).value_or(
            TIntegerRange{std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()});
        return Refused(QString::fromStdString(OutOfRangeMessage(trimmed.toStdString(), range.Min, range.Max)));
    };
    bool ok = false;
    const qlonglong number = QLocale().toLongLong(trimmed, &ok);
    if (!ok) {
        // A text that IsWholeNumberText accepts but toLongLong refuses is reported as out of
        // range, not as a non-integer.
        if (IsWholeNumberText(trimmed.toStdString()))
            return outOfRange();
        return Refused(QStringLiteral("'%1' is not a valid integer value").arg(trimmed));
    }
    if (!FieldAcceptsInteger(Def->Type, number))
        return outOfRange();
    return {static_cast<std::int64_t>(number), {}};
}
