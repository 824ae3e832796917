/*
 * Builds table schemes from class models and checks the resulting tables, fields and indexes as
 * compact text. Helpers build a TPermaModel of classes and attributes. Derive hands that model to
 * a scheme through a TPermaModelCatalog, and the scheme's table metadata then comes from that
 * catalog. FieldText and IndexText turn each metadata into one string, so a whole table compares
 * as a QStringList. Further tests cover field and index equality, copying a table with Assign, and
 * a custom catalog whose warnings reach the scheme's OnWarning handler.
 */
#include "PermaScheme.h"

#include <gtest/gtest.h>

using namespace corvix;

namespace {

// "Name dtString 50 [foRequired,foIndexed]"
QString FieldText(TPermaFieldMetadata* field)
{
    // Data type and options print by their enum names through the Qt meta-enum, so an expected
    // string names flags such as foRequired rather than numbers.
    return QStringLiteral("%1 %2 %3 %4")
        .arg(field->GetName(), GetEnumName(QMetaEnum::fromType<TPermaDataType>(), field->DataType()))
        .arg(field->Size())
        .arg(SetToString(QMetaEnum::fromType<TPermaFieldOptions>(), field->Options().toInt(), true));
}

// "Name(Fields)[ixUnique]"
QString IndexText(TPermaIndexMetadata* index)
{
    // An unnamed index prints with nothing before the parenthesis, as PrimaryIndex does.
    return QStringLiteral("%1(%2)%3")
        .arg(index->GetName(), index->Fields(),
             SetToString(QMetaEnum::fromType<TIndexOptions>(), index->Options().toInt(), true));
}

QStringList Fields(TPermaTableMetadata* table)
{
    QStringList texts;
    // The loop tests the pointer first, so a null table, as from a failed lookup, gives an empty
    // list.
    for (int i = 0; table && i < table->FieldMetadataCount(); ++i)
        texts << FieldText(table->FieldMetadatas()->Items(i));
    return texts;
}

QStringList Indexes(TPermaTableMetadata* table)
{
    QStringList texts;
    for (int i = 0; table && i < table->IndexMetadataCount(); ++i)
        texts << IndexText(table->IndexMetadatas()->Items(i));
    return texts;
}

QStringList TableNames(TPermaScheme& scheme)
{
    QStringList names;
    for (int i = 0; i < scheme.TableMetadataCount(); ++i)
        names << scheme.TableMetadatas(i)->GetName();
    return names;
}

// Every stored class table in these tests starts with these three columns. The Id type and size
// follow the scheme's default id settings, dtString and 32, which the last test checks.
const QStringList FrameworkFields = {"Class dtString 32 [foRequired,foIndexed]",
                                     "Id dtString 32 [foRequired,foIndexed]", "UpdateCount dtInteger 0 []"};
const QString PrimaryIndex = QStringLiteral("(Class;Id)[ixPrimary,ixUnique]");

// A class defaults to stored with no parent.
TPermaClassMetadata* AddClass(TPermaModel& model, const QString& name, TPermaPersistence persistence = peStored,
                              const QString& parent = {})
{
    TPermaClassMetadata* cls = model.ClassMetadatas()->Add();
    cls->SetName(name);
    cls->SetPersistence(persistence);
    cls->SetParentName(parent);
    return cls;
}

TPermaAttributeMetadata* AddAttribute(TPermaClassMetadata* cls, const QString& name, TPermaAttributeType type,
                                      int size = 0, TPermaStorageKind kind = skEmbedded)
{
    TPermaAttributeMetadata* attribute = cls->AttributeMetadatas()->Add();
    attribute->SetName(name);
    attribute->SetAttributeType(type);
    attribute->SetSize(size);
    attribute->SetStorageKind(kind);
    return attribute;
}

void Derive(TPermaScheme& scheme, TPermaModel& model)
{
    // After the catalog is set, the scheme's tables come from it.
    scheme.SetCatalog(std::make_unique<TPermaModelCatalog>(&scheme, &model));
}

}  // namespace

TEST(PermaSchemeTest, StoredClassGivesFrameworkColumnsAndPrimaryIndex)
{
    TPermaModel model;
    AddAttribute(AddClass(model, "TPerson"), "Name", atString, 50);
    AddAttribute(AddClass(model, "TAddress", peEmbedded), "Street", atString, 40);
    TPermaScheme scheme;
    Derive(scheme, model);

    // Only the stored class gets a table, and the table name is the class name without its leading
    // T. The embedded TAddress adds none.
    EXPECT_EQ(TableNames(scheme), QStringList({"Person"}));
    // Table lookup ignores case, so "PERSON" finds "Person".
    TPermaTableMetadata* person = scheme.FindTableMetadata("PERSON");
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->Scheme(), &scheme);
    // A plain string attribute of size 50 becomes a dtString 50 column after the framework
    // columns, with no options because it is neither required nor indexed.
    EXPECT_EQ(Fields(person), FrameworkFields + QStringList({"Name dtString 50 []"}));
    EXPECT_EQ(Indexes(person), QStringList({PrimaryIndex}));
    EXPECT_EQ(person->FindFieldMetadata("name")->TableMetadata(), person);
    // The primary index has an empty name, so looking up "" finds it.
    EXPECT_EQ(person->FindIndexMetadata("")->TableMetadata(), person);
}

TEST(PermaSchemeTest, AttributeKindsAndIndexRules)
{
    TPermaModel model;
    TPermaClassMetadata* cls = AddClass(model, "TPerson");
    TPermaAttributeMetadata* code = AddAttribute(cls, "Code", atString, 10);
    code->SetIsIndexed(true);
    code->SetIsUnique(true);
    code->SetIsRequired(true);
    TPermaAttributeMetadata* name = AddAttribute(cls, "Name", atString, 50);
    name->SetFieldName("NAME");
    name->SetIsIndexed(true);
    TPermaAttributeMetadata* born = AddAttribute(cls, "Born", atDate);
    born->SetIsIndexed(true);
    born->SetIndexName("IX_BORN");
    AddAttribute(cls, "Age", atInteger)->SetIsRequired(true);
    AddAttribute(cls, "Note", atMemo)->SetIsLocalized(true);
    AddAttribute(cls, "Country", atReference);
    AddAttribute(cls, "Home", atPart, 100);
    AddAttribute(cls, "Office", atPart, 0, skExternal);
    AddAttribute(cls, "Cache", atPart, 0, skVirtual);
    AddAttribute(cls, "Phones", atParts, 200);
    AddAttribute(cls, "Friends", atReferences, 0, skVirtual);
    AddAttribute(cls, "Photo", atGraphic);
    AddAttribute(cls, "Kind", atEnum);

    TPermaScheme scheme;
    Derive(scheme, model);
    // In the expected list, a reference becomes a Class and Id pair sized like the framework ids,
    // and so does an external part. An embedded part or parts becomes a blob of the attribute's
    // size. The virtual Cache and Friends give no column. A localized memo gets foMultiLanguage,
    // and FieldName overrides the column name, so Name appears as NAME.
    TPermaTableMetadata* person = scheme.FindTableMetadata("Person");
    // A required attribute keeps foRequired when it is indexed as well.
    EXPECT_EQ(Fields(person), FrameworkFields + QStringList({
                                                    "Code dtString 10 [foRequired,foIndexed,foUnique]",
                                                    "NAME dtString 50 [foIndexed]",
                                                    "Born dtDate 0 [foIndexed]",
                                                    "Age dtInteger 0 [foRequired]",
                                                    "Note dtMemo 0 [foMultiLanguage]",
                                                    "CountryClass dtString 32 []",
                                                    "CountryId dtString 32 []",
                                                    "Home dtBlob 100 []",
                                                    "OfficeClass dtString 32 []",
                                                    "OfficeId dtString 32 []",
                                                    "Phones dtBlob 200 []",
                                                    "Photo dtBlob 0 []",
                                                    "Kind dtEnum 0 []",
                                                }));
    // Each indexed attribute gets an index named table plus column, as PersonCode and PersonNAME
    // show, unless IndexName is set, as for IX_BORN. IsUnique puts foUnique on the column and
    // ixUnique on the index.
    EXPECT_EQ(Indexes(person),
              QStringList({PrimaryIndex, "PersonCode(Code)[ixUnique]", "PersonNAME(NAME)[]", "IX_BORN(Born)[]"}));

    // Blobs streamed as XML are memos; the ids follow the scheme.
    TPermaScheme xmlScheme;
    // The same model is derived again under XML blob streaming with integer ids. Embedded parts
    // turn into memos of the same size while the graphic stays a blob, and every id column,
    // CountryId included, takes dtInteger with size 0.
    xmlScheme.SetBlobStreamFormat(sfXML);
    xmlScheme.SetIdDataType(dtInteger);
    xmlScheme.SetIdSize(0);
    Derive(xmlScheme, model);
    const QStringList fields = Fields(xmlScheme.FindTableMetadata("Person"));
    // Position 1 holds Id, the second framework column.
    EXPECT_EQ(fields[1], "Id dtInteger 0 [foRequired,foIndexed]");
    for (const char* field :
         {"CountryId dtInteger 0 []", "Home dtMemo 100 []", "Phones dtMemo 200 []", "Photo dtBlob 0 []"})
        EXPECT_TRUE(fields.contains(QLatin1String(field))) << field;
}

TEST(PermaSchemeTest, ExternalContainersGiveOneLinkTablePerName)
{
    TPermaModel model;
    TPermaClassMetadata* person = AddClass(model, "TPerson");
    // The storage names "X" and "x" match regardless of case, so both containers share one link
    // table that keeps the first spelling.
    AddAttribute(person, "Friends", atReferences, 0, skExternal)->SetExternalStorageName("X");
    AddAttribute(person, "Enemies", atReferences, 0, skExternal)->SetExternalStorageName("x");
    AddAttribute(AddClass(model, "TTeam"), "Members", atParts, 0, skExternal)->SetExternalStorageName("TeamMembers");

    TPermaScheme scheme;
    Derive(scheme, model);
    // Each link table comes right after the table of the class that declares it. External
    // containers add no column to their owner's table.
    EXPECT_EQ(TableNames(scheme), QStringList({"Person", "X", "Team", "TeamMembers"}));
    EXPECT_EQ(Fields(scheme.FindTableMetadata("Person")), FrameworkFields);
    TPermaTableMetadata* link = scheme.FindTableMetadata("X");
    // A link table has its own Id as primary key, the parent and the child each as a Class and Id
    // pair, and an integer SequenceNo. Its one extra index carries the suffix _PL and covers the
    // parent pair.
    EXPECT_EQ(Fields(link), QStringList({"Id dtString 32 [foRequired,foIndexed]", "ParentClass dtString 32 []",
                                         "ParentId dtString 32 []", "ChildClass dtString 32 []",
                                         "ChildId dtString 32 []", "SequenceNo dtInteger 32 []"}));
    EXPECT_EQ(Indexes(link), QStringList({"(Id)[ixPrimary,ixUnique]", "X_PL(ParentClass;ParentId)[]"}));
}

TEST(PermaSchemeTest, SharedTablesTakeEachAttributeOnceFirstComeFirstKept)
{
    TPermaModel model;
    TPermaClassMetadata* first = AddClass(model, "TCustomer");
    // Both classes name the same storage, differing only in case, so they share one table that
    // keeps the first spelling.
    first->SetStorageName("Party");
    AddAttribute(first, "Name", atString, 30);
    AddAttribute(first, "Credit", atCurrency);
    TPermaClassMetadata* second = AddClass(model, "TSupplier");
    second->SetStorageName("PARTY");
    // This NAME matches the first class's Name, so the shared table keeps the size-30 column and
    // drops this size-80 one.
    AddAttribute(second, "NAME", atString, 80);
    AddAttribute(second, "Terms", atInteger);
    // A stored class below a stored parent has its own table; an embedded class has none.
    AddAttribute(AddClass(model, "TVip", peStored, "TCustomer"), "Level", atInteger);
    AddAttribute(AddClass(model, "TLocal", peEmbedded, "TSupplier"), "Town", atString, 20);

    TPermaScheme scheme;
    Derive(scheme, model);
    EXPECT_EQ(TableNames(scheme), QStringList({"Party", "Vip"}));
    EXPECT_EQ(Fields(scheme.FindTableMetadata("Party")),
              FrameworkFields + QStringList({"Name dtString 30 []", "Credit dtCurrency 0 []", "Terms dtInteger 0 []"}));
    // The descendant's table holds only its own attribute after the framework columns, not the
    // inherited Name and Credit.
    EXPECT_EQ(Fields(scheme.FindTableMetadata("Vip")), FrameworkFields + QStringList({"Level dtInteger 0 []"}));
}

TEST(PermaSchemeTest, FieldAndIndexComparison)
{
    TPermaFieldMetadatas fields;
    TPermaFieldMetadata* a = fields.AddFieldMetadata("Name", dtString, {}, 30);
    TPermaFieldMetadata* b = fields.AddFieldMetadata("NAME", dtString, foRequired, 50);
    // Field equality ignores name case and options. Here the sizes 30 and 50 differ; once they
    // match, the fields are equal although only b is foRequired.
    EXPECT_FALSE(a->Equals(b));
    b->SetSize(30);
    EXPECT_TRUE(a->Equals(b));
    TPermaFieldMetadata* count = fields.AddFieldMetadata("Count", dtInteger, {}, 4);
    TPermaFieldMetadata* count2 = fields.AddFieldMetadata("count", dtInteger, {}, 8);
    // Integer sizes 4 and 8 do not affect equality. The data type does, unless one type appears
    // among the other field's alternate data types, and the reverse call shows this works in
    // either direction.
    EXPECT_TRUE(count->Equals(count2));
    count2->SetDataType(dtFloat);
    EXPECT_FALSE(count->Equals(count2));
    count2->SetAlternateDataTypes({dtInteger, dtCurrency});
    EXPECT_TRUE(count->Equals(count2));
    EXPECT_TRUE(count2->Equals(count));
    EXPECT_FALSE(count->Equals(a));

    TPermaFieldMetadata copy;
    // Assign takes name, type, size, options and alternate data types from count2.
    copy.Assign(count2);
    EXPECT_EQ(FieldText(&copy), "count dtFloat 8 []");
    EXPECT_EQ(copy.AlternateDataTypes(), TPermaDataTypes({dtInteger, dtCurrency}));

    TPermaIndexMetadatas indexes;
    TPermaIndexMetadata* pk = indexes.AddIndexMetadata("PK", "Class; Name", ixPrimary | ixUnique);
    TPermaIndexMetadata* pk2 = indexes.AddIndexMetadata("pk", "CLASS; NAME", ixPrimary | ixUnique);
    // Index equality ignores case in the name and in the field list but compares options, so
    // dropping ixUnique makes the two differ.
    EXPECT_TRUE(pk->Equals(pk2));
    pk2->SetOptions(ixPrimary);
    EXPECT_FALSE(pk->Equals(pk2));
    // The field name is matched against the index's field list regardless of case: "Name" is in
    // "Class; Name" and "Count" is not. The collection version asks each of its indexes.
    EXPECT_TRUE(pk->IsFieldIndexed(a));
    EXPECT_FALSE(pk->IsFieldIndexed(count));
    EXPECT_TRUE(indexes.IsFieldIndexed(b));
    EXPECT_FALSE(indexes.IsFieldIndexed(count));
}

TEST(PermaSchemeTest, TableAssignCopiesFieldsAndIndexes)
{
    TPermaModel model;
    AddAttribute(AddClass(model, "TPerson"), "Name", atString, 50)->SetIsIndexed(true);
    TPermaScheme scheme;
    Derive(scheme, model);
    TPermaTableMetadata* source = scheme.TableMetadatas(0);

    TPermaTableMetadatas tables;
    TPermaTableMetadata* copy = tables.Add();
    copy->FieldMetadatas()->AddFieldMetadata("Old", dtInteger, {}, 0);
    // Assign replaces the existing "Old" field instead of appending to it.
    copy->Assign(source);
    EXPECT_EQ(copy->GetName(), "Person");
    EXPECT_EQ(Fields(copy), Fields(source));
    EXPECT_EQ(Indexes(copy), Indexes(source));
    // The copy is not attached to any scheme, and its copied field collection is owned by the copy
    // rather than by the source.
    EXPECT_EQ(copy->Scheme(), nullptr);
    EXPECT_EQ(copy->FieldMetadatas()->Owner(), copy);
}

namespace {

// While the scheme reads its tables, this catalog adds one table and raises one warning, to show
// the warning reaching the scheme.
class TWarningCatalog : public TPermaCatalog {
public:
    using TPermaCatalog::TPermaCatalog;
    void InitTableMetadatas(TPermaTableMetadatas* tables) override
    {
        tables->Add()->SetName("T1");
        Warning("table T2 skipped");
    }
};

}  // namespace

TEST(PermaSchemeTest, CatalogFillsTheSchemeAndForwardsWarnings)
{
    TPermaScheme scheme;
    // These defaults, string ids of size 32 and binary blob streaming, are the values behind
    // FrameworkFields.
    EXPECT_EQ(scheme.IdDataType(), dtString);
    EXPECT_EQ(scheme.IdSize(), 32);
    EXPECT_EQ(scheme.BlobStreamFormat(), sfBinary);
    QStringList warnings;
    // The scheme forwards catalog warnings with itself as sender, not the catalog.
    scheme.OnWarning = [&](TObject* sender, const QString& text) {
        EXPECT_EQ(sender, &scheme);
        warnings << text;
    };
    scheme.SetCatalog(std::make_unique<TWarningCatalog>(&scheme));
    EXPECT_EQ(TableNames(scheme), QStringList({"T1"}));
    EXPECT_EQ(warnings, QStringList({"table T2 skipped"}));
    // The base catalog reports reading table, column and index information as its features.
    EXPECT_EQ(scheme.Catalog()->Features(), cfReadTableInfo | cfReadColumnInfo | cfReadIndexInfo);
    // Removing the catalog keeps the tables already read, and lookup still ignores case.
    scheme.SetCatalog(nullptr);
    EXPECT_EQ(scheme.Catalog(), nullptr);
    EXPECT_EQ(scheme.FindTableMetadata("t1"), scheme.TableMetadatas(0));
}
