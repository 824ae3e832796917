#pragma once

// The one way to declare a persistent business class (the dictionary's classes, the common
// model's and any other class derived from TVtPermaObject). An attribute is one entry of the
// class's attribute list and one property line; its size, required flag and limits come from
// the class model, and CheckValues derives its plain checks from the attributes themselves
// (CheckAttributeValues).
//
//     class TDictView : public TVtPermaObject {
//         Q_GADGET
//         CORVIX_CLASS
//         CORVIX_VT_ATTRIBUTES(TDictView, (TVtPermaString, ViLgName), (TVtPermaMemo, ViIb))
//         CORVIX_VT_PROPERTY(QString, ViLgName)   // accessors written out: GetViLgName, SetViLgName
//         CORVIX_VT_VALUE(QString, ViIb)          // read and written straight through ViIb_
//     public:
//         ...
//
// Every macro leaves the access private.

#include "PermaObject.h"
#include "Published.h"
#include "VtPermaPersistence.h"

#include <memory>

namespace corvix {

class TStringList;

// The plain checks of an object's own attributes, derived from the attributes and the class model:
// each business attribute's CheckValid (required, limits), named by the model's display label or
// else by its name, in the model's order (the attributes of the framework's kinds have none). A
// class's CheckValues calls it beside the checks the model cannot express.
void CheckAttributeValues(TVtPermaObject* object, TStringList* errorList);
// The name CheckAttributeValues gives the attribute of that name in its lines, and the line it
// writes for it when it is required and empty.
QString AttributeCheckName(TVtPermaObject* object, const QString& attributeName);
QString RequiredAttributeLine(TVtPermaObject* object, const QString& attributeName);

}  // namespace corvix

// The class operations of the class: an InfoClass made for it (TVtPermaObjectInfo or a class
// derived from it).
#define CORVIX_VT_CLASS_INFO(InfoClass)                                        \
public:                                                                        \
    template <class T>                                                         \
    static std::unique_ptr<TPermaClassInfo> MakeClassInfo()                    \
    {                                                                          \
        return std::make_unique<::corvix::TPermaObjectInfoOf<T, InfoClass>>(); \
    }                                                                          \
                                                                               \
private:

// The attribute fields, as CORVIX_ATTRIBUTES declares them, and MakeAttributeObjects, which makes
// each one of its declared class in the object's attribute block, owned by the object (the
// framework adopts them when it gives them their metadata). The class calls MakeAttributeObjects
// from BeforeCreateAttributes, after the inherited step.
#ifdef Q_MOC_RUN
#define CORVIX_VT_ATTRIBUTES(Class, ...)
#else
#define CORVIX_VT_ATTRIBUTES(Class, ...)                                           \
    CORVIX_ATTRIBUTES(Class, __VA_ARGS__)                                          \
public:                                                                            \
    void MakeAttributeObjects()                                                    \
    {                                                                              \
        CORVIX_FOR_EACH(CORVIX_VT_MAKE_ATTRIBUTE_, Class, __VA_ARGS__)             \
    }                                                                              \
                                                                                   \
protected:                                                                         \
    std::size_t AttributeBlockSize() const override                                \
    {                                                                              \
        return TVtPermaObject::AttributeBlockSize() +                              \
               (0 CORVIX_FOR_EACH(CORVIX_VT_ATTRIBUTE_ROOM_, Class, __VA_ARGS__)); \
    }                                                                              \
                                                                                   \
private:
#endif
#define CORVIX_VT_MAKE_ATTRIBUTE_(Class, field) CORVIX_VT_MAKE_ATTRIBUTE_I_(CORVIX_UNPAREN(field))
#define CORVIX_VT_MAKE_ATTRIBUTE_I_(...) CORVIX_VT_MAKE_ATTRIBUTE_II_(__VA_ARGS__)
#define CORVIX_VT_MAKE_ATTRIBUTE_II_(Type, Name) \
    if (!Name##_) {                              \
        Name##_ = MakeBlockAttribute<Type>();    \
        Name##_->SetOwner(this);                 \
    }
#define CORVIX_VT_ATTRIBUTE_ROOM_(Class, field) CORVIX_VT_ATTRIBUTE_ROOM_I_(CORVIX_UNPAREN(field))
#define CORVIX_VT_ATTRIBUTE_ROOM_I_(...) CORVIX_VT_ATTRIBUTE_ROOM_II_(__VA_ARGS__)
#define CORVIX_VT_ATTRIBUTE_ROOM_II_(Type, Name) +AttributeRoom<Type>()

// The property and member macros below stand on their own lines.
// clang-format off

// A published value read and written straight through its attribute Name_ (a class may override
// either accessor). The writer takes "Type const&", so that a pointer type stays a pointer.
#define CORVIX_VT_VALUE(Type, Name) \
    CORVIX_PUBLISHED_GET(Type, Name) \
public: \
    virtual Type Get##Name() const { return Name##_->Value(); } \
    virtual void Set##Name(Type const& value) { Name##_->SetValue(value); } \
private:

// A published property whose accessors are written out: Get<Name> and Set<Name>.
#define CORVIX_VT_PROPERTY(Type, Name) CORVIX_PUBLISHED_GET(Type, Name)

// A published reference to an object of Class (defined with CORVIX_VT_REFERENCE_IMPL, where
// Class is whole).
#define CORVIX_VT_REFERENCE(Class, Name) \
    Q_PROPERTY(corvix::Class* Name READ Get##Name WRITE Set##Name) \
public: \
    virtual Class* Get##Name() const; \
    virtual void Set##Name(Class* value); \
private:

// The operations of a container Name_ of Item objects: Add<Singular>, Clear<Plural>,
// Delete<Singular>, IndexOf<Singular>, Insert<Singular>, Remove<Singular>, Get<Plural>(index),
// Set<Plural>(index, item), <CountName>() and Get<CountName>() (defined with
// CORVIX_VT_PART_LIST_IMPL, where Item is whole).
#define CORVIX_VT_PART_LIST(Item, Singular, Plural, CountName, Name) \
public: \
    virtual Item* Get##Plural(int index) const; \
    virtual void Set##Plural(int index, Item* item); \
    int CountName() const { return Name##_->Count(); } \
    int Get##CountName() const { return Name##_->Count(); } \
    virtual int Add##Singular(Item* item); \
    virtual void Clear##Plural() { Name##_->Clear(); } \
    virtual void Delete##Singular(int index) { Name##_->Delete(index); } \
    int IndexOf##Singular(Item* item) const; \
    virtual void Insert##Singular(int index, Item* item); \
    virtual int Remove##Singular(Item* item); \
private:

// A container whose operations all take its name: Get<Name>(index), Add<Name>, <Name>Count ...
#define CORVIX_VT_CONTAINER(Item, Name) CORVIX_VT_PART_LIST(Item, Name, Name, Name##Count, Name)

// clang-format on

#define CORVIX_VT_REFERENCE_IMPL(Owner, Class, Name)       \
    Class* Owner::Get##Name() const                        \
    {                                                      \
        return CheckedCast<Class>(Name##_->Value(), true); \
    }                                                      \
    void Owner::Set##Name(Class* value)                    \
    {                                                      \
        Name##_->SetValue(value);                          \
    }

#define CORVIX_VT_PART_LIST_IMPL(Owner, Item, Singular, Plural, Name) \
    Item* Owner::Get##Plural(int index) const                         \
    {                                                                 \
        return CheckedCast<Item>(Name##_->Items(index), true);        \
    }                                                                 \
    void Owner::Set##Plural(int index, Item* item)                    \
    {                                                                 \
        Name##_->SetItems(index, item);                               \
    }                                                                 \
    int Owner::Add##Singular(Item* item)                              \
    {                                                                 \
        return Name##_->Add(item);                                    \
    }                                                                 \
    int Owner::IndexOf##Singular(Item* item) const                    \
    {                                                                 \
        return Name##_->IndexOf(item);                                \
    }                                                                 \
    void Owner::Insert##Singular(int index, Item* item)               \
    {                                                                 \
        Name##_->Insert(index, item);                                 \
    }                                                                 \
    int Owner::Remove##Singular(Item* item)                           \
    {                                                                 \
        return Name##_->Remove(item);                                 \
    }

#define CORVIX_VT_CONTAINER_IMPL(Owner, Item, Name) CORVIX_VT_PART_LIST_IMPL(Owner, Item, Name, Name, Name)
