#pragma once
// A cursor over one table of a project file or of the conductor library: the rows of the current
// master row in the table's order, a current row, an edit buffer with browse/edit/insert states, and
// the hooks the data module hangs its edit record and new-record values on. Blob fields are read
// from the file when asked for, never kept with the rows.
#include "project/database/bounded_bytes.h"
#include "project/database/database.h"
#include "project/database/row_id.h"
#include "project/database/schema.h"

#include <QObject>

#include <functional>
#include <map>
#include <string>
#include <vector>

enum class TDataSetState { Inactive, Browse, Edit, Insert };

// How grids show a field.
struct TFieldDisplay {
    std::string Label;   // column caption; the field name when empty
    int Width = 0;       // characters; 0 leaves it to the view
    bool Visible = true;
    std::string Format;  // "0", "0.0": decimals of a number; empty: as stored
};

class TDataSet : public QObject {
    Q_OBJECT
public:
    using THook = std::function<void(TDataSet&)>;

    explicit TDataSet(const TTableDef& Def, QObject* Parent = nullptr);
    ~TDataSet() override;

    const TTableDef& Def() const { return TableDef; }
    // The name the program addresses the table by (the nested name for project tables).
    std::string TableName;

    void Open(TDatabase& Database);
    void Close();
    bool Active() const { return Db != nullptr; }
    TDatabase* Database() const { return Db; }
    TDataSetState State() const { return CurState; }
    bool Editing() const { return CurState == TDataSetState::Edit || CurState == TDataSetState::Insert; }

    // This table then shows only the rows whose link field holds the master's current ID.
    void SetMaster(TDataSet* MasterSet);
    // The row order; the table's index fields unless set.
    std::vector<std::string> OrderFields;
    TDataSet* Master() const { return MasterSet; }

    int RecordCount() const { return static_cast<int>(Rows.size()); }
    bool IsEmpty() const { return Rows.empty(); }
    int RecNo() const { return Cur; }  // 0-based, -1 when empty
    bool Bof() const { return AtBof; }
    bool Eof() const { return AtEof; }
    // Moving posts a pending edit first.
    void First();
    void Last();
    void Next();
    void Prior();
    bool MoveTo(int Row);
    bool Locate(const std::string& Field, const TValue& Value);
    // Reads the rows again, staying on the same ID when it is still there (else the first row).
    void Refresh();

    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Posts when editing; used before a command that must see every change.
    void CheckBrowseMode();
    // Asks the controls showing the data set to hand in what they hold but have not written yet (an
    // open cell editor), so the row is complete; Post and CheckBrowseMode do this first.
    void UpdateRecord();

    // Field access on the current row (or the edit buffer); names match without regard to case.
    // Reading a field that is not there, or writing outside edit/insert state, throws EDatabaseError.
    TValue Value(const std::string& Field) const;
    bool IsNull(const std::string& Field) const { return ::IsNull(Value(Field)); }
    std::string AsString(const std::string& Field) const;
    double AsFloat(const std::string& Field) const;
    std::int64_t AsInteger(const std::string& Field) const;
    TBytes AsBytes(const std::string& Field) const;
    // AsBytes when its length is at most Longest; a longer stored blob's bytes are not read, only its
    // length (a file may hold one of any length). A stored text's length before it is read counts its
    // characters, one byte each in the code page.
    TBoundedBytes AsBytesUpTo(const std::string& Field, std::uint64_t Longest) const;
    // Text is cut to the field size; an integer outside the field's range is refused, not wrapped.
    void SetValue(const std::string& Field, const TValue& NewValue);
    std::int64_t CurrentId() const;  // 0 when there is no current row

    // Row access for views, without moving the current row. Column indices follow FieldNames().
    std::vector<std::string> FieldNames() const;  // table fields, then lookup fields
    TValue RowValue(int Row, int Column) const;
    const TFieldDef* FieldDef(int Column) const;  // nullptr for a lookup field

    TFieldDisplay& Display(const std::string& Field);
    const TFieldDisplay& Display(const std::string& Field) const;

    // A read-only field showing ResultField of the LookupSet row whose ID equals KeyField.
    void AddLookupField(const std::string& Name, const std::string& KeyField, TDataSet* LookupSet,
                        const std::string& ResultField);

    THook BeforeInsert, BeforeEdit, BeforeDelete, AfterInsert, OnNewRecord;

signals:
    void RowsReset();
    void CurrentChanged(int Row);
    void RowChanged(int Row);
    void StateChanged();
    void UpdatingRecord();  // see UpdateRecord

private:
    struct TLookup {
        std::string Name, KeyField, ResultField;
        TDataSet* Source;
    };

    int ColumnOf(const std::string& Field) const;  // table field index, -1 when absent
    const TLookup* LookupOf(const std::string& Field) const;
    TValue BlobOf(std::int64_t Id, int Column) const;
    TValue LookupValue(const TLookup& Lookup, int Row) const;
    std::int64_t RowId(int Row) const;
    void Load(std::int64_t KeepId);
    std::string SelectColumns() const;
    // The stored row as Load reads it (blob fields empty); empty when it is gone.
    std::vector<TValue> ReadRow(std::int64_t Id) const;
    // The row a statement of SelectColumns stands on, each text no longer than its field takes.
    std::vector<TValue> CachedRow(const TStatement& Selected) const;
    bool BelongsHere(const std::vector<TValue>& Row) const;
    bool OrderedBefore(const std::vector<TValue>& A, const std::vector<TValue>& B) const;
    // Puts a posted row where a reload would show it, without reading the others again; -1 when it
    // does not belong to the current master row.
    int PlaceRow(std::vector<TValue> Row);
    void ShowRows(int Current, bool CurrentIdChanged);
    void RequireRoomForNewId() const;
    void SetCurrent(int Row);
    void SetState(TDataSetState State);
    void MasterMoved();
    void RequireCurrent(const char* What) const;

    const TTableDef& TableDef;
    TDatabase* Db = nullptr;
    TDataSet* MasterSet = nullptr;
    std::vector<TDataSet*> Details;
    int LinkColumn = -1;
    std::vector<std::vector<TValue>> Rows;
    int Cur = -1;
    bool AtBof = true, AtEof = true;
    bool UpdatingRecordNow = false;  // a control handing in its value may move the data set
    TDataSetState CurState = TDataSetState::Inactive;
    std::vector<TValue> Buffer;
    std::vector<bool> Modified;
    std::vector<TLookup> Lookups;
    std::map<std::string, TFieldDisplay> Displays;
};
