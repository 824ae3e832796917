/*
 * Checks TVtDictionary against a fake resolver that logs each call and answers field properties
 * from a hash keyed "Class.Field". The fixture's dictionary and resolver share one owner, and the
 * resolver is attached only when a test calls SetDictionaryResolver. The tests cover the errors
 * raised without a resolver, calls passed on and the Active state, a single default dictionary,
 * applying field properties to a dataset, and components that tell linked components of their end
 * when deleted directly.
 */
#include "VtDictionary.h"

#include "Files.h"
#include "FreeWatcher.h"
#include "StringList.h"
#include "TestUtils.h"
#include "VtDB.h"
#include "VtDBFromImport.h"
#include "VtDBToExport.h"
#include "VtFields.h"
#include "widgets/VtFormTranslator.h"

#include <QHash>
#include <QWidget>

#include <gtest/gtest.h>

using namespace corvix;

namespace {

// Answers field properties from a table and records what it was asked.
class TFakeResolver : public TVtDictionaryResolver {
    Q_OBJECT
public:
    explicit TFakeResolver(TComponent* owner) : TVtDictionaryResolver(owner) {}

    // Keyed as className + '.' + name, for example "TCustomer.Code".
    QHash<QString, TAttributeAndFieldProperties> Known;
    // Every call to the overridden methods that log, in order. InitResolver already logs at
    // creation.
    QStringList Calls;
    // What Disconnect returns. With false the dictionary stays active.
    bool DisconnectAnswer = true;
    // Makes Connect raise EInOutError, to check the Active state after a failed connect.
    bool ConnectRaises = false;

    bool Connect(const QString& pathName, bool cache) override
    {
        // The bool prints as 1 or 0, which gives "Connect <folder>/ 1".
        Calls << QStringLiteral("Connect %1 %2").arg(pathName).arg(cache);
        if (ConnectRaises)
            throw EInOutError(QStringLiteral("no dictionary"));
        return true;
    }
    bool Disconnect() override
    {
        Calls << QStringLiteral("Disconnect");
        return DisconnectAnswer;
    }
    void InitResolver() override { Calls << QStringLiteral("Init"); }
    void DoneResolver() override
    {
        Calls << QStringLiteral("Done");
        // Copies the log into storage the test owns, because the resolver is destroyed right
        // after.
        if (DoneLog)
            *DoneLog = Calls;
    }
    bool GetAttributeAndFieldProperties(TAttributeAndFieldProperties& properties, const QString& className,
                                        const QString& name, TNameType, TNameType, int, int) override
    {
        // The name-type and number arguments play no part in the lookup.
        const auto found = Known.constFind(className + u'.' + name);
        if (found == Known.cend())
            return false;
        properties = *found;
        return true;
    }
    bool GetStandardLayout(const QString& className, const QString& code, QString& layout) override
    {
        // The layout is class and code joined by '/', so the test can see which pair reached the
        // resolver.
        layout = className + u'/' + code;
        return true;
    }
    void SaveStandardLayout(const QString& className, const QString& code, const QString& layout,
                            const QString& layoutObj) override
    {
        Calls << QStringLiteral("Save %1 %2 %3 %4").arg(className, code, layout, layoutObj);
    }
    int GetHelpContext(const QString&, const QString&) override { return 42; }
    bool AdjustClassName(QString& className) override
    {
        className = className.toUpper();
        return true;
    }
    void CheckPath() override { Calls << QStringLiteral("CheckPath"); }
    // Returns itself, so the test can compare the dictionary's answer with resolver_.
    QObject* GetConnectionObject() override { return this; }
    void ComputeDictClasses(const TDictionaryClassEvent& handler) override
    {
        // One class; the test reads its ClassName as "C" and its Notes as "N".
        handler({QStringLiteral("T"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("N")});
    }
    void GetDictClasses(TStringList* classList) override { classList->Add(QStringLiteral("TCustomer")); }

    // Null until a test sets it, in which case DoneResolver writes nothing.
    QStringList* DoneLog = nullptr;
};

class VtDictionaryTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterVtFieldClasses(); }

    TComponent owner_;
    // Both are owned by owner_ and freed with it; the resolver is not yet the dictionary's.
    TVtDictionary* dictionary_ = new TVtDictionary(&owner_);
    TFakeResolver* resolver_ = TVtDictionaryResolver::CreateResolver<TFakeResolver>(&owner_);
};

}  // namespace

TEST_F(VtDictionaryTest, WithoutAResolverEveryOperationButTheLayoutCodesRaises)
{
    dictionary_->SetName(QStringLiteral("dict"));
    // The standard layout codes need no resolver: the class name plus "_E" or "_M".
    EXPECT_EQ(TVtDictionary::GetCodiceLayoutElencoStd(QStringLiteral("TOrder")), QStringLiteral("TOrder_E"));
    EXPECT_EQ(TVtDictionary::GetCodiceLayoutMappaStd(QStringLiteral("TOrder")), QStringLiteral("TOrder_M"));
    QString layout = QStringLiteral("old");
    // The raised message names the property and the component by the name set above.
    EXPECT_EQ(test::TextOrError([&] {
                  dictionary_->GetStandardLayout(QStringLiteral("T"), QStringLiteral("T_E"), layout);
                  return QString();
              }),
              QStringLiteral("EComponentError: La proprietà \"DictionaryResolver\" del componente \"dict\" non è "
                             "stata assegnata"));
    EXPECT_THROW(dictionary_->Connect(true), EComponentError);
    EXPECT_THROW(dictionary_->CheckPath(), EComponentError);
    // Disconnect on an inactive dictionary raises nothing, even with no resolver.
    dictionary_->Disconnect();  // not active: nothing checked
    EXPECT_FALSE(dictionary_->Active());
}

TEST_F(VtDictionaryTest, ConnectsPassesOnAndKeepsActiveAsTheResolverSays)
{
    EXPECT_EQ(resolver_->Calls, QStringList{QStringLiteral("Init")});
    test::TempFolder folder;
    // A file path keeps only its folder with a trailing '/'.
    dictionary_->SetPathName(folder.File(QStringLiteral("dict.xml")));
    EXPECT_EQ(dictionary_->PathName(), folder.Path() + u'/');
    dictionary_->SetPathName(folder.Path());  // an existing folder is kept whole
    EXPECT_EQ(dictionary_->PathName(), folder.Path() + u'/');

    dictionary_->SetDictionaryResolver(resolver_);
    // Becoming active calls Connect with the folder and cache true.
    dictionary_->SetActive(true);
    EXPECT_TRUE(dictionary_->Active());
    EXPECT_EQ(resolver_->Calls.last(), QStringLiteral("Connect %1/ 1").arg(folder.Path()));
    dictionary_->SetPathName(folder.File(QStringLiteral("other.xml")));  // the same folder: still connected
    EXPECT_TRUE(dictionary_->Active());

    QString layout;
    EXPECT_TRUE(dictionary_->GetStandardLayout(QStringLiteral("TOrder"), QStringLiteral("TOrder_E"), layout));
    EXPECT_EQ(layout, QStringLiteral("TOrder/TOrder_E"));
    dictionary_->SaveStandardLayout(QStringLiteral("TOrder"), QStringLiteral("TOrder_M"), QStringLiteral("x"),
                                    QStringLiteral("M"));
    EXPECT_EQ(resolver_->Calls.last(), QStringLiteral("Save TOrder TOrder_M x M"));
    QString className = QStringLiteral("torder");
    EXPECT_TRUE(dictionary_->AdjustClassName(className));
    EXPECT_EQ(className, QStringLiteral("TORDER"));
    EXPECT_EQ(dictionary_->GetHelpContext({}, {}), 42);
    EXPECT_EQ(dictionary_->GetConnectionObject(), resolver_);
    TStringList classes;
    dictionary_->GetDictClasses(&classes);
    EXPECT_EQ(classes.Count(), 1);
    QString seen;
    dictionary_->ComputeDictClasses([&](const TDictClassInfo& info) { seen = info.ClassName + info.Notes; });
    EXPECT_EQ(seen, QStringLiteral("CN"));

    // Active follows the resolver's answer: false keeps the dictionary connected.
    resolver_->DisconnectAnswer = false;
    dictionary_->Disconnect();
    EXPECT_TRUE(dictionary_->Active());
    resolver_->DisconnectAnswer = true;
    dictionary_->SetActive(false);
    EXPECT_FALSE(dictionary_->Active());

    resolver_->ConnectRaises = true;
    // The resolver's exception passes through, and the dictionary stays inactive.
    EXPECT_THROW(dictionary_->Connect(true), EInOutError);
    EXPECT_FALSE(dictionary_->Active());

    // The resolver going away leaves the dictionary without one; DoneResolver ran while it was whole.
    QStringList doneLog;
    resolver_->DoneLog = &doneLog;
    // The log shows DoneResolver ran, and the dictionary no longer points at the freed resolver.
    FreeComponent(resolver_);
    EXPECT_EQ(doneLog.last(), QStringLiteral("Done"));
    EXPECT_EQ(dictionary_->DictionaryResolver(), nullptr);
}

TEST_F(VtDictionaryTest, OneDefaultDictionaryAtATime)
{
    auto* second = new TVtDictionary(&owner_);
    EXPECT_EQ(TVtDictionary::GetDefaultDictionary(), nullptr);
    dictionary_->SetisDefault(true);
    // Only one default: making second the default takes it away from the first dictionary.
    second->SetisDefault(true);
    EXPECT_EQ(TVtDictionary::GetDefaultDictionary(), second);
    EXPECT_FALSE(dictionary_->isDefault());
    dictionary_->SetisDefault(false);  // not the default: nothing changes
    EXPECT_EQ(TVtDictionary::GetDefaultDictionary(), second);
    // Freeing the default dictionary leaves none.
    FreeComponent(second);
    EXPECT_EQ(TVtDictionary::GetDefaultDictionary(), nullptr);
}

TEST_F(VtDictionaryTest, FieldPropertiesApplyOnlyToTheFieldsTheResolverKnows)
{
    TVtClientDataSet data;
    for (const auto& [name, type] : QList<std::pair<QString, TFieldType>>{
             {"Code", ftString}, {"Notes", ftMemo}, {"Colour", ftInteger}, {"Born", ftDateTime}, {"Price", ftFloat}})
        data.FieldDefs().Add(name, type, type == ftString ? 20 : 0);
    data.CreateDataSet();

    // The starting properties come from the field: label equal to the name, visible and editable.
    TAttributeAndFieldProperties code =
        TVtDictionary::InitAttributeAndFieldProperties(data.FieldByName(QStringLiteral("Code")));
    EXPECT_EQ(code.FieldName, QStringLiteral("Code"));
    EXPECT_EQ(code.DisplayLabel, QStringLiteral("Code"));
    EXPECT_TRUE(code.Visible);
    EXPECT_TRUE(code.Editable);
    code.DisplayLabel = QStringLiteral("Customer code");
    code.EditCaption = QStringLiteral("Code:");
    code.ExtFieldType = xftComboBox;
    code.Required = true;
    code.KeyFields = QStringLiteral("ID");
    code.Editable = false;
    resolver_->Known.insert(QStringLiteral("TCustomer.Code"), code);

    TAttributeAndFieldProperties colour =
        TVtDictionary::InitAttributeAndFieldProperties(data.FieldByName(QStringLiteral("Colour")));
    colour.ForColor = true;
    colour.Visible = false;
    resolver_->Known.insert(QStringLiteral("TCustomer.Colour"), colour);

    const QString bornFormat = static_cast<TDateTimeField*>(data.FieldByName(QStringLiteral("Born")))->DisplayFormat();
    dictionary_->SetDictionaryResolver(resolver_);
    // Returns 2, the number of fields the resolver knew, out of five.
    EXPECT_EQ(dictionary_->GetFieldsProperties(&data, QStringLiteral("TCustomer"), ntClassName, ntClassName), 2);

    auto* codeField = static_cast<TVtStringField*>(data.FieldByName(QStringLiteral("Code")));
    EXPECT_EQ(codeField->DisplayLabel(), QStringLiteral("Customer code"));
    EXPECT_EQ(codeField->EditCaption(), QStringLiteral("Code:"));
    EXPECT_EQ(codeField->ExtFieldType(), xftComboBox);
    EXPECT_TRUE(codeField->Required());
    EXPECT_EQ(codeField->KeyFields(), QString());  // only into a closed dataset
    EXPECT_FALSE(IsFieldEditable(codeField));
    auto* colourField = static_cast<TVtIntegerField*>(data.FieldByName(QStringLiteral("Colour")));
    EXPECT_TRUE(colourField->ForColor());
    EXPECT_FALSE(colourField->Visible());
    // Fields the resolver does not know stay as they were.
    EXPECT_EQ(static_cast<TDateTimeField*>(data.FieldByName(QStringLiteral("Born")))->DisplayFormat(), bornFormat);
    EXPECT_TRUE(data.FieldByName(QStringLiteral("Price"))->Visible());

    EXPECT_EQ(dictionary_->GetAttributeProperties(QStringLiteral("TCustomer"), QStringLiteral("Code")).EditCaption,
              QStringLiteral("Code:"));
    // An unknown attribute raises EComponentError, naming the attribute and class.
    EXPECT_EQ(
        test::TextOrError([&] {
            return dictionary_->GetAttributeProperties(QStringLiteral("TCustomer"), QStringLiteral("Zip")).FieldName;
        }),
        QStringLiteral("EComponentError: Attributo \"Zip\" di \"TCustomer\" non trovato!"));
}

// Components that others link to tell them of their end while still of their class, even
// when deleted directly rather than by an owner.
TEST(ComponentLifetime, LinkedComponentsFreedDirectlyAreStillOfTheirClass)
{
    QWidget form;
    // Each component and the class name its notification must report. The CSV exporter reports its
    // base class.
    const std::vector<std::pair<TComponent*, QString>> cases = {
        {new TVtDataSetFromCustomImport(), "TVtDataSetFromCustomImport"},
        {new TVtDataSetToCustomExport(), "TVtDataSetToCustomExport"},
        {new TVtDatasetToCSV(), "TVtDataSetToCustomExport"},  // at least the base others link to
        {new TFormTranslatorVCL(&form), "TFormTranslator"},
        {TVtDictionaryResolver::CreateResolver<TFakeResolver>(), "TFakeResolver"},
    };
    test::TFreeWatcher watcher;
    QStringList expected;
    // Each component is deleted directly, not by an owner, and must notify the watcher before it
    // stops being of its class.
    for (const auto& [component, className] : cases) {
        watcher.FreeNotification(component);
        delete component;
        expected << className;
    }
    // One notification per component, in deletion order.
    EXPECT_EQ(watcher.seen, expected);
}

#include "VtDictionaryTest.moc"
