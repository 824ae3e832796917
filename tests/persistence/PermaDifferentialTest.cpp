// The same objects in an XML repository and in Firebird tables made from the model's relational
// scheme through the DDL builders; a table of conditions run both ways must answer the same Ids
// in the same order: the repository's evaluator reads a condition as the database reads its
// translation.

#include "PermaRelationalTestBroker.h"
#include "PermaScheme.h"
#include "PermaXMLBroker.h"

#include "VtDBXpress.h"
#include "VtDbLib.h"
#include "db/Params.h"
#include "dbx/SqlDataSet.h"

#include "TestDatabase.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

using namespace corvix;
using namespace permatest;

namespace {

// Customer class stored in both the XML repository and the DiffCustomers table; its three
// attribute fields are bound by name to the members below, and City may be NULL.
class TDiffCustomer : public TPermaObject {
    Q_GADGET
    CORVIX_CLASS
public:
    // Each name added here must match an attribute that RegisterDiffModel declares for
    // TDiffCustomer, so the object fields and the metadata line up.
    static void DeclareAttributeFields(TPermaAttributeFieldTable& table)
    {
        table.Add(QStringLiteral("Name"), &TDiffCustomer::_Name);
        table.Add(QStringLiteral("City"), &TDiffCustomer::_City);
        table.Add(QStringLiteral("Rating"), &TDiffCustomer::_Rating);
    }

    TPermaString* _Name = nullptr;
    TPermaString* _City = nullptr;
    TPermaInteger* _Rating = nullptr;
};

// Order class whose Customer reference makes the path conditions (Customer.City, Customer.Rating)
// and the EXISTS ... USING Customer cases possible.
class TDiffOrder : public TPermaObject {
    Q_GADGET
    CORVIX_CLASS
public:
    static void DeclareAttributeFields(TPermaAttributeFieldTable& table)
    {
        table.Add(QStringLiteral("Number"), &TDiffOrder::_Number);
        table.Add(QStringLiteral("Amount"), &TDiffOrder::_Amount);
        table.Add(QStringLiteral("Note"), &TDiffOrder::_Note);
        table.Add(QStringLiteral("Customer"), &TDiffOrder::_Customer);
    }

    TPermaInteger* _Number = nullptr;
    TPermaFloat* _Amount = nullptr;
    TPermaString* _Note = nullptr;
    // Set only for orders whose number is not a multiple of 6; otherwise it stays unset, which is
    // what the Customer IS NULL case counts.
    TPermaReference* _Customer = nullptr;
};

// The model of the two classes (once).
void RegisterDiffModel()
{
    RegisterPermaTestModel();
    // The static initializer runs the class registration once per process, however many tests call
    // RegisterDiffModel.
    static const bool registered = [] {
        PermaRegisterClassOf<TDiffCustomer>();
        PermaRegisterClassOf<TDiffOrder>();
        return true;
    }();
    (void)registered;
    // The metadata lives in the global class model and outlives each test, so later calls find
    // TDiffOrder and skip adding the attributes a second time.
    if (GetClassModel()->ClassMetadatas()->Find(QStringLiteral("TDiffOrder")))
        return;
    TPermaClassMetadata* customer = AddSqlClass(QStringLiteral("TDiffCustomer"), peStored);
    customer->SetStorageName(QStringLiteral("DiffCustomers"));
    AddSqlAttribute(customer, QStringLiteral("Name"), atString)->SetSize(30);
    TPermaAttributeMetadata* city = AddSqlAttribute(customer, QStringLiteral("City"), atString);
    city->SetSize(30);
    // City and Note are the only nullable attributes, and the IS NULL conditions and NULL ordering
    // cases depend on them.
    city->SetUseNull(true);
    AddSqlAttribute(customer, QStringLiteral("Rating"), atInteger);
    TPermaClassMetadata* order = AddSqlClass(QStringLiteral("TDiffOrder"), peStored);
    order->SetStorageName(QStringLiteral("DiffOrders"));
    AddSqlAttribute(order, QStringLiteral("Number"), atInteger);
    AddSqlAttribute(order, QStringLiteral("Amount"), atFloat);
    TPermaAttributeMetadata* note = AddSqlAttribute(order, QStringLiteral("Note"), atString);
    note->SetSize(30);
    note->SetUseNull(true);
    // The reference names its target class; in the table it becomes the CustomerClass and
    // CustomerId columns that Fill writes.
    AddSqlAttribute(order, QStringLiteral("Customer"), atReference, QStringLiteral("TDiffCustomer"));
}

// Maps the scheme's field data types onto dataset field types for the DDL builders; a type missing
// from the switch gives ftUnknown.
TFieldType FieldTypeOf(TPermaDataType type)
{
    switch (type) {
    case dtInteger:
    case dtEnum: return ftInteger;
    case dtFloat: return ftFloat;
    case dtCurrency: return ftCurrency;
    case dtBoolean: return ftBoolean;
    case dtString: return ftString;
    case dtMemo: return ftMemo;
    case dtDateTime: return ftDateTime;
    case dtBlob: return ftBlob;
    case dtDate: return ftDate;
    case dtTime: return ftTime;
    }
    return ftUnknown;
}

struct CustomerRow {
    const char* id;
    const char* name;
    // A null pointer here is written as NULL in the table; only C3 has none.
    const char* city;  // null: none
    int rating;
};

// Five customers, two of them in Roma (C1, C4), which is why the Customer.City = :city case
// expects 10 orders: 5 for each.
const CustomerRow kCustomers[] = {
    {"C1", "Rossi", "Roma", 3}, {"C2", "Bianchi", "Milano", 1}, {"C3", "Verdi", nullptr, 2},
    {"C4", "Neri", "Roma", 5},  {"C5", "Gialli", "Torino", 0},
};

// Orders O01..O30: numbers 1..30, amounts with ties, notes with NULLs, some without customer.
struct OrderRow {
    QString id;
    int number;
    double amount;
    // An empty note is inserted as NULL in the table, so notes index 0 and 3 become NULL rows.
    QString note;  // empty: NULL
    QString customer;
};

std::vector<OrderRow> Orders()
{
    std::vector<OrderRow> rows;
    // Indexed by n % 8, so NULL notes fall on n = 3, 8, 11, 16, 19, 24, 27 (7 rows). The mixed
    // case "alpha" and "Alpha" and the literal _ and % exercise LIKE.
    const char* notes[] = {"", "urgent", "alpha", "", "beta", "Alpha", "a_b", "100%"};
    // The Id is zero-padded to two digits, so ORDER BY Id sorts like Number (O09 before O10). The
    // amount is (n % 7) * 25.5, from 0 up to 153, with ties: n = 1, 8, 15, 22, 29 all give 25.5.
    // The customer is C(n % 5 + 1), e.g. n = 7 gives C3, except when n % 6 == 0.
    for (int n = 1; n <= 30; ++n)
        rows.push_back({QStringLiteral("O%1").arg(n, 2, 10, QLatin1Char('0')), n, (n % 7) * 25.5,
                        QString::fromLatin1(notes[n % 8]),
                        n % 6 == 0 ? QString() : QStringLiteral("C%1").arg(n % 5 + 1)});
    return rows;
}

class PermaDifferentialTest : public ::testing::Test {
protected:
    // The order matters: the model is registered first, the SQL connection is opened before
    // CreateTables uses it, and Fill needs the tables and the column lists that CreateTables
    // records.
    void SetUp() override
    {
        RegisterDiffModel();
        accessor.SetRootFolder(folder.Path());
        xmlConnector.SetConnection(&accessor);
        xmlConnector.Connect();
        sql.SetDriverName(QStringLiteral("Interbase"));
        sql.Params().Assign(&db.Connection().Params());
        sql.Open();
        CreateTables();
        Fill();
    }

    // The tables of the two classes, from the relational scheme, through the DDL builders.
    void CreateTables()
    {
        // A separate model holding copies of just the two class metadata keeps the scheme to their
        // two tables, which the assertion checks.
        TPermaModel model;
        for (TClass cls : {&TDiffCustomer::staticMetaObject, &TDiffOrder::staticMetaObject})
            model.ClassMetadatas()->Add()->Assign(PermaObjectInfo(cls).Metadata());
        std::unique_ptr<TPermaScheme> scheme = sqlConnector.CreateScheme(&model);
        ASSERT_EQ(scheme->TableMetadataCount(), 2);
        for (int t = 0; t < scheme->TableMetadataCount(); ++t) {
            TPermaTableMetadata* table = scheme->TableMetadatas(t);
            TClientDataSet none;
            TClientDataSet dictionary;
            for (int f = 0; f < table->FieldMetadataCount(); ++f) {
                TPermaFieldMetadata* field = table->FieldMetadatas()->Items(f);
                const TFieldType type = FieldTypeOf(field->DataType());
                // Only string fields carry a size; the required flag comes from the field's
                // foRequired option.
                dictionary.FieldDefs().Add(field->GetName(), type, type == ftString ? field->Size() : 0,
                                           field->Options().testFlag(foRequired));
            }
            SqlAdjustFieldDefs(&sql, &dictionary, nullptr, &none);
            SqlCreateTable(&sql, table->GetName(), {}, dictionary.FieldDefs(), false, nullptr, true);
            // Insert reads this list, so every column gets a value or NULL, including ones Fill
            // never names.
            columns[table->GetName()] = ColumnNames(table);
        }
    }

    static QStringList ColumnNames(TPermaTableMetadata* table)
    {
        QStringList names;
        for (int f = 0; f < table->FieldMetadataCount(); ++f)
            names << table->FieldMetadatas()->Items(f)->GetName();
        return names;
    }

    // A row by plain SQL: each column from values, else NULL.
    void Insert(const QString& table, const QVariantMap& values)
    {
        // An unknown table yields an empty list, and then an INSERT with no columns.
        const QStringList& names = columns.value(table);
        QStringList markers;
        TParams params;
        for (const QString& name : names) {
            markers << QLatin1Char(':') + name;
            // A column absent from values gives an invalid QVariant, which falls to an ftString
            // parameter with no value, i.e. NULL.
            const QVariant value = values.value(name);
            // Parameter type follows the variant: double to ftFloat, int to ftInteger, anything
            // else (strings, invalid) to ftString.
            params
                .CreateParam(value.typeId() == QMetaType::Double ? ftFloat
                             : value.typeId() == QMetaType::Int  ? ftInteger
                                                                 : ftString,
                             name, ptInput)
                ->SetValue(value);
        }
        db.Connection().Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(table, names.join(QStringLiteral(", ")), markers.join(QStringLiteral(", "))),
                                &params);
    }

    void Fill()
    {
        // Holders are kept by Id so each order's reference can point at the stored customer
        // object; every Id C1..C5 that orders use is filled here first.
        std::map<QString, TPermaHolder<TDiffCustomer>> customers;
        for (const CustomerRow& row : kCustomers) {
            TPermaHolder<TDiffCustomer> customer = NewPermaObject<TDiffCustomer>(&xmlConnector);
            customer->SetId(QString::fromLatin1(row.id));
            customer->_Name->SetValue(QString::fromLatin1(row.name));
            customer->_City->SetValue(QString::fromLatin1(row.city));
            customer->_Rating->SetValue(row.rating);
            customer->Store();
            Insert(QStringLiteral("DiffCustomers"),
                   {{"Class", "TDiffCustomer"},
                    {"Id", customer->Id()},
                    {"UpdateCount", 1},
                    {"Name", customer->_Name->Value()},
                    {"City", row.city ? QVariant(QString::fromLatin1(row.city)) : QVariant()},
                    {"Rating", row.rating}});
            // Moving the holder in keeps the customer alive for the order loop.
            customers[customer->Id()] = std::move(customer);
        }
        for (const OrderRow& row : Orders()) {
            TPermaHolder<TDiffOrder> order = NewPermaObject<TDiffOrder>(&xmlConnector);
            order->SetId(row.id);
            order->_Number->SetValue(row.number);
            order->_Amount->SetValue(row.amount);
            order->_Note->SetValue(row.note);
            if (!row.customer.isEmpty())
                order->_Customer->SetValue(customers[row.customer].Get());
            order->Store();
            QVariantMap values = {
                {"Class", "TDiffOrder"}, {"Id", row.id},
                {"UpdateCount", 1},      {"Number", row.number},
                {"Amount", row.amount},  {"Note", row.note.isEmpty() ? QVariant() : QVariant(row.note)}};
            if (!row.customer.isEmpty()) {
                values["CustomerClass"] = QStringLiteral("TDiffCustomer");
                values["CustomerId"] = row.customer;
            }
            Insert(QStringLiteral("DiffOrders"), values);
        }
    }

    // Both roads get the same three values; lo = 5 and hi = 25 select Numbers 5..24, the 20 Ids
    // the first two cases expect.
    void SetParams(TParams& params) const
    {
        params.CreateParam(ftInteger, QStringLiteral("lo"), ptInput)->SetValue(5);
        params.CreateParam(ftInteger, QStringLiteral("hi"), ptInput)->SetValue(25);
        params.CreateParam(ftString, QStringLiteral("city"), ptInput)->SetValue(QStringLiteral("Roma"));
    }

    // The Ids the repository answers, in order.
    QString RepositoryIds(const QString& command)
    {
        // The command runs on the XML repository's own evaluator; objects come back already in the
        // command's order.
        std::unique_ptr<TPermaQuery> query = xmlConnector.CreateQuery();
        query->SetCommand(command);
        SetParams(*query->Params());
        query->Open();
        QStringList ids;
        // Ids are joined with single spaces, the same form DatabaseIds builds, so the two strings
        // compare directly.
        for (int i = 0; i < query->ObjectCount(); ++i)
            ids << static_cast<TPermaObject*>(query->Objects(i))->Id();
        return ids.join(u' ');
    }

    // The Ids the database answers to the translated command, in order.
    QString DatabaseIds(const QString& command)
    {
        // The test connector only translates the command into SQL text, which is then run on the
        // real Firebird connection.
        TSqlTestQuery translation(&sqlConnector);
        translation.SetCommand(command);
        TSQLQuery query;
        query.SetSQLConnection(&db.Connection());
        query.SetSQL(translation.Statement());
        TParams params;
        SetParams(params);
        // Every parameter named in the translated statement takes its value by name from
        // SetParams.
        for (int i = 0; i < query.Params().Count(); ++i)
            query.Params()[i]->SetValue(params.ParamByName(query.Params()[i]->Name())->Value());
        query.Open();
        QStringList ids;
        for (; !query.Eof(); query.Next())
            ids << query.FieldByName(QStringLiteral("Id"))->AsString();
        return ids.join(u' ');
    }

    test::TempFolder folder;
    TXMLFilesAccessor accessor;
    TPermaXMLConnector xmlConnector;
    test::TestDatabase db;
    TVtSQLConnection sql;
    TSqlTestConnector sqlConnector;
    QHash<QString, QStringList> columns;
};

}  // namespace

TEST_F(PermaDifferentialTest, ConditionsAnswerAlikeOnTheRepositoryAndOnTheDatabase)
{
    // Each case is run on both roads. The expected count also guards against precedence slips: for
    // Number < 5 OR Number > 27 AND Amount > 50, AND binds first, giving 1..4 plus 30 (amount 51)
    // = 5, while the parenthesized form keeps 2, 3, 4, 30 = 4.
    const struct {
        const char* command;
        int expected;  // the number of Ids, so that an empty answer on both roads is noticed
    } cases[] = {
        // Comparisons chained without and with parentheses.
        {"SELECT * FROM TDiffOrder WHERE Number >= :lo AND Number < :hi ORDER BY Id", 20},
        {"SELECT * FROM TDiffOrder WHERE (Number >= :lo) AND (Number < :hi) ORDER BY Id", 20},
        {"SELECT * FROM TDiffOrder WHERE Number < 5 OR Number > 27 AND Amount > 50 ORDER BY Id", 5},
        {"SELECT * FROM TDiffOrder WHERE (Number < 5 OR Number > 27) AND Amount > 50 ORDER BY Id", 4},
        {"SELECT * FROM TDiffOrder WHERE NOT Number > 3 ORDER BY Id", 3},
        {"SELECT * FROM TDiffOrder WHERE NOT (Number > 3 AND Number < 28) ORDER BY Id", 6},
        {"SELECT * FROM TDiffOrder WHERE Number > 10 AND NOT Amount = 0 OR Number = 1 ORDER BY Id", 18},
        {"SELECT * FROM TDiffOrder WHERE Number <> 4 AND Number <= 6 ORDER BY Id", 5},
        // Arithmetic.
        {"SELECT * FROM TDiffOrder WHERE Number * 2 + 1 > 41 ORDER BY Id", 10},
        {"SELECT * FROM TDiffOrder WHERE Amount - Number * 3 > 50 ORDER BY Id", 10},
        {"SELECT * FROM TDiffOrder WHERE -Number + 30 < 3 ORDER BY Id", 3},
        // LIKE, IN, IS NULL with NULLs present.
        {"SELECT * FROM TDiffOrder WHERE Note LIKE 'a%' ORDER BY Id", 8},
        {"SELECT * FROM TDiffOrder WHERE Note LIKE '%\\%' ORDER BY Id", 0},
        {"SELECT * FROM TDiffOrder WHERE Note LIKE 'a_b' ORDER BY Id", 4},
        {"SELECT * FROM TDiffOrder WHERE Number IN [1, 3, 5, 99] ORDER BY Id", 3},
        {"SELECT * FROM TDiffOrder WHERE Number NOT IN [1, 3, 5] AND Number < 8 ORDER BY Id", 4},
        {"SELECT * FROM TDiffOrder WHERE Note IS NULL ORDER BY Id", 7},
        {"SELECT * FROM TDiffOrder WHERE Note IS NOT NULL AND Number < 10 ORDER BY Id", 7},
        {"SELECT * FROM TDiffOrder WHERE Note = 'urgent' OR Note IS NULL ORDER BY Id", 11},
        {"SELECT * FROM TDiffOrder WHERE Note <> 'urgent' ORDER BY Id", 19},
        // Paths through the reference, parameters.
        {"SELECT * FROM TDiffOrder WHERE Customer.City = :city ORDER BY Id", 10},
        {"SELECT * FROM TDiffOrder WHERE Customer.Rating >= 2 AND Customer.City IS NULL ORDER BY Id", 5},
        {"SELECT * FROM TDiffOrder WHERE Customer IS NULL ORDER BY Id", 5},
        {"SELECT * FROM TDiffOrder WHERE Customer = 'C2' ORDER BY Number DESC", 5},
        // EXISTS over the orders that refer to the customer.
        {"SELECT * FROM TDiffCustomer WHERE EXISTS(SELECT * FROM TDiffOrder WHERE Amount > 140 USING Customer) "
         "ORDER BY Id",
         3},
        {"SELECT * FROM TDiffCustomer WHERE Rating > 0 AND EXISTS(SELECT * FROM TDiffOrder WHERE Number > 25 "
         "USING Customer) ORDER BY Name",
         3},
        // ORDER BY with ties, broken by a second key.
        {"SELECT * FROM TDiffOrder WHERE Number < 15 ORDER BY Amount DESC, Id", 14},
        {"SELECT * FROM TDiffOrder ORDER BY Amount, Number DESC", 30},
        {"SELECT * FROM TDiffCustomer ORDER BY City, Id", 5},
        {"SELECT * FROM TDiffCustomer ORDER BY City DESC, Id", 5},
    };
    // SCOPED_TRACE attaches the command text to any failure inside the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const QString command = QString::fromUtf8(c.command);
        // The database answer is taken first and serves as the reference both for the repository
        // answer and for the count.
        const QString onDatabase = DatabaseIds(command);
        EXPECT_EQ(RepositoryIds(command), onDatabase);
        // Counts Ids as spaces plus one; an empty answer counts as 0, so a case expecting 0 (LIKE
        // '%\%') passes only when both sides find nothing.
        EXPECT_EQ(onDatabase.isEmpty() ? 0 : onDatabase.count(u' ') + 1, c.expected) << onDatabase.toStdString();
    }
}

// What the repository cannot evaluate says so; it never answers as if the condition held.
TEST_F(PermaDifferentialTest, ConditionsTheRepositoryCannotEvaluateRaise)
{
    // The test expects the repository to raise an EPermaOQLError with this message for a TRIM
    // condition rather than return Ids.
    EXPECT_EQ(test::ErrorOf([&] {
                  RepositoryIds("SELECT * FROM TDiffOrder WHERE TRIM(Note) = 'alpha'");
              }).startsWith("EPermaOQLError: Condizione non valutabile"),
              true);
}

#include "PermaDifferentialTest.moc"
