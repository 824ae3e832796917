// Upgrades of a built database by either road: the dictionary changed on disk and opened again,
// the database brought up to it, its rows kept, and a second run finding nothing to do.
#include "DDBStructure.h"
#include "DbManagerFixture.h"
#include "DictionaryFolder.h"
#include "DictionaryGenerator.h"
#include "DictionaryTestRepository.h"
#include "UTrgUtils.h"

using namespace corvix;
using test::DictFieldShape;
using test::DictObject;

namespace {

// The changes a dictionary version holds over the first.
struct Changes {
    bool renamed = false;  // NAME is FULLNAME, nothing else differs
    bool altered = false;  // a new field with a default, a wider string, a field dropped with its
                           // index, a new index, a new table, a changed default and an indexed
                           // field made required
};

DictObject Table(const QString& name, int idHelp, const QString& phName = {})
{
    DictObject table = test::DictTable(name, QStringLiteral("TPermaObject"), QStringLiteral("Sales"), idHelp);
    if (!phName.isEmpty())
        table.Set("TabPhName", phName);
    return table;
}

void Field(DictObject& table, const DictFieldShape& shape)
{
    test::AddDictField(table, shape);
}

// Customers and their orders, a view and a procedure over the orders, a product table when
// altered.
QList<DictObject> Shop(const Changes& c)
{
    DictObject customer = Table(QStringLiteral("TCustomer"), 1);
    Field(customer, DictFieldShape(QStringLiteral("Id")).Length(10).Require());
    Field(customer, DictFieldShape(QStringLiteral("Code")).Length(c.altered ? 20 : 10));
    Field(customer, DictFieldShape(c.renamed ? QStringLiteral("FullName") : QStringLiteral("Name")).Length(40));
    DictFieldShape note(QStringLiteral("Note"));
    note.Length(20);
    if (c.altered)
        note.Require();
    Field(customer, note);
    if (c.altered)
        Field(customer, DictFieldShape(QStringLiteral("Status")).Length(10).DefaultValue(QStringLiteral("NEW")));
    else
        Field(customer, DictFieldShape(QStringLiteral("Fax")).Length(20));
    test::AddDictIndex(customer, QStringLiteral("PK_CUSTOMER"), QStringLiteral("ID"), true, true);
    // The index on NOTE outlives the column made anew to become required; FAX goes with its index.
    test::AddDictIndex(customer, QStringLiteral("IX_CUSTOMER_NOTE"), QStringLiteral("NOTE"), false, false);
    if (c.altered)
        test::AddDictIndex(customer, QStringLiteral("IX_CUSTOMER_CODE"), QStringLiteral("CODE"), false, false);
    else
        test::AddDictIndex(customer, QStringLiteral("IX_CUSTOMER_FAX"), QStringLiteral("FAX;ID"), false, false);

    DictObject order = Table(QStringLiteral("TOrder"), 2, QStringLiteral("ORDERS"));
    Field(order, DictFieldShape(QStringLiteral("Id")).Length(10).Require());
    Field(order, DictFieldShape(QStringLiteral("CustId")).Length(10));
    Field(order, DictFieldShape(QStringLiteral("Qty"), 3).DefaultValue(c.altered ? "2" : "1"));
    test::AddDictIndex(order, QStringLiteral("PK_ORDERS"), QStringLiteral("ID"), true, true);
    test::AddDictRelation(order, QStringLiteral("ORDERS_CUST"), QStringLiteral("CUSTOMER"), QStringLiteral("CUSTID"),
                          QStringLiteral("ID"));

    QList<DictObject> objects{
        customer,
        order,
        test::DictView(QStringLiteral("V_ORDERS"), QStringLiteral("Sales"), 1,
                       QStringLiteral("CREATE VIEW V_ORDERS AS SELECT ID, QTY FROM ORDERS")),
        test::DictStoredProc(QStringLiteral("P_COUNT"), QStringLiteral("Sales"), 1,
                             QStringLiteral("RETURNS (N INTEGER) AS BEGIN SELECT COUNT(*) FROM V_ORDERS INTO :N; "
                                            "SUSPEND; END")),
    };
    if (c.altered) {
        DictObject product = Table(QStringLiteral("TProduct"), 3);
        Field(product, DictFieldShape(QStringLiteral("Id")).Length(10).Require());
        Field(product, DictFieldShape(QStringLiteral("Title")).Length(30));
        test::AddDictIndex(product, QStringLiteral("PK_PRODUCT"), QStringLiteral("ID"), true, true);
        objects << product;
    }
    return objects;
}

class UpgradeTest : public test::DbManagerTestOf<TdmDBStructure>, public ::testing::WithParamInterface<TUpgradeMode> {
protected:
    UpgradeTest()
    {
        dicttest::StartDictionary();
        folder.Write(QStringLiteral("Corvix.ini"), test::DictSettingsFileText());
        for (const DictObject& lookup : test::DictLookupObjects())
            test::WriteDictObject(folder.Path(), lookup);
        ClearTriggerTemplates();
    }
    ~UpgradeTest() override { ClearTriggerTemplates(); }

    // Writes the objects over the folder's and opens it again.
    void WriteDictionary(const QList<DictObject>& objects)
    {
        for (const DictObject& object : objects)
            test::WriteDictObject(folder.Path(), object);
        dictionary.Open(folder.Path());
        manager.SetDictionaryParams(folder.Path(), QStringLiteral("dbxconnections.ini"), dictionary.Connector());
    }

    // The shop built anew, with customers and orders in it.
    void BuildShop()
    {
        WriteDictionary(Shop({}));
        Open();
        ASSERT_TRUE(manager.CreateDB(umAlterTable, false, false, false, true, true, true, true, true, false, false,
                                     false, true, {}, {}, {}));
        Exec({"INSERT INTO CUSTOMER (ID, CODE, NAME, NOTE) VALUES ('1', 'C1', 'Ada', 'a')",
              "INSERT INTO CUSTOMER (ID, CODE, NAME, NOTE) VALUES ('2', 'C2', 'Bob', 'b')",
              "INSERT INTO CUSTOMER (ID, CODE, NAME, NOTE) VALUES ('3', NULL, NULL, 'c')",
              "INSERT INTO ORDERS (ID, CUSTID, QTY) VALUES ('10', '1', 5)",
              "INSERT INTO ORDERS (ID, CUSTID) VALUES ('11', '2')"});
    }

    bool Upgrade(const TVtProgressEvent& progress = {})
    {
        return manager.UpgradeDatabaseStructure(GetParam(), false, false, false, true, {}, {}, progress);
    }

    // VerifyDB's log.
    QStringList Verified()
    {
        manager.ClearResults();
        EXPECT_TRUE(manager.VerifyDB(false, false, false, {}, {}, {}));
        return Log();
    }

    // Every user table's columns (type, length, required, default) and indexes, with the table's
    // id: a table made anew has another.
    QString Structure()
    {
        return Rows(QStringLiteral(
                   "SELECT r.RDB$RELATION_ID, TRIM(r.RDB$RELATION_NAME), TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, "
                   "f.RDB$CHARACTER_LENGTH, COALESCE(rf.RDB$NULL_FLAG, 0), CAST(rf.RDB$DEFAULT_SOURCE AS VARCHAR(80)) "
                   "FROM RDB$RELATIONS r JOIN RDB$RELATION_FIELDS rf ON rf.RDB$RELATION_NAME = r.RDB$RELATION_NAME "
                   "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) "
                   "= 0 AND r.RDB$VIEW_BLR IS NULL ORDER BY r.RDB$RELATION_NAME, rf.RDB$FIELD_POSITION")) +
               u'\n' + Indexes();
    }
    QString Indexes()
    {
        return Rows(QStringLiteral(
            "SELECT TRIM(i.RDB$RELATION_NAME), TRIM(i.RDB$INDEX_NAME), TRIM(s.RDB$FIELD_NAME) FROM RDB$INDICES i "
            "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME WHERE COALESCE(i.RDB$SYSTEM_FLAG, 0) "
            "= 0 AND i.RDB$INDEX_NAME NOT STARTING WITH 'RDB$' ORDER BY 2, s.RDB$FIELD_POSITION"));
    }
    QString Customers(const QString& name)
    {
        return Rows(QStringLiteral("SELECT ID, CODE, %1, NOTE FROM CUSTOMER ORDER BY ID").arg(name));
    }
    QString Orders() { return Rows(QStringLiteral("SELECT ID, CUSTID, QTY FROM ORDERS ORDER BY ID")); }

    TDictionaryFolder dictionary;
    test::Override<WexgGlobal::TProgramSettings> settings{
        WexgGlobal::ProgramSettings, [](const WexgGlobal::TProgramSettings& s) { WexgGlobal::ProgramSettings() = s; }};
    test::Override<QString> dictionaryFolder{WexgGlobal::DictionaryDir,
                                             [](const QString& s) { WexgGlobal::DictionaryDir() = s; }};
};

const QString kOrders = QStringLiteral("10|1|5;11|2|1");

TEST_P(UpgradeTest, ARenameThenEveryKindOfChangeKeepsTheRows)
{
    BuildShop();
    ASSERT_EQ(Verified(), QStringList());
    ASSERT_EQ(Customers("NAME"), "1|C1|Ada|a;2|C2|Bob|b;3|||c");

    // A pure rename: ALTER TABLE renames the column and keeps its values; the copy goes by name.
    WriteDictionary(Shop({.renamed = true}));
    EXPECT_TRUE(Upgrade()) << Log().join('\n').toStdString();
    EXPECT_EQ(Verified(), QStringList());
    EXPECT_EQ(Customers("FULLNAME"),
              GetParam() == umAlterTable ? "1|C1|Ada|a;2|C2|Bob|b;3|||c" : "1|C1||a;2|C2||b;3|||c");
    EXPECT_EQ(Orders(), kOrders);

    WriteDictionary(Shop({.renamed = true, .altered = true}));
    EXPECT_TRUE(Upgrade()) << Log().join('\n').toStdString();
    EXPECT_EQ(Verified(), QStringList());
    const QString customers = Customers("FULLNAME");
    EXPECT_EQ(Orders(), kOrders);
    EXPECT_EQ(Indexes(),
              "CUSTOMER|IX_CUSTOMER_CODE|CODE;CUSTOMER|IX_CUSTOMER_NOTE|NOTE;ORDERS|ORDERS_CUST|CUSTID;"
              "CUSTOMER|PK_CUSTOMER|ID;ORDERS|PK_ORDERS|ID;PRODUCT|PK_PRODUCT|ID");
    // The new defaults and the wider string hold for new rows; the view and the key are back.
    Exec({"INSERT INTO CUSTOMER (ID, CODE, NOTE) VALUES ('4', '12345678901234567890', 'd')",
          "INSERT INTO ORDERS (ID, CUSTID) VALUES ('12', '4')", "INSERT INTO PRODUCT (ID) VALUES ('P')"});
    EXPECT_EQ(Rows("SELECT STATUS, CODE FROM CUSTOMER WHERE ID = '4'"), "NEW|12345678901234567890");
    EXPECT_EQ(Rows("SELECT QTY FROM V_ORDERS WHERE ID = '12'"), "2");
    EXPECT_EQ(Rows("SELECT N FROM P_COUNT"), "3");
    EXPECT_ANY_THROW(Exec({"INSERT INTO CUSTOMER (ID) VALUES ('5')"})) << "NOTE is required";
    EXPECT_ANY_THROW(Exec({"INSERT INTO ORDERS (ID, CUSTID) VALUES ('13', 'X')"})) << "the key holds";

    // Nothing left to do: the second run logs nothing and makes no table anew.
    const QString structure = Structure();
    EXPECT_TRUE(Upgrade()) << Log().join('\n').toStdString();
    EXPECT_EQ(Structure(), structure);
    EXPECT_EQ(Customers("FULLNAME"), customers + ";4|12345678901234567890||d");
}

// A false answer at the second table ends the upgrade: the first table's statements stay, the
// second is as it was.
TEST_P(UpgradeTest, ACancelAtTheSecondTableKeepsTheFirst)
{
    BuildShop();
    WriteDictionary(Shop({.altered = true}));
    const auto stopAtOrders = [](const QString& operation, int) { return !operation.contains("\"ORDERS\""); };
    EXPECT_FALSE(Upgrade(stopAtOrders));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'CUSTOMER' AND "
                   "RDB$FIELD_NAME = 'STATUS'"),
              "1");
    EXPECT_EQ(Customers("NAME"), "1|C1|Ada|a;2|C2|Bob|b;3|||c");
    EXPECT_EQ(Orders(), kOrders);
    EXPECT_EQ(Rows("SELECT CAST(RDB$DEFAULT_SOURCE AS VARCHAR(20)) FROM RDB$RELATION_FIELDS WHERE "
                   "RDB$RELATION_NAME = 'ORDERS' AND RDB$FIELD_NAME = 'QTY'"),
              "DEFAULT 1");

    // The next run finishes the work (its drops miss what the cancel left dropped).
    Upgrade();
    EXPECT_EQ(Verified(), QStringList());
    EXPECT_EQ(Orders(), kOrders);
    EXPECT_EQ(Rows("SELECT N FROM P_COUNT"), "2");
}

// A script-only upgrade changes nothing; its script, run by isql-fb, brings the database to the
// dictionary with its rows.
TEST_P(UpgradeTest, TheScriptOfAScriptOnlyUpgradeRunsInIsql)
{
    BuildShop();
    WriteDictionary(Shop({.altered = true}));
    const QString structure = Structure();
    EXPECT_TRUE(manager.UpgradeDatabaseStructure(GetParam(), false, false, false, false, {}, {}, {}))
        << Log().join('\n').toStdString();
    EXPECT_EQ(Structure(), structure);
    folder.Write(QStringLiteral("upgrade.sql"),
                 (manager.GetSQLScript()->Text() + QStringLiteral("COMMIT;\r\n")).toUtf8());
    manager.SQLMetaData()->SetConnected(false);
    const test::IsqlResult isql =
        test::RunIsql(folder.File(QStringLiteral("test.fdb")), folder.File(QStringLiteral("upgrade.sql")));
    EXPECT_EQ(isql.ExitCode, 0) << isql.Errors.toStdString() << manager.GetSQLScript()->Text().toStdString();
    Open();
    EXPECT_EQ(Verified(), QStringList());
    EXPECT_EQ(Customers("NAME"), "1|C1|Ada|a;2|C2|Bob|b;3|||c");
    EXPECT_EQ(Orders(), kOrders);
}

INSTANTIATE_TEST_SUITE_P(BothRoads, UpgradeTest, ::testing::Values(umAlterTable, umTempTables),
                         [](const ::testing::TestParamInfo<TUpgradeMode>& info) {
                             return info.param == umAlterTable ? "AlterTable" : "TempTables";
                         });

}  // namespace
