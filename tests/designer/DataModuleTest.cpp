// The main data module over a small dictionary folder written straight in the files' format: the
// opening and closing orders, the failures of an opening, master and details, the defaults of new
// records, filters, sorting, moves, the clone and the change of module.
#include "BaseLibrary.h"
#include "DCorvix.h"
#include "DesignerStartup.h"
#include "DesignerTestUtils.h"
#include "DictionaryGenerator.h"
#include "DictionaryObjects.h"
#include "Files.h"
#include "MDictionary.h"
#include "PermaXMLBroker.h"
#include "PermaXMLFiles.h"
#include "StringList.h"
#include "TestUtils.h"
#include "VtDB.h"
#include "VtFormTranslator.h"
#include "VtMultiLanguage.h"
#include "VtPermaExposer.h"
#include "VtPermaSelector.h"
#include "VtXControls.h"
#include "WexgGlobal.h"
#include "db/Fields.h"

#include <QDialog>
#include <QDir>

#include <gtest/gtest.h>

using namespace corvix;
using test::DictObject;

namespace {

QString Str(const char* text)
{
    return QString::fromUtf8(text);
}

// Fixture for every test: each test gets a fresh temporary folder written by the constructor and a
// fresh TdmCorvix over it. The three overrides are declared before folder and dm, so they are
// built first and destroyed last, with the data module torn down while its folder still exists.
class DataModuleTest : public ::testing::Test {
protected:
    // gtest calls this once before the suite's first test, so the library units are initialised a
    // single time for all the data modules these tests construct.
    static void SetUpTestSuite() { InitializeLibraryUnits(); }

    // Members are built before this body runs, so dm already exists but holds nothing; it reads
    // the folder only when a test calls Open or OpenXMLRepository itself.
    DataModuleTest() { WriteFixture(); }

    // Two modules (STOCK keeps its members in "Stock/"), three tables with fields, a relation
    // and a layout, a view and a procedure; the settings in "Quimbrel.ini" only.
    void WriteFixture()
    {
        // Quimbrel.ini is the only settings file. The opening-order test checks that Corvix.ini is
        // absent, and the failure test removes this file and expects the message to name
        // Corvix.ini.
        folder.Write(QStringLiteral("Quimbrel.ini"), test::DictSettingsFileText());
        // The lookup objects go in first; the opening test counts the 20 records of tbType, which
        // come only from these.
        for (const DictObject& lookup : test::DictLookupObjects())
            test::WriteDictObject(folder.Path(), lookup);
        // The help numbers 5, 3 and 2 of TItem, TSale and TSaleRow are what the sorting and moving
        // tests trace. By help number the list reads TSaleRow, TSale, TItem, and new tables get 6,
        // 7 and 8, one above the highest.
        DictObject item = test::DictTable(Str("TItem"), Str("TPermaObject"), Str("Stock"), 5);
        test::AddDictField(item, test::DictFieldShape(Str("Code")).Length(10));
        test::AddDictField(item, test::DictFieldShape(Str("Price"), 7));
        test::AddDictLayout(item, Str("M"), Str("L"), QString());
        DictObject order = test::DictTable(Str("TSale"), Str("TPermaObject"), Str("Sales"), 3);
        test::AddDictField(order, test::DictFieldShape(Str("Number"), 3));
        test::AddDictField(order, test::DictFieldShape(Str("Customer")).Length(40));
        test::AddDictField(order, test::DictFieldShape(Str("ItemCode")).Length(10));
        test::AddDictField(order, test::DictFieldShape(Str("Notes"), 16));
        // This gives TSale its single relation, the one record tbRelations shows once TSale is
        // current.
        test::AddDictRelation(order, Str("SALE_ITEM"), Str("ITEM"), Str("ITEMCODE"), Str("CODE"));
        DictObject row = test::DictTable(Str("TSaleRow"), Str("TPermaObject"), Str("Sales"), 2);
        test::AddDictField(row, test::DictFieldShape(Str("Quantity"), 3));
        DictObject sales = test::DictModule(Str("Sales"));
        test::AddModuleMember(sales, Str("TDictTable"), Str("TSale"));
        test::AddModuleMember(sales, Str("TDictTable"), Str("TSaleRow"));
        test::AddModuleMember(sales, Str("TDictView"), Str("V_ORDERS"));
        DictObject stock = test::DictModule(Str("Stock"));
        // The Stock module's members live under "Stock\\". The tests read TItem's file back
        // through "Stock/" and expect a table moved into STOCK to be written there.
        stock.Set("RepositoryPath", "Stock\\");
        test::AddModuleMember(stock, Str("TDictTable"), Str("TItem"));
        test::AddModuleMember(stock, Str("TDictStoredProc"), Str("P_STOCK"));
        // The two modules, TSale, TSaleRow and the view are written to the folder's root, where
        // TableFile looks by default.
        for (const DictObject& object :
             {sales, stock, order, row, test::DictView(Str("V_ORDERS"), Str("Sales"), 1, Str("SELECT 1"))})
            test::WriteDictObject(folder.Path(), object);
        // TItem and P_STOCK go under the Stock module's repository path, matching the
        // RepositoryPath set above.
        test::WriteDictObject(folder.Path(), item, Str("Stock\\"));
        test::WriteDictObject(folder.Path(), test::DictStoredProc(Str("P_STOCK"), Str("Stock"), 1, Str("BEGIN END")),
                              Str("Stock\\"));
    }

    // This is the folder with a trailing delimiter. It is the form DictionaryDir reports after
    // SetDictionaryDir, and the form the opening error's prefix uses.
    QString Root() const { return IncludeTrailingPathDelimiter(folder.Path()); }

    // The dictionary folder is set before the repository is opened from the same path. Each test
    // that needs loaded datasets calls this first.
    void Open()
    {
        dm.SetDictionaryDir(folder.Path());
        dm.OpenXMLRepository(folder.Path());
    }

    // An EPermaAccessError from opening becomes its message, and a successful opening gives an
    // empty string. Any other exception type is not caught here and reaches gtest as a failure.
    QString OpenError()
    {
        try {
            Open();
        } catch (const EPermaAccessError& e) {
            return e.Message();
        }
        return {};
    }

    // The values of a field over the records, in order.
    static QStringList Column(TDataSet* dataSet, const char* field)
    {
        QStringList values;
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
            values << dataSet->FieldByName(Str(field))->AsString();
        dataSet->First();
        return values;
    }

    void GotoModule(const char* name) { ASSERT_TRUE(dm.tbModels()->Locate(Str("ModName"), Str(name), {})); }

    void GotoTable(const char* name) { ASSERT_TRUE(dm.tbTables()->Locate(Str("TabLgName"), Str(name), {})); }

    // The path is built from the class prefix, the name and ".1.xml" under an optional module
    // folder. For example, ("TItem", "Stock/") reads "Stock/XMLClasses/TDictTable.TItem.1.xml".
    QByteArray TableFile(const char* name, const QString& path = {}) const
    {
        return folder.Read(path + Str("XMLClasses/TDictTable.") + Str(name) + Str(".1.xml"));
    }

    // These are the fourteen datasets of the module, used to hook open and close events on each
    // one and to check that each one is closed after a failed opening.
    std::vector<TDataSet*> AllDataSets() const
    {
        return {dm.tbModels(), dm.tbTables(),    dm.tbStoredProc(), dm.tbViews(),     dm.tbScripts(),
                dm.tbKind(),   dm.tbType(),      dm.tbTpTrigger(),  dm.tbtpScripts(), dm.tbFields(),
                dm.tbIndex(),  dm.tbRelations(), dm.tbTriggers(),   dm.tbLayouts()};
    }

    // Each override is given the global's getter and a setter for it. The language one runs the
    // test in English.
    test::Override<QString> dictionaryDir{WexgGlobal::DictionaryDir,
                                          [](const QString& s) { WexgGlobal::DictionaryDir() = s; }};
    test::Override<WexgGlobal::TProgramSettings> settings{
        WexgGlobal::ProgramSettings, [](const WexgGlobal::TProgramSettings& s) { WexgGlobal::ProgramSettings() = s; }};
    test::Override<TAppLanguage> language{GetCurrentLanguage, SetCurrentLanguage, mlEnglish};
    test::TempFolder folder;
    // Constructing it makes it the global dmCorvix, as the first test checks; any TdmCorvix built
    // later in a test takes that place instead.
    TdmCorvix dm;
};

TEST_F(DataModuleTest, ComponentsCarryTheirNamesLabelsAndFormats)
{
    // The constructor alone registers the module as the global instance, with nothing opened.
    EXPECT_EQ(dmCorvix, &dm);
    for (const char* name : {"faDictXML", "icDictXML",   "tbModels",    "tbTables",    "tbStoredProc", "tbViews",
                             "tbScripts", "tbKind",      "tbType",      "tbTpTrigger", "tbtpScripts",  "tbFields",
                             "tbIndex",   "tbRelations", "tbTriggers",  "tbLayouts",   "dsModels",     "dsTables",
                             "dsFields",  "dsIndex",     "dsRelations", "dsTriggers",  "dsLayouts",    "dsStoredProc",
                             "dsViews",   "dsScripts",   "dsTbKind",    "dsTbType",    "dsTpTrigger",  "dstpScripts"})
        EXPECT_TRUE(dm.FindComponent(Str(name))) << name;
    // With AutoEdit on, typing into a bound field control puts tbFields into edit without an
    // explicit Edit call.
    EXPECT_TRUE(dm.dsFields()->AutoEdit());
    EXPECT_EQ(dm.LanguageList()->objectName(), Str("LanguageList"));
    EXPECT_EQ(dm.LanguageList()->Count(), 2);
    // Id_Help is the default sort field, which is why the table list comes out sorted by help
    // number from the first opening.
    EXPECT_EQ(dm.CurrentTableIndexField(), Str("Id_Help"));
    EXPECT_FALSE(dm.ModuleFilterEnabled());

    // Persistent fields, named after their dataset and attribute.
    EXPECT_EQ(dm.tbTables()->FieldCount(), 13);
    EXPECT_EQ(dm.tbModels()->FieldCount(), 12);
    auto* number = qobject_cast<TField*>(dm.FindComponent(Str("tbFieldsFldNumFld")));
    ASSERT_TRUE(number);
    EXPECT_TRUE(number->ReadOnly());
    EXPECT_EQ(number->DisplayLabel(), Str("Numero campo"));
    // Numbers that name something (field and help numbers, codes) show no thousands separators.
    EXPECT_EQ(qobject_cast<TNumericField*>(number)->DisplayFormat(), Str("###0"));
    EXPECT_EQ(qobject_cast<TNumericField*>(dm.FindComponent(Str("tbTablesId_help")))->DisplayFormat(), Str("###0"));
    // Lengths and minimum values are quantities rather than names, so they keep the thousands
    // separators, and the minimum value keeps two decimals.
    EXPECT_EQ(qobject_cast<TNumericField*>(dm.FindComponent(Str("tbFieldsFldLen")))->DisplayFormat(), Str("#,##0"));
    EXPECT_EQ(qobject_cast<TNumericField*>(dm.FindComponent(Str("tbFieldsFldMinVal")))->DisplayFormat(),
              Str("#,##0.00"));
    EXPECT_EQ(qobject_cast<TNumericField*>(dm.FindComponent(Str("tbFieldsFldCharCase")))->DisplayFormat(), Str("###0"));
    auto* tableStamp = qobject_cast<TDateTimeField*>(dm.FindComponent(Str("tbTablesUpdateTimeStamp")));
    auto* viewStamp = qobject_cast<TDateTimeField*>(dm.FindComponent(Str("tbViewsUpdateTimeStamp")));
    ASSERT_TRUE(tableStamp && viewStamp);
    EXPECT_EQ(tableStamp->DisplayFormat(), Str("dd/mm/yyyy hh:mm:ss"));
    // The view stamp shows the date only, with an edit mask of the same shape; the table stamp
    // also shows the time.
    EXPECT_EQ(viewStamp->DisplayFormat(), Str("dd/mm/yyyy"));
    EXPECT_EQ(viewStamp->EditMask(), Str("!99/99/9999;1; "));
    EXPECT_TRUE(dm.FindComponent(Str("tbFieldsFldKindId")));
    EXPECT_TRUE(dm.FindComponent(Str("tbtpScriptsSelf")));
}

TEST_F(DataModuleTest, FieldLabelsAreTranslatedFromTheShippedRepository)
{
    // The guard restarts multi-language support even if an expectation fails, so later tests do
    // not inherit the translator set up here.
    const auto restore = qScopeGuard([] {
        FinalizeMultiLanguage();
        InitializeMultiLanguage();
    });
    // The designer's translatable classes are registered before the translator is initialised from
    // the shipped repository folder.
    RegisterDesignerTrxClasses();
    InitTranslator(TrxRepositoryFolder(), mlEnglish, false, mlItalian);
    // A module built after the translator is set takes translated labels at construction. It also
    // replaces dm as the global dmCorvix, as the last line checks.
    TdmCorvix english;
    EXPECT_EQ(qobject_cast<TField*>(english.FindComponent(Str("tbTablesTabPhName")))->DisplayLabel(),
              Str("Table name"));
    EXPECT_EQ(qobject_cast<TField*>(english.FindComponent(Str("tbFieldsFldKindId")))->DisplayLabel(), Str("Kind code"));
    EXPECT_EQ(dmCorvix, &english);
}

TEST_F(DataModuleTest, OpensAndClosesInOrder)
{
    QStringList events;
    // The hooks capture the local list by reference while dm outlives the test body. Clearing them
    // keeps a later close at teardown from writing into a destroyed list.
    const auto forget = qScopeGuard([&] {
        for (TDataSet* dataSet : AllDataSets())
            dataSet->AfterOpen = dataSet->AfterClose = nullptr;
    });
    for (TDataSet* dataSet : AllDataSets()) {
        dataSet->AfterOpen = [&events](TDataSet* d) { events << Str("open ") + d->Name(); };
        dataSet->AfterClose = [&events](TDataSet* d) { events << Str("close ") + d->Name(); };
    }
    // Only "Quimbrel.ini" is there.
    ASSERT_FALSE(QFileInfo::exists(folder.File(Str("Corvix.ini"))));
    Open();
    EXPECT_TRUE(dm.Connected());
    // The lookups and lists, then the modules, whose first scroll opens the table list again
    // (the lists of the module too), whose first scroll gives the details their table.
    EXPECT_EQ(events, QStringList({"open tbKind",       "open tbType",    "open tbTpTrigger",   "open tbtpScripts",
                                   "open tbStoredProc", "open tbViews",   "open tbScripts",     "open tbModels",
                                   "open tbTables",     "open tbFields",  "open tbIndex",       "open tbRelations",
                                   "open tbTriggers",   "open tbLayouts", "close tbStoredProc", "open tbStoredProc",
                                   "close tbViews",     "open tbViews",   "close tbScripts",    "open tbScripts"}));
    // Two modules and three tables, exactly what the fixture wrote.
    EXPECT_EQ(dm.tbModels()->RecordCount(), 2);
    EXPECT_EQ(dm.tbTables()->RecordCount(), 3);
    EXPECT_EQ(dm.tbType()->RecordCount(), 20);
    EXPECT_GT(dm.DictCacheList()->Count(), 30);
    // After opening, a table is current and the details are open on it.
    ASSERT_TRUE(dm.CurrentTable());
    EXPECT_TRUE(dm.tbFields()->Active());

    events.clear();
    dm.CloseXMLRepository();
    // Closing runs the other way round: the five details, then the table list, the module's lists,
    // the modules, and the lookups last.
    EXPECT_EQ(events, QStringList({"close tbFields", "close tbIndex", "close tbRelations", "close tbTriggers",
                                   "close tbLayouts", "close tbTables", "close tbStoredProc", "close tbViews",
                                   "close tbScripts", "close tbModels", "close tbTpTrigger", "close tbtpScripts",
                                   "close tbType", "close tbKind"}));
    // Closing also empties the object cache.
    EXPECT_EQ(dm.DictCacheList()->Count(), 0);
    EXPECT_FALSE(dm.Connected());
}

TEST_F(DataModuleTest, AFailedOpeningSaysWhyAndLeavesEverythingClosed)
{
    // Every failure message starts with the folder, delimiter included, then a colon and the
    // cause.
    const QString prefix = Str("Error opening dictionary from folder ") + Root() + Str(": ");
    struct Case {
        const char* title;
        std::function<void()> spoil;
        QString cause;  // what the message holds after the prefix
    };
    // Removing the only settings file yields a cause naming Corvix.ini. The broken object is cut
    // off after its Id, with no closing tag, and the cause names its file.
    const std::vector<Case> cases = {
        {"no settings file", [&] { QFile::remove(folder.File(Str("Quimbrel.ini"))); }, Str("Corvix.ini")},
        {"a broken object file",
         [&] {
             folder.Write(Str("XMLClasses/TDictTable.TBroken.1.xml"),
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TDictTable><Id>TBroken</Id>");
         },
         Str("TDictTable.TBroken.1.xml")},
    };
    for (const Case& c : cases) {
        // The cases run in sequence on the same folder and data module, so each must leave both as
        // it found them.
        c.spoil();
        const QString message = OpenError();
        EXPECT_TRUE(message.startsWith(prefix)) << c.title << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(c.cause)) << c.title << ": " << message.toStdString();
        for (TDataSet* dataSet : AllDataSets())
            EXPECT_FALSE(dataSet->Active()) << c.title << " " << dataSet->Name().toStdString();
        EXPECT_EQ(dm.DictCacheList()->Count(), 0) << c.title;
        EXPECT_FALSE(dm.Connected()) << c.title;
        // Rewriting the fixture restores the settings file but does not delete extra files, so the
        // broken object is removed separately.
        WriteFixture();
        QFile::remove(folder.File(Str("XMLClasses/TDictTable.TBroken.1.xml")));
    }
    // Good again: it opens.
    EXPECT_EQ(OpenError(), QString());
}

TEST_F(DataModuleTest, AnEmptyFolderStaysEmptyAndRefusesWhatNeedsIt)
{
    // An empty folder is kept empty, with no delimiter added. A real folder gains one, as Root
    // shows.
    dm.SetDictionaryDir(QString());
    EXPECT_EQ(dm.DictionaryDir(), QString());
    dm.SetDictionaryDir(folder.Path());
    EXPECT_EQ(dm.DictionaryDir(), Root());
    dm.SetDictionaryDir(QString());
    EXPECT_EQ(dm.DictionaryDir(), QString());
    EXPECT_THROW(dm.OpenXMLRepository(QString()), EPermaAccessError);
    // Without an open repository, both lookups by name throw EPermaAccessError rather than
    // returning an empty result.
    EXPECT_THROW(dm.GetClassName(Str("ITEM")), EPermaAccessError);
    EXPECT_THROW(dm.JumpToClass(Str("TItem")), EPermaAccessError);
}

TEST_F(DataModuleTest, TheFiveDetailsFollowTheTableAndStoreItAtOnce)
{
    Open();
    QStringList subjects;
    QStringList scrolled;
    const auto details = {dm.tbFields(), dm.tbIndex(), dm.tbRelations(), dm.tbTriggers(), dm.tbLayouts()};
    // dm outlives this body, so the callbacks that write to local lists are removed before those
    // lists are gone.
    const auto forget = qScopeGuard([&] {
        for (TVtPermaExposer* detail : details)
            detail->OnChangingSubject = nullptr;
        dm.NotifyDataSetScroll = nullptr;
    });
    for (TVtPermaExposer* detail : details)
        detail->OnChangingSubject = [&subjects](TPermaExposer* sender, TObject* subject) {
            subjects << sender->Name() + Str(" ") + (subject ? static_cast<TPermaObject*>(subject)->Id() : Str("-"));
        };
    dm.NotifyDataSetScroll = [&scrolled](TDataSet* dataSet) { scrolled << dataSet->Name(); };
    GotoTable("TSale");
    // Each of the five details first drops its subject, in the same order, then gets TSale. So
    // each detail sees two changes per table scroll.
    EXPECT_EQ(subjects,
              QStringList({"tbFields -", "tbIndex -", "tbRelations -", "tbTriggers -", "tbLayouts -", "tbFields TSale",
                           "tbIndex TSale", "tbRelations TSale", "tbTriggers TSale", "tbLayouts TSale"}));
    // Scroll notifications go to dm's handler, and the table list's scroll is the last one
    // reported.
    EXPECT_EQ(scrolled.last(), Str("tbTables"));
    // Fields appear in the order the table's file holds them, not sorted by name.
    EXPECT_EQ(Column(dm.tbFields(), "FldLgName"), QStringList({"Number", "Customer", "ItemCode", "Notes"}));
    EXPECT_EQ(dm.tbRelations()->RecordCount(), 1);

    // A field's post writes the table's file.
    dm.tbFields()->Edit();
    dm.tbFields()->FieldByName(Str("Description"))->SetAsString(Str("Order number, changed"));
    // Posting a detail writes the whole owning table's file at once, with no separate store step.
    dm.tbFields()->Post();
    EXPECT_TRUE(TableFile("TSale").contains("Order number, changed"));

    // A delete stores the table and goes to the field the window named.
    ASSERT_TRUE(dm.tbFields()->Locate(Str("FldLgName"), Str("ItemCode"), {}));
    // The window's field number is set before the delete. With 2 the cursor lands on Customer, the
    // second field of Number, Customer and Notes, and the number goes back to 0 afterwards.
    dm.LastFldNumFld = 2;
    dm.tbFields()->Delete();
    EXPECT_EQ(dm.tbFields()->FieldByName(Str("FldLgName"))->AsString(), Str("Customer"));
    EXPECT_EQ(dm.LastFldNumFld, 0);
    // The deleted field is gone from TSale's file immediately.
    EXPECT_FALSE(TableFile("TSale").contains("ItemCode"));
}

// A new table's details are its own from its insert on: empty while it is inserted and once it is
// posted, whatever table the details showed before; a part added there is written to the new
// table's file and to no other; a cancelled insert gives the details back to the table current
// again. Nothing is left unstored.
TEST_F(DataModuleTest, ANewTablesDetailsAreItsOwn)
{
    Open();
    GotoModule("Sales");
    // With the module filter on, posting a new table takes the listed module with no question, so
    // no SelectModule handler is needed here.
    dm.SetModuleFilterEnabled(true);
    GotoTable("TSale");
    // The root files are snapshotted before any new table, to prove later that adding parts to
    // TFoo rewrote none of them.
    const QStringList files = QDir(Root() + Str("XMLClasses")).entryList(QDir::Files);
    QHash<QString, QByteArray> before;
    for (const QString& file : files)
        before.insert(file, folder.Read(Str("XMLClasses/") + file));
    const auto details = {dm.tbFields(), dm.tbIndex(), dm.tbRelations(), dm.tbTriggers(), dm.tbLayouts()};
    // The lambda appends and checks the empty details, then fills in the names. The physical name
    // drops the first letter and upper-cases the rest: "TFoo" gives "FOO".
    const auto newTable = [&](const char* name) {
        dm.tbTables()->Append();
        for (TVtPermaExposer* detail : details)
            EXPECT_EQ(detail->RecordCount(), 0) << detail->Name().toStdString() << " while inserted";
        dm.tbTables()->FieldByName(Str("ParentClassName"))->SetAsString(Str("TPermaObject"));
        dm.tbTables()->FieldByName(Str("TabLgName"))->SetAsString(Str(name));
        dm.tbTables()->FieldByName(Str("TabPhName"))->SetAsString(Str(name).mid(1).toUpper());
    };
    newTable("TFoo");
    dm.tbTables()->Post();
    TDictTable* foo = dm.CurrentTable();
    ASSERT_TRUE(foo);
    ASSERT_EQ(foo->GetTabLgName(), Str("TFoo"));
    // After the post, each detail has the new object itself as subject, is open, and is still
    // empty.
    for (TVtPermaExposer* detail : details) {
        EXPECT_EQ(detail->Subject(), foo) << detail->Name().toStdString();
        EXPECT_TRUE(detail->Active()) << detail->Name().toStdString();
        EXPECT_EQ(detail->RecordCount(), 0) << detail->Name().toStdString();
    }
    // One part of each kind, posted.
    const auto add = [](TDataSet* detail, std::initializer_list<std::pair<const char*, QVariant>> values) {
        detail->Append();
        for (const auto& [field, value] : values)
            detail->FieldByName(Str(field))->SetAsVariant(value);
        detail->Post();
    };
    add(dm.tbFields(), {{"FldLgName", Str("Zed")}, {"FldPhName", Str("ZED")}, {"FldLen", 10}});
    add(dm.tbIndex(), {{"KeyLgName", Str("FOO_ZED")}, {"Description", Str("By zed")}, {"KeyFlds", Str("ZED")}});
    add(dm.tbRelations(), {{"RelName", Str("FOO_ITEM")},
                           {"Description", Str("Zed of an item")},
                           {"RelLookTab", Str("ITEM")},
                           {"RelLgTFlds", Str("ZED")},
                           {"RelLkTFlds", Str("CODE")}});
    add(dm.tbTriggers(), {{"TrgName", Str("FOO_BI")}, {"Description", Str("Before insert")}});
    add(dm.tbLayouts(), {{"LayLgName", Str("FooList")}, {"Description", Str("The list")}});
    const QByteArray written = TableFile("TFoo");
    for (const char* name : {"Zed", "FOO_ZED", "Zed of an item", "FOO_BI", "FooList"})
        EXPECT_TRUE(written.contains(name)) << name;
    // Files other than TFoo's compare byte for byte with the snapshot, so no part went to the
    // table shown before.
    for (const QString& file : files)
        EXPECT_EQ(folder.Read(Str("XMLClasses/") + file), before.value(file)) << file.toStdString();
    EXPECT_TRUE(dm.UnstoredObjects().isEmpty());

    // A cancelled insert: the details show the table current again.
    newTable("TGone");
    dm.tbTables()->Cancel();
    // Cancelling the second insert brings TFoo back as current, with its own field, not an empty
    // list.
    EXPECT_EQ(dm.CurrentTable(), foo);
    EXPECT_EQ(dm.tbFields()->Subject(), foo);
    EXPECT_EQ(Column(dm.tbFields(), "FldLgName"), QStringList({"Zed"}));

    // Read again from the files, the parts are the new table's.
    TdmCorvix reread;
    reread.OpenXMLRepository(folder.Path());
    ASSERT_TRUE(reread.tbTables()->Locate(Str("TabLgName"), Str("TFoo"), {}));
    EXPECT_EQ(Column(reread.tbFields(), "FldLgName"), QStringList({"Zed"}));
    EXPECT_EQ(Column(reread.tbLayouts(), "LayLgName"), QStringList({"FooList"}));
    // The index, relation and trigger added above, one record each.
    EXPECT_EQ(
        reread.tbIndex()->RecordCount() + reread.tbRelations()->RecordCount() + reread.tbTriggers()->RecordCount(), 3);
}

// A new module is current once posted, with no scroll: the lists follow it (none of their objects
// are its), and a changed object that is not stored is listed as such until it is stored.
TEST_F(DataModuleTest, ANewModuleTakesTheListsAndUnstoredObjectsAreKnown)
{
    Open();
    dm.SetModuleFilterEnabled(true);
    GotoModule("Stock");
    // With the module filter on and Stock current, only Stock's one table is listed.
    EXPECT_EQ(Column(dm.tbTables(), "TabLgName"), QStringList({"TItem"}));
    QStringList scrolled;
    const auto forget = qScopeGuard([&] { dm.NotifyDataSetScroll = nullptr; });
    dm.NotifyDataSetScroll = [&scrolled](TDataSet* dataSet) { scrolled << dataSet->Name(); };
    dm.tbModels()->Append();
    dm.tbModels()->FieldByName(Str("ModName"))->SetAsString(Str("Extra"));
    dm.tbModels()->FieldByName(Str("Description"))->SetAsString(Str("Extra classes"));
    // The post alone makes Extra current and empties the lists. The module list still reports a
    // scroll to the handler.
    dm.tbModels()->Post();
    EXPECT_EQ(dm.CurrentModule()->GetModName(), Str("Extra"));
    EXPECT_TRUE(scrolled.contains(Str("tbModels")));
    EXPECT_EQ(dm.tbTables()->RecordCount(), 0);
    EXPECT_EQ(dm.tbStoredProc()->RecordCount(), 0);
    EXPECT_EQ(dm.tbFields()->RecordCount(), 0);

    GotoModule("Stock");
    EXPECT_TRUE(dm.UnstoredObjects().isEmpty());
    // Changing the object directly, not through a dataset, leaves it unstored. It stays listed as
    // unstored until StoreObjects writes it.
    dm.CurrentTable()->SetDescription(Str("Not stored"));
    ASSERT_EQ(dm.UnstoredObjects().size(), 1);
    EXPECT_EQ(dm.UnstoredObjects().first(), dm.CurrentTable());
    dm.StoreObjects(dm.UnstoredObjects());
    EXPECT_TRUE(dm.UnstoredObjects().isEmpty());
    // Stock's table is written under the module's own folder.
    EXPECT_TRUE(TableFile("TItem", Str("Stock/")).contains("Not stored"));
}

TEST_F(DataModuleTest, NewRecordsTakeTheirDefaults)
{
    Open();
    int questions = 0;
    QString offered;
    bool choose = true;
    const auto forget = qScopeGuard([&] { dm.SelectModule = nullptr; });
    // Each call is counted and records the name offered. When choose is set, the name becomes
    // Stock and the call returns true; otherwise it returns false and leaves the name as it was.
    dm.SelectModule = [&](QString& name) {
        ++questions;
        offered = name;
        if (choose)
            name = Str("Stock");
        return choose;
    };
    // The help number is read right after Append, before any other field is set, and is returned
    // with the module name the stored table ends up with.
    const auto addTable = [&](const char* name) {
        dm.tbTables()->Append();
        const int number = dm.tbTables()->FieldByName(Str("Id_help"))->AsInteger();
        dm.tbTables()->FieldByName(Str("ParentClassName"))->SetAsString(Str("TPermaObject"));
        dm.tbTables()->FieldByName(Str("TabLgName"))->SetAsString(Str(name));
        dm.tbTables()->Post();
        TPermaHolder<TDictTable> stored = dictionary::RetrieveStored<TDictTable>(dm.icDictXML(), Str(name));
        EXPECT_TRUE(stored) << name;
        return std::pair(number, stored ? stored->GetModuleName() : QString());
    };
    GotoModule("Sales");
    // The module filter on: the module of the list, no question; the number above every table's,
    // not only above those of the module shown (TItem of STOCK has 5).
    dm.SetModuleFilterEnabled(true);
    EXPECT_EQ(Column(dm.tbTables(), "TabLgName").size(), 2);
    // The highest help number is TItem's 5, so TInvoice gets 6. The module comes back upper-cased
    // as SALES.
    EXPECT_EQ(addTable("TInvoice"), std::pair(6, Str("SALES")));
    EXPECT_EQ(questions, 0);
    // Off: the pick list opens on the current module; a choice is taken, a cancel posts none.
    dm.SetModuleFilterEnabled(false);
    // With the filter off, the handler is asked, offered the current module's name Sales, and its
    // choice Stock is stored.
    EXPECT_EQ(addTable("TShelf"), std::pair(7, Str("STOCK")));
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(offered, Str("Sales"));
    choose = false;
    // A refusal still stores the table, with number 8 and no module, so each post takes the next
    // number.
    EXPECT_EQ(addTable("TLoose"), std::pair(8, QString()));
    EXPECT_EQ(questions, 2);

    // A relation takes the last relation's help number; a layout its standard kind and object.
    GotoTable("TSale");
    // TSale has one relation, so the current relation is the last one, and a new relation starts
    // with its help number.
    const int lastRelation = dm.tbRelations()->FieldByName(Str("Id_Help"))->AsInteger();
    dm.tbRelations()->Append();
    EXPECT_EQ(dm.tbRelations()->FieldByName(Str("Id_Help"))->AsInteger(), lastRelation);
    dm.tbRelations()->Cancel();
    // A new layout starts with the standard kind "L" and object "M", the pair the fixture gave
    // TItem's layout.
    dm.tbLayouts()->Append();
    EXPECT_EQ(dm.tbLayouts()->FieldByName(Str("LayStdType"))->AsString(), Str("L"));
    EXPECT_EQ(dm.tbLayouts()->FieldByName(Str("LayObject"))->AsString(), Str("M"));
    dm.tbLayouts()->Cancel();
}

TEST_F(DataModuleTest, AnEmptyModuleOpensTheModuleListAndACancelPostsNone)
{
    Open();
    GotoModule("Sales");
    QString shown;
    // The handler runs on whatever modal opens, records its object name, saves a screenshot and
    // rejects it.
    test::WhenModal([&shown](QWidget* modal) {
        shown = modal->objectName();
        test::SaveScreenshot(modal, QStringLiteral("dmCorvix_SelectModule"));
        qobject_cast<QDialog*>(modal)->reject();
    });
    // No SelectModule handler is set, and the module filter is off by default, so posting opens
    // the module list dialog itself.
    dm.tbTables()->Append();
    dm.tbTables()->FieldByName(Str("ParentClassName"))->SetAsString(Str("TPermaObject"));
    dm.tbTables()->FieldByName(Str("TabLgName"))->SetAsString(Str("TLoose"));
    dm.tbTables()->Post();
    EXPECT_EQ(shown, Str("fmElencoModelli"));
    // The rejected dialog still lets the table be stored, with an empty module name.
    EXPECT_EQ(dictionary::RetrieveStored<TDictTable>(dm.icDictXML(), Str("TLoose"))->GetModuleName(), QString());
}

TEST_F(DataModuleTest, FiltersChooseTheTablesShown)
{
    Open();
    struct Case {
        bool moduleFilter;
        const char* tableFilter;
        const char* module;
        QStringList shown;
    };
    // Each case gives the module filter, the table filter, the module to make current and the
    // sorted names expected. The table filter matches part of a name regardless of case: "item"
    // shows TItem. Combined with the module filter it shows only matches in that module, so "ITEM"
    // over Sales shows none.
    const std::vector<Case> cases = {
        {false, "", "Sales", {"TItem", "TSale", "TSaleRow"}},
        {true, "", "Sales", {"TSale", "TSaleRow"}},
        {true, "", "Stock", {"TItem"}},
        {false, "item", "Sales", {"TItem"}},
        {true, "ITEM", "Sales", {}},
        {true, "Item", "Stock", {"TItem"}},
        {false, "NOSUCH", "Stock", {}},
    };
    for (const Case& c : cases) {
        // Both filters are cleared before moving to the case's module, so no earlier case's filter
        // carries over.
        dm.SetModuleFilterEnabled(false);
        dm.SetTableFilter(QString());
        GotoModule(c.module);
        dm.SetModuleFilterEnabled(c.moduleFilter);
        dm.SetTableFilter(Str(c.tableFilter));
        QStringList shown = Column(dm.tbTables(), "TabLgName");
        // Names are sorted before comparing because the list's own order depends on the sort
        // field.
        shown.sort();
        EXPECT_EQ(shown, c.shown) << c.moduleFilter << " " << c.tableFilter << " " << c.module;
    }
    // Procedures and views follow the module only.
    dm.SetTableFilter(QString());
    dm.SetModuleFilterEnabled(true);
    GotoModule("Stock");
    EXPECT_EQ(Column(dm.tbStoredProc(), "SpLgName"), QStringList({"P_STOCK"}));
    EXPECT_EQ(Column(dm.tbViews(), "ViLgName"), QStringList());
    GotoModule("Sales");
    EXPECT_EQ(Column(dm.tbStoredProc(), "SpLgName"), QStringList());
    EXPECT_EQ(Column(dm.tbViews(), "ViLgName"), QStringList({"V_ORDERS"}));
}

TEST_F(DataModuleTest, TheTableListSortsByAPublishedProperty)
{
    Open();
    // Time stamps in that order (the dictionary stores none).
    double stamp = 40000;
    // The prefix addition starts at 40000.5, so TSale, TItem and TSaleRow get 40000.5, 40001 and
    // 40001.5, and sorting by stamp gives that order.
    for (const char* name : {"TSale", "TItem", "TSaleRow"})
        dictionary::RetrieveStored<TDictTable>(dm.icDictXML(), Str(name))->SetUpdateTimeStamp(stamp += 0.5);
    struct Case {
        const char* field;
        TFieldType type;
        QStringList order;  // empty: not sorted
    };
    // By Id_help the order is TSaleRow 2, TSale 3, TItem 5. The last two fields are not sortable,
    // giving ftUnknown and an unsorted list.
    const std::vector<Case> cases = {
        {"TabLgName", ftString, {"TItem", "TSale", "TSaleRow"}},
        {"Id_help", ftInteger, {"TSaleRow", "TSale", "TItem"}},
        {"UpdateTimeStamp", ftDateTime, {"TSale", "TItem", "TSaleRow"}},
        {"TabCache", ftUnknown, {}},
        {"NoSuchField", ftUnknown, {}},
    };
    for (const Case& c : cases) {
        dm.SetCurrentTableIndexField(Str(c.field));
        // Changing the sort field, even to a missing one, leaves the table list open.
        EXPECT_TRUE(dm.tbTables()->Active()) << c.field;
        EXPECT_EQ(dm.CompareDataType(), c.type) << c.field;
        EXPECT_EQ(dm.tbTables()->Sorted(), !c.order.isEmpty()) << c.field;
        if (!c.order.isEmpty()) {
            EXPECT_EQ(Column(dm.tbTables(), "TabLgName"), c.order) << c.field;
        }
    }
}

TEST_F(DataModuleTest, RecordMoveExchangesTheHelpNumbersOfTwoTables)
{
    Open();
    dm.SetCurrentTableIndexField(Str("Id_help"));
    GotoTable("TSale");
    // Moving TSale up exchanges its help number with the table above it in help-number order,
    // TSaleRow: 3 and 2 become 2 and 3.
    dm.RecordMove(true, dm.tbTables());
    EXPECT_EQ(dictionary::RetrieveStored<TDictTable>(dm.icDictXML(), Str("TSale"))->GetId_help(), 2);
    EXPECT_EQ(dictionary::RetrieveStored<TDictTable>(dm.icDictXML(), Str("TSaleRow"))->GetId_help(), 3);
    // The exchanged number is written to the other table's file at once.
    EXPECT_TRUE(TableFile("TSaleRow").contains("<Id_help>3</Id_help>"));
}

// Sorted by help number from the opening on, without being asked: a table moved up changes
// places with the one above it in that order, in the list at once, and stays current.
TEST_F(DataModuleTest, TheTableListFollowsTheHelpNumbersFromTheStart)
{
    Open();
    // The default sort field Id_Help gives an integer comparison and a sorted list right after
    // opening.
    EXPECT_EQ(dm.CompareDataType(), ftInteger);
    EXPECT_TRUE(dm.tbTables()->Sorted());
    EXPECT_EQ(Column(dm.tbTables(), "TabLgName"), QStringList({"TSaleRow", "TSale", "TItem"}));
    GotoTable("TItem");
    // TItem (5) moves above TSale (3): the two exchange numbers, TItem now 3 and TSale 5, and
    // TItem stays current.
    dm.RecordMove(true, dm.tbTables());
    EXPECT_EQ(dm.CurrentTable()->GetTabLgName(), Str("TItem"));
    EXPECT_EQ(Column(dm.tbTables(), "TabLgName"), QStringList({"TSaleRow", "TItem", "TSale"}));
    EXPECT_EQ(dictionary::RetrieveStored<TDictTable>(dm.icDictXML(), Str("TItem"))->GetId_help(), 3);
    EXPECT_EQ(dictionary::RetrieveStored<TDictTable>(dm.icDictXML(), Str("TSale"))->GetId_help(), 5);
    EXPECT_EQ(dictionary::RetrieveStored<TDictTable>(dm.icDictXML(), Str("TSaleRow"))->GetId_help(), 2);
    // Reopening the list rebuilds it from the new numbers in the same order.
    dm.tbTables()->Close();
    dm.tbTables()->Open();
    EXPECT_EQ(Column(dm.tbTables(), "TabLgName"), QStringList({"TSaleRow", "TItem", "TSale"}));
    // Sorted by name, a move exchanges the numbers with the table above by name: the list keeps
    // the order of the names, the moved table current.
    dm.SetCurrentTableIndexField(Str("TabLgName"));
    GotoTable("TSale");
    // Sorted by name, TItem is above TSale, so TSale (5) takes TItem's 3 and TItem gets 5. The
    // name order shown does not change.
    dm.RecordMove(true, dm.tbTables());
    EXPECT_EQ(dm.CurrentTable()->GetTabLgName(), Str("TSale"));
    EXPECT_EQ(dictionary::RetrieveStored<TDictTable>(dm.icDictXML(), Str("TSale"))->GetId_help(), 3);
    EXPECT_EQ(dictionary::RetrieveStored<TDictTable>(dm.icDictXML(), Str("TItem"))->GetId_help(), 5);
    EXPECT_EQ(Column(dm.tbTables(), "TabLgName"), QStringList({"TItem", "TSale", "TSaleRow"}));
}

TEST_F(DataModuleTest, RecordMoveMovesAFieldByItsPlace)
{
    Open();
    GotoTable("TSale");
    ASSERT_TRUE(dm.tbFields()->Locate(Str("FldLgName"), Str("ItemCode"), {}));
    // Moving a field up swaps it with the previous field in the table's own order. The moved field
    // stays current, and the file is rewritten in the new order.
    dm.RecordMove(true, dm.tbFields());
    EXPECT_EQ(dm.tbFields()->FieldByName(Str("FldLgName"))->AsString(), Str("ItemCode"));
    EXPECT_EQ(Column(dm.tbFields(), "FldLgName"), QStringList({"Number", "ItemCode", "Customer", "Notes"}));
    const QByteArray file = TableFile("TSale");
    EXPECT_LT(file.indexOf("ItemCode"), file.indexOf("Customer"));
    // The last field goes no further down; other datasets do not move.
    ASSERT_TRUE(dm.tbFields()->Locate(Str("FldLgName"), Str("Notes"), {}));
    // Notes is the last field, so moving it down changes nothing.
    dm.RecordMove(false, dm.tbFields());
    EXPECT_EQ(Column(dm.tbFields(), "FldLgName"), QStringList({"Number", "ItemCode", "Customer", "Notes"}));
    // tbIndex is not a dataset that moves, so this call must simply return without changing or
    // throwing.
    dm.RecordMove(true, dm.tbIndex());
}

TEST_F(DataModuleTest, ACloneUnderItsSourcesNameIsRefused)
{
    Open();
    GotoTable("TItem");
    const QByteArray source = TableFile("TItem", Str("Stock/"));
    // The clone is put in edit with no physical name and help number 0, but still under its
    // source's logical name.
    dm.CloneEditCurrentTable();
    EXPECT_EQ(dm.tbTables()->State(), dsEdit);
    EXPECT_EQ(dm.tbTables()->FieldByName(Str("TabPhName"))->AsString(), QString());
    EXPECT_EQ(dm.tbTables()->FieldByName(Str("Id_help"))->AsInteger(), 0);
    EXPECT_EQ(dm.tbTables()->FieldByName(Str("TabLgName"))->AsString(), Str("TItem"));
    // Complete but for its name.
    dm.tbTables()->FieldByName(Str("TabPhName"))->SetAsString(Str("ITEMCOPY"));
    try {
        // A post under the source's name must throw an exception naming TItem. The source file
        // must be untouched byte for byte.
        dm.tbTables()->Post();
        ADD_FAILURE() << "posted under its source's name";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(Str("TItem"))) << e.Message().toStdString();
    }
    EXPECT_EQ(TableFile("TItem", Str("Stock/")), source);
    // Renamed, it is a table of its own with the source's fields.
    dm.tbTables()->FieldByName(Str("TabLgName"))->SetAsString(Str("TItemCopy"));
    // Once renamed, the post stores a new table and leaves the source file unchanged. The copy
    // carries TItem's two fields.
    dm.tbTables()->Post();
    EXPECT_EQ(TableFile("TItem", Str("Stock/")), source);
    TPermaHolder<TDictTable> copy = dictionary::RetrieveStored<TDictTable>(dm.icDictXML(), Str("TItemCopy"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->DictFieldCount(), 2);
}

TEST_F(DataModuleTest, AChangeOfModuleNeverLosesTheClass)
{
    Open();
    GotoTable("TSale");
    // Moving TSale to Stock removes its root file, writes it under Stock/ with module STOCK, and
    // moves its entry to STOCK's class list.
    dm.ChangeModuleOfCurrentTable(Str("Stock"));
    EXPECT_FALSE(QFileInfo::exists(folder.File(Str("XMLClasses/TDictTable.TSale.1.xml"))));
    EXPECT_TRUE(TableFile("TSale", Str("Stock/")).contains("<ModuleName>STOCK</ModuleName>"));
    const auto listed = [&](const char* module, const char* table) {
        // The module is fetched by its stored upper-case name and asked whether its class list
        // holds the table.
        TPermaHolder<TDictModule> m = dictionary::RetrieveStored<TDictModule>(dm.icDictXML(), Str(module));
        return m->GetDictClassIdentifierFromList(Str("TDictTable"), Str(table)) != nullptr;
    };
    EXPECT_TRUE(listed("STOCK", "TSale"));
    EXPECT_FALSE(listed("SALES", "TSale"));

    // The new file cannot be written: the class stays where it was, and the error says so.
    GotoTable("TItem");
    const QByteArray before = TableFile("TItem", Str("Stock/"));
    // A directory is created at the target file's path so the new file cannot be written there.
    QDir().mkpath(folder.File(Str("XMLClasses/TDictTable.TItem.1.xml")));
    // The failed move must throw and leave TItem's file, its module name and both module lists as
    // they were.
    EXPECT_ANY_THROW(dm.ChangeModuleOfCurrentTable(Str("Sales")));
    EXPECT_EQ(TableFile("TItem", Str("Stock/")), before);
    EXPECT_EQ(dm.CurrentTable()->GetModuleName(), Str("STOCK"));
    EXPECT_TRUE(listed("STOCK", "TItem"));
    EXPECT_FALSE(listed("SALES", "TItem"));
}

TEST_F(DataModuleTest, JumpsToAClassAndNamesClassesByTable)
{
    Open();
    GotoModule("Sales");
    // The class name matches regardless of case. Both the module list and the table list move,
    // making Stock and TItem current.
    EXPECT_TRUE(dm.JumpToClass(Str("titem")));
    EXPECT_EQ(dm.tbModels()->FieldByName(Str("ModName"))->AsString(), Str("Stock"));
    EXPECT_EQ(dm.CurrentTable()->GetTabLgName(), Str("TItem"));
    // A table name gives its class name regardless of case, and an unknown one gives an empty
    // string instead of throwing.
    EXPECT_EQ(dm.GetClassName(Str("salerow")), Str("TSaleRow"));
    EXPECT_EQ(dm.GetClassName(Str("NOSUCH")), QString());

    try {
        // An unknown class throws an EDatabaseError naming it.
        dm.JumpToClass(Str("TNoSuch"));
        ADD_FAILURE() << "a missing class";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(Str("TNoSuch"))) << e.Message().toStdString();
    }
    // A class of a module the dictionary lacks.
    TPermaHolder<TDictTable> stray = dictionary::RetrieveStored<TDictTable>(dm.icDictXML(), Str("TSaleRow"));
    stray->ModuleName_->SetValue(Str("GHOST"));
    try {
        dm.JumpToClass(Str("TSaleRow"));
        ADD_FAILURE() << "a missing module";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(Str("GHOST"))) << e.Message().toStdString();
    }
    // The module name is set back on the cached object once the check is done.
    stray->ModuleName_->SetValue(Str("SALES"));
}

TEST_F(DataModuleTest, TheHelpNumbersOfTheTablesPartsAreAssigned)
{
    Open();
    GotoTable("TSale");
    TDictTable* table = dm.CurrentTable();
    // Each of TSale's field help numbers is cleared so that any number found afterwards was
    // assigned by AssignIdHelp.
    for (int i = 0; i < table->DictFieldCount(); ++i)
        table->GetDictFields(i)->SetId_help(0);
    dm.AssignIdHelp();
    // The object is fetched again from the cache to read what was assigned. Customer, the second
    // field, gets a non-zero number.
    EXPECT_NE(dictionary::RetrieveStored<TDictTable>(dm.icDictXML(), Str("TSale"))->GetDictFields(1)->GetId_help(), 0);
    // Assigning the numbers leaves no pending updates.
    EXPECT_FALSE(dm.isUpdatesPending());
    // The layouts belong to the table's group of details; the views do not.
    EXPECT_TRUE(dm.isTableGroupDataSet(dm.tbLayouts()));
    EXPECT_FALSE(dm.isTableGroupDataSet(dm.tbViews()));
}

}  // namespace
