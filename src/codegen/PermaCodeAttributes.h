#pragma once

#include "PermaCodeTypes.h"
#include "PermaModel.h"

#include <QFlags>
#include <QList>
#include <QVarLengthArray>

#include <memory>

namespace corvix {

class TPermaCodeMetadataInfo;
class TPermaCodeAttributeTailor;

class TPermaCodeAttributeEnums {
    Q_GADGET
public:
    enum TPermaCodeContainerMethodType {
        mtAdd = 1,
        mtClear = 2,
        mtDelete = 4,
        mtIndexOf = 8,
        mtInsert = 16,
        mtRemove = 32
    };
    Q_DECLARE_FLAGS(TPermaCodeContainerMethodTypes, TPermaCodeContainerMethodType)
    enum TPermaCodeChangeType { ctNew, ctEdit, ctDelete };
    Q_ENUM(TPermaCodeChangeType)
};

using TPermaCodeContainerMethodType = TPermaCodeAttributeEnums::TPermaCodeContainerMethodType;
using TPermaCodeContainerMethodTypes = TPermaCodeAttributeEnums::TPermaCodeContainerMethodTypes;
using TPermaCodeChangeType = TPermaCodeAttributeEnums::TPermaCodeChangeType;
using enum TPermaCodeAttributeEnums::TPermaCodeContainerMethodType;
using enum TPermaCodeAttributeEnums::TPermaCodeChangeType;
Q_DECLARE_OPERATORS_FOR_FLAGS(TPermaCodeContainerMethodTypes)

// The singular of a plural name ("Categories" -> "Category", "Boxes" -> "Box").
QString SingularOf(const QString& name);

// One attribute line of a metadata comment, backed by an attribute metadata: in the class
// metadata's collection when the attribute belongs to a metadata info, else its own. The
// metadata goes with the attribute.
class TPermaCodeAttribute : public TPermaCodeObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    explicit TPermaCodeAttribute(TPermaCodeObject* owner = nullptr);
    ~TPermaCodeAttribute() override;

    // Where a metadata comment's line is made, kept from one line to the next: a usual line needs
    // no block of its own.
    using TLineBuffer = QVarLengthArray<QChar, 128>;

    TPermaAttributeMetadata* Metadata();
    // The metadata info whose attribute list holds the attribute.
    TPermaCodeMetadataInfo* MetadataInfo() const { return info_; }
    TPermaCodeClass* HostClass() const;

    TPermaAttributeType AttributeType() { return Metadata()->AttributeType(); }
    // A change of container-ness moves a public or published attribute between the two.
    void SetAttributeType(TPermaAttributeType value);
    QString AttributeTypeName() { return Metadata()->GetAttributeTypeName(); }
    void SetAttributeTypeName(const QString& value);
    TClass AttributeClass() { return Metadata()->GetAttributeClass(); }
    QString ObjectClassName() { return Metadata()->ObjectClassName(); }
    void SetObjectClassName(const QString& value) { Metadata()->SetObjectClassName(value); }
    TPermaStorageKind StorageKind() { return Metadata()->StorageKind(); }
    void SetStorageKind(TPermaStorageKind value) { Metadata()->SetStorageKind(value); }
    QString ExternalStorageName() { return Metadata()->ExternalStorageName(); }
    void SetExternalStorageName(const QString& value) { Metadata()->SetExternalStorageName(value); }
    QString IndexName() { return Metadata()->IndexName(); }
    void SetIndexName(const QString& value) { Metadata()->SetIndexName(value); }
    bool IsIndexed() { return Metadata()->IsIndexed(); }
    void SetIsIndexed(bool value) { Metadata()->SetIsIndexed(value); }
    bool IsRequired() { return Metadata()->IsRequired(); }
    void SetIsRequired(bool value) { Metadata()->SetIsRequired(value); }
    bool IsUnique() { return Metadata()->IsUnique(); }
    void SetIsUnique(bool value) { Metadata()->SetIsUnique(value); }
    bool IsLocalized() { return Metadata()->IsLocalized(); }
    void SetIsLocalized(bool value) { Metadata()->SetIsLocalized(value); }
    bool UseNull() { return Metadata()->UseNull(); }
    void SetUseNull(bool value) { Metadata()->SetUseNull(value); }
    bool IsDefault() { return GetIsDefault(); }
    void SetIsDefault(bool value) { DoSetIsDefault(value); }

    TPermaCodeVisibility Visibility() const { return visibility_; }
    void SetVisibility(TPermaCodeVisibility value) { visibility_ = value; }
    QString SingularName() const { return GetSingularName(); }
    // Kept only when it differs from the derived one.
    void SetSingularName(const QString& value);
    TPermaCodeContainerMethodTypes MethodTypes() const { return methodTypes_; }
    void SetMethodTypes(TPermaCodeContainerMethodTypes value) { methodTypes_ = value; }
    void IncludeMethodTypes(TPermaCodeContainerMethodTypes types, bool include);
    bool IncludeMethod(TPermaCodeContainerMethodType type) const { return methodTypes_.testFlag(type); }
    void DetectMethodTypes();
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value) { readOnly_ = value; }
    QString ValueGetterCode() const { return GetValueGetterCode(); }
    void SetValueGetterCode(const QString& value) { valueGetterCode_ = value; }
    QString ValueSetterCode() const { return GetValueSetterCode(); }
    void SetValueSetterCode(const QString& value) { valueSetterCode_ = value; }

    // Names derived from the attribute's.
    QString FieldName() const;
    QString ValuePropName() const { return Name(); }
    QString CountPropName() const { return SingularName() + QStringLiteral("Count"); }
    QString MethodName(TPermaCodeContainerMethodType type) const;
    QString PropTypeName();
    // The attribute type of a Pascal type; an unknown one changes nothing.
    void SetPropTypeName(const QString& value);
    // Keyword and argument as the comment writes them.
    QString AttributeTypeText();
    // The same appended to text.
    void AppendAttributeTypeText(QString& text);
    QString StorageName() { return Metadata()->GetFieldName(); }
    // Kept only when it differs from the attribute's name.
    void SetStorageName(const QString& value);

    bool IsComplex();
    bool IsContainer();
    bool IsEnum();
    bool CanHaveStorageName();
    bool CanBeExternal();

    // The host class's members that implement the attribute (none without host class).
    TPermaCodeMember* FindField() const;
    TPermaCodeMember* FindValueProp() const;
    TPermaCodeMember* FindCountProp() const;
    TPermaCodeMember* FindMethod(TPermaCodeContainerMethodType type) const;

    // The tailor, made on first use.
    TPermaCodeAttributeTailor* Tailor();
    // The members that implement the attribute made in the host class by the tailor.
    void Realize();

    void Assign(const TPersistent* source) override;
    // Destroys the field, properties and container methods that implement the attribute.
    void Delete() override;

    static bool AttributeAtInstance(const TPermaCodeObjectClass& self, TPermaCodeReader& reader, QString& name);

protected:
    virtual bool GetIsDefault();
    virtual QString GetSingularName() const;
    virtual QString GetValueGetterCode() const { return valueGetterCode_; }
    virtual QString GetValueSetterCode() const { return valueSetterCode_; }
    virtual void DoSetIsDefault(bool value);
    void DoSetName(const QString& value) override;
    void InternalRead(TPermaCodeReader& reader) override;
    void InternalWrite(TPermaCodeWriter& writer) override;

private:
    friend class TPermaCodeMetadataInfo;
    // Raises when a value cannot be written into the comment.
    void CheckWritable(const TPermaCodeWriter& writer);
    // The attribute's line, its values not checked, made in buffer (its room kept by a caller
    // making many lines, from one to the next).
    QStringView MakeLine(TLineBuffer& buffer);
    // The line written as Write writes the attribute, for a caller that has checked its values.
    void WriteChecked(TPermaCodeWriter& writer, TLineBuffer& buffer)
    {
        WriteBy(writer, [&] { writer.Write(MakeLine(buffer)); });
    }
    // The same on the next line, the line break and the margin written with it in one step.
    void WriteCheckedOnNextLine(TPermaCodeWriter& writer, TLineBuffer& buffer);
    void ReadKeywords(TPermaCodeReader& reader);
    void ApplyContainerChange(bool wasContainer);
    // Takes the metadata out of the class metadata into the attribute's own keeping, and back.
    void DetachMetadata();
    void AttachMetadata();

    TPermaCodeMetadataInfo* info_ = nullptr;
    TPermaAttributeMetadata* metadata_ = nullptr;
    std::unique_ptr<TPermaAttributeMetadata> ownMetadata_;
    QString singularName_;
    TPermaCodeVisibility visibility_ = viPublished;
    TPermaCodeContainerMethodTypes methodTypes_;
    bool readOnly_ = false;
    QString valueGetterCode_;
    QString valueSetterCode_;
    std::unique_ptr<TPermaCodeAttributeTailor> tailor_;
};

// The "{POMETADATA" comment of a class, backed by a class metadata that it owns.
class TPermaCodeMetadataInfo : public TPermaCodeObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    explicit TPermaCodeMetadataInfo(TPermaCodeObject* owner = nullptr);
    ~TPermaCodeMetadataInfo() override;

    TPermaClassMetadata* Metadata();
    TPermaCodeClass* HostClass() const;
    TPermaPersistence Persistence() { return Metadata()->Persistence(); }
    void SetPersistence(TPermaPersistence value) { Metadata()->SetPersistence(value); }
    bool IsStored() { return Metadata()->IsStored(); }
    // The table name of a stored class; empty otherwise.
    QString StorageName();
    void SetStorageName(const QString& value) { Metadata()->SetTableName(value); }

    int AttributeCount() const { return int(attributes_.size()); }
    TPermaCodeAttribute* Attributes(int index) const { return attributes_.at(index); }
    TPermaCodeAttribute* AddAttribute();
    void InsertAttribute(TPermaCodeAttribute* attribute);
    void RemoveAttribute(TPermaCodeAttribute* attribute);
    TPermaCodeAttribute* FindAttribute(const QString& name) const;
    // Copies of the attributes of list in place of the own ones.
    void AssignAttributes(const QList<TPermaCodeAttribute*>& list);
    // Free-standing copies of the own attributes; the caller owns them.
    void CloneAttributes(QList<TPermaCodeAttribute*>& list) const;
    void AttachTo(TPermaCodeMetadataInfo* metadataInfo);
    bool FindNearestAttributes(TPermaCodeAttribute* instance, TPermaCodeAttribute*& prior,
                               TPermaCodeAttribute*& next) const;
    void Assign(const TPersistent* source) override;
    void Organize() override;
    void Sort() override;

    // "{" then, after blanks, "POMETADATA".
    static bool MetadataAtInstance(const TPermaCodeObjectClass& self, TPermaCodeReader& reader, QString& name);

protected:
    bool GetIsEmpty() const override { return false; }
    QString GetName() const override;
    void DoSetName(const QString& value) override;
    void InternalRead(TPermaCodeReader& reader) override;
    void InternalWrite(TPermaCodeWriter& writer) override;

private:
    friend class TPermaCodeAttribute;
    void CheckWritable(const TPermaCodeWriter& writer);

    QList<TPermaCodeAttribute*> attributes_;
    std::unique_ptr<TPermaClassMetadata> metadata_;
};

// An edit of a class for the source modifier: what was added, renamed or removed. It owns
// nothing.
class TPermaCodeClassChangeInfo : public TObject {
    Q_GADGET
    CORVIX_CLASS
public:
    TPermaCodeClass* Instance = nullptr;
    TPermaCodeChangeType ChangeType = ctEdit;
    QString OldName;
    // Old attribute names with the attributes as they are now.
    QList<std::pair<QString, TPermaCodeAttribute*>> ChangedAttributes;
    QList<TPermaCodeAttribute*> NewAttributes;
    TObject* Modifier = nullptr;

    bool IsNewAttribute(TPermaCodeAttribute* attribute) const;
    bool IsChangedAttribute(TPermaCodeAttribute* attribute, QString& oldName) const;
    // Asked for an attribute of the class before the edit; current is the class's attribute of
    // the same name now, if any.
    bool IsDeletedAttribute(TPermaCodeAttribute* attribute, TPermaCodeAttribute* current) const;
};

}  // namespace corvix
