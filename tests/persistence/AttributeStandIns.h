#pragma once

// Stand-ins for the attribute classes, named as the framework's element and container bases so
// that attribute metadatas answer their categories, and a scoped registration of them.

#include "PermaModel.h"

namespace standins {

class TTestAttribute : public corvix::TPermaAbstractAttribute {
    Q_GADGET
    CORVIX_CLASS
};

class TTestString : public TTestAttribute {
    Q_GADGET
    CORVIX_CLASS
};

class TTestShortString : public TTestString {
    Q_GADGET
    CORVIX_CLASS
};

class TPermaElement : public TTestAttribute {
    Q_GADGET
    CORVIX_CLASS
};

class TTestReference : public TPermaElement {
    Q_GADGET
    CORVIX_CLASS
};

class TTestPart : public TPermaElement {
    Q_GADGET
    CORVIX_CLASS
};

class TPermaContainer : public TTestAttribute {
    Q_GADGET
    CORVIX_CLASS
};

class TTestParts : public TPermaContainer {
    Q_GADGET
    CORVIX_CLASS
};

// Registers the stand-in attribute classes, and no other attribute class, while it lives; the
// previous attribute-type table comes back when it goes.
class AttributeClasses {
public:
    AttributeClasses()
    {
        for (int type = 0; type < corvix::PermaAttributeTypeCount; ++type) {
            saved_[type] = corvix::PermaAttributeClass(corvix::TPermaAttributeType(type));
            corvix::RegisterPermaAttributeClass(corvix::TPermaAttributeType(type), nullptr);
        }
        corvix::RegisterPermaClass<TTestString>();
        Register(corvix::atString, &TTestString::staticMetaObject);
        Register(corvix::atReference, &TTestReference::staticMetaObject);
        Register(corvix::atPart, &TTestPart::staticMetaObject);
        Register(corvix::atParts, &TTestParts::staticMetaObject);
    }
    ~AttributeClasses()
    {
        for (int type = 0; type < corvix::PermaAttributeTypeCount; ++type)
            corvix::RegisterPermaAttributeClass(corvix::TPermaAttributeType(type), saved_[type]);
    }
    AttributeClasses(const AttributeClasses&) = delete;
    AttributeClasses& operator=(const AttributeClasses&) = delete;

private:
    static void Register(corvix::TPermaAttributeType type, corvix::TClass cls)
    {
        corvix::RegisterPermaAttributeClass(type, cls);
    }

    corvix::TClass saved_[corvix::PermaAttributeTypeCount] = {};
};

}  // namespace standins
