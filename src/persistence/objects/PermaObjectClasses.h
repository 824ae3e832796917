#pragma once

// The registration of persistent classes: the framework class list and the lookups by name.

#include "PermaObject.h"

#include <QList>

#include <initializer_list>

namespace corvix {

// The root of the persistent object classes.
TClass PermaObjectRootClass();

// Registers the class by name with the class registry (another class under a taken name is the
// registry's error) and appends it to the framework class list unless it is there. A class that
// is no persistent object class raises EPermaError.
void PermaRegisterClass(TClass cls);
void PermaRegisterClasses(std::initializer_list<TClass> classes);
// Registers T with its factory and its class operations as well.
template <class T>
TClass PermaRegisterClassOf()
{
    const TClass cls = RegisterPermaClass<T>();
    PermaRegisterClass(cls);
    return cls;
}
// Appends to list, in registration order, every registered class that is cls or derives from it
// (from the root class when cls is null); nothing when list is null.
void CollectPermaObjectClasses(QList<TClass>* list, TClass cls = nullptr);
// The registered persistent class of that name, or null.
TClass FindPermaObjectClass(const QString& className);
// As FindPermaObjectClass; EPermaError "Classe %s non registrata" when unknown.
TClass GetPermaObjectClass(const QString& className);

// The attribute a dotted path names on the object ("Leader.Name"): each part is looked up on the
// object reached so far, and a part or reference on the way leads to its object (loaded when
// needed); a part that is no element leaves the object as it is. A path through an element
// without object answers that element. Null for an empty path or a null object, and for an
// unknown name unless strict, when EPermaError "Attributo '%s' non trovato per la classe %s "
// says which.
TPermaAttribute* FindAttributeByPath(const QString& path, TPermaObject* object, bool strict);

}  // namespace corvix
