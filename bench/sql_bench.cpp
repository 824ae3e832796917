// Reading a table of n rows through the SQL datasets, beside a bare loop over a statement of the
// connection reading the same rows: prints each path's time, its ratio to the floor and its growth for ten times more
// rows.

#include "BenchRatio.h"
#include "TestDatabase.h"
#include "dbx/SimpleDataSet.h"
#include "dbx/SqlDataSet.h"

#include <QCoreApplication>
#include <cstdio>
#include <functional>

using namespace corvix;

namespace {

// Four columns ordered by ID; both the floor and the query path read exactly these four by index.
const char* const kSelect = "SELECT ID, NAME, AMOUNT, SEEN FROM ROWS_T ORDER BY ID";

// One Pair per dataset path, each measured against the same floor.
struct Times {
    benchratio::Pair Query, Simple;
};

// Each call builds its own database and table, so the two sizes measured in main do not share
// rows.
Times Measure(int rows)
{
    test::TestDatabase db;
    // The EXECUTE BLOCK fills the table inside the server, with IDs from 1 to rows. Row 14, for
    // example, is (14, 'Name 14', 2.0000, the current timestamp).
    db.Exec(
        {"CREATE TABLE ROWS_T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), AMOUNT NUMERIC(14,4), "
         "SEEN TIMESTAMP)",
         QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                        "INSERT INTO ROWS_T VALUES (:I, 'Name ' || :I, :I / 7.0, CURRENT_TIMESTAMP); "
                        "I = I + 1; END END")
             .arg(rows)});
    TSQLConnection& connection = db.Connection();
    // The floor: the connection's own statement, every value read.
    const benchratio::Work floor{[&] {
        const std::unique_ptr<TSQLCommand> command = connection.Prepare(QString::fromLatin1(kSelect));
        // The SELECT has no parameters, so none are passed.
        command->Execute(nullptr);
        qint64 sum = 0;
        while (command->Next())
            for (int i = 0; i < 4; ++i)
                sum += command->Value(i).toString().size();
        command->Close();
        // The sum goes to stderr so the reads have an output. The trailing \r returns to the start
        // of the line, so later values print over it.
        std::fprintf(stderr, "%lld\r", static_cast<long long>(sum));
    }};
    Times t{};
    // The query path reads all four fields of every row as strings, mirroring the floor.
    t.Query = benchratio::Compare({[&] {
                                      TSQLQuery query;
                                      query.SetSQLConnection(&connection);
                                      query.SetSQL(QString::fromLatin1(kSelect));
                                      query.Open();
                                      qint64 sum = 0;
                                      // The walk starts at the position Open leaves the dataset
                                      // on; First is not called.
                                      for (; !query.Eof(); query.Next())
                                          for (int i = 0; i < 4; ++i)
                                              sum += query.Fields()[i]->AsString().size();
                                      std::fprintf(stderr, "%lld\r", static_cast<long long>(sum));
                                  }},
                                  floor);
    t.Simple = benchratio::Compare({[&] {
                                       TSimpleDataSet simple;
                                       simple.SetConnection(&connection);
                                       simple.SetCommandText(QString::fromLatin1(kSelect));
                                       simple.Open();
                                       // Only moves to the last record; no field value is read on
                                       // this path.
                                       simple.Last();
                                   }},
                                   floor);
    return t;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The same measurements at 10,000 and 100,000 rows give the growth figure printed for each
    // path.
    const Times small = Measure(10000);
    const Times large = Measure(100000);
    std::printf("10,000 and 100,000 rows (best of %d runs, path and floor in turn)\n", benchratio::kRuns);
    // Reports the larger run's Pair. It then divides the path times by those of the smaller run:
    // 0.20 s at 10,000 rows and 2.40 s at 100,000 prints 12.00.
    const auto line = [&](const char* name, const benchratio::Pair& fewer, const benchratio::Pair& more) {
        benchratio::Report(name, more);
        std::printf("%-36s growth per 10x rows: cpu %5.2f wall %5.2f\n", "", more.Path.Cpu / fewer.Path.Cpu,
                    more.Path.Wall / fewer.Path.Wall);
    };
    line("TSQLQuery open and walk / statement", small.Query, large.Query);
    line("TSimpleDataSet open / statement", small.Simple, large.Simple);
    return 0;
}
