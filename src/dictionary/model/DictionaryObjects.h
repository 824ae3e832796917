#pragma once

// Small helpers of the dictionary units over the persistence framework: retrieving, creating
// and querying stored objects with their counts held, the objects held in memory, the file of an
// object, and the process settings they read. They know no dictionary class; the upkeep that
// does (module lists, name checks) is declared with the classes (MDictionary.h).

#include "PermaConnector.h"
#include "PermaQuery.h"
#include "WexgGlobal.h"

#include <QHash>
#include <QMap>

#include <memory>

namespace corvix::dictionary {

// The stored object of class T with that Id (looked up without regard to case), one count held;
// empty when there is none.
template <class T>
TPermaHolder<T> RetrieveStored(TPermaConnector* connector, const QString& id)
{
    return TPermaHolder<T>(
        static_cast<T*>(PermaObjectInfo(&T::staticMetaObject).Retrieve(id, false, false, connector, nullptr)));
}

// A new object of class T on the connector, its one count held.
template <class T>
TPermaHolder<T> CreateNew(TPermaConnector* connector)
{
    return TPermaHolder<T>(static_cast<T*>(TPermaObject::Create(&T::staticMetaObject, connector)));
}

// Runs "SELECT * FROM <T>" and visits each object in query order until visit answers true; the
// query is closed afterwards.
template <class T, class Visit>
void ForEachStored(TPermaConnector* connector, Visit visit)
{
    std::unique_ptr<TPermaQuery> query = connector->CreateQuery();
    query->SetCommand(QStringLiteral("SELECT * FROM ") + ClassNameOf(&T::staticMetaObject));
    query->Open();
    for (int i = 0; i < query->ObjectCount(); ++i)
        if (visit(CheckedCast<T>(query->Objects(i))))
            break;
    query->Close();
}

// The stored objects of one class held in memory on one connector, by their Ids in the order the
// repository lists them; complete while every stored object of the class is among them, so that a
// walk over the class needs no query.
class TLiveObjects {
public:
    // Under its stored Id (again under the new one after an Id change).
    void Add(TPermaObject* object);
    void Remove(TPermaObject* object);
    const QMap<QString, TPermaObject*>& Objects() const { return objects_; }

    bool Complete = false;

private:
    QMap<QString, TPermaObject*> objects_;
    QHash<TPermaObject*, QString> keys_;
};

// The live objects of the class on the connector, made (and dropped with the connector) on first
// use.
TLiveObjects& LiveObjects(TPermaConnector* connector, TClass cls);
// The hooks of the classes of the name space: after a retrieve or a store the object is live;
// disposed or gone, it is not (gone, the class is no longer complete).
void NoteLive(TPermaObject* object);
void NoteDisposed(TPermaObject* object);
void NoteGone(TPermaObject* object);

// Visits every stored object of T until visit answers true: the live ones when they are
// complete, else through the query, after which the class is complete when every object it
// listed is still held.
template <class T, class Visit>
void ForEachStoredOrLive(TPermaConnector* connector, Visit visit)
{
    TLiveObjects& live = LiveObjects(connector, &T::staticMetaObject);
    if (live.Complete) {
        for (TPermaObject* object : live.Objects())
            if (visit(static_cast<T*>(object)))
                return;
        return;
    }
    int listed = 0;
    bool stopped = false;
    ForEachStored<T>(connector, [&](T* object) {
        ++listed;
        stopped = visit(object);
        return stopped;
    });
    if (!stopped)
        live.Complete = live.Objects().size() == listed;
}

template <class T>
int StoredCount(TPermaConnector* connector)
{
    std::unique_ptr<TPermaQuery> query = connector->CreateQuery();
    query->SetCommand(QStringLiteral("SELECT * FROM ") + ClassNameOf(&T::staticMetaObject));
    query->Open();
    const int count = query->ObjectCount();
    query->Close();
    return count;
}

inline const WexgGlobal::TProgramSettings& Settings()
{
    return WexgGlobal::ProgramSettings();
}

// The name as stored: upper-cased when STORAGEUPPERCASE is on.
inline QString StorageCase(const QString& name)
{
    return Settings().StorageUpperCase ? name.toUpper() : name;
}

// The file that holds the object, or its class and Id where no folder of files holds it.
QString ObjectFileName(TPermaObject* object);

// Equal without regard to case (two empty names are equal).
inline bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace corvix::dictionary
