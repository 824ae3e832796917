/*
 * Keeps rows in a vector, each tagged with an id from a counter that only grows, and hands the
 * dataset base bookmarks that carry that id, so a bookmark finds its row by searching for the id
 * and still finds it after inserts and deletes shift rows. A cursor index, -1 before the first row
 * and rows.size() past the last, is what GetRecord steps from and what posting, deleting and going
 * to a bookmark act on. Field definitions are rebuilt from defs on each open. TLogLink and
 * LogEvents turn link calls and notify events into strings, so tests can compare their order.
 */
#pragma once

// A small in-memory dataset that drives the dataset protocol in the tests.

#include "db/DataSet.h"
#include "db/DataSource.h"

#include <QStringList>
#include <tuple>
#include <vector>

namespace corvix::test {

// One field as InternalInitFieldDefs passes it to FieldDefs().Add on open; size and required go
// through unchanged.
struct MemFieldDef {
    QString name;
    TFieldType type;
    int size = 0;
    bool required = false;
};

class TMemDataSet : public TDataSet {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TMemDataSet(corvix::TComponent* owner = nullptr) : TDataSet(owner)
    {
        // Each bookmark here holds one row id, an int.
        SetBookmarkSize(sizeof(int));
    }
    // Closing here, while the object is still a TMemDataSet, lets InternalClose unbind and destroy
    // default fields; from the base destructor the virtual calls would no longer reach these
    // overrides.
    ~TMemDataSet() override { Close(); }

    // id is the row's identity for bookmarks, independent of its position; values are in field
    // order.
    struct Row {
        int id;
        QVector<QVariant> values;
    };
    // Tests fill this before Open, through AddRow, so that ids stay unique.
    std::vector<Row> rows;
    QList<MemFieldDef> defs;
    // Read by GetCanModify.
    bool readOnly = false;
    // What InternalInsert saw in the new buffer.
    TBookmarkFlag insertFlag = bfCurrent;
    // Together with insertFlag, it is recorded by InternalInsert from the new buffer.
    TBookmark insertBookmark;
    // Counts the deParentScroll events that DataEvent has seen.
    int parentScrolls = 0;

    void AddRow(const QVariantList& values)
    {
        // Ids follow the counter: three calls give 1, 2 and 3, and a row added after deleting the
        // second gets 4, never 2 again.
        rows.push_back({nextId_++, QVector<QVariant>(values.begin(), values.end())});
    }
    QStringList Column(int index) const
    {
        // A row with fewer values than index gives an empty string, from the default QVariant that
        // value() returns.
        QStringList list;
        for (const Row& row : rows)
            list << row.values.value(index).toString();
        return list;
    }
    int RecordCount() const override { return static_cast<int>(rows.size()); }
    // A 1-based position, found by searching for the active buffer's row id. If a row is inserted
    // ahead of the record, the same record reports a number one higher.
    int RecNo() const override
    {
        // Gives -1 when there are no rows, no active buffer, or the bookmark's id has gone.
        if (IsEmpty() || !ActiveBuffer())
            return -1;
        const int index = IndexOfBookmark(ActiveBuffer()->Bookmark);
        return index < 0 ? -1 : index + 1;
    }
    bool BookmarkValid(const TBookmark& bookmark) override { return IndexOfBookmark(bookmark) >= 0; }
    // Orders by the rows' present positions, not by their ids; a bookmark whose row was deleted
    // has index -1 and sorts before every row.
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) override
    {
        const int x = IndexOfBookmark(a);
        const int y = IndexOfBookmark(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    void DataEvent(TDataEvent event, qintptr info) override
    {
        // Counts the event first and then passes it on, so the base handling is unchanged.
        if (event == deParentScroll)
            ++parentScrolls;
        TDataSet::DataEvent(event, info);
    }

protected:
    // A linear search by id; -1 when no row has it.
    int IndexOfBookmark(const TBookmark& bookmark) const
    {
        const int id = BookmarkId(bookmark);
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].id == id)
                return static_cast<int>(i);
        return -1;
    }

    void InternalInitFieldDefs() override
    {
        // Cleared and rebuilt each time, so a change to defs between Close and Open takes effect.
        FieldDefs().Clear();
        for (const MemFieldDef& def : defs)
            FieldDefs().Add(def.name, def.type, def.size, def.required);
    }
    void InternalOpen() override
    {
        InternalInitFieldDefs();
        // Fields come from the definitions just built, so this must follow InternalInitFieldDefs;
        // it runs only when no persistent fields exist.
        if (FieldCount() == 0)
            CreateFields();
        BindFields(true);
        open_ = true;
        // Starts before the first row.
        cursor_ = -1;
    }
    void InternalClose() override
    {
        BindFields(false);
        // Only default fields are destroyed; persistent fields a test made stay for the next open.
        if (DefaultFields())
            DestroyFields();
        open_ = false;
    }
    bool IsCursorOpen() const override { return open_; }
    void InternalFirst() override { cursor_ = -1; }
    // One past the last index, e.g. 3 for three rows.
    void InternalLast() override { cursor_ = static_cast<int>(rows.size()); }
    TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool) override
    {
        // GetListRecord does the stepping from the cursor over the row count; the callback fills
        // the buffer with row i's values and a bookmark holding its id.
        return GetListRecord(cursor_, static_cast<int>(rows.size()), mode, buffer, [this](int i, TRecordBuffer b) {
            b->Data = rows[i].values;
            b->Bookmark = IdBookmark(rows[i].id);
        });
    }
    void InternalGotoBookmark(const TBookmark& bookmark) override
    {
        const int index = IndexOfBookmark(bookmark);
        // A bookmark whose id no longer matches a row is reported as not found.
        if (index < 0)
            DatabaseError(QString::fromLatin1(dbmsg::SBookmarkNotFound), this);
        cursor_ = index;
    }
    void InternalInsert() override
    {
        // Keeps what the base class put into the new buffer, so tests can check the flag and
        // bookmark of an insert.
        insertFlag = GetBookmarkFlag(ActiveBuffer());
        GetBookmarkData(ActiveBuffer(), insertBookmark);
    }
    void InternalPost() override
    {
        TRecordBuffer buffer = ActiveBuffer();
        // An edit writes back over the row at the cursor.
        if (State() == dsEdit) {
            rows[cursor_].values = buffer->Data;
            return;
        }
        // A new record is appended when its buffer is flagged bfEOF or there are no rows;
        // otherwise it goes in at the cursor.
        AddRecordAt(buffer, GetBookmarkFlag(buffer) == bfEOF || rows.empty());
    }
    void InternalAddRecord(TRecordBuffer buffer, bool append) override { AddRecordAt(buffer, append); }
    // Later rows move down one place, and their bookmarks still find them by id.
    void InternalDelete() override { rows.erase(rows.begin() + cursor_); }
    bool GetCanModify() const override { return !readOnly; }
    void DoSetRecNo(int value) override
    {
        CheckBrowseMode();
        DoBeforeScroll();
        // Record numbers are 1-based: setting 3 puts the cursor at index 2, and the exact, centred
        // resync rebuilds the buffers around it between the scroll events.
        cursor_ = value - 1;
        Resync(TResyncModes(TResyncMode::rmExact) | TResyncMode::rmCenter);
        DoAfterScroll();
    }

private:
    void AddRecordAt(TRecordBuffer buffer, bool append)
    {
        // With three rows and the cursor at 1, a non-append insert lands at 1 and the old rows 1
        // and 2 move to 2 and 3. A cursor of -1 or 3 appends at 3.
        const int at =
            append || cursor_ < 0 || cursor_ >= static_cast<int>(rows.size()) ? static_cast<int>(rows.size()) : cursor_;
        rows.insert(rows.begin() + at, Row{nextId_++, buffer->Data});
        // The cursor then rests on the new row.
        cursor_ = at;
    }

    bool open_ = false;
    int cursor_ = -1;
    // Ids start at 1 and are never reused within one object.
    int nextId_ = 1;
};

// A data link that writes down what it is told.
class TLogLink : public TDataLink {
public:
    // One entry for each call the link receives, in order.
    QStringList log;

protected:
    void ActiveChanged() override { log << QStringLiteral("active:%1").arg(Active()); }
    void CheckBrowseMode() override { log << QStringLiteral("checkBrowse"); }
    void DataSetChanged() override { log << QStringLiteral("changed"); }
    void DataSetScrolled(int distance) override { log << QStringLiteral("scrolled:%1").arg(distance); }
    void EditingChanged() override { log << QStringLiteral("editing:%1").arg(Editing()); }
    void LayoutChanged() override { log << QStringLiteral("layout"); }
    void RecordChanged(TField* field) override
    {
        // A call without a field is logged as "-".
        log << QStringLiteral("record:%1").arg(field ? field->FieldName() : QStringLiteral("-"));
    }
    void UpdateData() override { log << QStringLiteral("updateData"); }
};

// Records every notify event of the dataset by name ("BeforeOpen", "AfterScroll", ...) in log.
inline void LogEvents(TDataSet& ds, QStringList& log)
{
    // Replaces any handler already set. log is captured by reference, so it must outlive any event
    // that fires; name points at a literal, which remains valid.
    auto hook = [&log](TDataSetNotifyEvent& event, const char* name) {
        event = [&log, name](TDataSet*) { log << QString::fromLatin1(name); };
    };
    hook(ds.BeforeOpen, "BeforeOpen");
    hook(ds.AfterOpen, "AfterOpen");
    hook(ds.BeforeClose, "BeforeClose");
    hook(ds.AfterClose, "AfterClose");
    hook(ds.BeforeInsert, "BeforeInsert");
    hook(ds.AfterInsert, "AfterInsert");
    hook(ds.BeforeEdit, "BeforeEdit");
    hook(ds.AfterEdit, "AfterEdit");
    hook(ds.BeforePost, "BeforePost");
    hook(ds.AfterPost, "AfterPost");
    hook(ds.BeforeCancel, "BeforeCancel");
    hook(ds.AfterCancel, "AfterCancel");
    hook(ds.BeforeDelete, "BeforeDelete");
    hook(ds.AfterDelete, "AfterDelete");
    hook(ds.BeforeRefresh, "BeforeRefresh");
    hook(ds.AfterRefresh, "AfterRefresh");
    hook(ds.BeforeScroll, "BeforeScroll");
    hook(ds.AfterScroll, "AfterScroll");
    hook(ds.OnNewRecord, "OnNewRecord");
}

}  // namespace corvix::test
