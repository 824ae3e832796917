// Storing and then loading 10,000 objects of a class of 20 simple attributes through the XML
// file broker, beside the bare work on the same files: writing the same bytes (plainly, and whole
// and flushed as the broker writes them), and reading the files and walking them with
// QXmlStreamReader. Prints each time and its ratio to the floor.

#include "BenchRatio.h"
#include "Files.h"
#include "PermaAttributes.h"
#include "PermaObjectClasses.h"
#include "PermaRegistry.h"
#include "PermaXMLBroker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace corvix;

namespace {

constexpr int kAttributes = 20;

// Twenty attributes: strings, integers and floats in turn.
class TBenchItem : public TPermaObject {
    Q_GADGET
    CORVIX_CLASS
public:
    static void DeclareAttributeFields(TPermaAttributeFieldTable& table)
    {
        for (int i = 0; i < kAttributes; ++i) {
            const QString name = QStringLiteral("A%1").arg(i);
            const int slot = i;
            table.Add(name, TPermaAttributeField{
                                AttributeClass(i),
                                [slot](TPermaObject* o) { return static_cast<TBenchItem*>(o)->attributes[slot]; },
                                [slot](TPermaObject* o, TPermaAttribute* a) {
                                    static_cast<TBenchItem*>(o)->attributes[slot] = a;
                                }});
        }
    }
    static TClass AttributeClass(int i)
    {
        switch (i % 3) {
        case 0: return &TPermaString::staticMetaObject;
        case 1: return &TPermaInteger::staticMetaObject;
        default: return &TPermaFloat::staticMetaObject;
        }
    }
    static TPermaAttributeType AttributeType(int i)
    {
        switch (i % 3) {
        case 0: return atString;
        case 1: return atInteger;
        default: return atFloat;
        }
    }

    TPermaAttribute* attributes[kAttributes] = {};
};

void RegisterBenchModel()
{
    InitializePermaObjects();
    InitializePermaXMLBroker();
    PermaRegisterClassOf<TBenchItem>();
    TPermaClassMetadata* cls = GetClassModel()->ClassMetadatas()->Add();
    cls->SetName(QStringLiteral("TBenchItem"));
    cls->SetPersistence(peStored);
    cls->SetStorageName(QStringLiteral("Items"));
    for (int i = 0; i < kAttributes; ++i) {
        TPermaAttributeMetadata* attribute = cls->AttributeMetadatas()->Add();
        attribute->SetName(QStringLiteral("A%1").arg(i));
        attribute->SetAttributeType(TBenchItem::AttributeType(i));
    }
}

void Fill(TBenchItem* item, int n)
{
    item->SetId(QStringLiteral("ITEM%1").arg(n, 6, 10, QLatin1Char('0')));
    for (int i = 0; i < kAttributes; ++i)
        item->attributes[i]->SetAsString(i % 3 == 0 ? QStringLiteral("Text %1 of %2").arg(i).arg(n)
                                                    : QString::number(n * (i + 1) + (i % 3 == 2 ? 0.25 : 0)));
}

// A fresh folder for each store, with a connector over it.
struct Store {
    QTemporaryDir root;
    TXMLFilesAccessor accessor;
    TPermaXMLConnector connector;
    Store()
    {
        accessor.SetRootFolder(root.path());
        connector.SetConnection(&accessor);
        connector.Connect();
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The object count may be given as the first argument.
    const int kObjects = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10000;
    RegisterBenchModel();

    // The files of one store, to write again as the floor.
    auto store = std::make_unique<Store>();
    const auto storeAll = [&] {
        for (int n = 0; n < kObjects; ++n) {
            TPermaHolder<TBenchItem> item = NewPermaObject<TBenchItem>(&store->connector);
            Fill(item.Get(), n);
            item->Store();
        }
    };
    storeAll();
    const QString items = store->root.path() + QStringLiteral("/Items/");
    const QStringList names = QDir(items).entryList(QDir::Files, QDir::Name);
    QList<QByteArray> contents;
    for (const QString& name : names)
        contents << ReadFileBytes(items + name);
    QTemporaryDir kept;
    for (int i = 0; i < names.size(); ++i) {
        QDir().mkpath(kept.path() + QStringLiteral("/Items"));
        WriteFileAtomic(kept.path() + QStringLiteral("/Items/") + names[i], contents[i]);
    }

    // Storing into a fresh folder, beside writing the same bytes to the same names: plainly, and
    // whole and flushed as the broker writes each file.
    std::unique_ptr<QTemporaryDir> bare;
    const auto prepareBare = [&] {
        bare = std::make_unique<QTemporaryDir>();
        QDir().mkpath(bare->path() + QStringLiteral("/Items"));
    };
    const benchratio::Work storing{storeAll, [&] { store = std::make_unique<Store>(); }};
    const benchratio::Pair plain =
        benchratio::Compare(storing, {[&] {
                                          for (int i = 0; i < names.size(); ++i) {
                                              QFile file(bare->path() + QStringLiteral("/Items/") + names[i]);
                                              file.open(QIODevice::WriteOnly);
                                              file.write(contents[i]);
                                          }
                                      },
                                      prepareBare});
    const benchratio::Pair safe = benchratio::Compare(
        storing, {[&] {
                      for (int i = 0; i < names.size(); ++i)
                          WriteFileAtomic(bare->path() + QStringLiteral("/Items/") + names[i], contents[i]);
                  },
                  prepareBare});

    // Loading every object with a fresh connector, so that each is read from its file, beside
    // reading the files and walking them with QXmlStreamReader.
    const QString keptItems = kept.path() + QStringLiteral("/Items/");
    std::unique_ptr<TXMLFilesAccessor> reader;
    std::unique_ptr<TPermaXMLConnector> loading;
    qint64 loaded = 0;
    qint64 walked = 0;
    const benchratio::Pair load =
        benchratio::Compare({[&] {
                                 std::unique_ptr<TPermaQuery> query = loading->CreateQuery();
                                 query->SetCommand(QStringLiteral("SELECT * FROM TBenchItem"));
                                 query->Open();
                                 for (int i = 0; i < query->ObjectCount(); ++i)
                                     loaded += static_cast<TPermaObject*>(query->Objects(i))->Id().size();
                             },
                             [&] {
                                 loading.reset();
                                 reader = std::make_unique<TXMLFilesAccessor>();
                                 reader->SetRootFolder(kept.path());
                                 loading = std::make_unique<TPermaXMLConnector>();
                                 loading->SetConnection(reader.get());
                                 loading->Connect();
                             }},
                            {[&] {
                                for (const QString& name : QDir(keptItems).entryList(QDir::Files, QDir::Name)) {
                                    QFile file(keptItems + name);
                                    file.open(QIODevice::ReadOnly);
                                    QXmlStreamReader xml(&file);
                                    while (!xml.atEnd())
                                        if (xml.readNext() == QXmlStreamReader::Characters)
                                            walked += xml.text().size();
                                }
                            }});
    std::fprintf(stderr, "%lld %lld\n", static_cast<long long>(loaded), static_cast<long long>(walked));

    std::printf("%d objects of %d attributes (%lld files; best of %d runs, path and floor in turn)\n", kObjects,
                kAttributes, static_cast<long long>(names.size()), benchratio::kRuns);
    benchratio::Report("store / plain writes", plain);
    benchratio::Report("store / whole, flushed writes", safe, "1.2x");
    benchratio::Report("load / bare parse", load, "1.5x");
    return 0;
}

#include "xml_repository.moc"
