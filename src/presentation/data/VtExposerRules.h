#pragma once

// What the dictionary-aware object datasets (the exposer and the selector) share: the depth
// settings of their automatic fields, the inclusion and depth rules, the set-up of fields from
// the business classes and the data dictionary, the field attributes that follow the current
// business object, the editing of references by typed id and its undo, and the change count.

#include "Component.h"

#include <QString>

namespace corvix {

class TField;
class TFieldDef;
class TPermaConnector;
class TPermaCustomExposer;
class TPermaRecordBuffer;
class TVtExposerRules;

// The depth settings of a dictionary-aware dataset's automatic fields: paths of up to
// ReferenceStopLevel points; of the dotted ones only ".Id" and ".Description" unless
// AllDetailFields. A change rebuilds the field definitions of the dataset.
class TVtIncludeFieldOptions : public TComponent {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED(int, ReferenceStopLevel)
    CORVIX_PUBLISHED(bool, AllDetailFields)
    CORVIX_DEFAULT(ReferenceStopLevel, "1")
    CORVIX_DEFAULT(AllDetailFields, "False")
public:
    // A sub-component of the dataset, named "IncludeFieldOptions".
    TVtIncludeFieldOptions(TPermaCustomExposer* ownerExposer, TVtExposerRules* rules);
    TPermaCustomExposer* OwnerExposer() const { return ownerExposer_; }
    TVtExposerRules* Rules() const { return rules_; }
    int ReferenceStopLevel() const { return referenceStopLevel_; }
    void SetReferenceStopLevel(int value);
    bool AllDetailFields() const { return allDetailFields_; }
    void SetAllDetailFields(bool value);
    void Assign(const TPersistent* source) override;

private:
    void Changed();

    TPermaCustomExposer* ownerExposer_;
    TVtExposerRules* rules_;
    bool allDetailFields_ = false;
    int referenceStopLevel_ = 1;
};

// The shared state and rules; each dictionary-aware dataset holds one and calls it from its
// hooks.
class TVtExposerRules {
public:
    explicit TVtExposerRules(TPermaCustomExposer* exposer);

    TVtIncludeFieldOptions* IncludeFieldOptions() const { return includeFieldOptions_; }
    bool GetDictionaryAttributes = true;
    bool DictionaryAttrUpdated = false;
    bool ApplyFieldSecurityAttributes = true;
    bool UndoInProgress = false;
    QString RefreshLayoutFields;
    QString ContentDescription;

    // The stored description with every line break replaced by " - ".
    QString ContentDescriptionText() const;
    // The class name set, else the name of the object class set (not the root class every
    // dataset falls back on), else the class of the object given, else empty.
    QString VtClassName(TObject* object) const;
    // The depth rule, applied when no OnIncludeField handler decides; never sets include.
    void IncludeField(const QString& fieldName, bool& include) const;
    // The depth break for an object property: true when it is skipped.
    bool BreakClassFieldDef(const QString& fieldName) const;
    void InitFieldDef(TFieldDef* fieldDef) const;
    void InitField(TField* field) const;
    // Captions from the business classes along each field's path.
    void UpdateFieldsDescriptions() const;
    // Dictionary properties, captions, allowed values and dialog filters, once until the fields
    // are made again; "Default Data Dictionary not assigned" without a default dictionary.
    void LoadDictionaryAttributes(const QString& className);
    // The layout-refresh list: RefreshLayoutFields and the current business object's own list.
    QString LayoutRefreshList() const;
    // Brings the field attributes up to date from the current business object; a layout-change
    // event when anything changed.
    void ExposerFieldsUpdate();
    // Points a reference at the object whose id was typed into its ".Id" field (nothing for
    // other fields); true when the field was handled so.
    bool PostReferenceField(TField* field, TPermaConnector* connector) const;
    // Sets references back to the recorded ids before the recorded values are restored.
    void UndoReferences(TPermaRecordBuffer* buffer, TPermaConnector* connector);
    // 0 with automatic apply; else the objects that are changed.
    int ChangeCount() const;
    bool UpdatesPending() const;
    void ApplyAllChanges();
    // Passes GetDictionaryAttributes and the include settings (or the handler) to the nested
    // dictionary-aware datasets, recursively.
    void PassIncludeSettings() const;
    // The reactions to edits: after a field is posted, after scrolling, after cancelling, and
    // before posting.
    void AfterPostField(TField* field);
    void AfterScroll();
    void AfterCancel();
    void BeforePost() const;
    // A reference key field is never written through its property path, nor any field while an
    // undo runs.
    bool SkipsWrite(TField* field) const;
    bool IgnoringDataEvents() const { return updatingFieldsAttributes_; }

private:
    // The class the referenced object belongs to, from the key fields of the field.
    QString ReferencedClassName(TField* field) const;

    TPermaCustomExposer* exposer_;
    TVtIncludeFieldOptions* includeFieldOptions_;
    bool updatingFieldsAttributes_ = false;
};

// The rules of a dictionary-aware dataset, or null.
TVtExposerRules* VtExposerRulesOf(TPermaCustomExposer* exposer);

}  // namespace corvix
