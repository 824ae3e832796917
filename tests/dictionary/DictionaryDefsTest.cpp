// A dictionary class as the field, default and index definitions of its table, in framework and
// plain mode; the framework base classes.
#include "DictionaryTestRepository.h"

#include "MDictionaryDefs.h"
#include "StringList.h"
#include "db/Fields.h"

using namespace corvix;
using namespace dicttest;

namespace {

// One line per definition: name, type/size, R(equired), RO (read-only), p<precision>, =default.
QStringList Columns(const TFieldDefs& defs, const TStringList& defaults)
{
    // The defaults list runs parallel to the field definitions, one entry per column, and an empty
    // entry means the column has no default.
    EXPECT_EQ(defaults.Count(), defs.Count());
    QStringList lines;
    for (int i = 0; i < defs.Count(); ++i) {
        const TFieldDef* def = defs[i];
        // DataType is printed as its numeric code, and Size is always printed, even when it is 0.
        // So a 32-long string ID reads "ID 1/32" and a memo reads "NOTES 16/0".
        QString line = QStringLiteral("%1 %2/%3").arg(def->Name).arg(int(def->DataType)).arg(def->Size);
        if (def->Required())
            line += QStringLiteral(" R");
        if (def->Attributes.testFlag(faReadonly))
            line += QStringLiteral(" RO");
        if (def->Precision != 0)
            line += QStringLiteral(" p%1").arg(def->Precision);
        // The bounds check is needed because a failed EXPECT_EQ above does not stop the loop, so a
        // shorter defaults list must not be indexed past its end.
        if (i < defaults.Count() && !defaults[i].isEmpty())
            line += QStringLiteral(" =") + defaults[i];
        lines << line;
    }
    return lines;
}

// One line per index: name, fields, then P(rimary) U(nique) D(escending) I (case-insensitive).
QStringList Indexes(const TIndexDefs& defs)
{
    QStringList lines;
    for (int i = 0; i < defs.Count(); ++i) {
        const TIndexDef* def = defs[i];
        QString options;
        options += def->Options.testFlag(ixPrimary) ? u"P" : u"";
        options += def->Options.testFlag(ixUnique) ? u"U" : u"";
        options += def->Options.testFlag(ixDescending) ? u"D" : u"";
        options += def->Options.testFlag(ixCaseInsensitive) ? u"I" : u"";
        lines << QStringLiteral("%1 %2 %3").arg(def->Name, def->Fields, options).trimmed();
    }
    return lines;
}

// Each test gets a fresh repository holding TVtPermaObject and TCustomer, plus helpers that add
// fields and indexes and turn a table into definitions.
class DictDefsTest : public DictionaryTest {
protected:
    DictDefsTest()
    {
        // The prefix shows up in generated class defaults: TSale becomes TQxSale and TCustomer
        // becomes TQxCustomer.
        Settings().ChildPrefix = QStringLiteral("Qx");
        // TVtPermaObject exists in the repository so that tables can name it as their parent.
        repo.NewTable(QStringLiteral("TVtPermaObject"));
        // The holder is kept for the whole test, so references to TCustomer resolve. The TAgent
        // case shows that a class absent from the dictionary raises a warning instead.
        customer = repo.NewTable(QStringLiteral("TCustomer"));
    }

    TDictField* Field(TDictTable* table, const QString& name, int type, int length = 0)
    {
        TDictField* field = repo.AddField(table, name, type);
        // The length goes through the setter, so the setter's rules apply. Tests that need a raw
        // length write FldLen_ directly instead.
        field->SetFldLen(length);
        return field;
    }

    TDictField* Reference(TDictTable* table, const QString& name, const QString& className)
    {
        // Type 28 is the reference type. Plain mode keeps it as one column, "CUST 28/0", while
        // framework mode splits it into a class column and an id column.
        TDictField* field = repo.AddField(table, name, 28);
        field->SetFldLkClass(className);
        return field;
    }

    // An index with its attributes set as a file read sets them, past the setters' rules.
    TDictIndex* Index(TDictTable* table, const QString& name, const QString& fields, bool primary = false)
    {
        // Each call adds a new index. Callers that reuse a table must clear its indexes between
        // cases.
        auto* index = repo.AddPart(table, &TDictTable::AddDictIndex);
        index->KeyLgName_->SetValue(name);
        index->KeyFlds_->SetValue(fields);
        index->KeyPrimary_->SetValue(primary);
        // Uniqueness follows the primary flag. Tests that need another combination set KeyUnique_
        // again afterwards.
        index->KeyUnique_->SetValue(primary);
        index->KeyCaseSen_->SetValue(true);
        return index;
    }

    // The table of the framework example: ID, DX, a reference CUST and a memo NOTES.
    TPermaHolder<TDictTable> OrderTable()
    {
        TPermaHolder<TDictTable> order = repo.NewTable(QStringLiteral("TSale"), false);
        // A framework base class as parent, so framework mode yields the CLASS, ID and UPDATECOUNT
        // columns ahead of the table's own fields.
        order->SetParentClassName(QStringLiteral("TVtPermaObject"));
        // Type 1 with length 32, required and with a quoted default, gives "ID 1/32 R ='0'" in
        // both modes.
        TDictField* id = Field(order.Get(), QStringLiteral("ID"), 1, 32);
        id->SetFldRqd(true);
        id->SetFldDflVal(QStringLiteral("'0'"));
        TDictField* dx = Field(order.Get(), QStringLiteral("DX"), 1);
        dx->SetFldLgName(QStringLiteral("Description"));  // the root's DX, so a store keeps it
        dx->SetFldDflVal(QStringLiteral("'dx'"));
        // In framework mode this reference becomes CUSTCLASS and CUSTID, and the 'c1' default
        // lands on CUSTID.
        Reference(order.Get(), QStringLiteral("Cust"), QStringLiteral("TCustomer"))
            ->SetFldDflVal(QStringLiteral("'c1'"));
        // A memo (type 16) is given no size, "NOTES 16/0".
        Field(order.Get(), QStringLiteral("Notes"), 16)->SetFldDflVal(QStringLiteral("'n'"));
        // Framework mode does not keep this primary index as named. It yields "SALE_ID CLASS;ID
        // PU" with CLASS put first. Plain mode keeps it as "PK_TORDER ID PU".
        Index(order.Get(), QStringLiteral("PK_TOrder"), QStringLiteral("ID"), true);
        // A descending index over the reference and DX. In framework mode CUST expands to its two
        // columns: "BYCUST CUSTCLASS;CUSTID;DX D".
        Index(order.Get(), QStringLiteral("ByCust"), QStringLiteral("CUST;DX"))->KeyDscndg_->SetValue(true);
        return order;
    }

    // Collects the output of one conversion: field and index definitions, the parallel defaults,
    // and every warning reported.
    struct TDefs {
        TFieldDefs fields{nullptr};
        TIndexDefs indexes;
        TStringList defaults;
        QStringList warnings;
        TDictDefsWarningEvent OnWarning()
        {
            // The lambda holds this, so it may only run while this TDefs lives. Build makes both
            // conversion calls before it returns.
            return [this](const QString& warning) { warnings << warning; };
        }
    };

    // The definitions of a table in one mode, with localized columns and containers as blobs.
    std::unique_ptr<TDefs> Build(TDictTable* table, bool forPermaObjects, bool multilanguage = true,
                                 bool containersAsMemo = false)
    {
        auto defs = std::make_unique<TDefs>();
        // Field definitions are built first, because the index conversion is handed defs->fields
        // as one of its inputs.
        DictTableToFieldDefs(table, defs->fields, defs->defaults, forPermaObjects, multilanguage, containersAsMemo,
                             defs->OnWarning());
        DictTableToIndexDefs(table, defs->fields, defs->indexes, forPermaObjects, defs->OnWarning());
        return defs;
    }

    TDictRepository repo;
    TPermaHolder<TDictTable> customer;
};

TEST_F(DictDefsTest, FrameworkModeGivesTheFrameworkColumnsAndTheReferencePair)
{
    struct Case {
        bool autoClassFields;
        QString classDefault, custClassDefault;
    } cases[] = {{false, {}, {}}, {true, QStringLiteral(" =TQxSale"), QStringLiteral(" =TQxCustomer")}};
    TPermaHolder<TDictTable> order = OrderTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.autoClassFields);
        Settings().AutoClassFields = c.autoClassFields;
        auto defs = Build(order.Get(), true);
        // DX has length 0 but comes out as 1/200 here, while plain mode gives 1/0. UPDATECOUNT is
        // integer type 3 with default 0.
        EXPECT_EQ(Columns(defs->fields, defs->defaults),
                  QStringList({QStringLiteral("CLASS 1/32 R") + c.classDefault, QStringLiteral("ID 1/32 R ='0'"),
                               QStringLiteral("UPDATECOUNT 3/0 =0"), QStringLiteral("DX 1/200 ='dx'"),
                               QStringLiteral("CUSTCLASS 1/32") + c.custClassDefault,
                               QStringLiteral("CUSTID 1/32 ='c1'"), QStringLiteral("NOTES 16/0 ='n'")}));
        EXPECT_EQ(Indexes(defs->indexes),
                  QStringList({QStringLiteral("SALE_ID CLASS;ID PU"), QStringLiteral("BYCUST CUSTCLASS;CUSTID;DX D")}));
        // On failure, every collected warning is printed on its own line.
        EXPECT_TRUE(defs->warnings.isEmpty()) << defs->warnings.join(u'\n').toStdString();
    }
}

TEST_F(DictDefsTest, PlainModeGivesOneColumnPerFieldAsItStands)
{
    // AutoClassFields is on, yet plain mode emits no class columns and no class defaults.
    Settings().AutoClassFields = true;
    TPermaHolder<TDictTable> order = OrderTable();
    auto defs = Build(order.Get(), false);
    // Plain mode gives one column per field, keeping the reference as type 28 and DX at size 0.
    EXPECT_EQ(Columns(defs->fields, defs->defaults),
              QStringList({QStringLiteral("ID 1/32 R ='0'"), QStringLiteral("DX 1/0 ='dx'"),
                           QStringLiteral("CUST 28/0 ='c1'"), QStringLiteral("NOTES 16/0 ='n'")}));
    EXPECT_EQ(Indexes(defs->indexes),
              QStringList({QStringLiteral("PK_TORDER ID PU"), QStringLiteral("BYCUST CUST;DX D")}));
}

// The length of 50 survives only for types 1, 13, 17, 27, 30 and 31. Types 3, 16 and 39 drop it to
// size 0 in both modes.
TEST_F(DictDefsTest, OnlyTypesWithALengthGetASize)
{
    struct Case {
        int type;
        QString column;
    } cases[] = {{1, QStringLiteral("F 1/50")},   {13, QStringLiteral("F 13/50")}, {17, QStringLiteral("F 17/50")},
                 {27, QStringLiteral("F 27/50")}, {30, QStringLiteral("F 30/50")}, {31, QStringLiteral("F 31/50")},
                 {3, QStringLiteral("F 3/0")},    {16, QStringLiteral("F 16/0")},  {39, QStringLiteral("F 39/0")}};
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The counter gives each case its own table name within the one repository.
        TPermaHolder<TDictTable> table = repo.NewTable(QStringLiteral("TSized%1").arg(++number), false);
        // A length the setters would not keep for the type, as a file can hold it.
        Field(table.Get(), QStringLiteral("F"), c.type)->FldLen_->SetValue(50);
        for (bool forPermaObjects : {true, false}) {
            auto defs = Build(table.Get(), forPermaObjects);
            EXPECT_EQ(Columns(defs->fields, defs->defaults), QStringList{c.column});
        }
    }
}

TEST_F(DictDefsTest, ReferencesToEmbeddedRequiredAndMissingClasses)
{
    Settings().AutoClassFields = true;
    // TAddress has its TabCache flag set and is stored. A reference to it then yields a single
    // column, SHIPTO of type 15, instead of a class/id pair.
    TPermaHolder<TDictTable> address = repo.NewTable(QStringLiteral("TAddress"), false);
    address->SetTabCache(true);
    address->Store(caFail);
    TPermaHolder<TDictTable> order = repo.NewTable(QStringLiteral("TSale"), false);
    // Required is carried to the column, "SHIPTO 15/0 R".
    Reference(order.Get(), QStringLiteral("ShipTo"), QStringLiteral("TAddress"))->SetFldRqd(true);
    // Required is carried to both CUSTCLASS and CUSTID. Only CUSTCLASS gets the TQxCustomer
    // default.
    Reference(order.Get(), QStringLiteral("Cust"), QStringLiteral("TCustomer"))->SetFldRqd(true);
    // A class deleted from the dictionary after the field named it.
    Reference(order.Get(), QStringLiteral("Agent"), QStringLiteral("TCustomer"))
        ->FldLkClass_->SetValue(QStringLiteral("TAgent"));
    // An inherited reference yields no columns at all in framework mode.
    Reference(order.Get(), QStringLiteral("Owner"), QStringLiteral("TCustomer"))->SetFldInherited(true);

    auto defs = Build(order.Get(), true);
    EXPECT_EQ(Columns(defs->fields, defs->defaults),
              QStringList({QStringLiteral("SHIPTO 15/0 R"), QStringLiteral("CUSTCLASS 1/32 R =TQxCustomer"),
                           QStringLiteral("CUSTID 1/32 R"), QStringLiteral("AGENTCLASS 1/32"),
                           QStringLiteral("AGENTID 1/32")}));
    // The dangling class still gets CLASS and ID columns, without a default, and produces exactly
    // one warning.
    EXPECT_EQ(defs->warnings, QStringList({QStringLiteral(
                                  "Table SALE, field AGENT: the referenced class TAgent is not in the dictionary.")}));
}

// A container field (type 29) of kind 0 yields a blob column (15), or a memo (16) when
// containersAsMemo is set. Kind 1 yields none.
TEST_F(DictDefsTest, ContainersByKindStorageNamesAndMemoFlag)
{
    struct Case {
        int kind;
        bool blobStorageNames, storageUpperCase, asMemo;
        QStringList columns;
    } cases[] = {
        {0, false, true, false, {QStringLiteral("Lines 15/0")}},
        {0, false, true, true, {QStringLiteral("Lines 16/0")}},
        {0, true, true, false, {QStringLiteral("ORDER_LINES 15/0")}},
        {0, true, false, false, {QStringLiteral("Order_Lines 15/0")}},
        {1, false, true, false, {}},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns.join(u',').toStdString());
        // Reset before the field is built. The case's own casing settings apply only from 231 on,
        // just before the build.
        Settings().StorageUpperCase = false;
        TPermaHolder<TDictTable> order = repo.NewTable(QStringLiteral("TSale%1").arg(++number), false);
        TDictField* lines = repo.AddField(order.Get(), QStringLiteral("Lines"), 29);
        lines->SetFldPhName(QStringLiteral("Order_Lines"));
        // Field kinds are retrieved by their number as a string.
        lines->SetFldKind(repo.Retrieve<TDictFieldKind>(QString::number(c.kind)).Get());
        Settings().UseBlobStorageNames = c.blobStorageNames;
        Settings().StorageUpperCase = c.storageUpperCase;
        auto defs = Build(order.Get(), true, true, c.asMemo);
        EXPECT_EQ(Columns(defs->fields, defs->defaults), c.columns);
    }
}

// Inherited fields have their columns left out in framework mode, except in the cases below. Plain
// mode always keeps one column per field.
TEST_F(DictDefsTest, InheritedFieldsStayWithTheAncestorsTable)
{
    struct Case {
        QString name;
        int type, length;
        bool frameworkParent;
        QStringList framework, plain;
    } cases[] = {
        {QStringLiteral("ID"),
         1,
         32,
         false,
         {QStringLiteral("CLASS 1/32 R"), QStringLiteral("ID 1/32"), QStringLiteral("UPDATECOUNT 3/0 =0")},
         {QStringLiteral("ID 1/32")}},
        {QStringLiteral("DX"), 1, 0, true, {QStringLiteral("DX 1/200")}, {QStringLiteral("DX 1/0")}},
        {QStringLiteral("DX"), 1, 40, true, {QStringLiteral("DX 1/40")}, {QStringLiteral("DX 1/40")}},
        {QStringLiteral("DX"), 1, 40, false, {}, {QStringLiteral("DX 1/40")}},
        {QStringLiteral("UpdTimeStamp"),
         11,
         0,
         false,
         {QStringLiteral("UPDTIMESTAMP 11/0 =CAST(CURRENT_TIMESTAMP AS TIMESTAMP)")},
         {QStringLiteral("UPDTIMESTAMP 11/0 =CAST(CURRENT_TIMESTAMP AS TIMESTAMP)")}},
        {QStringLiteral("Code"), 1, 10, true, {}, {QStringLiteral("CODE 1/10")}},
        {QStringLiteral("Lines"), 29, 0, false, {}, {QStringLiteral("LINES 29/0")}},
    };
    // TBase is a non-framework parent shared by every case.
    repo.NewTable(QStringLiteral("TBase"));
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.name + (c.frameworkParent ? QStringLiteral(" framework parent") : QString())).toStdString());
        TPermaHolder<TDictTable> order = repo.NewTable(QStringLiteral("TSale%1").arg(++number), false);
        order->SetParentClassName(c.frameworkParent ? QStringLiteral("TVtPermaObject") : QStringLiteral("TBase"));
        Field(order.Get(), c.name, c.type, c.length)->SetFldInherited(true);
        auto framework = Build(order.Get(), true);
        EXPECT_EQ(Columns(framework->fields, framework->defaults), c.framework);
        auto plain = Build(order.Get(), false);
        EXPECT_EQ(Columns(plain->fields, plain->defaults), c.plain);
    }
}

// A localized field gains one read-only copy per data language that matches. The copies are
// neither required nor given a default.
TEST_F(DictDefsTest, LocalizedColumnsPerListedDataLanguage)
{
    struct Case {
        QString languages;
        bool multilanguage;
        QStringList columns;
    } cases[] = {
        {QStringLiteral("ITA;ENG"),
         true,
         {QStringLiteral("NAME 1/40 R RO ='x'"), QStringLiteral("ITA_NAME 1/40 RO"),
          QStringLiteral("ENG_NAME 1/40 RO")}},
        // Entries compared whole and without regard to case, copies in the language table's order.
        {QStringLiteral("eng; ita"),
         true,
         {QStringLiteral("NAME 1/40 R RO ='x'"), QStringLiteral("ITA_NAME 1/40 RO"),
          QStringLiteral("ENG_NAME 1/40 RO")}},
        {QStringLiteral("ITALIAN;DEUX;FRA"),
         true,
         {QStringLiteral("NAME 1/40 R RO ='x'"), QStringLiteral("FRA_NAME 1/40 RO")}},
        {QString(), true, {QStringLiteral("NAME 1/40 R RO ='x'")}},
        {QStringLiteral("ITA;ENG"), false, {QStringLiteral("NAME 1/40 R RO ='x'")}},
    };
    TPermaHolder<TDictTable> item = repo.NewTable(QStringLiteral("TItem"), false);
    TDictField* name = Field(item.Get(), QStringLiteral("Name"), 1, 40);
    name->SetFldLocalized(true);
    name->SetFldRqd(true);
    name->SetFldRdOnly(true);
    name->SetFldDflVal(QStringLiteral("'x'"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.languages.toStdString());
        // DataLanguages takes the case's list for this iteration through test::Override.
        test::Override<QString> languages{DataLanguages, [](const QString& s) { DataLanguages() = s; }, c.languages};
        // Both modes must yield the same columns.
        for (bool forPermaObjects : {true, false}) {
            auto defs = Build(item.Get(), forPermaObjects, c.multilanguage);
            EXPECT_EQ(Columns(defs->fields, defs->defaults), c.columns);
        }
    }
}

TEST_F(DictDefsTest, IndexFieldListsAndOptions)
{
    struct Case {
        QString fields;
        bool primary, unique, caseSensitive, descending;
        // Framework expectations leave out the generated primary index, which the .mid(1) at 341
        // skips.
        QString framework, plain;  // empty: no index
    } cases[] = {
        {QStringLiteral("CUST;CODE"), false, false, true, false, QStringLiteral("IX CUSTCLASS;CUSTID;CODE"),
         QStringLiteral("IX CUST;CODE")},
        {QStringLiteral(" CODE ; CUST "), false, true, false, true, QStringLiteral("IX CODE;CUSTCLASS;CUSTID UDI"),
         QStringLiteral("IX  CODE ; CUST  UDI")},
        {QStringLiteral("CODE"), true, true, true, false, QString(), QStringLiteral("IX CODE PU")},
        {QString(), false, false, true, false, QString(), QString()},
        {QStringLiteral(" ; "), false, false, true, false, QString(), QString()},
    };
    TPermaHolder<TDictTable> order = repo.NewTable(QStringLiteral("TSale"), false);
    Reference(order.Get(), QStringLiteral("Cust"), QStringLiteral("TCustomer"));
    Field(order.Get(), QStringLiteral("Code"), 1, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields.toStdString());
        TDictIndex* index = Index(order.Get(), QStringLiteral("Ix"), c.fields, c.primary);
        index->KeyUnique_->SetValue(c.unique);
        index->KeyCaseSen_->SetValue(c.caseSensitive);
        index->KeyDscndg_->SetValue(c.descending);
        auto framework = Build(order.Get(), true);
        EXPECT_EQ(Indexes(framework->indexes).mid(1), c.framework.isEmpty() ? QStringList() : QStringList{c.framework});
        auto plain = Build(order.Get(), false);
        EXPECT_EQ(Indexes(plain->indexes), c.plain.isEmpty() ? QStringList() : QStringList{c.plain});
        const QStringList noFields{QStringLiteral("Table SALE: index Ix has no fields and is not created.")};
        // The no-fields warning is expected in framework mode only when the index is dropped and
        // is not primary. Plain-mode warnings are not checked.
        EXPECT_EQ(framework->warnings, c.framework.isEmpty() && !c.primary ? noFields : QStringList());
        // Clearing resets the table so the next case sees only its own index.
        order->ClearDictIndexes();
    }
}

TEST_F(DictDefsTest, AnIndexOfMoreThan101FieldsIsRefused)
{
    TPermaHolder<TDictTable> order = repo.NewTable(QStringLiteral("TSale"), false);
    QStringList names;
    // 101 names, F0 to F100: the largest list accepted.
    for (int i = 0; i < 101; ++i)
        names << QStringLiteral("F%1").arg(i);
    TDictIndex* index = Index(order.Get(), QStringLiteral("Wide"), {});
    // Longer than the attribute takes when set, as a file read can hold it.
    index->KeyFlds_->TPermaString::SetValue(names.join(u';'));
    for (bool forPermaObjects : {true, false})
        EXPECT_EQ(Build(order.Get(), forPermaObjects)->indexes.Count(), forPermaObjects ? 2 : 1);

    // Adding F101 makes 102 entries, one past the limit.
    index->KeyFlds_->TPermaString::SetValue(names.join(u';') + QStringLiteral(";F101"));
    for (bool forPermaObjects : {true, false}) {
        TDefs defs;
        EXPECT_EQ(test::TextOrError([&] {
                      // No warning handler is passed. The refusal arrives as a thrown
                      // EDictionaryError, which TextOrError turns into text.
                      DictTableToIndexDefs(order.Get(), defs.fields, defs.indexes, forPermaObjects);
                      return QString();
                  }),
                  QStringLiteral("EDictionaryError: Table SALE: index Wide lists 102 fields, at most 101."));
    }
}

TEST_F(DictDefsTest, GetDictTableDefsEmptiesTheDefinitionsButAppendsTheDefaults)
{
    TPermaHolder<TDictTable> order = OrderTable();
    // Stored, so GetDictTableDefs can find the table through the connector.
    order->Store(caFail);
    TDefs defs;
    defs.fields.Add(QStringLiteral("OLD"), ftInteger);
    defs.indexes.Add(QStringLiteral("OLD"), QStringLiteral("OLD"), {});
    defs.defaults.Add(QStringLiteral("kept"));
    // The lookup ignores case: "tsale" finds TSale.
    GetDictTableDefs(&repo.connector, QStringLiteral("tsale"), defs.fields, defs.indexes, defs.defaults, true, false,
                     false);
    // The OLD definitions are replaced by the seven columns, the same count framework mode gives
    // for OrderTable.
    EXPECT_EQ(defs.fields.Count(), 7);
    // The defaults are appended, not replaced: the one kept entry plus seven gives 8.
    EXPECT_EQ(defs.defaults.Count(), 8);
    EXPECT_EQ(defs.defaults[0], QStringLiteral("kept"));
    EXPECT_EQ(Indexes(defs.indexes),
              QStringList({QStringLiteral("SALE_ID CLASS;ID PU"), QStringLiteral("BYCUST CUSTCLASS;CUSTID;DX D")}));

    EXPECT_EQ(test::TextOrError([&] {
                  GetDictTableDefs(&repo.connector, QStringLiteral("TGone"), defs.fields, defs.indexes, defs.defaults,
                                   true, false, false);
                  return QString();
              }),
              QStringLiteral("EDictionaryError: Table TGone not found in the dictionary."));
}

TEST_F(DictDefsTest, FrameworkBaseClasses)
{
    // The list is held by reference, so the registration below shows up in it.
    const auto& list = FrameworkBaseClasses();
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list[0].BaseClassName, QStringLiteral("TVtPermaObject"));
    EXPECT_EQ(list[0].InheritedClassName, QStringLiteral("TPermaObject"));
    EXPECT_EQ(list[0].StorageName, QStringLiteral("VTPO"));
    EXPECT_EQ(list[0].Id, 0);
    EXPECT_EQ(list[1].BaseClassName, QStringLiteral("TVtSelectObject"));
    EXPECT_EQ(list[1].InheritedClassName, QStringLiteral("TVtPermaObject"));
    EXPECT_EQ(list[1].StorageName, QStringLiteral("VTSELECT"));
    EXPECT_EQ(list[1].Id, 200);
    // The lookup ignores case. TPermaObject is only the inherited class of an entry, so it is not
    // a base itself, and an empty name is not one either.
    EXPECT_TRUE(IsFrameworkBaseClass(QStringLiteral("tvtselectobject")));
    EXPECT_FALSE(IsFrameworkBaseClass(QStringLiteral("TPermaObject")));
    EXPECT_FALSE(IsFrameworkBaseClass(QString()));

    const size_t count = list.size();
    // Registration appends at the end, and the new class is found at once under any case.
    RegisterFrameworkBaseClass(QStringLiteral("TDefsTestBase"), QStringLiteral("TVtPermaObject"),
                               QStringLiteral("DEFSTEST"), 300);
    ASSERT_EQ(list.size(), count + 1);
    EXPECT_EQ(list.back().StorageName, QStringLiteral("DEFSTEST"));
    EXPECT_TRUE(IsFrameworkBaseClass(QStringLiteral("TDEFSTESTBASE")));
}

}  // namespace
