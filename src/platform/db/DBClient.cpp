#include "DBClient.h"

#include "Files.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace corvix {

struct TCdsRecord {
    int Id = 0;
    QVector<QVariant> Values;
    QVector<QVariant> Original;  // the values before the logged change (modified, deleted)
    TUpdateStatus Status = usUnmodified;
};

// The records of a table, shared by the cursors cloned from it. Records are in their natural
// (insertion) order; deleted ones stay while their delete is logged.
struct TCdsStore {
    std::vector<std::unique_ptr<TCdsRecord>> Records;
    int NextId = 1;
    int Lcid = 0;
    QList<TClientDataSet*> Cursors;

    TCdsRecord* Add(QVector<QVariant> values, TUpdateStatus status, int at = -1)
    {
        auto record = std::make_unique<TCdsRecord>();
        record->Id = NextId++;
        record->Values = std::move(values);
        record->Status = status;
        TCdsRecord* raw = record.get();
        if (at < 0 || at >= static_cast<int>(Records.size()))
            Records.push_back(std::move(record));
        else
            Records.insert(Records.begin() + at, std::move(record));
        return raw;
    }
    int IndexOf(const TCdsRecord* record) const
    {
        for (size_t i = 0; i < Records.size(); ++i)
            if (Records[i].get() == record)
                return static_cast<int>(i);
        return -1;
    }
    void Erase(const TCdsRecord* record)
    {
        const int index = IndexOf(record);
        if (index >= 0)
            Records.erase(Records.begin() + index);
    }
};

namespace {

QString Msg(const char* text)
{
    return QString::fromLatin1(text);
}

bool IsXmlFileName(const QString& fileName)
{
    return QFileInfo(fileName).suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0;
}

bool IsTextType(const QVariant& v)
{
    return v.typeId() == QMetaType::QString;
}

// -1, 0 or 1 as x is below, equal to or above y.
template <typename T>
int Order(const T& x, const T& y)
{
    return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

TClientDataSet::TClientDataSet(TComponent* owner) : TDataSet(owner)
{
    SetBookmarkSize(sizeof(int));
}

// Closing saves to FileName as a close does; a failing save cannot be reported from here, so the
// dataset then closes without it.
TClientDataSet::~TClientDataSet()
{
    try {
        Close();
    } catch (...) {
        saveOnClose_ = false;
        try {
            Close();
        } catch (...) {
        }
    }
    DetachStore();
}

// ---- comparisons ------------------------------------------------------------------------------

int TClientDataSet::CompareFieldValues(const QVariant& a, const QVariant& b, bool caseInsensitive)
{
    const bool nullA = a.isNull();
    const bool nullB = b.isNull();
    if (nullA || nullB)
        return nullA == nullB ? 0 : (nullA ? -1 : 1);
    if (IsTextType(a) || IsTextType(b)) {
        const QString x = a.toString();
        const QString y = b.toString();
        const int folded = x.compare(y, Qt::CaseInsensitive);
        if (folded != 0 || caseInsensitive)
            return Order(folded, 0);
        // Equal but for case: lower case first.
        return Order(y.compare(x), 0);
    }
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return Order(a.toByteArray().compare(b.toByteArray()), 0);
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool)
        return int(a.toBool()) - int(b.toBool());
    const int currencyType = qMetaTypeId<Currency>();
    if (a.typeId() == currencyType && b.typeId() == currencyType)
        return Order(a.value<Currency>().Value, b.value<Currency>().Value);
    const int bcdType = qMetaTypeId<TBcd>();
    if (a.typeId() == bcdType && b.typeId() == bcdType)
        return Order(a.value<TBcd>(), b.value<TBcd>());
    if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double ||
        a.typeId() == QMetaType::Float || b.typeId() == QMetaType::Float ||
        a.typeId() == currencyType || b.typeId() == currencyType || a.typeId() == bcdType ||
        b.typeId() == bcdType)
        return Order(a.toDouble(), b.toDouble());
    return Order(a.toLongLong(), b.toLongLong());
}

int TClientDataSet::CompareKeys(const TIndexSpec& ix, const QVector<QVariant>& a, const QVector<QVariant>& b,
                                int count)
{
    const int n = qMin(count, static_cast<int>(ix.Slots.size()));
    for (int i = 0; i < n; ++i) {
        const int slot = ix.Slots[i];
        int c = CompareFieldValues(a.value(slot), b.value(slot), ix.CaseInsensitive[i]);
        if (ix.Descending[i])
            c = -c;
        if (c != 0)
            return c;
    }
    return 0;
}

TClientDataSet::TIndexSpec TClientDataSet::SpecOf(const QString& fields, TIndexOptions options,
                                                 const QString& descFields, const QString& caseInsFields) const
{
    TIndexSpec ix;
    const QStringList desc = SplitFieldNames(descFields);
    const QStringList caseIns = SplitFieldNames(caseInsFields);
    auto listed = [](const QStringList& list, const QString& name) {
        return list.contains(name, Qt::CaseInsensitive);
    };
    for (const QString& name : SplitFieldNames(fields)) {
        const int index = const_cast<TClientDataSet*>(this)->FieldDefs().IndexOf(name);
        if (index < 0)
            DatabaseError(DbMessage(dbmsg::SFieldNotFound).arg(name), this);
        ix.Slots << const_cast<TClientDataSet*>(this)->FieldDefs().Items(index)->FieldNo - 1;
        ix.Descending << (options.testFlag(ixDescending) || listed(desc, name));
        ix.CaseInsensitive << (options.testFlag(ixCaseInsensitive) || listed(caseIns, name));
    }
    return ix;
}

TClientDataSet::TIndexSpec TClientDataSet::SpecOf(const TIndexDef& def) const
{
    return SpecOf(def.Fields, def.Options, def.DescFields, def.CaseInsFields);
}

TClientDataSet::TIndexSpec TClientDataSet::CurrentSpec() const
{
    if (!indexFieldNames_.isEmpty())
        return SpecOf(indexFieldNames_, {}, {}, {});
    if (!indexName_.isEmpty()) {
        auto& defs = const_cast<TClientDataSet*>(this)->IndexDefs();
        const int i = defs.IndexOf(indexName_);
        if (i < 0)
            DatabaseError(DbMessage(dbmsg::SIndexNotFound).arg(indexName_), this);
        return SpecOf(*defs.Items(i));
    }
    return {};
}

// ---- key checks -------------------------------------------------------------------------------

void TClientDataSet::CheckKeyViolation(const QVector<QVariant>& values, const TCdsRecord* self) const
{
    auto& defs = const_cast<TClientDataSet*>(this)->IndexDefs();
    for (int i = 0; i < defs.Count(); ++i) {
        const TIndexDef* def = defs.Items(i);
        if (!(def->Options & (ixPrimary | ixUnique)))
            continue;
        const TIndexSpec ix = SpecOf(*def);
        for (const auto& record : store_->Records) {
            if (record.get() == self || record->Status == usDeleted)
                continue;
            if (CompareKeys(ix, values, record->Values, ix.Slots.size()) == 0)
                DatabaseError(DbMessage(dbmsg::SKeyViolation), this);
        }
    }
}

void TClientDataSet::CheckUniqueIndex(const TIndexSpec& ix) const
{
    std::vector<const TCdsRecord*> records;
    for (const auto& record : store_->Records)
        if (record->Status != usDeleted)
            records.push_back(record.get());
    std::stable_sort(records.begin(), records.end(), [&ix](const TCdsRecord* a, const TCdsRecord* b) {
        return CompareKeys(ix, a->Values, b->Values, ix.Slots.size()) < 0;
    });
    for (size_t i = 1; i < records.size(); ++i)
        if (CompareKeys(ix, records[i - 1]->Values, records[i]->Values, ix.Slots.size()) == 0)
            DatabaseError(DbMessage(dbmsg::SKeyViolation), this);
}

// ---- the view ---------------------------------------------------------------------------------

bool TClientDataSet::InRange(const TCdsRecord* record) const
{
    if (!rangeActive_)
        return true;
    return CompareKeys(index_, record->Values, rangeStart_, rangeStartCount_) >= 0 &&
           CompareKeys(index_, record->Values, rangeEnd_, rangeEndCount_) <= 0;
}

void TClientDataSet::RebuildView()
{
    view_.clear();
    if (!store_)
        return;
    for (const auto& record : store_->Records)
        if (record->Status != usDeleted && InRange(record.get()))
            view_.push_back(record.get());
    if (!index_.Slots.isEmpty())
        std::stable_sort(view_.begin(), view_.end(), [this](const TCdsRecord* a, const TCdsRecord* b) {
            return CompareKeys(index_, a->Values, b->Values, index_.Slots.size()) < 0;
        });
}

// Puts a record (new or changed) where the current order wants it; without an index, at the
// natural position given.
void TClientDataSet::PlaceInView(TCdsRecord* record, int naturalPosition)
{
    view_.erase(std::remove(view_.begin(), view_.end(), record), view_.end());
    if (record->Status == usDeleted || !InRange(record))
        return;
    if (index_.Slots.isEmpty()) {
        const int at = naturalPosition < 0 || naturalPosition > static_cast<int>(view_.size())
                           ? static_cast<int>(view_.size()) : naturalPosition;
        view_.insert(view_.begin() + at, record);
        return;
    }
    const auto at = std::upper_bound(view_.begin(), view_.end(), record, [this](const TCdsRecord* a, const TCdsRecord* b) {
        return CompareKeys(index_, a->Values, b->Values, index_.Slots.size()) < 0;
    });
    view_.insert(at, record);
}

int TClientDataSet::ViewIndexOf(int id) const
{
    for (size_t i = 0; i < view_.size(); ++i)
        if (view_[i]->Id == id)
            return static_cast<int>(i);
    return -1;
}

// Puts the cursor on the record with the id; without it in the view, keeps the position.
void TClientDataSet::SetCursorToId(int id)
{
    const int at = ViewIndexOf(id);
    cursor_ = at >= 0 ? at : qMin(cursor_, static_cast<int>(view_.size()));
}

bool TClientDataSet::Accepts(const TCdsRecord* record) const
{
    auto* self = const_cast<TClientDataSet*>(this);
    if (!self->HasFilter())
        return true;
    TRecBuf buffer;
    buffer.Data = record->Values;
    buffer.Data.resize(self->GetRecordSize());
    buffer.Calc.resize(CalcFieldsSize());
    buffer.Bookmark = IdBookmark(record->Id);
    self->GetCalcFields(&buffer);
    return self->FilterRecord(&buffer);
}

// Rebuilds the view and resyncs on the record with the id (or the nearest one).
void TClientDataSet::ReloadCursor(int keepId)
{
    RebuildView();
    SetCursorToId(keepId);
    if (Active())
        Resync({});
}

// The records changed through another cursor: the view may hold records that are gone, so the
// current record is known by the active buffer's bookmark.
void TClientDataSet::StoreChanged()
{
    const int id = Active() && !IsEmpty() && ActiveBuffer() ? BookmarkId(ActiveBuffer()->Bookmark) : -1;
    RebuildView();
    SetCursorToId(id);
}

void TClientDataSet::NotifyOthers()
{
    if (!store_)
        return;
    for (TClientDataSet* cursor : store_->Cursors)
        if (cursor != this)
            cursor->StoreChanged();
}

void TClientDataSet::GotoViewIndex(int index)
{
    CheckBrowseMode();
    DoBeforeScroll();
    cursor_ = index;
    Resync(TResyncModes(TResyncMode::rmExact) | TResyncMode::rmCenter);
    DoAfterScroll();
}

// ---- record source ----------------------------------------------------------------------------

TGetResult TClientDataSet::GetRecord(TRecordBuffer buffer, TGetMode mode, bool)
{
    return GetListRecord(cursor_, static_cast<int>(view_.size()), mode, buffer, [this](int i, TRecordBuffer b) {
        b->Data = view_[i]->Values;
        b->Bookmark = IdBookmark(view_[i]->Id);
    });
}

void TClientDataSet::InternalFirst()
{
    cursor_ = -1;
}

void TClientDataSet::InternalLast()
{
    cursor_ = static_cast<int>(view_.size());
}

void TClientDataSet::InternalGotoBookmark(const TBookmark& bookmark)
{
    const int index = ViewIndexOf(BookmarkId(bookmark));
    if (index < 0)
        DatabaseError(DbMessage(dbmsg::SBookmarkNotFound), this);
    cursor_ = index;
}

bool TClientDataSet::BookmarkValid(const TBookmark& bookmark)
{
    return open_ && ViewIndexOf(BookmarkId(bookmark)) >= 0;
}

int TClientDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? -1 : 1);
    return Order(ViewIndexOf(BookmarkId(a)), ViewIndexOf(BookmarkId(b)));
}

int TClientDataSet::RecordCount() const
{
    if (!open_)
        return 0;
    auto* self = const_cast<TClientDataSet*>(this);
    if (!self->HasFilter())
        return static_cast<int>(view_.size());
    return static_cast<int>(std::count_if(view_.begin(), view_.end(), [this](const TCdsRecord* r) { return Accepts(r); }));
}

int TClientDataSet::RecNo() const
{
    if (!open_ || IsEmpty() || !ActiveBuffer())
        return -1;
    if (State() == dsInsert)
        return -1;
    const int index = ViewIndexOf(BookmarkId(ActiveBuffer()->Bookmark));
    return index < 0 ? -1 : index + 1;
}

void TClientDataSet::DoSetRecNo(int value)
{
    if (value < 1 || value > static_cast<int>(view_.size()))
        return;
    GotoViewIndex(value - 1);
}

// ---- open and close ---------------------------------------------------------------------------

TDataSetProvider* TClientDataSet::Provider() const
{
    if (provider_)
        return provider_;
    if (!providerName_.isEmpty() && Owner())
        return qobject_cast<TDataSetProvider*>(Owner()->FindComponent(providerName_));
    return nullptr;
}

void TClientDataSet::InternalOpen()
{
    if (!store_) {
        if (TDataSetProvider* provider = Provider())
            ApplyPacket(provider->GetPacket());
        else if (!fileName_.isEmpty() && QFile::exists(fileName_))
            ApplyPacket(ReadDataPacket(ReadFileBytes(fileName_)));
        else
            DatabaseError(DbMessage(dbmsg::SMissingDataPacket), this);
    }
    if (FieldCount() == 0)
        CreateFields();
    BindFields(true);
    index_ = CurrentSpec();
    open_ = true;
    RebuildView();
    cursor_ = -1;
}

void TClientDataSet::InternalClose()
{
    BindFields(false);
    if (DefaultFields())
        DestroyFields();
    open_ = false;
    view_.clear();
    cursor_ = -1;
    rangeActive_ = false;
    DetachStore();
}

void TClientDataSet::DetachStore()
{
    if (store_)
        store_->Cursors.removeAll(this);
    store_.reset();
}

bool TClientDataSet::WantsSaveOnClose() const
{
    return !fileName_.isEmpty() && store_ && (ChangeCount() > 0 || !QFile::exists(fileName_));
}

void TClientDataSet::DoSaveOnClose()
{
    if (WantsSaveOnClose())
        SaveToFile(fileName_);
}

// Closing saves first, so that a failing save leaves the dataset open with its data.
void TClientDataSet::DoSetActive(bool value)
{
    if (!value && Active() && saveOnClose_)
        DoSaveOnClose();
    TDataSet::DoSetActive(value);
}

void TClientDataSet::CreateDataSet()
{
    CheckInactive();
    if (FieldDefs().Count() == 0 && FieldCount() > 0)
        InitFieldDefsFromFields();
    if (FieldDefs().Count() == 0)
        DatabaseError(QStringLiteral("Field definitions missing"), this);
    DetachStore();
    store_ = std::make_shared<TCdsStore>();
    store_->Cursors << this;
    try {
        Open();
    } catch (...) {
        DetachStore();
        throw;
    }
}

void TClientDataSet::EmptyDataSet()
{
    CheckActive();
    CheckBrowseMode();
    std::vector<std::unique_ptr<TCdsRecord>> kept;
    for (auto& record : store_->Records) {
        if (!logChanges_ || record->Status == usInserted)
            continue;
        if (record->Status == usUnmodified)
            record->Original = record->Values;
        record->Status = usDeleted;
        kept.push_back(std::move(record));
    }
    store_->Records = std::move(kept);
    RebuildView();
    cursor_ = -1;
    NotifyOthers();
    First();
}

// ---- packets ----------------------------------------------------------------------------------

TDataPacket TClientDataSet::GetPacket() const
{
    auto* self = const_cast<TClientDataSet*>(this);
    TDataPacket packet;
    TFieldDefs& defs = self->FieldDefs();
    for (int i = 0; i < defs.Count(); ++i) {
        const TFieldDef* def = defs.Items(i);
        packet.Fields << TPacketField{def->Name, def->DataType, def->Size, def->Precision, def->Attributes};
    }
    TIndexDefs& indexes = self->IndexDefs();
    for (int i = 0; i < indexes.Count(); ++i) {
        const TIndexDef* def = indexes.Items(i);
        packet.Indexes << TPacketIndex{def->Name, def->Fields, def->Options, def->DescFields, def->CaseInsFields};
    }
    if (!store_)
        return packet;
    packet.Lcid = store_->Lcid;
    for (const auto& record : store_->Records) {
        switch (record->Status) {
        case usUnmodified: packet.Rows.push_back({record->Values, prsUnmodified, -1}); break;
        case usInserted: packet.Rows.push_back({record->Values, prsInserted, -1}); break;
        case usDeleted: packet.Rows.push_back({record->Original, prsDeleted, -1}); break;
        case usModified:
            packet.Rows.push_back({record->Original, prsOriginal, -1});
            packet.Rows.push_back({record->Values, prsModified, static_cast<int>(packet.Rows.size()) - 1});
            break;
        }
    }
    for (TPacketRow& row : packet.Rows)
        row.Values.resize(packet.Fields.size());
    return packet;
}

// Replaces definitions and records by the packet's; nothing changes until the packet is whole.
void TClientDataSet::ApplyPacket(const TDataPacket& packet)
{
    auto store = std::make_shared<TCdsStore>();
    store->Lcid = packet.Lcid;
    std::vector<bool> isOriginalOf(packet.Rows.size(), false);
    for (const TPacketRow& row : packet.Rows)
        if (row.OriginalRow >= 0 && row.OriginalRow < static_cast<int>(packet.Rows.size()))
            isOriginalOf[row.OriginalRow] = true;
    for (size_t i = 0; i < packet.Rows.size(); ++i) {
        const TPacketRow& row = packet.Rows[i];
        QVector<QVariant> values = row.Values;
        values.resize(packet.Fields.size());
        if (row.State & prsDeleted) {
            TCdsRecord* record = store->Add(values, usDeleted);
            record->Original = values;
        } else if (row.State & prsInserted) {
            store->Add(values, usInserted);
        } else if (row.State & prsModified) {
            TCdsRecord* record = store->Add(values, usModified);
            record->Original = row.OriginalRow >= 0 ? packet.Rows[row.OriginalRow].Values : values;
            record->Original.resize(packet.Fields.size());
        } else if (!((row.State & prsOriginal) && isOriginalOf[i])) {
            store->Add(values, usUnmodified);
        }
    }
    FieldDefs().Clear();
    for (const TPacketField& field : packet.Fields) {
        TFieldDef* def = FieldDefs().Add(field.Name, field.DataType, field.Size);
        def->Precision = field.Precision;
        def->Attributes = field.Attributes;
    }
    FieldDefs().SetUpdated(true);
    IndexDefs().Clear();
    for (const TPacketIndex& index : packet.Indexes) {
        TIndexDef* def = IndexDefs().Add(index.Name, index.Fields, index.Options);
        def->DescFields = index.DescFields;
        def->CaseInsFields = index.CaseInsFields;
    }
    DetachStore();
    store_ = std::move(store);
    store_->Cursors << this;
}

void TClientDataSet::LoadPacket(const TDataPacket& packet)
{
    const bool wasActive = Active();
    if (wasActive) {
        const bool saved = saveOnClose_;
        saveOnClose_ = false;
        Close();
        saveOnClose_ = saved;
    }
    ApplyPacket(packet);
    Open();
}

void TClientDataSet::SetData(const QByteArray& bytes)
{
    LoadPacket(ReadDataPacket(bytes));
}

QByteArray TClientDataSet::XMLData() const
{
    return WriteXmlPacket(GetPacket());
}

void TClientDataSet::LoadFromFile(const QString& fileName)
{
    const QString name = fileName.isEmpty() ? fileName_ : fileName;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        DatabaseError(DbMessage(dbmsg::SCannotOpenFile).arg(name, file.errorString()), this);
    const QByteArray bytes = file.readAll();
    LoadPacket(ReadDataPacket(bytes));
}

void TClientDataSet::SaveToFile(const QString& fileName)
{
    const QString name = fileName.isEmpty() ? fileName_ : fileName;
    SaveToFile(name, IsXmlFileName(name) ? dfXMLUTF8 : dfBinary);
}

void TClientDataSet::SaveToFile(const QString& fileName, TDataPacketFormat format)
{
    const QString name = fileName.isEmpty() ? fileName_ : fileName;
    if (Active())
        CheckBrowseMode();
    const TDataPacket packet = GetPacket();
    WriteFileAtomic(name, format == dfBinary ? WriteBinaryPacket(packet) : WriteXmlPacket(packet));
}

// ---- editing ----------------------------------------------------------------------------------

void TClientDataSet::InternalPost()
{
    if (!store_)
        DatabaseError(DbMessage(dbmsg::SDataSetClosed), this);
    TRecordBuffer buffer = ActiveBuffer();
    QVector<QVariant> values = buffer->Data;
    values.resize(FieldDefs().Count());
    if (State() == dsEdit) {
        const int index = ViewIndexOf(BookmarkId(buffer->Bookmark));
        if (index < 0)
            DatabaseError(DbMessage(dbmsg::SRecordNotFound), this);
        TCdsRecord* record = view_[index];
        CheckKeyViolation(values, record);
        if (logChanges_ && record->Status == usUnmodified) {
            record->Original = record->Values;
            record->Status = usModified;
        }
        record->Values = values;
        PlaceInView(record, ViewIndexOf(record->Id));
        SetCursorToId(record->Id);
    } else {
        InternalAddRecord(buffer, GetBookmarkFlag(buffer) == bfEOF);
        return;
    }
    NotifyOthers();
}

void TClientDataSet::InternalAddRecord(TRecordBuffer buffer, bool append)
{
    QVector<QVariant> values = buffer->Data;
    values.resize(FieldDefs().Count());
    CheckKeyViolation(values, nullptr);
    const int count = static_cast<int>(view_.size());
    const bool atEnd = append || cursor_ < 0 || cursor_ >= count;
    const int viewAt = atEnd ? (cursor_ < 0 && !append ? 0 : count) : cursor_;
    const int storeAt = viewAt < count ? store_->IndexOf(view_[viewAt]) : -1;
    TCdsRecord* record = store_->Add(values, logChanges_ ? usInserted : usUnmodified, storeAt);
    PlaceInView(record, viewAt);
    SetCursorToId(record->Id);
    NotifyOthers();
}

void TClientDataSet::InternalDelete()
{
    TCdsRecord* record = view_.at(cursor_);
    view_.erase(view_.begin() + cursor_);
    if (logChanges_ && record->Status != usInserted) {
        if (record->Status == usUnmodified)
            record->Original = record->Values;
        record->Status = usDeleted;
    } else {
        store_->Erase(record);
    }
    NotifyOthers();
}

void TClientDataSet::InternalRefresh()
{
    StoreChanged();
}

// ---- indexes ----------------------------------------------------------------------------------

void TClientDataSet::ApplyIndex(const QString& indexName, const QString& fieldNames)
{
    const QString oldName = indexName_;
    const QString oldFields = indexFieldNames_;
    indexName_ = indexName;
    indexFieldNames_ = fieldNames;
    if (!open_)
        return;
    CheckBrowseMode();
    try {
        index_ = CurrentSpec();
    } catch (...) {
        indexName_ = oldName;
        indexFieldNames_ = oldFields;
        throw;
    }
    rangeActive_ = false;
    const int id = cursor_ >= 0 && cursor_ < static_cast<int>(view_.size()) && !IsEmpty()
                       ? BookmarkId(ActiveBuffer()->Bookmark) : -1;
    ReloadCursor(id);
}

void TClientDataSet::SetIndexName(const QString& value)
{
    ApplyIndex(value, {});
}

void TClientDataSet::SetIndexFieldNames(const QString& value)
{
    ApplyIndex({}, value);
}

void TClientDataSet::AddIndex(const QString& name, const QString& fields, TIndexOptions options,
                              const QString& descFields, const QString& caseInsFields)
{
    if (IndexDefs().IndexOf(name) >= 0)
        DatabaseError(QStringLiteral("Index '%1' already exists").arg(name), this);
    if (store_) {
        const TIndexSpec ix = SpecOf(fields, options, descFields, caseInsFields);
        if (options & (ixPrimary | ixUnique))
            CheckUniqueIndex(ix);
    }
    TIndexDef* def = IndexDefs().Add(name, fields, options);
    def->DescFields = descFields;
    def->CaseInsFields = caseInsFields;
}

void TClientDataSet::DeleteIndex(const QString& name)
{
    const int index = IndexDefs().IndexOf(name);
    if (index < 0)
        DatabaseError(DbMessage(dbmsg::SIndexNotFound).arg(name), this);
    if (indexName_.compare(name, Qt::CaseInsensitive) == 0)
        SetIndexName({});
    IndexDefs().Delete(index);
}

QStringList TClientDataSet::GetIndexNames() const
{
    QStringList names;
    auto& defs = const_cast<TClientDataSet*>(this)->IndexDefs();
    for (int i = 0; i < defs.Count(); ++i)
        names << defs.Items(i)->Name;
    return names;
}

TField* TClientDataSet::IndexFields(int index) const
{
    const int slot = index_.Slots.value(index, -1);
    return slot < 0 ? nullptr : Fields().FieldByNumber(slot + 1);
}

QVector<QVariant> TClientDataSet::KeyRecord(const QVariantList& values) const
{
    if (index_.Slots.isEmpty())
        DatabaseError(DbMessage(dbmsg::SNoIndexFields), this);
    QVector<QVariant> key(const_cast<TClientDataSet*>(this)->FieldDefs().Count());
    for (int i = 0; i < values.size() && i < index_.Slots.size(); ++i) {
        QVariant value = values[i];
        // Compare numbers as numbers and texts as texts, whatever the caller passed.
        if (TField* field = Fields().FieldByNumber(index_.Slots[i] + 1);
            field && !value.isNull() && value.typeId() == QMetaType::QString && !IsStringType(field->DataType()))
            value = value.toDouble();
        key[index_.Slots[i]] = value;
    }
    return key;
}

int TClientDataSet::KeyCount(const QVariantList& values) const
{
    return qMin(static_cast<int>(values.size()), static_cast<int>(index_.Slots.size()));
}

// The first record of the view whose first `count` index fields are not below the key's.
std::vector<TCdsRecord*>::const_iterator TClientDataSet::LowerBound(const QVector<QVariant>& key, int count) const
{
    return std::lower_bound(view_.begin(), view_.end(), key, [this, count](const TCdsRecord* r, const QVector<QVariant>& k) {
        return CompareKeys(index_, r->Values, k, count) < 0;
    });
}

bool TClientDataSet::FindKey(const QVariantList& values)
{
    CheckBrowseMode();
    const QVector<QVariant> key = KeyRecord(values);
    const int n = KeyCount(values);
    for (auto it = LowerBound(key, n); it != view_.end() && CompareKeys(index_, (*it)->Values, key, n) == 0; ++it) {
        if (Accepts(*it)) {
            GotoViewIndex(static_cast<int>(it - view_.begin()));
            return true;
        }
    }
    return false;
}

void TClientDataSet::FindNearest(const QVariantList& values)
{
    CheckBrowseMode();
    const auto it = LowerBound(KeyRecord(values), KeyCount(values));
    GotoViewIndex(it == view_.end() ? static_cast<int>(view_.size()) - 1 : static_cast<int>(it - view_.begin()));
}

void TClientDataSet::SetRange(const QVariantList& startValues, const QVariantList& endValues)
{
    CheckBrowseMode();
    rangeStart_ = KeyRecord(startValues);
    rangeEnd_ = KeyRecord(endValues);
    rangeStartCount_ = KeyCount(startValues);
    rangeEndCount_ = KeyCount(endValues);
    rangeActive_ = true;
    RebuildView();
    First();
}

void TClientDataSet::CancelRange()
{
    if (!rangeActive_)
        return;
    CheckBrowseMode();
    rangeActive_ = false;
    RebuildView();
    First();
}

// ---- change log -------------------------------------------------------------------------------

int TClientDataSet::ChangeCount() const
{
    if (!store_)
        return 0;
    return static_cast<int>(std::count_if(store_->Records.begin(), store_->Records.end(),
                                          [](const auto& r) { return r->Status != usUnmodified; }));
}

TUpdateStatus TClientDataSet::UpdateStatus() const
{
    if (!open_ || IsEmpty() || State() == dsInsert)
        return State() == dsInsert ? usInserted : usUnmodified;
    const int index = ViewIndexOf(BookmarkId(ActiveBuffer()->Bookmark));
    return index < 0 ? usUnmodified : view_[index]->Status;
}

void TClientDataSet::MergeChangeLog()
{
    if (!store_)
        return;
    CheckBrowseMode();
    auto& records = store_->Records;
    records.erase(std::remove_if(records.begin(), records.end(), [](const auto& r) { return r->Status == usDeleted; }),
                  records.end());
    for (auto& record : records) {
        record->Status = usUnmodified;
        record->Original.clear();
    }
}

void TClientDataSet::CancelUpdates()
{
    if (!store_)
        return;
    CheckBrowseMode();
    auto& records = store_->Records;
    records.erase(std::remove_if(records.begin(), records.end(), [](const auto& r) { return r->Status == usInserted; }),
                  records.end());
    for (auto& record : records) {
        if (record->Status == usModified || record->Status == usDeleted)
            record->Values = record->Original;
        record->Status = usUnmodified;
        record->Original.clear();
    }
    for (TClientDataSet* cursor : store_->Cursors)
        cursor->StoreChanged();
    if (Active())
        Resync({});
}

// ---- provider ---------------------------------------------------------------------------------

TDelta TClientDataSet::BuildDelta(std::vector<TCdsRecord*>& records) const
{
    TDelta delta;
    delta.Fields = GetPacket().Fields;
    for (const auto& record : store_->Records) {
        if (record->Status == usUnmodified)
            continue;
        TDeltaRecord change;
        change.Status = record->Status;
        change.OldValues = record->Status == usInserted ? QVector<QVariant>(delta.Fields.size()) : record->Original;
        change.NewValues = record->Status == usDeleted ? QVector<QVariant>(delta.Fields.size()) : record->Values;
        delta.Records.push_back(std::move(change));
        records.push_back(record.get());
    }
    return delta;
}

int TClientDataSet::ApplyUpdates(int maxErrors)
{
    CheckActive();
    CheckBrowseMode();
    TDataSetProvider* provider = Provider();
    if (!provider)
        DatabaseError(DbMessage(dbmsg::SMissingDataPacket), this);
    std::vector<TCdsRecord*> records;
    const TDelta delta = BuildDelta(records);
    QList<int> applied;
    const int errors = provider->ApplyUpdates(delta, maxErrors, applied);
    for (int index : applied) {
        TCdsRecord* record = records[index];
        if (record->Status == usDeleted) {
            store_->Erase(record);
        } else {
            record->Status = usUnmodified;
            record->Original.clear();
        }
    }
    for (TClientDataSet* cursor : store_->Cursors)
        cursor->StoreChanged();
    Resync({});
    return errors;
}

// ---- clones -----------------------------------------------------------------------------------

void TClientDataSet::CloneCursor(TClientDataSet* source, bool reset, bool keepSettings)
{
    if (!source || !source->store_ || !source->Active())
        DatabaseError(DbMessage(dbmsg::SDataSetClosed), source);
    Close();
    FieldDefs().Assign(source->FieldDefs());
    IndexDefs().Assign(source->IndexDefs());
    if (!keepSettings && !reset) {
        indexName_ = source->indexName_;
        indexFieldNames_ = source->indexFieldNames_;
        SetFilter(source->Filter());
        SetFilterOptions(source->FilterOptions());
        SetFiltered(source->Filtered());
    } else if (reset) {
        indexName_.clear();
        indexFieldNames_.clear();
        SetFilter({});
        SetFiltered(false);
    }
    DetachStore();
    store_ = source->store_;
    store_->Cursors << this;
    try {
        Open();
    } catch (...) {
        DetachStore();
        throw;
    }
    if (!reset && !keepSettings && source->rangeActive_) {
        rangeStart_ = source->rangeStart_;
        rangeEnd_ = source->rangeEnd_;
        rangeStartCount_ = source->rangeStartCount_;
        rangeEndCount_ = source->rangeEndCount_;
        rangeActive_ = true;
        RebuildView();
        First();
    }
}

}  // namespace corvix
