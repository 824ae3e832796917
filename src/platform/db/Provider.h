#pragma once

// TDataSetProvider: turns a dataset into a data packet and applies a client dataset's changes
// back to it.

#include "Component.h"
#include "DataPacket.h"
#include "DataSet.h"

#include <QPointer>
#include <QStringList>
#include <functional>

namespace corvix {

class TDataSet;
class TParams;

// What a dataset offers a provider that resolves changes into SQL statements.
class IProviderSupport {
public:
    virtual ~IProviderSupport() = default;
    // The table the changes are written to.
    virtual QString PSGetTableName() = 0;
    // The fields of its primary key (empty when unknown).
    virtual QStringList PSGetKeyFields() = 0;
    // Runs a statement with "?" placeholders; answers the rows affected.
    virtual int PSExecuteStatement(const QString& sql, const TParams& params) = 0;
    virtual bool PSInTransaction() = 0;
    virtual void PSStartTransaction() = 0;
    virtual void PSEndTransaction(bool commit) = 0;
    // A reserved word of the database system's SQL, which a statement must quote.
    virtual bool PSIsReservedWord(const QString&) { return false; }
};

enum TUpdateMode { upWhereAll, upWhereChanged, upWhereKeyOnly };

enum TProviderOption {
    poAllowCommandText = 1,
    poReadOnly = 2,
    poDisableInserts = 4,
    poDisableEdits = 8,
    poDisableDeletes = 16
};
Q_DECLARE_FLAGS(TProviderOptions, TProviderOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TProviderOptions)

// One changed record of a client dataset: its values before and after the change, by field.
struct TDeltaRecord {
    TUpdateStatus Status = usUnmodified;
    QVector<QVariant> OldValues;
    QVector<QVariant> NewValues;
};

struct TDelta {
    QList<TPacketField> Fields;
    std::vector<TDeltaRecord> Records;
};

using TUpdateErrorEvent = std::function<void(const TDeltaRecord& record, const QString& message)>;

// The answer to a record that could not be applied: skip it (it stays in the change log and the
// other records are written) or abort (nothing of this apply is written).
enum TReconcileAction { raSkip, raAbort };
using TReconcileErrorEvent = std::function<TReconcileAction(const TDeltaRecord& record, const QString& message)>;

class TDataSetProvider : public TComponent {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TDataSetProvider(corvix::TComponent* owner = nullptr);
    ~TDataSetProvider() override;

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet) { dataSet_ = dataSet; }
    TProviderOptions Options() const { return options_; }
    void SetOptions(TProviderOptions value) { options_ = value; }
    TUpdateMode UpdateMode() const { return updateMode_; }
    void SetUpdateMode(TUpdateMode value) { updateMode_ = value; }

    // The dataset's data fields and all its records (opened for the read when closed, and
    // closed again; an open dataset keeps its position).
    TDataPacket GetPacket();
    // Applies the records in order; a failing record is reported through OnUpdateError and
    // OnReconcileError and counted, and the apply stops once more than maxErrors failed
    // (maxErrors -1: no limit). `applied` receives the indexes of the records applied.
    // A dataset that supports SQL resolving (unless ResolveToDataSet) gets INSERT, UPDATE and
    // DELETE statements in one transaction: every record is tried, and the transaction is rolled
    // back, with nothing applied, when more than maxErrors failed or a handler answered raAbort.
    int ApplyUpdates(const TDelta& delta, int maxErrors, QList<int>& applied);
    bool ResolveToDataSet() const { return resolveToDataSet_; }
    void SetResolveToDataSet(bool value) { resolveToDataSet_ = value; }

    TUpdateErrorEvent OnUpdateError;
    TReconcileErrorEvent OnReconcileError;

private:
    void CheckAllowed(TUpdateStatus status) const;
    void ApplyRecord(const TDelta& delta, const TDeltaRecord& record);
    void LocateRecord(const TDelta& delta, const TDeltaRecord& record);
    // Reports a failed record; true when the apply is to be aborted.
    bool ReportError(const TDeltaRecord& record, const QString& message);
    bool UsesInWhere(TProviderFlags flags, const TDeltaRecord& record, int index) const;
    // A field of the delta as SQL resolving sees it.
    struct TResolveField {
        QString Name;
        TFieldType DataType;
        TProviderFlags Flags;
        bool Blob;
    };
    QList<TResolveField> ResolveFields(IProviderSupport* support, const TDelta& delta) const;
    int ApplySQL(IProviderSupport* support, const TDelta& delta, int maxErrors, QList<int>& applied);
    void ApplySQLRecord(IProviderSupport* support, const QString& table, const QList<TResolveField>& fields,
                        const TDeltaRecord& record);

    QPointer<TDataSet> dataSet_;
    TProviderOptions options_;
    TUpdateMode updateMode_ = upWhereAll;
    bool resolveToDataSet_ = false;
};

namespace dbmsg {
inline const char* const SNoDataSet = "Missing DataSet property";
inline const char* const SRecordChanged = "Record not found or changed by another user";
inline const char* const SNoInserts = "Inserts not allowed";
inline const char* const SNoEdits = "Modifications not allowed";
inline const char* const SNoDeletes = "Deletes not allowed";
inline const char* const STooManyRecords = "More than one record changed";
inline const char* const SNoTableName = "Unable to resolve the changes: the table name is unknown";
}  // namespace dbmsg

}  // namespace corvix
