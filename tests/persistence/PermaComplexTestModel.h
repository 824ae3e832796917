#pragma once

// Persistent test classes with object-valued attributes: parts, references and containers of
// both, over the test broker's TTestPerson.

#include "PermaContainers.h"
#include "PermaTestBroker.h"

#include <QStringList>

namespace permatest {

// An embedded class: lives inside its owner.
class TTestDetail : public TPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TTestDetail, (TPermaString, Name))
};

// A stored class (in "Masters") with one attribute of every object-valued kind:
// Part (an embedded TTestDetail), Leader (a reference to a TTestPerson), Details (embedded
// TTestDetail parts), Members (TTestPerson parts kept as references), Virtuals (virtual
// TTestPerson parts), Friends (references to TTestPerson objects).
class TTestMaster : public TPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TTestMaster, (TPermaPart, Part), (TPermaReference, Leader), (TPermaParts, Details),
                      (TPermaParts, Members), (TPermaParts, Virtuals), (TPermaReferences, Friends))
public:
    // The content changes the object heard of, as "Before ctAdd 0 P1" lines.
    QStringList ContentChanges;

protected:
    void BeforeContentChange(TPermaContainer* container, TPermaContentChangeType changeType, int index,
                             TPermaObject* object) override
    {
        Record(QStringLiteral("Before"), container, changeType, index, object);
    }
    void AfterContentChange(TPermaContainer* container, TPermaContentChangeType changeType, int index,
                            TPermaObject* object) override
    {
        Record(QStringLiteral("After"), container, changeType, index, object);
    }

private:
    void Record(const QString& when, TPermaContainer* container, TPermaContentChangeType changeType, int index,
                TPermaObject* object)
    {
        static const char* const names[] = {"ctAdd", "ctAddRef", "ctRemove", "ctReplace", "ctClear"};
        ContentChanges << QStringLiteral("%1 %2 %3 %4 %5")
                              .arg(when, container->Name(), QLatin1String(names[changeType]))
                              .arg(index)
                              .arg(object ? object->Id() : QStringLiteral("nil"));
    }
};

// A class whose reference Chief defaults to the TTestPerson "BOSS".
class TTestTeam : public TPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TTestTeam, (TPermaReference, Chief))
};

inline TPermaAttributeMetadata* AddObjectAttribute(TPermaClassMetadata* cls, const QString& name,
                                                   TPermaAttributeType type, const QString& objectClassName,
                                                   TPermaStorageKind storageKind = skEmbedded)
{
    TPermaAttributeMetadata* attribute = AddTestAttribute(cls, name, type);
    attribute->SetObjectClassName(objectClassName);
    attribute->SetStorageKind(storageKind);
    return attribute;
}

// The classes above with their class model, once (after the test broker's model).
inline void RegisterComplexTestModel()
{
    static const bool done = [] {
        RegisterPermaTestModel();
        PermaRegisterClassOf<TTestDetail>();
        PermaRegisterClassOf<TTestMaster>();
        PermaRegisterClassOf<TTestTeam>();
        TPermaClassMetadatas* classes = GetClassModel()->ClassMetadatas();
        TPermaClassMetadata* detail = classes->Add();
        detail->SetName(QStringLiteral("TTestDetail"));
        AddTestAttribute(detail, QStringLiteral("Name"), atString);
        TPermaClassMetadata* master = classes->Add();
        master->SetName(QStringLiteral("TTestMaster"));
        master->SetPersistence(peStored);
        master->SetStorageName(QStringLiteral("Masters"));
        const QString person = QStringLiteral("TTestPerson");
        AddObjectAttribute(master, QStringLiteral("Part"), atPart, QStringLiteral("TTestDetail"));
        AddObjectAttribute(master, QStringLiteral("Leader"), atReference, person);
        AddObjectAttribute(master, QStringLiteral("Details"), atParts, QStringLiteral("TTestDetail"));
        AddObjectAttribute(master, QStringLiteral("Members"), atParts, person, skExternal);
        AddObjectAttribute(master, QStringLiteral("Virtuals"), atParts, person, skVirtual);
        AddObjectAttribute(master, QStringLiteral("Friends"), atReferences, person, skExternal);
        TPermaClassMetadata* team = classes->Add();
        team->SetName(QStringLiteral("TTestTeam"));
        AddObjectAttribute(team, QStringLiteral("Chief"), atReference, person)->SetDefaultValue(QStringLiteral("BOSS"));
        return true;
    }();
    (void)done;
}

// A TTestPerson with that Id and name, stored on the connector (one count for the caller).
inline TPermaHolder<TTestPerson> StoredPerson(TPermaConnector* connector, const QString& id, const QString& name = {})
{
    TPermaHolder<TTestPerson> person = NewPermaObject<TTestPerson>(connector);
    person->SetId(id);
    person->Name_->SetValue(name);
    person->Store();
    return person;
}

// A new master read from master's object stream in that format.
inline TPermaHolder<TTestMaster> ThroughStream(TTestMaster* master, TPermaStreamFormat format)
{
    TMemoryStream stream;
    WriteObjectInFormat(&stream, format, master);
    stream.SetPosition(0);
    TPermaHolder<TTestMaster> read = NewPermaObject<TTestMaster>(master->Connector());
    ReadObjectInFormat(&stream, format, read.Get());
    return read;
}

}  // namespace permatest
