#pragma once

// Data sources and data links: how controls follow a dataset.

#include "Component.h"
#include "DB.h"
#include "DataSet.h"

#include <QPointer>
#include <functional>

namespace corvix {

class TDataLink;
class TDataSource;

using TDataChangeEvent = std::function<void(TDataSource* sender, TField* field)>;
using TDataSourceNotifyEvent = std::function<void(TDataSource* sender)>;

class TDataSource : public TComponent {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED(bool, AutoEdit)
    CORVIX_PUBLISHED(bool, Enabled)
    CORVIX_PUBLISHED_READONLY(corvix::db_enums::TDataSetState, State)
public:
    explicit TDataSource(TComponent* owner = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);
    bool AutoEdit() const { return autoEdit_; }
    void SetAutoEdit(bool value) { autoEdit_ = value; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    TDataSetState State() const { return state_; }
    // Puts the dataset into edit state when AutoEdit allows it.
    void Edit();
    bool IsLinkedTo(const TDataSet* dataSet) const;
    int LinkCount() const { return static_cast<int>(links_.size()); }

    TDataSourceNotifyEvent OnStateChange;
    TDataChangeEvent OnDataChange;
    TDataSourceNotifyEvent OnUpdateData;

private:
    friend class TDataSet;
    friend class TDataLink;
    void DataEvent(TDataEvent event, qintptr info);
    void NotifyDataLinks(TDataEvent event, qintptr info);
    void SetState(TDataSetState value);
    void UpdateState();
    void AddDataLink(TDataLink* link);
    void RemoveDataLink(TDataLink* link);

    QPointer<TDataSet> dataSet_;
    QList<TDataLink*> links_;
    TDataSetState state_ = dsInactive;
    bool autoEdit_ = true;
    bool enabled_ = true;
};

// The link of one control to a data source. Virtual steps receive the data events.
class TDataLink : public TPersistent {
public:
    TDataLink();
    ~TDataLink() override;

    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    bool Active() const { return active_; }
    bool Editing() const { return editing_; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);
    // The active record's index among this link's buffers.
    int ActiveRecord() const;
    void SetActiveRecord(int value);
    int BufferCount() const { return bufferCount_; }
    void SetBufferCount(int value);
    int RecordCount() const;
    bool Edit();
    void UpdateRecord();
    // True while the link's UpdateData runs (field changes are then not echoed).
    bool Updating() const { return updating_; }

protected:
    friend class TDataSource;
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int distance) { DataSetChanged(); }
    virtual void EditingChanged() {}
    virtual void FocusControl(TField** field) {}
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField* field) {}
    virtual void UpdateData() {}
    virtual void DataEvent(TDataEvent event, qintptr info);
    void SetEditing(bool value);

private:
    void UpdateState();
    void SetActive(bool value);
    void UpdateRange();

    QPointer<TDataSource> dataSource_;
    int firstRecord_ = 0;
    int bufferCount_ = 1;
    bool active_ = false;
    bool editing_ = false;
    bool readOnly_ = false;
    bool updating_ = false;
};

using TFieldLinkNotifyEvent = std::function<void(TObject* sender)>;

// The link of a single-field control.
class TFieldDataLink : public TDataLink {
public:
    TField* Field() const { return field_; }
    QString FieldName() const { return fieldName_; }
    void SetFieldName(const QString& name);
    QObject* Control() const { return control_; }
    void SetControl(QObject* control) { control_ = control; }
    bool CanModify() const;
    // The field link's own editing flag: the data source is editing and the field can be modified.
    bool Editing() const { return fieldEditing_; }
    bool Modified() const { return modified_; }
    void SetModified() { modified_ = true; }
    // Restores the control from the field (fires OnDataChange).
    void Reset();
    bool Edit();

    std::function<void()> OnDataChange;
    std::function<void()> OnEditingChange;
    std::function<void()> OnUpdateData;
    std::function<void()> OnActiveChange;
    std::function<void()> OnFocusControl;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void FocusControl(TField** field) override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;

private:
    void UpdateField();
    void SetField(TField* field);
    void SetFieldEditing(bool value);

    QPointer<TField> field_;
    QString fieldName_;
    QObject* control_ = nullptr;
    bool modified_ = false;
    bool fieldEditing_ = false;
};

// The link of a detail dataset to its master.
class TDetailDataLink : public TDataLink {
public:
    virtual TDataSet* DetailDataSet() const { return nullptr; }
};

// The master link of a detail dataset: the master fields and a change notification.
class TMasterDataLink : public TDetailDataLink {
public:
    explicit TMasterDataLink(TDataSet* detail) : detail_(detail) {}
    TDataSet* DetailDataSet() const override { return detail_; }
    QString FieldNames() const { return fieldNames_; }
    void SetFieldNames(const QString& names);
    const QList<TField*>& Fields() const { return fields_; }

    std::function<void()> OnMasterChange;
    std::function<void()> OnMasterDisable;

protected:
    void ActiveChanged() override;
    void CheckBrowseMode() override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;

private:
    void UpdateFields();
    TDataSet* detail_;
    QString fieldNames_;
    QList<TField*> fields_;
};

}  // namespace corvix
