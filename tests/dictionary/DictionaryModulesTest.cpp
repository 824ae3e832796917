// Modules: the class lists follow their members' stores, renames, moves and deletes, a module's
// repository folder holds its members' files, the storage lookup answers as a query over the
// module files would, and a table file of another dictionary is imported.
#include "DictionaryFolder.h"
#include "DictionaryGenerator.h"
#include "DictionaryTestRepository.h"
#include "Files.h"
#include "MDictionaryDefs.h"
#include "PermaQuery.h"
#include "TestUtils.h"
#include "VtMultiLanguage.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace corvix::test {
namespace {

using dicttest::TDictRepository;

// The accessor asks the connector's modules where a member's file lies, as the program's does.
void RedirectByModules(TVtXMLFilesAccessor& accessor, TPermaXMLConnector& connector)
{
    accessor.XMLStorageInfo = [&connector](const QString& className, const QString& id, QString& storageName) {
        GetModuleStorageName(&connector, className, id, storageName);
    };
}

// A connector of its own over a folder: what another session finds on disk.
struct TFreshConnector {
    explicit TFreshConnector(const QString& root, bool redirect = false)
    {
        accessor.SetRootFolder(root);
        connector.SetConnection(&accessor);
        if (redirect)
            RedirectByModules(accessor, connector);
        connector.Connect();
    }
    template <class T>
    TPermaHolder<T> Retrieve(const QString& id)
    {
        return TPermaHolder<T>(
            static_cast<T*>(PermaObjectInfo(&T::staticMetaObject).Retrieve(id, false, false, &connector, nullptr)));
    }

    TVtXMLFilesAccessor accessor;
    TPermaXMLConnector connector;
};

// The pairs the module's file lists ("TDictTable.TCustomer"), read by a fresh connector.
QStringList Listed(const QString& root, const QString& moduleId)
{
    TFreshConnector fresh(root);
    TPermaHolder<TDictModule> module = fresh.Retrieve<TDictModule>(moduleId);
    QStringList pairs;
    for (int i = 0; module && i < module->DictClassListCount(); ++i)
        pairs << module->GetDictClassList(i)->GetDescription() + u'.' + module->GetDictClassList(i)->Id();
    return pairs;
}

// Where below the root a file of that name lies, with "/" separators.
QStringList Where(const QString& root, const QString& fileName)
{
    QStringList found;
    for (QDirIterator it(root, {fileName}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        found << QDir(root).relativeFilePath(it.next());
    found.sort();
    return found;
}

// The storage name as the plain walk over the module files gives it: the first module in query
// order that lists the pair prefixes its usable path.
QString QueriedStorageName(const QString& root, const QString& className, const QString& id, QString storageName)
{
    TFreshConnector fresh(root);
    std::unique_ptr<TPermaQuery> query = fresh.connector.CreateQuery();
    query->SetCommand(QStringLiteral("SELECT * FROM TDictModule"));
    query->Open();
    const bool redirected = className == QLatin1String("TDictTable") || className == QLatin1String("TDictView") ||
                            className == QLatin1String("TDictStoredProc");
    for (int i = 0; redirected && i < query->ObjectCount(); ++i) {
        auto* module = CheckedCast<TDictModule>(query->Objects(i));
        if (module->GetDictClassIdentifierFromList(className, id)) {
            if (TDictModule::IsValidRepositoryPath(module->GetRepositoryPath()))
                storageName = module->GetRepositoryPath() + storageName;
            break;
        }
    }
    query->Close();
    return storageName;
}

// The sample dictionary folder, copied whole.
void CopySamples(const TempFolder& copy)
{
    const QDir samples(QDir("../../samples").absolutePath());
    for (QDirIterator it(samples.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        copy.Write(samples.relativeFilePath(path), ReadFileBytes(path));
    }
}

TPermaHolder<TDictModule> NewModule(TDictRepository& repo, const QString& name, const QString& path = {})
{
    TPermaHolder<TDictModule> module = repo.New<TDictModule>();
    module->SetModName(name);
    module->SetSourcePath(QStringLiteral("..\\src\\"));
    module->SetChildUnitPrefix(QStringLiteral("M"));
    module->SetRepositoryPath(path);
    module->Store(caFail);
    return module;
}

template <class T>
TPermaHolder<T> NewMember(TDictRepository& repo, const QString& name, const QString& module,
                          void (T::*setName)(const QString&))
{
    TPermaHolder<T> member = repo.New<T>();
    (member.Get()->*setName)(name);
    member->SetModuleName(module);
    member->Store(caFail);
    return member;
}

TPermaHolder<TDictTable> NewTable(TDictRepository& repo, const QString& name, const QString& module)
{
    TPermaHolder<TDictTable> table = repo.NewTable(name, false);
    table->SetModuleName(module);
    table->Store(caFail);
    return table;
}

// A repository whose accessor asks its modules.
struct TModuleRepository : TDictRepository {
    TModuleRepository() { RedirectByModules(accessor, connector); }
    QString Root() const { return folder.Path(); }
    QByteArray ModuleFile(const QString& id) const
    {
        return ReadFileBytes(folder.File("XMLModules/TDictModule." + id + ".1.xml"));
    }
};

class DictionaryModulesTest : public dicttest::DictionaryTest {
protected:
    QString Root() const { return repo.Root(); }

    TModuleRepository repo;
};

// A path as the file system shows it.
QString Folder(const char* path)
{
    return QString::fromUtf8(path).replace(u'\\', u'/');
}

TEST_F(DictionaryModulesTest, ListsAndFilesFollowStoresRenamesMovesAndDeletes)
{
    struct Case {
        const char* sales;
        const char* stock;
    };
    for (const Case c : {Case{"", ""}, Case{"Sales\\", ""}, Case{"", "Stock/"}, Case{"Sales\\", "Stock\\Files\\"}}) {
        SCOPED_TRACE(std::string(c.sales) + " " + c.stock);
        TModuleRepository repo;
        const QString root = repo.Root();
        NewModule(repo, "Sales", c.sales);
        NewModule(repo, "Stock", c.stock);
        const QString sales = Folder(c.sales), stock = Folder(c.stock);

        // Stored first without a module, in the common folder.
        TPermaHolder<TDictTable> table = repo.NewTable("TCustomer");
        table->SetModuleName("Sales");
        table->Store(caFail);
        EXPECT_EQ(Listed(root, "SALES"), QStringList{"TDictTable.TCustomer"});
        EXPECT_EQ(Where(root, "*TCustomer*"), QStringList{sales + "XMLClasses/TDictTable.TCustomer.1.xml"});
        // Stored again unchanged, the module's file stays as it is.
        const QByteArray module = repo.ModuleFile("SALES");
        table->SetIsChanged(true);
        table->Store(caFail);
        EXPECT_EQ(repo.ModuleFile("SALES"), module);

        // The view follows the module's path; the script and the module file stay in common folders.
        NewMember<TDictView>(repo, "VSales", "SALES", &TDictView::SetViLgName);
        NewMember<TDictScript>(repo, "ScSales", "SALES", &TDictScript::SetScLgName);
        EXPECT_EQ(Where(root, "TDictView.*") + Where(root, "TDictScript.*"),
                  QStringList({sales + "XMLViews/TDictView.VSales.1.xml", "XMLScripts/TDictScript.ScSales.1.xml"}));
        EXPECT_EQ(Where(root, "TDictModule.*"),
                  QStringList({"XMLModules/TDictModule.SALES.1.xml", "XMLModules/TDictModule.STOCK.1.xml"}));

        table->SetTabLgName("TClient");
        table->Store(caFail);
        EXPECT_EQ(Listed(root, "SALES"),
                  QStringList({"TDictView.VSales", "TDictScript.ScSales", "TDictTable.TClient"}));
        EXPECT_EQ(Where(root, "*TCustomer*"), QStringList());
        EXPECT_EQ(Where(root, "*TClient*"), QStringList{sales + "XMLClasses/TDictTable.TClient.1.xml"});

        // Another module under the same Id: the pair and the file move.
        table->SetModuleName("Stock");
        table->Store(caFail);
        EXPECT_EQ(Listed(root, "SALES"), QStringList({"TDictView.VSales", "TDictScript.ScSales"}));
        EXPECT_EQ(Listed(root, "STOCK"), QStringList{"TDictTable.TClient"});
        EXPECT_EQ(Where(root, "*TClient*"), QStringList{stock + "XMLClasses/TDictTable.TClient.1.xml"});
        {
            TFreshConnector other(root, true);
            TPermaHolder<TDictTable> read = other.Retrieve<TDictTable>("TClient");
            ASSERT_TRUE(read);
            EXPECT_EQ(read->GetModuleName(), "STOCK");
        }

        table->Dispose(caFail);
        EXPECT_EQ(Listed(root, "STOCK"), QStringList());
        EXPECT_EQ(Where(root, "*TClient*"), QStringList());
        EXPECT_EQ(Listed(root, "SALES"), QStringList({"TDictView.VSales", "TDictScript.ScSales"}));
    }
}

TEST_F(DictionaryModulesTest, ANewModuleHasItsDefaultsAndAReadOneKeepsItsOwn)
{
    TPermaHolder<TDictModule> module = repo.New<TDictModule>();
    EXPECT_EQ(module->GetSourcePath(), "..\\src\\");
    EXPECT_EQ(module->GetChildUnitPrefix(), "M");
    EXPECT_EQ(module->GetRepositoryPath(), "");
    module->SetModName("Sales");
    module->Store(caFail);
    const QByteArray file = repo.ModuleFile("SALES");
    EXPECT_TRUE(file.contains("<SourcePath>..\\src\\</SourcePath>")) << file.toStdString();
    EXPECT_TRUE(file.contains("<ChildUnitPrefix>M</ChildUnitPrefix>")) << file.toStdString();

    // Values of a stored module are not reset when it is read again.
    module->SetSourcePath("gen\\");
    module->SetChildUnitPrefix("Q");
    module->Store(caFail);
    TFreshConnector fresh(Root());
    TPermaHolder<TDictModule> read = fresh.Retrieve<TDictModule>("SALES");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetSourcePath(), "gen\\");
    EXPECT_EQ(read->GetChildUnitPrefix(), "Q");
}

TEST_F(DictionaryModulesTest, AMissingModuleRefusesTheStoreAndTheDelete)
{
    TPermaHolder<TDictTable> table = repo.NewTable("TCustomer", false);
    table->SetModuleName("NoSuch");
    EXPECT_EQ(ErrorOf([&] { table->Store(caFail); }),
              "EDictionaryError: Error: module \"NOSUCH\" doesn't exists in module list of this dictionary");
    EXPECT_EQ(Where(Root(), "*TCustomer*"), QStringList());

    // The module's file removed by hand: its member cannot be deleted.
    NewModule(repo, "Gone");
    table->SetModuleName("Gone");
    table->Store(caFail);
    ASSERT_TRUE(QFile::remove(repo.folder.File("XMLModules/TDictModule.GONE.1.xml")));
    TFreshConnector fresh(Root(), true);
    TPermaHolder<TDictTable> read = fresh.Retrieve<TDictTable>("TCustomer");
    ASSERT_TRUE(read);
    EXPECT_EQ(ErrorOf([&] { read->Dispose(caFail); }),
              "EDictionaryError: Error: module \"GONE\" doesn't exists in module list of this dictionary");
    EXPECT_EQ(Where(Root(), "*TCustomer*"), QStringList{"XMLClasses/TDictTable.TCustomer.1.xml"});
}

// A module goes only when nothing is left in it, whoever deletes it: the refusal names what still
// belongs to it, and nothing is deleted.
TEST_F(DictionaryModulesTest, AModuleWithMembersIsNotDeleted)
{
    TPermaHolder<TDictModule> module = NewModule(repo, "Sales", "Sales\\");
    TPermaHolder<TDictTable> table = NewTable(repo, "TCustomer", "Sales");
    TPermaHolder<TDictView> view = NewMember(repo, "VSales", "Sales", &TDictView::SetViLgName);
    TPermaHolder<TDictScript> script = NewMember(repo, "SSales", "Sales", &TDictScript::SetScLgName);
    const QStringList files = Where(Root(), "*.xml");
    EXPECT_EQ(ErrorOf([&] { module->Dispose(caFail); }),
              "EDictionaryError: Module \"Sales\" cannot be deleted: it still holds TCustomer, VSales, SSales");
    EXPECT_EQ(Where(Root(), "*.xml"), files);
    EXPECT_EQ(Listed(Root(), "SALES"), QStringList({"TDictTable.TCustomer", "TDictView.VSales", "TDictScript.SSales"}));

    table->Dispose(caFail);
    view->Dispose(caFail);
    script->Dispose(caFail);
    module->Dispose(caFail);
    EXPECT_EQ(Where(Root(), "TDictModule.*"), QStringList());
}

// The lists change only once the member's file is written or gone.
TEST_F(DictionaryModulesTest, AFailedWriteOrDeleteUnderTheModuleFolderLeavesTheLists)
{
    NewModule(repo, "Sales", "Sales\\");
    // A folder stands where the file would be written.
    QDir().mkpath(repo.folder.File("Sales/XMLClasses/TDictTable.TBlocked.1.xml/x"));
    TPermaHolder<TDictTable> blocked = repo.NewTable("TBlocked", false);
    blocked->SetModuleName("Sales");
    // The refusal names the file with one kind of separator, and says it in the interface's
    // language (but for the system's own reason).
    test::Override<TAppLanguage> language{GetCurrentLanguage, SetCurrentLanguage};
    const QString file = repo.folder.File("Sales/XMLClasses/TDictTable.TBlocked.1.xml");
    for (const auto& [interface, storing] :
         {std::pair{mlItalian, "Errore durante la memorizzazione dell'oggetto TDictTable('TBlocked'): \""},
          std::pair{mlEnglish, "Error storing the object TDictTable('TBlocked'): \""}}) {
        SetCurrentLanguage(interface);
        const QString refused = ErrorOf([&] { blocked->Store(caFail); });
        EXPECT_TRUE(refused.contains(QString::fromUtf8(storing))) << refused.toStdString();
        EXPECT_TRUE(refused.contains(file)) << refused.toStdString();
        EXPECT_FALSE(refused.contains(u'\\')) << refused.toStdString();
    }
    EXPECT_EQ(Listed(Root(), "SALES"), QStringList());
    QString storage = QStringLiteral("XMLClasses");
    GetModuleStorageName(&repo.connector, "TDictTable", "TBlocked", storage);
    EXPECT_EQ(storage, "XMLClasses");

    TPermaHolder<TDictTable> table = NewTable(repo, "TCustomer", "Sales");
    // Another session removed the file: the delete finds nothing to remove and is refused.
    ASSERT_TRUE(QFile::remove(repo.folder.File("Sales/XMLClasses/TDictTable.TCustomer.1.xml")));
    EXPECT_NE(ErrorOf([&] { table->Dispose(caFail); }), "no error");
    EXPECT_EQ(Listed(Root(), "SALES"), QStringList{"TDictTable.TCustomer"});
    EXPECT_TRUE(table->IsPersistent());
}

TEST_F(DictionaryModulesTest, TheStorageLookupAnswersAsTheQueryOverTheModules)
{
    NewModule(repo, "A", "A\\");
    NewModule(repo, "B");
    TPermaHolder<TDictModule> c = NewModule(repo, "C", "C\\");
    const QStringList ids = {"TOne", "TTwo", "TThree", "TFour"};
    for (int i = 0; i < ids.size(); ++i) {
        NewTable(repo, ids[i], QString(QChar(u'A' + i % 3)));
    }
    NewMember<TDictView>(repo, "V1", "C", &TDictView::SetViLgName);
    NewMember<TDictStoredProc>(repo, "P1", "A", &TDictStoredProc::SetSpLgName);
    NewMember<TDictScript>(repo, "S1", "A", &TDictScript::SetScLgName);

    const auto expectSame = [&](const char* step) {
        SCOPED_TRACE(step);
        const QList<QPair<QString, QString>> probes = {
            {"TDictTable", "TOne"},  {"TDictTable", "tone"},  {"TDictTable", "TTwo"}, {"TDictTable", "TThree"},
            {"TDictTable", "TFour"}, {"TDictTable", "TNine"}, {"TDictView", "V1"},    {"TDictStoredProc", "P1"},
            {"TDictScript", "S1"},   {"tdicttable", "TONE"},  {"TDictModule", "A"}};
        for (const auto& [className, id] : probes) {
            QString storage = QStringLiteral("XMLClasses");
            GetModuleStorageName(&repo.connector, className, id, storage);
            EXPECT_EQ(storage, QueriedStorageName(Root(), className, id, QStringLiteral("XMLClasses")))
                << className.toStdString() << " " << id.toStdString();
        }
    };
    expectSame("stored");
    {
        QString storage = QStringLiteral("XMLClasses");
        GetModuleStorageName(&repo.connector, "TDictTable", "tone", storage);
        EXPECT_EQ(storage, "A\\XMLClasses");
    }

    TPermaHolder<TDictModule> a = repo.Retrieve<TDictModule>("A");
    a->SetRepositoryPath("A2\\");
    a->Store(caFail);
    expectSame("a path changed");
    // A module goes once its members have: one that still lists another module's member.
    repo.Retrieve<TDictTable>("TThree")->Dispose(caFail);
    repo.Retrieve<TDictView>("V1")->Dispose(caFail);
    c->AddDictClassToList("TDictTable", "TTwo");
    expectSame("a pair listed by two modules");
    c->Dispose(caFail);
    expectSame("a module deleted");
    // A pair listed twice, as files of other tools may have it: the first module in query order.
    TPermaHolder<TDictModule> b = repo.Retrieve<TDictModule>("B");
    b->AddDictClassToList("TDictTable", "TOne");
    expectSame("a pair listed twice");
    NewModule(repo, "Aa", "Aa\\")->AddDictClassToList("TDictTable", "TTwo");
    expectSame("a module before the one listing it");
}

TEST_F(DictionaryModulesTest, RepositoryPathsAreRelativeAndUsedAsWritten)
{
    for (const char* path : {"\\Abs\\", "/abs/", "C:\\Data\\", "..\\Up\\", "Sales\\..\\..\\Up\\"}) {
        TPermaHolder<TDictModule> module = repo.New<TDictModule>();
        module->SetModName("Bad");
        module->SetSourcePath("..\\src\\");
        module->SetChildUnitPrefix("M");
        module->SetRepositoryPath(path);
        EXPECT_EQ(ErrorOf([&] { module->Store(caFail); }),
                  "EDictionaryError: Error: the repository path \"" + QString::fromUtf8(path) +
                      "\" of module \"Bad\" must be relative to the dictionary folder, without \"..\"");
    }
    EXPECT_EQ(Where(Root(), "TDictModule.*"), QStringList());
    EXPECT_EQ(repo.accessor.ClassFolderList(), QStringList());

    // Without a final separator the path is a prefix of the folder name.
    NewModule(repo, "Sales", "Sales");
    TPermaHolder<TDictTable> table = NewTable(repo, "TCustomer", "Sales");
    EXPECT_EQ(Where(Root(), "*TCustomer*"), QStringList{"SalesXMLClasses/TDictTable.TCustomer.1.xml"});
    NewModule(repo, "Deep", "Parts\\Deep\\");
    EXPECT_EQ(repo.accessor.ClassFolderList(), QStringList({"Sales", "Parts/Deep/"}));
    // The queries list the file where it lies.
    EXPECT_EQ(TDictTable::GetTablesCount(&repo.connector), 1);
}

// A module file with an unusable path opens: the path is neither registered nor used, and the
// opening names the module.
TEST_F(DictionaryModulesTest, AnUnusablePathReadFromAFileIsIgnoredAndReported)
{
    repo.folder.Write("Corvix.ini", DictSettingsFileText());
    DictObject module = DictModule("Outside");
    module.Set("RepositoryPath", "..\\Elsewhere\\");
    AddModuleMember(module, "TDictTable", "TOut");
    WriteDictObject(Root(), module);
    WriteDictObject(Root(), DictTable("TOut", QString(), "Outside", 1));

    TDictionaryFolder folder;
    folder.Open(Root());
    EXPECT_EQ(folder.Warnings(),
              QStringList{"Error: the repository path \"..\\Elsewhere\\\" of module \"Outside\" must be relative to "
                          "the dictionary folder, without \"..\""});
    EXPECT_EQ(folder.Accessor()->ClassFolderList(), QStringList());
    EXPECT_EQ(folder.CountsByClass().at(4), (QPair<QString, int>("TDictTable", 1)));
    QString storage = QStringLiteral("XMLClasses");
    GetModuleStorageName(folder.Connector(), "TDictTable", "TOut", storage);
    EXPECT_EQ(storage, "XMLClasses");
}

TEST_F(DictionaryModulesTest, ClassListsCompareWithoutCaseAndDropWhatIsGone)
{
    TPermaHolder<TDictModule> module = NewModule(repo, "Sales");
    EXPECT_EQ(module->Id(), "SALES");
    EXPECT_EQ(module->GetModName(), "Sales");
    NewMember<TDictView>(repo, "VKept", "Sales", &TDictView::SetViLgName);
    module->AddDictClassToList("TDictTable", "TCustomer");
    module->AddDictClassToList("tdicttable", "TCUSTOMER");
    module->AddDictClassToList("TDictView", "VGone");
    module->AddDictClassToList("TNoSuchClass", "VKept");
    EXPECT_EQ(Listed(Root(), "SALES"),
              QStringList({"TDictView.VKept", "TDictTable.TCustomer", "TDictView.VGone", "TNoSuchClass.VKept"}));
    TDictObjectIdentifier* found = module->GetDictClassIdentifierFromList("tdicttable", "TCUSTOMER");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Caption(), "TDictTable TCustomer");
    EXPECT_FALSE(module->GetDictClassIdentifierFromList("TDictView", "TCustomer"));

    // Neither TCustomer nor VGone is stored; no class TNoSuchClass exists.
    const QByteArray file = repo.ModuleFile("SALES");
    EXPECT_TRUE(module->ValidateDictClassList());
    EXPECT_EQ(module->DictClassListCount(), 1);
    EXPECT_EQ(module->GetDictClassList(0)->Id(), "VKept");
    EXPECT_EQ(repo.ModuleFile("SALES"), file);
    EXPECT_FALSE(module->ValidateDictClassList());

    // The routines store the module; an empty Id or module does nothing.
    RemoveDictClassFromModule(&repo.connector, "tdictview", "vkept", "sales");
    AddDictClassToModule(&repo.connector, "TDictView", "", "SALES");
    AddDictClassToModule(&repo.connector, "TDictView", "VKept", "");
    EXPECT_EQ(Listed(Root(), "SALES"), QStringList());
    EXPECT_EQ(ErrorOf([&] { AddDictClassToModule(&repo.connector, "TDictView", "VKept", "NOSUCH"); }),
              "EDictionaryError: Error: module \"NOSUCH\" doesn't exists in module list of this dictionary");
}

TEST_F(DictionaryModulesTest, ImportStoresATableFileOnlyWhenItsNamesAreFree)
{
    NewModule(repo, "Sales", "Sales\\");
    NewMember<TDictView>(repo, "VTaken", "Sales", &TDictView::SetViLgName);
    TempFolder source;
    const auto exported = [&](const QString& className, const QString& indexName) {
        TDictRepository other;
        TPermaHolder<TDictTable> table = other.NewTable(className, false);
        other.AddPart<TDictIndex>(table.Get(), &TDictTable::AddDictIndex)->SetKeyLgName(indexName);
        const QString file = source.File(className + indexName + ".xml");
        table->SaveToFileXML_UTF8(file);
        return file;
    };
    const QStringList before = Where(Root(), "*");

    // A name of the file that the dictionary uses, and a class name unfit: nothing is written.
    EXPECT_TRUE(ErrorOf([&] {
                    ImportDictTableFromXMLFile(exported("TImported", "VTaken"), "Sales", &repo.connector);
                }).startsWith("EPermaError: "));
    QByteArray text = ReadFileBytes(exported("TImported", "TImported1"));
    text.replace("TImported", "XImported");
    source.Write("bad.xml", text);
    EXPECT_TRUE(ErrorOf([&] {
                    ImportDictTableFromXMLFile(source.File("bad.xml"), "Sales", &repo.connector);
                }).startsWith("EDictionaryError: "));
    EXPECT_EQ(Where(Root(), "*"), before);

    EXPECT_TRUE(ImportDictTableFromXMLFile(exported("TImported", "TImported1"), "sales", &repo.connector));
    EXPECT_EQ(Where(Root(), "*TImported*"), QStringList{"Sales/XMLClasses/TDictTable.TImported.1.xml"});
    EXPECT_EQ(Listed(Root(), "SALES"), QStringList({"TDictView.VTaken", "TDictTable.TImported"}));
    const QByteArray stored = ReadFileBytes(repo.folder.File("Sales/XMLClasses/TDictTable.TImported.1.xml"));
    EXPECT_TRUE(stored.contains("<ModuleName>SALES</ModuleName>"));

    // The table exists now: false, nothing written.
    EXPECT_FALSE(ImportDictTableFromXMLFile(exported("TImported", "TOther1"), "Sales", &repo.connector));
    EXPECT_EQ(ReadFileBytes(repo.folder.File("Sales/XMLClasses/TDictTable.TImported.1.xml")), stored);
}

// Generated folders and the sample keep their members in their modules' folders and open.
TEST_F(DictionaryModulesTest, FoldersWithRedirectingModulesOpen)
{
    DictionaryShape shape;
    shape.Classes = 40;
    shape.Fields = 6;
    shape.Modules = 4;
    shape.RedirectingModules = 2;
    shape.Views = 8;
    shape.Procedures = 4;
    shape.Scripts = 4;
    const GeneratedDictionary generated = GenerateDictionary(Root(), shape);
    EXPECT_EQ(Where(Root(), "TDictTable.TClass0004.1.xml"),
              QStringList{"Module01/XMLClasses/TDictTable.TClass0004.1.xml"});
    EXPECT_EQ(Where(Root(), "TDictScript.Script001.1.xml"), QStringList{"XMLScripts/TDictScript.Script001.1.xml"});
    TDictionaryFolder folder;
    folder.Open(Root());
    EXPECT_EQ(
        folder.CountsByClass().mid(4),
        (QList<QPair<QString, int>>{{"TDictTable", 40}, {"TDictStoredProc", 4}, {"TDictView", 8}, {"TDictScript", 4}}));
    for (const QString& id : generated.TableIds) {
        QString storage = QStringLiteral("XMLClasses");
        GetModuleStorageName(folder.Connector(), "TDictTable", id, storage);
        EXPECT_EQ(storage, QueriedStorageName(Root(), "TDictTable", id, QStringLiteral("XMLClasses")));
    }
    EXPECT_TRUE(folder.Warnings().isEmpty());

    // Another program gives a table to a module with a folder of its own: the reopening follows.
    folder.Close();
    DictObject extra = DictModule("Extra");
    extra.Set("RepositoryPath", "Extra\\");
    AddModuleMember(extra, "TDictTable", "TClass0003");
    WriteDictObject(Root(), extra);
    QDir().mkpath(repo.folder.File("Extra/XMLClasses"));
    ASSERT_TRUE(QFile::rename(repo.folder.File("XMLClasses/TDictTable.TClass0003.1.xml"),
                              repo.folder.File("Extra/XMLClasses/TDictTable.TClass0003.1.xml")));
    folder.Open(Root());
    EXPECT_EQ(folder.CountsByClass().at(4), (QPair<QString, int>("TDictTable", 40)));
    QString moved = QStringLiteral("XMLClasses");
    GetModuleStorageName(folder.Connector(), "TDictTable", "TClass0003", moved);
    EXPECT_EQ(moved, "Extra\\XMLClasses");

    TempFolder copy;
    CopySamples(copy);
    TDictionaryFolder sample;
    sample.Open(copy.Path());
    QString storage = QStringLiteral("XMLClasses");
    GetModuleStorageName(sample.Connector(), "TDictTable", "TCustomer", storage);
    EXPECT_EQ(storage, "Sales\\XMLClasses");
    EXPECT_EQ(sample.Accessor()->ClassFolderList(), QStringList{"Sales/"});
}

// The sample is laid out as a project whose units can be generated: its modules use each other's
// classes one way only, and a class derived from another dictionary class lives in a module above
// its parent's (whose child unit declares the parent it derives from), never beside it.
class SampleDictionaryTest : public dicttest::DictionaryTest {};

TEST_F(SampleDictionaryTest, ModulesDependOneWay)
{
    TempFolder copy;
    CopySamples(copy);
    TDictionaryFolder sample;
    sample.Open(copy.Path());
    QHash<QString, QString> moduleOf;    // table -> module
    QHash<QString, QStringList> listed;  // module -> its listed tables
    QList<TDictTable*> tables;
    for (int i = 0; i < sample.Objects()->Count(); ++i) {
        if (auto* table = dynamic_cast<TDictTable*>(sample.Objects()->Items(i))) {
            moduleOf.insert(table->GetTabLgName(), table->GetModuleName());
            tables << table;
        } else if (auto* module = dynamic_cast<TDictModule*>(sample.Objects()->Items(i))) {
            for (int k = 0; k < module->DictClassListCount(); ++k)
                if (module->GetDictClassList(k)->GetDescription() == u"TDictTable")
                    listed[module->Id()] << module->GetDictClassList(k)->Id();
        }
    }
    ASSERT_EQ(tables.size(), 13);
    QMultiHash<QString, QString> uses;  // module -> module it takes classes from
    for (TDictTable* table : tables) {
        const QString module = table->GetModuleName();
        EXPECT_TRUE(listed.value(module).contains(table->GetTabLgName())) << table->GetTabLgName().toStdString();
        QStringList used;
        for (int k = 0; k < table->DictFieldCount(); ++k)
            used << table->GetDictFields(k)->GetFldLkClass();
        const QString parent = table->GetParentClassName();
        if (moduleOf.contains(parent) && !IsFrameworkBaseClass(parent)) {
            EXPECT_NE(moduleOf.value(parent), module) << table->GetTabLgName().toStdString() << " beside its parent";
            used << parent;
        }
        for (const QString& name : used)
            if (moduleOf.contains(name) && moduleOf.value(name) != module &&
                !uses.contains(module, moduleOf.value(name)))
                uses.insert(module, moduleOf.value(name));
    }
    // No module reaches itself through the modules it uses.
    for (const QString& start : listed.keys()) {
        QStringList reached = uses.values(start);
        for (int i = 0; i < reached.size(); ++i)
            for (const QString& next : uses.values(reached[i]))
                if (!reached.contains(next))
                    reached << next;
        EXPECT_FALSE(reached.contains(start))
            << start.toStdString() << " uses itself through " << reached.join(u',').toStdString();
    }
    EXPECT_EQ(uses.values("SALES"), QStringList{"STOCK"});
    EXPECT_EQ(uses.values("SERVICES"), QStringList{"STOCK"});
    EXPECT_EQ(uses.values("STOCK"), QStringList());
}

}  // namespace
}  // namespace corvix::test
