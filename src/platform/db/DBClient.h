#pragma once

// TClientDataSet: an in-memory dataset with indexes, ranges, a change log, data packets on file
// and a provider link.

#include "DataPacket.h"
#include "DataSet.h"
#include "Provider.h"

#include <memory>
#include <vector>

namespace corvix {

struct TCdsStore;
struct TCdsRecord;
struct TCdsKeyIndex;
struct TCdsViewSpot;
class TCdsView;

class TClientDataSet : public TDataSet {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED(QString, FileName)
    CORVIX_PUBLISHED(QString, IndexName)
    CORVIX_PUBLISHED(QString, IndexFieldNames)
    CORVIX_PUBLISHED(bool, LogChanges)
    CORVIX_PUBLISHED(bool, ReadOnly)
    CORVIX_PUBLISHED(QString, ProviderName)
    CORVIX_PUBLISHED(int, PacketRecords)
    CORVIX_PUBLISHED_READONLY(int, ChangeCount)
    CORVIX_PUBLISHED(QString, CommandText)
public:
    Q_INVOKABLE explicit TClientDataSet(corvix::TComponent* owner = nullptr);
    ~TClientDataSet() override;

    // Makes an empty in-memory table from the field definitions (or the fields) and opens it.
    void CreateDataSet();
    // Deletes every record (logged as deletes when changes are logged).
    void EmptyDataSet();

    // The file loaded on open and saved on close (".xml": XML packet, otherwise binary).
    QString FileName() const { return fileName_; }
    void SetFileName(const QString& value) { fileName_ = value; }
    // Loads a packet file; a broken file raises and leaves the dataset as it was.
    void LoadFromFile(const QString& fileName = {});
    void SaveToFile(const QString& fileName = {});
    void SaveToFile(const QString& fileName, TDataPacketFormat format);
    // The packet with its change log, as XML text.
    QByteArray XMLData() const;
    // Replaces the contents by a packet (XML or binary bytes); raises and keeps the contents
    // for a broken packet.
    void SetData(const QByteArray& packet);
    TDataPacket GetPacket() const;
    void LoadPacket(const TDataPacket& packet);

    // Indexes.
    QString IndexName() const { return indexName_; }
    void SetIndexName(const QString& value);
    QString IndexFieldNames() const { return indexFieldNames_; }
    void SetIndexFieldNames(const QString& value);
    void AddIndex(const QString& name, const QString& fields, TIndexOptions options, const QString& descFields = {},
                  const QString& caseInsFields = {});
    void DeleteIndex(const QString& name);
    QStringList GetIndexNames() const;
    int IndexFieldCount() const { return static_cast<int>(index_.Slots.size()); }
    TField* IndexFields(int index) const;
    // Goes to the first record whose leading index fields equal the values; false when none.
    bool FindKey(const QVariantList& values);
    // Goes to the first record whose key is at or after the values.
    void FindNearest(const QVariantList& values);
    // Limits the records to those whose leading index fields lie between the two keys.
    void SetRange(const QVariantList& startValues, const QVariantList& endValues);
    void CancelRange();
    bool RangeActive() const { return rangeActive_; }

    // Change log.
    bool LogChanges() const { return logChanges_; }
    void SetLogChanges(bool value) { logChanges_ = value; }
    // The number of records with logged changes.
    int ChangeCount() const;
    void MergeChangeLog();
    void CancelUpdates();
    TUpdateStatus UpdateStatus() const;

    // Provider.
    TDataSetProvider* Provider() const;
    void SetProvider(TDataSetProvider* provider) { provider_ = provider; }
    QString ProviderName() const { return providerName_; }
    void SetProviderName(const QString& value) { providerName_ = value; }
    // The command a provider that allows it runs in place of its own (kept for the provider).
    QString CommandText() const { return commandText_; }
    virtual void SetCommandText(const QString& value) { commandText_ = value; }
    int PacketRecords() const { return packetRecords_; }
    void SetPacketRecords(int value) { packetRecords_ = value; }
    // Sends the logged changes to the provider; applied records leave the log. Answers the
    // number of failed records. Whoever applies (a navigator's button too) reaches the override.
    virtual int ApplyUpdates(int maxErrors);

    // Opens this dataset as a second cursor on the records of source (shared records; a record
    // changed through one cursor takes its place in the other at once, and shows in its record
    // buffers after its next Refresh).
    void CloneCursor(TClientDataSet* source, bool reset, bool keepSettings = false);

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value) { readOnly_ = value; }

    int RecordCount() const override;
    int RecNo() const override;
    bool BookmarkValid(const TBookmark& bookmark) override;
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) override;

    // Comparison of field values as indexes order them (nulls first).
    static int CompareFieldValues(const QVariant& a, const QVariant& b, bool caseInsensitive);

protected:
    TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
    void InternalFirst() override;
    void InternalLast() override;
    void InternalOpen() override;
    void InternalClose() override;
    bool IsCursorOpen() const override { return open_; }
    void InternalInitFieldDefs() override {}
    void InternalPost() override;
    void InternalAddRecord(TRecordBuffer buffer, bool append) override;
    void InternalDelete() override;
    void InternalRefresh() override;
    void InternalGotoBookmark(const TBookmark& bookmark) override;
    bool GetCanModify() const override { return !readOnly_; }
    void DoSetActive(bool value) override;
    void DoSetRecNo(int value) override;
    bool ScanForRecord(const QList<TField*>& fields, const QVariantList& values, TLocateOptions options) override;
    bool FilterRecord(TRecordBuffer buffer) override;
    // Saves to FileName when closing with changes or without the file; descendants that save
    // in their own way override it.
    virtual void DoSaveOnClose();
    // The rule for saving on close: a FileName, and changes or no file yet.
    bool WantsSaveOnClose() const;

private:
    friend struct TCdsStore;
    friend struct TCdsKeyIndex;
    struct TIndexOrder {
        QVector<int> Slots;
        QVector<bool> Descending;
        QVector<bool> CaseInsensitive;
    };

    // A primary or unique index definition as it was when its order was made.
    struct TUniqueKey {
        const TIndexDef* Def;
        QString Fields;
        TIndexOptions Options;
        QString DescFields;
        QString CaseInsFields;
        TIndexOrder Order;
    };

    const std::vector<TUniqueKey>& UniqueKeys() const;
    TIndexOrder OrderOf(const QString& fields, TIndexOptions options, const QString& descFields,
                        const QString& caseInsFields) const;
    TIndexOrder OrderOf(const TIndexDef& def) const;
    TIndexOrder CurrentOrder() const;
    static int CompareKeys(const TIndexOrder& ix, const QVector<QVariant>& a, const QVector<QVariant>& b, int count);
    QVector<QVariant> KeyRecord(const QVariantList& values) const;
    // The number of index fields the values give keys for.
    int KeyCount(const QVariantList& values) const;
    int LowerBound(const QVector<QVariant>& key, int count) const;
    TCdsKeyIndex& KeyIndexOf(const TIndexOrder& ix) const;
    void CheckKeyViolation(const QVector<QVariant>& values, const TCdsRecord* self) const;
    void CheckUniqueIndex(const TIndexOrder& ix) const;
    bool InRange(const TCdsRecord* record) const;
    int ViewCount() const;
    void ViewChanged() { ++viewVersion_; }
    void RebuildView();
    // `spot`: where the record is in the view now, when known.
    void PlaceInView(TCdsRecord* record, int naturalPosition, const TCdsViewSpot* spot = nullptr);
    int NaturalViewPosition(const TCdsRecord* record) const;
    int ViewIndexOf(int id) const;
    void SetCursorToId(int id);
    // The id of the record in the active buffer, or -1.
    int ActiveId() const;
    void ApplyIndex(const QString& indexName, const QString& fieldNames);
    void ReloadCursor(int keepId);
    void StoreChanged();
    void RecordChanged(TCdsRecord* record, bool gone);
    // Tells the other cursors of the store that one record changed, or that many did.
    void NotifyOthers(TCdsRecord* record, bool gone);
    void NotifyAll();
    bool Accepts(const TCdsRecord* record) const;
    bool PlainFilter() const;
    const TFilterExpression::TSlotFilter* SlotFilter() const;
    void ApplyPacket(const TDataPacket& packet);
    void DetachStore();
    void OpenOnStore();
    void GotoViewIndex(int index);
    TDelta BuildDelta(std::vector<TCdsRecord*>& records) const;

    std::shared_ptr<TCdsStore> store_;
    std::unique_ptr<TCdsView> view_;
    quint64 viewVersion_ = 0;  // counts the changes of the view and of its records' values
    // The place in the view last asked for, while the view is unchanged.
    struct TPlace {
        quint64 Version = ~0ull;
        int Id = -1;
        int Index = -1;
    };
    mutable TPlace lastPlace_;
    quint64 openCount_ = 0;
    mutable std::vector<TUniqueKey> uniqueKeys_;
    mutable bool plainFilter_ = false;
    mutable std::unique_ptr<TFilterExpression::TSlotFilter> slotFilter_;    // while plainFilter_
    mutable std::pair<quint64, quint64> plainFilterVersion_{~0ull, ~0ull};  // filter version and open count
    mutable int filteredCount_ = 0;
    mutable std::pair<quint64, quint64> filteredCountVersion_{~0ull, ~0ull};  // view and filter versions counted
    TIndexOrder index_;
    int cursor_ = -1;
    bool open_ = false;
    bool logChanges_ = true;
    bool readOnly_ = false;
    bool saveOnClose_ = true;
    QString fileName_;
    QString indexName_;
    QString indexFieldNames_;
    QString providerName_;
    QString commandText_;
    QPointer<TDataSetProvider> provider_;
    int packetRecords_ = -1;
    bool rangeActive_ = false;
    QVector<QVariant> rangeStart_;
    QVector<QVariant> rangeEnd_;
    int rangeStartCount_ = 0;
    int rangeEndCount_ = 0;
};

using TCustomClientDataSet = TClientDataSet;

}  // namespace corvix
