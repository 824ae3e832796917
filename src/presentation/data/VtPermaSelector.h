#pragma once

// The selector of the business-object applications: the dictionary-aware behaviour of the
// exposer over an object query whose command is built from the class, a WHERE condition and an
// ORDER BY clause; parameters filled by the business class and taken from a master dataset; a
// unidirectional mode that forgets the objects already passed; and storing every object in one
// transaction.

#include "PermaSelector.h"
#include "VtExposerRules.h"

namespace corvix {

class TDataSource;
class TDetailDataLink;
class TVtSelectorMasterLink;

class TVtPermaSelector : public TPermaSelector {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED_READONLY(int, ThoroughLevels)
    CORVIX_PUBLISHED_DEFAULT(bool, GetDictionaryAttributes, "True")
    CORVIX_PUBLISHED_DEFAULT(bool, ApplyFieldSecurityAttributes, "True")
    CORVIX_PUBLISHED(QString, RefreshLayoutFields)
    CORVIX_PUBLISHED_READONLY(QString, VtClassName)
    CORVIX_PUBLISHED_DEFAULT(bool, UniDirectional, "False")
    CORVIX_PUBLISHED(QString, WhereCondition)
    CORVIX_PUBLISHED(QString, OrderByClause)
public:
    Q_INVOKABLE explicit TVtPermaSelector(corvix::TComponent* owner = nullptr);
    ~TVtPermaSelector() override;

    int ThoroughLevels() const { return rules_.IncludeFieldOptions()->ReferenceStopLevel(); }
    TDataSource* DataSource() const;
    // A new master source resets the selector; each master change copies parameter values from
    // the master's fields of the same names.
    void SetDataSource(TDataSource* value);
    // On by default: opening then needs the default data dictionary.
    bool GetDictionaryAttributes() const { return rules_.GetDictionaryAttributes; }
    void SetGetDictionaryAttributes(bool value);
    bool ApplyFieldSecurityAttributes() const { return rules_.ApplyFieldSecurityAttributes; }
    void SetApplyFieldSecurityAttributes(bool value) { rules_.ApplyFieldSecurityAttributes = value; }
    QString RefreshLayoutFields() const { return rules_.RefreshLayoutFields; }
    void SetRefreshLayoutFields(const QString& value) { rules_.RefreshLayoutFields = value; }
    QString VtClassName();
    bool UniDirectional() const { return IsUniDirectional(); }
    // Closes an open selector first.
    void SetUniDirectional(bool value);
    TVtIncludeFieldOptions* IncludeFieldOptions() const { return rules_.IncludeFieldOptions(); }
    // The WHERE condition and the ORDER BY clause are program text, put into the command as they
    // stand: values a user typed go into Params, never into these texts.
    QString WhereCondition() const { return whereCondition_; }
    void SetWhereCondition(const QString& value);
    QString OrderByClause() const { return orderByClause_; }
    void SetOrderByClause(const QString& value);
    QString ContentDescription() const { return rules_.ContentDescriptionText(); }
    void SetContentDescription(const QString& value) { rules_.ContentDescription = value; }
    // The ORDER BY clause without " DESC" when the class publishes a property of that name.
    QString OrderPropName();
    // The clause contains " DESC" (compared with case).
    bool IsOrderDescending() const;
    QString HiddenParams() const { return hiddenParams_; }
    bool UndoInProgress() const { return rules_.UndoInProgress; }

    void UpdateParamsFromClass();
    void UpdateParams() override;
    // Stores both clauses and the description (when not empty) and always builds the command.
    void SetAutoCommand(const QString& whereCond, const QString& orderBy, const QString& contentDesc);
    int ChangeCount() const { return rules_.ChangeCount(); }
    bool UpdatesPending() const { return rules_.UpdatesPending(); }
    void UpdateFieldsDescriptions() const { rules_.UpdateFieldsDescriptions(); }
    void LoadDictionaryAttributes() { rules_.LoadDictionaryAttributes(ObjectClassName()); }
    // This system installs no field-security callback: nothing changes.
    void SetFieldSecurityAttributes() {}
    void ExposerFieldsUpdate() { rules_.ExposerFieldsUpdate(); }
    std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override;
    // Stores every persistent object in record order in one transaction of the connector; any
    // error rolls it back and passes on, and the objects of the run stay changed.
    void StoreAllObjects();
    void ApplyAllChanges() { rules_.ApplyAllChanges(); }
    void DataEvent(TDataEvent event, qintptr info) override;

protected:
    TGetResult InternalGetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
    void CheckBiDirectional() override;
    bool KeepsFieldOrder() const override { return true; }
    void DoIncludeField(const QString& fieldName, bool& include) override;
    bool DoAddClassFieldDef(const QString& fieldName) override;
    void InitFieldDef(TFieldDef* fieldDef) override;
    void InitField(TField* field) override;
    void InternalOpen() override;
    void PostFieldValue(TField* field) override;
    void WriteFieldValue(TField* field, TObject* object, const QVariant& value) override;
    void RestoreRecordBuffer(TPermaRecordBuffer* buffer) override;
    void DoAfterPostField(TField* field) override;
    void DoAfterScroll() override;
    void DoAfterCancel() override;
    void DoBeforePost() override;

private:
    friend class TVtSelectorMasterLink;
    // Stores both clauses and builds the command; a command the query refuses keeps neither.
    void SetClauses(QString whereCond, QString orderBy);
    void BuildCommand();
    void MasterChanged();
    TDetailDataLink* MasterLink();

    std::unique_ptr<TDetailDataLink> masterLink_;
    TVtExposerRules rules_;
    QString whereCondition_;
    QString orderByClause_;
    QString hiddenParams_;
};

}  // namespace corvix
