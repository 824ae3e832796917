// Storing and then loading 10,000 objects of a class of 20 simple attributes through the XML
// file broker, beside the bare work on the same files: writing the same bytes (plainly, and whole
// and synced as the broker writes them, a slice of the objects at a time in turn with the path),
// and reading the files and walking them with QXmlStreamReader. Prints each time and its ratio to
// the floor, and then the CPU times split into their user and system parts.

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
#include <vector>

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

// The values of one object, made before anything is timed as the floor's bytes are: the store is
// timed from making the object on, not the bench's formatting of its values.
struct TItemValues {
    QString Id;
    QString Texts[kAttributes];
    double Numbers[kAttributes] = {};
};

TItemValues ItemValues(int n)
{
    TItemValues values;
    values.Id = QStringLiteral("ITEM%1").arg(n, 6, 10, QLatin1Char('0'));
    for (int i = 0; i < kAttributes; ++i) {
        if (i % 3 == 0)
            values.Texts[i] = QStringLiteral("Text %1 of %2").arg(i).arg(n);
        else  // the number as its shortest text gives it back
            values.Numbers[i] = QString::number(n * (i + 1) + (i % 3 == 2 ? 0.25 : 0)).toDouble();
    }
    return values;
}

void Fill(TBenchItem* item, const TItemValues& values)
{
    item->SetId(values.Id);
    for (int i = 0; i < kAttributes; ++i) {
        switch (i % 3) {
        case 0: item->attributes[i]->SetAsString(values.Texts[i]); break;
        case 1: item->attributes[i]->SetAsInteger(static_cast<int>(values.Numbers[i])); break;
        default: item->attributes[i]->SetAsFloat(values.Numbers[i]); break;
        }
    }
}

// A store over a fresh folder, with a connector over it.
struct Store {
    TXMLFilesAccessor accessor;
    TPermaXMLConnector connector;
    explicit Store(const QString& root)
    {
        QDir().mkpath(root);
        accessor.SetRootFolder(root);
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

    std::vector<TItemValues> values;
    values.reserve(kObjects);
    for (int n = 0; n < kObjects; ++n)
        values.push_back(ItemValues(n));

    // The files of one store, to write again as the floor.
    QTemporaryDir first;
    auto store = std::make_unique<Store>(first.path());
    const auto storeRange = [&](int from, int to) {
        for (int n = from; n < to; ++n) {
            TPermaHolder<TBenchItem> item = NewPermaObject<TBenchItem>(&store->connector);
            Fill(item.Get(), values[n]);
            item->Store();
        }
    };
    storeRange(0, kObjects);
    const QString items = first.path() + QStringLiteral("/Items/");
    const QStringList names = QDir(items).entryList(QDir::Files, QDir::Name);
    if (names.size() != kObjects) {
        std::fprintf(stderr, "%lld files for %d objects\n", static_cast<long long>(names.size()), kObjects);
        return 1;
    }
    QList<QByteArray> contents;
    for (const QString& name : names)
        contents << ReadFileBytes(items + name);
    QTemporaryDir kept;
    for (int i = 0; i < names.size(); ++i) {
        QDir().mkpath(kept.path() + QStringLiteral("/Items"));
        WriteFileAtomic(kept.path() + QStringLiteral("/Items/") + names[i], contents[i]);
    }

    // Storing into a fresh folder, beside writing the same bytes to the same names: plainly, and
    // whole and synced as the broker writes each file (one data sync and one link per file on both
    // sides). Making a file's inode and syncing it cost what the shared disk and the state of its
    // place on it make them cost, so the two folders of a run are made side by side in one fresh
    // folder, the same way and first one then the other in turn, and path and floor go in turn a
    // slice of the objects at a time. Without a journal the file system passes over the inodes it
    // freed in the last half minute each time it makes one, so no run's files are removed before
    // every run is over: each run would pay for the last one's, by how many of those its folders'
    // place holds.
    constexpr int kSlices = 20;
    const auto from = [&](int slice) { return int(qint64(kObjects) * slice / kSlices); };
    std::vector<std::unique_ptr<QTemporaryDir>> runs;
    QString bare;
    const auto prepare = [&] {
        store.reset();
        runs.push_back(std::make_unique<QTemporaryDir>());
        const QString root = runs.back()->path() + QStringLiteral("/store");
        bare = runs.back()->path() + QStringLiteral("/bare/Items/");
        for (const QString& folder : runs.size() % 2 ? QStringList{root + QStringLiteral("/Items"), bare}
                                                     : QStringList{bare, root + QStringLiteral("/Items")})
            QDir().mkpath(folder);
        store = std::make_unique<Store>(root);
    };
    const auto storeSlice = [&](int slice) { storeRange(from(slice), from(slice + 1)); };
    const benchratio::Pair plain = benchratio::CompareInSlices(
        storeSlice,
        [&](int slice) {
            for (int i = from(slice); i < from(slice + 1); ++i) {
                QFile file(bare + names[i]);
                file.open(QIODevice::WriteOnly);
                file.write(contents[i]);
            }
        },
        kSlices, prepare);
    const benchratio::Pair safe = benchratio::CompareInSlices(
        storeSlice,
        [&](int slice) {
            for (int i = from(slice); i < from(slice + 1); ++i)
                WriteFileAtomic(bare + names[i], contents[i]);
        },
        kSlices, prepare);
    store.reset();
    runs.clear();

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
    benchratio::ReportApart("store / plain writes", plain);
    benchratio::ReportApart("store / whole, flushed writes", safe);
    benchratio::ReportApart("load / bare parse", load);
    return 0;
}

#include "xml_repository.moc"
