/*
 * Tests TSQLConnection on a Firebird database file set up by TestDatabase, or on parameters alone
 * when a test needs no database. They cover where parameters come from (a section of a connection
 * file, read at once or at connect time), which drivers refuse to open, what error texts contain,
 * and creating a database file. They also cover explicit transactions, the login hook, closing
 * when the last dataset closes, datasets detached when their connection is freed, and what
 * Reconnect ends and keeps. The last tests run raw TSQLCommand objects from Prepare to show which
 * committed rows each execution sees and that unrun statements hold no transaction.
 */
#include "TestDatabase.h"
#include "dbx/FirebirdDatabase.h"
#include "dbx/SqlDataSet.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <string_view>

using namespace corvix;
using test::TestDatabase;

namespace {

// Section names match regardless of case: "main" finds [Main]. The [Other] section before it must
// not leak its DriverName.
TEST(SqlConnectionTest, ParametersComeFromTheConnectionFileSection)
{
    test::TempFolder folder;
    folder.Write(QStringLiteral("dbxconnections.ini"),
                 "[Other]\r\nDriverName=MSSQL\r\n\r\n[Main]\r\nDriverName=Interbase\r\nDatabase=x.fdb\r\n"
                 "User_Name=SYSDBA\r\n");
    TSQLConnection connection;
    connection.SetConnectionName(QStringLiteral("main"));
    connection.LoadParamsFromIniFile(folder.File(QStringLiteral("dbxconnections.ini")));
    EXPECT_TRUE(connection.ParamsLoaded());
    EXPECT_EQ(connection.DriverName(), "Interbase");
    EXPECT_EQ(connection.Params().Values(QStringLiteral("Database")), "x.fdb");
    // Setting a different driver name empties the loaded parameters.
    connection.SetDriverName(QStringLiteral("MSSQL"));
    EXPECT_EQ(connection.Params().Count(), 0);

    // A name with no section in the file raises nothing and loads no parameters.
    connection.SetConnectionName(QStringLiteral("Missing"));
    connection.LoadParamsFromIniFile(folder.File(QStringLiteral("dbxconnections.ini")));
    EXPECT_EQ(connection.Params().Count(), 0);
}

// With LoadParamsOnConnect set, Open itself reads the section named by the connection name from
// the connection file.
TEST(SqlConnectionTest, LoadParamsOnConnectOpensTheEmbeddedDatabase)
{
    TestDatabase db;
    db.Folder().Write(
        QStringLiteral("dbxconnections.ini"),
        ("[Dict]\r\nDriverName=UIB FireBird20\r\nDatabase=" + db.FileName() + "\r\nUser_Name=SYSDBA\r\n").toUtf8());
    TSQLConnection connection;
    connection.SetConnectionName(QStringLiteral("Dict"));
    connection.SetConnectionFileName(db.Folder().File(QStringLiteral("dbxconnections.ini")));
    connection.SetLoadParamsOnConnect(true);
    QStringList events;
    // The handlers record the order of events; no BeforeDisconnect is set, so closing adds only
    // one entry.
    connection.BeforeConnect = [&](TSQLConnection*) { events << "before"; };
    connection.AfterConnect = [&](TSQLConnection*) { events << "after"; };
    connection.AfterDisconnect = [&](TSQLConnection*) { events << "disconnected"; };
    connection.Open();
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(connection.DriverName(), "UIB FireBird20");
    connection.Close();
    // Each handler fires exactly once, in connect-then-disconnect order.
    EXPECT_EQ(events, QStringList({"before", "after", "disconnected"}));
}

TEST(SqlConnectionTest, DriversThatCannotRunHereRaiseNamingTheSystem)
{
    // For each of the three driver names, Open raises EDatabaseError saying the driver is not
    // available here.
    for (const char* driver : {"DevartOracle", "NexusDB1", "Unknown"}) {
        TSQLConnection connection;
        connection.SetDriverName(QString::fromLatin1(driver));
        const QString error = test::ErrorOf([&] { connection.Open(); });
        EXPECT_TRUE(error.startsWith("EDatabaseError: ")) << error.toStdString();
        EXPECT_TRUE(error.contains("not available")) << error.toStdString();
    }
    TSQLConnection oracle;
    oracle.SetDriverName(QStringLiteral("DevartOracle"));
    // For a driver that is known but cannot run here, the message also names the system it is for.
    EXPECT_TRUE(test::ErrorOf([&] { oracle.Open(); }).contains("Oracle"));
}

TEST(SqlConnectionTest, WrongDatabaseRaisesWithoutShowingThePassword)
{
    test::TempFolder folder;
    test::PrepareFirebirdEnvironment();
    TSQLConnection connection;
    connection.SetDriverName(QStringLiteral("Interbase"));
    // The folder is empty, so the database named here does not exist and Open must fail.
    connection.Params().SetValues(QStringLiteral("Database"), folder.File(QStringLiteral("missing.fdb")));
    connection.Params().SetValues(QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
    connection.Params().SetValues(QStringLiteral("Password"), QStringLiteral("s3cr3t-word"));
    const QString error = test::ErrorOf([&] { connection.Open(); });
    EXPECT_TRUE(error.startsWith("EDatabaseError: ")) << error.toStdString();
    // The error text must not carry the value of the Password parameter.
    EXPECT_FALSE(error.contains("s3cr3t-word"));
    EXPECT_FALSE(connection.Connected());
}

TEST(SqlConnectionTest, CreateDatabaseRefusesAnExistingFile)
{
    TestDatabase db;
    EXPECT_TRUE(QFile::exists(db.FileName()));
    // The file exists because TestDatabase made it, so creating it again is refused.
    EXPECT_TRUE(
        test::ErrorOf([&] { CreateFirebirdDatabase(db.FileName()); }).startsWith("EDatabaseError: Cannot create"));
    // A name holding a quote stays one file name.
    const QString quoted = db.Folder().File(QStringLiteral("o'brien.fdb"));
    CreateFirebirdDatabase(quoted);
    EXPECT_TRUE(QFile::exists(quoted));
    // x.fdb is a new name, so this refusal comes from the fourth argument, which has an extra word
    // after UTF8, and not from an existing file.
    EXPECT_THROW(CreateFirebirdDatabase(db.Folder().File(QStringLiteral("x.fdb")), {}, {}, QStringLiteral("UTF8 x")),
                 EDatabaseError);
}

TEST(SqlConnectionTest, TransactionsCommitAndRollBack)
{
    TestDatabase db;
    TSQLConnection& connection = db.Connection();
    TDBXTransaction* none = nullptr;
    // A closed connection refuses to begin a transaction with this exact text.
    EXPECT_EQ(test::ErrorOf([&] { connection.BeginTransaction(); }),
              "EDatabaseError: Cannot perform this operation on a closed connection");
    // Rolling back a null transaction pointer does nothing and raises nothing.
    connection.RollbackFreeAndNil(none);
    db.Exec({"CREATE TABLE T (A INTEGER)"});
    // Exec leaves no transaction open behind it.
    EXPECT_FALSE(connection.InTransaction());

    TDBXTransaction* transaction = connection.BeginTransaction();
    EXPECT_TRUE(connection.InTransaction());
    // Only one explicit transaction may be open at a time; a second begin raises.
    EXPECT_THROW(connection.BeginTransaction(), EDatabaseError);
    EXPECT_EQ(connection.ExecuteDirect(QStringLiteral("INSERT INTO T VALUES (1)")), 1);
    // Rolls back the insert of 1, frees the transaction and sets the pointer to null.
    connection.RollbackFreeAndNil(transaction);
    EXPECT_EQ(transaction, nullptr);
    EXPECT_FALSE(connection.InTransaction());

    transaction = connection.BeginTransaction();
    TParams params;
    params.CreateParam(ftInteger, QStringLiteral("A"), ptInput)->SetValue(2);
    // Execute binds params by name and returns the rows changed.
    EXPECT_EQ(connection.Execute(QStringLiteral("INSERT INTO T VALUES (:A)"), &params), 1);
    connection.CommitFreeAndNil(transaction);

    TSQLQuery query;
    query.SetSQLConnection(&connection);
    query.SetSQL(QStringLiteral("SELECT A FROM T"));
    query.Open();
    // Only the committed 2 is left, which proves the 1 was rolled back.
    EXPECT_EQ(query.RecordCount(), 1);
    EXPECT_EQ(query.FieldByName(QStringLiteral("A"))->AsInteger(), 2);

    // Closing the connection closes its datasets and rolls back what is open.
    QPointer<TDBXTransaction> open = connection.BeginTransaction();
    connection.ExecuteDirect(QStringLiteral("DELETE FROM T"));
    // The open DELETE is rolled back; the count of 1 after Open shows the row survived, and Open
    // connects again.
    connection.Close();
    EXPECT_FALSE(query.Active());
    EXPECT_TRUE(open.isNull());
    EXPECT_FALSE(connection.InTransaction());
    query.Open();
    EXPECT_EQ(query.RecordCount(), 1);
}

TEST(SqlConnectionTest, LoginHookGivesTheUser)
{
    TestDatabase db;
    TSQLConnection& connection = db.Connection();
    // With an empty user name and LoginPrompt set, Open calls OnLogin with the login values.
    connection.Params().SetValues(QStringLiteral("User_Name"), QString());
    connection.SetLoginPrompt(true);
    // Abort raises EAbort from inside the hook; Open passes it on and leaves the connection
    // closed.
    connection.OnLogin = [](TSQLConnection*, TStrings&) { Abort(); };
    EXPECT_THROW(connection.Open(), EAbort);
    EXPECT_FALSE(connection.Connected());
    QString asked;
    // The hook sees the empty user name and password, giving "|", and the user name it writes is
    // the one the connection logs in with.
    connection.OnLogin = [&](TSQLConnection*, TStrings& login) {
        asked = login.Values(QStringLiteral("User_Name")) + "|" + login.Values(QStringLiteral("Password"));
        login.SetValues(QStringLiteral("User_Name"), QStringLiteral("ALICE"));
    };
    connection.Open();
    EXPECT_EQ(asked, "|");
    TSQLQuery query;
    query.SetSQLConnection(&connection);
    // The user name must come back from the server as the hook wrote it; TRIM keeps any padding
    // out of the comparison.
    query.SetSQL(QStringLiteral("SELECT TRIM(CURRENT_USER) U FROM RDB$DATABASE"));
    query.Open();
    EXPECT_EQ(query.Fields()[0]->AsString(), "ALICE");
}

TEST(SqlConnectionTest, WithoutKeepConnectionTheLastDataSetClosesIt)
{
    TestDatabase db;
    TSQLConnection& connection = db.Connection();
    // Without KeepConnection, closing the last dataset on the connection disconnects it.
    connection.SetKeepConnection(false);
    TSQLQuery query;
    query.SetSQLConnection(&connection);
    query.SetSQL(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    query.Open();
    EXPECT_TRUE(connection.Connected());
    query.Close();
    EXPECT_FALSE(connection.Connected());
}

}  // namespace

namespace {

TEST(SqlConnectionTest, FreeingTheConnectionDetachesItsDataSets)
{
    TestDatabase db;
    auto connection = std::make_unique<TSQLConnection>();
    connection->SetDriverName(QStringLiteral("Interbase"));
    // The parameters are copied from the fixture's connection, so this one opens the same
    // database.
    connection->Params().Assign(&db.Connection().Params());
    TSQLQuery first;
    TSQLQuery second;
    for (TSQLQuery* query : {&first, &second}) {
        query->SetSQLConnection(connection.get());
        query->SetSQL(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
        query->Open();
    }
    // Freeing the connection closes its open datasets and clears their SQLConnection, so neither
    // query holds a pointer to the freed object.
    connection.reset();
    EXPECT_FALSE(first.Active());
    EXPECT_EQ(first.SQLConnection(), nullptr);
    EXPECT_EQ(second.SQLConnection(), nullptr);
}

}  // namespace

namespace {

// CURRENT_CONNECTION is the server's id for the attachment. Comparing it before and after
// Reconnect shows whether the same attachment was kept.
QString AttachmentId(TSQLConnection& connection)
{
    const std::unique_ptr<TSQLCommand> command =
        connection.Prepare(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"));
    // A null params pointer runs the statement without parameters; Next moves to its one row.
    command->Execute(nullptr);
    command->Next();
    const QString id = command->Value(0).toString();
    // The command is closed before being freed by the unique_ptr.
    command->Close();
    return id;
}

TEST(SqlConnectionTest, ReconnectEndsTheSessionButKeepsTheAttachment)
{
    // The handlers' list outlives the database: closing it at the end still reports.
    QStringList events;
    // events is declared before db, so it is destroyed after the database; the handlers that
    // capture it by reference fire when the database closes the connection at the end.
    TestDatabase db;
    TSQLConnection& connection = db.Connection();
    connection.BeforeConnect = [&](TSQLConnection*) { events << QStringLiteral("before connect"); };
    connection.AfterConnect = [&](TSQLConnection*) { events << QStringLiteral("after connect"); };
    connection.BeforeDisconnect = [&](TSQLConnection*) { events << QStringLiteral("before disconnect"); };
    connection.AfterDisconnect = [&](TSQLConnection*) { events << QStringLiteral("after disconnect"); };
    connection.SetLoginPrompt(true);
    int logins = 0;
    connection.OnLogin = [&](TSQLConnection*, TStrings&) { ++logins; };

    connection.Reconnect();  // closed: opens
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(events, (QStringList{QStringLiteral("before connect"), QStringLiteral("after connect")}));
    db.Exec({"CREATE TABLE T (A INTEGER)"});
    // The attachment id is taken before Reconnect for comparison.
    const QString attachment = AttachmentId(connection);

    // An open query and an explicit transaction holding an uncommitted insert are what Reconnect
    // must end.
    TSQLQuery query;
    query.SetSQLConnection(&connection);
    query.SetSQL(QStringLiteral("SELECT A FROM T"));
    query.Open();
    QPointer<TDBXTransaction> open = connection.BeginTransaction();
    connection.ExecuteDirect(QStringLiteral("INSERT INTO T VALUES (1)"));
    events.clear();

    // Reconnect on an open connection fires the full disconnect and connect sequence.
    connection.Reconnect();
    EXPECT_EQ(events, (QStringList{QStringLiteral("before disconnect"), QStringLiteral("after disconnect"),
                                   QStringLiteral("before connect"), QStringLiteral("after connect")}));
    EXPECT_TRUE(connection.Connected());
    // The login hook runs only for the first open; Reconnect does not ask again.
    EXPECT_EQ(logins, 1);
    EXPECT_FALSE(query.Active());
    EXPECT_TRUE(open.isNull());
    EXPECT_FALSE(connection.InTransaction());
    // Same attachment id: the session is ended without detaching from the database.
    EXPECT_EQ(AttachmentId(connection), attachment);

    // Committed by another attachment: seen by the next statement.
    TSQLConnection other;
    other.SetDriverName(QStringLiteral("Interbase"));
    other.Params().Assign(&connection.Params());
    other.ExecuteDirect(QStringLiteral("CREATE TABLE U (B INTEGER)"));
    other.ExecuteDirect(QStringLiteral("INSERT INTO U VALUES (2)"));
    connection.Reconnect();
    // COUNT of T is 0 because the insert from the ended transaction was rolled back, and B is 2
    // because the other attachment's commit is visible.
    query.SetSQL(QStringLiteral("SELECT (SELECT COUNT(*) FROM T), B FROM U"));
    query.Open();
    EXPECT_EQ(query.Fields()[0]->AsInteger(), 0);
    EXPECT_EQ(query.Fields()[1]->AsInteger(), 2);
}

// A statement prepared outside a transaction may run its first execution in the transaction it
// was prepared in, yet each execution sees what was committed before it: by another attachment,
// by the connection's own transaction, or uncommitted in the connection's open transaction. A
// statement closed or freed unrun leaves no transaction behind.
TEST(SqlConnectionTest, AStatementSeesWhatWasCommittedBeforeItRuns)
{
    TestDatabase db;
    TSQLConnection& connection = db.Connection();
    db.Exec({"CREATE TABLE T (A INTEGER)", "INSERT INTO T VALUES (1)"});
    TSQLConnection other;
    other.SetDriverName(QStringLiteral("Interbase"));
    other.Params().Assign(&connection.Params());
    // Runs a command and returns its first value, or -1 when it yields no row, then closes it.
    const auto count = [](TSQLCommand& command) {
        command.Execute(nullptr);
        const int rows = command.Next() ? command.Value(0).toInt() : -1;
        command.Close();
        return rows;
    };
    const auto insert = [](TSQLConnection& on) { on.ExecuteDirect(QStringLiteral("INSERT INTO T VALUES (9)")); };
    struct Case {
        const char* name;
        std::function<void()> between;
    };
    TDBXTransaction* open = nullptr;
    // Each case runs between preparing a statement and its first execution; every case except
    // "nothing" adds one row in its own way.
    const Case cases[] = {
        {"nothing", [] {}},
        {"another attachment commits", [&] { insert(other); }},
        {"the connection commits",
         [&] {
             TDBXTransaction* transaction = connection.BeginTransaction();
             insert(connection);
             connection.CommitFreeAndNil(transaction);
         }},
        {"the connection's transaction is open",
         [&] {
             open = connection.BeginTransaction();
             insert(connection);
         }},
    };
    for (const Case& c : cases) {
        // Counts with a fresh statement freed at the end of this line; the command below is
        // prepared before the case's change.
        const int before = count(*connection.Prepare(QStringLiteral("SELECT COUNT(*) FROM T")));
        const std::unique_ptr<TSQLCommand> command = connection.Prepare(QStringLiteral("SELECT COUNT(*) FROM T"));
        c.between();
        // For example, if before is 5, every case but "nothing" expects 6 from the first
        // execution.
        const int expected = c.name == std::string_view("nothing") ? before : before + 1;
        EXPECT_EQ(count(*command), expected) << c.name;
        // Run again after another attachment's commit, it sees that too.
        if (open)
            connection.RollbackFreeAndNil(open);
        insert(other);
        // The same command run again must agree with a freshly prepared one after the other
        // attachment's commit.
        EXPECT_EQ(count(*command), count(*connection.Prepare(QStringLiteral("SELECT COUNT(*) FROM T")))) << c.name;
    }

    const QString transactions =
        QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");
    const std::unique_ptr<TSQLCommand> closed = connection.Prepare(QStringLiteral("SELECT A FROM T"));
    // One statement is closed unrun, and the next line's is freed unrun at once by reset.
    closed->Close();
    connection.Prepare(QStringLiteral("SELECT A FROM T")).reset();
    // A count of 1 leaves no transaction in this attachment beside the one the count itself runs
    // in.
    EXPECT_EQ(count(*connection.Prepare(transactions)), 1);

    // A query prepared to be run later holds no transaction until it runs.
    TSQLQuery query;
    query.SetSQLConnection(&connection);
    query.SetSQL(QStringLiteral("SELECT COUNT(*) FROM T"));
    // Prepare alone must not start a transaction; the count stays 1.
    query.Prepare();
    EXPECT_EQ(count(*connection.Prepare(transactions)), 1);
    insert(other);
    query.Open();
    // The insert committed after Prepare must be counted when the query opens.
    EXPECT_EQ(query.Fields()[0]->AsInteger(), count(*connection.Prepare(QStringLiteral("SELECT COUNT(*) FROM T"))));
}

}  // namespace
