// The SQL console on an embedded database, each path beside a bare floor measured in the same run:
// "Esegui la query" of a SELECT of 100,000 rows into the results grid (painted offscreen) beside a
// query opened and walked; "Esegui Script" of 10,000 INSERT statements beside the same statements
// run in one loop through the connection's own statement object, in one transaction.

#include "Application.h"
#include "BenchRatio.h"
#include "CodeEditor.h"
#include "FDbManager.h"
#include "TestDatabase.h"
#include "VtDBXpress.h"
#include "db/Params.h"
#include "dbx/SqlDataSet.h"

#include <QCheckBox>
#include <QListWidget>

#include <cstdio>

using namespace corvix;

int main(int argc, char** argv)
{
    // Set before TApplication is built, so the form and the results grid start without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    // Optional row and statement counts. They go through atoi without clamping, and the defaults
    // are 100,000 and 10,000.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int statements = argc > 2 ? std::atoi(argv[2]) : 10000;

    // ITEMS holds the rows the query reads. LOADED is the target of the script, kept empty before
    // each run.
    test::TestDatabase db;
    TSQLConnection& setup = db.Connection();
    setup.ExecuteDirect(
        QStringLiteral("CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), "
                       "QTY INTEGER, PRICE NUMERIC(15, 4))"));
    setup.ExecuteDirect(QStringLiteral("CREATE TABLE LOADED (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40))"));
    {
        // All rows go in under one transaction through one prepared statement with three
        // positional parameters; PRICE is the constant 12.5 in the SQL text.
        TDBXTransaction* transaction = setup.BeginTransaction();
        TParams params;
        params.CreateParam(ftInteger, QStringLiteral("ID"), ptInput);
        params.CreateParam(ftString, QStringLiteral("NAME"), ptInput);
        params.CreateParam(ftInteger, QStringLiteral("QTY"), ptInput);
        const std::unique_ptr<TSQLCommand> insert =
            setup.Prepare(QStringLiteral("INSERT INTO ITEMS (ID, NAME, QTY, PRICE) VALUES (?, ?, ?, 12.5)"));
        for (int i = 0; i < rows; ++i) {
            // Items are set by position, in the order the parameters were created: ID, NAME, QTY.
            // QTY cycles from 0 to 96.
            params.Items(0)->SetValue(i);
            params.Items(1)->SetValue(QStringLiteral("Item %1").arg(i));
            params.Items(2)->SetValue(i % 97);
            insert->Execute(&params);
        }
        insert->Close();
        // Commits the transaction that holds every inserted row.
        setup.CommitFreeAndNil(transaction);
    }
    // The setup connection is closed before the form opens its own connection through the file
    // written next.
    setup.Close();
    // A connection file with the single alias Bench pointing at the test database file, placed in
    // the database's folder for the form to load.
    db.Folder().Write(QStringLiteral("dbxconnections.ini"),
                      QStringLiteral("[Bench]\nDriverName=Interbase\nDatabase=%1\nUser_Name=SYSDBA\nPassword=x\n")
                          .arg(db.FileName())
                          .toUtf8());

    TfmDbManager form;
    form.SetConnectionIniFileName(db.Folder().File(QStringLiteral("dbxconnections.ini")));
    // The details box is unchecked before connecting. Row 0 is the first alias, and the file
    // written above holds only Bench.
    form.cbShowDetails->setChecked(false);
    form.lbAlias->setCurrentRow(0);
    form.show();
    form.Connect();
    // The form's connection is also used by both floors and by the table emptying, so each path
    // and its floor work on the same connection.
    TVtSQLConnection* connection = form.SQLMetadata;
    const QString select = QStringLiteral("SELECT ID, NAME, QTY, PRICE FROM ITEMS");

    std::printf("SQL console: %d rows, %d statements\n", rows, statements);
    // The path sets the editor text and runs the query into the grid. processEvents then lets
    // pending events, such as the offscreen painting, run inside the timing.
    const benchratio::Pair query = benchratio::Compare({[&] {
                                                           form.QueryEditor->SetText(select);
                                                           form.ExecuteQuery();
                                                           QApplication::processEvents();
                                                       }},
                                                       {[&] {
                                                           // The floor opens the same SELECT on the form's
                                                           // connection and walks every row, reading ID as an
                                                           // integer and NAME as a string.
                                                           TSQLQuery walk;
                                                           walk.SetSQLConnection(connection);
                                                           walk.SetSQL(select);
                                                           walk.Open();
                                                           qint64 sum = 0;
                                                           for (walk.First(); !walk.Eof(); walk.Next())
                                                               sum += walk.Fields().Fields(0)->AsInteger() +
                                                                      walk.Fields().Fields(1)->AsString().size();
                                                           walk.Close();
                                                           // Uses the sum, so the reads have an effect; the
                                                           // test on a negative sum only makes that use.
                                                           if (sum < 0)
                                                               std::printf("!");
                                                       }});
    // The grid's query is closed only after both sides were measured.
    form.CloseQuery();
    benchratio::Report("Esegui la query (100,000 rows)", query, "1.5");

    // Each statement ends with ';' and uses %1 twice. For i = 3 that is: INSERT INTO LOADED (ID,
    // NAME) VALUES (3, 'Name 3');. Joined with newlines they form the script.
    QStringList inserts;
    for (int i = 0; i < statements; ++i)
        inserts << QStringLiteral("INSERT INTO LOADED (ID, NAME) VALUES (%1, 'Name %1');").arg(i);
    const QString script = inserts.join(u'\n');
    // LOADED has ID as its primary key, so it must be emptied before every run of either side, or
    // the same IDs would be inserted twice.
    const auto empty = [&] { connection->ExecuteDirect(QStringLiteral("DELETE FROM LOADED")); };
    // The script path runs the editor text and then commits. Its second function empties the table
    // and reloads the script into the editor.
    const benchratio::Pair run = benchratio::Compare({[&] {
                                                          form.ExecuteScript();
                                                          connection->Commit();
                                                      },
                                                      [&] {
                                                          empty();
                                                          form.QueryEditor->SetText(script);
                                                      }},
                                                     {[&] {
                                                          // The floor runs the same statements in one
                                                          // transaction. chopped(1) drops each one's trailing
                                                          // ';' before Prepare, so "... 'Name 3');" becomes
                                                          // "... 'Name 3')".
                                                          TDBXTransaction* transaction = connection->BeginTransaction();
                                                          for (const QString& statement : inserts) {
                                                              const std::unique_ptr<TSQLCommand> command =
                                                                  connection->Prepare(statement.chopped(1));
                                                              command->Execute(nullptr);
                                                              command->Close();
                                                          }
                                                          connection->CommitFreeAndNil(transaction);
                                                      },
                                                      empty});
    benchratio::Report("Esegui Script (10,000 INSERT)", run, "1.3");
    form.Disconnect();
    return 0;
}
