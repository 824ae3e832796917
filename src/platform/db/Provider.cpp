/*
 * Moves data between a dataset and packets. GetPacket reads the dataset's plain data fields and
 * every record into a TDataPacket, and turns the key fields into a primary index. ApplyUpdates
 * writes a TDelta's records back in one of two ways. A dataset that implements IProviderSupport,
 * with ResolveToDataSet off, gets INSERT, UPDATE and DELETE statements with "?" parameters inside
 * one transaction. Any other dataset is located with Locate and edited in place. Both paths check
 * each record against the options with CheckAllowed, pick WHERE fields through UsesInWhere, and
 * send failures to ReportError, whose raAbort answer stops or rolls back the apply.
 */
#include "Provider.h"

#include "DataSet.h"
#include "Fields.h"
#include "Formats.h"
#include "Params.h"

#include <QRegularExpression>

namespace corvix {

namespace {

// Only fields of kind fkData that have no parent field go into a packet; fields of any other kind,
// and child fields of an object field, are skipped.
bool IsDataField(const TField* field)
{
    return field->FieldKind() == fkData && !field->ParentField();
}

// The fields read the record's slots one to one, in order, and no zero date turns null: a row is
// the record's values as held (shared), which is what the fields would read one by one.
bool ReadsSlotsInOrder(const TDataSet* ds, const QList<TField*>& fields)
{
    if (ds->ZeroDateTimeIsNull())
        return false;
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fields[i]->FieldNo() != i + 1 || fields[i]->CalcOffset() >= 0)
            return false;
    return true;
}

}  // namespace

TDataSetProvider::TDataSetProvider(TComponent* owner) : TComponent(owner) {}

TDataSetProvider::~TDataSetProvider()
{
    Destroying();
}

TDataPacket TDataSetProvider::GetPacket()
{
    if (!dataSet_)
        DatabaseError(DbMessage(dbmsg::SNoDataSet), this);
    // The QPointer is read once into a raw pointer for the whole read.
    TDataSet* ds = dataSet_;
    // A dataset opened here is closed again by the Finally below. Only a dataset that was already
    // open gets its position restored.
    const bool wasActive = ds->Active();
    if (!wasActive)
        ds->Open();
    TDataPacket packet;
    QList<TField*> fields;
    for (TField* field : ds->Fields()) {
        if (!IsDataField(field))
            continue;
        // Type and size come from the field. Precision starts at zero and, like Attributes, is
        // taken from the field def of the same name when one exists.
        TPacketField pf{field->FieldName(), field->DataType(), field->Size(), 0, {}};
        if (const int index = ds->FieldDefs().IndexOf(field->FieldName()); index >= 0) {
            pf.Precision = ds->FieldDefs().Items(index)->Precision;
            pf.Attributes = ds->FieldDefs().Items(index)->Attributes;
        }
        // Required wins over the def's attributes: faRequired is set or cleared to match the
        // field.
        pf.Attributes.setFlag(faRequired, field->Required());
        packet.Fields << pf;
        // fields keeps the same order as packet.Fields, so row value i belongs to packet field i.
        fields << field;
    }
    // Every field flagged pfInKey joins one primary, unique index named DEFAULT_ORDER, with the
    // names joined by ';'. For example, ID and LINE give "ID;LINE". With no key field there is no
    // index at all.
    QStringList keyFields;
    for (TField* field : fields)
        if (field->ProviderFlags().testFlag(pfInKey))
            keyFields << field->FieldName();
    if (!keyFields.isEmpty())
        packet.Indexes << TPacketIndex{QStringLiteral("DEFAULT_ORDER"),
                                       keyFields.join(QLatin1Char(';')),
                                       TIndexOptions(ixPrimary | ixUnique),
                                       {},
                                       {}};
    // Taken before the scan because First and Next move the cursor; a dataset that was closed has
    // no position to keep.
    const TBookmark position = wasActive ? ds->Bookmark() : TBookmark();
    // Controls are enabled again by the Finally. The Finally also runs when a read throws, and it
    // closes a dataset opened here.
    ds->DisableControls();
    auto restore = Finally([&] {
        ds->EnableControls();
        if (!wasActive)
            ds->Close();
    });
    const qsizetype fieldCount = fields.size();
    const bool slotsInOrder = ReadsSlotsInOrder(ds, fields);
    for (ds->First(); !ds->Eof(); ds->Next()) {
        TPacketRow row;
        // The record buffer is shared only in browse state and only when the fields read slots in
        // order; otherwise buffer is null and each value goes through GetData.
        const TRecordBuffer buffer = slotsInOrder && ds->State() == dsBrowse ? ds->ActiveBuffer() : nullptr;
        // The buffer is copied whole only when it holds exactly one slot per packet field. For
        // example, 5 slots for 4 data fields falls back to GetData.
        if (buffer && buffer->Data.size() == fieldCount) {
            row.Values = buffer->Data;
        } else {
            row.Values.resize(fieldCount);
            for (qsizetype i = 0; i < fieldCount; ++i)
                if (!fields[i]->GetData(row.Values[i]))
                    row.Values[i] = QVariant();
        }
        packet.Rows.push_back(std::move(row));
    }
    // The old position is returned to only if the bookmark is still valid after the scan;
    // otherwise the dataset stays at its end.
    if (wasActive && !position.isEmpty() && ds->BookmarkValid(position))
        ds->GotoBookmark(position);
    return packet;
}

int TDataSetProvider::ApplyUpdates(const TDelta& delta, int maxErrors, QList<int>& applied)
{
    if (!dataSet_)
        DatabaseError(DbMessage(dbmsg::SNoDataSet), this);
    // The path is chosen by the dataset's type: one implementing IProviderSupport goes through
    // ApplySQL unless ResolveToDataSet is set, and any other is edited in place.
    if (auto* support = dynamic_cast<IProviderSupport*>(dataSet_.data()); support && !resolveToDataSet_)
        return ApplySQL(support, delta, maxErrors, applied);
    // Unlike GetPacket, a dataset opened here stays open after the apply.
    if (!dataSet_->Active())
        dataSet_->Open();
    int errors = 0;
    for (int i = 0; i < static_cast<int>(delta.Records.size()); ++i) {
        const TDeltaRecord& record = delta.Records[i];
        // Each record is applied on its own, with no transaction around the loop. A failure is
        // caught, counted and reported, and records written before it stay written.
        try {
            ApplyRecord(delta, record);
            applied << i;
        } catch (const Exception& e) {
            // A record left half edited is cancelled, so the next record's Append or Edit starts
            // from browse state.
            if (dataSet_->State() == dsEdit || dataSet_->State() == dsInsert)
                dataSet_->Cancel();
            ++errors;
            // The loop stops at the error that makes the count exceed maxErrors: maxErrors 0 stops
            // at the first failure and maxErrors 2 at the third. A negative maxErrors never stops
            // on the count, while a handler's raAbort stops at once.
            if (ReportError(record, e.Message()) || (maxErrors >= 0 && errors > maxErrors))
                break;
        }
    }
    return errors;
}

bool TDataSetProvider::ReportError(const TDeltaRecord& record, const QString& message)
{
    // OnUpdateError only informs. Only OnReconcileError decides, and with no handler set the apply
    // carries on.
    if (OnUpdateError)
        OnUpdateError(record, message);
    return OnReconcileError && OnReconcileError(record, message) == raAbort;
}

// Key fields are in the WHERE under every mode. upWhereAll adds every pfInWhere field, and
// upWhereChanged adds only pfInWhere fields whose old and new values differ at that delta index.
// For example, a pfInWhere NAME changed from "A" to "B" is used under upWhereChanged; an unchanged
// one is not.
bool TDataSetProvider::UsesInWhere(TProviderFlags flags, const TDeltaRecord& record, int index) const
{
    const bool key = flags.testFlag(pfInKey);
    switch (updateMode_) {
    case upWhereKeyOnly: return key;
    case upWhereAll: return key || flags.testFlag(pfInWhere);
    case upWhereChanged:
        return key || (flags.testFlag(pfInWhere) && record.OldValues.value(index) != record.NewValues.value(index));
    }
    // Reached only for an updateMode_ outside the three enum values.
    return false;
}

void TDataSetProvider::LocateRecord(const TDelta& delta, const TDeltaRecord& record)
{
    TDataSet* ds = dataSet_;
    QStringList names;
    QVariantList values;
    for (int i = 0; i < delta.Fields.size(); ++i) {
        // Delta fields are matched to the dataset's fields by name. A field the dataset lacks, or
        // a blob, is never used to locate a record.
        TField* field = ds->FindField(delta.Fields[i].Name);
        if (!field || field->IsBlob() || !UsesInWhere(field->ProviderFlags(), record, i))
            continue;
        names << field->FieldName();
        // Records are located by their old values, that is, the record as the client read it. A
        // row changed since then no longer matches, and the Locate below fails.
        values << record.OldValues.value(i);
    }
    if (names.isEmpty())
        DatabaseError(DbMessage(dbmsg::SRecordChanged), this);
    // One field passes its value as it is. Several fields pass a QVariantList in the same order as
    // the joined names, for example "ID;LINE" with [7, 2].
    const QVariant keys = values.size() == 1 ? values.first() : QVariant(values);
    if (!ds->Locate(names.join(QLatin1Char(';')), keys, {}))
        DatabaseError(DbMessage(dbmsg::SRecordChanged), this);
}

// Refuses a change the options do not allow.
void TDataSetProvider::CheckAllowed(TUpdateStatus status) const
{
    switch (status) {
    case usInserted:
        // poReadOnly refuses every kind of change, while each disable flag refuses only its own;
        // poDisableEdits, for example, still lets inserts and deletes through.
        if (options_ & (poReadOnly | poDisableInserts))
            DatabaseError(DbMessage(dbmsg::SNoInserts), this);
        break;
    case usModified:
        if (options_ & (poReadOnly | poDisableEdits))
            DatabaseError(DbMessage(dbmsg::SNoEdits), this);
        break;
    case usDeleted:
        if (options_ & (poReadOnly | poDisableDeletes))
            DatabaseError(DbMessage(dbmsg::SNoDeletes), this);
        break;
    case usUnmodified: break;
    }
}

void TDataSetProvider::ApplyRecord(const TDelta& delta, const TDeltaRecord& record)
{
    // Checked before any dataset call, so a refused record leaves the dataset untouched.
    CheckAllowed(record.Status);
    TDataSet* ds = dataSet_;
    // assign writes only fields flagged pfInUpdate. With changedOnly it skips values equal to the
    // old ones, so an edit touches only changed fields while an insert writes all of them.
    auto assign = [&](bool changedOnly) {
        for (int i = 0; i < delta.Fields.size(); ++i) {
            TField* field = ds->FindField(delta.Fields[i].Name);
            if (!field || !field->ProviderFlags().testFlag(pfInUpdate))
                continue;
            const QVariant& value = record.NewValues.value(i);
            if (changedOnly && value == record.OldValues.value(i))
                continue;
            // A null new value clears the field instead of going through SetData.
            if (value.isNull())
                field->Clear();
            else
                field->SetData(value);
        }
    };
    switch (record.Status) {
    case usInserted:
        ds->Append();
        assign(false);
        ds->Post();
        break;
    case usModified:
        LocateRecord(delta, record);
        ds->Edit();
        assign(true);
        ds->Post();
        break;
    case usDeleted:
        LocateRecord(delta, record);
        ds->Delete();
        break;
    case usUnmodified: break;
    }
}

// ---- SQL resolving ----------------------------------------------------------------------------

namespace {

// A column name as a statement must write it: a plain upper-case name that is no reserved word of
// the database's system as it stands, any other quoted (inner quotes doubled), so that lower-case
// names, blanks and reserved words reach the column they name.
QString SqlColumnName(IProviderSupport* support, const QString& name)
{
    // Static, so the pattern is compiled once. CUSTOMER_ID passes as it is, while CustomerId,
    // ORDER NO, or a name the support calls reserved are quoted.
    static const QRegularExpression plain(QStringLiteral("^[A-Z_][A-Z0-9_$]*$"));
    if (plain.match(name).hasMatch() && !support->PSIsReservedWord(name))
        return name;
    return QuotedIdentifier(name);
}

}  // namespace

int TDataSetProvider::ApplySQL(IProviderSupport* support, const TDelta& delta, int maxErrors, QList<int>& applied)
{
    // An empty table name ends the apply before any transaction starts.
    const QString table = support->PSGetTableName();
    if (table.isEmpty())
        DatabaseError(DbMessage(dbmsg::SNoTableName), this);
    // Fields are resolved once for the whole delta, so every record sees the same flags and blob
    // marks.
    const QList<TResolveField> fields = ResolveFields(support, delta);
    // A transaction already open is joined and left for its owner to end. Only a transaction
    // started here is committed or rolled back here.
    const bool ownTransaction = !support->PSInTransaction();
    if (ownTransaction)
        support->PSStartTransaction();
    // Rolls back when anything throws out of the loop below, such as an exception not derived from
    // Exception.
    auto rollBackOnFailure = Finally([&] {
        if (ownTransaction)
            support->PSEndTransaction(false);
    });
    int errors = 0;
    bool aborted = false;
    QList<int> done;
    // Unlike the dataset path, every record is tried even after an abort or too many errors. The
    // outcome only decides between commit and rollback afterwards.
    for (int i = 0; i < static_cast<int>(delta.Records.size()); ++i) {
        const TDeltaRecord& record = delta.Records[i];
        try {
            ApplySQLRecord(support, table, fields, record);
            done << i;
        } catch (const Exception& e) {
            ++errors;
            // aborted stays true once any handler answered raAbort, and later records are still
            // reported.
            aborted = ReportError(record, e.Message()) || aborted;
        }
    }
    // From here the transaction is ended explicitly, so the guard must not also end it.
    rollBackOnFailure.Dismiss();
    // For example, maxErrors 1 with two failures rolls back, and maxErrors -1 rolls back only on
    // raAbort.
    const bool rollBack = aborted || (maxErrors >= 0 && errors > maxErrors);
    if (ownTransaction)
        support->PSEndTransaction(!rollBack);
    // Indexes are reported only when no rollback was called for. After a rollback, applied stays
    // as the caller passed it.
    if (!rollBack)
        applied << done;
    return errors;
}

QList<TDataSetProvider::TResolveField> TDataSetProvider::ResolveFields(IProviderSupport* support,
                                                                       const TDelta& delta) const
{
    // Key names are matched without case, so a delta field "id" is a key when the support lists
    // "ID".
    const QStringList keys = support->PSGetKeyFields();
    QList<TResolveField> fields;
    for (const TPacketField& packetField : delta.Fields) {
        // The defaults are pfInUpdate and pfInWhere. Blob is true when the default field class for
        // the data type derives from TBlobField.
        TResolveField field{
            packetField.Name, packetField.DataType, TProviderFlags(pfInUpdate | pfInWhere),
            ClassInheritsFrom(DefaultFieldClasses[packetField.DataType], &TBlobField::staticMetaObject)};
        // An open dataset's fields may carry flags of their own.
        if (const TField* own = dataSet_->Active() ? dataSet_->FindField(packetField.Name) : nullptr)
            field.Flags = own->ProviderFlags();
        if (keys.contains(packetField.Name, Qt::CaseInsensitive))
            field.Flags |= pfInKey;
        fields << field;
    }
    return fields;
}

void TDataSetProvider::ApplySQLRecord(IProviderSupport* support, const QString& table,
                                      const QList<TResolveField>& fields, const TDeltaRecord& record)
{
    CheckAllowed(record.Status);
    // Parameters are created in the order their "?" placeholders appear: INSERT or SET values
    // first, then the WHERE values that whereClause adds last.
    TParams params;
    auto addParam = [&params](const TResolveField& field, const QVariant& value) {
        params.CreateParam(field.DataType, field.Name, ptInput)->SetValue(value);
    };
    auto whereClause = [&]() {
        QStringList terms;
        for (int i = 0; i < fields.size(); ++i) {
            if (fields[i].Blob || !UsesInWhere(fields[i].Flags, record, i))
                continue;
            const QVariant& old = record.OldValues.value(i);
            // A null old value is matched with IS NULL and takes no parameter, since "= ?" with a
            // null never matches in SQL.
            if (old.isNull()) {
                terms << SqlColumnName(support, fields[i].Name) + QLatin1String(" IS NULL");
            } else {
                terms << SqlColumnName(support, fields[i].Name) + QLatin1String(" = ?");
                addParam(fields[i], old);
            }
        }
        // A WHERE with no terms would reach every row, so a record with no key or WHERE field is
        // refused.
        if (terms.isEmpty())
            DatabaseError(DbMessage(dbmsg::SRecordChanged), this);
        return QLatin1String(" WHERE ") + terms.join(QLatin1String(" AND "));
    };

    QString sql;
    switch (record.Status) {
    case usInserted: {
        QStringList names;
        for (int i = 0; i < fields.size(); ++i) {
            // Null new values are left out so the column takes its default. For example, ID 5 with
            // a null NAME gives INSERT INTO T (ID) VALUES (?).
            if (!fields[i].Flags.testFlag(pfInUpdate) || record.NewValues.value(i).isNull())
                continue;
            names << SqlColumnName(support, fields[i].Name);
            addParam(fields[i], record.NewValues.value(i));
        }
        // When no value is left, DEFAULT VALUES inserts a row of defaults.
        sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                              : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(table, names.join(QLatin1String(", ")),
                                         QStringList(names.size(), QStringLiteral("?")).join(QLatin1String(", ")));
        // Inserts return here: they get no WHERE, and their affected-row count is not checked.
        support->PSExecuteStatement(sql, params);
        return;
    }
    case usModified: {
        QStringList sets;
        for (int i = 0; i < fields.size(); ++i) {
            // Only flagged columns whose value changed are set. A record with nothing changed
            // issues no statement and counts as applied.
            if (!fields[i].Flags.testFlag(pfInUpdate) || record.NewValues.value(i) == record.OldValues.value(i))
                continue;
            sets << SqlColumnName(support, fields[i].Name) + QLatin1String(" = ?");
            addParam(fields[i], record.NewValues.value(i));
        }
        if (sets.isEmpty())
            return;
        sql = QStringLiteral("UPDATE %1 SET %2").arg(table, sets.join(QLatin1String(", ")));
        break;
    }
    case usDeleted: sql = QStringLiteral("DELETE FROM %1").arg(table); break;
    case usUnmodified: return;
    }
    // Appended after the SET parameters were created, which keeps the WHERE parameters after them.
    sql += whereClause();
    const int rows = support->PSExecuteStatement(sql, params);
    // Zero rows means the old values no longer match. More than one means the WHERE did not single
    // out one row. Both raise, so the record counts as failed.
    if (rows == 0)
        DatabaseError(DbMessage(dbmsg::SRecordChanged), this);
    if (rows > 1)
        DatabaseError(DbMessage(dbmsg::STooManyRecords), this);
}

}  // namespace corvix
