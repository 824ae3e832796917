#pragma once

// What the unit maker writes from: the attribute types and the classes with their attributes,
// as the maker's collections.

#include "Collections.h"
#include "Component.h"
#include "Exceptions.h"
#include "PermaModel.h"
#include "StringList.h"
#include "VtClasses.h"
#include "VtMultiLanguage.h"

#include <QObject>
#include <QString>

#include <memory>

namespace corvix {

namespace vtunitmaker_enums {
Q_NAMESPACE

// The attribute types are the framework's.
using TPOAttributeType = TPermaEnums::TPermaAttributeType;
using enum TPermaEnums::TPermaAttributeType;

enum TAttributeTranslate { atNone, atMasterField, atTranslateField };
Q_ENUM_NS(TAttributeTranslate)

enum TDescPropertyType { dpDisplayLabel, dpEditCaption, dpColumnTitle };
Q_ENUM_NS(TDescPropertyType)

enum TAttributeMethod {
    amReadMethod,
    amReadCountMethod,
    amWriteMethod,
    amAddMethod,
    amClearMethod,
    amDeleteMethod,
    amIndexOfMethod,
    amInsertMethod,
    amRemoveMethod
};
Q_ENUM_NS(TAttributeMethod)

enum TContentOperation { coAdd, coRemove, coDispose, coAssign };
Q_ENUM_NS(TContentOperation)

}  // namespace vtunitmaker_enums

// The first character of the name, then the prefix, then the rest ("TFunction", "Qx": "TQxFunction").
QString InsertClassPrefix(const QString& name, const QString& prefix);
// The name of an attribute type in metadata lines and attribute classes ("Integer"); "Unknown"
// for the kinds the maker writes no attribute of (date, time, enumeration).
QString POAttributeTypeName(vtunitmaker_enums::TPOAttributeType type);
QLatin1StringView POAttributeTypeLatin1(vtunitmaker_enums::TPOAttributeType type);

class TVtPOClass;
class TVtUnitMaker;

// An item of the maker's collections: its setters tell the collection of a change only when the
// value differs.
class TVtPOItem : public TCollectionItem {
    Q_GADGET
    CORVIX_CLASS
protected:
    template <class T>
    void Store(T& field, const T& value)
    {
        if (field != value) {
            field = value;
            Changed(false);
        }
    }
};

// One attribute of a class to generate.
class TVtPOAttribute : public TVtPOItem {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_PUBLISHED(QString, StorageName)
    CORVIX_PUBLISHED(bool, AttributeInherited)
    CORVIX_PUBLISHED(QString, AttributeName)
    CORVIX_PUBLISHED(QString, AttributeDesc)
    CORVIX_PUBLISHED(QString, AttributeDesc2)
    CORVIX_PUBLISHED(int, AttributePrecision)
    CORVIX_PUBLISHED(bool, AttributeRequired)
    CORVIX_PUBLISHED(bool, AttributeUseNull)
    CORVIX_PUBLISHED(int, AttributeHelpContext)
    CORVIX_PUBLISHED(bool, AttributeGetOnly)
    CORVIX_PUBLISHED(bool, AttributeHidden)
    CORVIX_PUBLISHED(int, AttributeSize)
    CORVIX_PUBLISHED_DEFAULT(corvix::TPermaEnums::TPermaAttributeType, AttributeType, "atUnknown")
    CORVIX_PUBLISHED(QString, AttributeMasterAttr)
    CORVIX_PUBLISHED(QString, AttributeMasterField)
    CORVIX_PUBLISHED(QString, AttributeContainer)
    CORVIX_PUBLISHED(QString, AttributeEditMask)
    CORVIX_PUBLISHED(QString, AttributeValidChars)
    CORVIX_PUBLISHED(int, AttributeDisplaySize)
    CORVIX_PUBLISHED(double, AttributeMinValue)
    CORVIX_PUBLISHED(double, AttributeMaxValue)
    CORVIX_PUBLISHED(QString, AttributeDefValue)
    CORVIX_PUBLISHED(QString, AttributeEditCaption)
    CORVIX_PUBLISHED(QString, AttributeEditCaption2)
    CORVIX_PUBLISHED(QString, AttributeColumnTitle)
    CORVIX_PUBLISHED(QString, AttributeColumnTitle2)
    CORVIX_PUBLISHED_DEFAULT(corvix::vtunitmaker_enums::TAttributeTranslate, AttributeTranslate, "atNone")
    CORVIX_PUBLISHED(bool, AttributeDefaultTrx)
    CORVIX_PUBLISHED(QString, ReferenceClass)
    CORVIX_PUBLISHED(QString, ReferenceContainer)
public:
    const QString& StorageName() const { return storageName_; }
    void SetStorageName(const QString& value) { Store(storageName_, value); }
    bool AttributeInherited() const { return inherited_; }
    void SetAttributeInherited(bool value) { Store(inherited_, value); }
    const QString& AttributeName() const { return name_; }
    // Renames the storage name along when it was the old name.
    void SetAttributeName(const QString& value);
    const QString& AttributeDesc() const { return desc_; }
    void SetAttributeDesc(const QString& value) { Store(desc_, value); }
    const QString& AttributeDesc2() const { return desc2_; }
    void SetAttributeDesc2(const QString& value) { Store(desc2_, value); }
    int AttributePrecision() const { return precision_; }
    void SetAttributePrecision(int value) { Store(precision_, value); }
    bool AttributeRequired() const { return required_; }
    void SetAttributeRequired(bool value) { Store(required_, value); }
    bool AttributeUseNull() const { return useNull_; }
    void SetAttributeUseNull(bool value) { Store(useNull_, value); }
    int AttributeHelpContext() const { return helpContext_; }
    void SetAttributeHelpContext(int value) { Store(helpContext_, value); }
    bool AttributeGetOnly() const { return getOnly_; }
    void SetAttributeGetOnly(bool value) { Store(getOnly_, value); }
    bool AttributeHidden() const { return hidden_; }
    void SetAttributeHidden(bool value) { Store(hidden_, value); }
    int AttributeSize() const { return size_; }
    void SetAttributeSize(int value) { Store(size_, value); }
    vtunitmaker_enums::TPOAttributeType AttributeType() const { return type_; }
    void SetAttributeType(vtunitmaker_enums::TPOAttributeType value) { Store(type_, value); }
    const QString& AttributeMasterAttr() const { return masterAttr_; }
    void SetAttributeMasterAttr(const QString& value) { Store(masterAttr_, value); }
    const QString& AttributeMasterField() const { return masterField_; }
    void SetAttributeMasterField(const QString& value) { Store(masterField_, value); }
    const QString& AttributeContainer() const { return container_; }
    void SetAttributeContainer(const QString& value) { Store(container_, value); }
    const QString& AttributeEditMask() const { return editMask_; }
    void SetAttributeEditMask(const QString& value) { Store(editMask_, value); }
    const QString& AttributeValidChars() const { return validChars_; }
    void SetAttributeValidChars(const QString& value) { Store(validChars_, value); }
    int AttributeDisplaySize() const { return displaySize_; }
    void SetAttributeDisplaySize(int value) { Store(displaySize_, value); }
    double AttributeMinValue() const { return minValue_; }
    void SetAttributeMinValue(double value) { Store(minValue_, value); }
    double AttributeMaxValue() const { return maxValue_; }
    void SetAttributeMaxValue(double value) { Store(maxValue_, value); }
    const QString& AttributeDefValue() const { return defValue_; }
    void SetAttributeDefValue(const QString& value) { Store(defValue_, value); }
    // Captions fall back on each other, then on the description of their language.
    QString AttributeEditCaption() const;
    void SetAttributeEditCaption(const QString& value) { Store(editCaption_, value); }
    QString AttributeEditCaption2() const;
    void SetAttributeEditCaption2(const QString& value) { Store(editCaption2_, value); }
    QString AttributeColumnTitle() const;
    void SetAttributeColumnTitle(const QString& value) { Store(columnTitle_, value); }
    QString AttributeColumnTitle2() const;
    void SetAttributeColumnTitle2(const QString& value) { Store(columnTitle2_, value); }
    vtunitmaker_enums::TAttributeTranslate AttributeTranslate() const { return translate_; }
    void SetAttributeTranslate(vtunitmaker_enums::TAttributeTranslate value) { translate_ = value; }
    bool AttributeDefaultTrx() const { return defaultTrx_; }
    void SetAttributeDefaultTrx(bool value) { defaultTrx_ = value; }
    TAppLanguage AttributeTrxLang() const { return trxLang_; }
    void SetAttributeTrxLang(TAppLanguage value) { trxLang_ = value; }
    TVtCharCase AttributeCharCase() const { return charCase_; }
    void SetAttributeCharCase(TVtCharCase value) { charCase_ = value; }
    const QString& ReferenceClass() const { return referenceClass_; }
    void SetReferenceClass(const QString& value) { Store(referenceClass_, value); }
    const QString& ReferenceContainer() const { return referenceContainer_; }
    void SetReferenceContainer(const QString& value) { Store(referenceContainer_, value); }

    bool isContainer() const { return type_ == vtunitmaker_enums::atParts || type_ == vtunitmaker_enums::atReferences; }
    bool isLookup() const { return type_ == vtunitmaker_enums::atPart || type_ == vtunitmaker_enums::atReference; }
    bool isLocalized() const { return translate_ == vtunitmaker_enums::atMasterField; }
    bool isTranslation() const { return translate_ == vtunitmaker_enums::atTranslateField; }
    // The stored text of the kind is not empty (no fall-backs).
    bool isDescAvailable(vtunitmaker_enums::TDescPropertyType type) const
    {
        return !StoredCaption(type, false).isEmpty();
    }
    // The text of the kind as the caption getters give it (dpDisplayLabel: the description), in
    // the first or the second language: always one of the stored texts of that language.
    const QString& CaptionText(vtunitmaker_enums::TDescPropertyType type, bool second) const
    {
        // The stored texts looked at in turn, the last taken when the others are empty.
        const TCaptionField* const order = CaptionOrder(type, second);
        const QString& first = this->*order[0];
        if (!first.isEmpty())
            return first;
        const QString& next = this->*order[1];
        return !next.isEmpty() ? next : this->*order[2];
    }
    // The stored text of the kind, with no fall-backs (the description for dpDisplayLabel), in
    // the first or the second language.
    const QString& StoredCaption(vtunitmaker_enums::TDescPropertyType type, bool second) const
    {
        return this->*CaptionOrder(type, second)[0];
    }
    // The class the attribute belongs to, through its collection; null out of any.
    TVtPOClass* POClass() const;

    // The text of one accessor or container operation: its declaration, or its whole
    // implementation when isBody; empty when the member is not generated.
    QString GetMethod(vtunitmaker_enums::TAttributeMethod method, bool isBody) const;
    void Assign(const TPersistent* source) override;

protected:
    // The attribute's metadata line with no child prefix, else the default display name.
    QString GetDisplayName() const override;

private:
    using TCaptionField = QString TVtPOAttribute::*;
    // By kind and language, the stored texts a caption falls back on in turn, its own first:
    // the edit caption and the column title on each other, then the description; any other kind
    // is the description.
    static const TCaptionField* CaptionOrder(vtunitmaker_enums::TDescPropertyType type, bool second)
    {
        static constexpr TCaptionField orders[3][2][3] = {
            {{&TVtPOAttribute::desc_, &TVtPOAttribute::desc_, &TVtPOAttribute::desc_},
             {&TVtPOAttribute::desc2_, &TVtPOAttribute::desc2_, &TVtPOAttribute::desc2_}},
            {{&TVtPOAttribute::editCaption_, &TVtPOAttribute::columnTitle_, &TVtPOAttribute::desc_},
             {&TVtPOAttribute::editCaption2_, &TVtPOAttribute::columnTitle2_, &TVtPOAttribute::desc2_}},
            {{&TVtPOAttribute::columnTitle_, &TVtPOAttribute::editCaption_, &TVtPOAttribute::desc_},
             {&TVtPOAttribute::columnTitle2_, &TVtPOAttribute::editCaption2_, &TVtPOAttribute::desc2_}}};
        const int kind = type == vtunitmaker_enums::dpEditCaption   ? 1
                         : type == vtunitmaker_enums::dpColumnTitle ? 2
                                                                    : 0;
        return orders[kind][second];
    }

    QString storageName_;
    bool inherited_ = false;
    QString name_;
    QString desc_;
    QString desc2_;
    int precision_ = 0;
    bool required_ = false;
    bool useNull_ = false;
    int helpContext_ = 0;
    bool getOnly_ = false;
    bool hidden_ = false;
    int size_ = 0;
    vtunitmaker_enums::TPOAttributeType type_ = vtunitmaker_enums::atUnknown;
    QString masterAttr_;
    QString masterField_;
    QString container_;
    QString editMask_;
    QString validChars_;
    int displaySize_ = 0;
    double minValue_ = 0;
    double maxValue_ = 0;
    QString defValue_;
    QString editCaption_;
    QString editCaption2_;
    QString columnTitle_;
    QString columnTitle2_;
    vtunitmaker_enums::TAttributeTranslate translate_ = vtunitmaker_enums::atNone;
    bool defaultTrx_ = false;
    TAppLanguage trxLang_ = mlItalian;
    TVtCharCase charCase_ = ccNormal;
    QString referenceClass_;
    QString referenceContainer_;
};

// The attributes of a class, in writing order.
class TVtPOAttributes : public TCollection {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TVtPOAttributes(TVtPOClass* poClass = nullptr);

    TVtPOClass* POClass() const { return poClass_; }
    void SetPOClass(TVtPOClass* poClass) { poClass_ = poClass; }
    TVtPOAttribute* Add();
    TVtPOAttribute* Items(int index) const { return static_cast<TVtPOAttribute*>(TCollection::Items(index)); }
    TVtPOAttribute* operator[](int index) const { return Items(index); }

    // The first attribute whose StorageName is the given one (case-sensitive).
    bool GetPOAttributePos(const QString& storageName, int& index) const;
    // That attribute's size or display size, -1 when there is none.
    bool GetPOSize(const QString& storageName, int& size) const;
    bool GetPODisplaySize(const QString& storageName, int& displaySize) const;

    int AttributeDetailsCount() const;
    int AttributeContainerCount() const;
    int ReferenceContainerCount() const;

    // The concatenated back-reference snippets and case branches of the class members.
    QString GetMasterAttributes(vtunitmaker_enums::TContentOperation operation) const;
    QString GetReferencesToMaster() const;
    QString GetDetailReferences() const;
    QString GetDetailContainers() const;

private:
    TVtPOClass* poClass_;
};

// One class to generate.
class TVtPOClass : public TVtPOItem {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_PUBLISHED(QString, POClassName)
    CORVIX_PUBLISHED(QString, POClassDesc)
    CORVIX_PUBLISHED(QString, POClassDesc2)
    CORVIX_PUBLISHED(int, HelpContext)
    CORVIX_PUBLISHED(QString, BaseClass)
    CORVIX_PUBLISHED(QString, ChildUnitPrefix)
    CORVIX_PUBLISHED(QString, StorageName)
    CORVIX_PUBLISHED(QString, ChildUnitName)
    CORVIX_PUBLISHED(bool, isSystemClass)
    CORVIX_PUBLISHED(bool, HasMultiLangAttr)
    CORVIX_PUBLISHED(bool, HasDescriptionLocalized)
public:
    TVtPOClass();
    ~TVtPOClass() override;

    const QString& POClassName() const { return className_; }
    void SetPOClassName(const QString& value) { Store(className_, value); }
    // The class name when no description is stored.
    QString POClassDesc() const;
    void SetPOClassDesc(const QString& value) { Store(desc_, value); }
    // The stored first description when no second one is stored.
    QString POClassDesc2() const;
    void SetPOClassDesc2(const QString& value) { Store(desc2_, value); }
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int value) { Store(helpContext_, value); }
    const QString& BaseClass() const { return baseClass_; }
    void SetBaseClass(const QString& value) { Store(baseClass_, value); }
    const QString& ChildUnitPrefix() const { return childUnitPrefix_; }
    void SetChildUnitPrefix(const QString& value) { childUnitPrefix_ = value; }
    const QString& StorageName() const { return storageName_; }
    void SetStorageName(const QString& value) { Store(storageName_, value); }
    TVtPOAttributes* AttributeList() const { return attributes_.get(); }
    // Takes the collection over; the previous one is freed.
    void SetAttributeList(std::unique_ptr<TVtPOAttributes> value);
    // The stored name, else ChildUnitPrefix and the class name without its first character.
    QString ChildUnitName() const;
    void SetChildUnitName(const QString& value) { childUnitName_ = value; }
    bool isSystemClass() const { return systemClass_; }
    void SetisSystemClass(bool value) { Store(systemClass_, value); }
    bool HasMultiLangAttr() const { return multiLang_; }
    void SetHasMultiLangAttr(bool value) { Store(multiLang_, value); }
    bool HasDescriptionLocalized() const { return descriptionLocalized_; }
    void SetHasDescriptionLocalized(bool value) { Store(descriptionLocalized_, value); }

    // The maker the class belongs to, through its collection; null out of any.
    TVtUnitMaker* Maker() const;
    void Assign(const TPersistent* source) override;

protected:
    QString GetDisplayName() const override;

private:
    QString className_;
    QString desc_;
    QString desc2_;
    int helpContext_ = 0;
    QString baseClass_;
    QString childUnitPrefix_;
    QString storageName_;
    std::unique_ptr<TVtPOAttributes> attributes_;
    QString childUnitName_;
    bool systemClass_ = false;
    bool multiLang_ = false;
    bool descriptionLocalized_ = false;
};

// The classes of a unit, in writing order.
class TVtPOClasses final : public TCollection {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TVtPOClasses(TVtUnitMaker* maker = nullptr);

    TVtUnitMaker* Maker() const { return maker_; }
    void SetMaker(TVtUnitMaker* maker) { maker_ = maker; }
    TVtPOClass* Add();
    TVtPOClass* Items(int index) const { return static_cast<TVtPOClass*>(TCollection::Items(index)); }
    TVtPOClass* operator[](int index) const { return Items(index); }
    // The first class whose POClassName is the given one (case-sensitive).
    bool GetPOClassPos(const QString& className, int& index) const;

private:
    TVtUnitMaker* maker_;
};

}  // namespace corvix
