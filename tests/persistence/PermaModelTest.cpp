/*
 * Tests for the persistence metadata model: reflected published properties, storage-name rules,
 * attribute type and class mapping, and parent resolution with the member and storage maps built
 * along the class chain. Most tests build classes with AddClass, giving the parent only by name,
 * and then read the maps through Names. Names flattens each map into "Class.Attribute" strings, so
 * one list comparison checks both order and which class supplied each entry. Later tests check
 * that cached maps follow removed attributes, deleted or cyclic parents and moved classes, and
 * they cover Assign, Equals, the validator cache and model merge and replace.
 */
#include "PermaModel.h"
#include "PermaRegistry.h"
#include "PermaValidators.h"
#include "Reflection.h"

#include "AttributeStandIns.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

using namespace corvix;
using corvix::test::ErrorOf;
using namespace standins;

namespace {

// Returns the published property names in the order GetPropList yields them, which the first test
// compares against the expected stream order.
QStringList PropNames(TClass cls)
{
    QStringList names;
    for (const TPropInfo* prop : GetPropList(cls))
        names << prop->Name;
    return names;
}

QStringList Names(TPermaAttributeMap* map)
{
    QStringList names;
    if (!map)
        return {QStringLiteral("<none>")};
    for (int i = 0; i < map->Count(); ++i)
        names << map->Items(i)->ClassMetadataName() + QLatin1Char('.') + map->Items(i)->GetName();
    return names;
}

// Appends a class to the collection and adds one attribute per name, in the given order. The
// parent is set only as a name, so it is resolved later, when the class first asks for it.
TPermaClassMetadata* AddClass(TPermaClassMetadatas& classes, const QString& name, const QString& parent,
                              TPermaPersistence persistence, const QStringList& attributes)
{
    TPermaClassMetadata* cls = classes.Add();
    cls->SetName(name);
    cls->SetParentName(parent);
    cls->SetPersistence(persistence);
    for (const QString& attribute : attributes)
        cls->AttributeMetadatas()->Add()->SetName(attribute);
    return cls;
}

}  // namespace

TEST(PermaModelTest, PublishedPropertiesInStreamOrder)
{
    EXPECT_EQ(PropNames(&TPermaClassMetadata::staticMetaObject),
              QStringList({"Name", "DefaultContainerName", "ParentName", "Persistence", "StorageName"}));
    EXPECT_EQ(PropNames(&TPermaAttributeMetadata::staticMetaObject), QStringList({"Name",
                                                                                  "AttributeType",
                                                                                  "AttributeTypeName",
                                                                                  "ClassMetadata",
                                                                                  "DefaultValue",
                                                                                  "UseNull",
                                                                                  "DisplayWidth",
                                                                                  "DisplayLabel",
                                                                                  "EditMask",
                                                                                  "ExternalStorageName",
                                                                                  "StorageKind",
                                                                                  "IsIndexed",
                                                                                  "IsRequired",
                                                                                  "IsLocalized",
                                                                                  "IsUnique",
                                                                                  "IndexName",
                                                                                  "ObjectClassName",
                                                                                  "Size",
                                                                                  "StorageName",
                                                                                  "ValidCharsString",
                                                                                  "EnumName"}));

    // The six properties in this list declare a default of 0, while the three Is... flags and the
    // class's Persistence declare none.
    const TClass attr = &TPermaAttributeMetadata::staticMetaObject;
    for (const char* name : {"AttributeType", "UseNull", "DisplayWidth", "StorageKind", "IsLocalized", "Size"}) {
        SCOPED_TRACE(name);
        const TPropInfo* prop = GetPropInfo(attr, QLatin1String(name));
        EXPECT_TRUE(prop->HasDefault);
        EXPECT_EQ(prop->Default, 0);
    }
    for (const char* name : {"IsIndexed", "IsRequired", "IsUnique"})
        EXPECT_FALSE(GetPropInfo(attr, QLatin1String(name))->HasDefault) << name;
    EXPECT_FALSE(GetPropInfo(&TPermaClassMetadata::staticMetaObject, "Persistence")->HasDefault);
    TPermaAttributeMetadata metadata;
    // AttributeTypeName is published but is not stored on a fresh metadata, and ClassMetadata is
    // read-only.
    EXPECT_FALSE(IsStoredProp(&metadata, GetPropInfo(attr, "AttributeTypeName")));
    EXPECT_FALSE(GetPropInfo(attr, "ClassMetadata")->Writable);
    EXPECT_EQ(GetPropInfo(attr, "AttributeType")->Kind, tkEnumeration);

    // Enumeration properties go through reflection as the enumerator's name, both when read
    // ("atString") and when written ("skExternal").
    metadata.SetAttributeType(atString);
    EXPECT_EQ(GetPropValue(&metadata, "AttributeType").toString(), "atString");
    SetPropValue(&metadata, "StorageKind", QStringLiteral("skExternal"));
    EXPECT_EQ(metadata.StorageKind(), skExternal);
}

// The derived table name drops a leading T: "TDictTable" gives "DictTable", and "Person" has no T,
// so it stays as it is. An explicit name is stored only when it differs from the derived one, and
// the comparison is case sensitive.
TEST(PermaModelTest, TableNameAndFieldNameCompareCaseSensitively)
{
    TPermaClassMetadatas classes;
    TPermaClassMetadata* table = AddClass(classes, "TDictTable", {}, peStored, {"Name"});
    TPermaClassMetadata* person = AddClass(classes, "Person", {}, peStored, {});
    EXPECT_EQ(table->TableName(), "DictTable");
    EXPECT_EQ(person->TableName(), "Person");
    // The leading t is dropped in lower case too: "table" gives "able".
    EXPECT_EQ(AddClass(classes, "table", {}, peStored, {})->TableName(), "able");

    // "DICTTABLE" differs from "DictTable" only in case, so it is kept as StorageName. Setting the
    // derived spelling again clears StorageName back to empty.
    table->SetTableName("DICTTABLE");
    EXPECT_EQ(table->StorageName(), "DICTTABLE");
    EXPECT_EQ(table->TableName(), "DICTTABLE");
    table->SetTableName("DictTable");
    EXPECT_EQ(table->StorageName(), "");

    // Field names follow the same rule: "NAME" is stored because its case differs, and "Name"
    // equals the attribute name, so StorageName is cleared. The attribute's TableName comes from
    // its class.
    TPermaAttributeMetadata* name = table->AttributeMetadatas()->Items(0);
    name->SetFieldName("NAME");
    EXPECT_EQ(name->StorageName(), "NAME");
    EXPECT_EQ(name->GetFieldName(), "NAME");
    name->SetFieldName("Name");
    EXPECT_EQ(name->StorageName(), "");
    EXPECT_EQ(name->GetFieldName(), "Name");
    EXPECT_EQ(name->TableName(), "DictTable");
}

// A fresh attribute reports "Unknown". An empty name leaves the current type unchanged, and an
// unsupported name raises while the type stays atReference.
TEST(PermaModelTest, AttributeTypeNames)
{
    TPermaAttributeMetadata metadata;
    EXPECT_EQ(metadata.GetAttributeTypeName(), "Unknown");
    metadata.SetAttributeTypeName("Reference");
    EXPECT_EQ(metadata.AttributeType(), atReference);
    metadata.SetAttributeTypeName("");
    EXPECT_EQ(metadata.AttributeType(), atReference);
    EXPECT_EQ(ErrorOf([&] { metadata.SetAttributeTypeName("Picture"); }), "EPermaError: Tipo non supportato: Picture");
    EXPECT_EQ(metadata.AttributeType(), atReference);
}

TEST(PermaModelTest, AttributeClassesAndCategories)
{
    AttributeClasses registered;
    TPermaClassMetadatas classes;
    TPermaAttributeMetadata* title =
        AddClass(classes, "TBook", {}, peStored, {"Title"})->AttributeMetadatas()->Items(0);

    EXPECT_EQ(title->AttributeClass(), nullptr);
    EXPECT_EQ(title->Category(), acUnknown);
    EXPECT_EQ(title->GetAttributeClassName(), "");

    title->SetAttributeClass(&TTestShortString::staticMetaObject);
    EXPECT_EQ(title->AttributeType(), atUnknown);
    title->SetAttributeClass(&TTestString::staticMetaObject);
    EXPECT_EQ(title->AttributeType(), atString);
    // CheckAttributeClass passes for the attribute's own class, for TTestAttribute and for null.
    // The mismatch message names the attribute's class, the attribute, the owning class and the
    // expected class.
    EXPECT_NO_THROW(title->CheckAttributeClass(&TTestString::staticMetaObject));
    EXPECT_NO_THROW(title->CheckAttributeClass(&TTestAttribute::staticMetaObject));
    EXPECT_NO_THROW(title->CheckAttributeClass(nullptr));
    EXPECT_EQ(ErrorOf([&] { title->CheckAttributeClass(&TTestShortString::staticMetaObject); }),
              "EPermaError: Classe inaspettata per l'attributo TTestString('Title') nella classe TBook. "
              "Avrebbe dovuto essere TTestShortString");
    // The category is derived from the type: a string is acSimple, a reference is acElement and
    // atParts is acContainer.
    EXPECT_EQ(title->Category(), acSimple);
    EXPECT_EQ(ErrorOf([&] { title->CheckCategory(acElement); }),
              "EPermaError: Categoria dell'attributo acSimple inaspettata per TTestString('Title') nella classe "
              "TBook. Avrebbe dovuto essere acElement");
    EXPECT_EQ(ErrorOf([&] { title->CheckIsIndexed(); }),
              "EPermaError: L'attributo TTestString('Title') nella classe TBook non è indicizzato");
    title->SetIsIndexed(true);
    EXPECT_NO_THROW(title->CheckIsIndexed());

    // The class name is matched without regard to case ("ttestreference"), and an unregistered
    // name resets the type to atUnknown.
    title->SetAttributeClassName("ttestreference");
    EXPECT_EQ(title->AttributeType(), atReference);
    EXPECT_EQ(title->Category(), acElement);
    title->SetAttributeType(atParts);
    EXPECT_EQ(title->Category(), acContainer);
    title->SetAttributeClassName("TNothing");
    EXPECT_EQ(title->AttributeType(), atUnknown);

    // An attribute outside any class has a placeholder class name, a null ClassMetadata and an
    // empty table name.
    TPermaAttributeMetadata loose;
    loose.SetName("X");
    EXPECT_EQ(loose.ClassMetadataName(), "[Non assegnato]");
    EXPECT_EQ(loose.ClassMetadata(), nullptr);
    EXPECT_EQ(loose.TableName(), "");
}

// CreateAttribute instantiates the class registered for the current type and binds it back to this
// metadata. atDate has no class registered here, so creation raises with the type's name.
TEST(PermaModelTest, CreateAttributeUsesTheTypeClass)
{
    AttributeClasses registered;
    TPermaAttributeMetadata metadata;
    metadata.SetAttributeType(atString);
    std::unique_ptr<TPermaAbstractAttribute> attribute = metadata.CreateAttribute(nullptr);
    EXPECT_EQ(attribute->ClassType(), &TTestString::staticMetaObject);
    EXPECT_EQ(attribute->Metadata(), &metadata);

    metadata.SetAttributeType(atDate);
    EXPECT_EQ(ErrorOf([&] { metadata.CreateAttribute(nullptr); }), "EPermaError: Tipo non supportato: Date");
}

// Find looks attributes up without regard to case. Setting IsDefault writes the attribute's name
// into the class's DefaultContainerName. Clearing it on an attribute that is not the default
// ("Notes") leaves that name alone, while clearing it on "Lines" empties it.
TEST(PermaModelTest, IsDefaultNamesTheDefaultContainer)
{
    TPermaClassMetadatas classes;
    TPermaClassMetadata* cls = AddClass(classes, "TOrder", {}, peStored, {"Lines", "Notes"});
    TPermaAttributeMetadata* lines = cls->AttributeMetadatas()->Find("lines");
    TPermaAttributeMetadata* notes = cls->AttributeMetadatas()->Find("NOTES");
    lines->SetIsDefault(true);
    EXPECT_EQ(cls->DefaultContainerName(), "Lines");
    EXPECT_TRUE(lines->GetIsDefault());
    notes->SetIsDefault(false);
    EXPECT_EQ(cls->DefaultContainerName(), "Lines");
    lines->SetIsDefault(false);
    EXPECT_EQ(cls->DefaultContainerName(), "");
}

// Chain: TEmployee (stored), then TPerson (stored), then TBase (embedded), with the first parent
// given in lower case.
TEST(PermaModelTest, MapsOfAClassWithAStoredParent)
{
    TPermaClassMetadatas classes;
    AddClass(classes, "TBase", {}, peEmbedded, {"Id", "Note"});
    AddClass(classes, "TPerson", "TBase", peStored, {"Name", "Note"});
    TPermaClassMetadata* employee = AddClass(classes, "TEmployee", "tperson", peStored, {"Salary", "Name"});

    EXPECT_EQ(employee->GetParentName(), "tperson");  // until resolved
    // The member map lists the class's own attributes first and then each ancestor's. A name
    // already present hides the ancestor's copy: TEmployee.Name hides TPerson.Name, and
    // TPerson.Note hides TBase.Note, which leaves four entries.
    EXPECT_EQ(Names(employee->MemberMap()),
              QStringList({"TEmployee.Salary", "TEmployee.Name", "TPerson.Note", "TBase.Id"}));
    // Resolving the parent rewrites the stored parent name to the found class's spelling.
    EXPECT_EQ(employee->GetParentName(), "TPerson");
    // TPerson is stored, so its attributes go to its own table, and TEmployee's map holds only its
    // own two attributes under the derived table name.
    EXPECT_EQ(Names(employee->StorageMap()), QStringList({"TEmployee.Salary", "TEmployee.Name"}));
    EXPECT_EQ(employee->StorageMap()->GetName(), "Employee");
    EXPECT_TRUE(employee->StorageMap()->IsRootMap());

    // There is one storage map per stored class in the chain, leaf first. The embedded TBase
    // contributes Id to TPerson's map, while its Note stays hidden. FindMap locates the map that
    // holds an attribute, and Find locates a map by name, both without regard to case.
    TPermaAttributeMaps* maps = employee->StorageMaps();
    ASSERT_EQ(maps->Count(), 2);
    EXPECT_EQ(maps->Items(0)->GetName(), "Employee");
    EXPECT_EQ(maps->RootMap(), maps->Items(0));
    EXPECT_EQ(maps->Items(1)->GetName(), "Person");
    EXPECT_FALSE(maps->Items(1)->IsRootMap());
    EXPECT_EQ(Names(maps->Items(1)), QStringList({"TPerson.Name", "TPerson.Note", "TBase.Id"}));
    EXPECT_EQ(maps->FindMap("id"), maps->Items(1));
    EXPECT_EQ(maps->Find("PERSON"), maps->Items(1));
    EXPECT_EQ(maps->FindMap("Missing"), nullptr);

    // An embedded class has neither a storage map nor a map list.
    TPermaClassMetadata* base = classes.Find("TBase");
    EXPECT_EQ(base->StorageMap(), nullptr);
    EXPECT_EQ(base->StorageMaps(), nullptr);

    // Adding an attribute after the maps are built is reflected on the next read: the member map
    // grows to 5 entries, and Grade is appended to the storage map.
    employee->AttributeMetadatas()->Add()->SetName("Grade");
    EXPECT_EQ(Names(employee->MemberMap()).size(), 5);
    EXPECT_EQ(Names(employee->StorageMap()).last(), "TEmployee.Grade");
}

// While the parent name matches no class, Parent is null, the name is kept and the maps hold only
// the class's own attributes.
TEST(PermaModelTest, ParentByNameAndByReference)
{
    TPermaClassMetadatas classes;
    TPermaClassMetadata* child = AddClass(classes, "TChild", "TMissing", peStored, {"A"});
    EXPECT_EQ(child->Parent(), nullptr);
    EXPECT_EQ(child->GetParentName(), "TMissing");
    EXPECT_EQ(Names(child->MemberMap()), QStringList({"TChild.A"}));

    // A parent added later is found, and the maps follow.
    TPermaClassMetadata* missing = AddClass(classes, "TMissing", {}, peEmbedded, {"B"});
    EXPECT_EQ(child->Parent(), missing);
    EXPECT_EQ(Names(child->MemberMap()), QStringList({"TChild.A", "TMissing.B"}));

    TPermaClassMetadata* other = AddClass(classes, "TOther", {}, peEmbedded, {"C"});
    // The child keeps the resolved parent object, so renaming that parent changes the name the
    // child reports. SetParent and SetParentName then switch between parents, and the maps follow
    // each switch.
    missing->SetName("TRenamed");
    EXPECT_EQ(child->GetParentName(), "TRenamed");
    child->SetParent(other);
    EXPECT_EQ(child->GetParentName(), "TOther");
    EXPECT_EQ(Names(child->MemberMap()), QStringList({"TChild.A", "TOther.C"}));
    child->SetParentName("TRenamed");
    EXPECT_EQ(child->Parent(), missing);
    EXPECT_EQ(Names(child->MemberMap()), QStringList({"TChild.A", "TRenamed.B"}));
}

// Caches never keep an ancestor's attributes once they are freed.
TEST(PermaModelTest, DescendantCachesForgetFreedAncestorAttributes)
{
    TPermaClassMetadatas classes;
    // Two embedded ancestors fold into the leaf's single storage map: L, M, Id and Note.
    TPermaClassMetadata* base = AddClass(classes, "TBase", {}, peEmbedded, {"Id", "Note"});
    TPermaClassMetadata* middle = AddClass(classes, "TMiddle", "TBase", peEmbedded, {"M"});
    TPermaClassMetadata* leaf = AddClass(classes, "TLeaf", "TMiddle", peStored, {"L"});
    ASSERT_EQ(Names(leaf->MemberMap()).size(), 4);
    ASSERT_EQ(leaf->StorageMaps()->Items(0)->Count(), 4);

    // Removing or clearing an ancestor's attributes updates both the member map and the leaf's
    // storage map.
    base->AttributeMetadatas()->Remove(base->AttributeMetadatas()->Find("Note"));
    EXPECT_EQ(Names(leaf->MemberMap()), QStringList({"TLeaf.L", "TMiddle.M", "TBase.Id"}));
    EXPECT_EQ(Names(leaf->StorageMaps()->Items(0)), QStringList({"TLeaf.L", "TMiddle.M", "TBase.Id"}));

    base->AttributeMetadatas()->Clear();
    EXPECT_EQ(Names(leaf->MemberMap()), QStringList({"TLeaf.L", "TMiddle.M"}));

    // A freed ancestor leaves its name behind and none of its attributes.
    AddClass(classes, "TTop", {}, peEmbedded, {"T"});
    // Re-parenting TMiddle onto TTop gives the leaf three members: L, M and T.
    middle->SetParentName("TTop");
    ASSERT_EQ(Names(leaf->MemberMap()).size(), 3);
    // Deleting the middle class leaves the leaf with the name "TMiddle" and no parent, so its map
    // holds only its own attribute. TTop's attributes are untouched.
    delete middle;
    EXPECT_EQ(leaf->GetParentName(), "TMiddle");
    EXPECT_EQ(leaf->Parent(), nullptr);
    EXPECT_EQ(Names(leaf->MemberMap()), QStringList({"TLeaf.L"}));
    EXPECT_EQ(classes.Find("TTop")->AttributeMetadatas()->Count(), 1);
}

// The walk up the parents stops when a class repeats. From TA, the chain visits TA and then TB,
// and TB.X is hidden by TA.X. Both classes are stored, so there are two storage maps. A class
// naming itself as parent resolves to no parent.
TEST(PermaModelTest, CyclicParentsEndTheWalk)
{
    TPermaClassMetadatas classes;
    TPermaClassMetadata* a = AddClass(classes, "TA", "TB", peStored, {"X"});
    AddClass(classes, "TB", "TA", peStored, {"Y", "X"});
    AddClass(classes, "TSelf", "TSelf", peStored, {"Z"});
    EXPECT_EQ(Names(a->MemberMap()), QStringList({"TA.X", "TB.Y"}));
    EXPECT_EQ(a->StorageMaps()->Count(), 2);
    EXPECT_EQ(classes.Find("TSelf")->Parent(), nullptr);
    EXPECT_EQ(Names(classes.Find("TSelf")->MemberMap()), QStringList({"TSelf.Z"}));
    // Once TA has no attributes, TB.X is no longer hidden and appears.
    a->AttributeMetadatas()->Clear();
    EXPECT_EQ(Names(a->MemberMap()), QStringList({"TB.Y", "TB.X"}));
}

// The new collection has no TParent, so after the move the child reports no parent and keeps the
// parent's name.
TEST(PermaModelTest, MovingAClassKeepsItsParentName)
{
    TPermaClassMetadatas first;
    TPermaClassMetadatas second;
    TPermaClassMetadata* parent = AddClass(first, "TParent", {}, peStored, {});
    TPermaClassMetadata* child = AddClass(first, "TChild", {}, peStored, {});
    child->SetParent(parent);
    child->SetCollection(&second);
    EXPECT_EQ(child->GetParentName(), "TParent");
    EXPECT_EQ(child->Parent(), nullptr);
    EXPECT_EQ(child->Collection(), &second);
}

// Fetching the attribute list alone still leaves the class empty. A storage name or stored
// persistence makes it non-empty, and IsStored follows persistence.
TEST(PermaModelTest, IsEmptyAndIsStored)
{
    TPermaClassMetadata cls;
    EXPECT_TRUE(cls.IsEmpty());
    EXPECT_FALSE(cls.IsStored());
    cls.AttributeMetadatas();
    EXPECT_TRUE(cls.IsEmpty());
    cls.SetStorageName("T1");
    EXPECT_FALSE(cls.IsEmpty());
    cls.SetStorageName("");
    cls.SetPersistence(peStored);
    EXPECT_FALSE(cls.IsEmpty());
    EXPECT_TRUE(cls.IsStored());
}

// The Has... answers follow their texts.
TEST(PermaModelTest, HasValidCharsDisplayLabelAndIndexName)
{
    TPermaAttributeMetadata attribute;
    EXPECT_FALSE(attribute.GetHasValidChars() || attribute.GetHasDisplayLabel() || attribute.GetHasIndexName());
    attribute.SetValidCharsString("a..z");
    attribute.SetDisplayLabel("Name");
    attribute.SetIndexName("IX");
    EXPECT_TRUE(attribute.GetHasValidChars() && attribute.GetHasDisplayLabel() && attribute.GetHasIndexName());
    // Clearing the label text turns its Has... answer back to false.
    attribute.SetDisplayLabel("");
    EXPECT_FALSE(attribute.GetHasDisplayLabel());
}

// Assign replaces the target's attributes with copies of the source's. The copies are new objects
// owned by the target's list, and they point back to the target.
TEST(PermaModelTest, AssignCopiesAttributesAndKeepsOwners)
{
    TPermaClassMetadatas classes;
    AddClass(classes, "TBase", {}, peEmbedded, {});
    TPermaClassMetadata* source = AddClass(classes, "TSource", "TBase", peStored, {"A", "B"});
    source->SetStorageName("SRC");
    source->SetDefaultContainerName("B");
    // The source's parent is resolved before Assign, yet the target still reports the name "TBase"
    // even though its own collection has no such class.
    source->Parent();
    TPermaAttributeMetadata* a = source->AttributeMetadatas()->Items(0);
    a->SetAttributeType(atString);
    a->SetSize(30);
    a->SetIsRequired(true);
    a->SetValidCharsString("a..z");
    a->SetEnumName("TKind");
    a->SetStorageKind(skExternal);
    a->SetExternalStorageName("LINK");

    TPermaClassMetadatas others;
    TPermaClassMetadata* target = AddClass(others, "TTarget", {}, peEmbedded, {"Old"});
    target->Assign(source);
    EXPECT_EQ(target->GetName(), "TSource");
    EXPECT_EQ(target->GetParentName(), "TBase");
    EXPECT_EQ(target->StorageName(), "SRC");
    EXPECT_EQ(target->DefaultContainerName(), "B");
    EXPECT_EQ(target->Persistence(), peStored);
    TPermaAttributeMetadatas* copied = target->AttributeMetadatas();
    ASSERT_EQ(copied->Count(), 2);
    EXPECT_EQ(copied->Owner(), target);
    EXPECT_EQ(copied->Items(0)->ClassMetadata(), target);
    EXPECT_NE(copied->Items(0), a);
    // Every published attribute property except the owner link is compared between the copy and
    // the original.
    for (const TPropInfo* prop : GetPropList(&TPermaAttributeMetadata::staticMetaObject)) {
        if (prop->Name != "ClassMetadata") {
            EXPECT_EQ(GetPropValue(copied->Items(0), prop), GetPropValue(a, prop)) << prop->Name.toStdString();
        }
    }

    // Assigning a class without attributes leaves the target with none.
    TPermaClassMetadata empty;
    target->Assign(&empty);
    EXPECT_EQ(target->AttributeMetadatas()->Count(), 0);
}

// Equals compares names without regard to case and is false against null.
TEST(PermaModelTest, MetadataEqualityAndTypedCollection)
{
    TPermaClassMetadata a;
    TPermaClassMetadata b;
    a.SetName("TItem");
    b.SetName("titem");
    EXPECT_TRUE(a.Equals(&b));
    b.SetName("TItem2");
    EXPECT_FALSE(a.Equals(&b));
    EXPECT_FALSE(a.Equals(nullptr));

    // The item sits in a plain TPermaCollection rather than a TPermaClassMetadatas, so the typed
    // Collection() raises a cast error.
    TPermaCollection plain(CollectionItemClass<TPermaClassMetadata>());
    auto* item = static_cast<TPermaClassMetadata*>(plain.Add());
    EXPECT_EQ(ErrorOf([&] { item->Collection(); }), "EInvalidCast: Invalid class typecast");
}

// The validator is built on first use and kept as long as the valid-character text is unchanged.
TEST(PermaModelTest, ValidatorIsCachedUntilTheValidCharactersChange)
{
    TPermaAttributeMetadata metadata;
    metadata.SetValidCharsString("abc");
    TPermaValidator* first = metadata.GetValidator();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(metadata.GetValidator(), first);
    // With the set "abc", "cab" passes, while "cat" fails on its t.
    EXPECT_NO_THROW(metadata.ValidateAttribute(nullptr, "cab"));
    EXPECT_THROW(metadata.ValidateAttribute(nullptr, "cat"), EPermaValidationError);

    metadata.SetValidCharsString("abc");  // the same text keeps the validator
    EXPECT_EQ(metadata.GetValidator(), first);
    metadata.SetValidCharsString("abct");
    EXPECT_NO_THROW(metadata.ValidateAttribute(nullptr, "cat"));
    // The replacement text has the same length as "abct", but the validator still follows it, so
    // "cat" fails again.
    metadata.SetValidCharsString("abcu");  // as long, another text
    EXPECT_EQ(metadata.GetValidCharsString(), QStringLiteral("abcu"));
    EXPECT_THROW(metadata.ValidateAttribute(nullptr, "cat"), EPermaValidationError);
}

// MergeFrom matches classes by name without regard to case. Incoming "tb" replaces TB at the same
// position, keeping its own spelling and persistence, and TC is appended and resolves its parent
// TA within the model. The incoming collection keeps both of its classes.
TEST(PermaModelTest, ModelMergeAndReplace)
{
    TPermaModel model;
    AddClass(*model.ClassMetadatas(), "TA", {}, peStored, {"X"});
    AddClass(*model.ClassMetadatas(), "TB", {}, peStored, {});

    TPermaClassMetadatas incoming;
    AddClass(incoming, "tb", {}, peEmbedded, {"Y"});
    AddClass(incoming, "TC", "TA", peStored, {"Z"});
    model.MergeFrom(&incoming);
    TPermaClassMetadatas* classes = model.ClassMetadatas();
    ASSERT_EQ(classes->Count(), 3);
    EXPECT_EQ(classes->Items(1)->GetName(), "tb");
    EXPECT_EQ(classes->Items(1)->Persistence(), peEmbedded);
    EXPECT_EQ(Names(classes->Items(2)->MemberMap()), QStringList({"TC.Z", "TA.X"}));
    EXPECT_EQ(incoming.Count(), 2);

    // ReplaceClassMetadatas moves the incoming classes into the model and leaves the source empty.
    // TA is gone, so TC keeps its parent name but resolves no parent.
    model.ReplaceClassMetadatas(&incoming);
    EXPECT_EQ(incoming.Count(), 0);
    ASSERT_EQ(classes->Count(), 2);
    EXPECT_EQ(classes->Items(1)->GetParentName(), "TA");
    EXPECT_EQ(classes->Items(1)->Parent(), nullptr);
}
