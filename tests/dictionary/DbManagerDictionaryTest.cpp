// The manager's operations over a dictionary it knows only through its interface: a dictionary
// of lists, handed to a plain manager, drives a whole build into the script of a real embedded
// database.

#include "DbManagerFixture.h"
#include "WexgGlobal.h"
#include "db/Fields.h"

#include <QRegularExpression>

using namespace corvix;

namespace {

struct TListTable : TQxDbDictTable {
    QString logicalName;
    QString physicalName;
    QString moduleName;
    bool inDatabase = true;
    QList<TQxDbRelation> relations;
    QList<TQxDbReference> references;
    QList<TQxDbTrigger> systemTriggers;
    QList<TQxDbTrigger> triggers;
    // Run once, when the triggers are first asked for.
    std::function<void()> beforeTriggers;

    QString LogicalName() const override { return logicalName; }
    QString PhysicalName() const override { return physicalName; }
    QString ModuleName() const override { return moduleName; }
    bool InDatabase() override { return inDatabase; }
    QList<TQxDbRelation> Relations() override { return relations; }
    QList<TQxDbReference> References() override { return references; }
    QList<TQxDbTrigger> SystemTriggers(TSQLType) override { return systemTriggers; }
    QList<TQxDbTrigger> Triggers(TSQLType) override
    {
        if (const std::function<void()> run = std::exchange(beforeTriggers, {}))
            run();
        return triggers;
    }
};

// Tables of one integer key column each; records the definitions it is asked for.
class TListDictionary : public TQxDbDictionary {
public:
    QList<TListTable> tables;
    QStringList views;
    QStringList procedures;
    QList<TQxDbScript> scripts;
    QStringList definitionsAsked;
    int triggerPasses = 0;
    // Each build's reads: the scripts read with the scope each read saw, and the parts made for
    // a build that are still alive.
    int scriptReads = 0;
    QList<TQxDbBuildScope*> scopesSeen;
    int buildReadsAlive = 0;

    struct TCountedReads : TQxDbBuildScope::TDictionaryReads {
        explicit TCountedReads(int& alive) : alive_(alive) { ++alive_; }
        ~TCountedReads() override { --alive_; }
        int& alive_;
    };

    bool HasDatabaseTable(const QString& physicalName, TDictTable*) override
    {
        const TListTable* table = Find(physicalName);
        return table && table->inDatabase;
    }
    bool HasView(const QString& name) override { return views.contains(name, Qt::CaseInsensitive); }
    bool HasStoredProc(const QString& name) override { return procedures.contains(name, Qt::CaseInsensitive); }
    void LoadTableDefs(const QString& logicalName, TFieldDefs& fieldDefs, TIndexDefs& indexDefs, TStringList& defaults,
                       bool, bool, bool, const std::function<void(const QString&)>&) override
    {
        definitionsAsked << logicalName;
        fieldDefs.Add(QStringLiteral("ID"), ftInteger, 0, true);
        defaults.Add(QString());
        indexDefs.Add(QStringLiteral("PK_") + logicalName.mid(1).toUpper(), QStringLiteral("ID"), ixPrimary | ixUnique);
    }
    bool ForEachTable(const std::function<bool(TQxDbDictTable& table)>& step) override
    {
        for (TListTable& table : tables)
            if (!step(table))
                return false;
        return true;
    }
    std::unique_ptr<TQxDbDictTable> FindTable(const QString& id) override
    {
        for (const TListTable& table : tables)
            if (table.logicalName.compare(id, Qt::CaseInsensitive) == 0)
                return std::make_unique<TListTable>(table);
        return nullptr;
    }
    std::unique_ptr<TQxDbDictTable> FindTableByPhysicalName(const QString& physicalName) override
    {
        const TListTable* table = Find(physicalName);
        return table ? std::make_unique<TListTable>(*table) : nullptr;
    }
    QStringList ViewNames() override { return views; }
    QStringList StoredProcNames() override { return procedures; }
    bool ViewText(const QString& name, TSQLType, QString& text) override
    {
        text = QStringLiteral("CREATE VIEW %1 AS SELECT ID FROM MASTER").arg(name);
        return views.contains(name);
    }
    bool StoredProcText(const QString& name, TSQLType, QString& text) override
    {
        text = QStringLiteral("AS BEGIN END");
        return procedures.contains(name);
    }
    QList<TQxDbScript> Scripts(TSQLType) override
    {
        ++scriptReads;
        scopesSeen << BuildScope();
        return scripts;
    }
    void BeginTriggerPass() override { ++triggerPasses; }
    std::unique_ptr<TQxDbBuildScope::TDictionaryReads> MakeBuildReads() override
    {
        return std::make_unique<TCountedReads>(buildReadsAlive);
    }
    int TablesCount() override { return int(tables.size()); }
    int ViewsCount() override { return int(views.size()); }
    int StoredProcCount() override { return int(procedures.size()); }
    int ScriptsCount() override { return int(scripts.size()); }

private:
    const TListTable* Find(const QString& physicalName) const
    {
        for (const TListTable& table : tables)
            if (table.physicalName.compare(physicalName, Qt::CaseInsensitive) == 0)
                return &table;
        return nullptr;
    }
};

TListTable Table(const char* logicalName, const char* physicalName, const char* moduleName)
{
    TListTable table;
    table.logicalName = QString::fromLatin1(logicalName);
    table.physicalName = QString::fromLatin1(physicalName);
    table.moduleName = QString::fromLatin1(moduleName);
    return table;
}

class DbManagerDictionaryTest : public test::DbManagerTestOf<TdmQxDBManager> {
protected:
    DbManagerDictionaryTest()
    {
        TListTable master = Table("TMaster", "MASTER", "Sales");
        TListTable detail = Table("TDetail", "DETAIL", "Sales");
        detail.relations << TQxDbRelation{QStringLiteral("FK_DETAIL_MASTER"),
                                          QStringLiteral("MASTER"),
                                          QStringLiteral("CODE"),
                                          QStringLiteral("MASTERCODE"),
                                          QStringLiteral("B"),
                                          QStringLiteral("C"),
                                          true};
        detail.references << TQxDbReference{QStringLiteral("OWNER"), QStringLiteral("MASTER"), false};
        detail.systemTriggers << TQxDbTrigger{QStringLiteral("TRG_SYSTEM"), QString()};
        // A table's own trigger of a system trigger's name is made once, by the system.
        detail.triggers << TQxDbTrigger{QStringLiteral("TRG_SYSTEM"), QStringLiteral("AS BEGIN END")}
                        << TQxDbTrigger{QStringLiteral("TRG_OWN"), QStringLiteral("AS BEGIN END")};
        TListTable cached = Table("TCached", "CACHED", "Sales");
        cached.inDatabase = false;
        TListTable other = Table("TOther", "OTHER", "Stock");
        dictionary.tables << master << detail << cached << other;
        dictionary.views << QStringLiteral("V_SALES");
        dictionary.procedures << QStringLiteral("P_SALES") << QStringLiteral("QXF$SYS");
        dictionary.scripts << TQxDbScript{QStringLiteral("S1"),    QStringLiteral("S1"),
                                          QStringLiteral("BCD"),   QString(),
                                          QStringLiteral("Sales"), QStringLiteral("DELETE FROM BEFORE_DROPS")}
                           << TQxDbScript{QStringLiteral("S2"),    QStringLiteral("S2"),
                                          QStringLiteral("ACT"),   QStringLiteral("DETAIL"),
                                          QStringLiteral("Sales"), QStringLiteral("DELETE FROM AFTER_DETAIL")}
                           << TQxDbScript{QStringLiteral("S3"),    QStringLiteral("S3"),
                                          QStringLiteral("ACD"),   QString(),
                                          QStringLiteral("Stock"), QStringLiteral("DELETE FROM STOCK_ONLY")};
        manager.SetDictionary(&dictionary);
        Open();
    }

    TListDictionary dictionary;
};

// The build asks for what it needs and walks in its order: the scripts before the drops, each
// table of the filter with its own scripts, then the creations (system procedures, views,
// triggers, relations with the reference keys, procedures) and the closing scripts. A table
// without a database table and one outside the module filter are left alone.
TEST_F(DbManagerDictionaryTest, ScriptedBuildFollowsTheDictionaryInOrder)
{
    TDbBuildOptions options;
    options.ExecuteImmediate = false;
    options.UpdateRelations = true;
    options.SingleModule = QStringLiteral("Sales");
    QStringList progress;
    options.ProgressEvent = [&](const QString& operation, int) {
        progress << operation;
        return true;
    };
    ASSERT_TRUE(manager.CreateDB(options));

    EXPECT_EQ(dictionary.definitionsAsked, QStringList({QStringLiteral("TMaster"), QStringLiteral("TDetail")}));
    EXPECT_EQ(dictionary.triggerPasses, 2);
    const QString script = manager.GetSQLScript()->Text();
    const QString referenceKey = WexgGlobal::ForeignKeyName(QStringLiteral("DETAIL"), QStringLiteral("OWNER"));
    const QStringList inOrder = {QStringLiteral("DELETE FROM BEFORE_DROPS"),
                                 QStringLiteral("MASTER("),
                                 QStringLiteral("DETAIL("),
                                 QStringLiteral("DELETE FROM AFTER_DETAIL"),
                                 QStringLiteral("CREATE PROCEDURE QXF$SYS"),
                                 QStringLiteral("CREATE VIEW V_SALES"),
                                 QStringLiteral("TRG_OWN"),
                                 referenceKey,
                                 QStringLiteral("FK_DETAIL_MASTER"),
                                 QStringLiteral("CREATE PROCEDURE P_SALES")};
    qsizetype at = -1;
    for (const QString& part : inOrder) {
        const qsizetype found = script.indexOf(part, at + 1);
        EXPECT_GT(found, at) << qPrintable(part) << " in\n" << qPrintable(script);
        at = std::max(at, found);
    }
    for (const char* absent : {"CACHED", "OTHER", "STOCK_ONLY"})
        EXPECT_FALSE(script.contains(QString::fromLatin1(absent))) << absent;
    EXPECT_EQ(script.count(QStringLiteral("TRIGGER TRG_SYSTEM")), 0);
    EXPECT_EQ(manager.Warnings(), 2) << qPrintable(Log().join(u'\n'));  // TRG_SYSTEM, when dropped and made
    EXPECT_TRUE(progress.contains(DQxDbManager::MsgCreaTabella()(QStringLiteral("CACHED"))));
}

// A build reads the scripts once for all its passes, within a scope of its own that goes at its
// end, a failed build's too: the next build reads the dictionary afresh.
TEST_F(DbManagerDictionaryTest, EachBuildReadsOnceInAScopeThatEndsWithIt)
{
    TDbBuildOptions options;
    options.ExecuteImmediate = false;
    ASSERT_TRUE(manager.CreateDB(options));
    EXPECT_EQ(dictionary.scriptReads, 1);
    ASSERT_EQ(dictionary.scopesSeen.size(), 1);
    EXPECT_NE(dictionary.scopesSeen[0], nullptr);
    EXPECT_EQ(dictionary.BuildScope(), nullptr);
    EXPECT_EQ(dictionary.buildReadsAlive, 0);

    dictionary.scripts[0].Text = QStringLiteral("DELETE FROM CHANGED_SINCE");
    options.ProgressEvent = [&](const QString&, int) -> bool {
        EXPECT_EQ(dictionary.buildReadsAlive, 1);
        throw Exception(QStringLiteral("stopped"));
    };
    EXPECT_THROW(manager.CreateDB(options), Exception);
    EXPECT_EQ(dictionary.BuildScope(), nullptr);
    EXPECT_EQ(dictionary.buildReadsAlive, 0);

    options.ProgressEvent = {};
    ASSERT_TRUE(manager.CreateDB(options));
    EXPECT_EQ(dictionary.scriptReads, 3);
    EXPECT_TRUE(manager.GetSQLScript()->Text().contains(QStringLiteral("DELETE FROM CHANGED_SINCE")));
    EXPECT_FALSE(manager.GetSQLScript()->Text().contains(QStringLiteral("DELETE FROM BEFORE_DROPS")));
    EXPECT_EQ(dictionary.buildReadsAlive, 0);
}

// An executed build drops only what the catalogue holds when it gets there: what the build itself
// dropped is gone (a view takes its triggers with it), and a name in another letter case is the
// same object unless it was quoted. What else runs on the database in the meantime counts too.
struct TDropCase {
    const char* name;
    // Run after a first build made everything.
    QStringList before;
    // Run during the second build, once its drops have begun.
    QStringList during;
    // Triggers the detail table has from the second build on.
    QStringList triggers;
    // The drops expected in the second build's script, each once, and the only ones.
    QStringList drops;
};

void PrintTo(const TDropCase& c, std::ostream* os)
{
    *os << c.name;
}

const QStringList kAllDrops = {QStringLiteral("DROP PROCEDURE P_SALES"), QStringLiteral("DROP VIEW V_SALES"),
                               QStringLiteral("DROP PROCEDURE QXF$SYS"),
                               QStringLiteral("ALTER TABLE DETAIL DROP CONSTRAINT FK_DETAIL_MASTER"),
                               QStringLiteral("DROP TRIGGER TRG_OWN")};

class ExecutedBuildDropsTest : public DbManagerDictionaryTest, public ::testing::WithParamInterface<TDropCase> {};

TEST_P(ExecutedBuildDropsTest, OnlyWhatTheCatalogueHoldsWhenTheBuildGetsThere)
{
    const TDropCase& c = GetParam();
    dictionary.scripts.clear();
    TListTable& detail = dictionary.tables[1];
    detail.references.clear();
    for (TQxDbTrigger& trigger : detail.triggers)
        trigger.Body = QStringLiteral("BEFORE INSERT AS BEGIN END");
    // The tables made here are plain ones, keyed on ID: the relation refers to the master's.
    detail.relations[0].MasterFields = detail.relations[0].DetailFields = QStringLiteral("ID");
    TDbBuildOptions options;
    options.ForPermaObjects = false;
    options.UpdateRelations = true;
    ASSERT_TRUE(manager.CreateDB(options)) << qPrintable(Log().join(u'\n'));
    ASSERT_EQ(manager.Errors(), 0) << qPrintable(Log().join(u'\n'));
    EXPECT_FALSE(manager.GetSQLScript()->Text().contains(QStringLiteral("DROP ")));

    Exec(c.before);
    for (const QString& trigger : c.triggers)
        detail.triggers << TQxDbTrigger{trigger, QStringLiteral("BEFORE INSERT AS BEGIN END")};
    detail.beforeTriggers = [&] { Exec(c.during); };
    ASSERT_TRUE(manager.CreateDB(options)) << qPrintable(Log().join(u'\n'));
    EXPECT_EQ(manager.Errors(), 0) << qPrintable(Log().join(u'\n'));
    QStringList drops;
    for (const QString& line : manager.GetSQLScript()->ToStringList())
        if (line.contains(QStringLiteral("DROP ")))
            drops << line.simplified().remove(QLatin1Char(';'));
    EXPECT_EQ(drops, c.drops);
    // Every trigger of the dictionary stands again.
    for (const QString& trigger : QStringList{QStringLiteral("TRG_OWN")} + c.triggers)
        EXPECT_EQ(Rows(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = '%1'")
                           .arg(trigger.toUpper())),
                  QStringLiteral("DETAIL"))
            << qPrintable(trigger);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExecutedBuildDropsTest,
    ::testing::Values(
        TDropCase{"EverythingTheFirstBuildMade", {}, {}, {}, kAllDrops},
        TDropCase{"ANameAgainInAnotherCase", {}, {}, {QStringLiteral("trg_own")}, kAllDrops},
        TDropCase{"AViewsTriggerGoesWithIt",
                  {QStringLiteral("CREATE TRIGGER TRG_VIEW FOR V_SALES BEFORE INSERT AS BEGIN END")},
                  {},
                  {QStringLiteral("TRG_VIEW")},
                  kAllDrops},
        TDropCase{"DroppedBehindTheBuild", {}, {QStringLiteral("DROP TRIGGER TRG_OWN")}, {}, kAllDrops.mid(0, 4)},
        TDropCase{"MadeBehindTheBuild",
                  {},
                  {QStringLiteral("CREATE TRIGGER trg_late FOR DETAIL BEFORE INSERT AS BEGIN END")},
                  {QStringLiteral("Trg_Late")},
                  kAllDrops + QStringList{QStringLiteral("DROP TRIGGER Trg_Late")}},
        TDropCase{"MadeBehindTheBuildQuoted",
                  {},
                  {QStringLiteral("CREATE TRIGGER \"trg_quoted\" FOR DETAIL BEFORE INSERT AS BEGIN END")},
                  {QStringLiteral("TRG_QUOTED")},
                  kAllDrops}),
    [](const ::testing::TestParamInfo<TDropCase>& info) { return std::string(info.param.name); });

// An executed build creates a table only when the database lacks it when the build gets there:
// whatever made or dropped a table before (a script, the build itself) counts, and an upgrade
// that makes a table again through a copy keeps its rows.
struct TTableTurnCase {
    const char* name;
    // A first build made everything.
    bool builtBefore;
    // Run before the build.
    QStringList before;
    // The scripts before each table's turn, of its own table.
    QList<QPair<QString, QString>> beforeTable;
    // Another dictionary table of an earlier table's physical name.
    const char* sharedName;
    // The tables the build's script creates, in order.
    QStringList creations;
};

void PrintTo(const TTableTurnCase& c, std::ostream* os)
{
    *os << c.name;
}

class TableTurnTest : public DbManagerDictionaryTest, public ::testing::WithParamInterface<TTableTurnCase> {};

TEST_P(TableTurnTest, ATableIsCreatedOnlyWhenTheDatabaseLacksIt)
{
    const TTableTurnCase& c = GetParam();
    dictionary.scripts.clear();
    dictionary.tables[1].references.clear();
    dictionary.tables[1].triggers.clear();
    TDbBuildOptions options;
    if (c.builtBefore) {
        ASSERT_TRUE(manager.CreateDB(options)) << qPrintable(Log().join(u'\n'));
        ASSERT_EQ(manager.Errors(), 0) << qPrintable(Log().join(u'\n'));
    }
    Exec(c.before);
    for (const auto& [table, text] : c.beforeTable)
        dictionary.scripts << TQxDbScript{table, table, QStringLiteral("BCT"), table, QStringLiteral("Sales"), text};
    if (c.sharedName)
        dictionary.tables.insert(2, Table("TMaster", c.sharedName, "Sales"));
    ASSERT_TRUE(manager.CreateDB(options)) << qPrintable(Log().join(u'\n'));
    EXPECT_EQ(manager.Errors(), 0) << qPrintable(Log().join(u'\n'));
    QStringList creations;
    static const QRegularExpression created(QStringLiteral("CREATE TABLE (\\w+)\\("));
    for (const QRegularExpressionMatch& match : created.globalMatch(manager.GetSQLScript()->Text().simplified()))
        creations << match.captured(1);
    EXPECT_EQ(creations, c.creations) << qPrintable(manager.GetSQLScript()->Text());
    // Every table of the dictionary stands as the dictionary has it, its rows kept.
    for (const char* table : {"MASTER", "DETAIL", "OTHER"})
        EXPECT_EQ(Rows(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                                      "'%1'")
                           .arg(QLatin1String(table))),
                  QStringLiteral("ID"))
            << table;
    EXPECT_EQ(Rows(QStringLiteral("SELECT ID FROM OTHER")), c.before.isEmpty() ? QString() : QStringLiteral("7"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH 'APP_'")),
              QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableTurnTest,
    ::testing::Values(TTableTurnCase{"EachOnce", false, {}, {}, nullptr, {"MASTER", "DETAIL", "OTHER"}},
                      TTableTurnCase{
                          "MadeByAScriptBeforeItsTurn",
                          false,
                          {},
                          {{QStringLiteral("OTHER"), QStringLiteral("CREATE TABLE OTHER (ID INTEGER NOT NULL)")}},
                          nullptr,
                          {"MASTER", "DETAIL"}},
                      TTableTurnCase{"DroppedByAScriptBeforeItsTurn",
                                     true,
                                     {},
                                     {{QStringLiteral("OTHER"), QStringLiteral("DROP TABLE OTHER")}},
                                     nullptr,
                                     {"OTHER"}},
                      TTableTurnCase{"MadeByTheBuildEarlier", false, {}, {}, "MASTER", {"MASTER", "DETAIL", "OTHER"}},
                      TTableTurnCase{"MadeAgainThroughACopy",
                                     false,
                                     {QStringLiteral("CREATE TABLE OTHER (ID INTEGER NOT NULL, NAME VARCHAR(10))"),
                                      QStringLiteral("INSERT INTO OTHER VALUES (7, 'seven')")},
                                     {},
                                     nullptr,
                                     {"MASTER", "DETAIL", "APP_OTHER", "OTHER"}}),
    [](const ::testing::TestParamInfo<TTableTurnCase>& info) { return std::string(info.param.name); });

// The scripts that only read or change rows may share a transaction: a failed one is reported
// by its name and undone alone, what ran before it stands, and a statement of another kind is
// committed before the next runs. No transaction is left open.
TEST_F(DbManagerDictionaryTest, EachScriptStandsOrFailsAlone)
{
    Exec({QStringLiteral("CREATE TABLE BEFORE_DROPS (ID INTEGER NOT NULL PRIMARY KEY)")});
    dictionary.tables[1].triggers.clear();
    const auto script = [](const char* name, const char* code, const char* text) {
        return TQxDbScript{QString::fromLatin1(name), QString::fromLatin1(name), QString::fromLatin1(code), QString(),
                           QStringLiteral("Sales"),   QString::fromLatin1(text)};
    };
    dictionary.scripts = {
        script("Ins1", "BCD", "INSERT INTO BEFORE_DROPS VALUES (1)"),
        script("Dup1", "BCD", "INSERT INTO BEFORE_DROPS VALUES (1)"),
        script("Ins2", "BCD", "insert into BEFORE_DROPS values (2)"),
        script("Made", "BCD", "CREATE TABLE MADE_BY_SCRIPT (ID INTEGER)"),
        script("IntoMade", "BCD", "INSERT INTO MADE_BY_SCRIPT VALUES (3)"),
        script("Missing", "BCD", "UPDATE NO_SUCH_TABLE SET ID = 1"),
        script("Count", "BCD", "SELECT COUNT(*) FROM BEFORE_DROPS"),
        script("Ins4", "ACD", "INSERT INTO BEFORE_DROPS VALUES (4)"),
    };
    TDbBuildOptions options;
    ASSERT_TRUE(manager.CreateDB(options)) << qPrintable(Log().join(u'\n'));
    EXPECT_EQ(manager.Errors(), 2) << qPrintable(Log().join(u'\n'));
    const QString log = Log().join(u'\n');
    for (const char* failed : {"Dup1", "Missing"})
        EXPECT_TRUE(log.contains(DQxDbManager::MsgExecScriptFallitaConMotivo()(QString::fromLatin1(failed), QString())
                                     .section(QLatin1Char(':'), 0, 0)))
            << failed << "\n"
            << qPrintable(log);
    EXPECT_FALSE(manager.SQLMetaData()->InTransaction());
    EXPECT_EQ(Rows(QStringLiteral("SELECT ID FROM BEFORE_DROPS ORDER BY ID")), QStringLiteral("1;2;4"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT ID FROM MADE_BY_SCRIPT")), QStringLiteral("3"));
}

TEST_F(DbManagerDictionaryTest, AnUnknownTableOfReferenceKeysIsLoggedAndAPlainManagerKnowsNoDictionary)
{
    TDbBuildOptions options;
    options.ExecuteImmediate = false;
    EXPECT_FALSE(manager.ComputePORelations(QStringLiteral("TMissing"), false, true, options));
    EXPECT_EQ(manager.Errors(), 1);
    ASSERT_TRUE(manager.ComputePORelations(QStringLiteral("tdetail"), false, true, options));
    EXPECT_TRUE(manager.GetSQLScript()->Text().contains(
        WexgGlobal::ForeignKeyName(QStringLiteral("DETAIL"), QStringLiteral("OWNER"))));
    EXPECT_EQ(manager.GetTablesCount(), 4);

    manager.SetDictionary(nullptr);
    EXPECT_THROW(manager.VerifyDB(options), EAbstractError);
    EXPECT_THROW(manager.CreateDB(options), EAbstractError);
}

}  // namespace
