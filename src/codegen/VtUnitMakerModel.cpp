/*
 * Implements the model the unit maker writes from: attributes grouped in a TVtPOAttributes owned
 * by a TVtPOClass, and classes grouped in a TVtPOClasses that points back to a maker. An item
 * finds its owner by going up through Collection(): from an attribute to its collection to its
 * class, and from a class to its collection to its maker. Assign copies one item into another and
 * reports the whole change through a single Changed(false) call. Name lookups scan the collection
 * from the start and stop at the first case-sensitive match.
 */
#include "VtUnitMakerModel.h"

#include <algorithm>
#include <iterator>
#include <typeinfo>

namespace corvix {

using namespace corvix::vtunitmaker_enums;

// An empty name gives the prefix alone. For "TFunction" and "Qx", 'T' goes to slot 0, "Qx" to
// slots 1–2 and "Function" from slot 3, giving "TQxFunction".
QString InsertClassPrefix(const QString& name, const QString& prefix)
{
    if (name.isEmpty())
        return prefix;
    // Made in one allocation: the first character, the prefix, the rest.
    QString result(name.size() + prefix.size(), Qt::Uninitialized);
    QChar* out = result.data();
    out[0] = name[0];
    std::copy(prefix.begin(), prefix.end(), out + 1);
    std::copy(name.begin() + 1, name.end(), out + 1 + prefix.size());
    return result;
}

QString POAttributeTypeName(TPOAttributeType type)
{
    return POAttributeTypeLatin1(type);
}

QLatin1StringView POAttributeTypeLatin1(TPOAttributeType type)
{
    // Any value below zero or past the table's last entry falls back on "Unknown".
    static const char* const names[] = {"Unknown", "Integer",   "Float", "Currency",  "Boolean",
                                        "String",  "DateTime",  "Blob",  "Memo",      "Graphic",
                                        "Part",    "Reference", "Parts", "References"};
    // The maker has no attribute class of its own for the date, time and enumeration kinds.
    return QLatin1StringView(type >= 0 && type < int(std::size(names)) ? names[type] : names[0]);
}

// --- TVtPOAttribute ------------------------------------------------------------------------

void TVtPOAttribute::SetAttributeName(const QString& value)
{
    // An unchanged name leaves the storage name alone and sends no change notice.
    if (value == name_)
        return;
    // The storage name follows only when it equalled a non-empty name. With name "Code" and
    // storage "Code", renaming to "Key" sets both. With storage "CODE_COL", the storage name is
    // kept.
    if (!name_.isEmpty() && name_ == storageName_)
        storageName_ = value;
    name_ = value;
    Changed(false);
}

QString TVtPOAttribute::AttributeEditCaption() const
{
    // Falls back on the column title, then on the description.
    return CaptionText(dpEditCaption, false);
}

QString TVtPOAttribute::AttributeEditCaption2() const
{
    return CaptionText(dpEditCaption, true);
}

QString TVtPOAttribute::AttributeColumnTitle() const
{
    return CaptionText(dpColumnTitle, false);
}

QString TVtPOAttribute::AttributeColumnTitle2() const
{
    return CaptionText(dpColumnTitle, true);
}

TVtPOClass* TVtPOAttribute::POClass() const
{
    // Null when the attribute is not in a TVtPOAttributes collection.
    const auto* attributes = dynamic_cast<const TVtPOAttributes*>(Collection());
    return attributes ? attributes->POClass() : nullptr;
}

void TVtPOAttribute::Assign(const TPersistent* source)
{
    // A source that is not an attribute is handed to the base Assign.
    const auto* other = dynamic_cast<const TVtPOAttribute*>(source);
    if (!other) {
        TVtPOItem::Assign(source);
        return;
    }
    storageName_ = other->storageName_;
    inherited_ = other->inherited_;
    name_ = other->name_;
    desc_ = other->desc_;
    desc2_ = other->desc2_;
    precision_ = other->precision_;
    required_ = other->required_;
    useNull_ = other->useNull_;
    helpContext_ = other->helpContext_;
    getOnly_ = other->getOnly_;
    hidden_ = other->hidden_;
    size_ = other->size_;
    type_ = other->type_;
    masterAttr_ = other->masterAttr_;
    masterField_ = other->masterField_;
    container_ = other->container_;
    editMask_ = other->editMask_;
    validChars_ = other->validChars_;
    displaySize_ = other->displaySize_;
    minValue_ = other->minValue_;
    maxValue_ = other->maxValue_;
    defValue_ = other->defValue_;
    // The captions are copied through their getters, so fall-backs become stored text. A source
    // with no edit caption and column title "Qty" gives this item an edit caption of "Qty", which
    // changes isDescAvailable on the copy.
    editCaption_ = other->AttributeEditCaption();
    editCaption2_ = other->AttributeEditCaption2();
    columnTitle_ = other->AttributeColumnTitle();
    columnTitle2_ = other->AttributeColumnTitle2();
    // These four are copied too, even though their setters never call Changed.
    translate_ = other->translate_;
    defaultTrx_ = other->defaultTrx_;
    trxLang_ = other->trxLang_;
    charCase_ = other->charCase_;
    referenceClass_ = other->referenceClass_;
    referenceContainer_ = other->referenceContainer_;
    Changed(false);
}

// --- TVtPOAttributes -----------------------------------------------------------------------

TVtPOAttributes::TVtPOAttributes(TVtPOClass* poClass)
    : TCollection(&TVtPOAttribute::staticMetaObject, [] { return std::make_unique<TVtPOAttribute>(); }),
      poClass_(poClass)
{}

TVtPOAttribute* TVtPOAttributes::Add()
{
    // The collection's factory creates TVtPOAttribute items, which the static_cast relies on.
    return static_cast<TVtPOAttribute*>(TCollection::Add());
}

bool TVtPOAttributes::GetPOAttributePos(const QString& storageName, int& index) const
{
    // When nothing matches, index is left as the caller passed it.
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->StorageName() == storageName) {
            index = i;
            return true;
        }
    return false;
}

bool TVtPOAttributes::GetPOSize(const QString& storageName, int& size) const
{
    int index = -1;
    const bool found = GetPOAttributePos(storageName, index);
    // Found and -1 are the only outcomes for size, so a missing attribute gives -1.
    size = found ? Items(index)->AttributeSize() : -1;
    return found;
}

bool TVtPOAttributes::GetPODisplaySize(const QString& storageName, int& displaySize) const
{
    int index = -1;
    const bool found = GetPOAttributePos(storageName, index);
    displaySize = found ? Items(index)->AttributeDisplaySize() : -1;
    return found;
}

// --- TVtPOClass ----------------------------------------------------------------------------

TVtPOClass::TVtPOClass() : attributes_(std::make_unique<TVtPOAttributes>(this)) {}

TVtPOClass::~TVtPOClass() = default;

QString TVtPOClass::POClassDesc() const
{
    return desc_.isEmpty() ? className_ : desc_;
}

QString TVtPOClass::POClassDesc2() const
{
    // Falls back on the stored first description, not on POClassDesc(), so with both descriptions
    // empty the result is empty rather than the class name.
    return desc2_.isEmpty() ? desc_ : desc2_;
}

void TVtPOClass::SetAttributeList(std::unique_ptr<TVtPOAttributes> value)
{
    // A null collection, or the one already held, is ignored and sends no change notice.
    if (!value || value.get() == attributes_.get())
        return;
    // Pointing the collection at this class first makes POClass() on its attributes resolve here.
    value->SetPOClass(this);
    attributes_ = std::move(value);
    Changed(false);
}

QString TVtPOClass::ChildUnitName() const
{
    if (!childUnitName_.isEmpty())
        return childUnitName_;
    // With prefix "u" and class "TOrder", the result is "uOrder". A class name of one character or
    // none gives an empty string.
    if (className_.size() > 1)
        return childUnitPrefix_ + className_.mid(1);
    return {};
}

TVtUnitMaker* TVtPOClass::Maker() const
{
    // The collection of the maker's classes has no descendants: its type alone tells it.
    const TCollection* collection = Collection();
    // An exact type match rather than dynamic_cast; a class outside any collection gives null.
    if (!collection || typeid(*collection) != typeid(TVtPOClasses))
        return nullptr;
    return static_cast<const TVtPOClasses*>(collection)->Maker();
}

QString TVtPOClass::GetDisplayName() const
{
    const QString name = className_ + " - " + baseClass_ + " - " + storageName_;
    // All three parts empty leave only " -  - ", so the base display name is used instead.
    return name == u" -  - " ? TCollectionItem::GetDisplayName() : name;
}

void TVtPOClass::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TVtPOClass*>(source);
    if (!other) {
        TVtPOItem::Assign(source);
        return;
    }
    className_ = other->className_;
    desc_ = other->desc_;
    desc2_ = other->desc2_;
    helpContext_ = other->helpContext_;
    baseClass_ = other->baseClass_;
    childUnitPrefix_ = other->childUnitPrefix_;
    storageName_ = other->storageName_;
    childUnitName_ = other->childUnitName_;
    systemClass_ = other->systemClass_;
    multiLang_ = other->multiLang_;
    descriptionLocalized_ = other->descriptionLocalized_;
    // The attribute collection object is kept. Its items are replaced by new ones, each filled
    // from the source's items in order through Assign.
    attributes_->Clear();
    for (int i = 0; i < other->attributes_->Count(); ++i)
        attributes_->Add()->Assign(other->attributes_->Items(i));
    Changed(false);
}

// --- TVtPOClasses --------------------------------------------------------------------------

TVtPOClasses::TVtPOClasses(TVtUnitMaker* maker)
    : TCollection(&TVtPOClass::staticMetaObject, [] { return std::make_unique<TVtPOClass>(); }), maker_(maker)
{}

TVtPOClass* TVtPOClasses::Add()
{
    return static_cast<TVtPOClass*>(TCollection::Add());
}

bool TVtPOClasses::GetPOClassPos(const QString& className, int& index) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->POClassName() == className) {
            index = i;
            return true;
        }
    return false;
}

}  // namespace corvix
