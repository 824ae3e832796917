// Field kinds, types and the rules of the field setters; structures, help numbers and the index
// by physical name.
#include "DictionaryTestRepository.h"

#include "CheckedMath.h"

#include "VtDB.h"

#include <functional>
#include <set>

using namespace corvix;
using namespace dicttest;

namespace {

using FieldTest = DictionaryTest;

// Runs the body and returns the message of the corvix Exception it throws, or an empty QString
// when it returns normally. Exceptions of any other type are not caught, so they reach the test
// framework as failures of their own.
QString MessageOf(const std::function<void()>& body)
{
    try {
        body();
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}

}  // namespace

// Each case starts from a newly added field, which must be a string of the plain kind (type 1,
// kind 0), then may prepare it, and finally switches it to the case's type and checks the length,
// display width, decimals and limits that result.
TEST_F(FieldTest, NewFieldsAndTypeChanges)
{
    TDictRepository repository;
    TPermaHolder<TDictTable> table = repository.NewTable("TItem");
    // The before step is optional; the expected columns are what the field holds after
    // SetFldType(type).
    struct Case {
        const char* title;
        std::function<void(TDictField*)> before;
        int type;
        int len, dispWidth, dec;
        double minVal, maxVal;
    };
    // For example, "string to memo" first sets length 12 on the string field, whose display width
    // follows to 12. Type 16 then drops the length to 0 but leaves the width at 12. "currency gets
    // two decimals" shows type 7 bringing decimals 2 with no length.
    const std::vector<Case> cases = {
        {"small integer", {}, 2, 3, 3, 0, 0, 0},
        {"integer", {}, 3, 10, 10, 0, 0, 0},
        {"large integer", {}, 25, 10, 10, 0, 0, 0},
        {"string on a new field", {}, 1, 0, 0, 0, 0, 0},
        {"image link", {}, 17, 100, 100, 0, 0, 0},
        {"currency gets two decimals", {}, 7, 0, 0, 2, 0, 0},
        {"currency to string clears decimals and limits",
         [&](TDictField* f) {
             f->SetFldType(repository.Type(7).Get());
             f->SetFldMinVal(1);
             f->SetFldMaxVal(9);
         },
         1, 0, 0, 0, 0, 0},
        {"string to memo keeps the display width", [&](TDictField* f) { f->SetFldLen(12); }, 16, 0, 12, 0, 0, 0},
        {"integer to float clears the length", [&](TDictField* f) { f->SetFldType(repository.Type(3).Get()); }, 6, 0,
         10, 0, 0, 0},
    };
    // The counter gives each case its own field name (F1, F2, ...), because a table refuses two
    // fields with the same name.
    int n = 0;
    for (const Case& c : cases) {
        TDictField* field = repository.AddField(table.Get(), QStringLiteral("F%1").arg(++n));
        EXPECT_EQ(field->FieldType(), 1) << c.title;
        EXPECT_EQ(field->FieldKind(), 0) << c.title;
        // The before step runs while the field is still a string, so it can set a type of its own
        // (currency, integer) whose values the final type change must then clear or keep.
        if (c.before)
            c.before(field);
        field->SetFldType(repository.Type(c.type).Get());
        EXPECT_EQ(field->FieldType(), c.type) << c.title;
        EXPECT_EQ(field->GetFldLen(), c.len) << c.title;
        EXPECT_EQ(field->GetFldDispWidth(), c.dispWidth) << c.title;
        EXPECT_EQ(field->GetFldDec(), c.dec) << c.title;
        EXPECT_EQ(field->GetFldMinVal(), c.minVal) << c.title;
        EXPECT_EQ(field->GetFldMaxVal(), c.maxVal) << c.title;
    }
}

// On an integer field (type 3), decimals and precision are not inputs, so positive values are
// silently dropped and read back as 0. Negative values throw, and the message is matched verbatim.
TEST_F(FieldTest, RefusedValues)
{
    TDictRepository repository;
    TPermaHolder<TDictTable> table = repository.NewTable("TItem");
    TDictField* field = repository.AddField(table.Get(), "Amount", 3);
    field->SetFldDec(4);
    EXPECT_EQ(field->GetFldDec(), 0);
    field->SetFldPrcsn(5);
    EXPECT_EQ(field->GetFldPrcsn(), 0);
    EXPECT_EQ(MessageOf([&] { field->SetFldDec(-1); }), "Field cannot have less than 0 decimals.");
    EXPECT_EQ(MessageOf([&] { field->SetFldLen(-1); }), "Field length cannot be less than zero.");
    EXPECT_EQ(MessageOf([&] { field->SetFldPrcsn(-1); }), "Field precision must bre greater than or equal to zero.");
    // The refused negative length leaves the integer's length at 10.
    EXPECT_EQ(field->GetFldLen(), 10);

    // A type or kind object with a code that is not allowed (left in an old file).
    auto word = repository.New<TDictFieldType>();
    // Type and kind objects here are made directly, so they carry codes that the repository's own
    // type list would not offer.
    word->SetId("4");
    // The expected text is built from the data type name of ftWord, so it follows that name if it
    // changes.
    EXPECT_EQ(MessageOf([&] { field->SetFldType(word.Get()); }),
              QStringLiteral("Field type %1 is not allowed.").arg(GetDataTypeName(ftWord)));
    auto lookup = repository.New<TDictFieldKind>();
    lookup->SetId("2");
    EXPECT_EQ(MessageOf([&] { field->SetFldKind(lookup.Get()); }), "Field type Lookup is not allowed.");
    // Both refusals leave the field as it was: still integer, still of kind 0.
    EXPECT_EQ(field->FieldType(), 3);
    EXPECT_EQ(field->FieldKind(), 0);
}

// Which inputs each type code takes, over every code 0-51 (a type object with a code that is not
// allowed may be left in an old file, so the reference is set past the setter's check). The main
// window enables the field's editors by these answers.
TEST_F(FieldTest, InputsEachTypeTakes)
{
    using Predicate = bool (TDictField::*)() const;
    // A row names an input predicate and the exact set of type codes for which it must answer
    // true. For every other code in 0-51 it must answer false.
    struct Row {
        const char* name;
        Predicate predicate;
        std::set<int> codes;
    };
    const Row rows[] = {
        {"isLengthInput", &TDictField::isLengthInput, {1, 12, 13, 17, 27, 30, 31}},
        {"isMinMaxInput", &TDictField::isMinMaxInput, {2, 3, 6, 7, 8}},
        {"isDecimalsInput", &TDictField::isDecimalsInput, {6, 7, 8}},
        {"isPrecisionInput", &TDictField::isPrecisionInput, {8}},
        {"isLocalizedField", &TDictField::isLocalizedField, {1, 16, 17, 18, 23, 24, 27, 30, 31, 39}},
        {"isDisplayWidthInput",
         &TDictField::isDisplayWidthInput,
         {1, 2, 3, 4, 6, 13, 15, 16, 17, 18, 23, 25, 27, 30, 31, 39}},
        {"isReferenceInput", &TDictField::isReferenceInput, {13, 28, 29}},
        {"isContainerInput", &TDictField::isContainerInput, {28, 29}},
        {"isValidCharInput", &TDictField::isValidCharInput, {1, 16, 23, 27, 39}},
        {"isContentTypeInput", &TDictField::isContentTypeInput, {13}},
        {"isCharCaseInput", &TDictField::isCharCaseInput, {1, 16, 18, 23, 27, 39}},
        {"isValidEditMask", &TDictField::isValidEditMask, {1, 9, 10, 11, 36}},
        {"isImageLinkField", &TDictField::isImageLinkField, {17}},
        {"isCurrencyField", &TDictField::isCurrencyField, {7}},
    };
    TDictRepository repository;
    TPermaHolder<TDictTable> table = repository.NewTable("TItem");
    TDictField* field = repository.AddField(table.Get(), "F");
    // Code 0 is represented by no type object at all (nullptr), and FieldType() must then report
    // 0.
    for (int code = 0; code <= 51; ++code) {
        auto type = repository.New<TDictFieldType>();
        type->SetId(QString::number(code));
        field->FldType_->SetValue(code == 0 ? nullptr : type.Get());
        ASSERT_EQ(field->FieldType(), code);
        // For instance, code 8 must answer true to isMinMaxInput, isDecimalsInput,
        // isPrecisionInput only, and code 13 to length, display width, reference, content type and
        // nothing else.
        for (const Row& row : rows)
            EXPECT_EQ((field->*row.predicate)(), row.codes.count(code) == 1) << row.name << " of type " << code;
    }
}

// The three settings decide how the physical name and the description are derived from the logical
// name when a field is added. For example, with upper case and no underscores, CustomerName
// becomes CUSTOMERNAME. A name already holding an underscore, Customer_Name, keeps it as
// CUSTOMER_NAME and has it turned into a space in the description.
TEST_F(FieldTest, NamesDerivedUnderTheSettings)
{
    struct Case {
        bool upper, underscores, spaced;
        const char* name;
        const char* physical;
        const char* description;
    };
    const std::vector<Case> cases = {
        {true, true, false, "CustomerName", "CUSTOMER_NAME", "CustomerName"},
        {true, false, true, "CustomerName", "CUSTOMERNAME", "Customer Name"},
        {false, true, false, "CustomerName", "CustomerName", "CustomerName"},
        {true, false, false, "Customer_Name", "CUSTOMER_NAME", "Customer Name"},
    };
    for (const Case& c : cases) {
        // The settings are changed before the repository and the field are made, since the derived
        // names are read right after AddField.
        Settings().StorageUpperCase = c.upper;
        Settings().StorageWithUnderscores = c.underscores;
        Settings().SpacedFieldDescription = c.spaced;
        TDictRepository repository;
        TPermaHolder<TDictTable> table = repository.NewTable("TItem");
        TDictField* field = repository.AddField(table.Get(), c.name);
        EXPECT_EQ(field->GetFldPhName(), c.physical) << c.name;
        EXPECT_EQ(field->Description(), c.description) << c.name;
        // A new field's column title and edit caption both start as its description.
        EXPECT_EQ(field->GetFldColTit(), c.description) << c.name;
        EXPECT_EQ(field->GetFldEditCap(), c.description) << c.name;
    }
}

TEST_F(FieldTest, FieldNamesWithinATable)
{
    TDictRepository repository;
    TPermaHolder<TDictTable> table = repository.NewTable("TItem");
    TDictField* code = repository.AddField(table.Get(), "Code");
    TDictField* other = repository.AddField(table.Get(), "Other");
    // The duplicate is refused with an exception and the field keeps its old logical name.
    EXPECT_EQ(MessageOf([&] { other->SetFldLgName("Code"); }), "Duplicate field name Code in the same table.");
    EXPECT_EQ(other->GetFldLgName(), "Other");
    // Another case is another logical name, but not another column: refused, nothing changes.
    TDictField* upper = repository.AddField(table.Get(), "");
    EXPECT_EQ(MessageOf([&] { upper->SetFldLgName("CODE"); }), "Duplicate field name CODE in the same table.");
    EXPECT_EQ(upper->GetFldLgName(), "");
    EXPECT_EQ(upper->GetFldPhName(), "");
    EXPECT_EQ(upper->Description(), "");
    // With its own physical name set first, the field can take the logical name CODE. Its physical
    // name is not rederived, so it stays CODE2.
    upper->SetFldPhName("CODE2");
    upper->SetFldLgName("CODE");
    EXPECT_EQ(upper->GetFldPhName(), "CODE2");
    // A physical name is upper-cased before the check, so "code" collides with the first field's
    // CODE and is reported in upper case.
    EXPECT_EQ(MessageOf([&] { other->SetFldPhName("code"); }), "Duplicate field name CODE in the same table.");
    EXPECT_EQ(MessageOf([&] { other->SetFldPhName("CO DE"); }), "Name CO DE contains invalid characters or spaces.");
    // Neither refused physical name reached the field, and the first field's name is untouched.
    EXPECT_EQ(other->GetFldPhName(), "OTHER");
    EXPECT_EQ(code->GetFldPhName(), "CODE");
}

TEST_F(FieldTest, DescriptionsKeepCaptionsInStep)
{
    // The object is made on its own, not through AddField, so no table or name check is involved.
    TDictRepository repository;
    auto field = repository.New<TDictField>();
    // Leading and trailing blanks are trimmed from the description. Each caption takes at most its
    // first 30 characters, which here cuts "thirty" to "thir".
    field->SetDescription("  A description longer than thirty characters  ");
    EXPECT_EQ(field->Description(), "A description longer than thirty characters");
    EXPECT_EQ(field->GetFldColTit(), "A description longer than thir");
    EXPECT_EQ(field->GetFldEditCap(), "A description longer than thir");
    // Once the column title has a text of its own, a later description leaves both captions as
    // they were, so "Short" reaches neither of them.
    field->SetFldColTit("Own title");
    field->SetDescription("Short");
    EXPECT_EQ(field->GetFldColTit(), "Own title");
    EXPECT_EQ(field->GetFldEditCap(), "A description longer than thir");
    // The second description is stored without trimming and copied whole into the second column
    // title.
    field->SetDescription2(" Second ");
    EXPECT_EQ(field->GetDescription2(), " Second ");
    EXPECT_EQ(field->GetFldColTit2(), " Second ");
}

TEST_F(FieldTest, MultiValueFieldsNeedAReference)
{
    TDictRepository repository;
    TPermaHolder<TDictTable> customer = repository.NewTable("TCustomer");
    TPermaHolder<TDictTable> table = repository.NewTable("TItem");
    // The table's file is read before the invalid field exists, so it can be compared after the
    // refused store.
    const QByteArray stored = repository.folder.Read("XMLClasses/TDictTable.TItem.1.xml");
    TDictField* tags = repository.AddField(table.Get(), "Tags", 13);
    const QString required = "Class/Table reference not specified";
    // A field of type 13 with no lookup class cannot be stored, and the message names the missing
    // reference.
    EXPECT_EQ(MessageOf([&] { tags->Store(caFail); }), required);
    // Storing the table checks its fields: nothing is written.
    EXPECT_EQ(MessageOf([&] { table->Store(caFail); }), required);
    EXPECT_EQ(repository.folder.Read("XMLClasses/TDictTable.TItem.1.xml"), stored);

    // The class must exist in the dictionary, and the message quotes the name as given.
    EXPECT_EQ(MessageOf([&] { tags->SetFldLkClass("TNobody"); }),
              "Error: class \"TNobody\" not found in this dictionary");
    // The class is matched without regard to case, and the lookup table becomes the referenced
    // table's physical name.
    tags->SetFldLkClass("tcustomer");
    EXPECT_EQ(tags->GetFldLkTable(), "CUSTOMER");
    // With the reference set, the same store now goes through, because caFail throws on any
    // failure.
    table->Store(caFail);
    // With a content type the reference goes, on setting it and on storing.
    tags->SetFldContentType(2);
    EXPECT_EQ(tags->GetFldLkClass(), "");
    // Setting the attribute directly skips the setter, so the class is back until the store, which
    // clears class and table again.
    tags->FldLkClass_->SetValue("TCustomer");
    table->Store(caFail);
    EXPECT_EQ(tags->GetFldLkClass(), "");
    EXPECT_EQ(tags->GetFldLkTable(), "");
}

TEST_F(FieldTest, ReferencesContainersAndAuditFields)
{
    TDictRepository repository;
    TPermaHolder<TDictTable> customer = repository.NewTable("TCustomer");
    TPermaHolder<TDictTable> address = repository.NewTable("TAddress");
    // TAddress is made a cached (embedded) table and stored, so that a reference to it can be told
    // apart from one to TCustomer.
    address->SetTabCache(true);
    address->Store(caFail);
    TPermaHolder<TDictTable> table = repository.NewTable("TSale");
    TDictField* field = repository.AddField(table.Get(), "Customer", 28);
    // A type 28 field pointing at an ordinary table is a reference. It becomes a master container
    // only once a container name is set.
    field->SetFldLkClass("TCustomer");
    EXPECT_TRUE(field->IsReferenceField());
    EXPECT_FALSE(field->IsMasterContainerField());
    field->SetFldContainer("Orders");
    EXPECT_TRUE(field->IsMasterContainerField());
    // Pointing at the cached TAddress makes the field neither a reference nor a master container,
    // although the container name is still set.
    field->SetFldLkClass("TAddress");
    EXPECT_FALSE(field->IsReferenceField());
    EXPECT_FALSE(field->IsMasterContainerField());
    // A class that is not in the dictionary at all, set past the setter, still counts as a
    // reference.
    field->FldLkClass_->SetValue("TGone");
    EXPECT_TRUE(field->IsReferenceField());
    // A type without reference input drops the table and the container, the class stays.
    field->SetFldType(repository.Type(1).Get());
    EXPECT_FALSE(field->IsReferenceField());
    EXPECT_EQ(field->GetFldContainer(), "");
    EXPECT_EQ(field->GetFldLkTable(), "");
    EXPECT_EQ(field->GetFldLkClass(), "TGone");

    // The audit setting names a column in lower case, and the field matches it only once its
    // physical name is UPD_USER, so the comparison ignores case.
    Settings().AuditLastUpdateUserIdField = "upd_user";
    EXPECT_FALSE(field->isServerSideAuditingField());
    field->SetFldPhName("UPD_USER");
    EXPECT_TRUE(field->isServerSideAuditingField());
}

TEST_F(FieldTest, FieldDefsAndStructures)
{
    TDictRepository repository;
    TPermaHolder<TDictTable> table = repository.NewTable("TItem");
    // The table holds, in this order, a string of length 40, a currency, a memo (16) and a date
    // (9), stored before their definitions are read back.
    repository.AddField(table.Get(), "Name", 1)->SetFldLen(40);
    TDictField* price = repository.AddField(table.Get(), "Price", 7);
    repository.AddField(table.Get(), "Notes", 16);
    repository.AddField(table.Get(), "Born", 9);
    table->Store(caFail);

    AFieldDef def;
    // For a currency field the definition takes the physical name, ftCurrency, and the decimals
    // (2) as its Size, with precision 0.
    price->SetFieldDef(&def, false);
    EXPECT_EQ(def.Name, "PRICE");
    EXPECT_EQ(def.DataType, ftCurrency);
    EXPECT_EQ(def.Size, 2);
    EXPECT_EQ(def.Precision, 0);

    TObjectList withoutBlobs;
    // Without blobs, the memo field Notes is left out, and the list is joined with semicolons in
    // field order.
    TDictTable::GetCampiTabella(&repository.connector, "TItem", &withoutBlobs, false);
    EXPECT_EQ(TDictTable::GetCampiTabellaStr(&withoutBlobs), "NAME;PRICE;BORN");
    TObjectList all;
    // The table is found without regard to case; with blobs all four fields are returned.
    TDictTable::GetCampiTabella(&repository.connector, "titem", &all, true);
    EXPECT_EQ(all.Count(), 4);
    EXPECT_EQ(MessageOf([&] { TDictTable::GetCampiTabella(&repository.connector, "TNone", &all, true); }),
              "Table TNone not found in the dictionary.");

    // Only the first differing pair is reported.
    TObjectList other;
    TDictTable::GetCampiTabella(&repository.connector, "TItem", &other, true);
    // Position 1 is PRICE and position 3 is BORN. Both now differ, but the message names PRICE
    // alone.
    CheckedCast<AFieldDef>(other.Items(1))->DataType = ftFloat;
    CheckedCast<AFieldDef>(other.Items(3))->Size = 9;
    QString errors;
    EXPECT_FALSE(TDictTable::CheckStruttureIdentiche(&all, &other, errors));
    EXPECT_EQ(errors, "Tipo di campo diverso tra PRICE e PRICE\r\n");
    errors.clear();
    // Lists of different length (4 against 3) are reported by count alone.
    EXPECT_FALSE(TDictTable::CheckStruttureIdentiche(&all, &withoutBlobs, errors));
    EXPECT_EQ(errors, "The two tables have not the same field count\r\n");
    errors.clear();
    // A pair of definitions is compared on every property. Name, length and precision each add
    // their own CRLF-terminated line, in that order.
    AFieldDef a;
    a.Name = "A";
    AFieldDef b;
    b.Name = "b";
    b.Size = 1;
    b.Precision = 2;
    EXPECT_FALSE(TDictTable::CheckFieldDefIdentico(&a, &b, errors));
    EXPECT_EQ(errors,
              "Nome di campi diversi: A e b\r\nLunghezza campo diversa tra A e b\r\n"
              "Precisione campo diversa tra A e b\r\n");
}

TEST_F(FieldTest, PrimaryKeyTexts)
{
    TDictRepository repository;
    TPermaHolder<TDictTable> table = repository.NewTable("TItem");
    repository.AddField(table.Get(), "D", 9);
    repository.AddField(table.Get(), "C", 1)->SetFldLen(5);
    // A table with no primary key gives an empty text.
    EXPECT_EQ(TDictTable::GetCampiChiaveAsString(&repository.connector, "TItem", "A.", "||"), "");
    TDictIndex* key = repository.AddPart<TDictIndex>(table.Get(), &TDictTable::AddDictIndex);
    key->SetKeyLgName("TItem1");
    key->SetKeyPrimary(true);
    // As a file edited by hand may hold it: the setter refuses a missing field.
    key->KeyFlds_->SetValue("D; C;MISSING");
    table->Store(caFail);
    // The stored text of the key fields is returned unchanged, spaces and the missing field
    // included.
    EXPECT_EQ(TDictTable::GetCampiChiave(&repository.connector, "TItem"), "D; C;MISSING");
    // Each key field is cast by its type, with the prefix and the separator applied: the date D
    // through CONVERT style 102, and the string C of length 5 through CAST AS CHAR(5). The blank
    // around C is trimmed, and MISSING adds nothing.
    EXPECT_EQ(TDictTable::GetCampiChiaveAsString(&repository.connector, "TItem", "A.", "||"),
              "CONVERT(CHAR(10),A.D,102)||CAST(A.C AS CHAR(5))");
    EXPECT_EQ(TDictTable::GetCampiChiaveAsString(&repository.connector, "TNone", "A.", "||"), "");
}

TEST_F(FieldTest, HelpNumbers)
{
    TDictRepository repository;
    TPermaHolder<TDictTable> table = repository.NewTable("TItem");
    // The table's help number is the base of its parts' numbers: 12 × 10000 = 120000.
    table->SetId_help(12);
    repository.AddField(table.Get(), "A");
    TDictField* second = repository.AddField(table.Get(), "B");
    repository.AddPart<TDictIndex>(table.Get(), &TDictTable::AddDictIndex);
    TDictIndex* index = repository.AddPart<TDictIndex>(table.Get(), &TDictTable::AddDictIndex);
    TDictRelation* relation = repository.AddPart<TDictRelation>(table.Get(), &TDictTable::AddDictRelation);
    TDictTrigger* trigger = repository.AddPart<TDictTrigger>(table.Get(), &TDictTable::AddDictTrigger);
    table->CalcIdHelp();
    // Fields count from 1 (second field: 120000 + 2). Indexes count from 900 with the first index
    // at 0 (second index: 120901). Relations start at 950 and triggers at 9900.
    EXPECT_EQ(second->GetId_help(), 120002);
    EXPECT_EQ(index->GetId_Help(), 120901);
    EXPECT_EQ(relation->GetId_Help(), 120950);
    EXPECT_EQ(trigger->GetId_Help(), 129900);
    // Resetting the parts sets each of their four numbers to 0.
    table->AzzeraIdHelpDettagli();
    EXPECT_EQ(second->GetId_help() + index->GetId_Help() + relation->GetId_Help() + trigger->GetId_Help(), 0);

    // Procedures and views: the next number, from a base of their own.
    const auto procedure = [&](const char* name, int number) {
        auto object = repository.New<TDictStoredProc>();
        object->SetSpLgName(name);
        object->SetId_Help(number);
        object->Store(caFail);
        return object;
    };
    auto first = repository.New<TDictStoredProc>();
    // With no procedure stored, the first number is the base 99990001. The unstored object is not
    // counted afterwards.
    first->CalcIdHelp();
    EXPECT_EQ(first->GetId_Help(), 99990001);
    auto a = procedure("SP_A", 0);
    auto b = procedure("SP_B", 99990007);
    auto c = procedure("SP_C", 0);
    // The next number is the highest stored one plus one: 99990007 + 1.
    first->CalcIdHelp();
    EXPECT_EQ(first->GetId_Help(), 99990008);
    // Without Azzera, only procedures still at 0 are numbered, continuing after the highest: SP_A
    // gets 99990008 and SP_C 99990009, while SP_B keeps its own number.
    TDictStoredProc::CalcTuttiIdHelp(&repository.connector, false);
    EXPECT_EQ(QList<int>({a->GetId_Help(), b->GetId_Help(), c->GetId_Help()}),
              QList<int>({99990008, 99990007, 99990009}));
    // With Azzera every one is numbered again from the base, in query order.
    TDictStoredProc::CalcTuttiIdHelp(&repository.connector, true);
    EXPECT_EQ(QList<int>({a->GetId_Help(), b->GetId_Help(), c->GetId_Help()}),
              QList<int>({99990001, 99990002, 99990003}));
    // A new one is numbered when it is created.
    EXPECT_EQ(repository.New<TDictStoredProc>()->GetId_Help(), 99990004);
    auto view = repository.New<TDictView>();
    // Views use their own base, 99980001, and count up from their own highest stored number.
    EXPECT_EQ(view->GetId_Help(), 99980001);
    view->SetViLgName("V_A");
    view->Store(caFail);
    EXPECT_EQ(repository.New<TDictView>()->GetId_Help(), 99980002);

    // A new script takes the highest number plus ten.
    auto script = repository.New<TDictScript>();
    // With no script stored, the first number is 0 + 10.
    EXPECT_EQ(script->GetId_Help(), 10);
    script->SetScLgName("S_A");
    script->Store(caFail);
    EXPECT_EQ(repository.New<TDictScript>()->GetId_Help(), 20);
}

// A table number whose element numbers do not fit in 32 bits raises EIntOverflow instead of
// numbering the elements wrong; the numbers already given stay.
TEST_F(FieldTest, HelpNumbersThatDoNotFit)
{
    TDictRepository repository;
    TPermaHolder<TDictTable> table = repository.NewTable("TItem");
    TDictField* field = repository.AddField(table.Get(), "A");
    table->SetId_help(214748);
    // 214748 × 10000 + 1 = 2147480001 still fits below 2147483647.
    table->CalcIdHelp();
    EXPECT_EQ(field->GetId_help(), 2147480001);
    // The highest table number still leaves no room for the trigger numbers (+ 9900).
    TDictTrigger* trigger = repository.AddPart<TDictTrigger>(table.Get(), &TDictTable::AddDictTrigger);
    const int before = trigger->GetId_Help();
    // 2147480000 + 9900 = 2147489900 does not fit, so the call throws before the trigger is given
    // a number.
    EXPECT_THROW(table->CalcIdHelp(), EIntOverflow);
    EXPECT_EQ(trigger->GetId_Help(), before);
    // With 214749, even the first field's number, 2147490001, does not fit, and the thrown message
    // is matched. The field keeps the number it had.
    table->SetId_help(214749);
    EXPECT_EQ(MessageOf([&] { table->CalcIdHelp(); }), "Integer overflow");
    EXPECT_EQ(field->GetId_help(), 2147480001);
}

TEST_F(FieldTest, FieldsRenumbered)
{
    TDictRepository repository;
    TPermaHolder<TDictTable> table = repository.NewTable("TItem");
    for (const char* name : {"A", "B", "C"})
        repository.AddField(table.Get(), name);
    // Fields added one by one are numbered 1, 2, 3.
    EXPECT_EQ(table->GetLastFieldNumber(), 3);
    // Renumbering in steps of 10 gives 10, 20, 30 and writes the table's file, which is read to
    // see the last number.
    table->RinumeraCampi(10);
    EXPECT_TRUE(repository.folder.Read("XMLClasses/TDictTable.TItem.1.xml").contains("<FldNumFld>30</FldNumFld>"));
    // Sorting goes by the numbers stored.
    table->GetDictFields(0)->FldNumFld_->SetValue(50);
    // With A at 50, B at 20 and C at 30, the sort puts A last.
    table->SortFields();
    EXPECT_EQ(table->GetDictFields(2)->GetFldLgName(), "A");
}

TEST_F(FieldTest, MasterAttributesOfContainers)
{
    TDictRepository repository;
    TPermaHolder<TDictTable> order = repository.NewTable("TSale");
    TPermaHolder<TDictTable> row = repository.NewTable("TOrderRow");
    // The detail row refers to the sale (type 28) and names Lines as its container. The sale holds
    // Lines as a type 29 field pointing back to the row.
    TDictField* master = repository.AddField(row.Get(), "Sale", 28);
    master->SetFldLkClass("TSale");
    master->SetFldContainer("Lines");
    row->Store(caFail);
    TDictField* rows = repository.AddField(order.Get(), "Lines", 29);
    rows->SetFldLkClass("TOrderRow");
    order->Store(caFail);
    // Both outputs start non-empty, to show that the call writes them even when nothing is found.
    QString attribute = "x";
    QString field = "x";
    // The container name is matched without regard to case. The outputs are the detail's logical
    // attribute Sale and its physical name SALE.
    order->GetAttributeMasterAttr("TSale", "TOrderRow", "lines", attribute, field);
    EXPECT_EQ(attribute, "Sale");
    EXPECT_EQ(field, "SALE");
    order->GetAttributeMasterAttr("TSale", "TNone", "lines", attribute, field);
    EXPECT_EQ(attribute, "");
    // The detail class is matched without regard to case, and the container field's logical name
    // is returned. For a class with no such container the result is empty.
    EXPECT_EQ(order->GetContainerOfReference("TSale", "lines", "torderrow"), "Lines");
    EXPECT_EQ(order->GetContainerOfReference("TSale", "lines", "TOther"), "");
}

TEST_F(FieldTest, RetrieveByPhNameAnswersAsTheQuery)
{
    TDictRepository repository;
    for (const char* name : {"TSale", "TCustomer", "TItem", "TStock"})
        repository.NewTable(name);
    // The walk of every stored table that the index stands for.
    const auto byQuery = [&](const QString& name) -> TDictTable* {
        std::unique_ptr<TPermaQuery> query = repository.connector.CreateQuery();
        query->SetCommand("SELECT * FROM TDictTable");
        query->Open();
        for (int i = 0; i < query->ObjectCount(); ++i) {
            auto* table = CheckedCast<TDictTable>(query->Objects(i));
            if (table->GetTabPhName().compare(name, Qt::CaseInsensitive) == 0)
                return table;
        }
        return nullptr;
    };
    const auto check = [&](const char* step) {
        // The names mix cases and include GOODS (used only after a rename), NONE and the empty
        // name, which must find nothing.
        for (const char* name : {"SALE", "customer", "Item", "STOCK", "GOODS", "NONE", ""}) {
            // The holder takes over the reference that RetrieveByPhName returns, so a missing
            // table gives an empty holder.
            TPermaHolder<TDictTable> found(TDictTable::RetrieveByPhName(&repository.connector, name));
            // The query's instance is shared, not copied. The comparison is of instances, so the
            // index must return the very object the query yields.
            TPermaHolder<TDictTable> expected = TPermaHolder<TDictTable>::Share(byQuery(name));
            EXPECT_EQ(found.Get(), expected.Get()) << step << ": " << name;
        }
    };
    check("stored");
    {
        // A rename in memory, not stored, is seen while the instance lives.
        TPermaHolder<TDictTable> stock = repository.Retrieve<TDictTable>("TStock");
        stock->SetTabPhName("GOODS");
        check("renamed in memory");
    }
    check("rename dropped");
    TPermaHolder<TDictTable> stock = repository.Retrieve<TDictTable>("TStock");
    EXPECT_EQ(stock->GetTabPhName(), "STOCK");
    stock->SetTabPhName("GOODS");
    stock->Store(caFail);
    // The holder is released so no instance holds the name in memory and the check sees only what
    // was stored.
    stock.Reset();
    check("rename stored");
    TPermaHolder<TDictTable> item = repository.Retrieve<TDictTable>("TItem");
    // Disposing removes TItem, so "Item" must find nothing, as the query does.
    item->Dispose(caFail);
    item.Reset();
    check("disposed");
}

// Tables that share a physical name are found in the order of their files, the first whose
// current name still matches; a name in another case, or with a letter whose upper case is A-Z,
// finds the same.
TEST_F(FieldTest, RetrieveByPhNameTakesTheFirstFileOfASharedName)
{
    TDictRepository repository;
    // Made out of the order of their files.
    for (const char* name : {"TC", "TA", "TB"}) {
        // The tables are made in the order TC, TA, TB, so the results below show the lookup
        // follows file order, not creation order.
        TPermaHolder<TDictTable> table = repository.NewTable(name, false);
        table->SetTabPhName("SHARED");
        table->Store(caFail);
    }
    repository.NewTable("TSale");
    struct Lookup {
        const char* name;
        const char* id;  // "" for none
    };
    const auto check = [&](const char* step, std::initializer_list<Lookup> lookups) {
        for (const Lookup& lookup : lookups) {
            TPermaHolder<TDictTable> found(TDictTable::RetrieveByPhName(&repository.connector, lookup.name));
            EXPECT_EQ(found ? found->Id() : QString(), QString::fromUtf8(lookup.id)) << step << ": " << lookup.name;
        }
    };
    // "SHARE" is a prefix of the shared name and must find nothing, so only whole names match.
    check("stored", {{"SHARED", "TA"}, {"shared", "TA"}, {"Sale", "TSale"}, {"\u017Fale", "TSale"}, {"SHARE", ""}});
    {
        TPermaHolder<TDictTable> first = repository.Retrieve<TDictTable>("TA");
        first->SetTabPhName("OTHER");
        // While TA's instance holds OTHER, the shared name goes to the next file, TB, and "other"
        // finds TA.
        check("first renamed in memory", {{"shared", "TB"}, {"other", "TA"}});
        first->SetTabPhName("shared");
        // Setting back the name in lower case makes TA the first match for "shared" again, and
        // "other" finds nothing.
        check("named back", {{"shared", "TA"}, {"other", ""}});
        first->SetTabPhName("OTHER");
    }
    // Dropping the instance discards the unstored rename, so TA answers to the shared name once
    // more.
    check("rename dropped", {{"shared", "TA"}, {"other", ""}});
    for (const char* id : {"TB", "TA"}) {
        TPermaHolder<TDictTable> table = repository.Retrieve<TDictTable>(id);
        table->Dispose(caFail);
    }
    // With TA and TB disposed, only TC is left for the shared name.
    check("two disposed", {{"shared", "TC"}});
    {
        TPermaHolder<TDictTable> last = repository.Retrieve<TDictTable>("TC");
        last->SetTabPhName("LAST");
        last->Store(caFail);
    }
    check("last renamed", {{"shared", ""}, {"last", "TC"}});
    for (const char* name : {"TD", "TB"}) {
        TPermaHolder<TDictTable> table = repository.NewTable(name, false);
        table->SetTabPhName("last");
        table->Store(caFail);
    }
    // TB's file comes before TC and TD, so it answers to LAST. No table answers to the shared name
    // any more.
    check("new ones", {{"LAST", "TB"}, {"shared", ""}});
}

// A dictionary object makes its attributes in one block of its own: a clone has its own block
// with the same values, which outlive the source.
TEST_F(FieldTest, AttributesLiveInTheirObjectsBlock)
{
    TDictRepository repository;
    TPermaHolder<TDictTable> table = repository.NewTable("TItem");
    TDictField* field = repository.AddField(table.Get(), QStringLiteral("Code"), 1);
    field->SetFldEditCap(QStringLiteral("Codice"));
    field->SetFldColTit(QStringLiteral("Codice articolo"));
    // Counts only the attributes each object owns directly, not those of parts in its containers,
    // and requires more than 40 of them.
    int attributes = 0;
    for (TPermaObject* object : {static_cast<TPermaObject*>(table.Get()), static_cast<TPermaObject*>(field)})
        object->ForEachAttribute([&](TPermaAttribute* attribute, TPermaContainer* container, int) {
            if (!container && attribute->Owner() == object) {
                EXPECT_TRUE(attribute->InObjectBlock()) << attribute->Name().toStdString();
                ++attributes;
            }
        });
    EXPECT_GT(attributes, 40);

    // These names cover texts, the derived physical name and two integers, so both kinds of value
    // are copied.
    const QStringList names = {QStringLiteral("FldLgName"),  QStringLiteral("FldPhName"),
                               QStringLiteral("FldEditCap"), QStringLiteral("FldColTit"),
                               QStringLiteral("FldLen"),     QStringLiteral("FldDispWidth")};
    QStringList values;
    for (const QString& name : names)
        values << field->AttributeByName(name)->AsString();
    TPermaHolder<TDictTable> clone(static_cast<TDictTable*>(table->Clone()));
    // The source is released before the clone is read, so the values must live in the clone's own
    // block.
    table.Reset();
    ASSERT_EQ(clone->GetDictFieldCount(), 1);
    TDictField* copied = clone->GetDictFields(0);
    for (int i = 0; i < names.size(); ++i) {
        TPermaAttribute* attribute = copied->AttributeByName(names[i]);
        EXPECT_EQ(attribute->AsString(), values[i]) << names[i].toStdString();
        EXPECT_TRUE(attribute->InObjectBlock()) << names[i].toStdString();
    }
    EXPECT_EQ(copied->GetFldEditCap(), "Codice");
}

// A field held past its table's release keeps its block, references included; releasing the
// type it refers to first, then the field, frees each once.
TEST_F(FieldTest, AFieldHeldPastItsTablesReleaseKeepsItsAttributes)
{
    TDictRepository repository;
    TPermaHolder<TDictTable> table = repository.NewTable("TItem");
    TDictField* field = repository.AddField(table.Get(), QStringLiteral("Code"), 1);
    const QString caption = QStringLiteral("A caption with its own text");
    field->SetFldEditCap(caption);
    // Share adds a reference to the field, so it outlives the table holder released next.
    TPermaHolder<TDictField> held = TPermaHolder<TDictField>::Share(field);
    table.Reset();
    EXPECT_EQ(held->GetFldEditCap(), caption);
    EXPECT_EQ(held->GetFldLgName(), "Code");
    ASSERT_TRUE(held->GetFldType());
    // The type reference survives too: its Id is still "1", and the attribute stays in the field's
    // block.
    EXPECT_EQ(held->GetFldType()->Id(), "1");
    EXPECT_TRUE(held->FldType_->InObjectBlock());
    // A setter is called after the table is gone, and the held field is then released last.
    held->SetFldEditCap(QStringLiteral("Another caption, its own text"));
    held.Reset();
}
