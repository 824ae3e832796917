/*
 * Keeps a registry, per connector and per class, of the stored objects in memory, and names the
 * file that holds an object. The registry is one static hash from connector to class to a shared
 * TLiveObjects. LiveObjects makes entries on first use and drops a connector's whole entry when
 * that connector is destroyed. NoteLive, NoteDisposed and NoteGone add and remove objects. Only
 * NoteGone clears Complete, and only for a persistent object, so later walks go back to the query.
 */
#include "DictionaryObjects.h"

#include "PermaXMLBroker.h"

namespace corvix {

using namespace dictionary;

QString dictionary::ObjectFileName(TPermaObject* object)
{
    auto* xml = qobject_cast<TPermaXMLConnector*>(object->Connector());
    const QString storageName = object->ClassInfo().Metadata()->StorageName();
    // Falls back to class name and Id unless the connector is an XML connector that is connected
    // and the class has a storage name.
    if (!xml || !xml->HasConnection() || storageName.isEmpty())
        return object->ClassName() + u' ' + object->PersistentId();
    TXMLFilesAccessor* accessor = xml->Accessor();
    return accessor->ExistingFileName(
        accessor->GetObjectFileName(storageName, object->ClassName(), object->PersistentId()));
}

// --- objects held in memory ---------------------------------------------------------------------

namespace {

using TLiveByClass = QHash<TClass, std::shared_ptr<TLiveObjects>>;

QHash<const TPermaConnector*, TLiveByClass>& LiveByConnector()
{
    // A function-local static, so the map is built on first use.
    static QHash<const TPermaConnector*, TLiveByClass> live;
    return live;
}

// The order in which the repository lists the files of the Ids.
QString ListingKey(const QString& id)
{
    // The upper-cased Id comes first, so keys sort without regard to case; NUL and the Id follow,
    // so "abc" and "ABC" still get two distinct keys.
    return id.toUpper() + QChar(0) + id;
}

}  // namespace

void TLiveObjects::Add(TPermaObject* object)
{
    // Dropping the old key first keeps an object whose Id changed from sitting under both Ids.
    Remove(object);
    const QString key = ListingKey(object->PersistentId());
    objects_.insert(key, object);
    keys_.insert(object, key);
}

void TLiveObjects::Remove(TPermaObject* object)
{
    const auto it = keys_.constFind(object);
    if (it == keys_.constEnd())
        return;
    objects_.remove(*it);
    keys_.erase(it);
}

TLiveObjects& dictionary::LiveObjects(TPermaConnector* connector, TClass cls)
{
    auto& all = LiveByConnector();
    auto it = all.find(connector);
    if (it == all.end()) {
        it = all.insert(connector, {});
        // Once the connector is destroyed, every class's registry for it goes, so a later
        // connector at that address starts empty.
        QObject::connect(connector, &QObject::destroyed, [connector] { LiveByConnector().remove(connector); });
    }
    // operator[] makes a null slot for a new class. The shared_ptr keeps the returned reference
    // stable when the hash rehashes.
    std::shared_ptr<TLiveObjects>& live = (*it)[cls];
    if (!live)
        live = std::make_shared<TLiveObjects>();
    return *live;
}

void dictionary::NoteLive(TPermaObject* object)
{
    // Only a persistent object on a connector is registered.
    if (object->Connector() && object->IsPersistent())
        LiveObjects(object->Connector(), object->ClassType()).Add(object);
}

void dictionary::NoteDisposed(TPermaObject* object)
{
    if (object->Connector())
        LiveObjects(object->Connector(), object->ClassType()).Remove(object);
}

void dictionary::NoteGone(TPermaObject* object)
{
    // Looks with constFind rather than LiveObjects, so an object left after its connector was
    // dropped makes no new entry.
    const auto connector = LiveByConnector().constFind(object->Connector());
    if (object->IsAbandoned() || connector == LiveByConnector().constEnd())
        return;
    const auto live = connector->constFind(object->ClassType());
    if (live == connector->constEnd())
        return;
    (*live)->Remove(object);
    // A stored object leaving memory means the set no longer holds every stored object, so the
    // next walk must query.
    if (object->IsPersistent())
        (*live)->Complete = false;
}

}  // namespace corvix
