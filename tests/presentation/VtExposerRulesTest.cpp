// What the dictionary-aware exposer takes from the business class and the dictionary: captions
// along property paths, the fields a layout refresh brings up to date, allowed values and dialog
// filters, and the settings a nested exposer takes over from its master.
#include "PresentationLibrary.h"
#include "VtPermaExposer.h"

#include "SelectorTestModel.h"
#include "StringList.h"
#include "VtCommonMessages.h"
#include "VtDictionary.h"
#include "VtFieldClassesInUse.h"
#include "VtFields.h"
#include "db/DataSource.h"
#include "db/Fields.h"

#include <gtest/gtest.h>

namespace permatest {

// Captions, allowed values and filters of the rule test class; "Kind" refreshes the layout.
class TRuleItemInfo : public TVtPermaObjectInfo {
public:
    using TVtPermaObjectInfo::TVtPermaObjectInfo;

    QString GetDisplayLabel(const QString& property) const override
    {
        static const QHash<QString, QString> labels{{"Name", "Nome"},
                                                    {"Owner", "Proprietario"},
                                                    {"Description", "Descrizione"},
                                                    {"Owner.Description", "Descrizione del proprietario"}};
        return labels.value(property);
    }
    QString GetEditCaption(const QString& property) const override
    {
        return property == u"Owner" ? QStringLiteral("Prop.") : QString();
    }
    QString GetColumnTitle(const QString& property) const override
    {
        return property == u"Description" ? QStringLiteral("Descr.") : QString();
    }
    void UpdateSelectionList(const QString& property, TStringList* list) const override
    {
        if (property == u"Kind")
            list->SetCommaText(QStringLiteral("S,L"));
    }
    void UpdateSelectionListDescriptions(const QString& property, TStringList* list) const override
    {
        if (property == u"Kind")
            list->SetCommaText(QStringLiteral("Small,Large"));
    }
    void GetDialogFilter(const QString& property, QString& filter) const override
    {
        if (property == u"Picture")
            filter = QStringLiteral("Immagini|*.png");
    }
    QString RefreshLayoutAttributes() const override { return QStringLiteral("Kind"); }
};

class TRuleItem : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TRuleItem, (TVtPermaString, Name), (TVtPermaString, Kind), (TVtPermaString, File),
                      (TVtPermaString, Picture), (TVtPermaInteger, Count), (TVtPermaReference, Owner))
    CORVIX_PUBLISHED(QString, Name)
    CORVIX_PUBLISHED(QString, Kind)
    CORVIX_PUBLISHED(QString, File)
    CORVIX_PUBLISHED(QString, Picture)
    CORVIX_PUBLISHED(int, Count)
    CORVIX_PUBLISHED_GET(permatest::TRuleItem*, Owner)
public:
    template <class T>
    static std::unique_ptr<TPermaClassInfo> MakeClassInfo()
    {
        return std::make_unique<TVtPermaObjectInfoOf<T, TRuleItemInfo>>();
    }

    QString Name() const { return Name_->Value(); }
    void SetName(const QString& value) { Name_->SetValue(value); }
    QString Kind() const { return Kind_->Value(); }
    void SetKind(const QString& value) { Kind_->SetValue(value); }
    QString File() const { return File_->Value(); }
    void SetFile(const QString& value) { File_->SetValue(value); }
    QString Picture() const { return Picture_->Value(); }
    void SetPicture(const QString& value) { Picture_->SetValue(value); }
    int Count() const { return Count_->Value(); }
    void SetCount(int value) { Count_->SetValue(value); }
    TRuleItem* GetOwner() const { return static_cast<TRuleItem*>(Owner_->Value()); }
    void SetOwner(TRuleItem* value) { Owner_->SetValue(value); }

    TPermaAttribute* GetAttribute(const QString& propertyName) override
    {
        TPermaAttribute* attribute = TVtPermaObject::GetAttribute(propertyName);
        return attribute ? attribute : FindAttribute(propertyName);
    }

protected:
    void BeforeCreateAttributes() override
    {
        TVtPermaObject::BeforeCreateAttributes();
        for (TVtPermaString** text : {&Name_, &Kind_, &File_, &Picture_}) {
            *text = new TVtPermaString();
            (*text)->SetOwner(this);
        }
        Count_ = new TVtPermaInteger();
        Count_->SetOwner(this);
        Owner_ = new TVtPermaReference();
        Owner_->SetOwner(this);
    }
};

// A dictionary that knows every class and makes "Kind" a chosen field, "File" and "Picture"
// file names.
class TRulesResolver : public TVtDictionaryResolver {
    Q_OBJECT
public:
    explicit TRulesResolver(TComponent* owner) : TVtDictionaryResolver(owner) {}

    bool Connect(const QString&, bool) override { return true; }
    bool Disconnect() override { return true; }
    void InitResolver() override {}
    void DoneResolver() override {}
    bool GetAttributeAndFieldProperties(TAttributeAndFieldProperties& properties, const QString&, const QString& name,
                                        TNameType, TNameType, int, int) override
    {
        if (name == u"Kind")
            properties.ExtFieldType = xftComboBox;
        else if (name == u"File" || name == u"Picture")
            properties.ExtFieldType = xftFileName;
        else
            return false;
        return true;
    }
    bool GetStandardLayout(const QString&, const QString&, QString&) override { return false; }
    void SaveStandardLayout(const QString&, const QString&, const QString&, const QString&) override {}
    int GetHelpContext(const QString&, const QString&) override { return 0; }
    bool AdjustClassName(QString&) override { return true; }
    void CheckPath() override {}
    QObject* GetConnectionObject() override { return this; }
    void ComputeDictClasses(const TDictionaryClassEvent&) override {}
    void GetDictClasses(TStringList*) override {}
};

}  // namespace permatest

namespace corvix {
namespace {

using namespace permatest;

// Counts the layout changes a dataset announces.
class TLayoutCounter : public TDataLink {
public:
    int Changes = 0;

protected:
    void LayoutChanged() override { ++Changes; }
};

class VtExposerRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializePresentation();
        RegisterSelectorTestModel();
        static const bool registered = [] {
            PermaRegisterClassOf<TRuleItem>();
            return true;
        }();
        (void)registered;
        if (!GetClassModel()->ClassMetadatas()->Find(QStringLiteral("TRuleItem"))) {
            TPermaClassMetadata* item = AddBusinessClass(QStringLiteral("TRuleItem"), QStringLiteral("RuleItems"));
            for (const char* name : {"Name", "Kind", "File", "Picture"})
                AddTestAttribute(item, QString::fromLatin1(name), atString)->SetSize(40);
            AddTestAttribute(item, QStringLiteral("Count"), atInteger);
            AddObjectAttribute(item, QStringLiteral("Owner"), atReference, QStringLiteral("TRuleItem"));
        }
        owner = NewPermaObject<TRuleItem>(&repo.connector);
        owner->SetName(QStringLiteral("owner"));
        owner->SetDescription(QStringLiteral("the owner"));
        owner->Store();
        item = NewPermaObject<TRuleItem>(&repo.connector);
        item->SetName(QStringLiteral("item"));
        item->SetDescription(QStringLiteral("an item"));
        item->SetOwner(owner.Get());
        item->Store();
    }
    TField* F(const char* name) const { return ds.FieldByName(QString::fromLatin1(name)); }
    QString Caption(const char* name, const char* property) const
    {
        return VtCommonMessages::GetStrPropIfPublished(F(name), QString::fromLatin1(property));
    }

    test::VtFieldClassesInUse vtFields;
    TBusinessRepository repo;
    TPermaHolder<TRuleItem> owner;
    TPermaHolder<TRuleItem> item;
    TVtPermaExposer ds;
};

// Each step of a path applies the captions of its own class and property, then the root class's
// captions of the whole path override them; a path ending in ".Id" takes the reference's own.
TEST_F(VtExposerRulesTest, CaptionsFollowThePathsOfTheFields)
{
    ds.SetGetDictionaryAttributes(false);
    ds.SetSubject(item.Get());
    ds.Open();
    ds.UpdateFieldsDescriptions();
    EXPECT_EQ(F("Name")->DisplayLabel(), QStringLiteral("Nome"));
    EXPECT_EQ(F("Owner.Id")->DisplayLabel(), QStringLiteral("Proprietario"));
    EXPECT_EQ(Caption("Owner.Id", "EditCaption"), QStringLiteral("Prop."));
    EXPECT_EQ(F("Owner.Description")->DisplayLabel(), QStringLiteral("Descrizione del proprietario"));
    EXPECT_EQ(Caption("Owner.Description", "ColumnTitle"), QStringLiteral("Descr."));
    EXPECT_EQ(Caption("Description", "ColumnTitle"), QStringLiteral("Descr."));
    // A property the class does not answer for keeps its own label.
    EXPECT_EQ(F("Count")->DisplayLabel(), QStringLiteral("Count"));
}

// With a dictionary, the chosen field gets the class's values and descriptions, a file-name field
// the class's filter or else "All files|*.*" in the interface's language.
TEST_F(VtExposerRulesTest, AllowedValuesAndDialogFiltersComeFromTheBusinessClass)
{
    TComponent components;
    auto* dictionary = new TVtDictionary(&components);
    dictionary->SetDictionaryResolver(TVtDictionaryResolver::CreateResolver<TRulesResolver>(&components));
    dictionary->SetisDefault(true);
    ds.SetSubject(item.Get());
    ds.Open();
    // The values are a sorted list; their descriptions keep the class's order.
    EXPECT_EQ(GetFieldAllowedValues(F("Kind"))->CommaText(), QStringLiteral("L,S"));
    EXPECT_EQ(GetFieldAllowedValueDescriptions(F("Kind"))->CommaText(), QStringLiteral("Small,Large"));
    EXPECT_EQ(GetFieldDialogFilter(F("Picture")), QStringLiteral("Immagini|*.png"));
    EXPECT_EQ(GetFieldDialogFilter(F("File")), QStringLiteral("Tutti i file|*.*"));
    dictionary->SetisDefault(false);
}

// A field of the refresh list (any case) or of the class's own list brings the other fields'
// visibility and read-only state up to date after its post, with one layout change when anything
// changed and none otherwise; other fields leave the layout alone.
TEST_F(VtExposerRulesTest, RefreshLayoutFieldsUpdateTheOtherFieldsAfterTheirPost)
{
    ds.SetGetDictionaryAttributes(false);
    ds.SetRefreshLayoutFields(QStringLiteral("nAME"));
    ds.SetOptions(eoSyncEdit);
    ds.SetSubject(item.Get());
    ds.Open();
    TDataSource source;
    source.SetDataSet(&ds);
    TLayoutCounter link;
    link.SetDataSource(&source);
    ASSERT_TRUE(F("Count")->Visible());

    const struct {
        const char* posted;
        bool countVisible;  // the attribute's setting before the post
        bool fileReadOnly;
        bool shownCount;  // the field's state after it
        bool readOnlyFile;
        int layoutChanges;
    } cases[] = {
        {"Count", false, false, true, false, 0},  // not in a list: nothing follows
        {"Name", false, false, false, false, 1},
        {"Name", false, false, false, false, 0},  // nothing changed: no event
        {"Kind", true, true, true, true, 1},      // the class's own list
    };
    // Each field's value reaches the object as it is set: the record stays in edit state.
    ds.Edit();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.posted);
        item->Count_->SetVisible(c.countVisible);
        item->File_->SetReadOnly(c.fileReadOnly);
        link.Changes = 0;
        F(c.posted)->SetAsString(QStringLiteral("1"));
        EXPECT_EQ(F("Count")->Visible(), c.shownCount);
        EXPECT_EQ(F("File")->ReadOnly(), c.readOnlyFile);
        EXPECT_EQ(link.Changes, c.layoutChanges);
    }
    ds.Post();
}

// A nested exposer made for a container takes its master's dictionary switch and depth settings.
TEST_F(VtExposerRulesTest, ANestedExposerTakesOverItsMastersSettings)
{
    TPermaHolder<TBizMaster> master = NewPermaObject<TBizMaster>(&repo.connector);
    master->Name_->SetValue(QStringLiteral("m"));
    ds.SetGetDictionaryAttributes(false);
    ds.IncludeFieldOptions()->SetAllDetailFields(true);
    ds.IncludeFieldOptions()->SetReferenceStopLevel(2);
    ds.SetFieldOptions(TPermaExposerFieldOptions(foObjects) | foThorough);
    ds.SetSubject(master.Get());
    ds.Open();
    ASSERT_NE(ds.FindField(QStringLiteral("Details")), nullptr);
    auto* details = qobject_cast<TDataSetField*>(ds.FindField(QStringLiteral("Details")));
    ASSERT_NE(details, nullptr) << ds.FindField(QStringLiteral("Details"))->metaObject()->className();
    ASSERT_NE(details->NestedDataSet(), nullptr);
    auto* nested = qobject_cast<TVtPermaExposer*>(details->NestedDataSet());
    ASSERT_NE(nested, nullptr) << details->NestedDataSet()->metaObject()->className();
    nested->Open();
    EXPECT_FALSE(nested->GetDictionaryAttributes());
    EXPECT_TRUE(nested->IncludeFieldOptions()->AllDetailFields());
    EXPECT_EQ(nested->IncludeFieldOptions()->ReferenceStopLevel(), 2);
    // A change of the master's switch reaches the open detail.
    ds.SetGetDictionaryAttributes(true);
    EXPECT_TRUE(nested->GetDictionaryAttributes());
    ds.SetGetDictionaryAttributes(false);
}

}  // namespace
}  // namespace corvix

#include "VtExposerRulesTest.moc"
