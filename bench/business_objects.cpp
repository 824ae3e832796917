// Business objects over the XML file broker, beside the bare work on the same files:
// - the integrity check of 1,000 masters with 10 details each, against loading every object file
//   once through the same kind of connector;
// - cloning a master with 100 details, against storing 101 new objects.
// Prints each time and its ratio to the floor.

#include "BenchRatio.h"
#include "PermaObjectClasses.h"
#include "PermaRegistry.h"
#include "PermaXMLBroker.h"
#include "VtPermaPersistence.h"
#include "VtPermaStartup.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace corvix;

namespace {

// Class info that reports one detail reference list; TBenchMaster::GetDetailReference answers for
// that one index with its Details_ list.
class TBenchMasterInfo : public TVtPermaObjectInfo {
public:
    using TVtPermaObjectInfo::TVtPermaObjectInfo;
    int DetailReferencesCount() const override { return 1; }
};

class TBenchMaster : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TBenchMaster, (TVtPermaString, Name), (TVtPermaReferences, Details))
public:
    // Builds T's class info on TBenchMasterInfo, so the class's info reports the single detail
    // reference list above.
    template <class T>
    static std::unique_ptr<TPermaClassInfo> MakeClassInfo()
    {
        return std::make_unique<TVtPermaObjectInfoOf<T, TBenchMasterInfo>>();
    }

    // The index is not looked at, so every index gives Details_. The back-reference is named
    // "Master", which matches TBenchDetail's Master attribute and the metadata that
    // RegisterBenchModel adds for it.
    void GetDetailReference(int index, TVtPermaReferences*& references, QString& masterAttribName) override
    {
        references = Details_;
        masterAttribName = QStringLiteral("Master");
    }
    // Keeps whatever the base class accepts and also accepts Details_, so the detail list is among
    // the attributes a clone may copy.
    void CanCloneAttribute(TPermaAttribute* attribute, bool& accept) override
    {
        TVtPermaObject::CanCloneAttribute(attribute, accept);
        accept = accept || attribute == Details_;
    }

protected:
    // Each attribute is made here and owned by this object. Their names follow the
    // CORVIX_ATTRIBUTES list and the class metadata that RegisterBenchModel adds.
    void BeforeCreateAttributes() override
    {
        TVtPermaObject::BeforeCreateAttributes();
        Name_ = new TVtPermaString();
        Name_->SetOwner(this);
        Details_ = new TVtPermaReferences();
        Details_->SetOwner(this);
    }
};

class TBenchDetail : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TBenchDetail, (TVtPermaReference, Master), (TVtPermaFloat, Amount))
public:
protected:
    void BeforeCreateAttributes() override
    {
        TVtPermaObject::BeforeCreateAttributes();
        Master_ = new TVtPermaReference();
        Master_->SetOwner(this);
        Amount_ = new TVtPermaFloat();
        Amount_->SetOwner(this);
    }
};

// Appends one attribute to a class's metadata. Only reference lists get external storage; every
// other type keeps its default. objectClassName stays empty for plain values.
TPermaAttributeMetadata* AddAttribute(TPermaClassMetadata* cls, const QString& name, TPermaAttributeType type,
                                      const QString& objectClassName = {})
{
    TPermaAttributeMetadata* attribute = cls->AttributeMetadatas()->Add();
    attribute->SetName(name);
    attribute->SetAttributeType(type);
    attribute->SetObjectClassName(objectClassName);
    if (type == atReferences)
        attribute->SetStorageKind(skExternal);
    return attribute;
}

// The libraries are initialised first, then both C++ classes are registered, then both get class
// metadata. Each is stored, has TVtPermaObject as parent and takes the storage name of its class
// name without the leading letter, so "TBenchMaster" is stored as "BenchMaster".
void RegisterBenchModel()
{
    InitializePermaObjects();
    InitializePermaXMLBroker();
    InitializeVtPermaPersistence();
    PermaRegisterClassOf<TBenchMaster>();
    PermaRegisterClassOf<TBenchDetail>();
    TPermaClassMetadatas* classes = GetClassModel()->ClassMetadatas();
    for (const char* name : {"TBenchMaster", "TBenchDetail"}) {
        TPermaClassMetadata* cls = classes->Add();
        cls->SetName(QString::fromLatin1(name));
        cls->SetParentName(QStringLiteral("TVtPermaObject"));
        cls->SetPersistence(peStored);
        cls->SetStorageName(QString::fromLatin1(name).mid(1));
        if (cls->GetName() == u"TBenchMaster") {
            AddAttribute(cls, QStringLiteral("Name"), atString);
            AddAttribute(cls, QStringLiteral("Details"), atReferences, QStringLiteral("TBenchDetail"));
        } else {
            AddAttribute(cls, QStringLiteral("Master"), atReference, QStringLiteral("TBenchMaster"));
            AddAttribute(cls, QStringLiteral("Amount"), atFloat);
        }
    }
}

// An XML repository connector over a folder.
struct TRepository {
    // The accessor gets its root folder before the connector is pointed at it and connected.
    explicit TRepository(const QString& folder)
    {
        accessor.SetRootFolder(folder);
        connector.SetConnection(&accessor);
        connector.Connect();
    }
    // Declared before connector, so it is destroyed after it; the connector keeps the accessor's
    // address.
    TXMLFilesAccessor accessor;
    TPermaXMLConnector connector;
};

// A stored master with its stored details.
TPermaHolder<TBenchMaster> StoreMaster(TPermaConnector* connector, const QString& id, int details)
{
    TPermaHolder<TBenchMaster> master = NewPermaObject<TBenchMaster>(connector);
    master->SetId(id);
    master->SetDescription(QStringLiteral("Master ") + id);
    master->Name_->SetValue(id);
    // The master is stored before its details, so each detail can refer to a stored master. It is
    // stored again after the loop so that the filled Details_ list is saved too.
    master->Store();
    for (int d = 0; d < details; ++d) {
        TPermaHolder<TBenchDetail> detail = NewPermaObject<TBenchDetail>(connector);
        // The detail number is zero-padded to three digits: master "M00007", detail 3 gives
        // "M00007-003".
        detail->SetId(QStringLiteral("%1-%2").arg(id).arg(d, 3, 10, QLatin1Char('0')));
        detail->SetDescription(QStringLiteral("Detail"));
        detail->Amount_->SetValue(d * 1.5);
        detail->Master_->SetValue(master.Get());
        detail->Store();
        master->Details_->Add(detail.Get());
    }
    master->Store();
    return master;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // When argv[1] is not a number, toInt gives 0 and std::max raises it to 1.
    const int kMasters = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 1000;
    const int kDetails = 10;
    const int kCloneDetails = 100;
    RegisterBenchModel();
    QTemporaryDir root;
    {
        // Held in its own block, so the connector that wrote the data is gone before the timed
        // work opens the folder anew.
        TRepository repository(root.path());
        for (int m = 0; m < kMasters; ++m)
            StoreMaster(&repository.connector, QStringLiteral("M%1").arg(m, 5, 10, QLatin1Char('0')), kDetails);
    }

    // The integrity check beside loading every object file once, each through a fresh connector.
    qint64 loaded = 0;
    // Counts the integrity callbacks whose step is above zero; it is printed afterwards so the
    // check's work has an observable result.
    int checked = 0;
    const benchratio::Pair integrity = benchratio::Compare(
        {[&] {
            TRepository fresh(root.path());
            VtPermaObjectInfo(&TBenchMaster::staticMetaObject)
                .CheckDataIntegrity(&fresh.connector, nullptr, false, [&checked](const QString&, int step) {
                    checked += step > 0 ? 1 : 0;
                    return true;
                });
        }},
        {[&] {
            TRepository fresh(root.path());
            // The floor queries every stored object of both classes and adds up the lengths of
            // their Ids, so every load is used.
            for (const char* cls : {"TBenchMaster", "TBenchDetail"}) {
                std::unique_ptr<TPermaQuery> query = fresh.connector.CreateQuery();
                query->SetCommand(QStringLiteral("SELECT * FROM ") + QString::fromLatin1(cls));
                query->Open();
                for (int i = 0; i < query->ObjectCount(); ++i)
                    loaded += static_cast<TPermaObject*>(query->Objects(i))->Id().size();
            }
        }});

    // Cloning a master with 100 details, against storing 101 new objects (of new Ids each run).
    QTemporaryDir cloneRoot;
    // A separate folder, so the clone's source and the floor's stored masters are kept apart from
    // the integrity data.
    TRepository cloning(cloneRoot.path());
    TPermaHolder<TBenchMaster> source = StoreMaster(&cloning.connector, QStringLiteral("SOURCE"), kCloneDetails);
    TPermaHolder<TVtPermaObject> clone;
    // Numbers the floor's masters "FLOOR0", "FLOOR1" and so on, so each run stores 101 new objects
    // and does not rewrite the same ones.
    int floors = 0;
    const benchratio::Pair cloned = benchratio::Compare(
        {[&] { clone.Reset(source->CloneWithDetails()); }},
        {[&] { StoreMaster(&cloning.connector, QStringLiteral("FLOOR%1").arg(floors++), kCloneDetails); }});
    // Written to stderr: the sums and the clone's detail count (100 for the SOURCE master) keep
    // both measures' results in use.
    std::fprintf(stderr, "%lld %d %d\n", static_cast<long long>(loaded), checked,
                 static_cast<TBenchMaster*>(clone.Get())->Details_->Count());

    std::printf("%d masters with %d details each; a master with %d details cloned\n", kMasters, kDetails,
                kCloneDetails);
    benchratio::Report("integrity", integrity);
    std::printf("           (the floor loads every object file once through a fresh connector)\n");
    benchratio::Report("clone", cloned);
    std::printf("           (the floor stores %d new objects)\n", kCloneDetails + 1);
    return 0;
}

#include "business_objects.moc"
