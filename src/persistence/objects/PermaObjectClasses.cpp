/*
 * Keeps a framework list of persistent classes next to the general class registry. Registering
 * checks that a class descends from the root, registers it and appends it once. Collecting filters
 * that list by inheritance, in registration order. Name lookups answer only root descendants, and
 * Get raises on a miss. Paths are walked part by part across element values.
 */
#include "PermaObjectClasses.h"

#include "PermaElements.h"
#include "PermaMessages.h"

namespace corvix {

namespace {

QList<TClass>& FrameworkClasses()
{
    // Built on first use, so registration may run before anything else asks for the list.
    static QList<TClass> classes;
    return classes;
}

}  // namespace

TClass PermaObjectRootClass()
{
    return &TPermaObject::staticMetaObject;
}

void PermaRegisterClass(TClass cls)
{
    if (!cls)
        return;
    CheckObjectClass(cls, PermaObjectRootClass());
    RegisterClass(cls);
    // Registering a class twice appends it only once.
    if (!FrameworkClasses().contains(cls))
        FrameworkClasses().append(cls);
}

void PermaRegisterClasses(std::initializer_list<TClass> classes)
{
    for (TClass cls : classes)
        PermaRegisterClass(cls);
}

void CollectPermaObjectClasses(QList<TClass>* list, TClass cls)
{
    if (!list)
        return;
    // A null cls stands for the root, so every registered class is collected.
    const TClass base = cls ? cls : PermaObjectRootClass();
    for (TClass registered : FrameworkClasses())
        if (ClassInheritsFrom(registered, base))
            list->append(registered);
}

TClass FindPermaObjectClass(const QString& className)
{
    const TClass cls = GetClass(className);
    // A name that resolves to a class outside the persistent root still answers null.
    return ClassInheritsFrom(cls, PermaObjectRootClass()) ? cls : nullptr;
}

TClass GetPermaObjectClass(const QString& className)
{
    if (const TClass cls = FindPermaObjectClass(className))
        return cls;
    throw EPermaError(PermaMessage(permamsg::SClassNotRegistered, className));
}

// The attribute metadata's object class, with the class registry it needs.
TClass TPermaAttributeMetadata::GetObjectClass() const
{
    // An empty class name means any persistent object, which is the root class.
    if (ObjectClassName().isEmpty())
        return PermaObjectRootClass();
    return GetPermaObjectClass(ObjectClassName());
}

TPermaAttribute* FindAttributeByPath(const QString& path, TPermaObject* object, bool strict)
{
    if (path.isEmpty() || !object)
        return nullptr;
    const QStringList parts = path.split(QLatin1Char('.'));
    TPermaAttribute* attribute = nullptr;
    // The walk also stops at an empty part: "Leader..Name" answers Leader's attribute.
    for (qsizetype i = 0; i < parts.size() && !parts[i].isEmpty() && object; ++i) {
        attribute = strict ? object->AttributeByName(parts[i]) : object->FindAttribute(parts[i]);
        if (!attribute)
            return nullptr;
        // Only a part before the last moves on to an element's value; other attributes leave the
        // object as it is.
        if (i + 1 < parts.size())
            if (auto* element = dynamic_cast<TPermaElement*>(attribute))
                object = element->Value();
    }
    return attribute;
}

}  // namespace corvix
