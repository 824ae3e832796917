// Whole dictionary folders (the sample and generated ones) built into real embedded Firebird
// databases, verified and upgraded, with isql-fb as the outside judge of what was built and of
// the script a build writes.
#include "DDBStructure.h"
#include "DbManagerFixture.h"
#include "DictionaryFolder.h"
#include "DictionaryGenerator.h"
#include "DictionaryTestRepository.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>

#include <atomic>
#include <csignal>
#include <optional>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Where a child's run dies (see KillAt): once the statement of that number has started, at the
// next page write of the thread that runs it, or at that thread's next commit; none while no
// statement is set.
std::atomic<quint64> killAfterStatement{0};
std::atomic<pid_t> killThread{0};
std::atomic<bool> killAtCommit{false};

// The type a database page of the engine's files holds in its first byte: a transaction inventory
// page, written at each commit once every other page of the transaction is.
constexpr unsigned char kTransactionInventoryPage = 3;

}  // namespace

// Every page write of the database engine of this program passes here (the test's link exports
// the name): a run dies before its statement's work reaches the file, or as its commit is about
// to be recorded with every page it changed written, the same every time, as no clock could kill
// it. Writes of the engine's own threads do not count.
extern "C" ssize_t pwrite64(int file, const void* buffer, size_t size, off_t offset)
{
    if (killAfterStatement.load() > 0 && gettid() == killThread.load() &&
        corvix::StatementsRun() >= killAfterStatement.load() &&
        (!killAtCommit.load() || (size > 0 && *static_cast<const unsigned char*>(buffer) == kTransactionInventoryPage)))
        std::raise(SIGKILL);
    return syscall(SYS_pwrite64, file, buffer, size, offset);
}

using namespace corvix;
using test::QueryRows;

namespace {

void CopyFolder(const QString& from, const QString& to)
{
    const QDir source(from);
    for (QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(source.relativeFilePath(path));
        QDir().mkpath(QFileInfo(target).path());
        ASSERT_TRUE(QFile::copy(path, target)) << target.toStdString();
    }
}

// The names isql-fb shows for "SHOW TABLES", sorted.
QStringList IsqlTables(const QString& output)
{
    QStringList names = output.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    names.sort();
    return names;
}

class EndToEndTest : public dicttest::DictionaryTest {
protected:
    EndToEndTest()
    {
        CopyFolder(QStringLiteral(CORVIX_SOURCE_DIR "/Templates"), folder.File(QStringLiteral("Templates")));
    }

    // The sample folder with its own connection file, whose database is created empty, and a
    // second connection "Script" to another new database.
    void UseSample()
    {
        CopyFolder(QStringLiteral(CORVIX_SOURCE_DIR "/samples"), folder.Path());
        buildConnection = QStringLiteral("OrderAndStock");
        CreateDatabases(QStringLiteral("OrderAndStock.fdb"));
    }

    // A generated folder of that many classes, shaped for a build.
    void UseGenerated(int classes)
    {
        test::DictionaryShape shape;
        shape.Classes = classes;
        shape.Fields = 24;
        shape.Modules = 4;
        shape.Views = 6;
        shape.Procedures = 5;
        shape.Scripts = 8;
        shape.ForBuild = true;
        generated = test::GenerateDictionary(folder.Path(), shape);
        folder.Write(QStringLiteral("dbxconnections.ini"),
                     "[Build]\r\nDriverName=Interbase\r\nDatabase={DictionaryPath}\\build.fdb\r\nUser_Name=SYSDBA\r\n");
        buildConnection = QStringLiteral("Build");
        CreateDatabases(QStringLiteral("build.fdb"));
    }

    void CreateDatabases(const QString& buildFile)
    {
        test::PrepareFirebirdEnvironment();
        CreateFirebirdDatabase(folder.File(buildFile));
        CreateFirebirdDatabase(folder.File(QStringLiteral("script.fdb")));
        QFile file(folder.File(QStringLiteral("dbxconnections.ini")));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(
            "\r\n[Script]\r\nDriverName=Interbase\r\nDatabase={DictionaryPath}\\script.fdb\r\nUser_Name=SYSDBA\r\n");
    }

    void OpenDictionary()
    {
        dictionary.Open(folder.Path());
        for (TdmDBStructure* manager : {&built, &scripted})
            manager->SetDictionaryParams(folder.Path(), QStringLiteral("dbxconnections.ini"), dictionary.Connector());
    }

    // Opens the dictionary and both connections.
    void Open()
    {
        OpenDictionary();
        bool blobXml = false;
        bool alterTable = false;
        const auto login = [](TSQLConnection*, TStrings&) {};
        built.OpenDB(buildConnection, blobXml, alterTable, login);
        scripted.OpenDB(QStringLiteral("Script"), blobXml, alterTable, login);
    }

    template <class T>
    TPermaHolder<T> Retrieve(const QString& id)
    {
        return TPermaHolder<T>(static_cast<T*>(
            PermaObjectInfo(&T::staticMetaObject).Retrieve(id, false, false, dictionary.Connector(), nullptr)));
    }

    template <class T>
    T* NewPart(TDictTable* table, int (TDictTable::*add)(T*))
    {
        auto* part = static_cast<T*>(TPermaObject::Create(&T::staticMetaObject, dictionary.Connector()));
        (table->*add)(part);
        return part;
    }

    // A generated table given a new field EXTRA with the default "x", a FIELD04 wider by 20 and the
    // default 7 for FIELD05.
    void ChangeFields(TDictTable* table)
    {
        TDictField* extra = NewPart(table, &TDictTable::AddDictField);
        extra->SetFldLgName(QStringLiteral("Extra"));
        extra->SetFldType(Retrieve<TDictFieldType>(QStringLiteral("1")).Get());
        extra->SetFldLen(10);
        extra->SetFldDflVal(QStringLiteral("x"));
        TDictField* field04 = table->GetFieldByPhName(QStringLiteral("FIELD04"));
        field04->SetFldLen(field04->GetFldLen() + 20);
        table->GetFieldByPhName(QStringLiteral("FIELD05"))->SetFldDflVal(QStringLiteral("7"));
    }

    static bool Build(TdmDBStructure& manager, TUpgradeMode mode, bool execute, bool dataFolders,
                      const TVtProgressEvent& progress = {})
    {
        return manager.CreateDB(mode, true, true, false, true, true, true, true, true, dataFolders, false, dataFolders,
                                execute, {}, {}, progress);
    }

    static std::string Log(const TdmDBStructure& manager) { return manager.GetLogResult()->Text().toStdString(); }

    static QStringList Errors(const TdmDBStructure& manager) { return Errors(manager.GetLogResult()->ToStringList()); }

    // The error lines of the log.
    static QStringList Errors(const QStringList& log)
    {
        QStringList errors;
        for (const QString& line : log)
            if (line.startsWith(DQxDbManager::MsgErrorPrefix() + QLatin1Char(':')))
                errors << line;
        return errors;
    }

    // Builds the new database of the build connection: no error, no warning.
    void BuildAndVerify(TUpgradeMode mode, bool dataFolders)
    {
        ASSERT_TRUE(Build(built, mode, true, dataFolders)) << Log(built);
        EXPECT_EQ(Errors(built), QStringList()) << Log(built);
        EXPECT_EQ(built.Warnings(), 0) << Log(built);
        Verify();
    }

    void Verify()
    {
        built.ClearResults();
        EXPECT_TRUE(built.VerifyDB(true, true, false, {}, {}, {}));
        EXPECT_EQ(built.GetLogResult()->Count(), 0) << Log(built);
    }

    // The physical names of the dictionary's tables, sorted.
    QStringList DictTables()
    {
        QStringList names;
        for (int i = 0; i < dictionary.Objects()->Count(); ++i)
            if (auto* table = dynamic_cast<TDictTable*>(dictionary.Objects()->Items(i)))
                if (built.IsDictTable(QString(), table))
                    names << table->GetTabPhName().toUpper();
        names.sort();
        return names;
    }

    // The database as the metadata reader sees it: each dictionary table's columns with their
    // defaults and its indexes, then the views, procedures, triggers and foreign keys.
    QStringList Structure(TdmDBStructure& manager)
    {
        QStringList lines;
        manager.ReopenMetadata();
        for (const QString& table : DictTables()) {
            bool isView = false;
            bool isSP = false;
            TStringList defaults;
            manager.GetSQLTableDef(table, isView, isSP, &defaults);
            const TFieldDefs& fields = manager.VtSQLTable()->FieldDefs();
            for (int i = 0; i < fields.Count(); ++i)
                lines << QStringLiteral("%1.%2 %3(%4,%5)%6 %7")
                             .arg(table, fields[i]->Name)
                             .arg(int(fields[i]->DataType))
                             .arg(fields[i]->Size)
                             .arg(fields[i]->Precision)
                             .arg(fields[i]->Required() ? QStringLiteral(" required") : QString())
                             .arg(i < defaults.Count() ? defaults.Strings(i) : QString());
            const TIndexDefs& indexes = manager.VtSQLTable()->IndexDefs();
            for (int i = 0; i < indexes.Count(); ++i)
                lines << QStringLiteral("%1 index %2(%3) %4")
                             .arg(table, indexes[i]->Name, indexes[i]->Fields)
                             .arg(int(indexes[i]->Options));
        }
        TSQLConnection* connection = manager.SQLMetaData();
        lines << QueryRows(connection,
                           QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NOT "
                                          "NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
        lines << QueryRows(connection, QStringLiteral("SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE "
                                                      "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
        lines << QueryRows(connection,
                           QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME), "
                                          "RDB$TRIGGER_TYPE, COALESCE(RDB$TRIGGER_INACTIVE, 0) FROM "
                                          "RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
        lines << QueryRows(connection, QStringLiteral("SELECT TRIM(C.RDB$CONSTRAINT_NAME), TRIM(C.RDB$RELATION_NAME), "
                                                      "TRIM(R.RDB$UPDATE_RULE), TRIM(R.RDB$DELETE_RULE) FROM "
                                                      "RDB$RELATION_CONSTRAINTS C JOIN RDB$REF_CONSTRAINTS R ON "
                                                      "R.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME ORDER BY 1"));
        return lines;
    }

    // Runs the script file on the closed database of the manager's connection.
    test::IsqlResult Isql(TdmDBStructure& manager, const QString& script, bool bail = true)
    {
        const QString database = manager.SQLMetaData()->Params().Values(QStringLiteral("Database"));
        manager.SQLMetaData()->Close();
        folder.Write(QStringLiteral("run.sql"), script.toUtf8());
        return test::RunIsql(database, folder.File(QStringLiteral("run.sql")), bail);
    }

    // The sample's orders given a relation CUSTOMER_ID of their customer to the customers' ID alone.
    void AddRelationToTheCustomersId()
    {
        OpenDictionary();
        TPermaHolder<TDictTable> order = Retrieve<TDictTable>(QStringLiteral("TSalesOrder"));
        ASSERT_TRUE(order);
        TDictRelation* relation = NewPart(order.Get(), &TDictTable::AddDictRelation);
        relation->SetRelLgTFlds(QStringLiteral("CUSTOMER"));
        relation->SetRelLookTab(QStringLiteral("CUSTOMER"));
        relation->SetRelLkTFlds(QStringLiteral("ID"));
        ASSERT_EQ(relation->GetRelName(), QStringLiteral("CUSTOMER_ID"));
        order->Store(caFail);
    }

    // The warning of a build with the persistence support that does not create that relation.
    static QString RelationRefused()
    {
        return DQxDbManager::MsgWarningPrefix() + QStringLiteral(": ") +
               WexgGlobal::MsgRelazioneSuSoloId()(QStringLiteral("CUSTOMER_ID"), QStringLiteral("CUSTOMER"));
    }

    // The foreign keys of the built database's orders as isql-fb shows them: name, columns, master
    // table and its columns.
    QStringList OrderForeignKeys()
    {
        const test::IsqlResult shown = Isql(built, QStringLiteral("SHOW TABLE SALESORDER;\n"));
        EXPECT_EQ(shown.ExitCode, 0) << shown.Errors.toStdString();
        const QRegularExpression foreignKey(
            QStringLiteral("(\\w+):\\s*Foreign key \\(([^)]*)\\)\\s*References (\\w+) \\(([^)]*)\\)"));
        QStringList keys;
        for (auto it = foreignKey.globalMatch(shown.Output); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            keys << QStringList{match.captured(1), match.captured(2), match.captured(3), match.captured(4)}.join(u'|');
        }
        return keys;
    }

    // The sample's customers and orders as a build without the persistence support left them, keyed
    // on their ID alone, with the relation CUSTOMER_ID of the orders to the customers' ID; the
    // dictionary has that relation, and the build connection is opened on them.
    void MakeTablesKeyedOnTheIdAlone()
    {
        UseSample();
        AddRelationToTheCustomersId();
        Open();
        Exec({QStringLiteral("CREATE TABLE CUSTOMER (ID VARCHAR(32) NOT NULL PRIMARY KEY)"),
              QStringLiteral("CREATE TABLE SALESORDER (ID VARCHAR(32) NOT NULL PRIMARY KEY, CUSTOMER VARCHAR(32))"),
              QStringLiteral("ALTER TABLE SALESORDER ADD CONSTRAINT CUSTOMER_ID FOREIGN KEY (CUSTOMER) REFERENCES "
                             "CUSTOMER (ID)")});
        ASSERT_EQ(OrderForeignKeys(), QStringList({"CUSTOMER_ID|CUSTOMER|CUSTOMER|ID"}));
        bool blobXml = false;
        bool alterTable = false;
        built.OpenDB(buildConnection, blobXml, alterTable, [](TSQLConnection*, TStrings&) {});
    }

    QString Rows(const QString& sql) { return QueryRows(built.SQLMetaData(), sql); }
    void Exec(const QStringList& statements)
    {
        for (const QString& statement : statements)
            built.SQLMetaData()->ExecuteDirect(statement);
    }

    // isql-fb lists exactly the dictionary's tables in the built database, and the script-only
    // build of the second database, run by isql-fb, gives the built structure.
    void ExpectIsqlSeesTheBuild()
    {
        const test::IsqlResult tables = Isql(built, QStringLiteral("SHOW TABLES;\n"));
        ASSERT_EQ(tables.ExitCode, 0) << tables.Errors.toStdString();
        EXPECT_EQ(IsqlTables(tables.Output), DictTables());

        ASSERT_TRUE(Build(scripted, umTempTables, false, false)) << Log(scripted);
        EXPECT_EQ(Errors(scripted), QStringList()) << Log(scripted);
        const QString script = scripted.GetSQLScript()->Text();
        EXPECT_TRUE(script.contains(QLatin1String("SET TERM ^ ;")));
        // A new database holds nothing to drop: the script drops nothing, and isql-fb runs it whole.
        EXPECT_FALSE(script.contains(QLatin1String("DROP "), Qt::CaseInsensitive)) << script.toStdString();
        const test::IsqlResult isql = Isql(scripted, script);
        EXPECT_EQ(isql.ExitCode, 0) << isql.Errors.toStdString();
        EXPECT_EQ(Structure(scripted), Structure(built)) << isql.Errors.toStdString();
    }

    test::Override<QString> folderSetting{WexgGlobal::DictionaryDir,
                                          [](const QString& s) { WexgGlobal::DictionaryDir() = s; }};
    test::Override<QString> dictionaryMacro{DictionaryPathMacro, SetDictionaryPathMacro};
    test::Override<QString> dataLanguages{DataLanguages, [](const QString& s) { DataLanguages() = s; }};
    test::Override<const QMetaObject*> managerClass{GetDBManagerClass, SetDBManagerClass,
                                                    &TdmDBStructure::staticMetaObject};
    test::TempFolder folder;
    test::GeneratedDictionary generated;
    QString buildConnection;
    TDictionaryFolder dictionary;
    TdmDBStructure built;
    TdmDBStructure scripted;
};

TEST_F(EndToEndTest, SampleBuildsItsOwnDatabaseWithDataAndSystemTriggers)
{
    UseSample();
    Open();
    BuildAndVerify(umTempTables, true);
    EXPECT_EQ(built.SQLMetaData()->Params().Values(QStringLiteral("Database")),
              folder.File(QStringLiteral("OrderAndStock.fdb")));

    // The data folders: rows copied, then their English names filled in.
    EXPECT_EQ(Rows(QStringLiteral("SELECT ID, DAYS FROM PAYMENTTERM ORDER BY ID")), QStringLiteral("PT30|30;PT60|60"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT ID, ITA_NAME, ENG_NAME FROM CATEGORY ORDER BY ID")),
              QStringLiteral("CAT1|Attrezzi|Tools;CAT2|Vernici|Paint"));

    // A row without its class columns gets them: the table's class from its default, a
    // reference's from the auto-class-fields trigger.
    Exec({QStringLiteral("INSERT INTO SUPPLIER (ID, DX, COMPANYNAME) VALUES ('S1', 's', 'Acme')"),
          QStringLiteral("INSERT INTO PRODUCT (ID, DX, CODE, CATEGORYCLASS, CATEGORYID, SUPPLIERID) VALUES ('P1', 'p', "
                         "'P1', 'TQxCategory', 'CAT1', 'S1')")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT CLASS, SUPPLIERCLASS FROM PRODUCT")),
              QStringLiteral("TQxProduct|TQxSupplier"));
    // The audit trigger stamps a new movement.
    Exec({QStringLiteral("INSERT INTO WAREHOUSE (ID, DX, CODE) VALUES ('W1', 'w', 'W1')"),
          QStringLiteral("INSERT INTO STOCKMOVEMENT (ID, DX, PRODUCTCLASS, PRODUCTID, WAREHOUSECLASS, WAREHOUSEID, "
                         "MOVEDON) VALUES ('M1', 'm', 'TQxProduct', 'P1', 'TQxWarehouse', 'W1', '2026-01-02')")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT INSERTEDBY, CHANGEDBY, INSERTEDAT IS NOT NULL FROM STOCKMOVEMENT")),
              QStringLiteral("SYSDBA|SYSDBA|true"));
    // The auto-containers trigger counts a change of the order when a row is added to it.
    Exec({QStringLiteral("INSERT INTO CUSTOMER (ID, DX, CODE, COMPANYNAME) VALUES ('C1', 'c', 'C1', 'Buyer')"),
          QStringLiteral("INSERT INTO SALESORDER (ID, DX, ORDERNUMBER, ORDERDATE, CUSTOMERCLASS, CUSTOMERID) VALUES "
                         "('O1', 'o', 1, '2026-01-02', 'TQxCustomer', 'C1')"),
          QStringLiteral("INSERT INTO ORDERROW (ID, DX, SALESORDERCLASS, SALESORDERID, PRODUCTCLASS, PRODUCTID) VALUES "
                         "('R1', 'r', 'TQxSalesOrder', 'O1', 'TQxProduct', 'P1')")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT UPDATECOUNT FROM SALESORDER")), QStringLiteral("1"));

    // The embedded address has no table.
    EXPECT_FALSE(DictTables().contains(QStringLiteral("ADDRESS")));
    ExpectIsqlSeesTheBuild();
}

// The program's start on the sample: its missing database is created and built whole, then a
// second start finds it up to the dictionary, logs nothing and keeps the rows.
TEST_F(EndToEndTest, ProgramBringsTheSampleDatabaseUpToItsDictionary)
{
    CopyFolder(QStringLiteral(CORVIX_SOURCE_DIR "/samples"), folder.Path());
    test::PrepareFirebirdEnvironment();
    OpenDictionary();
    const QString database = folder.File(QStringLiteral("OrderAndStock.fdb"));
    ASSERT_FALSE(QFileInfo::exists(database));

    const TDictionaryDatabaseBuild first = BringDatabaseUpToDictionary(folder.Path(), dictionary);
    EXPECT_TRUE(first.Created);
    EXPECT_EQ(first.Database, database);
    EXPECT_EQ(Errors(first.Log), QStringList()) << first.Log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(first.Tables, DictTables().size());
    folder.Write(QStringLiteral("run.sql"), "SHOW TABLES;\n");
    const test::IsqlResult tables = test::RunIsql(database, folder.File(QStringLiteral("run.sql")));
    ASSERT_EQ(tables.ExitCode, 0) << tables.Errors.toStdString();
    EXPECT_EQ(IsqlTables(tables.Output), DictTables());

    bool blobXml = false;
    bool alterTable = false;
    built.OpenDB(QStringLiteral("OrderAndStock"), blobXml, alterTable, [](TSQLConnection*, TStrings&) {});
    EXPECT_EQ(Rows(QStringLiteral("SELECT ID, ENG_NAME FROM CATEGORY ORDER BY ID")),
              QStringLiteral("CAT1|Tools;CAT2|Paint"));
    Exec({QStringLiteral("INSERT INTO WAREHOUSE (ID, DX, CODE) VALUES ('W1', 'w', 'W1')")});
    const QStringList structure = Structure(built);
    built.SQLMetaData()->Close();

    const TDictionaryDatabaseBuild second = BringDatabaseUpToDictionary(folder.Path(), dictionary);
    EXPECT_FALSE(second.Created);
    EXPECT_TRUE(second.UpToDate);
    EXPECT_EQ(second.Log, QStringList());
    EXPECT_EQ(second.Tables, first.Tables);
    EXPECT_EQ(Structure(built), structure);
    EXPECT_EQ(Rows(QStringLiteral("SELECT CODE FROM WAREHOUSE")), QStringLiteral("W1"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM CATEGORY")), QStringLiteral("2"));
}

// A connection file without connections, or naming a database that cannot be created, fails
// with the system's message and leaves the file as it was; so does a program with no manager
// class registered.
TEST_F(EndToEndTest, ProgramDatabaseErrors)
{
    CopyFolder(QStringLiteral(CORVIX_SOURCE_DIR "/samples"), folder.Path());
    test::PrepareFirebirdEnvironment();
    OpenDictionary();
    const struct {
        QByteArray connections;
        QString message;
    } cases[] = {
        {"; none\r\n", DQxDbManager::MsgErrorIniParams().section(QLatin1Char('%'), 0, 0)},
        {"[Lost]\r\nDriverName=Interbase\r\nDatabase={DictionaryPath}\\missing\\db.fdb\r\nUser_Name=SYSDBA\r\n",
         QStringLiteral("Cannot create the database")},
    };
    for (const auto& [connections, message] : cases) {
        folder.Write(QStringLiteral("dbxconnections.ini"), connections);
        try {
            BringDatabaseUpToDictionary(folder.Path(), dictionary);
            ADD_FAILURE() << connections.toStdString();
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(message)) << e.Message().toStdString();
        }
        EXPECT_EQ(folder.Read(QStringLiteral("dbxconnections.ini")), connections);
    }
    SetDBManagerClass(nullptr);
    EXPECT_THROW(BringDatabaseUpToDictionary(folder.Path(), dictionary), EAssertionFailed);
}

// With the persistence support the tables' keys are on CLASS and ID: a relation of the orders'
// customer reference to the customers' ID alone is not built, and the log says so, naming it,
// whether the build runs or writes its script; the reference's own foreign key stands alone.
TEST_F(EndToEndTest, ARelationToAnIdAloneIsNotBuiltWithThePersistenceSupport)
{
    UseSample();
    AddRelationToTheCustomersId();
    Open();
    for (TdmDBStructure* manager : {&built, &scripted}) {
        ASSERT_TRUE(Build(*manager, umTempTables, manager == &built, false)) << Log(*manager);
        EXPECT_EQ(Errors(*manager), QStringList()) << Log(*manager);
        EXPECT_EQ(manager->Warnings(), 1) << Log(*manager);
        EXPECT_TRUE(manager->GetLogResult()->ToStringList().contains(RelationRefused())) << Log(*manager);
    }
    EXPECT_FALSE(scripted.GetSQLScript()->Text().contains(
        QRegularExpression(QStringLiteral("CONSTRAINT CUSTOMER_ID\\s+FOREIGN KEY"))));
    EXPECT_EQ(OrderForeignKeys(), QStringList({"SALESORDER_CUSTOMER|CUSTOMERCLASS, CUSTOMERID|CUSTOMER|CLASS, ID"}));
}

// A relation to the customers' ID alone that an earlier build made without the persistence support
// (the two tables as it left them) is dropped by an upgrade with it, whose keys on CLASS and ID it
// would block, and the log says so; its creation is skipped, with the warning.
TEST_F(EndToEndTest, AnUpgradeWithThePersistenceSupportDropsARelationToAnIdAlone)
{
    ASSERT_NO_FATAL_FAILURE(MakeTablesKeyedOnTheIdAlone());
    ASSERT_TRUE(Build(built, umTempTables, true, false)) << Log(built);
    EXPECT_EQ(Errors(built), QStringList()) << Log(built);
    const QString dropped =
        DQxDbManager::MsgWarningPrefix() + QStringLiteral(": ") +
        WexgGlobal::MsgRelazioneSuSoloIdEliminata()(QStringLiteral("CUSTOMER_ID"), QStringLiteral("CUSTOMER"));
    EXPECT_EQ(built.Warnings(), 2) << Log(built);
    const QStringList log = built.GetLogResult()->ToStringList();
    EXPECT_TRUE(log.contains(dropped)) << Log(built);
    EXPECT_TRUE(log.contains(RelationRefused())) << Log(built);
    EXPECT_EQ(OrderForeignKeys(), QStringList({"SALESORDER_CUSTOMER|CUSTOMERCLASS, CUSTOMERID|CUSTOMER|CLASS, ID"}));
}

// Emptying the same database with the persistence support drops and makes again the relations, but
// changes no key: the relation to the customers' ID alone stays as the user has it.
TEST_F(EndToEndTest, EmptyingTheDatabaseKeepsARelationToAnIdAlone)
{
    ASSERT_NO_FATAL_FAILURE(MakeTablesKeyedOnTheIdAlone());
    Exec({QStringLiteral("INSERT INTO CUSTOMER (ID) VALUES ('C1')"),
          QStringLiteral("INSERT INTO SALESORDER (ID, CUSTOMER) VALUES ('O1', 'C1')")});
    ASSERT_TRUE(built.EmptyDB(true, true, false, true, {})) << Log(built);
    // The sample's other tables are not in this database: only their reference keys fail.
    EXPECT_FALSE(Log(built).find("CUSTOMER_ID") != std::string::npos) << Log(built);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM SALESORDER")), QStringLiteral("0"));
    EXPECT_EQ(OrderForeignKeys(), QStringList({"CUSTOMER_ID|CUSTOMER|CUSTOMER|ID"}));
}

TEST_F(EndToEndTest, GeneratedDictionaryBuildsVerifiesAndScriptsTheSameDatabase)
{
    UseGenerated(200);
    Open();
    BuildAndVerify(umTempTables, false);
    EXPECT_EQ(DictTables().size(), 200);
    // The system procedure and the others, the views and the dictionary's own relations.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME STARTING 'QXF$'")),
              QStringLiteral("1"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT N FROM %1").arg(generated.Procedures.last())), QStringLiteral("0"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(generated.Views.first())), QStringLiteral("0"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = "
                                  "'CLASS0003_LINK'")),
              QStringLiteral("1"));

    ExpectIsqlSeesTheBuild();
}

TEST_F(EndToEndTest, CancelAtTheSecondTableKeepsTheFirst)
{
    UseGenerated(5);
    Open();
    int tablesSeen = 0;
    const QString creating = DQxDbManager::MsgCreaTabella().section(QLatin1Char('"'), 0, 0);
    const TVtProgressEvent progress = [&](const QString& text, int) {
        return !(text.startsWith(creating) && ++tablesSeen == 2);
    };
    EXPECT_FALSE(Build(built, umTempTables, true, false, progress));
    built.ReopenMetadata();
    EXPECT_EQ(Rows(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
                                  "AND RDB$VIEW_BLR IS NULL ORDER BY 1")),
              QStringLiteral("VTPERMAOBJECT"));
}

// Upgrades of a built database after dictionary changes, by either road.
class EndToEndUpgradeTest : public EndToEndTest, public ::testing::WithParamInterface<TUpgradeMode> {
protected:
    bool Upgrade() { return built.UpgradeDatabaseStructure(GetParam(), true, true, false, true, {}, {}, {}); }

    QString Kept()
    {
        return Rows(QStringLiteral("SELECT ID, DX, FIELD04, FIELD05, FIELD09 FROM CLASS0003 ORDER BY ID"));
    }
};

TEST_P(EndToEndUpgradeTest, ChangesReachTheDatabaseAndRowsStay)
{
    UseGenerated(12);
    Open();
    BuildAndVerify(GetParam(), false);
    Exec({QStringLiteral(
              "INSERT INTO CLASS0003 (ID, DX, FIELD04, FIELD05, FIELD06, FIELD09) VALUES ('A', 'a', 'x1', 1, 41, 9)"),
          QStringLiteral("INSERT INTO CLASS0003 (ID, DX, FIELD04, FIELD05, FIELD06, FIELD09) VALUES ('B', 'b', 'x2', "
                         "2, 42, 9.5)")});
    const QString kept = Kept();

    // A pure rename.
    {
        TPermaHolder<TDictTable> table = Retrieve<TDictTable>(QStringLiteral("TClass0003"));
        table->GetFieldByPhName(QStringLiteral("FIELD06"))->SetFldPhName(QStringLiteral("FIELD06R"));
        table->Store(caFail);
    }
    EXPECT_TRUE(Upgrade()) << Log(built);
    Verify();
    EXPECT_EQ(Kept(), kept);
    if (GetParam() == umAlterTable) {
        EXPECT_EQ(Rows(QStringLiteral("SELECT FIELD06R FROM CLASS0003 ORDER BY ID")), QStringLiteral("41;42"));
    }

    // A new field with a default, a wider string, a changed default, a field made required, a
    // dropped and a new index, and a new table.
    {
        TPermaHolder<TDictTable> table = Retrieve<TDictTable>(QStringLiteral("TClass0003"));
        ChangeFields(table.Get());
        table->GetFieldByPhName(QStringLiteral("FIELD09"))->SetFldRqd(true);
        table->DeleteDictIndex(table->IndexOfDictIndex(table->GetIndexByName(QStringLiteral("TCLASS00032"))));
        TDictIndex* index = NewPart(table.Get(), &TDictTable::AddDictIndex);
        index->SetKeyLgName(QStringLiteral("TCLASS00033"));
        index->SetKeyFlds(QStringLiteral("FIELD07"));
        table->Store(caFail);
    }
    test::DictObject added = test::DictTable(QStringLiteral("TAddedLater"), QStringLiteral("TVtPermaObject"),
                                             QStringLiteral("Module01"), 500);
    test::AddDictField(added, test::DictFieldShape("Id").Length(32).Require().Inherit());
    test::AddDictField(added, test::DictFieldShape("DX").Length(200).Require().Inherit());
    test::AddDictField(added, test::DictFieldShape("Code").Length(10));
    test::AddDictPrimaryKey(added);
    test::WriteDictObject(folder.Path(), added);
    dictionary.Close();
    OpenDictionary();

    EXPECT_TRUE(Upgrade()) << Log(built);
    Verify();
    EXPECT_EQ(Kept(), kept);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ADDEDLATER")), QStringLiteral("0"));
    // An index the dictionary no longer has survives ALTER TABLE; a rebuilt table has only the new.
    EXPECT_EQ(Rows(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME = 'CLASS0003' "
                                  "AND RDB$INDEX_NAME STARTING 'TCLASS0003' ORDER BY 1")),
              GetParam() == umAlterTable ? QStringLiteral("TCLASS00031;TCLASS00032;TCLASS00033")
                                         : QStringLiteral("TCLASS00031;TCLASS00033"));
    Exec({QStringLiteral("INSERT INTO CLASS0003 (ID, DX, FIELD04, FIELD09) VALUES ('C', 'c', 'x3', 1)")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT FIELD05, EXTRA FROM CLASS0003 WHERE ID = 'C'")), QStringLiteral("7|x"));

    // Nothing left to change: nothing logged, nothing touched.
    const QStringList structure = Structure(built);
    EXPECT_TRUE(Upgrade()) << Log(built);
    EXPECT_EQ(Structure(built), structure);
}

INSTANTIATE_TEST_SUITE_P(BothRoads, EndToEndUpgradeTest, ::testing::Values(umAlterTable, umTempTables),
                         [](const ::testing::TestParamInfo<TUpgradeMode>& info) {
                             return info.param == umAlterTable ? "AlterTable" : "TempTables";
                         });

// ---- Runs killed in the middle -------------------------------------------------------------------

// Where the child's run is killed: at the progress step of that text, or once that many more
// statements have started, before the last one's work reaches the database or, at the commit, as
// the first commit from its start on is about to be recorded.
struct KillPoint {
    const char* label;
    QString step;
    int statements;
    bool atCommit = false;
};

// What the parent tells the child through its environment.
const char kKilledFolder[] = "CORVIX_KILLED_RUN_FOLDER";
const char kKilledConnection[] = "CORVIX_KILLED_RUN_CONNECTION";
const char kKilledMode[] = "CORVIX_KILLED_RUN_MODE";
const char kKilledStep[] = "CORVIX_KILLED_RUN_STEP";
const char kKilledStatements[] = "CORVIX_KILLED_RUN_STATEMENTS";
const char kKilledAtCommit[] = "CORVIX_KILLED_RUN_AT_COMMIT";

// The progress of a run that kills its own process at the point.
TVtProgressEvent KillAt(const QString& step, int statements, bool atCommit)
{
    return [step, statements, atCommit](const QString& operation, int) {
        if (operation != step)
            return true;
        if (statements == 0)
            std::raise(SIGKILL);
        killThread = gettid();
        killAtCommit = atCommit;
        killAfterStatement = StatementsRun() + quint64(statements);
        return true;
    };
}

class KilledRunTest : public EndToEndTest {
protected:
    // The run of these tests, killed in the child and whole in the parent: an upgrade with every
    // step and data folder, as the program's start makes it.
    static bool Run(TdmDBStructure& manager, TUpgradeMode mode, const TVtProgressEvent& progress = {})
    {
        return manager.UpgradeDatabaseStructure(mode, true, true, false, true, {}, {}, progress);
    }

    static void OpenConnection(TdmDBStructure& manager, const QString& connection)
    {
        bool blobXml = false;
        bool alterTable = false;
        manager.OpenDB(connection, blobXml, alterTable, [](TSQLConnection*, TStrings&) {});
    }

    // The run on the build connection's database, in a child process killed at the point.
    void RunKilled(TUpgradeMode mode, const KillPoint& point)
    {
        built.SQLMetaData()->Close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kKilledFolder), folder.Path());
        environment.insert(QString::fromLatin1(kKilledConnection), buildConnection);
        environment.insert(QString::fromLatin1(kKilledMode), QString::number(int(mode)));
        environment.insert(QString::fromLatin1(kKilledStep), point.step);
        environment.insert(QString::fromLatin1(kKilledStatements), QString::number(point.statements));
        environment.insert(QString::fromLatin1(kKilledAtCommit), QString::number(int(point.atCommit)));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=KilledRunTest.DISABLED_Child")});
        ASSERT_TRUE(child.waitForFinished(120000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();
    }

    // The run again after the kill, then what it must have made: the structure and rows of the
    // reference, no copy table left, and the log naming each recovery expected.
    void ExpectFinished(TUpgradeMode mode, const QStringList& reference, const QString& rowsScript,
                        const QString& referenceRows, const QStringList& recovered)
    {
        const test::IsqlResult killed = Isql(built, CatalogueScript());
        ASSERT_EQ(killed.ExitCode, 0) << killed.Errors.toStdString();
        OpenConnection(built, buildConnection);
        Run(built, mode);
        EXPECT_EQ(Errors(built), QStringList()) << Log(built);
        const QString log = built.GetLogResult()->Text();
        for (const QString& name : recovered)
            EXPECT_TRUE(log.contains(QLatin1Char('"') + name + QLatin1Char('"'))) << name.toStdString() << Log(built);
        EXPECT_EQ(Structure(built), reference);
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING 'APP_'")),
                  QStringLiteral("0"));
        const test::IsqlResult rows = Isql(built, rowsScript);
        EXPECT_EQ(rows.ExitCode, 0) << rows.Errors.toStdString();
        EXPECT_EQ(rows.Output, referenceRows);
        EXPECT_NE(Isql(built, CatalogueScript()).Output, killed.Output) << "the kill left the next run nothing to do";
    }

    // The columns, indexes, constraints and triggers of the database, read from its catalogue
    // alone: a killed run may leave a table that cannot be read.
    static QString CatalogueScript()
    {
        return QStringLiteral(
            "SELECT TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME) || ' ' || TRIM(RDB$FIELD_SOURCE) || ' ' || "
            "COALESCE(RDB$NULL_FLAG, 0) FROM RDB$RELATION_FIELDS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1;\n"
            "SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1;\n"
            "SELECT TRIM(RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS ORDER BY 1;\n"
            "SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1;\n");
    }

    // A copy of the closed database file of the build connection (or over it).
    void SaveDatabase(const QString& name)
    {
        built.SQLMetaData()->Close();
        QFile::remove(folder.File(name));
        ASSERT_TRUE(QFile::copy(BuildFile(), folder.File(name)));
    }
    void PutDatabase(const QString& name, const QString& target)
    {
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(folder.File(name), target));
    }
    QString BuildFile() const { return built.SQLMetaData()->Params().Values(QStringLiteral("Database")); }
};

// Run in a child process by the tests below: the run the environment names, killed where it says.
TEST_F(KilledRunTest, DISABLED_Child)
{
    const QString root = qEnvironmentVariable(kKilledFolder);
    ASSERT_FALSE(root.isEmpty());
    dictionary.Open(root);
    built.SetDictionaryParams(root, QStringLiteral("dbxconnections.ini"), dictionary.Connector());
    OpenConnection(built, qEnvironmentVariable(kKilledConnection));
    Run(built, TUpgradeMode(qEnvironmentVariableIntValue(kKilledMode)),
        KillAt(qEnvironmentVariable(kKilledStep), qEnvironmentVariableIntValue(kKilledStatements),
               qEnvironmentVariableIntValue(kKilledAtCommit) != 0));
    FAIL() << "the run ended before its kill point";
}

// The sample built into an empty database, killed while making one table: the next run ends with
// the database a whole build makes.
TEST_F(KilledRunTest, ABuildKilledAtAnyStepIsFinishedByTheNext)
{
    UseSample();
    Open();
    ASSERT_TRUE(Run(scripted, umTempTables)) << Log(scripted);
    const QStringList reference = Structure(scripted);
    const QString rowsScript = QStringLiteral(
        "SELECT ID, DAYS FROM PAYMENTTERM ORDER BY ID;\nSELECT ID, ITA_NAME, ENG_NAME FROM CATEGORY ORDER BY ID;\n");
    const test::IsqlResult referenceRows = Isql(scripted, rowsScript);
    ASSERT_EQ(referenceRows.ExitCode, 0) << referenceRows.Errors.toStdString();
    SaveDatabase(QStringLiteral("empty.fdb"));

    const QString structure = DQxDbManager::MsgCreaStrutturaTabella()(QStringLiteral("SALESORDER"));
    const QString foreignKeys = DQxDbManager::MsgCreaRelazioniClasse()(QStringLiteral("TOrderRow"));
    const QString triggers = DQxDbManager::MsgCreaTrigger()(QStringLiteral("TOrderRow"));
    const KillPoint points[] = {
        // Killed while the new table commits, the database keeps the pages it gave it.
        {"while the table's creation commits", structure, 1, true},
        {"adding its key", structure, 2},
        {"adding its indexes", structure, 3},
        {"adding a foreign key", foreignKeys, 1},
        {"while a foreign key commits", foreignKeys, 1, true},
        {"making a trigger", triggers, 1},
        {"while a trigger commits", triggers, 1, true},
    };
    for (const KillPoint& point : points) {
        SCOPED_TRACE(point.label);
        PutDatabase(QStringLiteral("empty.fdb"), BuildFile());
        RunKilled(umTempTables, point);
        ExpectFinished(umTempTables, reference, rowsScript, referenceRows.Output, {});
    }
}
// A generated database with rows, upgraded by either road to a changed dictionary and killed at
// the steps of the changed table's copy, its column statements or its triggers: the next run ends
// with the database and the rows a whole upgrade gives, and logs what it recovered.
TEST_F(KilledRunTest, AnUpgradeKilledAtAnyStepIsFinishedByTheNext)
{
    UseGenerated(5);
    Open();
    ASSERT_TRUE(Run(built, umTempTables)) << Log(built);
    Exec({QStringLiteral(
              "INSERT INTO CLASS0003 (ID, DX, FIELD04, FIELD05, FIELD06, FIELD09) VALUES ('A', 'a', 'x1', 1, 41, 9)"),
          QStringLiteral("INSERT INTO CLASS0003 (ID, DX, FIELD04, FIELD05, FIELD06, FIELD09) VALUES ('B', 'b', 'x2', "
                         "2, 42, 9.5)")});
    SaveDatabase(QStringLiteral("before.fdb"));

    // A new field with a default, a wider string, a changed default, a field made required and a
    // dropped index; the empty CLASS0004 changed as well.
    {
        TPermaHolder<TDictTable> table = Retrieve<TDictTable>(QStringLiteral("TClass0003"));
        ChangeFields(table.Get());
        table->GetFieldByPhName(QStringLiteral("FIELD09"))->SetFldRqd(true);
        table->DeleteDictIndex(table->IndexOfDictIndex(table->GetIndexByName(QStringLiteral("TCLASS00032"))));
        table->Store(caFail);
        TPermaHolder<TDictTable> empty = Retrieve<TDictTable>(QStringLiteral("TClass0004"));
        ChangeFields(empty.Get());
        empty->Store(caFail);
    }
    dictionary.Close();
    OpenDictionary();

    const QString rowsScript = QStringLiteral(
        "SELECT ID, DX, FIELD04, FIELD05, FIELD06, FIELD09, EXTRA FROM CLASS0003 "
        "ORDER BY ID;\n");
    const QString table = DQxDbManager::MsgCreaTabella()(QStringLiteral("CLASS0003"));
    const QString copy = DQxDbManager::MsgCreaStrutturaTabella()(QStringLiteral("CLASS0003"));
    const QString emptyTable = DQxDbManager::MsgCreaTabella()(QStringLiteral("CLASS0004"));
    // The counts take in the catalogue reads the run makes after the step: a change in what it
    // reads moves them.
    const struct {
        TUpgradeMode mode;
        KillPoint point;
        QStringList recovered;
    } cases[] = {
        {umTempTables, {"filling the copy", copy, 2}, {QStringLiteral("APP_CLASS0003")}},
        {umTempTables, {"dropping its keys and indexes", copy, 5}, {QStringLiteral("APP_CLASS0003")}},
        {umTempTables, {"dropping the table", copy, 8}, {QStringLiteral("APP_CLASS0003")}},
        // The table stays in the catalogue without its pages.
        {umTempTables,
         {"while the table's drop commits", copy, 8, true},
         {QStringLiteral("CLASS0003"), QStringLiteral("APP_CLASS0003")}},
        {umTempTables,
         {"filling the table again", copy, 10},
         {QStringLiteral("CLASS0003"), QStringLiteral("APP_CLASS0003")}},
        {umTempTables,
         {"while the drop of an empty table commits", emptyTable, 20, true},
         {QStringLiteral("CLASS0004")}},
        {umAlterTable, {"changing its columns", table, 11}, {}},
        // The steps of FIELD09's temporary column.
        {umAlterTable, {"copying into the temporary column", table, 17}, {QStringLiteral("FIELD09")}},
        {umAlterTable, {"dropping the column", table, 18}, {QStringLiteral("FIELD09")}},
        {umAlterTable, {"adding the column again", table, 19}, {QStringLiteral("FIELD09")}},
        {umAlterTable, {"copying the values back", table, 20}, {QStringLiteral("FIELD09")}},
        {umAlterTable, {"dropping the temporary column", table, 22}, {QStringLiteral("FIELD09")}},
        {umAlterTable, {"making its triggers", DQxDbManager::MsgCreaTrigger()(QStringLiteral("TClass0003")), 1}, {}},
    };
    std::optional<TUpgradeMode> referenceMode;
    QStringList reference;
    QString referenceRows;
    for (const auto& [mode, point, recovered] : cases) {
        SCOPED_TRACE(std::string(mode == umAlterTable ? "AlterTable " : "TempTables ") + point.label);
        if (referenceMode != mode) {
            referenceMode = mode;
            scripted.SQLMetaData()->Close();
            PutDatabase(QStringLiteral("before.fdb"), folder.File(QStringLiteral("script.fdb")));
            OpenConnection(scripted, QStringLiteral("Script"));
            ASSERT_TRUE(Run(scripted, mode)) << Log(scripted);
            reference = Structure(scripted);
            const test::IsqlResult rows = Isql(scripted, rowsScript);
            ASSERT_EQ(rows.ExitCode, 0) << rows.Errors.toStdString();
            referenceRows = rows.Output;
        }
        PutDatabase(QStringLiteral("before.fdb"), BuildFile());
        RunKilled(mode, point);
        ExpectFinished(mode, reference, rowsScript, referenceRows, recovered);
    }
}

}  // namespace
