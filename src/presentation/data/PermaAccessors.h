#pragma once

// Accessors: the subject of an object dataset (an object, a list, a collection, a query) seen as
// a list of objects addressed by index, and the registry that finds the accessor of a subject.

#include "Object.h"

#include <functional>
#include <memory>

namespace corvix {

class TPermaAccessor;

// Makes an accessor of one class for a subject.
using TPermaAccessorFactory = std::function<std::unique_ptr<TPermaAccessor>(TObject* subject)>;

class TPermaAccessor : public TPersistent {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TPermaAccessor(TObject* subject) : subject_(subject) {}
    TPermaAccessor(const TPermaAccessor&) = delete;
    TPermaAccessor& operator=(const TPermaAccessor&) = delete;

    // The class of the subjects this accessor class is made for.
    static TClass SubjectClass() { return &TObject::staticMetaObject; }

protected:
    TObject* subject_ = nullptr;
};

// Appends an accessor class, for subjects of subjectClass, to the registry.
void RegisterAccessorClass(TClass accessorClass, TClass subjectClass, TPermaAccessorFactory factory);
template <class T>
void RegisterAccessorClassOf()
{
    RegisterAccessorClass(&T::staticMetaObject, T::SubjectClass(),
                          [](TObject* subject) { return std::make_unique<T>(subject); });
}
// The accessor class of a subject class: going up from the class through its ancestors, the
// first registered accessor class made for exactly that class. A class with no registered
// ancestor (a component) gets the accessor of the root class. Null for a null class.
TClass FindAccessorClass(TClass subjectClass);
// As FindAccessorClass; EPermaError "Classe di accesso non trovata per la classe %s " when none.
TClass AccessorClassFor(TClass subjectClass);
// A new accessor of a registered accessor class for the subject.
std::unique_ptr<TPermaAccessor> CreateAccessorOf(TClass accessorClass, TObject* subject);

// Empties the registry, then registers the accessor classes of the library.
void InitializePermaAccessors();

}  // namespace corvix
