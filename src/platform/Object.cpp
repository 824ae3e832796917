#include "Object.h"

#include "Exceptions.h"

#include <QHash>

#include <atomic>
#include <mutex>

namespace corvix {

namespace {

// What destroying an object asks before the table of numbered objects, without a lock: how many
// objects are numbered, and how many of them hash to each slot by address. Both are zero for an
// object never numbered (always, while none is), so that only the numbered objects, and the few
// that share a slot with one, take the table's lock. Both are set before any object exists.
constexpr int kSlotBits = 12;
std::atomic<qint64> numberedCount{0};
std::atomic<quint32> numberedSlots[1 << kSlotBits] = {};

std::atomic<quint32>& SlotOf(const TObject* object)
{
    const auto address = static_cast<quint64>(reinterpret_cast<quintptr>(object));
    return numberedSlots[(address * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits)];
}

bool MayBeNumbered(const TObject* object)
{
    return numberedCount.load(std::memory_order_relaxed) != 0 && SlotOf(object).load(std::memory_order_relaxed) != 0;
}

// The objects handed out as numbers and still alive, both ways. Numbers are a serial that only
// goes up, so that the number of a destroyed object never comes back.
class TNumberedObjects {
public:
    qint64 NumberOf(const TObject* object)
    {
        const std::lock_guard lock(mutex_);
        const auto known = numbers_.constFind(object);
        if (known != numbers_.cend())
            return *known;
        const qint64 number = nextNumber_++;
        numbers_.insert(object, number);
        objects_.insert(number, const_cast<TObject*>(object));
        SlotOf(object).fetch_add(1, std::memory_order_relaxed);
        numberedCount.fetch_add(1, std::memory_order_relaxed);
        return number;
    }
    TObject* ObjectOf(qint64 number) const
    {
        const std::lock_guard lock(mutex_);
        return objects_.value(number);
    }
    // Drops an object that is being destroyed.
    void Forget(const TObject* object)
    {
        const std::lock_guard lock(mutex_);
        const auto known = numbers_.constFind(object);
        if (known == numbers_.cend())
            return;
        objects_.remove(*known);
        numbers_.erase(known);
        SlotOf(object).fetch_sub(1, std::memory_order_relaxed);
        numberedCount.fetch_sub(1, std::memory_order_relaxed);
    }

private:
    mutable std::mutex mutex_;
    // Above the 32-bit range: no record number or Id is ever an object's number.
    qint64 nextNumber_ = qint64(1) << 32;
    QHash<const TObject*, qint64> numbers_;
    QHash<qint64, TObject*> objects_;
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
    if (MayBeNumbered(this))
        NumberedObjects().Forget(this);
}

qint64 ObjectNumber(TObject* object)
{
    return object ? NumberedObjects().NumberOf(object) : 0;
}

TObject* NumberedObject(qint64 number)
{
    return number ? NumberedObjects().ObjectOf(number) : nullptr;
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
