#pragma once

// The exposer of the business-object applications: extended field classes, automatic fields
// limited by depth, captions, allowed values and dialog filters from the business classes and the
// data dictionary, field attributes that follow the current business object, references edited
// by typing the referenced object's id into their ".Id" field.

#include "PermaExposer.h"
#include "VtExposerRules.h"

namespace corvix {

using TSubjectChangeEvent = std::function<void(TPermaExposer* sender, TObject* subject)>;

class TVtPermaExposer : public TPermaExposer {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED_READONLY(int, ThoroughLevels)
    CORVIX_PUBLISHED_DEFAULT(bool, GetDictionaryAttributes, "True")
    CORVIX_PUBLISHED_DEFAULT(bool, ApplyFieldSecurityAttributes, "True")
    CORVIX_PUBLISHED(QString, RefreshLayoutFields)
    CORVIX_PUBLISHED_READONLY(QString, VtClassName)
public:
    Q_INVOKABLE explicit TVtPermaExposer(corvix::TComponent* owner = nullptr);
    ~TVtPermaExposer() override;

    int ThoroughLevels() const { return rules_.IncludeFieldOptions()->ReferenceStopLevel(); }
    // On by default: opening then needs the default data dictionary.
    bool GetDictionaryAttributes() const { return rules_.GetDictionaryAttributes; }
    void SetGetDictionaryAttributes(bool value);
    bool ApplyFieldSecurityAttributes() const { return rules_.ApplyFieldSecurityAttributes; }
    void SetApplyFieldSecurityAttributes(bool value) { rules_.ApplyFieldSecurityAttributes = value; }
    // Field names, ";" between them, whose posting brings the field attributes up to date.
    QString RefreshLayoutFields() const { return rules_.RefreshLayoutFields; }
    void SetRefreshLayoutFields(const QString& value) { rules_.RefreshLayoutFields = value; }
    QString VtClassName();
    TVtIncludeFieldOptions* IncludeFieldOptions() const { return rules_.IncludeFieldOptions(); }
    QString ContentDescription() const { return rules_.ContentDescriptionText(); }
    void SetContentDescription(const QString& value) { rules_.ContentDescription = value; }
    bool UndoInProgress() const { return rules_.UndoInProgress; }
    TSubjectChangeEvent OnChangingSubject;

    void SetSubject(TObject* value);
    int ChangeCount() const { return rules_.ChangeCount(); }
    bool UpdatesPending() const { return rules_.UpdatesPending(); }
    void UpdateFieldsDescriptions() const { rules_.UpdateFieldsDescriptions(); }
    void LoadDictionaryAttributes();
    // This system installs no field-security callback: nothing changes.
    void SetFieldSecurityAttributes() {}
    void ExposerFieldsUpdate() { rules_.ExposerFieldsUpdate(); }
    std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override;
    void ApplyAllChanges() { rules_.ApplyAllChanges(); }
    void DataEvent(TDataEvent event, qintptr info) override;

protected:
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
    // The subject's connector, else the one of the master link's subject.
    TPermaConnector* ReferenceConnector();

private:
    TVtExposerRules rules_;
};

}  // namespace corvix
