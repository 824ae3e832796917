// Opening a generated dictionary folder (1,000 classes of 30 fields, 10 modules of which half keep
// their members in a folder of their own, 50 views, 50 procedures, 100 scripts by default) through
// the dictionary classes, beside bare floors measured in the same run: walking the same files with
// QXmlStreamReader, the folder's bytes against the memory the open dictionary takes, lookups by
// physical name, by Id and of a member's storage folder at a tenth and at the whole size, the
// storage lookup against a query over the module files, and the name check over every name
// against a bare loop over the same names in memory.
//
//     dictionary [classes [fields [open|lookups [times]]]]
//
// With "open" it only generates the folder and opens it (once, or that many times), every field
// read, for a profiler; with "lookups" it measures only the lookups' growth (once, or that many
// rounds).

#include "BaseLibrary.h"
#include "BenchRatio.h"
#include "DictionaryBench.h"
#include "DictionaryFolder.h"
#include "DictionaryGenerator.h"
#include "MDictionary.h"
#include "PermaQuery.h"
#include "PermaXMLBroker.h"
#include "VtMultiLanguage.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace corvix;
using corvix::test::DictionaryShape;
using corvix::test::GeneratedDictionary;
using corvix::test::GenerateDictionary;

namespace {

DictionaryShape Shape(int classes, int fields)
{
    DictionaryShape shape;
    shape.Classes = classes;
    shape.Fields = fields;
    shape.RedirectingModules = shape.Modules / 2;
    return shape;
}

// The resident memory of the process in bytes.
qint64 ResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

using dictbench::StartDictionary;
using dictbench::WalkFiles;

// Reads every field of every table the folder loaded; answers a checksum of what it read.
qint64 ReadEveryField(TDictionaryFolder& folder)
{
    qint64 read = 0;
    TObjectList* objects = folder.Objects();
    for (int i = 0; i < objects->Count(); ++i) {
        auto* table = dynamic_cast<TDictTable*>(objects->Items(i));
        if (!table)
            continue;
        for (int f = 0; f < table->GetDictFieldCount(); ++f) {
            TDictField* field = table->GetDictFields(f);
            read += field->GetFldLgName().size() + field->GetFldPhName().size() + field->FieldType() +
                    field->FieldKind() + field->GetFldLen() + field->GetFldDec() + field->GetFldLkClass().size() +
                    field->GetFldEditCap().size() + field->GetFldColTit().size() + field->GetFldRqd();
        }
    }
    return read;
}

struct Opened {
    QTemporaryDir root;
    GeneratedDictionary generated;
    TDictionaryFolder folder;
};

std::unique_ptr<Opened> Open(const DictionaryShape& shape)
{
    auto opened = std::make_unique<Opened>();
    opened->generated = GenerateDictionary(opened->root.path(), shape);
    opened->folder.Open(opened->root.path());
    return opened;
}

// Calls `find` with `count` names picked at random from `names` (the same picks on every call).
void Lookups(const QStringList& names, int count, const std::function<bool(const QString&)>& find)
{
    QRandomGenerator random(27);
    int found = 0;
    for (int i = 0; i < count; ++i)
        found += find(names[random.bounded(names.size())]) ? 1 : 0;
    if (found != count)
        std::fprintf(stderr, "only %d of %d found\n", found, count);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int classes = argc > 1 ? std::max(10, QString::fromLocal8Bit(argv[1]).toInt()) : 1000;
    const int fields = argc > 2 ? std::max(4, QString::fromLocal8Bit(argv[2]).toInt()) : 30;
    StartDictionary();
    const DictionaryShape shape = Shape(classes, fields);

    // The whole folder: its bytes, the opening with every field read beside the bare walk (after a
    // first walk that reads the files into the page cache, as the opening finds them).
    QTemporaryDir root;
    const GeneratedDictionary generated = GenerateDictionary(root.path(), shape);
    qint64 walked = WalkFiles(root.path());
    qint64 read = 0;
    if (argc > 3 && QByteArray(argv[3]) == "open") {
        // A mark for a system-call trace: what follows it is the opening.
        QFileInfo::exists(QStringLiteral("/the opening starts here"));
        const int times = argc > 4 ? std::max(1, QString::fromLocal8Bit(argv[4]).toInt()) : 1;
        for (int time = 0; time < times; ++time) {
            TDictionaryFolder once;
            once.Open(root.path());
            read += ReadEveryField(once);
        }
        std::printf("%lld\n", static_cast<long long>(read));
        return 0;
    }
    // The memory of the first opening, before any other.
    const qint64 before = ResidentBytes();
    auto folder = std::make_unique<TDictionaryFolder>();
    folder->Open(root.path());
    read += ReadEveryField(*folder);
    const qint64 resident = ResidentBytes() - before;
    const bool lookupsOnly = argc > 3 && QByteArray(argv[3]) == "lookups";
    if (!lookupsOnly) {
        const benchratio::Pair open = benchratio::Compare({[&] {
                                                               folder->Open(root.path());
                                                               read += ReadEveryField(*folder);
                                                           },
                                                           [&] {
                                                               folder.reset();
                                                               folder = std::make_unique<TDictionaryFolder>();
                                                           }},
                                                          {[&] { walked += WalkFiles(root.path()); }});
        std::fprintf(stderr, "%lld %lld\n", static_cast<long long>(walked), static_cast<long long>(read));

        std::printf("%d classes of %d fields, %d files, %.1f MB (best of %d runs, path and floor in turn)\n", classes,
                    fields, generated.Files, generated.Bytes / 1048576.0, benchratio::kRuns);
        benchratio::Report("open, every field read / XML walk", open, "1.5x");
        std::printf("%-36s %9.1f MB for %.1f MB of files: ratio %5.2f   (aim 3x)\n", "resident memory after opening",
                    resident / 1048576.0, generated.Bytes / 1048576.0, static_cast<double>(resident) / generated.Bytes);
        {
            // The same folder with every file in the common folders: what the module folders cost.
            DictionaryShape common = shape;
            common.RedirectingModules = 0;
            QTemporaryDir commonRoot;
            GenerateDictionary(commonRoot.path(), common);
            WalkFiles(commonRoot.path());
            std::unique_ptr<TDictionaryFolder> plain;
            const benchratio::Pair modules = benchratio::Compare(
                {[&] { folder->Open(root.path()); }, [&] { folder = std::make_unique<TDictionaryFolder>(); }},
                {[&] { plain->Open(commonRoot.path()); }, [&] { plain = std::make_unique<TDictionaryFolder>(); }}, 3);
            benchratio::Report("opening / without module folders", modules, "1.1x");
        }
    }

    // Lookups at a tenth of the classes and at all of them: the whole size beside the tenth, in
    // turn, gives the growth per ten times more classes.
    const std::unique_ptr<Opened> tenth = Open(Shape(classes / 10, fields));
    TPermaConnector* small = tenth->folder.Connector();
    TPermaConnector* large = folder->Connector();
    const auto byPhName = [](TPermaConnector* connector) {
        return [connector](const QString& name) {
            TPermaHolder<TDictTable> table(TDictTable::RetrieveByPhName(connector, name));
            return table.Get() != nullptr;
        };
    };
    const auto byId = [](TPermaConnector* connector) {
        return [connector](const QString& id) {
            TPermaHolder<TPermaObject> table(static_cast<TPermaObject*>(
                PermaObjectInfo(&TDictTable::staticMetaObject).Retrieve(id, false, false, connector, nullptr)));
            return table.Get() != nullptr;
        };
    };
    // The member's storage folder, asked on every file operation.
    const auto storageOf = [](TPermaConnector* connector) {
        return [connector](const QString& id) {
            QString storage = QStringLiteral("XMLClasses");
            GetModuleStorageName(connector, QStringLiteral("TDictTable"), id, storage);
            return !storage.isEmpty();
        };
    };
    // At both sizes the same number of names is looked up, spread evenly over the dictionary, in
    // the same random order: the growth is then the lookup's own, not that of the memory it
    // touches. Every name of the whole size (ten times as many objects, hash entries and texts
    // touched, which the other programs on the machine push out of the shared cache by turns)
    // follows on its own line.
    constexpr int kLookups = 200000;
    const auto growth = [&](const char* what, const QStringList& fewNames, const QStringList& manyNames,
                            const auto& find) {
        QStringList spread;
        for (qsizetype i = 0; i < fewNames.size(); ++i)
            spread.append(manyNames[i * manyNames.size() / fewNames.size()]);
        const auto line = [&](const QString& label, const QStringList& names, const char* aim) {
            const benchratio::Pair pair = benchratio::Compare({[&] { Lookups(names, kLookups, find(large)); }},
                                                              {[&] { Lookups(fewNames, kLookups, find(small)); }});
            std::printf("%-36s cpu %6.0f ns at %d classes, %6.0f ns at %d: growth cpu %5.2f wall %5.2f   (aim %s)\n",
                        qPrintable(label), pair.Floor.Cpu * 1e9 / kLookups, classes / 10,
                        pair.Path.Cpu * 1e9 / kLookups, classes, pair.CpuRatio(), pair.WallRatio(), aim);
        };
        line(QStringLiteral("%1, %2 names").arg(QLatin1StringView(what)).arg(fewNames.size()), spread, "2");
        line(QStringLiteral("%1, every name").arg(QLatin1StringView(what)), manyNames, "-");
    };
    const int rounds = lookupsOnly && argc > 4 ? std::max(1, QString::fromLocal8Bit(argv[4]).toInt()) : 1;
    for (int round = 0; round < rounds; ++round) {
        growth("RetrieveByPhName", tenth->generated.PhNames, generated.PhNames, byPhName);
        growth("retrieval by Id", tenth->generated.TableIds, generated.TableIds, byId);
        growth("GetModuleStorageName", tenth->generated.TableIds, generated.TableIds, storageOf);
    }
    if (lookupsOnly)
        return 0;

    // The storage lookup beside the walk over the module files that the modules' lists would
    // otherwise need.
    const auto queried = [large](const QString& id) {
        std::unique_ptr<TPermaQuery> query = large->CreateQuery();
        query->SetCommand(QStringLiteral("SELECT * FROM TDictModule"));
        query->Open();
        bool listed = false;
        for (int i = 0; i < query->ObjectCount() && !listed; ++i)
            listed = static_cast<TDictModule*>(query->Objects(i))
                         ->GetDictClassIdentifierFromList(QStringLiteral("TDictTable"), id) != nullptr;
        query->Close();
        return listed;
    };
    constexpr int kQueries = 20;
    const benchratio::Pair storage =
        benchratio::Compare({[&] { Lookups(generated.TableIds, kQueries, queried); }},
                            {[&] { Lookups(generated.TableIds, kQueries, storageOf(large)); }});
    benchratio::Report("query over the modules / index", storage, "-", 1e6 / kQueries, "us");

    // The name check walks every name of the dictionary (a new name, so it finds none) beside a
    // case-insensitive comparison with the same names in memory.
    const QString fresh = QStringLiteral("TNoSuchName");
    int equal = 0;
    const benchratio::Pair check =
        benchratio::Compare({[&] { TDictTable::VerificaDuplicazioneNome(large, fresh, nullptr); }}, {[&] {
                                for (const QString& name : generated.Names)
                                    equal += name.compare(fresh, Qt::CaseInsensitive) == 0 ? 1 : 0;
                            }});
    std::fprintf(stderr, "%d\n", equal);
    std::printf("name check over %lld names:\n", static_cast<long long>(generated.Names.size()));
    benchratio::Report("VerificaDuplicazioneNome", check, "10x", 1e3, "ms");
    return 0;
}
