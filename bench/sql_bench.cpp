// Reading a table of n rows through the SQL datasets, beside a bare loop over a statement of the
// connection reading the same rows: prints each path's time, its ratio to the floor and its growth for ten times more
// rows.

#include "TestDatabase.h"
#include "dbx/SimpleDataSet.h"
#include "dbx/SqlDataSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>

using namespace corvix;

namespace {

const char* const kSelect = "SELECT ID, NAME, AMOUNT, SEEN FROM ROWS_T ORDER BY ID";

double Seconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

struct Times {
    double Floor, Query, Simple;
};

Times Measure(int rows)
{
    test::TestDatabase db;
    db.Exec(
        {"CREATE TABLE ROWS_T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), AMOUNT NUMERIC(14,4), "
         "SEEN TIMESTAMP)",
         QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                        "INSERT INTO ROWS_T VALUES (:I, 'Name ' || :I, :I / 7.0, CURRENT_TIMESTAMP); "
                        "I = I + 1; END END")
             .arg(rows)});
    TSQLConnection& connection = db.Connection();
    Times t{};
    t.Floor = Seconds([&] {
        const std::unique_ptr<TSQLCommand> command = connection.Prepare(QString::fromLatin1(kSelect));
        command->Execute(nullptr);
        qint64 sum = 0;
        while (command->Next())
            for (int i = 0; i < 4; ++i)
                sum += command->Value(i).toString().size();
        command->Close();
        std::fprintf(stderr, "%lld\r", static_cast<long long>(sum));
    });
    t.Query = Seconds([&] {
        TSQLQuery query;
        query.SetSQLConnection(&connection);
        query.SetSQL(QString::fromLatin1(kSelect));
        query.Open();
        qint64 sum = 0;
        for (; !query.Eof(); query.Next())
            for (int i = 0; i < 4; ++i)
                sum += query.Fields()[i]->AsString().size();
        std::fprintf(stderr, "%lld\r", static_cast<long long>(sum));
    });
    t.Simple = Seconds([&] {
        TSimpleDataSet simple;
        simple.SetConnection(&connection);
        simple.SetCommandText(QString::fromLatin1(kSelect));
        simple.Open();
        simple.Last();
    });
    return t;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Times small = Measure(10000);
    const Times large = Measure(100000);
    std::printf("%-34s %10s %8s %12s\n", "path (100,000 rows)", "seconds", "x floor", "x per 10x rows");
    auto line = [&](const char* name, double smallTime, double largeTime) {
        std::printf("%-34s %10.3f %8.2f %12.2f\n", name, largeTime, largeTime / large.Floor, largeTime / smallTime);
    };
    line("floor: statement loop", small.Floor, large.Floor);
    line("TSQLQuery open and walk", small.Query, large.Query);
    line("TSimpleDataSet open (packet)", small.Simple, large.Simple);
    return 0;
}
