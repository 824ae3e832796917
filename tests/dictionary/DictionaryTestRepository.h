#pragma once

// A temporary dictionary repository for the tests: the program's start-up up to the dictionary,
// an XML connector over a temporary folder with the lookups stored, and helpers that make
// tables and fields through the classes' own setters.

#include "BaseLibrary.h"
#include "MDictionary.h"
#include "PermaXMLBroker.h"
#include "TestUtils.h"
#include "VtMultiLanguage.h"
#include "VtPermaStartup.h"
#include "WexgGlobal.h"

#include <QDir>

#include <gtest/gtest.h>

namespace dicttest {

using namespace corvix;

inline void StartDictionary()
{
    static const bool started = [] {
        InitializeBaseLibrary();
        InitializePermaObjects();
        InitializePermaXMLBroker();
        InitializeVtPermaPersistence();
        return true;
    }();
    (void)started;
    InitializeDictionary();
}

// Keeps the process settings and the language; each test starts from the presets.
class DictionaryTest : public ::testing::Test {
protected:
    DictionaryTest()
    {
        StartDictionary();
        WexgGlobal::ProgramSettings() = {};
        WexgGlobal::ProgramSettings().StorageUpperCase = true;
    }

    WexgGlobal::TProgramSettings& Settings() { return WexgGlobal::ProgramSettings(); }

    test::Override<WexgGlobal::TProgramSettings> settings_{
        WexgGlobal::ProgramSettings, [](const WexgGlobal::TProgramSettings& s) { WexgGlobal::ProgramSettings() = s; }};
    test::Override<TAppLanguage> language_{GetCurrentLanguage, SetCurrentLanguage, mlEnglish};
};

// A repository in a temporary folder (or in root when given), with the lookups stored unless
// asked not to.
class TDictRepository {
public:
    explicit TDictRepository(bool withLookups = true, const QString& root = {})
    {
        StartDictionary();
        accessor.SetRootFolder(root.isEmpty() ? folder.Path() : root);
        connector.SetConnection(&accessor);
        connector.Connect();
        if (withLookups)
            CreateDictLookupObjects(&connector);
    }

    // A new table of that class name (through SetTabLgName), stored.
    TPermaHolder<TDictTable> NewTable(const QString& className, bool store = true)
    {
        TPermaHolder<TDictTable> table(
            static_cast<TDictTable*>(TPermaObject::Create(&TDictTable::staticMetaObject, &connector)));
        table->SetTabLgName(className);
        if (store)
            table->Store(caFail);
        return table;
    }

    // A new field added to the table, named through SetFldLgName; type code when not 0.
    TDictField* AddField(TDictTable* table, const QString& name, int type = 0)
    {
        auto* field = static_cast<TDictField*>(TPermaObject::Create(&TDictField::staticMetaObject, &connector));
        table->AddDictField(field);
        field->SetFldLgName(name);
        if (type != 0)
            field->SetFldType(Type(type).Get());
        return field;
    }

    template <class T>
    T* AddPart(TDictTable* table, int (TDictTable::*add)(T*))
    {
        auto* part = static_cast<T*>(TPermaObject::Create(&T::staticMetaObject, &connector));
        (table->*add)(part);
        return part;
    }

    template <class T>
    TPermaHolder<T> New()
    {
        return TPermaHolder<T>(static_cast<T*>(TPermaObject::Create(&T::staticMetaObject, &connector)));
    }

    template <class T>
    TPermaHolder<T> Retrieve(const QString& id)
    {
        return TPermaHolder<T>(
            static_cast<T*>(PermaObjectInfo(&T::staticMetaObject).Retrieve(id, false, false, &connector, nullptr)));
    }

    TPermaHolder<TDictFieldType> Type(int code) { return Retrieve<TDictFieldType>(QString::number(code)); }

    // The file names of a storage folder, sorted.
    QStringList Files(const QString& storage) const
    {
        return QDir(folder.File(storage)).entryList(QDir::Files, QDir::Name);
    }

    test::TempFolder folder;
    TVtXMLFilesAccessor accessor;
    TPermaXMLConnector connector;
};

}  // namespace dicttest
