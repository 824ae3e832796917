// Inherited fields and layouts: the root class's fixed fields, a child's copies of its parent's
// fields refreshed on every store, and the parent's layouts copied into a child without layouts.
#include "DictionaryTestRepository.h"

#include "Files.h"

using namespace corvix;
using namespace dicttest;

namespace {

using InheritanceTest = DictionaryTest;

// The logical names of the table's fields in order, each followed by "*" when inherited.
QString FieldList(TDictTable* table)
{
    QStringList names;
    for (int i = 0; i < table->DictFieldCount(); ++i) {
        TDictField* field = table->GetDictFields(i);
        names << field->GetFldLgName() + (field->GetFldInherited() ? QStringLiteral("*") : QString());
    }
    return names.join(u',');
}

QString LayoutList(TDictTable* table)
{
    QStringList names;
    for (int i = 0; i < table->DictLayoutCount(); ++i)
        names << table->GetDictLayouts(i)->GetLayLgName();
    return names.join(u',');
}

TDictLayout* AddLayout(TDictRepository& repository, TDictTable* table, const QString& name, const QString& object)
{
    auto* layout = repository.AddPart<TDictLayout>(table, &TDictTable::AddDictLayout);
    layout->SetLayLgName(name);
    layout->SetLayObject(object);
    return layout;
}

// A child of the parent, with its own fields made by add before it is first stored.
TPermaHolder<TDictTable> NewChild(TDictRepository& repository, const QString& name, TDictTable* parent,
                                  const std::function<void(TDictTable*)>& add = {})
{
    TPermaHolder<TDictTable> child = repository.NewTable(name, false);
    child->SetParentClassName(parent->GetTabLgName());
    if (add)
        add(child.Get());
    child->Store(caFail);
    return child;
}

QByteArray TableFile(TDictRepository& repository, const QString& name)
{
    return ReadFileBytes(repository.folder.File("XMLClasses/TDictTable." + name + ".1.xml"));
}

}  // namespace

TEST_F(InheritanceTest, RootClassGetsIdAndDescriptionOnce)
{
    for (TAppLanguage language : {mlEnglish, mlItalian}) {
        SetCurrentLanguage(language);
        TDictRepository repository;
        TPermaHolder<TDictTable> root = repository.NewTable("TVtPermaObject");
        ASSERT_EQ(FieldList(root.Get()), "Id*,Description");
        TDictField* id = root->GetDictFields(0);
        TDictField* dx = root->GetDictFields(1);
        EXPECT_EQ(id->GetFldPhName(), "ID");
        EXPECT_EQ(id->GetFldLen(), 32);
        EXPECT_EQ(id->GetDescription(), language == mlItalian ? "Codice" : "Id");
        EXPECT_EQ(dx->GetFldPhName(), "DX");
        EXPECT_EQ(dx->GetFldLen(), 200);
        EXPECT_EQ(dx->GetDescription(), "Description");
        EXPECT_TRUE(id->GetFldRqd() && dx->GetFldRqd());
        EXPECT_TRUE(TableFile(repository, "TVtPermaObject").contains("<FldPhName>DX</FldPhName>"));

        // A root with fields keeps them as they are.
        root->DeleteDictField(1);
        root->Store(caFail);
        EXPECT_EQ(FieldList(root.Get()), "Id*");
    }
}

TEST_F(InheritanceTest, NewChildTakesTheParentsFieldsFirst)
{
    TDictRepository repository;
    TPermaHolder<TDictTable> root = repository.NewTable("TVtPermaObject");
    TDictField* dx = root->GetDictFields(1);
    dx->SetFldEditCap("Text");
    dx->SetNote("Shown in lists");
    dx->SetFldHidden(true);
    root->Store(caFail);

    TPermaHolder<TDictTable> child =
        NewChild(repository, "TCustomer", root.Get(), [&](TDictTable* table) { repository.AddField(table, "Name"); });
    EXPECT_EQ(FieldList(child.Get()), "Id*,Description*,Name");
    TDictField* copy = child->GetDictFields(1);
    EXPECT_NE(copy, dx);
    EXPECT_EQ(copy->GetFldPhName(), "DX");
    EXPECT_EQ(copy->GetFldLen(), 200);
    EXPECT_EQ(copy->GetFldEditCap(), "Text");
    EXPECT_EQ(copy->GetNote(), "Shown in lists");
    EXPECT_TRUE(copy->GetFldHidden());
    EXPECT_TRUE(copy->GetFldRqd());
    EXPECT_EQ(copy->OwnerTable(), child.Get());

    // The file holds the copies; a table of a missing parent keeps what it has.
    TPermaHolder<TDictTable> stored = repository.Retrieve<TDictTable>("TCustomer");
    EXPECT_EQ(FieldList(stored.Get()), "Id*,Description*,Name");
    TPermaHolder<TDictTable> orphan = repository.NewTable("TOrphan", false);
    orphan->SetParentClassName("TPermaObject");
    repository.AddField(orphan.Get(), "Name")->SetFldInherited(true);
    EXPECT_NO_THROW(orphan->Store(caFail));
    EXPECT_EQ(FieldList(orphan.Get()), "Name*");
}

// The parent's field is found without regard to case and gives its spelling; whether a field is
// inherited is then decided by the exact name.
TEST_F(InheritanceTest, ChildFieldMatchedIgnoringCaseKeepsItsOwnSettings)
{
    TDictRepository repository;
    TPermaHolder<TDictTable> parent = repository.NewTable("TParent", false);
    TDictField* code = repository.AddField(parent.Get(), "Code");
    code->SetFldLen(10);
    code->SetDescription("Parent code");
    code->SetFldDspFmt("!>");
    code->SetFldDflVal("X");
    parent->Store(caFail);

    TPermaHolder<TDictTable> child = NewChild(repository, "TChild", parent.Get(), [&](TDictTable* table) {
        TDictField* own = repository.AddField(table, "code", 3);
        own->SetDescription("Child code");
        own->SetFldRqd(true);
        auto* upper = repository.AddPart<TDictField>(table, &TDictTable::AddDictField);
        upper->SetFldPhName("CODE_UPPER");
        upper->SetFldLgName("CODE");
    });
    ASSERT_EQ(FieldList(child.Get()), "Code*,CODE");
    TDictField* own = child->GetDictFields(0);
    EXPECT_EQ(own->FieldType(), 1);
    EXPECT_EQ(own->GetFldLen(), 10);
    EXPECT_EQ(own->GetFldDspFmt(), "!>");
    EXPECT_EQ(own->GetFldDflVal(), "X");
    EXPECT_EQ(own->GetDescription(), "Child code");
    EXPECT_TRUE(own->GetFldRqd());
    EXPECT_TRUE(TableFile(repository, "TChild").contains("<FldLgName>Code</FldLgName>"));
}

TEST_F(InheritanceTest, ParentChangesReachTheChildOnItsNextStore)
{
    TDictRepository repository;
    TPermaHolder<TDictTable> parent = repository.NewTable("TParent", false);
    repository.AddField(parent.Get(), "Code")->SetFldLen(10);
    repository.AddField(parent.Get(), "Extra");
    parent->Store(caFail);
    TPermaHolder<TDictTable> child = NewChild(repository, "TChild", parent.Get());
    ASSERT_EQ(FieldList(child.Get()), "Code*,Extra*");

    parent->DeleteDictField(1);
    parent->GetDictFields(0)->SetFldLen(12);
    repository.AddField(parent.Get(), "Added");
    parent->Store(caFail);
    EXPECT_EQ(child->GetDictFields(0)->GetFldLen(), 10);
    child->SetNote("Edited");
    child->Store(caFail);
    // Gone from the parent: kept, no longer inherited. New in the parent: at the parent's place.
    EXPECT_EQ(FieldList(child.Get()), "Code*,Added*,Extra");
    EXPECT_EQ(child->GetDictFields(0)->GetFldLen(), 12);
}

// The length follows the parent; a display width that equalled both the field's own length and
// the parent's width comes back to the parent's width.
TEST_F(InheritanceTest, LengthAndDisplayWidth)
{
    struct Case {
        int ownLen, ownWidth, parentLen, parentWidth;
        int len, width;
    };
    const Case cases[] = {
        {30, 30, 10, 10, 10, 10},  // width followed the own length: follows the new one
        {30, 30, 10, 30, 10, 30},  // width equalled both: the parent's again
        {30, 25, 10, 25, 10, 10},  // width of its own, length changes: follows the length
        {10, 15, 10, 10, 10, 15},  // same length: the own width stays
    };
    for (const Case& c : cases) {
        TDictRepository repository;
        TPermaHolder<TDictTable> parent = repository.NewTable("TParent", false);
        TDictField* source = repository.AddField(parent.Get(), "Code");
        source->SetFldLen(c.parentLen);
        source->SetFldDispWidth(c.parentWidth);
        parent->Store(caFail);
        TPermaHolder<TDictTable> child = NewChild(repository, "TChild", parent.Get(), [&](TDictTable* table) {
            TDictField* own = repository.AddField(table, "Code");
            own->SetFldLen(c.ownLen);
            own->SetFldDispWidth(c.ownWidth);
        });
        TDictField* field = child->GetDictFields(0);
        EXPECT_EQ(field->GetFldLen(), c.len) << c.ownLen << "/" << c.ownWidth;
        EXPECT_EQ(field->GetFldDispWidth(), c.width) << c.ownLen << "/" << c.ownWidth;
    }
}

// A setter refusing a copied value stops the store: the file and the table in memory stay as they
// were.
TEST_F(InheritanceTest, RefusedCopyStoresNothing)
{
    TDictRepository repository;
    TPermaHolder<TDictTable> parent = repository.NewTable("TParent", false);
    repository.AddField(parent.Get(), "Code");
    repository.AddField(parent.Get(), "Name");
    parent->Store(caFail);
    TPermaHolder<TDictTable> child = repository.NewTable("TChild");
    const QByteArray before = TableFile(repository, "TChild");
    child->SetParentClassName("TParent");
    repository.AddField(child.Get(), "Label")->SetFldPhName("NAME");
    EXPECT_EQ(test::ErrorOf([&] { child->Store(caFail); }),
              "EPermaError: Duplicate field name NAME in the same table.");
    EXPECT_EQ(TableFile(repository, "TChild"), before);
    // No copy made before the refusal stays behind.
    EXPECT_EQ(FieldList(child.Get()), "Label");
    EXPECT_EQ(child->GetDictFields(0)->GetFldPhName(), "NAME");
}

TEST_F(InheritanceTest, LayoutsCopiedOnceIntoAChildWithout)
{
    TDictRepository repository;
    TPermaHolder<TDictTable> parent = repository.NewTable("TParent", false);
    AddLayout(repository, parent.Get(), "tparent_E", "E")->SetLayCustomLayout("CODE|0|20|Code");
    AddLayout(repository, parent.Get(), "Custom", "M");
    AddLayout(repository, parent.Get(), "TParent_X", "M");
    parent->Store(caFail);

    TPermaHolder<TDictTable> child = NewChild(repository, "TChild", parent.Get());
    EXPECT_EQ(LayoutList(child.Get()), "TChild_E,Custom,TParent_X");
    EXPECT_EQ(LayoutList(parent.Get()), "tparent_E,Custom,TParent_X");
    EXPECT_EQ(child->GetDictLayouts(0)->GetLayCustomLayout(), "CODE|0|20|Code");
    EXPECT_NE(child->GetDictLayouts(0), parent->GetDictLayouts(0));
    EXPECT_TRUE(TableFile(repository, "TChild").contains("<LayLgName>TChild_E</LayLgName>"));

    // Copied once: later layouts of the parent do not reach a child that has layouts.
    AddLayout(repository, parent.Get(), "TParent_L", "M");
    parent->Store(caFail);
    child->SetNote("Edited");
    child->Store(caFail);
    EXPECT_EQ(child->DictLayoutCount(), 3);
    TPermaHolder<TDictTable> own = NewChild(repository, "TOwn", parent.Get(),
                                            [&](TDictTable* table) { AddLayout(repository, table, "TOwn_E", "E"); });
    EXPECT_EQ(LayoutList(own.Get()), "TOwn_E");
}
