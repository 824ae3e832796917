// Opening a generated dictionary folder (1,000 classes of 30 fields, 10 modules, 50 views, 50
// procedures, 100 scripts by default) through the dictionary classes, beside bare floors measured
// in the same run: walking the same files with QXmlStreamReader, the folder's bytes against the
// memory the open dictionary takes, lookups by physical name and by Id at a tenth and at the whole
// size, and the name check over every name against a bare loop over the same names in memory.
//
//     dictionary [classes [fields]]

#include "BaseLibrary.h"
#include "DictionaryBench.h"
#include "DictionaryFolder.h"
#include "DictionaryGenerator.h"
#include "MDictionary.h"
#include "PermaXMLBroker.h"
#include "VtMultiLanguage.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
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
    return shape;
}

double Seconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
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

// Nanoseconds per call of `find` over `count` names picked at random from `names`.
double NanosPerLookup(const QStringList& names, int count, const std::function<bool(const QString&)>& find)
{
    QList<QString> picks;
    QRandomGenerator random(27);
    for (int i = 0; i < count; ++i)
        picks << names[random.bounded(names.size())];
    int found = 0;
    const double seconds = Seconds([&] {
        for (const QString& name : picks)
            found += find(name) ? 1 : 0;
    });
    if (found != count)
        std::fprintf(stderr, "only %d of %d found\n", found, count);
    return seconds * 1e9 / count;
}

void Report(const char* what, double own, double floor, const char* unit, const char* aim)
{
    std::printf("%-34s %10.3f %-3s bare %10.3f %-3s ratio %6.2f   (aim %s)\n", what, own, unit, floor, unit,
                own / floor, aim);
}

void ReportGrowth(const char* what, int fewer, double few, int more, double many)
{
    std::printf("%-34s %8.0f ns at %d classes, %8.0f ns at %d: growth %5.2f   (aim 2)\n", what, few, fewer, many, more,
                many / few);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int classes = argc > 1 ? std::max(10, QString::fromLocal8Bit(argv[1]).toInt()) : 1000;
    const int fields = argc > 2 ? std::max(4, QString::fromLocal8Bit(argv[2]).toInt()) : 30;
    StartDictionary();
    const DictionaryShape shape = Shape(classes, fields);

    // The whole folder: its bytes, the bare walk (after a first walk that reads the files into the
    // page cache, as the opening finds them), then the opening with every field read.
    QTemporaryDir root;
    const GeneratedDictionary generated = GenerateDictionary(root.path(), shape);
    qint64 walked = WalkFiles(root.path());
    const double walk = Seconds([&] { walked += WalkFiles(root.path()); });
    const qint64 before = ResidentBytes();
    TDictionaryFolder folder;
    const double open = Seconds([&] { folder.Open(root.path()); });
    qint64 read = 0;
    const double readFields = Seconds([&] { read = ReadEveryField(folder); });
    const qint64 resident = ResidentBytes() - before;
    std::fprintf(stderr, "%lld %lld\n", static_cast<long long>(walked), static_cast<long long>(read));

    std::printf("%d classes of %d fields, %d files, %.1f MB\n", classes, fields, generated.Files,
                generated.Bytes / 1048576.0);
    Report("open, every field read", open + readFields, walk, "s", "1.5x");
    std::printf("%-34s %10.3f s, every field read %.3f s\n", "  of which the opening", open, readFields);
    Report("resident memory / folder bytes", resident / 1048576.0, generated.Bytes / 1048576.0, "MB", "3x");

    // Lookups at a tenth of the classes and at all of them: time per lookup and its growth.
    const std::unique_ptr<Opened> tenth = Open(Shape(classes / 10, fields));
    TPermaConnector* small = tenth->folder.Connector();
    TPermaConnector* large = folder.Connector();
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
    constexpr int kLookups = 100000;
    const double phSmall = NanosPerLookup(tenth->generated.PhNames, kLookups, byPhName(small));
    const double phLarge = NanosPerLookup(generated.PhNames, kLookups, byPhName(large));
    const double idSmall = NanosPerLookup(tenth->generated.TableIds, kLookups, byId(small));
    const double idLarge = NanosPerLookup(generated.TableIds, kLookups, byId(large));
    ReportGrowth("RetrieveByPhName", classes / 10, phSmall, classes, phLarge);
    ReportGrowth("retrieval by Id", classes / 10, idSmall, classes, idLarge);

    // The name check walks every name of the dictionary (a new name, so it finds none) beside a
    // case-insensitive comparison with the same names in memory.
    constexpr int kChecks = 5;
    const QString fresh = QStringLiteral("TNoSuchName");
    const double check = Seconds([&] {
        for (int i = 0; i < kChecks; ++i)
            TDictTable::VerificaDuplicazioneNome(large, fresh, nullptr);
    });
    int equal = 0;
    const double loop = Seconds([&] {
        for (int i = 0; i < kChecks; ++i)
            for (const QString& name : generated.Names)
                equal += name.compare(fresh, Qt::CaseInsensitive) == 0 ? 1 : 0;
    });
    std::fprintf(stderr, "%d\n", equal);
    std::printf("name check over %lld names:\n", static_cast<long long>(generated.Names.size()));
    Report("VerificaDuplicazioneNome", check / kChecks * 1e3, loop / kChecks * 1e3, "ms", "10x");
    return 0;
}
