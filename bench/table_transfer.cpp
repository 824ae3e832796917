// The database manager's table export and imports (replace, merge) of a table of n rows on an
// embedded database, each beside a bare floor doing the same database work through QSqlQuery in
// the same run: prints each path's time, its ratio to the floor and its growth for ten times
// more rows.

#include "DQxDbManager.h"
#include "Files.h"
#include "TestDatabase.h"
#include "VtDBXpress.h"
#include "VtPathMacros.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>
#include <functional>

using namespace corvix;

namespace {

const char* const kColumns = "CLASS, ID, NAME, CODE, QTY, STOCK, PRICE, BORN, NOTES";

class TAllTablesManager : public TdmQxDBManager {
public:
    bool IsDictTable(const QString&, TDictTable*) override { return true; }
};

double Seconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

void Check(bool ok, const QSqlQuery& query)
{
    if (!ok)
        qFatal("%s", qPrintable(query.lastError().text()));
}

struct Times {
    double ExportFloor, Export, ReplaceFloor, Replace, MergeFloor, Merge;
};

// The rows as QSqlQuery reads them, each a list of values.
using Rows = QList<QVariantList>;

Rows ReadRows(QSqlDatabase& db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    Check(query.exec(QStringLiteral("SELECT %1 FROM ITEMS").arg(QLatin1String(kColumns))), query);
    Rows rows;
    while (query.next()) {
        QVariantList values;
        for (int i = 0; i < query.record().count(); ++i)
            values << query.value(i);
        rows << values;
    }
    return rows;
}

void Bind(QSqlQuery& query, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
}

Times Measure(int count)
{
    test::TestDatabase database;
    database.Exec({QStringLiteral("CREATE TABLE ITEMS (CLASS VARCHAR(32) NOT NULL, ID VARCHAR(32) NOT NULL, "
                                  "NAME VARCHAR(60), CODE VARCHAR(20), QTY INTEGER, STOCK INTEGER, "
                                  "PRICE NUMERIC(15,4), BORN DATE, NOTES BLOB SUB_TYPE TEXT, "
                                  "CONSTRAINT PK_ITEMS PRIMARY KEY (CLASS, ID))"),
                   QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                  "INSERT INTO ITEMS VALUES ('TITEM', :I, 'Item name ' || :I, 'C' || MOD(:I, 977), "
                                  ":I, MOD(:I, 31), :I / 7.0, DATEADD(MOD(:I, 3000) DAY TO DATE '2000-01-01'), "
                                  "'Notes of item ' || :I); I = I + 1; END END")
                       .arg(count)});
    database.Connection().Close();
    test::TempFolder dictionary;
    dictionary.Write(QStringLiteral("dbxconnections.ini"),
                     QStringLiteral("[Bench]\r\nDriverName=Interbase\r\nDatabase=%1\r\nUser_Name=SYSDBA\r\n"
                                    "Password=x\r\n")
                         .arg(database.FileName())
                         .toUtf8());
    TAllTablesManager manager;
    manager.SetDictionaryParams(dictionary.Path(), QStringLiteral("dbxconnections.ini"), nullptr);
    bool blobXml = false;
    bool alterTable = false;
    manager.OpenDB(QStringLiteral("Bench"), blobXml, alterTable, {});

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("floor"));
    db.setDatabaseName(database.FileName());
    db.setUserName(QStringLiteral("SYSDBA"));
    if (!db.open())
        qFatal("%s", qPrintable(db.lastError().text()));

    const QString packetFile = dictionary.File(QStringLiteral("ITEMS.xml"));
    ReadRows(db);  // both paths start with the table in the cache
    Times t{};
    t.Export = Seconds([&] { manager.ExportToClientDataSet(QStringLiteral("ITEMS"), packetFile); });
    const QByteArray packet = ReadFileBytes(packetFile);
    Rows rows;
    t.ExportFloor = Seconds([&] {
        rows = ReadRows(db);
        WriteFileAtomic(dictionary.File(QStringLiteral("floor.xml")), packet);
    });

    const QString placeholders = QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?");
    t.ReplaceFloor = Seconds([&] {
        db.transaction();
        QSqlQuery query(db);
        Check(query.exec(QStringLiteral("DELETE FROM ITEMS")), query);
        Check(query.prepare(
                  QStringLiteral("INSERT INTO ITEMS (%1) VALUES (%2)").arg(QLatin1String(kColumns), placeholders)),
              query);
        for (const QVariantList& values : rows) {
            Bind(query, values);
            Check(query.exec(), query);
        }
        db.commit();
    });
    t.Replace = Seconds([&] { manager.ImportFromClientDataSet(packetFile, amReplace, nullptr, true); });

    t.MergeFloor = Seconds([&] {
        db.transaction();
        QSqlQuery update(db);
        QSqlQuery insert(db);
        Check(update.prepare(QStringLiteral("UPDATE ITEMS SET NAME = ?, CODE = ?, QTY = ?, STOCK = ?, PRICE = ?, "
                                            "BORN = ?, NOTES = ? WHERE CLASS = ? AND ID = ?")),
              update);
        Check(insert.prepare(
                  QStringLiteral("INSERT INTO ITEMS (%1) VALUES (%2)").arg(QLatin1String(kColumns), placeholders)),
              insert);
        for (const QVariantList& values : rows) {
            Bind(update, values.mid(2) + values.mid(0, 2));
            Check(update.exec(), update);
            if (update.numRowsAffected() <= 0) {
                Bind(insert, values);
                Check(insert.exec(), insert);
            }
        }
        db.commit();
    });
    t.Merge = Seconds([&] { manager.ImportFromClientDataSet(packetFile, amMerge, nullptr, true); });
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("floor"));
    if (manager.Errors() != 0)
        qFatal("%s", qPrintable(manager.GetLogResult()->Text()));
    return t;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int largest = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const Times small = Measure(largest / 10);
    const Times large = Measure(largest);
    std::printf("%-40s %10s %10s %8s %12s\n", "path (largest table)", "floor s", "seconds", "x floor",
                "x per 10x rows");
    auto line = [&](const char* name, double smallTime, double largeTime, double floorTime) {
        std::printf("%-40s %10.3f %10.3f %8.2f %12.2f\n", name, floorTime, largeTime, largeTime / floorTime,
                    largeTime / smallTime);
    };
    line("export (floor: query read + write)", small.Export, large.Export, large.ExportFloor);
    line("import amReplace (floor: insert loop)", small.Replace, large.Replace, large.ReplaceFloor);
    line("import amMerge (floor: update-insert)", small.Merge, large.Merge, large.MergeFloor);
    return 0;
}
