// Dictionary-aware selectors over real dictionary folders: the sample dictionary listed in the
// query's order, edited under auto-apply and stored whole, and a generated dictionary whose
// modules drive the list of their tables.
#include "VtPermaSelector.h"

#include "DictionaryGenerator.h"
#include "ExplorerSamples.h"
#include "PermaExposer.h"
#include "db/DataSource.h"
#include "db/Params.h"

#include <QDirIterator>

#include <gtest/gtest.h>

namespace corvix {
namespace {

// Walks the dataset from First to Eof and collects the named field's string value from each
// record, so the dataset ends at Eof afterwards. An empty dataset gives an empty list.
QStringList Values(TDataSet& ds, const char* field)
{
    QStringList values;
    for (ds.First(); !ds.Eof(); ds.Next())
        values << ds.FieldByName(QString::fromLatin1(field))->AsString();
    return values;
}

// Each test calls this before it sets an order and opens the selector. It sets the connector and
// the object class, and turns dictionary attributes off.
void Prepare(TVtPermaSelector& selector, TPermaConnector* connector, const char* className)
{
    selector.SetGetDictionaryAttributes(false);
    selector.SetConnector(connector);
    selector.SetObjectClassName(QString::fromLatin1(className));
}

// Maps the path of each file under root, subdirectories included, to its bytes. Folders themselves
// are not recorded, so two snapshots differ only when a file's bytes, or the set of files, differ.
QMap<QString, QByteArray> Snapshot(const QString& root)
{
    QMap<QString, QByteArray> files;
    for (QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        files.insert(path, ReadFileBytes(path));
    }
    return files;
}

TEST(VtPermaSelectorDictionary, TheSampleTablesAreListedEditedAndStored)
{
    explorertest::TSampleDictionary samples;
    TVtPermaSelector selector;
    Prepare(selector, samples.dictionary.Connector(), "TDictTable");
    selector.SetOrderByClause(QStringLiteral("TabPhName DESC"));
    selector.Open();
    const QStringList names = Values(selector, "TabPhName");
    // The query's own order.
    std::unique_ptr<TPermaQuery> query = samples.dictionary.Connector()->CreateQuery();
    // Runs the selector's own command text through a plain query, so the selector's rows can be
    // compared with the query's objects in the query's order.
    query->SetCommand(selector.Command()->Text());
    query->Open();
    QStringList queried;
    for (int i = 0; i < query->ObjectCount(); ++i)
        queried << static_cast<TDictTable*>(query->Objects(i))->GetTabPhName();
    EXPECT_EQ(names, queried);
    EXPECT_EQ(names.size(), 13);
    EXPECT_TRUE(std::is_sorted(names.rbegin(), names.rend()));
    EXPECT_TRUE(names.contains(QStringLiteral("SALESORDER")));  // a module folder of its own

    // Edits posted under auto-apply reach the files.
    ASSERT_TRUE(selector.Locate(QStringLiteral("TabPhName"), QStringLiteral("CATEGORY"), {}));
    // These edits are posted under the selector's default options, before SetOptions switches
    // them.
    selector.Edit();
    selector.FieldByName(QStringLiteral("Description"))->SetAsString(QStringLiteral("Categorie"));
    selector.Post();
    ASSERT_TRUE(selector.Locate(QStringLiteral("TabPhName"), QStringLiteral("CUSTOMER"), {}));
    selector.Edit();
    selector.FieldByName(QStringLiteral("Description"))->SetAsString(QStringLiteral("Clienti"));
    selector.Post();
    {
        // A second folder opened on the same path reads the files again, so the values checked
        // below come from disk and not from the first connector's objects.
        TDictionaryFolder fresh;
        fresh.Open(samples.folder.Path());
        TVtPermaSelector reread;
        Prepare(reread, fresh.Connector(), "TDictTable");
        reread.SetOrderByClause(QStringLiteral("TabPhName"));
        reread.Open();
        ASSERT_TRUE(reread.Locate(QStringLiteral("TabPhName"), QStringLiteral("CATEGORY"), {}));
        EXPECT_EQ(reread.FieldByName(QStringLiteral("Description"))->AsString(), QStringLiteral("Categorie"));
        ASSERT_TRUE(reread.Locate(QStringLiteral("TabPhName"), QStringLiteral("CUSTOMER"), {}));
        EXPECT_EQ(reread.FieldByName(QStringLiteral("Description"))->AsString(), QStringLiteral("Clienti"));
    }

    // Without auto-apply StoreAllObjects writes every changed file, and only those.
    selector.SetOptions(eoSyncEdit);
    const QMap<QString, QByteArray> before = Snapshot(samples.folder.Path());
    for (selector.First(); !selector.Eof(); selector.Next()) {
        // RecNo counts from 1, so the records numbered 1, 3, …, 13 are edited: seven of the
        // thirteen.
        if (selector.RecNo() % 2 == 0)
            continue;
        selector.Edit();
        selector.FieldByName(QStringLiteral("Description"))
            ->SetAsString(QStringLiteral("Tabella %1").arg(selector.RecNo()));
        selector.Post();
    }
    // Under eoSyncEdit the posts are only counted as changes, and no file differs yet.
    EXPECT_EQ(Snapshot(samples.folder.Path()), before);
    EXPECT_EQ(selector.ChangeCount(), 7);
    selector.StoreAllObjects();
    EXPECT_EQ(selector.ChangeCount(), 0);
    const QMap<QString, QByteArray> after = Snapshot(samples.folder.Path());
    int changedFiles = 0;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        changedFiles += before.value(it.key()) != it.value();
    EXPECT_EQ(changedFiles, 7);
    // Python's parser checks the count independently: it counts the table files whose Description
    // starts with "Tabella ".
    EXPECT_EQ(test::RunPython(QStringLiteral("import sys, glob, xml.etree.ElementTree as ET\n"
                                             "files = glob.glob(sys.argv[1] + '/**/TDictTable.*.xml', recursive=True)\n"
                                             "print(sum(1 for f in files if ET.parse(f).getroot().findtext("
                                             "'Description').startswith('Tabella ')))\n"),
                              {samples.folder.Path()}),
              QStringLiteral("7"));
}

// A field deleted under auto-apply leaves its table's file at once; the copy kept for a revert is
// that field with its Id, and the revert writes it back.
TEST(VtPermaSelectorDictionary, ADeletedFieldLeavesItsTablesFileAndARevertWritesItBack)
{
    explorertest::TSampleDictionary samples;
    TPermaHolder<TDictTable> table = samples.Retrieve<TDictTable>(QStringLiteral("TProduct"));
    ASSERT_TRUE(table);
    // Prints the Ids of TProduct's DictFields in stored order, separated by spaces. The [name]
    // unpacking makes python fail unless exactly one file matches.
    const auto storedIds = [&] {
        return test::RunPython(
            QStringLiteral("import sys, glob, xml.etree.ElementTree as ET\n"
                           "[name] = glob.glob(sys.argv[1] + '/XMLClasses/TDictTable.TProduct.*.xml')\n"
                           "fields = ET.parse(name).getroot().find('DictFields')\n"
                           "print(' '.join(f.findtext('Id') for f in fields))\n"),
            {samples.folder.Path()});
    };
    const QString before = storedIds();
    TPermaExposer ds;
    ds.SetMode(amContent);
    ds.SetContainerName(QStringLiteral("DictFields"));
    ds.SetSubject(table.Get());
    // A field of the table's own: an inherited one comes back with every store of the table.
    while (static_cast<TDictField*>(ds.CurrentObject())->GetFldInherited())
        ds.Next();
    const int place = ds.RecNo() - 1;
    const QString id = static_cast<TDictField*>(ds.CurrentObject())->Id();
    ASSERT_FALSE(id.isEmpty());
    ds.Delete();
    // The expected stored list is the earlier one with only this Id removed, the other Ids keeping
    // their order.
    QStringList left = before.split(u' ');
    ASSERT_TRUE(left.removeOne(id));
    EXPECT_EQ(storedIds(), left.join(u' '));
    ASSERT_NE(ds.ContentBuffer(), nullptr);
    // The content buffer holds one record buffer, the deleted one, and that buffer keeps the
    // object that Revert writes back.
    ASSERT_EQ(ds.ContentBuffer()->RecordBufferCount(), 1);
    TPermaObject* kept = ds.ContentBuffer()->RecordBuffers(0)->DeletedObjectInstance();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Id(), id);
    ds.Revert();
    EXPECT_EQ(storedIds(), before);
    EXPECT_EQ(table->GetDictFields(place)->Id(), id);
}

// A selector of modules drives a selector of tables through a parameter named like its "Id".
TEST(VtPermaSelectorDictionary, AGeneratedDictionarysModulesDriveTheirTables)
{
    permatest::TKeptClassModel keptModel;
    explorertest::StartSamples();
    test::TempFolder folder;
    test::DictionaryShape shape;
    shape.Classes = 40;
    shape.Fields = 4;
    shape.Modules = 4;
    shape.Views = shape.Procedures = shape.Scripts = 0;
    const test::GeneratedDictionary generated = test::GenerateDictionary(folder.Path(), shape);
    test::Override<QString> dictionaryDir{WexgGlobal::DictionaryDir,
                                          [](const QString& s) { WexgGlobal::DictionaryDir() = s; }};
    TDictionaryFolder dictionary;
    dictionary.Open(folder.Path());

    TVtPermaSelector modules;
    Prepare(modules, dictionary.Connector(), "TDictModule");
    modules.SetOrderByClause(QStringLiteral("Id"));
    TDataSource source;
    source.SetDataSet(&modules);
    TVtPermaSelector tables;
    Prepare(tables, dictionary.Connector(), "TDictTable");
    // The :Id parameter takes its value from the master's "Id" field through the data source, and
    // the tables come ordered by TabLgName.
    tables.SetAutoCommand(QStringLiteral("ModuleName = :Id"), QStringLiteral("TabLgName"), {});
    tables.SetDataSource(&source);
    modules.Open();
    tables.Open();
    QStringList listed;
    int moduleCount = 0;
    for (modules.First(); !modules.Eof(); modules.Next()) {
        ++moduleCount;
        const QString module = modules.FieldByName(QStringLiteral("Id"))->AsString();
        SCOPED_TRACE(module.toStdString());
        EXPECT_TRUE(tables.Active());
        EXPECT_EQ(tables.Params()->ParamByName(QStringLiteral("Id"))->Value().toString(), module);
        const QStringList names = Values(tables, "TabLgName");
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
        // Values walks the detail again from First, so the earlier walk to Eof does not hide rows
        // here.
        for (const QString& moduleName : Values(tables, "ModuleName"))
            EXPECT_EQ(moduleName, module);
        listed += names;
    }
    EXPECT_EQ(moduleCount, 4);
    // Every table of the dictionary is listed under exactly one module.
    QStringList expected = generated.TableIds;
    // Both lists are sorted, so order does not matter in the comparison, but a table listed twice
    // or missed makes the lists differ.
    listed.sort();
    expected.sort();
    EXPECT_EQ(listed, expected);
}

}  // namespace
}  // namespace corvix
