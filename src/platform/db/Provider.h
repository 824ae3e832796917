#pragma once

// TDataSetProvider: turns a dataset into a data packet and applies a client dataset's changes
// back to it.

#include "Component.h"
#include "DataPacket.h"
#include "DataSet.h"

#include <QPointer>
#include <functional>

namespace corvix {

class TDataSet;

enum TUpdateMode { upWhereAll, upWhereChanged, upWhereKeyOnly };

enum TProviderOption { poAllowCommandText = 1, poReadOnly = 2, poDisableInserts = 4, poDisableEdits = 8,
                       poDisableDeletes = 16 };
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

class TDataSetProvider : public TComponent {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TDataSetProvider(corvix::TComponent* owner = nullptr);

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
    // counted, and the apply stops once more than maxErrors failed (maxErrors -1: no limit).
    // `applied` receives the indexes of the records applied.
    int ApplyUpdates(const TDelta& delta, int maxErrors, QList<int>& applied);

    TUpdateErrorEvent OnUpdateError;

private:
    void ApplyRecord(const TDelta& delta, const TDeltaRecord& record);
    void LocateRecord(const TDelta& delta, const TDeltaRecord& record);

    QPointer<TDataSet> dataSet_;
    TProviderOptions options_;
    TUpdateMode updateMode_ = upWhereAll;
};

namespace dbmsg {
inline const char* const SNoDataSet = "Missing DataSet property";
inline const char* const SRecordChanged = "Record not found or changed by another user";
inline const char* const SNoInserts = "Inserts not allowed";
inline const char* const SNoEdits = "Modifications not allowed";
inline const char* const SNoDeletes = "Deletes not allowed";
}  // namespace dbmsg

}  // namespace corvix
