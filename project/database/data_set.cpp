/*
 * TDataSet is a cursor over one SQLite table. Load selects every column except blobs into a cache
 * of rows ordered by the table's index fields, and navigation moves Cur through that cache. Edit
 * copies a row into Buffer, and Append starts an empty one. SetValue coerces values into the
 * buffer and marks them in Modified. Post writes only the marked columns, rereads the row and
 * places it by key order without reloading. A set with a master and a link field shows only rows
 * whose link equals the master's current ID. When the master's current row changes, it calls
 * MasterMoved on each detail, which posts and reloads. Navigation first runs CheckBrowseMode,
 * which fires UpdatingRecord so editors can push pending input, then posts.
 */
#include "project/database/data_set.h"

#include "records/code_page.h"
#include "records/shown_bytes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <strings.h>

namespace {

std::string Quote(const std::string& Name)
{
    return "\"" + Name + "\"";
}

std::string NumberText(double Value)
{
    // std::to_chars gives the shortest text that reads back as the same double, so 0.1 becomes
    // "0.1". No double needs 64 characters.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, Value);
    return std::string(buffer, result.ptr);
}

// Converts a value to what the field stores; throws when it cannot be stored unchanged.
TValue Coerce(const TFieldDef& Field, const TValue& Value)
{
    // NULL passes unchanged into every field type.
    if (IsNull(Value))
        return Value;
    // Declared to return TValue so that each branch can write "return refuse(...)"; it always
    // throws.
    auto refuse = [&](const std::string& Shown) -> TValue {
        throw EDatabaseError(QuotedBytes(Shown) + " is not a valid value for field " + Field.Name);
    };
    switch (Field.Type) {
    case TFieldType::ShortString: {
        std::string text;
        if (auto s = std::get_if<std::string>(&Value))
            text = *s;
        else if (auto i = std::get_if<std::int64_t>(&Value))
            text = std::to_string(*i);
        else if (auto d = std::get_if<double>(&Value))
            text = NumberText(*d);
        else
            text.assign(std::get<TBytes>(Value).begin(), std::get<TBytes>(Value).end());
        // Text is cut to the field's size without refusal. With Size 3, 12345 becomes "123".
        if (text.size() > static_cast<std::size_t>(Field.Size))
            text.resize(static_cast<std::size_t>(Field.Size));
        return text;
    }
    case TFieldType::AutoInc:
    case TFieldType::Byte:
    case TFieldType::Word16:
    case TFieldType::Word32:
    case TFieldType::Boolean: {
        std::int64_t number = 0;
        if (auto i = std::get_if<std::int64_t>(&Value)) {
            number = *i;
        } else if (auto d = std::get_if<double>(&Value)) {
            // Doubles must be finite, whole and at most 9.0e15 in magnitude, so 3.0 passes while
            // 3.5 and NaN are refused.
            if (!std::isfinite(*d) || *d != std::floor(*d) || std::fabs(*d) > 9.0e15)
                return refuse(NumberText(*d));
            number = static_cast<std::int64_t>(*d);
        } else if (auto s = std::get_if<std::string>(&Value)) {
            // The whole string must parse as a decimal integer: "12" passes, while "12a", " 12"
            // and "+12" are refused.
            const auto result = std::from_chars(s->data(), s->data() + s->size(), number);
            if (result.ec != std::errc() || result.ptr != s->data() + s->size())
                return refuse(*s);
        } else {
            return refuse("(bytes)");
        }
        // FieldAcceptsInteger then checks the type's range, so an in-range parse can still be
        // refused.
        if (!FieldAcceptsInteger(Field.Type, number))
            return refuse(std::to_string(number));
        return number;
    }
    case TFieldType::Double:
    case TFieldType::DateTime:
        if (auto d = std::get_if<double>(&Value))
            return *d;
        if (auto i = std::get_if<std::int64_t>(&Value))
            return static_cast<double>(*i);
        if (auto s = std::get_if<std::string>(&Value)) {
            double number = 0;
            // As for integers, the whole text must be a number; trailing characters refuse it.
            const auto result = std::from_chars(s->data(), s->data() + s->size(), number);
            if (result.ec != std::errc() || result.ptr != s->data() + s->size())
                return refuse(*s);
            return number;
        }
        return refuse("(bytes)");
    case TFieldType::BlobMemo:
        if (auto b = std::get_if<TBytes>(&Value))
            return *b;
        // Text goes into a blob byte for byte; numbers are refused.
        if (auto s = std::get_if<std::string>(&Value))
            return TBytes(s->begin(), s->end());
        return refuse("(number)");
    }
    return Value;
}

// A value as bytes: a blob's own, a text's in the code page, none of a number.
TBytes BytesOf(const TValue& Value)
{
    if (auto b = std::get_if<TBytes>(&Value))
        return *b;
    if (auto s = std::get_if<std::string>(&Value))
        return TBytes(s->begin(), s->end());
    return {};
}

// The characters a text of the cached rows is read up to: one more than its field takes and than a
// message shows of a value, so that one too long is still shown cut, never read whole.
std::size_t LongestText(const TFieldDef& Field)
{
    // A negative Size counts as 0.
    return std::max(static_cast<std::size_t>(std::max(Field.Size, 0)), MaxShownValue) + 1;
}

// SQLite's order of values: NULL, numbers, text (by its UTF-8 bytes), blobs.
int OrderClass(const TValue& Value)
{
    if (IsNull(Value))
        return 0;
    if (std::holds_alternative<std::int64_t>(Value) || std::holds_alternative<double>(Value))
        return 1;
    return std::holds_alternative<std::string>(Value) ? 2 : 3;
}

// Only the sign of the result is used. Values of different classes give their class difference, so
// NULL sorts before 5 and 5 before "a".
int CompareValues(const TValue& A, const TValue& B)
{
    const int classA = OrderClass(A), classB = OrderClass(B);
    if (classA != classB || classA == 0)
        return classA - classB;
    if (classA == 1) {
        const auto* intA = std::get_if<std::int64_t>(&A);
        const auto* intB = std::get_if<std::int64_t>(&B);
        // Two integers are compared exactly. Mixed integers and doubles compare by value, so 2 and
        // 2.0 are equal.
        if (intA && intB)
            return *intA < *intB ? -1 : *intA > *intB;
        const double a = intA ? static_cast<double>(*intA) : std::get<double>(A);
        const double b = intB ? static_cast<double>(*intB) : std::get<double>(B);
        return a < b ? -1 : a > b;
    }
    if (classA == 2) {
        const int order = CodePageToUtf8(std::get<std::string>(A)).compare(CodePageToUtf8(std::get<std::string>(B)));
        return order < 0 ? -1 : order > 0;
    }
    const TBytes& a = std::get<TBytes>(A);
    const TBytes& b = std::get<TBytes>(B);
    // Blobs compare bytewise, and a prefix sorts before its longer blob.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end()) ? -1 : a != b;
}

}  // namespace

TDataSet::TDataSet(const TTableDef& Def, QObject* Parent) : QObject(Parent), TableDef(Def)
{
    TableName = Def.Name;
    OrderFields = Def.IndexFields;
    // -1 when the table has no link field, which turns off every master filter below.
    LinkColumn = Def.LinkField.empty() ? -1 : Def.FieldIndex(Def.LinkField);
}

// Unhooks from the master and clears each detail's MasterSet, so no set keeps a pointer to this
// one after it is destroyed.
TDataSet::~TDataSet()
{
    SetMaster(nullptr);
    for (TDataSet* detail : Details)
        detail->MasterSet = nullptr;
}

void TDataSet::Open(TDatabase& Database)
{
    // Close resets any earlier connection. Load(0) then makes the first row current.
    Close();
    Db = &Database;
    CurState = TDataSetState::Browse;
    Load(0);
    emit StateChanged();
}

void TDataSet::Close()
{
    // An unopened set does nothing and emits nothing.
    if (!Db)
        return;
    Db = nullptr;
    Rows.clear();
    Buffer.clear();
    Modified.clear();
    Cur = -1;
    AtBof = AtEof = true;
    CurState = TDataSetState::Inactive;
    emit RowsReset();
    emit StateChanged();
    // With Cur at -1 the master's CurrentId is 0, so each detail's Load selects nothing and the
    // detail empties.
    for (TDataSet* detail : Details)
        detail->MasterMoved();
}

void TDataSet::SetMaster(TDataSet* NewMaster)
{
    // The old master's Details list is updated before switching, so both sides stay consistent;
    // nullptr just unlinks.
    if (MasterSet)
        std::erase(MasterSet->Details, this);
    MasterSet = NewMaster;
    if (MasterSet)
        MasterSet->Details.push_back(this);
}

void TDataSet::Load(std::int64_t KeepId)
{
    Rows.clear();
    Cur = -1;
    if (Db) {
        std::string sql = "SELECT " + SelectColumns() + " FROM " + Quote(TableDef.Name);
        const bool linked = MasterSet && LinkColumn >= 0;
        const std::int64_t masterId = linked ? MasterSet->CurrentId() : 0;
        // A linked set whose master has no current ID runs no query and stays empty.
        if (!linked || masterId != 0) {
            if (linked)
                sql += " WHERE " + Quote(TableDef.LinkField) + " = ?";
            sql += " ORDER BY ";
            for (std::size_t i = 0; i < OrderFields.size(); ++i)
                sql += (i ? ", " : "") + Quote(OrderFields[i]);
            TStatement st(*Db, sql);
            if (linked)
                st.Bind(1, masterId);
            while (st.Step())
                Rows.push_back(CachedRow(st));
        }
    }
    int target = Rows.empty() ? -1 : 0;
    // KeepId 0 keeps the first row. Otherwise the row with that ID becomes current, and the first
    // row is used if the ID is gone.
    for (int r = 0; KeepId != 0 && r < RecordCount(); ++r)
        if (RowId(r) == KeepId)
            target = r;
    Cur = target;
    AtBof = true;
    AtEof = Rows.empty();
    emit RowsReset();
    emit CurrentChanged(Cur);
    // Every reload tells the details, since the current ID may have changed.
    for (TDataSet* detail : Details)
        detail->MasterMoved();
}

std::string TDataSet::SelectColumns() const
{
    // Blobs are read when asked for, never kept with the rows.
    std::string columns;
    for (std::size_t i = 0; i < TableDef.Fields.size(); ++i) {
        const TFieldDef& f = TableDef.Fields[i];
        // The NULL placeholder keeps column positions equal to field indexes, so CachedRow reads
        // column c for field c.
        columns += (i ? ", " : "") + (f.Type == TFieldType::BlobMemo ? std::string("NULL") : Quote(f.Name));
    }
    return columns;
}

std::vector<TValue> TDataSet::ReadRow(std::int64_t Id) const
{
    TStatement st(*Db, "SELECT " + SelectColumns() + " FROM " + Quote(TableDef.Name) + " WHERE \"ID\" = ?");
    st.Bind(1, Id);
    // No row gives an empty vector, which PlaceRow rejects.
    return st.Step() ? CachedRow(st) : std::vector<TValue>{};
}

std::vector<TValue> TDataSet::CachedRow(const TStatement& Selected) const
{
    std::vector<TValue> row;
    row.reserve(TableDef.Fields.size());
    for (std::size_t c = 0; c < TableDef.Fields.size(); ++c)
        row.push_back(Selected.Column(static_cast<int>(c), LongestText(TableDef.Fields[c])));
    return row;
}

bool TDataSet::BelongsHere(const std::vector<TValue>& Row) const
{
    // Unlinked sets take any row. A linked set takes none while its master has no current ID.
    if (!MasterSet || LinkColumn < 0)
        return true;
    const std::int64_t masterId = MasterSet->CurrentId();
    // The link must be the same int64 as the master's ID; a row posted with another master's ID
    // leaves this cache.
    return masterId != 0 && Row[static_cast<std::size_t>(LinkColumn)] == TValue{masterId};
}

bool TDataSet::OrderedBefore(const std::vector<TValue>& A, const std::vector<TValue>& B) const
{
    for (const std::string& field : OrderFields) {
        const auto c = static_cast<std::size_t>(ColumnOf(field));
        if (const int order = CompareValues(A[c], B[c]); order != 0)
            return order < 0;
    }
    // Equal keys give false, which keeps the ordering strict for upper_bound.
    return false;
}

int TDataSet::PlaceRow(std::vector<TValue> Row)
{
    if (Row.empty() || !BelongsHere(Row))
        return -1;
    // upper_bound places the row after existing rows with equal keys.
    const auto at = std::upper_bound(Rows.begin(), Rows.end(), Row,
                                     [this](const auto& A, const auto& B) { return OrderedBefore(A, B); });
    const auto index = at - Rows.begin();
    Rows.insert(at, std::move(Row));
    return static_cast<int>(index);
}

void TDataSet::ShowRows(int Current, bool CurrentIdChanged)
{
    // The requested row is clamped: 5 with 3 rows gives 2, and an empty cache gives -1.
    Cur = Rows.empty() ? -1 : std::clamp(Current, 0, RecordCount() - 1);
    AtBof = true;
    AtEof = Rows.empty();
    emit RowsReset();
    emit CurrentChanged(Cur);
    if (CurrentIdChanged)
        for (TDataSet* detail : Details)
            detail->MasterMoved();
}

void TDataSet::RequireRoomForNewId() const
{
    // Applies only to tables whose first field is AutoInc.
    if (TableDef.Fields.empty() || TableDef.Fields[0].Type != TFieldType::AutoInc)
        return;
    const std::string table = Quote(TableDef.Name);
    // The next ID comes after the greater of SQLite's sequence counter and the largest ID present,
    // each taken as 0 when missing.
    const TValue top = Db->Scalar("SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name = ?), 0), "
                                  "coalesce((SELECT max(\"ID\") FROM " + table + "), 0))",
                                  {TableDef.Name});
    if (const auto* id = std::get_if<std::int64_t>(&top); id && *id >= LastRowId)
        throw EDatabaseError("The row IDs of " + TableName + " have reached " + std::to_string(LastRowId) +
                             ", the most this program can address: no row can be added.");
}

void TDataSet::MasterMoved()
{
    if (!Db)
        return;
    // This set's pending edit is posted before its rows are replaced. Load(0) then starts at the
    // first row of the new link.
    CheckBrowseMode();
    Load(0);
}

void TDataSet::Refresh()
{
    if (!Db)
        return;
    // Unposted changes are discarded, not posted. The current ID is kept if its row is still
    // there.
    Buffer.clear();
    Modified.clear();
    if (CurState != TDataSetState::Browse)
        SetState(TDataSetState::Browse);
    Load(CurrentId());
}

std::int64_t TDataSet::RowId(int Row) const
{
    const TValue& id = Rows[static_cast<std::size_t>(Row)][0];
    // Column 0 is the ID. A non-integer gives 0, which CurrentId also uses for "no row".
    return std::holds_alternative<std::int64_t>(id) ? std::get<std::int64_t>(id) : 0;
}

std::int64_t TDataSet::CurrentId() const
{
    // 0 during Insert because the new row has no ID yet, so details of an inserting master show
    // nothing and refuse Append.
    return Cur >= 0 && CurState != TDataSetState::Insert ? RowId(Cur) : 0;
}

void TDataSet::SetCurrent(int Row)
{
    // Staying on the same row emits nothing and reloads no detail. Callers set AtBof and AtEof
    // afterwards.
    if (Row == Cur)
        return;
    Cur = Row;
    emit CurrentChanged(Cur);
    for (TDataSet* detail : Details)
        detail->MasterMoved();
}

void TDataSet::SetState(TDataSetState State)
{
    CurState = State;
    emit StateChanged();
}

void TDataSet::CheckBrowseMode()
{
    // UpdateRecord comes first so editors can write pending input into the buffer. An Edit started
    // by a slot is then posted too.
    UpdateRecord();
    if (Editing())
        Post();
}

void TDataSet::UpdateRecord()
{
    // The flag blocks re-entry when a slot runs something that calls UpdateRecord again. It is
    // reset before rethrowing, so one failing slot does not block later updates.
    if (UpdatingRecordNow || !Active())
        return;
    UpdatingRecordNow = true;
    try {
        emit UpdatingRecord();
    } catch (...) {
        UpdatingRecordNow = false;
        throw;
    }
    UpdatingRecordNow = false;
}

void TDataSet::First()
{
    CheckBrowseMode();
    SetCurrent(Rows.empty() ? -1 : 0);
    AtBof = true;
    AtEof = Rows.empty();
}

void TDataSet::Last()
{
    CheckBrowseMode();
    // On an empty set this is SetCurrent(-1), with both AtBof and AtEof true.
    SetCurrent(RecordCount() - 1);
    AtEof = true;
    AtBof = Rows.empty();
}

void TDataSet::Next()
{
    CheckBrowseMode();
    if (Cur + 1 < RecordCount()) {
        SetCurrent(Cur + 1);
        AtBof = AtEof = false;
    } else {
        // At the last row the cursor stays and only AtEof is set, so a loop of Next until Eof ends
        // after visiting that row.
        AtEof = true;
    }
}

void TDataSet::Prior()
{
    CheckBrowseMode();
    if (Cur > 0) {
        SetCurrent(Cur - 1);
        AtBof = AtEof = false;
    } else {
        AtBof = true;
    }
}

bool TDataSet::MoveTo(int Row)
{
    // Pending edits are posted even when the row is out of range and false is returned.
    CheckBrowseMode();
    if (Row < 0 || Row >= RecordCount())
        return false;
    SetCurrent(Row);
    AtBof = AtEof = false;
    return true;
}

bool TDataSet::Locate(const std::string& Field, const TValue& Wanted)
{
    CheckBrowseMode();
    const int column = ColumnOf(Field);
    if (column < 0)
        throw EDatabaseError("Field '" + Field + "' not found in " + TableName);
    const TFieldDef& def = TableDef.Fields[static_cast<std::size_t>(column)];
    TValue key;
    try {
        // The wanted value is converted as the field would store it, so the text "7" finds an
        // integer 7. The first matching row in order wins.
        key = Coerce(def, Wanted);
    } catch (const EDatabaseError&) {
        return false;  // a value the field cannot hold is in no row
    }
    for (int r = 0; r < RecordCount(); ++r) {
        if (Rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(column)] == key) {
            SetCurrent(r);
            AtBof = AtEof = false;
            return true;
        }
    }
    return false;
}

void TDataSet::RequireCurrent(const char* What) const
{
    if (!Db)
        throw EDatabaseError(std::string("Cannot ") + What + ": table " + TableName + " is not open");
    if (Cur < 0)
        throw EDatabaseError(std::string("Cannot ") + What + ": table " + TableName + " is empty");
}

void TDataSet::Append()
{
    if (!Db)
        throw EDatabaseError("Cannot insert: table " + TableName + " is not open");
    CheckBrowseMode();
    // A row without its master's ID would belong to nothing and never be shown.
    if (MasterSet && LinkColumn >= 0 && MasterSet->CurrentId() == 0)
        throw EDatabaseError("Cannot insert: table " + MasterSet->TableName + " has no current row for " + TableName);
    // The order matters: pending edits are posted, the master must have a row, and room for an ID
    // is checked, all before the BeforeInsert hook and any change of state.
    RequireRoomForNewId();
    if (BeforeInsert)
        BeforeInsert(*this);
    Buffer.assign(TableDef.Fields.size(), TValue{});
    Modified.assign(TableDef.Fields.size(), false);
    // The link is preset and marked modified so that the INSERT carries it.
    if (MasterSet && LinkColumn >= 0) {
        Buffer[static_cast<std::size_t>(LinkColumn)] = MasterSet->CurrentId();
        Modified[static_cast<std::size_t>(LinkColumn)] = true;
    }
    SetState(TDataSetState::Insert);
    if (OnNewRecord)
        OnNewRecord(*this);
    if (AfterInsert)
        AfterInsert(*this);
}

void TDataSet::Edit()
{
    if (Editing())
        return;
    // An open, empty set edits a new row instead. If Append left the set in insert state it
    // returns. If a hook posted the row and rows now exist, editing goes on with that row.
    if (Db && Rows.empty()) {
        // Nothing to edit: a new row, which the data module posts at once, is edited instead.
        Append();
        if (Editing() || Rows.empty())
            return;
    }
    RequireCurrent("edit");
    if (BeforeEdit)
        BeforeEdit(*this);
    // The copy holds NULL for blob columns, which Value and RowValue skip unless the column was
    // set.
    Buffer = Rows[static_cast<std::size_t>(Cur)];
    Modified.assign(TableDef.Fields.size(), false);
    SetState(TDataSetState::Edit);
}

void TDataSet::Post()
{
    // UpdateRecord lets editors push pending input first. Without a pending edit nothing is
    // posted.
    UpdateRecord();
    if (!Editing())
        return;
    std::vector<std::size_t> columns;
    for (std::size_t c = 0; c < Buffer.size(); ++c)
        if (Modified[c])
            columns.push_back(c);
    std::int64_t id = 0;
    const std::int64_t shownId = CurrentId();
    std::vector<TValue> posted;
    if (CurState == TDataSetState::Insert) {
        std::string names, marks;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            names += (i ? ", " : "") + Quote(TableDef.Fields[columns[i]].Name);
            marks += i ? ", ?" : "?";
        }
        // An insert with no marked columns uses DEFAULT VALUES.
        const std::string sql = columns.empty()
            ? "INSERT INTO " + Quote(TableDef.Name) + " DEFAULT VALUES"
            : "INSERT INTO " + Quote(TableDef.Name) + " (" + names + ") VALUES (" + marks + ")";
        TStatement st(*Db, sql);
        for (std::size_t i = 0; i < columns.size(); ++i)
            st.Bind(static_cast<int>(i) + 1, Buffer[columns[i]]);
        st.Step();
        id = Db->LastInsertId();
        // The row is reread so that values the database filled in, such as the new ID and column
        // defaults, appear in the cache.
        posted = ReadRow(id);
    } else {
        id = RowId(Cur);
        // An edit with no marked columns runs no statement and reuses the cached row.
        if (columns.empty()) {
            posted = Rows[static_cast<std::size_t>(Cur)];
        } else {
            std::string sets;
            for (std::size_t i = 0; i < columns.size(); ++i)
                sets += (i ? ", " : "") + Quote(TableDef.Fields[columns[i]].Name) + " = ?";
            TStatement st(*Db, "UPDATE " + Quote(TableDef.Name) + " SET " + sets + " WHERE \"ID\" = ?");
            for (std::size_t i = 0; i < columns.size(); ++i)
                st.Bind(static_cast<int>(i) + 1, Buffer[columns[i]]);
            st.Bind(static_cast<int>(columns.size()) + 1, id);
            st.Step();
            posted = ReadRow(id);
        }
        // The old copy is removed so PlaceRow can reinsert the row by its possibly changed key.
        Rows.erase(Rows.begin() + Cur);
    }
    Buffer.clear();
    Modified.clear();
    SetState(TDataSetState::Browse);
    // Only the posted row changed: it takes its place among the rows shown, which are not read again.
    const int at = PlaceRow(std::move(posted));
    // A row that no longer belongs, or an empty reread, leaves the cache, and row 0 becomes
    // current. Details reload only when the current ID changed. After an insert shownId is 0, so
    // they always reload.
    ShowRows(at < 0 ? 0 : at, at < 0 || RowId(at) != shownId);
    AtBof = AtEof = false;
}

void TDataSet::Cancel()
{
    if (!Editing())
        return;
    Buffer.clear();
    Modified.clear();
    SetState(TDataSetState::Browse);
    // Views repaint the row with its cached values. In insert state, Cur is the row still shown.
    if (Cur >= 0)
        emit RowChanged(Cur);
}

void TDataSet::Delete()
{
    // An unposted new row is simply dropped.
    if (CurState == TDataSetState::Insert) {
        Cancel();
        return;
    }
    // A pending edit is discarded, not posted, before the delete.
    Cancel();
    RequireCurrent("delete");
    if (BeforeDelete)
        BeforeDelete(*this);
    const int row = Cur;
    TStatement st(*Db, "DELETE FROM " + Quote(TableDef.Name) + " WHERE \"ID\" = ?");
    st.Bind(1, RowId(row));
    st.Step();
    // The next row becomes current, or the one before when the last went.
    Rows.erase(Rows.begin() + row);
    // Deleting index 2 of 3 rows makes index 1 current. Deleting the only row leaves -1.
    ShowRows(row < RecordCount() ? row : row - 1, true);
}

int TDataSet::ColumnOf(const std::string& Field) const
{
    return TableDef.FieldIndex(Field);
}

const TDataSet::TLookup* TDataSet::LookupOf(const std::string& Field) const
{
    for (const TLookup& l : Lookups)
        if (strcasecmp(l.Name.c_str(), Field.c_str()) == 0)
            return &l;
    return nullptr;
}

TValue TDataSet::BlobOf(std::int64_t Id, int Column) const
{
    // Each call queries the database: blobs are not cached.
    return Db->Scalar("SELECT " + Quote(TableDef.Fields[static_cast<std::size_t>(Column)].Name) + " FROM " +
                          Quote(TableDef.Name) + " WHERE \"ID\" = ?",
                      {Id});
}

TValue TDataSet::LookupValue(const TLookup& Lookup, int Row) const
{
    const int key = ColumnOf(Lookup.KeyField);
    if (!Lookup.Source || !Lookup.Source->Active() || Row < 0 || key < 0)
        return {};
    // While the current row is edited, the key comes from the buffer, so a changed key shows its
    // new lookup at once.
    const TValue id = Row == Cur && Editing() ? Buffer[static_cast<std::size_t>(key)]
                                              : Rows[static_cast<std::size_t>(Row)][static_cast<std::size_t>(key)];
    if (::IsNull(id))
        return {};
    const int result = Lookup.Source->ColumnOf(Lookup.ResultField);
    // The key is matched against column 0 (the ID) of the source's cached rows, in order. No match
    // gives null.
    for (int r = 0; r < Lookup.Source->RecordCount(); ++r)
        if (Lookup.Source->Rows[static_cast<std::size_t>(r)][0] == id)
            return Lookup.Source->RowValue(r, result);
    return {};
}

TValue TDataSet::Value(const std::string& Field) const
{
    const int column = ColumnOf(Field);
    if (column < 0) {
        if (const TLookup* lookup = LookupOf(Field))
            return LookupValue(*lookup, Cur);
        throw EDatabaseError("Field '" + Field + "' not found in " + TableName);
    }
    const auto c = static_cast<std::size_t>(column);
    // While editing, values come from the buffer, except unset blobs, which the buffer holds as
    // NULL. Those are read from the database, or given as null for a new row.
    if (Editing() && (Modified[c] || TableDef.Fields[c].Type != TFieldType::BlobMemo))
        return Buffer[c];
    if (CurState == TDataSetState::Insert || Cur < 0)
        return {};
    return RowValue(Cur, column);
}

std::string TDataSet::AsString(const std::string& Field) const
{
    const TValue v = Value(Field);
    if (auto s = std::get_if<std::string>(&v))
        return *s;
    if (auto i = std::get_if<std::int64_t>(&v))
        return std::to_string(*i);
    if (auto d = std::get_if<double>(&v))
        return NumberText(*d);
    if (auto b = std::get_if<TBytes>(&v))
        return std::string(b->begin(), b->end());
    return {};
}

double TDataSet::AsFloat(const std::string& Field) const
{
    const TValue v = Value(Field);
    if (auto d = std::get_if<double>(&v))
        return *d;
    if (auto i = std::get_if<std::int64_t>(&v))
        return static_cast<double>(*i);
    return 0;
}

std::int64_t TDataSet::AsInteger(const std::string& Field) const
{
    const TValue v = Value(Field);
    if (auto i = std::get_if<std::int64_t>(&v))
        return *i;
    // Rounds halves away from zero: 2.5 gives 3. Null and text give 0.
    if (auto d = std::get_if<double>(&v))
        return std::llround(*d);
    return 0;
}

TBytes TDataSet::AsBytes(const std::string& Field) const
{
    return BytesOf(Value(Field));
}

TBoundedBytes TDataSet::AsBytesUpTo(const std::string& Field, std::uint64_t Longest) const
{
    const int column = ColumnOf(Field);
    const auto c = static_cast<std::size_t>(column);
    // Only a stored, unmodified blob of the current row is read with the bound. Otherwise the full
    // value is taken and its bytes are dropped when it exceeds the bound.
    const bool stored = column >= 0 && TableDef.Fields[c].Type == TFieldType::BlobMemo && !(Editing() && Modified[c]) &&
                        CurState != TDataSetState::Insert && Cur >= 0;
    if (!stored) {
        TBytes bytes = AsBytes(Field);
        const std::uint64_t length = bytes.size();
        return {length, length <= Longest ? std::move(bytes) : TBytes{}};
    }
    return ReadStoredBytesUpTo(*Db, TableDef.Name, TableDef.Fields[c].Name, RowId(Cur), Longest);
}

void TDataSet::SetValue(const std::string& Field, const TValue& NewValue)
{
    const int column = ColumnOf(Field);
    // Lookup fields are not in the table, so they cannot be set.
    if (column < 0)
        throw EDatabaseError("Field '" + Field + "' not found in " + TableName);
    if (!Editing())
        throw EDatabaseError("Table " + TableName + " is not in edit or insert state");
    const TFieldDef& def = TableDef.Fields[static_cast<std::size_t>(column)];
    if (def.Type == TFieldType::AutoInc)
        throw EDatabaseError("Field " + def.Name + " cannot be modified");
    // Coerce throws before the buffer is touched, so a refused value leaves the earlier one in
    // place.
    Buffer[static_cast<std::size_t>(column)] = Coerce(def, NewValue);
    Modified[static_cast<std::size_t>(column)] = true;
    if (Cur >= 0)
        emit RowChanged(Cur);
}

std::vector<std::string> TDataSet::FieldNames() const
{
    std::vector<std::string> names;
    // Lookups follow the table fields, so a lookup's column index is the field count plus its
    // position, as RowValue expects.
    for (const TFieldDef& f : TableDef.Fields)
        names.push_back(f.Name);
    for (const TLookup& l : Lookups)
        names.push_back(l.Name);
    return names;
}

const TFieldDef* TDataSet::FieldDef(int Column) const
{
    return Column >= 0 && Column < static_cast<int>(TableDef.Fields.size())
        ? &TableDef.Fields[static_cast<std::size_t>(Column)]
        : nullptr;
}

TValue TDataSet::RowValue(int Row, int Column) const
{
    // Outside the cache, or for a negative column, the value is null.
    if (Row < 0 || Row >= RecordCount() || Column < 0)
        return {};
    const auto fields = static_cast<int>(TableDef.Fields.size());
    if (Column >= fields) {
        const std::size_t l = static_cast<std::size_t>(Column - fields);
        return l < Lookups.size() ? LookupValue(Lookups[l], Row) : TValue{};
    }
    // The buffer is used only in Edit state, since an inserted row is not in the cache.
    if (Row == Cur && CurState == TDataSetState::Edit) {
        const auto c = static_cast<std::size_t>(Column);
        if (Modified[c] || TableDef.Fields[c].Type != TFieldType::BlobMemo)
            return Buffer[c];
    }
    // Blob columns are cached as NULL, so their values are read from the database.
    if (TableDef.Fields[static_cast<std::size_t>(Column)].Type == TFieldType::BlobMemo)
        return BlobOf(RowId(Row), Column);
    return Rows[static_cast<std::size_t>(Row)][static_cast<std::size_t>(Column)];
}

TFieldDisplay& TDataSet::Display(const std::string& Field)
{
    // Names match case-insensitively. For a name with no entry, Displays[Field] adds a default
    // entry under the name as given.
    for (auto& [name, display] : Displays)
        if (strcasecmp(name.c_str(), Field.c_str()) == 0)
            return display;
    return Displays[Field];
}

const TFieldDisplay& TDataSet::Display(const std::string& Field) const
{
    // Shared default returned for names with no display entry, so the const overload never adds
    // one.
    static const TFieldDisplay none;
    for (const auto& [name, display] : Displays)
        if (strcasecmp(name.c_str(), Field.c_str()) == 0)
            return display;
    return none;
}

void TDataSet::AddLookupField(const std::string& Name, const std::string& KeyField, TDataSet* LookupSet,
                              const std::string& ResultField)
{
    // Only the pointer to LookupSet is kept, so that set must outlive this one.
    Lookups.push_back({Name, KeyField, ResultField, LookupSet});
}
