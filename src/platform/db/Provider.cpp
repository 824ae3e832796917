#include "Provider.h"

#include "DataSet.h"

namespace corvix {

namespace {

bool IsDataField(const TField* field)
{
    return field->FieldKind() == fkData && !field->ParentField();
}

}  // namespace

TDataSetProvider::TDataSetProvider(TComponent* owner) : TComponent(owner) {}

TDataPacket TDataSetProvider::GetPacket()
{
    if (!dataSet_)
        DatabaseError(DbMessage(dbmsg::SNoDataSet), this);
    TDataSet* ds = dataSet_;
    const bool wasActive = ds->Active();
    if (!wasActive)
        ds->Open();
    TDataPacket packet;
    QList<TField*> fields;
    for (TField* field : ds->Fields()) {
        if (!IsDataField(field))
            continue;
        TPacketField pf{field->FieldName(), field->DataType(), field->Size(), 0, {}};
        if (const int index = ds->FieldDefs().IndexOf(field->FieldName()); index >= 0) {
            pf.Precision = ds->FieldDefs().Items(index)->Precision;
            pf.Attributes = ds->FieldDefs().Items(index)->Attributes;
        }
        pf.Attributes.setFlag(faRequired, field->Required());
        packet.Fields << pf;
        fields << field;
    }
    QStringList keyFields;
    for (TField* field : fields)
        if (field->ProviderFlags().testFlag(pfInKey))
            keyFields << field->FieldName();
    if (!keyFields.isEmpty())
        packet.Indexes << TPacketIndex{QStringLiteral("DEFAULT_ORDER"), keyFields.join(QLatin1Char(';')),
                                       TIndexOptions(ixPrimary | ixUnique), {}, {}};
    const TBookmark position = wasActive ? ds->Bookmark() : TBookmark();
    ds->DisableControls();
    auto restore = Finally([&] {
        ds->EnableControls();
        if (!wasActive)
            ds->Close();
    });
    for (ds->First(); !ds->Eof(); ds->Next()) {
        TPacketRow row;
        for (TField* field : fields) {
            QVariant value;
            row.Values << (field->GetData(value) ? value : QVariant());
        }
        packet.Rows.push_back(std::move(row));
    }
    if (wasActive && !position.isEmpty() && ds->BookmarkValid(position))
        ds->GotoBookmark(position);
    return packet;
}

int TDataSetProvider::ApplyUpdates(const TDelta& delta, int maxErrors, QList<int>& applied)
{
    if (!dataSet_)
        DatabaseError(DbMessage(dbmsg::SNoDataSet), this);
    if (!dataSet_->Active())
        dataSet_->Open();
    int errors = 0;
    for (int i = 0; i < static_cast<int>(delta.Records.size()); ++i) {
        const TDeltaRecord& record = delta.Records[i];
        try {
            ApplyRecord(delta, record);
            applied << i;
        } catch (const Exception& e) {
            if (dataSet_->State() == dsEdit || dataSet_->State() == dsInsert)
                dataSet_->Cancel();
            ++errors;
            if (OnUpdateError)
                OnUpdateError(record, e.Message());
            if (maxErrors >= 0 && errors > maxErrors)
                break;
        }
    }
    return errors;
}

void TDataSetProvider::LocateRecord(const TDelta& delta, const TDeltaRecord& record)
{
    TDataSet* ds = dataSet_;
    QStringList names;
    QVariantList values;
    for (int i = 0; i < delta.Fields.size(); ++i) {
        TField* field = ds->FindField(delta.Fields[i].Name);
        if (!field || field->IsBlob())
            continue;
        const bool key = field->ProviderFlags().testFlag(pfInKey);
        bool use = false;
        switch (updateMode_) {
        case upWhereKeyOnly: use = key; break;
        case upWhereAll: use = key || field->ProviderFlags().testFlag(pfInWhere); break;
        case upWhereChanged:
            use = key || (field->ProviderFlags().testFlag(pfInWhere) &&
                          record.OldValues.value(i) != record.NewValues.value(i));
            break;
        }
        if (use) {
            names << field->FieldName();
            values << record.OldValues.value(i);
        }
    }
    if (names.isEmpty())
        DatabaseError(DbMessage(dbmsg::SRecordChanged), this);
    const QVariant keys = values.size() == 1 ? values.first() : QVariant(values);
    if (!ds->Locate(names.join(QLatin1Char(';')), keys, {}))
        DatabaseError(DbMessage(dbmsg::SRecordChanged), this);
}

void TDataSetProvider::ApplyRecord(const TDelta& delta, const TDeltaRecord& record)
{
    TDataSet* ds = dataSet_;
    auto assign = [&](bool changedOnly) {
        for (int i = 0; i < delta.Fields.size(); ++i) {
            TField* field = ds->FindField(delta.Fields[i].Name);
            if (!field || !field->ProviderFlags().testFlag(pfInUpdate))
                continue;
            const QVariant& value = record.NewValues.value(i);
            if (changedOnly && value == record.OldValues.value(i))
                continue;
            if (value.isNull())
                field->Clear();
            else
                field->SetData(value);
        }
    };
    switch (record.Status) {
    case usInserted:
        if (options_ & (poReadOnly | poDisableInserts))
            DatabaseError(DbMessage(dbmsg::SNoInserts), this);
        ds->Append();
        assign(false);
        ds->Post();
        break;
    case usModified:
        if (options_ & (poReadOnly | poDisableEdits))
            DatabaseError(DbMessage(dbmsg::SNoEdits), this);
        LocateRecord(delta, record);
        ds->Edit();
        assign(true);
        ds->Post();
        break;
    case usDeleted:
        if (options_ & (poReadOnly | poDisableDeletes))
            DatabaseError(DbMessage(dbmsg::SNoDeletes), this);
        LocateRecord(delta, record);
        ds->Delete();
        break;
    case usUnmodified:
        break;
    }
}

}  // namespace corvix
