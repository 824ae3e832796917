#include "PermaAccessors.h"

#include "PermaBase.h"
#include "PermaMessages.h"
#include "PermaPresentationMessages.h"

#include <QList>

namespace corvix {

namespace {

struct TAccessorClassEntry {
    TClass AccessorClass;
    TClass SubjectClass;
    TPermaAccessorFactory Factory;
};

QList<TAccessorClassEntry>& AccessorClasses()
{
    static QList<TAccessorClassEntry> classes;
    return classes;
}

const TAccessorClassEntry* EntryOf(TClass accessorClass)
{
    for (const TAccessorClassEntry& entry : AccessorClasses())
        if (entry.AccessorClass == accessorClass)
            return &entry;
    return nullptr;
}

TClass FindExactly(TClass subjectClass)
{
    for (const TAccessorClassEntry& entry : AccessorClasses())
        if (entry.SubjectClass == subjectClass)
            return entry.AccessorClass;
    return nullptr;
}

}  // namespace

void RegisterAccessorClass(TClass accessorClass, TClass subjectClass, TPermaAccessorFactory factory)
{
    if (accessorClass)
        AccessorClasses().append({accessorClass, subjectClass, std::move(factory)});
}

TClass FindAccessorClass(TClass subjectClass)
{
    if (!subjectClass)
        return nullptr;
    for (TClass cls = subjectClass; cls; cls = cls->superClass())
        if (TClass found = FindExactly(cls))
            return found;
    // Components descend from QObject in their meta-objects, not from the root class.
    return FindExactly(&TObject::staticMetaObject);
}

TClass AccessorClassFor(TClass subjectClass)
{
    if (TClass found = FindAccessorClass(subjectClass))
        return found;
    throw EPermaError(PermaMessage(presmsg::SAccessorClassNotFound, ClassNameOf(subjectClass)));
}

std::unique_ptr<TPermaAccessor> CreateAccessorOf(TClass accessorClass, TObject* subject)
{
    const TAccessorClassEntry* entry = EntryOf(accessorClass);
    if (!entry)
        throw EPermaError(PermaMessage(presmsg::SAccessorClassNotFound, ClassNameOf(accessorClass)));
    return entry->Factory(subject);
}

void InitializePermaAccessors()
{
    AccessorClasses().clear();
    RegisterAccessorClassOf<TPermaAccessor>();
}

}  // namespace corvix
