#include "Object.h"

#include "Exceptions.h"

#include <QHash>
#include <QSet>

#include <mutex>

namespace corvix {

namespace {

// The objects handed out as numbers and still alive.
class TNumberedObjects {
public:
    void Add(const TObject* object)
    {
        const std::lock_guard lock(mutex_);
        objects_.insert(object);
    }
    void Remove(const TObject* object)
    {
        const std::lock_guard lock(mutex_);
        objects_.remove(object);
    }
    bool Contains(const TObject* object) const
    {
        const std::lock_guard lock(mutex_);
        return objects_.contains(object);
    }

private:
    mutable std::mutex mutex_;
    QSet<const TObject*> objects_;
};

// Never destroyed: objects of static storage may go after it at exit.
TNumberedObjects& NumberedObjects()
{
    static auto* objects = new TNumberedObjects;
    return *objects;
}

}  // namespace

TObject::~TObject()
{
    if (numbered_.load(std::memory_order_acquire))
        NumberedObjects().Remove(this);
}

qint64 ObjectNumber(TObject* object)
{
    if (!object)
        return 0;
    if (!object->numbered_.load(std::memory_order_acquire)) {
        NumberedObjects().Add(object);
        object->numbered_.store(true, std::memory_order_release);
    }
    return static_cast<qint64>(reinterpret_cast<quintptr>(object));
}

TObject* NumberedObject(qint64 number)
{
    auto* object = reinterpret_cast<TObject*>(static_cast<quintptr>(number));
    return object && NumberedObjects().Contains(object) ? object : nullptr;
}

QString ClassNameOf(TClass cls)
{
    if (!cls)
        return {};
    // One text per class and thread, shared by every name handed out: the references of a large
    // folder's objects keep their class names all their life.
    thread_local QHash<TClass, QString> names;
    const auto known = names.constFind(cls);
    if (known != names.cend())
        return *known;
    const QString name = QString::fromLatin1(cls->className());
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    return names.insert(cls, colon < 0 ? name : name.mid(colon + 1)).value();
}

bool ClassInheritsFrom(TClass cls, TClass base)
{
    for (; cls; cls = cls->superClass())
        if (cls == base)
            return true;
    return false;
}

QString TObject::ClassName() const
{
    return ClassNameOf(ClassType());
}

bool TObject::InheritsFrom(TClass cls) const
{
    return ClassInheritsFrom(ClassType(), cls);
}

void TPersistent::Assign(const TPersistent* source)
{
    if (source) {
        source->AssignTo(this);
        return;
    }
    AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* dest) const
{
    dest->AssignError(this);
}

QString TPersistent::GetNamePath() const
{
    return ClassName();
}

void TPersistent::AssignError(const TPersistent* source) const
{
    const QString sourceName = source ? source->ClassName() : QStringLiteral("nil");
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(sourceName, ClassName()));
}

}  // namespace corvix
