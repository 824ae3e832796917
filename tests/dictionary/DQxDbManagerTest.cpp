/*
 * Tests the dictionary database manager in two groups. The value tests need no database:
 * schema-name rules, the plain-table-name check, the class registry, option defaults and how the
 * CreateDB and upgrade overloads fill their options. The DbManagerTest tests work in a temporary
 * folder that holds a connection file and a test database opened through Open(). They cover
 * reading and writing the connection file, opening, reconnecting and the master-detail datasets,
 * written scripts and their terminators, table definitions, logging, guarded table operations, and
 * deleting or emptying dictionary tables with progress cancellation.
 */
#include "DbManagerFixture.h"
#include "VtDbxMetadata.h"
#include "WexgGlobal.h"

#include <QDir>

using namespace corvix;
using test::DbManagerTest;
using test::ErrorOf;

namespace {

// For MsSQL the user "sa" maps to "dbo" in any letter case, and any other user keeps its own name.
// Oracle and Firebird keep the user name, and NexusDB takes the Database value instead.
TEST(DbManagerValuesTest, SchemaNamesAndPlainTableNames)
{
    struct SchemaCase {
        TSQLType sqlType;
        const char* userName;
        const char* expected;
    };
    // In the NexusDB row the expected "Data" is the Database parameter, not the user "sa", which
    // tells the two sources apart.
    const SchemaCase schemas[] = {
        {TSQLMsSQL, "sa", "dbo"}, {TSQLMsSQL, "SA", "dbo"},           {TSQLMsSQL, "bob", "bob"},
        {TSQLOracle, "sa", "sa"}, {TSQLFirebird, "SYSDBA", "SYSDBA"}, {TSQLNexusDB, "sa", "Data"},
    };
    for (const SchemaCase& c : schemas) {
        // Each case starts from a new list, so only the two keys set here can affect the result.
        TStringList params;
        params.SetValues(QStringLiteral("User_Name"), QString::fromLatin1(c.userName));
        params.SetValues(QStringLiteral("Database"), QStringLiteral("Data"));
        EXPECT_EQ(DBManagerSchemaName(c.sqlType, params), QString::fromLatin1(c.expected)) << c.userName;
    }
    for (const char* name : {"CUSTOMERS", "rdb$relations", "T_1"})
        EXPECT_TRUE(IsPlainTableName(QString::fromLatin1(name))) << name;
    // Each rejected name covers a separate character class: empty, a semicolon with a second
    // statement, a space, double quotes, comment dashes and escaped bytes outside plain ASCII.
    for (const char* name : {"", "T; DROP TABLE X", "A B", "\"T\"", "T--", "T\xc3\xa0"})
        EXPECT_FALSE(IsPlainTableName(QString::fromUtf8(name))) << name;
}

TEST(DbManagerValuesTest, ClassRegistryAndAbstractOperations)
{
    // The registry starts empty. It is set back to nullptr at the end so that other tests again
    // find it empty.
    EXPECT_EQ(GetDBManagerClass(), nullptr);
    SetDBManagerClass(&TdmQxDBManager::staticMetaObject);
    EXPECT_EQ(GetDBManagerClass(), &TdmQxDBManager::staticMetaObject);
    SetDBManagerClass(nullptr);

    TdmQxDBManager manager;
    // FindComponent resolves the component by its name to the same object the accessor returns.
    EXPECT_EQ(manager.FindComponent(QStringLiteral("tbTabelle")), manager.tbTabelle());
    // The rows dataset runs on the metadata connection, not on a connection of its own.
    EXPECT_EQ(manager.tbDati()->Connection(), manager.SQLMetaData());
    // The base manager leaves IsDictTable and GetTablesCount abstract. ErrorOf reports the
    // exception as "class: message".
    EXPECT_EQ(ErrorOf([&] { manager.IsDictTable(QStringLiteral("T"), nullptr); }),
              QStringLiteral("EAbstractError: Abstract Error"));
    EXPECT_EQ(ErrorOf([&] { manager.GetTablesCount(); }), QStringLiteral("EAbstractError: Abstract Error"));
}

// The options start as a new structure window's choices: the [DBUpgrade] settings as a folder
// without a settings file gives them, statements run, tables rebuilt through a copy,
// multi-language data and XML blobs on, no data folder.
TEST(DbManagerValuesTest, OptionDefaultsAreTheWindowsFirstChoices)
{
    using WexgGlobal::ProgramSettings;
    // The lambda writes a saved settings value back into ProgramSettings, so loading defaults here
    // cannot change the settings other tests see.
    test::Override<WexgGlobal::TProgramSettings> kept{
        ProgramSettings, [](const WexgGlobal::TProgramSettings& s) { ProgramSettings() = s; }};
    test::TempFolder folder;
    // An empty result means the load from a folder without a settings file reported nothing and
    // left the built-in defaults.
    ASSERT_TRUE(WexgGlobal::LoadProgramSettings(folder.Path()).isEmpty());
    const WexgGlobal::TProgramSettings& settings = ProgramSettings();
    // The option defaults are compared with the loaded settings rather than with literals, so they
    // follow whatever the settings default to.
    const TDbBuildOptions options;
    EXPECT_EQ(options.ForPermaObjects, settings.PermaObjectSupport);
    EXPECT_EQ(options.UpdateViews, settings.DropCreateView);
    EXPECT_EQ(options.UpdateRelations, settings.DropCreateRelations);
    EXPECT_EQ(options.UpdateTriggers, settings.DropCreateTriggers);
    EXPECT_EQ(options.UpdateSP, settings.DropCreateStoredProc);
    EXPECT_EQ(options.ExecuteScriptSQL, settings.ExecScriptSQL);
    EXPECT_EQ(options.UpgradeMode, umTempTables);
    EXPECT_TRUE(options.ExecuteImmediate && options.Multilanguage && options.BlobStreamingXML);
    EXPECT_FALSE(options.ExecuteTablesToCopy || options.ExecuteTablesToReplace || options.ExecuteTablesTranslated);
    EXPECT_TRUE(options.SingleTable.isEmpty() && options.SingleModule.isEmpty() && !options.ProgressEvent);
}

// The form of CreateDB with one argument per option puts each argument in its own option, and
// the upgrade turns every step on whatever it is given.
TEST(DbManagerValuesTest, ArgumentFormsFillTheirOwnOptions)
{
    // The recorder overrides only the options form of CreateDB and stores what it gets. The
    // using-declaration keeps the many-argument overload called below visible; without it the
    // override would hide that overload.
    struct TRecorder : TdmQxDBManager {
        using TdmQxDBManager::CreateDB;
        TDbBuildOptions received;
        bool CreateDB(const TDbBuildOptions& options) override
        {
            received = options;
            return true;
        }
    } manager;
    using Flag = bool TDbBuildOptions::*;
    // The member pointers are listed in the order of the boolean arguments of the long CreateDB
    // form, so b[k] is expected to land in flags[k].
    const Flag flags[] = {&TDbBuildOptions::ForPermaObjects,
                          &TDbBuildOptions::Multilanguage,
                          &TDbBuildOptions::BlobStreamingXML,
                          &TDbBuildOptions::UpdateViews,
                          &TDbBuildOptions::UpdateSP,
                          &TDbBuildOptions::UpdateRelations,
                          &TDbBuildOptions::UpdateTriggers,
                          &TDbBuildOptions::ExecuteScriptSQL,
                          &TDbBuildOptions::ExecuteTablesToCopy,
                          &TDbBuildOptions::ExecuteTablesToReplace,
                          &TDbBuildOptions::ExecuteTablesTranslated,
                          &TDbBuildOptions::ExecuteImmediate};
    // Each pass turns on exactly one of the twelve arguments. For example, on = 3 must set only
    // UpdateViews, and any argument routed to the wrong option shows up as a mismatch at some k.
    for (int on = 0; on < 12; ++on) {
        bool b[12] = {};
        b[on] = true;
        manager.CreateDB(umAlterTable, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11],
                         QStringLiteral("T"), QStringLiteral("M"), {});
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ(manager.received.*flags[k], k == on) << "argument " << on << ", option " << k;
        EXPECT_EQ(manager.received.UpgradeMode, umAlterTable);
        EXPECT_EQ(manager.received.SingleTable, QStringLiteral("T"));
        EXPECT_EQ(manager.received.SingleModule, QStringLiteral("M"));
    }

    // Only the second flag is true, and of the three per-call options only Multilanguage comes out
    // on. Every update and execute step is turned on regardless of the arguments.
    manager.UpgradeDatabaseStructure(umTempTables, false, true, false, false, QStringLiteral("T"), {}, {});
    const TDbBuildOptions& upgrade = manager.received;
    EXPECT_FALSE(upgrade.ForPermaObjects || upgrade.BlobStreamingXML || upgrade.ExecuteImmediate);
    EXPECT_TRUE(upgrade.Multilanguage);
    for (Flag step :
         {&TDbBuildOptions::UpdateViews, &TDbBuildOptions::UpdateSP, &TDbBuildOptions::UpdateRelations,
          &TDbBuildOptions::UpdateTriggers, &TDbBuildOptions::ExecuteScriptSQL, &TDbBuildOptions::ExecuteTablesToCopy,
          &TDbBuildOptions::ExecuteTablesToReplace, &TDbBuildOptions::ExecuteTablesTranslated})
        EXPECT_TRUE(upgrade.*step);
    EXPECT_EQ(upgrade.SingleTable, QStringLiteral("T"));
}

TEST_F(DbManagerTest, DictionaryParamsAndConnectionFileWrites)
{
    // The fixture's folder is the dictionary folder, and every derived path gets a "/" separator
    // after it.
    EXPECT_EQ(manager.DictionaryDir(), folder.Path() + QStringLiteral("/"));
    EXPECT_EQ(manager.ConnectionIniFileName(), folder.Path() + QStringLiteral("/dbxconnections.ini"));
    EXPECT_EQ(DictionaryPathMacro(), folder.Path() + QStringLiteral("/"));
    EXPECT_EQ(manager.GetTablesToReplacePathDelim(), folder.Path() + QStringLiteral("/TablesToReplace/"));
    const QString elsewhere = folder.File(QStringLiteral("other/conn.ini"));
    // An explicit connection file path replaces the default name built from the dictionary folder.
    manager.SetDictionaryParams(folder.Path(), elsewhere, nullptr);
    EXPECT_EQ(manager.ConnectionIniFileName(), elsewhere);

    // A password the user wrote stays; one in the parameters is never written.
    WriteConnectionFile(QStringLiteral("[Test]\r\nPassword=kept\r\nRoleName=old\r\n"));
    TStringList params;
    params.SetValues(QStringLiteral("RoleName"), QStringLiteral("new"));
    params.SetValues(QStringLiteral("Password"), QStringLiteral("secret"));
    params.SetValues(QStringLiteral("UseAlterTable"), QStringLiteral("Yes"));
    // UpdateDictionaryParams merges into the section. Existing keys are updated and new ones
    // added, but the Password from the parameters is dropped and the one already in the file
    // stays.
    manager.UpdateDictionaryParams(QStringLiteral("Test"), folder.Path(), QStringLiteral("dbxconnections.ini"), params);
    // The folder and file name are passed explicitly above, so the file written is the one in the
    // dictionary folder, not "elsewhere".
    const TMemIniFile file(folder.File(QStringLiteral("dbxconnections.ini")));
    EXPECT_EQ(file.ReadSectionValues(QStringLiteral("Test")),
              (QStringList{QStringLiteral("Password=kept"), QStringLiteral("RoleName=new"),
                           QStringLiteral("UseAlterTable=Yes")}));
    // A check on the raw text also covers comments and other sections, not only the values of
    // [Test].
    EXPECT_FALSE(
        QString::fromUtf8(folder.Read(QStringLiteral("dbxconnections.ini"))).contains(QLatin1String("secret")));
}

TEST_F(DbManagerTest, ConnectionFileKeys)
{
    struct Case {
        const char* title;
        const char* section;  // the keys of [Test] beside the driver
        // The check gets the connection parameters after InitDBParams and the two flags it writes
        // back.
        std::function<void(const TStringList& params, bool blobXml, bool alterTable)> check;
    };
    const QString dictionary = folder.Path();
    const std::vector<Case> cases = {
        {"defaults", "",
         [](const TStringList& p, bool blobXml, bool alterTable) {
             // With no FetchAll key, the parameters get FetchAll=False.
             EXPECT_EQ(p.Values(QStringLiteral("FetchAll")), QStringLiteral("False"));
             EXPECT_FALSE(blobXml || alterTable);
         }},
        {"FetchAll other than True", "FetchAll=true\r\n",
         [](const TStringList& p, bool, bool) {
             EXPECT_EQ(p.Values(QStringLiteral("FetchAll")), QStringLiteral("False"));
         }},
        {"FetchAll True", "FetchAll=True\r\n",
         [](const TStringList& p, bool, bool) {
             EXPECT_EQ(p.Values(QStringLiteral("FetchAll")), QStringLiteral("True"));
         }},
        {"BlobStreamFormat and UseAlterTable ignore case", "BlobStreamFormat=SFxml\r\nUseAlterTable=yes\r\n",
         [](const TStringList&, bool blobXml, bool alterTable) { EXPECT_TRUE(blobXml && alterTable); }},
        {"other values", "BlobStreamFormat=sfBinary\r\nUseAlterTable=True\r\n",
         [](const TStringList&, bool blobXml, bool alterTable) { EXPECT_FALSE(blobXml || alterTable); }},
        {"{DictionaryPath}.. gets its separator", "Database={dictionarypath}..\\db\\x.fdb\r\n",
         [&](const TStringList& p, bool, bool) {
             EXPECT_EQ(p.Values(QStringLiteral("Database")), dictionary + QStringLiteral("/../db/x.fdb"));
         }},
        {"a path without macro stays", "Database=srv:C:\\db\\x.fdb\r\n",
         [](const TStringList& p, bool, bool) {
             EXPECT_EQ(p.Values(QStringLiteral("Database")), QStringLiteral("srv:C:\\db\\x.fdb"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // [Other] comes first so that a reader taking the first section, rather than the named
        // one, would fail.
        WriteConnectionFile(QStringLiteral("[Other]\r\nDriverName=Interbase\r\n[Test]\r\nDriverName=Interbase\r\n") +
                            QString::fromLatin1(c.section));
        // Both flags start true, so a case expecting false proves InitDBParams wrote them.
        bool blobXml = true;
        bool alterTable = true;
        manager.InitDBParams(QStringLiteral("Test"), blobXml, alterTable);
        c.check(manager.SQLMetaData()->Params(), blobXml, alterTable);
        // With no Password key, the login prompt is turned on. InitDBParams only prepares the
        // connection and never connects.
        EXPECT_TRUE(manager.SQLMetaData()->LoginPrompt());  // no Password key
        EXPECT_FALSE(manager.SQLMetaData()->Connected());
    }

    const QString fileName = manager.ConnectionIniFileName();
    bool blobXml = false;
    bool alterTable = false;
    // An unknown alias raises EIniFileException naming the alias and the full path of the
    // connection file.
    EXPECT_EQ(ErrorOf([&] { manager.InitDBParams(QStringLiteral("Missing"), blobXml, alterTable); }),
              QStringLiteral("EIniFileException: Alias Missing not found in the configuration file ") + fileName);
}

TEST_F(DbManagerTest, OpenDbThroughTheConnectionFileAndScriptSeparator)
{
    std::vector<TCallBackEvent> events;
    // Events are recorded in the order they fire, so the comparison below also checks their order.
    manager.OnCallBackEvent = [&events](TCallBackEvent event) { events.push_back(event); };
    Open();
    EXPECT_EQ(logins, 1);
    EXPECT_FALSE(manager.SQLMetaData()->LoginPrompt());
    EXPECT_TRUE(manager.SQLMetaData()->Connected());
    // The {DictionaryPath} macro in the fixture's connection file resolves to the test database
    // inside the temporary folder.
    EXPECT_EQ(manager.SQLMetaData()->Params().Values(QStringLiteral("Database")),
              folder.File(QStringLiteral("test.fdb")));
    // On Firebird the schema is the user name, here SYSDBA.
    EXPECT_EQ(manager.tbTabelle()->SchemaName(), QStringLiteral("SYSDBA"));
    // A long operation's reconnection asks no second login.
    manager.ReopenMetadata();
    EXPECT_EQ(logins, 1);

    Exec({QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20) DEFAULT 'x')"),
          QStringLiteral("CREATE TABLE U (ID INTEGER)")});
    // The metadata only sees the tables created above after a reopen. Opening the tables dataset
    // then fires the tables, columns and indices callbacks in that order.
    manager.ReopenMetadata();
    manager.tbTabelle()->Open();
    EXPECT_EQ(events,
              (std::vector<TCallBackEvent>{cbTabelleAfterOpen, cbCampiTabellaAfterOpen, cbIndiciTabellaAfterOpen}));
    // Moving to a table shows its columns, and its rows while they are shown: after a reconnect,
    // which closes them, too; not shown, they stay closed.
    manager.SetRowsShown(true);
    // Turning rows on opens them right away for the current table, T, the first row; the name is
    // quoted in the SELECT.
    EXPECT_EQ(manager.tbDati()->DataSet()->CommandText(), QStringLiteral("SELECT * FROM \"T\""));
    EXPECT_TRUE(manager.tbDati()->Active());
    manager.tbTabelle()->Last();
    EXPECT_EQ(manager.tbCampiTabella()->SchemaInfoObjectName(), QStringLiteral("U"));
    EXPECT_EQ(manager.tbDati()->DataSet()->CommandText(), QStringLiteral("SELECT * FROM \"U\""));
    EXPECT_TRUE(manager.tbDati()->Active());
    // A reconnect closes the rows. Reopening the tables moves back to T, and its rows open again
    // because they are still shown.
    manager.ReopenMetadata();
    EXPECT_FALSE(manager.tbDati()->Active());
    manager.tbTabelle()->Open();
    EXPECT_EQ(manager.tbDati()->DataSet()->CommandText(), QStringLiteral("SELECT * FROM \"T\""));
    EXPECT_TRUE(manager.tbDati()->Active());
    // Turning rows off closes them at once, and moving to another table leaves them closed.
    manager.SetRowsShown(false);
    EXPECT_FALSE(manager.tbDati()->Active());
    manager.tbTabelle()->Last();
    EXPECT_FALSE(manager.tbDati()->Active());

    // Each added statement is followed by a ";" line and an empty line.
    manager.AddScript(QStringLiteral("DROP TABLE T"));
    EXPECT_EQ(manager.GetSQLScript()->ToStringList(),
              (QStringList{QStringLiteral("DROP TABLE T"), QStringLiteral(";"), {}}));
    // The new file carries both a Password and its own separator. The second Open needs no login,
    // and the separator is taken from the file.
    WriteConnectionFile(
        QStringLiteral("[Test]\r\nDriverName=Interbase\r\nDatabase={DictionaryPath}/test.fdb\r\n"
                       "SQLScriptSeparator=GO\r\nPassword=p\r\n"));
    Open();
    EXPECT_EQ(logins, 1);  // a password in the file asks nothing
    EXPECT_EQ(manager.SQLScriptSeparator(), QStringLiteral("GO"));
}

TEST_F(DbManagerTest, OpenDbFailures)
{
    WriteConnectionFile(
        QStringLiteral("[Gone]\r\nDriverName=Interbase\r\nDatabase={DictionaryPath}/missing.fdb\r\n"
                       "[Ora]\r\nDriverName=Oracle\r\nDatabase=x\r\nPassword=p\r\n"));
    bool blobXml = false;
    bool alterTable = false;
    // A missing database file raises EDatabaseError, and the message names the file.
    const QString gone = ErrorOf([&] { manager.OpenDB(QStringLiteral("Gone"), blobXml, alterTable, {}); });
    EXPECT_TRUE(gone.startsWith(QLatin1String("EDatabaseError: ")) && gone.contains(QLatin1String("missing.fdb")))
        << gone.toStdString();
    // After the failed open the login prompt is off.
    EXPECT_FALSE(manager.SQLMetaData()->LoginPrompt());
    // An alias whose driver cannot be loaded fails with a message naming the driver.
    const QString oracle = ErrorOf([&] { manager.OpenDB(QStringLiteral("Ora"), blobXml, alterTable, {}); });
    EXPECT_TRUE(oracle.contains(QLatin1String("driver \"Oracle\" is not available"))) << oracle.toStdString();
}

TEST_F(DbManagerTest, WrittenScriptRunsInIsqlAndSplitsBack)
{
    Open();
    TVtSQLConnection* connection = manager.SQLMetaData();
    // The procedure body holds ";" inside a string literal, so the plain ";" cannot end it in the
    // script.
    const QString procedure = SqlCreateProcedure(
        connection, QStringLiteral("ADD_T"),
        QStringLiteral("(AID INTEGER)\r\nAS\r\nBEGIN\r\n  INSERT INTO T (ID, NAME) VALUES (:AID, 'a;b');\r\nEND"),
        false);
    // The body holds "^": its terminator is one it does not hold.
    const QString trigger = SqlCreateTrigger(
        connection, QStringLiteral("T_BI"), QStringLiteral("T"),
        QStringLiteral("ACTIVE BEFORE INSERT POSITION 0 AS\r\nBEGIN\r\n  NEW.NAME = UPPER(NEW.NAME) || '^';\r\nEND"),
        false);
    const QStringList statements = {QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(20))"), procedure,
                                    trigger, QStringLiteral("EXECUTE PROCEDURE ADD_T 1")};
    for (const QString& statement : statements)
        manager.AddScript(statement);
    const QStringList script = manager.GetSQLScript()->ToStringList();
    EXPECT_EQ(script.mid(3, 5),
              (QStringList{
                  QStringLiteral("SET TERM ^ ;"), procedure, QStringLiteral("^"), QStringLiteral("SET TERM ; ^"), {}}));
    // The trigger's body holds "^", so it gets "^^" as its terminator.
    EXPECT_TRUE(script.contains(QStringLiteral("SET TERM ^^ ;"))) << script.join(QLatin1Char('\n')).toStdString();

    TStringList split;
    // The script is split back with the manager's own separator, and each piece must be one of the
    // original statements.
    SplitSQLScript(manager.GetSQLScript()->Text(), manager.SQLScriptSeparator(), split);
    // The cut points are the statements' ends (the splitter lays the lines out its own way).
    const auto simplified = [](QStringList list) {
        for (QString& statement : list)
            statement = statement.simplified();
        return list;
    };
    EXPECT_EQ(simplified(split.ToStringList()), simplified(statements));

    // A fresh database makes isql run the whole script from the start, including the CREATE TABLE.
    const QString database = folder.File(QStringLiteral("script.fdb"));
    CreateFirebirdDatabase(database);
    // COMMIT makes the rows visible, and headings off leaves only the data in the output.
    folder.Write(
        QStringLiteral("script.sql"),
        (manager.GetSQLScript()->Text() + QStringLiteral("COMMIT;\r\nSET HEADING OFF;\r\nSELECT NAME FROM T;\r\n"))
            .toUtf8());
    const test::IsqlResult isql = test::RunIsql(database, folder.File(QStringLiteral("script.sql")));
    EXPECT_EQ(isql.ExitCode, 0) << isql.Errors.toStdString();
    // The procedure inserts 'a;b', and the trigger rewrites it as UPPER('a;b') || '^' = 'A;B^'.
    // That output shows both bodies ran whole through their terminators.
    EXPECT_TRUE(isql.Output.contains(QLatin1String("A;B^"))) << isql.Output.toStdString();
}

TEST_F(DbManagerTest, SqlTableDefinitionOfTableViewAndMissingName)
{
    Open();
    Exec({QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(20) DEFAULT 'x' NOT NULL, QTY INTEGER "
                         "DEFAULT 0, CONSTRAINT PK_T PRIMARY KEY (ID))"),
          QStringLiteral("CREATE INDEX IX_T_NAME ON T (NAME)"), QStringLiteral("CREATE VIEW V AS SELECT ID FROM T")});
    // The reopen lets the metadata see the table, index and view created above.
    manager.ReopenMetadata();

    // Both flags start true, so the false results below show GetSQLTableDef wrote them.
    bool isView = true;
    bool isSP = true;
    TStringList defaults;
    // The lowercase "t" still finds T. Defaults are collected into the given list.
    manager.GetSQLTableDef(QStringLiteral("t"), isView, isSP, &defaults);
    EXPECT_FALSE(isView || isSP);
    const TFieldDefs& defs = manager.VtSQLTable()->FieldDefs();
    ASSERT_EQ(defs.Count(), 3);
    EXPECT_EQ(defs[1]->Name, QStringLiteral("NAME"));
    EXPECT_TRUE(defs[1]->Required());
    EXPECT_FALSE(defs[2]->Required());
    // The two indexes are the primary key PK_T and IX_T_NAME.
    EXPECT_EQ(manager.VtSQLTable()->IndexDefs().Count(), 2);
    // There is one entry per field in field order, empty when no default: ID has none, NAME has
    // 'x' with its quotes, and QTY has 0.
    EXPECT_EQ(defaults.ToStringList(), (QStringList{{}, QStringLiteral("'x'"), QStringLiteral("0")}));
    EXPECT_FALSE(manager.tbTabelle()->Active());  // closed again

    manager.GetSQLTableDef(QStringLiteral("V"), isView, isSP, nullptr);
    EXPECT_TRUE(isView);
    EXPECT_EQ(manager.VtSQLTable()->FieldDefs().Count(), 1);

    // An unknown name clears both flags and leaves no fields or indexes, with no exception.
    manager.GetSQLTableDef(QStringLiteral("NONE"), isView, isSP, nullptr);
    EXPECT_FALSE(isView || isSP);
    EXPECT_EQ(manager.VtSQLTable()->FieldDefs().Count(), 0);
    EXPECT_EQ(manager.VtSQLTable()->IndexDefs().Count(), 0);
}

TEST_F(DbManagerTest, ReopenSeesTablesOfOtherAttachmentsAndEndsTheTransaction)
{
    Open();
    bool isView = false;
    bool isSP = false;
    manager.GetSQLTableDef(QStringLiteral("T2"), isView, isSP, nullptr);
    // T2 does not exist yet, so the definition is empty.
    EXPECT_EQ(manager.VtSQLTable()->FieldDefs().Count(), 0);
    manager.tbTabelle()->Open();
    // QPointer turns null when the transaction object is destroyed, which shows below that the
    // reopen ended it.
    QPointer<TDBXTransaction> open = manager.SQLMetaData()->BeginTransaction();

    // A second connection with its own attachment creates T2 outside the manager's connection.
    TSQLConnection other;
    other.SetDriverName(QStringLiteral("Interbase"));
    other.Params().SetValues(QStringLiteral("Database"), folder.File(QStringLiteral("test.fdb")));
    other.Params().SetValues(QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
    other.ExecuteDirect(QStringLiteral("CREATE TABLE T2 (ID INTEGER, NAME VARCHAR(10))"));
    // Reopen reconnects without a new login, closes the tables dataset and ends the open
    // transaction. Only then does the new table become visible.
    manager.ReopenMetadata();
    EXPECT_TRUE(manager.SQLMetaData()->Connected());
    EXPECT_FALSE(manager.tbTabelle()->Active());
    EXPECT_TRUE(open.isNull());
    EXPECT_FALSE(manager.SQLMetaData()->InTransaction());
    EXPECT_EQ(logins, 1);

    manager.GetSQLTableDef(QStringLiteral("T2"), isView, isSP, nullptr);
    EXPECT_EQ(manager.VtSQLTable()->FieldDefs().Count(), 2);
}

TEST_F(DbManagerTest, LogScriptAndUpgradeResult)
{
    manager.AppendMsg(QStringLiteral("plain"));
    // %s is filled from the list, and errors and warnings get their prefixes and their own
    // counters.
    manager.AppendErrorFmt(QStringLiteral("bad %s"), {QStringLiteral("T")});
    manager.AppendWarning(QStringLiteral("careful"));
    EXPECT_EQ(Log(), (QStringList{QStringLiteral("plain"), QStringLiteral("ERROR: bad T"),
                                  QStringLiteral("ATTENTION: careful")}));
    EXPECT_EQ(manager.Errors(), 1);
    EXPECT_EQ(manager.Warnings(), 1);

    struct Case {
        bool created;
        const char* logLine;
        bool expected;
    };
    // A build stopped by the progress callback logs nothing but fails.
    for (const Case& c : {Case{true, "", true}, Case{false, "", false}, Case{true, "a plain message", false}}) {
        // createResult and createLogLine set what the manager's CreateDB returns and logs. The
        // upgrade succeeds only when CreateDB succeeded and the log stayed empty; even a plain
        // message makes it fail.
        manager.createResult = c.created;
        manager.createLogLine = QString::fromLatin1(c.logLine);
        EXPECT_EQ(manager.UpgradeDatabaseStructure(umTempTables, true, false, false, true, {}, {}, {}), c.expected)
            << c.created << c.logLine;
        // The error logged above is not counted, because the upgrade resets the counters before
        // building.
        EXPECT_EQ(manager.Errors(), 0);  // cleared first
    }
}

TEST_F(DbManagerTest, PlainTableOperationsAndVersion)
{
    Open();
    Exec({QStringLiteral("CREATE TABLE T (ID INTEGER)"), QStringLiteral("CREATE TABLE CFG (VER VARCHAR(10))"),
          QStringLiteral("INSERT INTO T VALUES (1)")});
    // Each name fails the plain-name check, so both operations raise the same EDatabaseError
    // before any SQL runs.
    for (const char* name : {"T; DROP TABLE CFG", "T WHERE 1=0", "CFG --"}) {
        const QString error = ErrorOf([&] { manager.EmptySQLTable(QString::fromLatin1(name), true); });
        EXPECT_EQ(error, QStringLiteral("EDatabaseError: Name %1 contains invalid characters or spaces.")
                             .arg(QString::fromLatin1(name)));
        EXPECT_EQ(ErrorOf([&] { manager.DeleteSQLTable(QString::fromLatin1(name), true); }), error);
    }
    // The count is still 1, which shows none of the rejected names reached the database.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM T")), QStringLiteral("1"));

    // CFG has no row yet, so no version can be read.
    EXPECT_EQ(ErrorOf([&] { manager.GetDbVersion(QStringLiteral("CFG"), QStringLiteral("VER")); }),
              QStringLiteral("EDatabaseError: Database version not found!"));
    Exec({QStringLiteral("INSERT INTO CFG VALUES ('1.2')")});
    EXPECT_EQ(manager.GetDbVersion(QStringLiteral("CFG"), QStringLiteral("VER")), QStringLiteral("1.2"));

    // Scripted only: the rows stay.
    manager.EmptySQLTable(QStringLiteral("T"), false);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM T")), QStringLiteral("1"));
    EXPECT_EQ(manager.GetSQLScript()->Strings(0), QStringLiteral("DELETE FROM T"));
    manager.ClearSQLScript();
    manager.EmptySQLTable(QStringLiteral("T"), true);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM T")), QStringLiteral("0"));
    EXPECT_EQ(manager.GetSQLScript()->Strings(0), QStringLiteral("DELETE FROM T"));
    manager.ClearSQLScript();
    // The drop runs and is scripted, the tables dataset is active again afterwards, and T is gone
    // from RDB$RELATIONS.
    manager.DeleteSQLTable(QStringLiteral("T"), true);
    EXPECT_EQ(manager.GetSQLScript()->Strings(0), QStringLiteral("DROP TABLE T"));
    EXPECT_TRUE(manager.tbTabelle()->Active());
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T'")),
              QStringLiteral("0"));
}

// Three tables each hold one row, but only A and B are reported as dictionary tables, so FOREIGN_T
// shows which tables the operations leave alone.
class DeleteEmptyDbTest : public DbManagerTest {
protected:
    DeleteEmptyDbTest()
    {
        Open();
        Exec({QStringLiteral("CREATE TABLE A (ID INTEGER)"), QStringLiteral("CREATE TABLE B (ID INTEGER)"),
              QStringLiteral("CREATE TABLE FOREIGN_T (ID INTEGER)"), QStringLiteral("INSERT INTO A VALUES (1)"),
              QStringLiteral("INSERT INTO B VALUES (2)"), QStringLiteral("INSERT INTO FOREIGN_T VALUES (3)")});
        manager.dictTables = {QStringLiteral("A"), QStringLiteral("B")};
    }

    // Rows joins rows with ";" and columns with "|", as in "B;FOREIGN_T" and "0|0|1" below.
    QString Tables()
    {
        return Rows(
            QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
                           "ORDER BY 1"));
    }
    QString Counts()
    {
        return Rows(
            QStringLiteral("SELECT (SELECT COUNT(*) FROM A), (SELECT COUNT(*) FROM B), "
                           "(SELECT COUNT(*) FROM FOREIGN_T) FROM RDB$DATABASE"));
    }

    QStringList progress;
    // The default -1 never equals a list size, so no step is stopped.
    int stopAt = -1;  // the progress step that answers false
    TVtProgressEvent Progress()
    {
        // Each call logs the operation, and the call that brings the count to stopAt returns
        // false. For example, stopAt = 2 lets A through and stops at B.
        return [this](const QString& operation, int) {
            progress << operation;
            return progress.size() != stopAt;
        };
    }
};

TEST_F(DeleteEmptyDbTest, DeleteDropsDictionaryTablesAndRelationsOnce)
{
    // The progress lists all three tables, but only A and B are dropped and scripted. Each drop
    // step runs once, in the order shown.
    EXPECT_TRUE(manager.DeleteDB(true, true, true, true, Progress()));
    EXPECT_EQ(Tables(), QStringLiteral("FOREIGN_T"));
    EXPECT_EQ(manager.calls, (QStringList{QStringLiteral("drop procedures"), QStringLiteral("drop views"),
                                          QStringLiteral("drop sys procedures"), QStringLiteral("drop relations"),
                                          QStringLiteral("drop triggers")}));
    EXPECT_EQ(progress, (QStringList{QStringLiteral("Deletion of the table \"A\" in process ..."),
                                     QStringLiteral("Deletion of the table \"B\" in process ..."),
                                     QStringLiteral("Deletion of the table \"FOREIGN_T\" in process ...")}));
    EXPECT_EQ(manager.GetSQLScript()->ToStringList(), (QStringList{QStringLiteral("DROP TABLE A"),
                                                                   QStringLiteral(";"),
                                                                   {},
                                                                   QStringLiteral("DROP TABLE B"),
                                                                   QStringLiteral(";"),
                                                                   {}}));
}

TEST_F(DeleteEmptyDbTest, EmptyClearsDictionaryTablesAndRecreates)
{
    // Only A and B are cleared, and FOREIGN_T keeps its row. Relations and triggers are dropped
    // before the clearing and created again after it.
    EXPECT_TRUE(manager.EmptyDB(true, true, true, true, Progress()));
    EXPECT_EQ(Counts(), QStringLiteral("0|0|1"));
    EXPECT_EQ(manager.calls, (QStringList{QStringLiteral("drop relations"), QStringLiteral("drop triggers"),
                                          QStringLiteral("create relations"), QStringLiteral("create triggers")}));
    EXPECT_EQ(progress.first(), QStringLiteral("Clearing the table \"A\" in process ..."));
}

TEST_F(DeleteEmptyDbTest, CancelAndFailedStepsEndWithFalse)
{
    // With stopAt = 2, A is dropped before B's step answers false, and the run returns false.
    stopAt = 2;
    EXPECT_FALSE(manager.DeleteDB(true, false, false, true, Progress()));
    EXPECT_EQ(Tables(), QStringLiteral("B;FOREIGN_T"));  // A was dropped before the stop
    progress.clear();
    // With stopAt = 1, the first step already stops, so B keeps its row.
    stopAt = 1;
    EXPECT_FALSE(manager.EmptyDB(true, false, false, true, Progress()));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM B")), QStringLiteral("1"));

    // When the step after dropping relations fails, EmptyDB stops at once: nothing else is called
    // and nothing is recreated.
    manager.computeResult = false;
    manager.calls.clear();
    EXPECT_FALSE(manager.EmptyDB(true, true, true, true, Progress()));
    EXPECT_EQ(manager.calls, QStringList{QStringLiteral("drop relations")});
    // The detail datasets follow the tables dataset again.
    manager.tbTabelle()->Open();
    manager.tbTabelle()->Last();
    // After the failed run, moving to the last table still updates the columns dataset, so the
    // master-detail link was restored.
    EXPECT_EQ(manager.tbCampiTabella()->SchemaInfoObjectName(), QStringLiteral("FOREIGN_T"));
}

}  // namespace
