// The database manager's table export and imports (replace, merge) of a table of n rows on an
// embedded database, each beside a bare floor doing the same database work through prepared statements of
// the connection in the same run: prints each path's time, its ratio to the floor and its growth for ten times
// more rows.

#include "BenchRatio.h"
#include "DQxDbManager.h"
#include "Files.h"
#include "TestDatabase.h"
#include "VtDBXpress.h"
#include "db/Params.h"

#include <QCoreApplication>
#include <cstdio>
#include <functional>

using namespace corvix;

namespace {

// The nine columns in one order, shared by the SELECT in ReadRows, the INSERT text, kTypes and
// each row's list of values.
const char* const kColumns = "CLASS, ID, NAME, CODE, QTY, STOCK, PRICE, BORN, NOTES";

// A manager that answers true from IsDictTable for every table name.
class TAllTablesManager : public TdmQxDBManager {
public:
    bool IsDictTable(const QString&, TDictTable*) override { return true; }
};

// One Pair per operation, each measured beside its own floor.
struct Times {
    benchratio::Pair Export, Replace, Merge;
};

// The rows as the connection's statement reads them, each a list of values.
using Rows = QList<QVariantList>;

// Reads the whole table into memory, one QVariantList per row, with values in kColumns order. This
// is the input of both import floors.
Rows ReadRows(TSQLConnection& connection)
{
    const std::unique_ptr<TSQLCommand> select =
        connection.Prepare(QStringLiteral("SELECT %1 FROM ITEMS").arg(QLatin1String(kColumns)));
    select->Execute(nullptr);
    // The column count comes from the prepared statement, so each list holds one value per
    // selected column.
    const int columns = static_cast<int>(select->Columns().size());
    Rows rows;
    while (select->Next()) {
        QVariantList values;
        values.reserve(columns);
        for (int i = 0; i < columns; ++i)
            values << select->Value(i);
        rows << values;
    }
    select->Close();
    return rows;
}

// Parameters of the types of the columns, in the order given.
std::unique_ptr<TParams> MakeParams(const QList<TFieldType>& types)
{
    // Creates one input parameter per type, named P0, P1, and so on. The statements fill them by
    // position, not by name.
    auto params = std::make_unique<TParams>();
    for (int i = 0; i < types.size(); ++i)
        params->CreateParam(types[i], QStringLiteral("P%1").arg(i), ptInput);
    return params;
}

// Assigns the values to the parameters by position and runs the statement. The list must not be
// longer than the parameter collection.
void Execute(TSQLCommand& command, TParams& params, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        params[i]->SetValue(values[i]);
    command.Execute(&params);
}

// One field type per column of kColumns: four strings (CLASS, ID, NAME, CODE), two integers (QTY,
// STOCK), a BCD for PRICE, a date for BORN and a memo for NOTES.
const QList<TFieldType> kTypes = {ftString,  ftString, ftString, ftString, ftInteger,
                                  ftInteger, ftFMTBcd, ftDate,   ftMemo};

QString InsertText()
{
    // Nine placeholders, one per column of kColumns.
    return QStringLiteral("INSERT INTO ITEMS (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(QLatin1String(kColumns));
}

// One transaction: the delete, then one prepared insert per row.
void ReplaceFloor(TSQLConnection& connection, const Rows& rows)
{
    TDBXTransaction* transaction = connection.BeginTransaction();
    connection.ExecuteDirect(QStringLiteral("DELETE FROM ITEMS"));
    const std::unique_ptr<TSQLCommand> insert = connection.Prepare(InsertText());
    // One parameter collection is reused for every row.
    const std::unique_ptr<TParams> params = MakeParams(kTypes);
    for (const QVariantList& values : rows)
        Execute(*insert, *params, values);
    connection.CommitFreeAndNil(transaction);
}

// One transaction: a prepared update per row, the insert when it reached none.
void MergeFloor(TSQLConnection& connection, const Rows& rows)
{
    TDBXTransaction* transaction = connection.BeginTransaction();
    const std::unique_ptr<TSQLCommand> update =
        connection.Prepare(QStringLiteral("UPDATE ITEMS SET NAME = ?, CODE = ?, QTY = ?, STOCK = ?, PRICE = ?, "
                                          "BORN = ?, NOTES = ? WHERE CLASS = ? AND ID = ?"));
    const std::unique_ptr<TSQLCommand> insert = connection.Prepare(InsertText());
    // The UPDATE sets columns 2 to 8 and then matches CLASS and ID, so the types and each row's
    // values are rotated the same way. For example, ('TITEM', '5', 'Item name 5', ...) becomes
    // ('Item name 5', ..., 'TITEM', '5').
    const std::unique_ptr<TParams> updateParams = MakeParams(kTypes.mid(2) + kTypes.mid(0, 2));
    const std::unique_ptr<TParams> insertParams = MakeParams(kTypes);
    for (const QVariantList& values : rows) {
        Execute(*update, *updateParams, values.mid(2) + values.mid(0, 2));
        // A row the update did not reach is inserted with the values in their original order.
        if (update->RowsAffected() <= 0)
            Execute(*insert, *insertParams, values);
    }
    connection.CommitFreeAndNil(transaction);
}

Times Measure(int count)
{
    // Each call builds a new database, so the two sizes do not share a table.
    test::TestDatabase database;
    // The EXECUTE BLOCK fills rows 1 to count on the server. Row 1000, for example, gets CODE
    // 'C23' (1000 mod 977), STOCK 8 (1000 mod 31), PRICE 1000/7 and a BORN date 1000 days after
    // the base date.
    database.Exec({QStringLiteral("CREATE TABLE ITEMS (CLASS VARCHAR(32) NOT NULL, ID VARCHAR(32) NOT NULL, "
                                  "NAME VARCHAR(60), CODE VARCHAR(20), QTY INTEGER, STOCK INTEGER, "
                                  "PRICE NUMERIC(15,4), BORN DATE, NOTES BLOB SUB_TYPE TEXT, "
                                  "CONSTRAINT PK_ITEMS PRIMARY KEY (CLASS, ID))"),
                   QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                  "INSERT INTO ITEMS VALUES ('TITEM', :I, 'Item name ' || :I, 'C' || MOD(:I, 977), "
                                  ":I, MOD(:I, 31), :I / 7.0, DATEADD(MOD(:I, 3000) DAY TO DATE '2000-01-01'), "
                                  "'Notes of item ' || :I); I = I + 1; END END")
                       .arg(count)});
    Times t{};
    TSQLConnection& connection = database.Connection();
    test::TempFolder dictionary;
    // A connection file with one alias, Bench, pointing at this database, written in a temporary
    // folder that the manager uses as its dictionary folder.
    dictionary.Write(QStringLiteral("dbxconnections.ini"),
                     QStringLiteral("[Bench]\r\nDriverName=Interbase\r\nDatabase=%1\r\nUser_Name=SYSDBA\r\n"
                                    "Password=x\r\n")
                         .arg(database.FileName())
                         .toUtf8());
    TAllTablesManager manager;
    // No dictionary connector is given to the manager.
    manager.SetDictionaryParams(dictionary.Path(), QStringLiteral("dbxconnections.ini"), nullptr);
    bool blobXml = false;
    bool alterTable = false;
    manager.OpenDB(QStringLiteral("Bench"), blobXml, alterTable, {});
    const QString packetFile = dictionary.File(QStringLiteral("ITEMS.xml"));
    // This first export also writes the packet file that both imports read. Its bytes are what the
    // export floor writes.
    manager.ExportToClientDataSet(QStringLiteral("ITEMS"), packetFile);  // the table in the cache
    const QByteArray packet = ReadFileBytes(packetFile);
    // The rows are read once here, so the import floors have input even before the export floor
    // runs.
    Rows rows = ReadRows(connection);
    // Each path beside its floor through the connection's own statements, in turn.
    t.Export = benchratio::Compare({[&] { manager.ExportToClientDataSet(QStringLiteral("ITEMS"), packetFile); }}, {[&] {
                                       rows = ReadRows(connection);
                                       WriteFileAtomic(dictionary.File(QStringLiteral("floor.xml")), packet);
                                   }});
    // Each import reads the same packet file. Its floor does the same database work with the rows
    // read into memory.
    t.Replace = benchratio::Compare({[&] { manager.ImportFromClientDataSet(packetFile, amReplace, nullptr, true); }},
                                    {[&] { ReplaceFloor(connection, rows); }});
    t.Merge = benchratio::Compare({[&] { manager.ImportFromClientDataSet(packetFile, amMerge, nullptr, true); }},
                                  {[&] { MergeFloor(connection, rows); }});
    // qFatal ends the program with the manager's log if any operation reported an error, so no
    // timing is printed for a failed run.
    if (manager.Errors() != 0)
        qFatal("%s", qPrintable(manager.GetLogResult()->Text()));
    return t;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The optional argument sets the larger size, and a tenth of it is the smaller one: 50000
    // gives 5,000 and 50,000 rows. A non-numeric argument converts to 0 for both sizes.
    const int largest = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const Times small = Measure(largest / 10);
    const Times large = Measure(largest);
    std::printf("%d and %d rows (best of %d runs, path and floor in turn)\n", largest / 10, largest, benchratio::kRuns);
    // Reports the larger run's Pair, then the ratio of its path times to those of the smaller run.
    const auto line = [&](const char* name, const benchratio::Pair& fewer, const benchratio::Pair& more) {
        benchratio::Report(name, more, "1.5x");
        std::printf("%-36s growth per 10x rows: cpu %5.2f wall %5.2f\n", "", more.Path.Cpu / fewer.Path.Cpu,
                    more.Path.Wall / fewer.Path.Wall);
    };
    line("export / query read + write", small.Export, large.Export);
    line("import amReplace / insert loop", small.Replace, large.Replace);
    line("import amMerge / update-insert", small.Merge, large.Merge);
    return 0;
}
