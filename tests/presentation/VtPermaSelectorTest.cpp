// The dictionary-aware exposer and selector over an XML repository: the depth rules of their
// fields, the set-up of reference fields, references edited by typed id and undone, the change
// count, commands built from class, WHERE and ORDER BY, master parameters, the unidirectional
// walk and storing every object in one run.
#include "PresentationLibrary.h"
#include "VtPermaExposer.h"
#include "VtPermaSelector.h"

#include "PermaQuery.h"
#include "SelectorTestModel.h"
#include "StringList.h"
#include "TestUtils.h"
#include "VtMultiLanguage.h"
#include "db/DataSource.h"
#include "db/Params.h"

#include <QDirIterator>

#include <gtest/gtest.h>

namespace corvix {
namespace {

using namespace permatest;

// Each test starts from a fresh repository holding four stored TSelItem objects, item0 to item3,
// whose Count equals their index, so ordering by Name and ordering by Count give the same
// sequence. held owns the objects and items keeps raw pointers to them in the same order; held is
// declared after repo, so it is destroyed first.
class VtPermaSelectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializePresentation();
        RegisterSelectorTestModel();
        // The stores run after initialisation and model registration, so every test finds the same
        // four objects already in the repository.
        for (int i = 0; i < 4; ++i)
            items.push_back(Store(QStringLiteral("item%1").arg(i), i));
    }
    // FailStore() is a shared hook that one test sets to make a store fail; clearing it here keeps
    // that hook from reaching the next test.
    void TearDown() override { FailStore() = nullptr; }
    TSelItem* Store(const QString& name, int count)
    {
        TPermaHolder<TSelItem> item = NewPermaObject<TSelItem>(&repo.connector);
        item->SetName(name);
        // Name doubles as Description, so a reference set to an item shows that item's name
        // through Owner.Description.
        item->SetDescription(name);
        item->SetCount(count);
        item->Store();
        held.push_back(std::move(item));
        // The pointer is read from the holder after it has been moved into held, so it belongs to
        // the holder that lives as long as the fixture.
        return held.back().Get();
    }
    // Walks the whole data set from First and leaves the cursor at Eof, so a caller that goes on
    // reading must reposition it.
    QStringList Names(TDataSet& ds)
    {
        QStringList names;
        for (ds.First(); !ds.Eof(); ds.Next())
            names << ds.FieldByName(QStringLiteral("Name"))->AsString();
        return names;
    }
    void Prepare(TVtPermaSelector& selector)
    {
        // Dictionary attributes are on by default, and opening then needs a default dictionary
        // that these tests never assign, so every selector here turns them off first.
        selector.SetGetDictionaryAttributes(false);
        selector.SetConnector(&repo.connector);
        selector.SetObjectClassName(QStringLiteral("TSelItem"));
    }
    QMap<QString, QByteArray> Snapshot() const
    {
        // Maps every file path under the repository folder, subfolders included, to its bytes, so
        // two snapshots compare equal only if no file was written, added or removed between them.
        QMap<QString, QByteArray> result;
        QDirIterator it(repo.folder.Path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            result.insert(path, file.readAll());
        }
        return result;
    }

    TBusinessRepository repo;
    std::vector<TPermaHolder<TSelItem>> held;
    QList<TSelItem*> items;
};

// With the default settings an exposer asks for dictionary attributes, and opening it on a subject
// fails with the missing-default-dictionary message; ADD_FAILURE runs only if Open returns
// normally.
TEST_F(VtPermaSelectorTest, DictionaryAttributesAreOnByDefaultAndNeedTheDefaultDictionary)
{
    TVtPermaExposer ds;
    EXPECT_TRUE(ds.GetDictionaryAttributes());
    EXPECT_EQ(ds.Options(), TPermaExposerOptions(eoAutoApply) | eoSyncEdit);
    EXPECT_EQ(ds.IncludeFieldOptions()->objectName(), QStringLiteral("IncludeFieldOptions"));
    try {
        // A subject opens the exposer.
        ds.SetSubject(items[0]);
        ds.Open();
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Dizionario Dati di default non assegnato"));
    }
}

TEST_F(VtPermaSelectorTest, TheDepthSettingsDecideWhichFieldsThereAreAndWhichShow)
{
    const struct {
        int stopLevel;
        bool allDetails;
        const char* visible;  // fields present and visible
        const char* hidden;   // fields present and hidden
        // Names for which FindField must return null.
        const char* absent;
    } cases[] = {
        {0, false, "Name Count Notes", "", "Owner.Id Owner.Description Owner.Name Self"},
        {1, false, "Name Owner.Id Owner.Description", "", "Owner.Name Owner.Count Self"},
        {1, true, "Owner.Id Owner.Description", "Owner.Name Owner.Count", "Self"},
        {2, true, "Owner.Id", "Owner.Name", "Self"},
    };
    // Each case uses a fresh exposer. Stop level 0 exposes only the item's own fields, and level 1
    // adds Owner.Id and Owner.Description. allDetails adds the owner's other fields but hides
    // them. Level 2 with allDetails still shows Owner.Id and hides Owner.Name, and Self appears in
    // no case.
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.stopLevel).arg(c.allDetails).toStdString());
        TVtPermaExposer ds;
        ds.SetGetDictionaryAttributes(false);
        ds.SetFieldOptions(TPermaExposerFieldOptions(foObjects) | foThorough);
        ds.IncludeFieldOptions()->SetReferenceStopLevel(c.stopLevel);
        ds.IncludeFieldOptions()->SetAllDetailFields(c.allDetails);
        ds.SetSubject(items[0]);
        ds.Open();
        // Splitting with SkipEmptyParts turns an empty list string into no names, so a case with
        // no hidden fields checks nothing here.
        for (const QString& name : QString::fromLatin1(c.visible).split(u' ', Qt::SkipEmptyParts)) {
            // The ASSERT stops the test before Visible could be called on a null field.
            ASSERT_NE(ds.FindField(name), nullptr) << name.toStdString();
            EXPECT_TRUE(ds.FindField(name)->Visible()) << name.toStdString();
        }
        for (const QString& name : QString::fromLatin1(c.hidden).split(u' ', Qt::SkipEmptyParts)) {
            ASSERT_NE(ds.FindField(name), nullptr) << name.toStdString();
            EXPECT_FALSE(ds.FindField(name)->Visible()) << name.toStdString();
        }
        for (const QString& name : QString::fromLatin1(c.absent).split(u' ', Qt::SkipEmptyParts))
            EXPECT_EQ(ds.FindField(name), nullptr) << name.toStdString();
        // The reference itself is a hidden field with foObjects at any depth.
        ASSERT_NE(ds.FindField(QStringLiteral("Owner")), nullptr);
        EXPECT_FALSE(ds.FindField(QStringLiteral("Owner"))->Visible());
        // The Id field has size 32 in every case.
        EXPECT_EQ(ds.FindField(QStringLiteral("Id"))->Size(), 32);
    }
}

// The fields of a dictionary-aware exposer keep the class's order, where the plain exposer sorts
// them by name; Id is the key also without ClassId.
TEST_F(VtPermaSelectorTest, FieldsKeepTheClassOrderAndIdIsTheKey)
{
    TVtPermaExposer ds;
    // VtClassName stays empty until a subject is set, then takes the subject's class name.
    EXPECT_EQ(ds.VtClassName(), QString());
    ds.SetGetDictionaryAttributes(false);
    ds.SetSubject(items[0]);
    EXPECT_EQ(ds.VtClassName(), QStringLiteral("TSelItem"));
    const QStringList names = ds.Fields().Names();
    ASSERT_TRUE(names.contains(QStringLiteral("Name")) && names.contains(QStringLiteral("Count")));
    // Name before Count follows the class's order, not the alphabet.
    EXPECT_LT(names.indexOf(QStringLiteral("Name")), names.indexOf(QStringLiteral("Count")));
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("Id"))->ProviderFlags().testFlag(pfInKey));
    EXPECT_FALSE(ds.FieldByName(QStringLiteral("Name"))->ProviderFlags().testFlag(pfInKey));

    TPermaExposer plain;
    plain.SetSubject(items[0]);
    const QStringList sorted = plain.Fields().Names();
    // Sorted by name, "Count" comes before "Name", so the plain exposer gives the opposite order
    // to the one above.
    EXPECT_GT(sorted.indexOf(QStringLiteral("Name")), sorted.indexOf(QStringLiteral("Count")));
}

TEST_F(VtPermaSelectorTest, ATypedIdSetsTheReferenceAndCancelSetsItBack)
{
    TVtPermaExposer ds;
    ds.SetGetDictionaryAttributes(false);
    ds.SetFieldOptions(TPermaExposerFieldOptions(foObjects) | foThorough);
    ds.SetSubject(items[0]);
    ds.Open();
    TField* ownerId = ds.FieldByName(QStringLiteral("Owner.Id"));
    // The composed key (no class name of the exposer's own + "SelItem") names no class: the
    // reference's own class is used.
    EXPECT_EQ(ownerId->KeyFields(), QStringLiteral("SelItem"));
    ds.Edit();
    // Writing an id into Owner.Id looks the object up and sets the reference at once, before any
    // Post, and the owner's description follows it.
    ownerId->SetAsString(items[1]->Id());
    EXPECT_EQ(items[0]->GetOwner(), items[1]);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Owner.Description"))->AsString(), items[1]->Description());
    // Cancel undoes the reference change made during the edit, leaving the owner null again.
    ds.Cancel();
    EXPECT_EQ(items[0]->GetOwner(), nullptr);

    // An id that names no object: the lookup error, the reference unchanged, still editing.
    ds.Edit();
    // A valid owner is set first, so each failed lookup can be seen to leave item2 in place.
    ownerId->SetAsString(items[2]->Id());
    const QMap<QString, QByteArray> before = Snapshot();
    // Besides an unknown id there are two ids shaped like relative paths; the snapshot taken
    // before shows that none of them makes the repository write, add or remove a file.
    for (const char* bad : {"NOSUCHID", "../escape", "a/b"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ownerId->SetAsString(QString::fromLatin1(bad)), Exception);
        EXPECT_EQ(items[0]->GetOwner(), items[2]);
        EXPECT_EQ(ds.State(), dsEdit);
    }
    EXPECT_EQ(Snapshot(), before);
    // Post keeps the last valid reference, item2.
    ds.Post();
    EXPECT_EQ(items[0]->GetOwner(), items[2]);
}

TEST_F(VtPermaSelectorTest, ChangeCountContentDescriptionAndTheNestedSettings)
{
    TVtPermaExposer ds;
    ds.SetGetDictionaryAttributes(false);
    ds.SetContentDescription(QStringLiteral("first\r\nsecond"));
    // The line break becomes " - ", so "first\r\nsecond" reads back as "first - second".
    EXPECT_EQ(ds.ContentDescription(), QStringLiteral("first - second"));
    TObjectList list(false);
    for (TSelItem* item : items)
        list.Add(item);
    // With a list as subject the exposer works in content mode and takes its class from the
    // meta-object, which also supplies VtClassName.
    ds.SetMode(amContent);
    ds.SetObjectClass(&TSelItem::staticMetaObject);
    ds.SetSubject(&list);
    ds.Open();
    items[1]->SetCount(40);
    // Under the default options, which include eoAutoApply, the change to item1 counts nothing.
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_FALSE(ds.UpdatesPending());
    ds.SetOptions(eoSyncEdit);
    // Once eoSyncEdit is the only option, the same change is counted and pending; ApplyAllChanges
    // then brings the count back to zero.
    EXPECT_EQ(ds.ChangeCount(), 1);
    EXPECT_TRUE(ds.UpdatesPending());
    ds.ApplyAllChanges();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(ds.VtClassName(), QStringLiteral("TSelItem"));
}

TEST_F(VtPermaSelectorTest, TheCommandIsBuiltFromClassWhereAndOrderBy)
{
    const struct {
        TPermaLoadMode mode;
        const char* where;
        const char* order;
        const char* command;
    } cases[] = {
        {lmKeysFirst, "", "", "SELECT * FROM ANY TSelItem\r\n"},
        {lmFullBurst, "Count > 1", "", "SELECT * FROM TSelItem\r\n WHERE Count > 1\r\n"},
        {lmKeysFirst, "", "Name DESC", "SELECT * FROM ANY TSelItem\r\n ORDER BY Name DESC\r\n"},
        {lmPartialBurst, "Count < 3", "Name", "SELECT * FROM TSelItem\r\n WHERE Count < 3\r\n ORDER BY Name\r\n"},
    };
    // lmKeysFirst builds SELECT * FROM ANY and the burst modes a plain FROM. WHERE and ORDER BY
    // each follow on their own line, starting with a space, only when given.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        TVtPermaSelector selector;
        Prepare(selector);
        selector.SetRequestedLoadMode(c.mode);
        selector.SetAutoCommand(QString::fromLatin1(c.where), QString::fromLatin1(c.order), {});
        // Line ends are brought to "\r\n" whatever the command uses: "a\nb" becomes "a\r\nb",
        // while "a\r\nb" first becomes "a\r\r\nb" and then "a\r\nb" again.
        EXPECT_EQ(selector.Command()
                      ->Text()
                      .replace(QLatin1String("\n"), QLatin1String("\r\n"))
                      .replace(QLatin1String("\r\r"), QLatin1String("\r")),
                  QString::fromLatin1(c.command));
    }
    // Without a class name the clauses are kept but build nothing.
    TVtPermaSelector none;
    none.SetWhereCondition(QStringLiteral("Count > 1"));
    EXPECT_TRUE(none.Command()->Text().isEmpty());

    TVtPermaSelector selector;
    Prepare(selector);
    selector.SetOrderByClause(QStringLiteral("Name"));
    selector.Open();
    EXPECT_EQ(Names(selector), QStringList({"item0", "item1", "item2", "item3"}));
    int opens = 0;
    // Only reopenings from here on are counted; the Open above is not included.
    selector.AfterOpen = [&](TDataSet*) { ++opens; };
    // On an open selector a new WHERE condition rebuilds the command and reopens once, keeping the
    // ORDER BY clause.
    selector.SetWhereCondition(QStringLiteral("Count >= 2"));
    EXPECT_EQ(opens, 1);
    // Each clause set keeps the other one.
    EXPECT_EQ(selector.OrderByClause(), QStringLiteral("Name"));
    EXPECT_EQ(Names(selector), QStringList({"item2", "item3"}));
    // Setting the same condition again does not reopen.
    selector.SetWhereCondition(QStringLiteral("Count >= 2"));
    EXPECT_EQ(opens, 1);
    // SetAutoCommand reopens even with unchanged clauses, and its third argument becomes the
    // content description.
    selector.SetAutoCommand(QStringLiteral("Count >= 2"), QStringLiteral("Name"), QStringLiteral("big"));
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(selector.ContentDescription(), QStringLiteral("big"));
    // A clause the query refuses: the error, and the selector stays open on its old command and
    // records.
    const QString command = selector.Command()->Text();
    // One clause lacks its operand, and the other ends with a word the query does not know.
    for (const char* where : {"Count >", "Count >= 2 SELEKT"}) {
        SCOPED_TRACE(where);
        EXPECT_THROW(selector.SetWhereCondition(QString::fromLatin1(where)), Exception);
        EXPECT_TRUE(selector.Active());
        EXPECT_EQ(selector.WhereCondition(), QStringLiteral("Count >= 2"));
        EXPECT_EQ(selector.Command()->Text(), command);
        EXPECT_EQ(Names(selector), QStringList({"item2", "item3"}));
    }
    // The new order clause reverses the rows while the WHERE condition stays.
    selector.SetOrderByClause(QStringLiteral("Name DESC"));
    EXPECT_EQ(selector.WhereCondition(), QStringLiteral("Count >= 2"));
    EXPECT_EQ(Names(selector), QStringList({"item3", "item2"}));
}

TEST_F(VtPermaSelectorTest, TheOrderPropertyAndDirectionComeFromTheClause)
{
    const struct {
        const char* clause;
        bool descending;
        const char* property;
    } cases[] = {
        {"Name DESC", true, "Name"},
        {"Name desc", false, ""},
        {"Name", false, "Name"},
        {"", false, ""},
    };
    // One selector serves every case, so each clause must replace what the previous one set: after
    // "Name DESC" the next case must report ascending with no property. Only the upper-case DESC
    // counts as a direction. "Name desc" yields no property and ascending, and an empty clause
    // yields neither.
    TVtPermaSelector selector;
    Prepare(selector);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clause);
        selector.SetOrderByClause(QString::fromLatin1(c.clause));
        EXPECT_EQ(selector.IsOrderDescending(), c.descending);
        EXPECT_EQ(selector.OrderPropName(), QString::fromLatin1(c.property));
    }
}

TEST_F(VtPermaSelectorTest, AMasterDrivesTheParametersNamedLikeItsFields)
{
    TVtPermaSelector master;
    Prepare(master);
    master.SetOrderByClause(QStringLiteral("Name"));
    TDataSource source;
    source.SetDataSet(&master);
    TVtPermaSelector detail;
    Prepare(detail);
    // :Count has the name of a master field and follows the master's current record; :Other
    // matches no master field and keeps the value set by hand.
    detail.SetAutoCommand(QStringLiteral("Count >= :Count AND Name <> :Other"), QStringLiteral("Name"), {});
    detail.Params()->ParamByName(QStringLiteral("Other"))->SetValue(QStringLiteral("item3"));
    detail.SetDataSource(&source);
    // The master is closed: the detail takes no values and stays closed.
    EXPECT_FALSE(detail.Active());
    master.Open();
    detail.Open();
    // The master sits on item0, Count 0, so the detail lists every item with Count >= 0 except
    // item3.
    EXPECT_EQ(Names(detail), QStringList({"item0", "item1", "item2"}));
    // Two steps along the name order bring the master to item2, Count 2. The open detail reruns at
    // once with Count >= 2 and Name <> item3, leaving only item2.
    master.Next();
    master.Next();
    EXPECT_TRUE(detail.Active());
    EXPECT_EQ(detail.Params()->ParamByName(QStringLiteral("Count"))->Value().toInt(), 2);
    EXPECT_EQ(detail.Params()->ParamByName(QStringLiteral("Other"))->Value().toString(), QStringLiteral("item3"));
    EXPECT_EQ(Names(detail), QStringList({"item2"}));
    // The detail closes with its master, and opens again only when both are active.
    master.Close();
    EXPECT_FALSE(detail.Active());
    master.Open();
    // Reopening the master alone does not reopen the detail.
    EXPECT_FALSE(detail.Active());
    detail.Open();
    // The master is back on item0, so the detail again takes Count 0.
    EXPECT_EQ(Names(detail), QStringList({"item0", "item1", "item2"}));
}

TEST_F(VtPermaSelectorTest, AUnidirectionalSelectorForgetsWhatItPassed)
{
    TVtPermaSelector selector;
    Prepare(selector);
    selector.SetOrderByClause(QStringLiteral("Name"));
    selector.SetUniDirectional(true);
    EXPECT_TRUE(selector.IsUniDirectional());
    selector.Open();
    // Not even from the first record.
    EXPECT_THROW(selector.Prior(), EDatabaseError);
    EXPECT_EQ(selector.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("item0"));
    selector.Next();
    EXPECT_EQ(selector.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("item1"));
    // After one step the object already passed is dropped, leaving three of the four.
    EXPECT_EQ(selector.ObjectCount(), 3);
    try {
        selector.Prior();
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Operazione non disponibile su un selector unidirezionale"));
    }
    // The refused Prior leaves the cursor on item1.
    EXPECT_EQ(selector.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("item1"));
    QStringList names;
    // The walk starts from the current record, item1, not from the first.
    for (; !selector.Eof(); selector.Next())
        names << selector.FieldByName(QStringLiteral("Name"))->AsString();
    EXPECT_EQ(names, QStringList({"item1", "item2", "item3"}));
    // At Eof only one object is still held.
    EXPECT_EQ(selector.ObjectCount(), 1);
    selector.SetUniDirectional(false);
    EXPECT_FALSE(selector.Active());
}

TEST_F(VtPermaSelectorTest, StoreAllObjectsStoresEveryChangedObjectAndAFailedRunLeavesThemChanged)
{
    TVtPermaSelector selector;
    Prepare(selector);
    selector.SetOrderByClause(QStringLiteral("Name"));
    selector.SetOptions(eoSyncEdit);
    selector.Open();
    // RecNo counts from 1, so the four items get Count 10, 20, 30 and 40; with eoSyncEdit as the
    // only option, each Post leaves its change pending.
    for (selector.First(); !selector.Eof(); selector.Next()) {
        selector.Edit();
        selector.FieldByName(QStringLiteral("Count"))->SetAsInteger(selector.RecNo() * 10);
        selector.Post();
    }
    EXPECT_EQ(selector.ChangeCount(), 4);
    // Objects(1) is the second object in name order, and the hook fails the store of that object
    // only.
    const QString second = static_cast<TPermaObject*>(selector.Objects(1))->Id();
    FailStore() = [&](TPermaObject* object) { return object->Id() == second; };
    // The first object's file is written, then put back by the rollback.
    const QMap<QString, QByteArray> before = Snapshot();
    // The run fails on the second object. Afterwards no transaction is left open, the files match
    // the snapshot and all four changes are still counted.
    EXPECT_THROW(selector.StoreAllObjects(), EPermaError);
    EXPECT_FALSE(repo.connector.InTransaction());
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(selector.ChangeCount(), 4);
    FailStore() = nullptr;
    // With the hook cleared, the same run stores all four objects and clears the count.
    selector.StoreAllObjects();
    EXPECT_EQ(selector.ChangeCount(), 0);
    // The files are read outside the library: a Python script parses the Count element of every
    // TSelItem XML file one folder below the root and prints the values sorted.
    EXPECT_EQ(test::RunPython(QStringLiteral("import sys, glob, xml.etree.ElementTree as ET\n"
                                             "files = glob.glob(sys.argv[1] + '/*/TSelItem.*.xml')\n"
                                             "print(sorted(int(ET.parse(f).getroot().findtext('.//Count')) "
                                             "for f in files))\n"),
                              {repo.folder.Path()}),
              "[10, 20, 30, 40]");

    // A fresh connector reads every value back.
    TXMLFilesAccessor otherFiles;
    // A second accessor and connector opened on the same folder read the counts back from the
    // stored files.
    otherFiles.SetRootFolder(repo.folder.Path());
    TPermaXMLConnector other;
    other.SetConnection(&otherFiles);
    other.Connect();
    TVtPermaSelector fresh;
    Prepare(fresh);
    fresh.SetConnector(&other);
    fresh.SetOrderByClause(QStringLiteral("Name"));
    fresh.Open();
    QList<int> counts;
    for (fresh.First(); !fresh.Eof(); fresh.Next())
        counts << fresh.FieldByName(QStringLiteral("Count"))->AsInteger();
    EXPECT_EQ(counts, QList<int>({10, 20, 30, 40}));
}

}  // namespace
}  // namespace corvix
