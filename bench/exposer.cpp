// The object exposer over a parts container of 10,000 and 100,000 objects of ten properties,
// beside bare floors measured in the same run:
// - walk: First to Eof reading every field, against ReadPathValue of the same properties (and
//   against the getters themselves);
// - sorted view: building it, against std::stable_sort of the same pointers;
// - growth, the larger size against the smaller, the same work on each, measured in turn: Edit,
//   one field write and Post on as many records as the smaller has; RepositionObject after a key
//   change in a sorted view; bookmark and RecNo jumps to random records.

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
#include <cstdlib>
#include <random>
#include <vector>

using namespace corvix;

namespace {

// A stored object with ten properties: four strings, three integers, two floats and a boolean.
// Each getter and setter goes through its attribute member.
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

// Used both as the metadata attribute names and as the paths ReadPathValue reads. They must match
// the Q_PROPERTY names, in the order of the types array in RegisterBenchModel.
const char* const kProperties[] = {"Name", "Code", "City",   "Street", "Quantity",
                                   "Rank", "Year", "Weight", "Height", "Active"};

// Must run before any connector is made: it sets up the object, XML and accessor layers, then the
// class metadata for both classes.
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
    // Parallel to kProperties: entry i is the type of property i. Only strings get a size, 40.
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

// Builds a box of count things and keeps raw pointers to them for the floors. The box's parts
// container owns the things. The exposer shows that container's content.
struct TBox {
    TBox(TPermaConnector* connector, int count)
    {
        box = NewPermaObject<TBenchBox>(connector);
        for (int i = 0; i < count; ++i) {
            TPermaHolder<TBenchThing> thing = NewPermaObject<TBenchThing>(connector);
            thing->SetName(QStringLiteral("Name %1").arg(i));
            // For example, count 10000 and i 2 give 15838 % 10000 = 5838, written "C005838". With
            // the default sizes, 7919 shares no factor with count, so each code appears once, in
            // an order unlike insertion order.
            thing->SetCode(QStringLiteral("C%1").arg((i * 7919) % count, 6, 10, QLatin1Char('0')));
            thing->SetCity(QStringLiteral("City"));
            thing->SetStreet(QStringLiteral("Street %1").arg(i % 100));
            thing->SetQuantity(i);
            thing->SetRank(i % 10);
            // Years run from 2000 to 2019; ranks from 0 to 9.
            thing->SetYear(2000 + i % 20);
            thing->SetWeight(i * 0.5);
            thing->SetHeight(i * 0.25);
            thing->SetActive(i % 2 == 0);
            box->Things_->Add(thing.Release());
        }
        // Collected after every Add, in the container's order, which is the order the floors walk.
        for (int i = 0; i < count; ++i)
            pointers.push_back(static_cast<TBenchThing*>(box->Things_->Items(i)));
        exposer.SetOptions(TPermaExposerOptions());
        exposer.SetMode(amContent);
        exposer.SetContainerName(QStringLiteral("Things"));
        // The subject is set last, after the options, mode and container name it is shown with.
        exposer.SetSubject(box.Get());
    }
    TPermaHolder<TBenchBox> box;
    std::vector<TBenchThing*> pointers;
    TPermaExposer exposer;
};

// Negative, zero or positive as in QString::compare. The exposer's sort uses it directly, and the
// stable_sort floor turns it into a less-than.
int CompareCodes(TObject* a, TObject* b)
{
    return static_cast<TBenchThing*>(a)->Code().compare(static_cast<TBenchThing*>(b)->Code());
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Line-buffers stdout so that each report line appears as soon as it is printed, even through
    // a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    RegisterBenchModel();
    QTemporaryDir root;
    TXMLFilesAccessor files;
    files.SetRootFolder(root.path());
    TPermaXMLConnector connector;
    connector.SetConnection(&files);
    connector.Connect();

    // An argument makes the sizes smaller: "exposer 1000" runs 1,000 and 10,000 objects.
    const int small = argc > 1 ? std::atoi(argv[1]) : 10000;
    // By default 10000 and 100000 objects; any argument gives that size and ten times it.
    const int sizes[2] = {small, small * 10};
    // Every measure adds its result here, and the total is printed at the end, so the reads have
    // an observable effect.
    volatile long long sink = 0;
    TBox smallData(&connector, sizes[0]);
    TBox largeData(&connector, sizes[1]);
    TBox* boxes[2] = {&smallData, &largeData};
    // The event's first argument is ignored; c gets the code comparison.
    auto compare = TPermaCompareObjectsEvent([](TObject*, TObject* a, TObject* b, int& c) { c = CompareCodes(a, b); });
    for (int s = 0; s < 2; ++s) {
        const int n = sizes[s];
        TBox& data = *boxes[s];
        TPermaExposer& ds = data.exposer;
        std::printf("--- %d objects of ten properties in a parts container\n", n);

        // Walk.
        auto walk = [&] {
            long long total = 0;
            // Every field's value is read at every record, from First to Eof.
            for (ds.First(); !ds.Eof(); ds.Next())
                for (TField* field : ds.Fields())
                    total += field->AsVariant().isValid();
            // Written as sink = sink + total, since compound assignment to a volatile is
            // deprecated in C++20.
            sink = sink + total;
        };
        auto readPaths = [&] {
            long long total = 0;
            QVariant value;
            for (TBenchThing* thing : data.pointers)
                for (const char* name : kProperties) {
                    // The same ten properties, read by name through property paths into one reused
                    // QVariant.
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

        // Sorted view.
        std::vector<TObject*> copy;
        // The path turns sorting off, sets the comparison and turns it on again, so each run
        // builds the sorted view anew. The floor's second function copies the unsorted pointers
        // back before each sort.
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
        // Leaves the view unsorted for the next size and for the growth measures.
        ds.SetSorted(false);
    }

    // Growth: the same amount of work on both sizes, the two measured in turn.
    std::printf("--- growth from %d to %d objects: the larger against the smaller, the same work on each\n", sizes[0],
                sizes[1]);
    // One generator shared by the reposition and jump measures, seeded so every run of the program
    // draws the same sequence.
    std::mt19937 random(42);
    // Grows with each pass, so each pass writes a value different from the last one written.
    int round = 0;
    // Edit, one field written and posted, on as many records as the smaller one has.
    auto edit = [&](TBox& data) {
        // n is the smaller size for both boxes: at the defaults, 10000 records are edited in each,
        // the first 10000 of the larger.
        return [&data, &round, n = sizes[0]] {
            TPermaExposer& ds = data.exposer;
            ++round;
            // Looked up once, before the loop, so the measure holds only Edit, the write and Post.
            TField* rank = ds.FieldByName(QStringLiteral("Rank"));
            int count = 0;
            for (ds.First(); !ds.Eof() && count < n; ds.Next(), ++count) {
                ds.Edit();
                rank->SetAsInteger(round);
                ds.Post();
            }
        };
    };
    benchratio::Report("edit, write one field, post", benchratio::Compare({edit(largeData)}, {edit(smallData)}),
                       "1.5x");

    // RepositionObject after a key change, in a sorted view. The exposers' changes are held
    // back: a part's change is its owner's, which would rebuild the whole view each time.
    const int moves = 5000;
    auto reposition = [&](TBox& data) {
        // The generator is captured by reference, so the larger and smaller measures draw from one
        // sequence in turn.
        return [&data, &random, moves] {
            const int n = int(data.pointers.size());
            for (int i = 0; i < moves; ++i) {
                TBenchThing* thing = data.pointers[random() % n];
                // The new code is drawn from 0 to n-1, so after some moves codes can repeat.
                thing->SetCode(QStringLiteral("C%1").arg(random() % n, 6, 10, QLatin1Char('0')));
                data.exposer.Accessor()->RepositionObject(thing);
            }
        };
    };
    // Sorts each exposer by code and moves to its first record before the moves start.
    for (TBox* data : boxes) {
        data->exposer.SetOnCompare(compare);
        data->exposer.SetSorted(true);
        data->exposer.First();
        data->exposer.DisableChanges();
    }
    benchratio::Report("RepositionObject after a key change",
                       benchratio::Compare({reposition(largeData)}, {reposition(smallData)}), "2x");
    // Turns changes back on and sorting off, after the moves are measured.
    for (TBox* data : boxes) {
        data->exposer.EnableChanges();
        data->exposer.SetSorted(false);
    }

    // Jumps to random records, by bookmark and by RecNo.
    const int jumps = 10000;
    // 100 bookmarks per size, at random records. SetRecNo counts from 1, so the + 1 gives 1 to the
    // size.
    std::vector<TBookmark> marks[2];
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 100; ++i) {
            boxes[s]->exposer.SetRecNo(int(random() % sizes[s]) + 1);
            marks[s].push_back(boxes[s]->exposer.Bookmark());
        }
    // Both sizes jump among the same number of targets, 100 marks, so only the size of the
    // container differs.
    auto bookmarkJumps = [&](int s) {
        return [&, s] {
            for (int i = 0; i < jumps; ++i)
                boxes[s]->exposer.GotoBookmark(marks[s][random() % marks[s].size()]);
        };
    };
    // Unlike the bookmark jumps, these land anywhere in the whole container of each size.
    auto recNoJumps = [&](int s) {
        return [&, s] {
            for (int i = 0; i < jumps; ++i)
                boxes[s]->exposer.SetRecNo(int(random() % sizes[s]) + 1);
        };
    };
    // Aimed flat: a jump on the larger container should cost what it costs on the smaller.
    benchratio::Report("bookmark jumps", benchratio::Compare({bookmarkJumps(1)}, {bookmarkJumps(0)}), "flat");
    benchratio::Report("RecNo jumps", benchratio::Compare({recNoJumps(1)}, {recNoJumps(0)}), "flat");
    // Both exposers are closed before main returns and the TBox objects are destroyed.
    for (TBox* data : boxes)
        data->exposer.Close();
    // Printed to stderr, away from the report on stdout.
    std::fprintf(stderr, "%lld\n", static_cast<long long>(sink));
    return 0;
}

#include "exposer.moc"
