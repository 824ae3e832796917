// The per-item cost of the client dataset, the filters, the class model's member maps and the
// XML form at 1,000, 10,000 and 100,000 items, each beside a bare floor doing the same work in
// the same run: the ratio of the two, and how the cost per item grows for ten times more items.

#include "BenchRatio.h"
#include "PermaModel.h"
#include "PermaStreams.h"
#include "Streams.h"
#include "db/DBClient.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <numeric>
#include <random>
#include <vector>

using namespace corvix;

namespace {

using Clock = std::chrono::steady_clock;
using Row = QVector<QVariant>;

// Sizes are run in this order, and Print stops at the first one above gMaxSize. Each size is ten
// times the one before it, so the growth column always compares neighbouring sizes.
const int kSizes[] = {1000, 10000, 100000};
// Calls(n) caps a per-call path at this many calls. At 1,000 items a run makes 1,000 calls; at
// 10,000 and 100,000 it makes 2,000. The per-item figure then divides by the calls, not by n.
constexpr int kOperations = 2000;  // calls timed for the per-call paths

// One run: a setup that is not timed and the work that is.
struct TRun {
    // This runs in the untimed reset, after the TRun is rebuilt. It may be empty, and Measured
    // checks for that before calling it.
    std::function<void()> Setup;
    // This is the only part inside the timing. It works on whatever state Setup or the factory
    // left in the shared pointers.
    std::function<void()> Work;
};

// A path or floor made afresh for each measure, its setup not timed.
benchratio::Work Measured(TRun& run, const std::function<TRun()>& make)
{
    // The timed function reads run by reference, and run starts empty. So the reset must run
    // before the first work, and the caller's TRun must outlive the returned pair.
    return {[&run] { run.Work(); },
            [&run, make] {
                // Each reset builds the path again, so each measure starts from fresh state. For
                // example, "delete" gets a full dataset again rather than one emptied by the
                // previous measure.
                run = make();
                if (run.Setup)
                    run.Setup();
            }};
}

// A path and its floor, each made for a size; `items` answers how many items one run handles.
struct TCase {
    // main matches the command-line filter against this name, case-insensitively, as a substring.
    const char* Name;
    const char* Floor;
    std::function<TRun(int n)> Path;
    std::function<TRun(int n)> Bare;
    // This is the divisor for the per-item columns: n for row paths (perRow), and Calls(n) for
    // per-call paths (perCall).
    std::function<int(int n)> Items;
};

// Keeps a result alive, so that the work making it is not optimised away.
volatile long long gSink = 0;
template <typename T>
void Keep(const T& value)
{
    // The volatile read-and-write cannot be dropped, so the computation producing value must stay.
    // The cast lets counts, sums and booleans all feed it.
    gSink = gSink + static_cast<long long>(value);
}

// The keys 0..n-1 in an order fixed by the seed, so equal n and seed give equal order in every
// run. Rows use seed 1; the binary-search probes use seed 7.
std::vector<int> Shuffled(int n, unsigned seed)
{
    std::vector<int> keys(n);
    std::iota(keys.begin(), keys.end(), 0);
    std::shuffle(keys.begin(), keys.end(), std::mt19937(seed));
    return keys;
}

Row MakeRow(int key)
{
    // The columns are Id, Name and Amount, with Amount = key % 1000. Key 1234 gives 234.0, so for
    // n a multiple of 1,000 exactly half the rows have Amount >= 500.
    return {key, QStringLiteral("Name %1").arg(key), double(key % 1000)};
}

// Always seed 1, so the path and its floor built for the same n see the same rows in the same
// shuffled order.
std::vector<Row> Rows(int n)
{
    std::vector<Row> rows;
    rows.reserve(n);
    for (int key : Shuffled(n, 1))
        rows.push_back(MakeRow(key));
    return rows;
}

// Id (integer, primary index "PK" when indexed), Name (string), Amount (float), filled with n
// rows in shuffled key order.
std::unique_ptr<TClientDataSet> Cds(int n, bool indexed)
{
    auto cds = std::make_unique<TClientDataSet>();
    cds->FieldDefs().Add(QStringLiteral("Id"), ftInteger, 0, true);
    cds->FieldDefs().Add(QStringLiteral("Name"), ftString, 30);
    cds->FieldDefs().Add(QStringLiteral("Amount"), ftFloat);
    if (indexed)
        cds->IndexDefs().Add(QStringLiteral("PK"), QStringLiteral("Id"), ixPrimary);
    // The dataset is created only after its fields and index are defined; the index is selected
    // only after creation.
    cds->CreateDataSet();
    if (indexed)
        cds->SetIndexName(QStringLiteral("PK"));
    // Appending in shuffled key order means the indexed dataset must place each row by Id rather
    // than at the end.
    for (const Row& row : Rows(n))
        cds->AppendRecord(row.toList());
    return cds;
}

// The floor of a keyed call: a binary search in a sorted vector of n keys.
TRun LowerBoundFloor(int n, int calls)
{
    // Sorted keys 0..n-1, probed in a shuffled order. Calls(n) never exceeds n, so i % size never
    // wraps here.
    auto keys = std::make_shared<std::vector<int>>(n);
    std::iota(keys->begin(), keys->end(), 0);
    auto probes = std::make_shared<std::vector<int>>(Shuffled(n, 7));
    return {{}, [keys, probes, calls] {
                long long sum = 0;
                for (int i = 0; i < calls; ++i)
                    sum += std::lower_bound(keys->begin(), keys->end(), (*probes)[i % probes->size()]) - keys->begin();
                Keep(sum);
            }};
}

int Calls(int n)
{
    return std::min(n, kOperations);
}

// ---- class model -----------------------------------------------------------------------------

// n attributes in classes of 30.
std::unique_ptr<TPermaModel> Model(int attributes)
{
    auto model = std::make_unique<TPermaModel>();
    TPermaClassMetadatas* classes = model->ClassMetadatas();
    // Attributes are split into classes of 30, with the last class partial. For 45 attributes,
    // class 0 gets 30 and class 1 gets 15, since the inner loop stops at c * 30 + a = 45.
    for (int c = 0; c * 30 < attributes; ++c) {
        TPermaClassMetadata* cls = classes->Add();
        cls->SetName(QStringLiteral("TClass%1").arg(c));
        cls->SetPersistence(peStored);
        for (int a = 0; a < 30 && c * 30 + a < attributes; ++a) {
            TPermaAttributeMetadata* attribute = cls->GetAttributeMetadatas()->Add();
            attribute->SetName(QStringLiteral("Attribute%1").arg(a));
            // Odd attributes are integers of size 0; even ones are strings of 40.
            attribute->SetAttributeType(a % 2 ? atInteger : atString);
            attribute->SetSize(a % 2 ? 0 : 40);
            // The label holds <, > and &, so the XML form has to escape them.
            attribute->SetDisplayLabel(QStringLiteral("Label <%1> & more").arg(a));
            attribute->SetIsRequired(a % 3 == 0);
        }
    }
    return model;
}

QByteArray ModelXml(int attributes)
{
    TMemoryStream stream;
    // The model is a temporary that is freed at the end of this statement; only the saved bytes
    // are kept.
    Model(attributes)->SaveToStream(&stream, sfXML);
    return stream.Memory();
}

TRun XmlWalk(const QByteArray& xml)
{
    // This floor only tokenizes the same bytes and counts start elements. It builds no objects.
    return {{}, [xml] {
                QXmlStreamReader reader(xml);
                int elements = 0;
                while (!reader.atEnd())
                    if (reader.readNext() == QXmlStreamReader::StartElement)
                        ++elements;
                Keep(elements);
            }};
}

// The model loaded is freed after the timing.
TRun XmlLoad(const QByteArray& xml)
{
    // The model is made in the factory, outside the timing, so only LoadFromStream is timed.
    auto model = std::make_shared<TPermaModel>();
    return {{}, [xml, model] {
                // A new stream over xml is made on each call, so every load starts at the first
                // byte.
                TBytesStream stream(xml);
                model->LoadFromStream(&stream, sfXML);
            }};
}

std::vector<TCase> Cases()
{
    std::vector<TCase> cases;
    auto perRow = [](int n) { return n; };
    auto perCall = [](int n) { return Calls(n); };

    cases.push_back({"append, unique primary index", "vector of rows, sorted once",
                     [](int n) {
                         auto rows = std::make_shared<std::vector<Row>>(Rows(n));
                         // Setup and Work are separate lambdas holding copies of this shared_ptr,
                         // so both reach the one dataset slot that Setup fills.
                         auto cds = std::make_shared<std::unique_ptr<TClientDataSet>>();
                         // Setup makes an empty indexed dataset for each measure, so every timed
                         // run appends all n rows into an empty primary index.
                         return TRun{[cds] { *cds = Cds(0, true); },
                                     [cds, rows] {
                                         for (const Row& row : *rows)
                                             (*cds)->AppendRecord(row.toList());
                                     }};
                     },
                     [](int n) {
                         auto rows = std::make_shared<std::vector<Row>>(Rows(n));
                         // The floor copies each row into a new vector and sorts it once by Id, as
                         // the named floor says.
                         return TRun{{}, [rows] {
                                         std::vector<Row> filled;
                                         for (const Row& row : *rows)
                                             filled.push_back(Row{row[0], row[1], row[2]});
                                         std::sort(filled.begin(), filled.end(), [](const Row& a, const Row& b) {
                                             return a[0].toInt() < b[0].toInt();
                                         });
                                     }};
                     },
                     perRow});

    // A per-call path on an indexed dataset of n rows, against a binary search per call.
    // With `cloned`, a second cursor is open on the records while the path runs.
    auto keyed = [&cases, perCall](const char* name, std::function<void(TClientDataSet&, int call, int n)> step,
                                   bool indexed = true, bool cloned = false) {
        cases.push_back({name, "std::lower_bound",
                         [step, indexed, cloned](int n) {
                             auto cds = std::make_shared<std::unique_ptr<TClientDataSet>>();
                             auto clone = std::make_shared<std::unique_ptr<TClientDataSet>>();
                             // The dataset is filled before the clone opens on it, so the clone
                             // sees all n rows. Without `cloned`, the clone slot stays empty.
                             return TRun{[cds, clone, n, indexed, cloned] {
                                             *cds = Cds(n, indexed);
                                             if (cloned) {
                                                 *clone = std::make_unique<TClientDataSet>();
                                                 (*clone)->CloneCursor(cds->get(), false);
                                             }
                                         },
                                         [cds, clone, step, n] {
                                             for (int i = 0; i < Calls(n); ++i)
                                                 step(**cds, i, n);
                                         }};
                         },
                         [](int n) { return LowerBoundFloor(n, Calls(n)); }, perCall});
    };
    keyed("RecNo", [](TClientDataSet& cds, int i, int n) {
        // The record is placed only once, at the middle. Every later call only reads RecNo at that
        // position.
        if (i == 0)
            cds.SetRecNo(n / 2);
        Keep(cds.RecNo());
    });
    // 1 + (i * 7919) % n spreads the calls over 1..n. For n = 1,000: i = 1 gives 920 and i = 2
    // gives 839. i * 7919 stays below 16 million, so the int cannot overflow.
    keyed("go to RecNo", [](TClientDataSet& cds, int i, int n) { cds.SetRecNo(1 + (i * 7919) % n); });
    keyed("edit and post (key changes)", [](TClientDataSet& cds, int i, int n) {
        cds.SetRecNo(1 + (i * 7919) % n);
        cds.Edit();
        // n + i lies above every existing Id (0..n-1) and differs on each call. So the post never
        // meets a duplicate key, but the record moves within the index order.
        cds.FieldByName(QStringLiteral("Id"))->SetAsInteger(n + i);
        cds.Post();
    });
    keyed("insert and post", [](TClientDataSet& cds, int i, int n) {
        cds.SetRecNo(1 + (i * 7919) % n);
        // The new keys n + i are distinct from each other and from the n existing Ids.
        cds.InsertRecord({n + i, QStringLiteral("New"), 1.0});
    });
    keyed(
        "insert and post, no index",
        [](TClientDataSet& cds, int i, int n) {
            cds.SetRecNo(1 + (i * 7919) % n);
            cds.InsertRecord({n + i, QStringLiteral("New"), 1.0});
        },
        false);
    keyed("delete", [](TClientDataSet& cds, int i, int n) {
        // At call i there are n - i rows left, so positions stay in 1..n - i. Calls(n) never
        // exceeds n, so n - i is at least 1 and the modulus is never zero.
        cds.SetRecNo(1 + (i * 7919) % (n - i));
        cds.Delete();
    });
    keyed("bookmark and go back", [](TClientDataSet& cds, int i, int n) {
        cds.SetRecNo(1 + (i * 7919) % n);
        const TBookmark mark = cds.Bookmark();
        cds.Next();
        cds.GotoBookmark(mark);
    });
    keyed("key violation refused", [](TClientDataSet& cds, int i, int n) {
        try {
            // (i * 7919) % n always lies in 0..n-1, so the Id already exists on every call. Any
            // EDatabaseError raised is swallowed, so each call runs to completion.
            cds.AppendRecord({(i * 7919) % n, QStringLiteral("Twin"), 1.0});
        } catch (const EDatabaseError&) {
        }
    });
    keyed(
        "edit and post, a clone open",
        [](TClientDataSet& cds, int i, int n) {
            cds.SetRecNo(1 + (i * 7919) % n);
            cds.Edit();
            cds.FieldByName(QStringLiteral("Id"))->SetAsInteger(n + i);
            cds.Post();
        },
        true, true);

    // Walking and searching every row.
    auto scan = [&cases, perRow](const char* name, const char* floor, std::function<void(TClientDataSet&)> setup,
                                 std::function<void(TClientDataSet&, int n)> work,
                                 std::function<void(const std::vector<Row>&, int n)> bare) {
        cases.push_back({name, floor,
                         [setup, work](int n) {
                             auto cds = std::make_shared<std::unique_ptr<TClientDataSet>>();
                             return TRun{[cds, n, setup] {
                                             *cds = Cds(n, false);
                                             setup(**cds);
                                         },
                                         [cds, work, n] { work(**cds, n); }};
                         },
                         [bare](int n) {
                             auto rows = std::make_shared<std::vector<Row>>(Rows(n));
                             return TRun{{}, [rows, bare, n] { bare(*rows, n); }};
                         },
                         perRow});
    };
    auto amountFilter = [](TClientDataSet& cds) {
        // Names are "Name k" and never "x", so only the Amount test decides. For n a multiple of
        // 1,000, exactly n/2 rows pass.
        cds.SetFilter(QStringLiteral("Amount >= 500 and Name <> 'x'"));
        cds.SetFiltered(true);
    };
    auto countFloor = [](const std::vector<Row>& rows, int) {
        Keep(std::count_if(rows.begin(), rows.end(), [](const Row& r) {
            // This is the same predicate as the filter text, applied to the raw rows.
            return r[2].toDouble() >= 500 && r[1].toString() != QLatin1String("x");
        }));
    };
    scan(
        "walk under a filter", "std::count_if", amountFilter,
        [](TClientDataSet& cds, int) {
            int count = 0;
            for (cds.First(); !cds.Eof(); cds.Next())
                ++count;
        },
        countFloor);
    scan(
        "RecordCount under a filter, first call", "std::count_if", amountFilter,
        [](TClientDataSet& cds, int) { Keep(cds.RecordCount()); }, countFloor);
    scan(
        "RecordCount under a filter, n calls after the first", "std::count_if once",
        [amountFilter](TClientDataSet& cds) {
            amountFilter(cds);
            // One untimed call comes first, so the work's n calls measure only the repeated ones.
            cds.RecordCount();
        },
        [](TClientDataSet& cds, int n) {
            for (int i = 0; i < n; ++i)
                Keep(cds.RecordCount());
        },
        countFloor);
    scan(
        "Locate, last row", "std::find_if", [](TClientDataSet&) {},
        [](TClientDataSet& cds, int) {
            // The name is read from the last row; First then puts the cursor back at the start, so
            // Locate searches from the beginning.
            cds.Last();
            const QVariant name = cds.FieldByName(QStringLiteral("Name"))->Value();
            cds.First();
            cds.Locate(QStringLiteral("Name"), name, {});
        },
        [](const std::vector<Row>& rows, int) {
            // The back of Rows(n) is the last row appended to the dataset, since both come from
            // the same seed-1 order.
            const QVariant name = rows.back()[1];
            Keep(std::find_if(rows.begin(), rows.end(), [&name](const Row& r) { return r[1] == name; }) != rows.end());
        });

    cases.push_back({"member map of a class", "vector of names sorted, unique",
                     [](int n) {
                         auto model = std::make_shared<std::unique_ptr<TPermaModel>>();
                         return TRun{[model, n] {
                                         *model = std::make_unique<TPermaModel>();
                                         // The one class holds n attributes with distinct names,
                                         // A0 to A(n-1). The timed call builds its member map
                                         // once.
                                         TPermaClassMetadata* cls = (*model)->ClassMetadatas()->Add();
                                         cls->SetName(QStringLiteral("TBig"));
                                         for (int a = 0; a < n; ++a)
                                             cls->GetAttributeMetadatas()->Add()->SetName(QStringLiteral("A%1").arg(a));
                                     },
                                     [model] { (*model)->ClassMetadatas()->Items(0)->GetMemberMap(); }};
                     },
                     [](int n) {
                         auto names = std::make_shared<QStringList>();
                         for (int a = 0; a < n; ++a)
                             *names << QStringLiteral("A%1").arg(a);
                         return TRun{{}, [names] {
                                         std::vector<QString> sorted(names->begin(), names->end());
                                         std::sort(sorted.begin(), sorted.end());
                                         // The floor sorts and removes duplicates, although none
                                         // occur, since the names are distinct.
                                         sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
                                     }};
                     },
                     perRow});

    cases.push_back({"model from XML (classes of 30 attributes)", "QXmlStreamReader walk",
                     [](int n) { return XmlLoad(ModelXml(n)); }, [](int n) { return XmlWalk(ModelXml(n)); }, perRow});
    return cases;
}

// The second argument replaces this value. toInt gives 0 for text that is not a number, and then
// no size is printed.
int gMaxSize = 100000;

void Print(const TCase& c)
{
    std::printf("\n%s (floor: %s)\n", c.Name, c.Floor);
    std::printf("  %8s %14s %14s %8s %8s %8s\n", "items", "cpu ns/item", "floor", "cpu x", "wall x", "growth");
    double previous = 0;
    for (int n : kSizes) {
        if (n > gMaxSize)
            break;
        const double items = c.Items(n);
        // Both TRuns are declared here so they outlive Compare, because Measured holds them by
        // reference.
        TRun path;
        TRun bare;
        const benchratio::Pair pair =
            benchratio::Compare(Measured(path, [&] { return c.Path(n); }), Measured(bare, [&] { return c.Bare(n); }));
        // Cpu times 1e9 per item gives the "cpu ns/item" column. For per-call cases the item is a
        // call.
        const double perItem = pair.Path.Cpu * 1e9 / items;
        std::printf("  %8d %14.1f %14.1f %8.2f %8.2f ", n, perItem, pair.Floor.Cpu * 1e9 / items, pair.CpuRatio(),
                    pair.WallRatio());
        // Growth is this size's cost per item over the previous size's. For example, 12.0 ns at
        // 1,000 and 24.0 ns at 10,000 prints 2.00.
        if (previous > 0)
            std::printf("%8.2f\n", perItem / previous);
        else
            std::printf("%8s\n", "-");
        previous = perItem;
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Arguments: a part of the names of the paths to run, and the largest size to run them at.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (argc > 2)
        gMaxSize = QString::fromLocal8Bit(argv[2]).toInt();
    std::printf(
        "best of %d runs, path and floor in turn; growth: the CPU cost per item over that at ten times fewer "
        "items (1.00: linear in all)\n",
        benchratio::kRuns);
    for (const TCase& c : Cases())
        if (only.isEmpty() || QString::fromLatin1(c.Name).contains(only, Qt::CaseInsensitive))
            Print(c);
    // The test runs the other way round from the case filter: the filter must be a substring of
    // "model from XML", so "xml" or "model" keeps the whole-model comparison.
    if (!only.isEmpty() && !QStringLiteral("model from XML").contains(only, Qt::CaseInsensitive))
        return 0;
    // 30,000 attributes make 1,000 classes of 30.
    const QByteArray xml = ModelXml(1000 * 30);
    TRun load;
    TRun walk;
    const benchratio::Pair pair =
        benchratio::Compare(Measured(load, [&] { return XmlLoad(xml); }), Measured(walk, [&] { return XmlWalk(xml); }));
    std::printf("\nmodel of 1,000 classes x 30 attributes from XML (%lld bytes):\n",
                static_cast<long long>(xml.size()));
    benchratio::Report("model load / QXmlStreamReader walk", pair, "-", 1e3, "ms");
    return 0;
}
