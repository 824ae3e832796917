#pragma once

// Small helpers of the dictionary units: retrieving, creating and querying dictionary objects
// with their counts held, and the process settings they read.

#include "PermaConnector.h"
#include "PermaQuery.h"
#include "WexgGlobal.h"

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

// Equal without regard to case (two empty names are equal).
inline bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace corvix::dictionary
