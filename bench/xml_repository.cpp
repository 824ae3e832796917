// Storing and then loading 10,000 objects of a class of 20 simple attributes through the XML
// file broker, beside the bare work on the same files: writing the same bytes (plainly, and whole
// and flushed as the broker writes them), and reading the files and walking them with
// QXmlStreamReader. Prints each time and its ratio to the floor.

#include "Files.h"
#include "PermaAttributes.h"
#include "PermaObjectClasses.h"
#include "PermaRegistry.h"
#include "PermaXMLBroker.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <functional>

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

double Seconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

void Fill(TBenchItem* item, int n)
{
    item->SetId(QStringLiteral("ITEM%1").arg(n, 6, 10, QLatin1Char('0')));
    for (int i = 0; i < kAttributes; ++i)
        item->attributes[i]->SetAsString(i % 3 == 0 ? QStringLiteral("Text %1 of %2").arg(i).arg(n)
                                                    : QString::number(n * (i + 1) + (i % 3 == 2 ? 0.25 : 0)));
}

void Report(const char* what, double own, double floor)
{
    std::printf("%-6s %8.3f s   bare %8.3f s   ratio %5.2f\n", what, own, floor, own / floor);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The object count may be given as the first argument.
    const int kObjects = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10000;
    RegisterBenchModel();
    QTemporaryDir root;
    QTemporaryDir bare;

    TXMLFilesAccessor accessor;
    accessor.SetRootFolder(root.path());
    TPermaXMLConnector connector;
    connector.SetConnection(&accessor);
    connector.Connect();

    const double store = Seconds([&] {
        for (int n = 0; n < kObjects; ++n) {
            TPermaHolder<TBenchItem> item = NewPermaObject<TBenchItem>(&connector);
            Fill(item.Get(), n);
            item->Store();
        }
    });
    // The same bytes written to the same file names, in a folder of their own.
    const QString items = root.path() + QStringLiteral("/Items/");
    const QStringList names = QDir(items).entryList(QDir::Files, QDir::Name);
    QList<QByteArray> contents;
    for (const QString& name : names)
        contents << ReadFileBytes(items + name);
    QDir().mkpath(bare.path() + QStringLiteral("/Items"));
    const double storeFloor = Seconds([&] {
        for (int i = 0; i < names.size(); ++i) {
            QFile file(bare.path() + QStringLiteral("/Items/") + names[i]);
            file.open(QIODevice::WriteOnly);
            file.write(contents[i]);
        }
    });
    // The same bytes written as the broker writes each file: whole or not at all, flushed to disk.
    QTemporaryDir safe;
    QDir().mkpath(safe.path() + QStringLiteral("/Items"));
    const double storeSafeFloor = Seconds([&] {
        for (int i = 0; i < names.size(); ++i)
            WriteFileAtomic(safe.path() + QStringLiteral("/Items/") + names[i], contents[i]);
    });

    // A fresh connector, so every object is read from its file.
    TXMLFilesAccessor reader;
    reader.SetRootFolder(root.path());
    TPermaXMLConnector loading;
    loading.SetConnection(&reader);
    loading.Connect();
    qint64 loaded = 0;
    const double load = Seconds([&] {
        std::unique_ptr<TPermaQuery> query = loading.CreateQuery();
        query->SetCommand(QStringLiteral("SELECT * FROM TBenchItem"));
        query->Open();
        for (int i = 0; i < query->ObjectCount(); ++i)
            loaded += static_cast<TPermaObject*>(query->Objects(i))->Id().size();
    });
    qint64 walked = 0;
    const double loadFloor = Seconds([&] {
        for (const QString& name : QDir(items).entryList(QDir::Files, QDir::Name)) {
            QFile file(items + name);
            file.open(QIODevice::ReadOnly);
            QXmlStreamReader xml(&file);
            while (!xml.atEnd())
                if (xml.readNext() == QXmlStreamReader::Characters)
                    walked += xml.text().size();
        }
    });
    std::fprintf(stderr, "%lld %lld\n", static_cast<long long>(loaded), static_cast<long long>(walked));

    std::printf("%d objects of %d attributes (%lld files)\n", kObjects, kAttributes,
                static_cast<long long>(names.size()));
    Report("store", store, storeFloor);
    Report("store", store, storeSafeFloor);
    std::printf("       (the second floor writes each file whole and flushed, as the broker does)\n");
    Report("load", load, loadFloor);
    return 0;
}

#include "xml_repository.moc"
