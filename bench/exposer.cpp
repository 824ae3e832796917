// The object exposer over a parts container of 10,000 and 100,000 objects of ten properties,
// beside bare floors measured in the same run:
// - walk: First to Eof reading every field, against ReadPathValue of the same properties (and
//   against the getters themselves);
// - edit: Edit, one field write and Post on every record (the cost per record is compared
//   between the sizes);
// - sorted view: building it, against std::stable_sort of the same pointers; RepositionObject
//   after a key change;
// - jumps: bookmark and RecNo jumps to random records.

#include "BenchRatio.h"
#include "PermaContainers.h"
#include "PermaElements.h"
#include "PermaExposer.h"
#include "PermaObjectClasses.h"
#include "PermaRegistry.h"
#include "PermaUtils.h"
#include "PermaXMLBroker.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace corvix;

namespace {

class TBenchThing : public TPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TBenchThing, (TPermaString, Name), (TPermaString, Code), (TPermaString, City),
                      (TPermaString, Street), (TPermaInteger, Quantity), (TPermaInteger, Rank), (TPermaInteger, Year),
                      (TPermaFloat, Weight), (TPermaFloat, Height), (TPermaBoolean, Active))
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Code READ Code WRITE SetCode)
    Q_PROPERTY(QString City READ City WRITE SetCity)
    Q_PROPERTY(QString Street READ Street WRITE SetStreet)
    Q_PROPERTY(int Quantity READ Quantity WRITE SetQuantity)
    Q_PROPERTY(int Rank READ Rank WRITE SetRank)
    Q_PROPERTY(int Year READ Year WRITE SetYear)
    Q_PROPERTY(double Weight READ Weight WRITE SetWeight)
    Q_PROPERTY(double Height READ Height WRITE SetHeight)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
public:
    QString Name() const { return Name_->Value(); }
    void SetName(const QString& v) { Name_->SetValue(v); }
    QString Code() const { return Code_->Value(); }
    void SetCode(const QString& v) { Code_->SetValue(v); }
    QString City() const { return City_->Value(); }
    void SetCity(const QString& v) { City_->SetValue(v); }
    QString Street() const { return Street_->Value(); }
    void SetStreet(const QString& v) { Street_->SetValue(v); }
    int Quantity() const { return Quantity_->Value(); }
    void SetQuantity(int v) { Quantity_->SetValue(v); }
    int Rank() const { return Rank_->Value(); }
    void SetRank(int v) { Rank_->SetValue(v); }
    int Year() const { return Year_->Value(); }
    void SetYear(int v) { Year_->SetValue(v); }
    double Weight() const { return Weight_->Value(); }
    void SetWeight(double v) { Weight_->SetValue(v); }
    double Height() const { return Height_->Value(); }
    void SetHeight(double v) { Height_->SetValue(v); }
    bool Active() const { return Active_->Value(); }
    void SetActive(bool v) { Active_->SetValue(v); }
};

class TBenchBox : public TPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TBenchBox, (TPermaParts, Things))
};

const char* const kProperties[] = {"Name", "Code", "City",   "Street", "Quantity",
                                   "Rank", "Year", "Weight", "Height", "Active"};

void RegisterBenchModel()
{
    InitializePermaObjects();
    InitializePermaXMLBroker();
    InitializePermaAccessors();
    PermaRegisterClassOf<TBenchThing>();
    PermaRegisterClassOf<TBenchBox>();
    TPermaClassMetadatas* classes = GetClassModel()->ClassMetadatas();
    TPermaClassMetadata* thing = classes->Add();
    thing->SetName(QStringLiteral("TBenchThing"));
    thing->SetPersistence(peStored);
    thing->SetStorageName(QStringLiteral("Things"));
    const TPermaAttributeType types[] = {atString,  atString,  atString, atString, atInteger,
                                         atInteger, atInteger, atFloat,  atFloat,  atBoolean};
    for (int i = 0; i < 10; ++i) {
        TPermaAttributeMetadata* attribute = thing->AttributeMetadatas()->Add();
        attribute->SetName(QString::fromLatin1(kProperties[i]));
        attribute->SetAttributeType(types[i]);
        if (types[i] == atString)
            attribute->SetSize(40);
    }
    TPermaClassMetadata* box = classes->Add();
    box->SetName(QStringLiteral("TBenchBox"));
    box->SetPersistence(peStored);
    box->SetStorageName(QStringLiteral("Boxes"));
    TPermaAttributeMetadata* things = box->AttributeMetadatas()->Add();
    things->SetName(QStringLiteral("Things"));
    things->SetAttributeType(atParts);
    things->SetObjectClassName(QStringLiteral("TBenchThing"));
}

struct TBox {
    TBox(TPermaConnector* connector, int count)
    {
        box = NewPermaObject<TBenchBox>(connector);
        for (int i = 0; i < count; ++i) {
            TPermaHolder<TBenchThing> thing = NewPermaObject<TBenchThing>(connector);
            thing->SetName(QStringLiteral("Name %1").arg(i));
            thing->SetCode(QStringLiteral("C%1").arg((i * 7919) % count, 6, 10, QLatin1Char('0')));
            thing->SetCity(QStringLiteral("City"));
            thing->SetStreet(QStringLiteral("Street %1").arg(i % 100));
            thing->SetQuantity(i);
            thing->SetRank(i % 10);
            thing->SetYear(2000 + i % 20);
            thing->SetWeight(i * 0.5);
            thing->SetHeight(i * 0.25);
            thing->SetActive(i % 2 == 0);
            box->Things_->Add(thing.Release());
        }
        for (int i = 0; i < count; ++i)
            pointers.push_back(static_cast<TBenchThing*>(box->Things_->Items(i)));
        exposer.SetOptions(TPermaExposerOptions());
        exposer.SetMode(amContent);
        exposer.SetContainerName(QStringLiteral("Things"));
        exposer.SetSubject(box.Get());
    }
    TPermaHolder<TBenchBox> box;
    std::vector<TBenchThing*> pointers;
    TPermaExposer exposer;
};

int CompareCodes(TObject* a, TObject* b)
{
    return static_cast<TBenchThing*>(a)->Code().compare(static_cast<TBenchThing*>(b)->Code());
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    RegisterBenchModel();
    QTemporaryDir root;
    TXMLFilesAccessor files;
    files.SetRootFolder(root.path());
    TPermaXMLConnector connector;
    connector.SetConnection(&files);
    connector.Connect();

    double editPerRecord[2] = {0, 0};
    double repositionPerCall[2] = {0, 0};
    double bookmarkPerJump[2] = {0, 0};
    double recNoPerJump[2] = {0, 0};
    const int sizes[2] = {10000, 100000};
    volatile long long sink = 0;
    for (int s = 0; s < 2; ++s) {
        const int n = sizes[s];
        TBox data(&connector, n);
        TPermaExposer& ds = data.exposer;
        std::printf("--- %d objects of ten properties in a parts container\n", n);

        // Walk.
        auto walk = [&] {
            long long total = 0;
            for (ds.First(); !ds.Eof(); ds.Next())
                for (TField* field : ds.Fields())
                    total += field->AsVariant().isValid();
            sink = sink + total;
        };
        auto readPaths = [&] {
            long long total = 0;
            QVariant value;
            for (TBenchThing* thing : data.pointers)
                for (const char* name : kProperties) {
                    ReadPathValue(thing, QLatin1String(name), value);
                    total += value.isValid();
                }
            sink = sink + total;
        };
        auto getters = [&] {
            long long total = 0;
            for (TBenchThing* thing : data.pointers)
                total += thing->Name().size() + thing->Code().size() + thing->City().size() + thing->Street().size() +
                         thing->Quantity() + thing->Rank() + thing->Year() + int(thing->Weight()) +
                         int(thing->Height()) + thing->Active();
            sink = sink + total;
        };
        benchratio::Report("walk vs ReadPathValue", benchratio::Compare({walk}, {readPaths}), "2x");
        benchratio::Report("walk vs getters", benchratio::Compare({walk}, {getters}));

        // Edit: one field written and posted on every record.
        int round = 0;
        const benchratio::Cost edit = benchratio::Best({[&] {
                                                           ++round;
                                                           TField* rank = ds.FieldByName(QStringLiteral("Rank"));
                                                           for (ds.First(); !ds.Eof(); ds.Next()) {
                                                               ds.Edit();
                                                               rank->SetAsInteger(round);
                                                               ds.Post();
                                                           }
                                                       }},
                                                       3);
        editPerRecord[s] = edit.Cpu / n;
        std::printf("%-36s cpu %9.3f us per record\n", "edit, write one field, post", edit.Cpu / n * 1e6);

        // Sorted view.
        auto compare =
            TPermaCompareObjectsEvent([](TObject*, TObject* a, TObject* b, int& c) { c = CompareCodes(a, b); });
        std::vector<TObject*> copy;
        const benchratio::Pair sorted =
            benchratio::Compare({[&] {
                                    ds.SetSorted(false);
                                    ds.SetOnCompare(compare);
                                    ds.SetSorted(true);
                                    sink = sink + ds.ObjectCount();
                                }},
                                {[&] {
                                     std::stable_sort(copy.begin(), copy.end(),
                                                      [](TObject* a, TObject* b) { return CompareCodes(a, b) < 0; });
                                     sink = sink + copy.size();
                                 },
                                 [&] { copy.assign(data.pointers.begin(), data.pointers.end()); }});
        benchratio::Report("sorted view vs std::stable_sort", sorted, "3x");
        std::mt19937 random(42);
        const int moves = 1000;
        const benchratio::Cost reposition = benchratio::Best({[&] {
            for (int i = 0; i < moves; ++i) {
                TBenchThing* thing = data.pointers[random() % n];
                thing->SetCode(QStringLiteral("C%1").arg(random() % n, 6, 10, QLatin1Char('0')));
                ds.Accessor()->RepositionObject(thing);
            }
        }});
        repositionPerCall[s] = reposition.Cpu / moves;
        std::printf("%-36s cpu %9.3f us per call\n", "RepositionObject after a key change",
                    reposition.Cpu / moves * 1e6);
        ds.SetSorted(false);

        // Jumps.
        const int jumps = 10000;
        std::vector<TBookmark> marks;
        for (int i = 0; i < 100; ++i) {
            ds.SetRecNo(int(random() % n) + 1);
            marks.push_back(ds.Bookmark());
        }
        const benchratio::Cost bookmarkJumps = benchratio::Best({[&] {
            for (int i = 0; i < jumps; ++i)
                ds.GotoBookmark(marks[random() % marks.size()]);
        }});
        const benchratio::Cost recNoJumps = benchratio::Best({[&] {
            for (int i = 0; i < jumps; ++i)
                ds.SetRecNo(int(random() % n) + 1);
        }});
        bookmarkPerJump[s] = bookmarkJumps.Cpu / jumps;
        recNoPerJump[s] = recNoJumps.Cpu / jumps;
        std::printf("%-36s cpu %9.3f us per jump\n", "bookmark jumps", bookmarkPerJump[s] * 1e6);
        std::printf("%-36s cpu %9.3f us per jump\n", "RecNo jumps", recNoPerJump[s] * 1e6);
        ds.Close();
    }
    std::printf("--- growth from 10,000 to 100,000 objects (per record, call or jump)\n");
    std::printf("edit %.2f (aim under 1.5), reposition %.2f (aim under 2), bookmark jump %.2f, RecNo jump %.2f\n",
                editPerRecord[1] / editPerRecord[0], repositionPerCall[1] / repositionPerCall[0],
                bookmarkPerJump[1] / bookmarkPerJump[0], recNoPerJump[1] / recNoPerJump[0]);
    std::fprintf(stderr, "%lld\n", static_cast<long long>(sink));
    return 0;
}

#include "exposer.moc"
