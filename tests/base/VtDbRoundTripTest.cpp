// Table definitions created in an embedded Firebird database with the DDL builders, read back
// with the metadata reader, normalised and compared; then changes found and undone.

#include "VtDBXpress.h"
#include "VtDbLib.h"
#include "VtDbxMetadata.h"
#include "VtMultiLanguage.h"
#include "VtStrUtils.h"
#include "db/DBClient.h"

#include "VtTestConnection.h"

#include <gtest/gtest.h>

#include <functional>

using namespace corvix;

namespace {

// One dictionary field as the test tables list it. The size is 0 for types given no size here. The
// default is kept as text and stays at the same position as the field when Load builds the
// defaults list.
struct FieldDesc {
    const char* name;
    TFieldType type;
    int size;
    bool required;
    const char* defaultValue;
};

// The fields are a semicolon-separated list in key order, as in "CODE;ID". An empty options value
// makes a plain index.
struct IndexDesc {
    const char* name;
    const char* fields;
    TIndexOptions options;
};

// Plain data that Load turns into a Definition. Differences, Create and Upgrade each build their
// own from it.
struct TableDesc {
    QString name;
    QList<FieldDesc> fields;
    QList<IndexDesc> indexes;
};

// Every field type the dictionary uses, required fields, defaults, a composite primary key,
// unique, descending and plain indexes.
TableDesc Customer()
{
    // The field order fixes the defaults order: default 0 belongs to CODE, which is why "changed
    // default" below edits entry 0 and the message names CODE ('A' to 'Z'). There are 19 fields,
    // the Database count in the "new field" message.
    return {QStringLiteral("CUSTOMER"),
            {{"CODE", ftString, 10, true, "A"},
             {"ID", ftInteger, 0, true, ""},
             {"NAME", ftString, 40, true, ""},
             {"SMALL", ftSmallint, 0, false, ""},
             {"ACTIVE", ftBoolean, 0, false, "True"},
             {"RATE", ftFloat, 0, false, ""},
             {"PRICE", ftCurrency, 0, false, "0"},
             {"BORN", ftDate, 0, false, ""},
             {"AT_TIME", ftTime, 0, false, ""},
             {"SEEN", ftDateTime, 0, false, "CAST(CURRENT_TIMESTAMP AS TIMESTAMP)"},
             {"MULTI", ftVarBytes, 60, false, ""},
             {"BLOB_DATA", ftBlob, 0, false, ""},
             {"NOTES", ftMemo, 0, false, ""},
             {"PHOTO", ftGraphic, 100, false, ""},
             {"COLOR", ftLargeint, 0, false, ""},
             {"CHARS", ftArray, 20, false, ""},
             {"FILE_NAME", ftOraBlob, 120, false, ""},
             {"FOLDER", ftOraClob, 120, false, ""},
             {"HTML", ftWideMemo, 0, false, ""}},
            {{"PK_CUSTOMER", "CODE;ID", ixPrimary | ixUnique},
             {"IX_CUSTOMER_NAME", "NAME", ixUnique},
             {"IX_CUSTOMER_SEEN", "SEEN", ixDescending},
             {"IX_CUSTOMER_BORN", "BORN;NAME", {}}}};
}

// A smaller table with a single-field primary key. Only CreatedTablesReadBackEqual uses it.
TableDesc Orders()
{
    return {QStringLiteral("ORDERS"),
            {{"ORDER_ID", ftInteger, 0, true, ""},
             {"CUSTOMER_CODE", ftString, 10, true, ""},
             {"TOTAL", ftCurrency, 0, false, ""},
             {"NOTE", ftString, 200, false, "none"}},
            {{"PK_ORDERS", "ORDER_ID", ixPrimary | ixUnique}, {"IX_ORDERS_CUSTOMER", "CUSTOMER_CODE", {}}}};
}

// Each test opens the connection in SetUp, so Query and every Sql* call below run on an open
// connection.
class VtDbRoundTripTest : public test::VtConnectionTest {
protected:
    void SetUp() override { connection_.Open(); }

    // The caller owns the returned query, which is already open, so rows can be read at once.
    std::unique_ptr<TSQLQuery> Query(const QString& sql)
    {
        auto query = std::make_unique<TSQLQuery>();
        query->SetSQLConnection(Connection());
        query->SetSQL(sql);
        query->Open();
        return query;
    }

    // The dictionary's definition of a table as the database manager loads it: the field and
    // index definitions of a client dataset and one default per field.
    struct Definition {
        // Holds the field and index definitions only; CreateDataSet is never called on it.
        TClientDataSet dataSet;
        // Parallel to the field definitions: line i is the default of field i. Any change that
        // adds a field must add a default line too, or later defaults pair with the wrong field.
        TStringList defaults;
    };

    // Appends in the order of desc, so the field and default lists stay aligned. Each caller
    // passes a fresh Definition, so nothing is added twice.
    void Load(const TableDesc& desc, Definition& dict)
    {
        for (const FieldDesc& field : desc.fields) {
            dict.dataSet.FieldDefs().Add(QString::fromLatin1(field.name), field.type, field.size, field.required);
            dict.defaults.Add(QString::fromLatin1(field.defaultValue));
        }
        for (const IndexDesc& index : desc.indexes)
            dict.dataSet.IndexDefs().Add(QString::fromLatin1(index.name), QString::fromLatin1(index.fields),
                                         index.options);
    }

    // The database's definition of the table: fields, required flags, defaults and indexes.
    void ReadDatabase(const QString& tableName, TVtSQLTable& table, TStringList& defaults)
    {
        // UpdateDefs reads the field definitions of tableName through this connection.
        table.SetSQLConnection(Connection());
        table.SetTableName(tableName);
        table.UpdateDefs();
        // Required flags and indexes come from the metadata reader, not the table.
        for (int i = 0; i < table.FieldDefs().Count(); ++i)
            table.FieldDefs()[i]->SetRequired(false);
        // A columns schema dataset for the one table. It answers both the required flags and the
        // defaults.
        TVtSQLMetadata columns;
        columns.SetDBConnection(Connection());
        columns.SetSchemaInfoType(stColumns);
        columns.SetSchemaInfoObjectName(tableName);
        // Sets each field's required flag from the catalogue. The metadata tests show it replaces
        // flags rather than merging them.
        columns.UpdateFieldDefsRequired(table.FieldDefs());
        // One line per column of the table, cleaned for the dialect the connection reports; the
        // lines are in column order, not dictionary order.
        columns.UpdateDefaultValues(GetConnectionSQLType(Connection()), defaults);
        // The true asks for all the table's indexes, not the primary one alone.
        SqlGetIndexDefs(Connection(), {}, tableName, true, table.IndexDefs());
    }

    // The comparison's verdict on the table, as the structure check logs it: empty when equal.
    QString Differences(const TableDesc& desc, const std::function<void(Definition&)>& change = {})
    {
        // A fresh definition each call, so every change wanted must come through change;
        // ChangesAreFoundAndUndone replays all earlier changes for that reason.
        Definition dict;
        Load(desc, dict);
        if (change)
            change(dict);
        TVtSQLTable table;
        TStringList dbDefaults;
        ReadDatabase(desc.name, table, dbDefaults);
        // The dictionary side is adjusted with the table read back at hand, the same call Create
        // makes against an empty dataset and Upgrade against the table.
        SqlAdjustFieldDefs(Connection(), &dict.dataSet, &dict.defaults, &table);
        QString text;
        // With the last argument true each check raises EDatabaseError carrying its message.
        // Running them in separate try blocks lets an index difference be reported even when the
        // fields already differ, fields first.
        for (const auto& check : std::initializer_list<std::function<void()>>{
                 [&] {
                     CheckFieldDefsEqual(dict.dataSet.FieldDefs(), table.FieldDefs(), false, false, &dict.defaults,
                                         &dbDefaults, true);
                 },
                 [&] { CheckIndexDefsEqual(dict.dataSet.IndexDefs(), table.IndexDefs(), false, false, true); }}) {
            try {
                check();
            } catch (const EDatabaseError& e) {
                text += e.Message();
            }
        }
        // Empty when both checks pass. For example, the "new field" change yields just the field
        // count line.
        return text;
    }

    // Creates the table and its indexes from the normalised dictionary definition.
    void Create(const TableDesc& desc)
    {
        // Create adjusts against an empty dataset because no table exists yet to compare with.
        Definition dict;
        Load(desc, dict);
        TClientDataSet none;
        SqlAdjustFieldDefs(Connection(), &dict.dataSet, &dict.defaults, &none);
        // Field definitions and their defaults go into one CREATE; the indexes follow one by one,
        // the primary one among them.
        SqlCreateTable(Connection(), desc.name, {}, dict.dataSet.FieldDefs(), false, &dict.defaults, true);
        for (int i = 0; i < dict.dataSet.IndexDefs().Count(); ++i)
            SqlCreateIndex(Connection(), desc.name, *dict.dataSet.IndexDefs()[i], true);
    }

    // Brings the table to the dictionary's definition as the structure upgrade does: defaults
    // by ALTER TABLE when only they differ, otherwise through a temporary copy; then the missing
    // or different indexes.
    void Upgrade(const TableDesc& desc, const std::function<void(Definition&)>& change)
    {
        // Reads and adjusts exactly as Differences does, so the upgrade decides on the same
        // definitions that the comparison reports on.
        Definition dict;
        Load(desc, dict);
        change(dict);
        TVtSQLTable table;
        TStringList dbDefaults;
        ReadDatabase(desc.name, table, dbDefaults);
        SqlAdjustFieldDefs(Connection(), &dict.dataSet, &dict.defaults, &table);
        const TFieldDefs& dictDefs = dict.dataSet.FieldDefs();
        // A separate copy of the database fields, passed to both checks and then to
        // UpgradeDefaults or Rebuild.
        TFieldDefs dbDefs(nullptr);
        dbDefs.Assign(table.FieldDefs());
        // The last argument false makes the check return a verdict instead of raising.
        if (!CheckFieldDefsEqual(dictDefs, dbDefs, false, false, &dict.defaults, &dbDefaults, false)) {
            // This second check leaves both default lists out. If it finds the fields equal, the
            // difference lies in the defaults alone, and ALTER TABLE is enough.
            if (CheckFieldDefsEqual(dictDefs, dbDefs, true, false, nullptr, nullptr, false))
                UpgradeDefaults(desc.name, dictDefs, dbDefs, dict.defaults, dbDefaults);
            else
                Rebuild(desc.name, dictDefs, dbDefs, dict.defaults, table.IndexDefs());
        }
        // Each dictionary index is kept when an equal one of that name exists, dropped and made
        // again when it differs, and made when missing. Indexes found only in the database are
        // left alone.
        const TIndexDefs& dictIndexes = dict.dataSet.IndexDefs();
        for (int i = 0; i < dictIndexes.Count(); ++i) {
            // After Rebuild the table's index list is empty, so every dictionary index is made
            // again here.
            const TIndexDef* existing = FindIndexDefByName(table.IndexDefs(), dictIndexes[i]->Name);
            if (existing && CompareIndexDefs(*dictIndexes[i], *existing).isEmpty())
                continue;
            if (existing)
                SqlDropIndex(Connection(), desc.name, *dictIndexes[i], true);
            SqlCreateIndex(Connection(), desc.name, *dictIndexes[i], true);
        }
    }

    // Only reached when the fields match apart from defaults, so every dictionary field name is
    // found in dbDefs.
    void UpgradeDefaults(const QString& tableName, const TFieldDefs& dictDefs, const TFieldDefs& dbDefs,
                         const TStringList& dictDefaults, const TStringList& dbDefaults)
    {
        for (int i = 0; i < dictDefs.Count(); ++i) {
            const QString name = dictDefs[i]->Name;
            // The dictionary default is taken by dictionary position.
            const QString dictDefault = dictDefaults[i];
            // The database default is taken by the position of the same name in the database
            // fields, since the two orders need not agree.
            const QString dbDefault = dbDefaults[dbDefs.IndexOf(name)];
            // Compared without regard to case, so a default differing only in letter case is left
            // as it is.
            if (SameTextNoCase(dictDefault, dbDefault))
                continue;
            // An existing default is dropped before the new one is set. For CODE, 'A' is dropped,
            // then 'Z' is set.
            if (!dbDefault.isEmpty())
                SqlDropDefaultValue(Connection(), name, tableName, {}, true);
            SqlSetDefaultValue(Connection(), name, tableName, dictDefault, dictDefs[i]->DataType, {}, true);
        }
    }

    // The rows go to "APP_" + name and come back into the table made anew; its indexes are
    // made again by the index step.
    void Rebuild(const QString& tableName, const TFieldDefs& dictDefs, const TFieldDefs& dbDefs,
                 const TStringList& dictDefaults, TIndexDefs& dbIndexes)
    {
        // For CUSTOMER the copy is APP_CUSTOMER.
        const QString copy = QStringLiteral("APP_") + tableName;
        // The copy takes the database's own field definitions and no defaults, so every current
        // column and row fits in it.
        SqlCreateTable(Connection(), copy, {}, dbDefs, true, nullptr, true);
        SqlCopyTableData(Connection(), tableName, copy, dbDefs, dbDefs, nullptr, true);
        // Dropping the table takes its indexes with it, which is why dbIndexes is cleared at the
        // end.
        SqlDropTable(Connection(), tableName, true);
        SqlCreateTable(Connection(), tableName, {}, dictDefs, false, &dictDefaults, true);
        // The rows are mapped from the old fields to the dictionary fields with the dictionary
        // defaults; the row inserted before EXTRA existed later reads 7 there.
        SqlCopyTableData(Connection(), copy, tableName, dbDefs, dictDefs, &dictDefaults, true);
        SqlDropTable(Connection(), copy, true);
        // Emptying the list makes the index step in Upgrade treat every dictionary index as
        // missing.
        dbIndexes.Clear();
    }
};

// Each table must read back with no field or index difference right after Create.
TEST_F(VtDbRoundTripTest, CreatedTablesReadBackEqual)
{
    for (const TableDesc& desc : {Customer(), Orders()}) {
        Create(desc);
        EXPECT_EQ(Differences(desc), QString()) << desc.name.toStdString();
    }
    // The primary index alone, unless all are asked for; in key order.
    TIndexDefs primary;
    // False asks for the primary index only.
    SqlGetIndexDefs(Connection(), {}, QStringLiteral("CUSTOMER"), false, primary);
    ASSERT_EQ(primary.Count(), 1);
    // Key order, not name order: CODE comes before ID as declared in PK_CUSTOMER.
    EXPECT_EQ(primary[0]->Fields, QStringLiteral("CODE;ID"));
    EXPECT_EQ(primary[0]->Options, ixPrimary | ixUnique);
}

// A row is inserted first so that every rebuild must carry it through the copy table and back.
TEST_F(VtDbRoundTripTest, ChangesAreFoundAndUndone)
{
    const TableDesc desc = Customer();
    Create(desc);
    connection_.ExecuteDirect(
        QStringLiteral("INSERT INTO CUSTOMER (CODE, ID, NAME, NOTES) VALUES ('B', 1, 'First', 'kept')"));

    // Each change comes on top of the ones before it.
    struct Change {
        // A label for SCOPED_TRACE, the change applied on top of the earlier ones, and the message
        // Differences must give before the upgrade.
        const char* what;
        std::function<void(Definition&)> apply;
        const char* found;
    };
    const Change changes[] = {
        {"new field",
         [](Definition& dict) {
             dict.dataSet.FieldDefs().Add(QStringLiteral("EXTRA"), ftInteger);
             dict.defaults.Add(QStringLiteral("7"));
         },
         "Number of fields differs: dictionary:20; Database:19\r\n"},
        {"wider string", [](Definition& dict) { dict.dataSet.FieldDefs().Find(QStringLiteral("NAME"))->Size = 80; },
         "Fields structure differs:\r\nSize of field NAME differs: dictionary:80; Database:40\r\n"},
        {"changed default", [](Definition& dict) { dict.defaults.SetStrings(0, QStringLiteral("Z")); },
         "Fields structure differs:\r\nDefault value for field CODE differs: dictionary:''Z''; "
         "Database:''A''\r\n"},
    };
    // Grows by one change per step. Since Differences and Upgrade rebuild the definition each
    // time, dropping an earlier change would make the table look changed back.
    std::vector<std::function<void(Definition&)>> applied;
    const auto all = [&applied](Definition& dict) {
        for (const auto& apply : applied)
            apply(dict);
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        applied.push_back(change.apply);
        // Before Upgrade, exactly the expected message; after it, none at all.
        EXPECT_EQ(Differences(desc, all), QString::fromLatin1(change.found));
        Upgrade(desc, all);
        EXPECT_EQ(Differences(desc, all), QString());
    }
    auto row = Query(QStringLiteral("SELECT * FROM CUSTOMER"));
    // The one inserted row survives all three upgrades, with its memo text intact and the new
    // field at its default.
    ASSERT_EQ(row->RecordCount(), 1);
    EXPECT_EQ(row->FieldByName(QStringLiteral("NOTES"))->AsString(), QStringLiteral("kept"));
    EXPECT_EQ(row->FieldByName(QStringLiteral("EXTRA"))->AsInteger(), 7);

    // A dropped index is missing from the database until it is made again.
    TIndexDef seen;
    seen.Name = QStringLiteral("IX_CUSTOMER_SEEN");
    seen.Fields = QStringLiteral("SEEN");
    seen.Options = ixDescending;
    SqlDropIndex(Connection(), desc.name, seen, true);
    // The dictionary has four indexes against three left in the database; the text must match the
    // checker's message exactly.
    EXPECT_EQ(Differences(desc, all), QStringLiteral("Numer of indexes differs: dictionary:4; Database:3\r\n"));
    // Fields already match, so only the index step runs and makes the missing index.
    Upgrade(desc, all);
    EXPECT_EQ(Differences(desc, all), QString());
}

}  // namespace
