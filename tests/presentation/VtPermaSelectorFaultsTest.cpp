// Stores of the sample dictionary under faults, each judged outside the writing process (python's
// XML parser, a fresh open in a child process): a child killed in the middle of StoreAllObjects,
// a failed store with a moved table, a full disk, two programs adding to one module.
#include "VtPermaSelector.h"

#include "ExplorerSamples.h"
#include "FolderBytes.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QScopedValueRollback>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include <sys/mount.h>

namespace corvix {
namespace {

// The child's part, told by the environment: the step, the dictionary folder and the step's
// argument (for "store" where it is killed: the Nth journalled change, or "commit", as the
// journal is about to go; for "add" the table's name).
constexpr char StepVariable[] = "CORVIX_TEST_CHILD_STEP";
constexpr char FolderVariable[] = "CORVIX_TEST_CHILD_FOLDER";
constexpr char ArgumentVariable[] = "CORVIX_TEST_CHILD_ARGUMENT";

struct TChildRun {
    QProcess::ExitStatus Status = QProcess::NormalExit;
    QString Output;
    QString Log;
};

TChildRun RunChild(const QString& step, const QString& folder, const QString& argument = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(StepVariable), step);
    environment.insert(QString::fromLatin1(FolderVariable), folder);
    environment.insert(QString::fromLatin1(ArgumentVariable), argument);
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=VtPermaSelectorFaultsChild.DISABLED_Step"),
                   QStringLiteral("--gtest_also_run_disabled_tests")});
    process.waitForFinished(120000);
    return {process.exitStatus(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Each table file's place, table name and description, and each module's members, as python's
// XML parser reads them (a file it cannot parse fails the run).
QString ParsedByPython(const QString& root)
{
    return test::RunPython(
        QStringLiteral("import sys, glob, os, xml.etree.ElementTree as ET\n"
                       "root = sys.argv[1]\n"
                       "for f in sorted(glob.glob(root + '/**/*.xml', recursive=True)):\n"
                       "    r = ET.parse(f).getroot()\n"
                       "    name = os.path.relpath(f, root)\n"
                       "    if r.tag == 'TDictTable':\n"
                       "        print(name, r.findtext('TabLgName'), r.findtext('Description'))\n"
                       "    if r.tag == 'TDictModule':\n"
                       "        print(name, sorted(e.findtext('Id') for e in r.iter('TDictObjectIdentifier')))\n"),
        {root});
}

// A copy of the folder a snapshot holds.
void WriteSnapshot(const QMap<QString, QByteArray>& snapshot, const test::TempFolder& copy)
{
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it)
        if (it.value() == "<folder>")
            QDir().mkpath(copy.File(it.key().mid(1)));
        else
            copy.Write(it.key().mid(1), it.value());
}

TPermaHolder<TDictModule> NewModule(TPermaConnector* connector, const QString& name, const QString& path)
{
    TPermaHolder<TDictModule> module = dictionary::CreateNew<TDictModule>(connector);
    module->SetModName(name);
    module->SetSourcePath(QStringLiteral("..\\src\\"));
    module->SetChildUnitPrefix(QStringLiteral("M"));
    module->SetRepositoryPath(path);
    module->Store(caFail);
    return module;
}

TPermaHolder<TDictTable> NewTable(TPermaConnector* connector, const QString& name, const QString& module)
{
    TPermaHolder<TDictTable> table = dictionary::CreateNew<TDictTable>(connector);
    table->SetTabLgName(name);
    table->SetTabPhName(name.mid(1).toUpper());
    table->SetModuleName(module);
    table->Store(caFail);
    return table;
}

// The run the tests store: every table's description changed, TCategory renamed to TCategoria
// and TStock moved into NEWMOD, whose folder NewMod/ does not exist yet.
void EditTables(TVtPermaSelector& selector, TPermaConnector* connector, const QString& description)
{
    selector.SetGetDictionaryAttributes(false);
    selector.SetConnector(connector);
    selector.SetObjectClassName(QStringLiteral("TDictTable"));
    selector.SetOrderByClause(QStringLiteral("TabLgName"));
    selector.SetOptions(eoSyncEdit);
    selector.Open();
    for (selector.First(); !selector.Eof(); selector.Next()) {
        selector.Edit();
        selector.FieldByName(QStringLiteral("Description"))
            ->SetAsString(description.arg(selector.FieldByName(QStringLiteral("TabLgName"))->AsString()));
        if (selector.FieldByName(QStringLiteral("TabLgName"))->AsString() == u"TCategory")
            selector.FieldByName(QStringLiteral("TabLgName"))->SetAsString(QStringLiteral("TCategoria"));
        if (selector.FieldByName(QStringLiteral("TabLgName"))->AsString() == u"TStock")
            selector.FieldByName(QStringLiteral("ModuleName"))->SetAsString(QStringLiteral("NEWMOD"));
        selector.Post();
    }
}

// The steps a child runs, told by the environment; nothing when run on its own.
TEST(VtPermaSelectorFaultsChild, DISABLED_Step)
{
    const QString step = qEnvironmentVariable(StepVariable);
    const QString folder = qEnvironmentVariable(FolderVariable);
    if (step.isEmpty())
        GTEST_SKIP() << "run by the fault tests only";
    permatest::TKeptClassModel keptModel;
    explorertest::StartSamples();
    test::Override<QString> dictionaryDir{WexgGlobal::DictionaryDir,
                                          [](const QString& s) { WexgGlobal::DictionaryDir() = s; }};
    TDictionaryFolder dictionary;
    dictionary.Open(folder);
    if (step == u"open") {
        printf("opened\n");
        return;
    }
    const QString argument = qEnvironmentVariable(ArgumentVariable);
    if (step == u"add") {
        NewTable(dictionary.Connector(), argument, QStringLiteral("STOCK"));
        printf("added\n");
        return;
    }
    TVtPermaSelector selector;
    EditTables(selector, dictionary.Connector(), QStringLiteral("Tabella %1"));
    int changes = 0;
    QScopedValueRollback hook(TXMLFilesAccessor::BeforeJournalledChange);
    TXMLFilesAccessor::BeforeJournalledChange = [&](const QString& fileName) {
        ++changes;
        if (argument == QString::number(changes) || (argument == u"commit" && fileName.endsWith(u"Corvix.journal")))
            std::raise(SIGKILL);
    };
    selector.StoreAllObjects();
    printf("stored after %d changes\n", changes);
}

class VtPermaSelectorFaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        NewModule(samples.dictionary.Connector(), QStringLiteral("NewMod"), QStringLiteral("NewMod\\"));
        before = test::FolderBytes(Root());
        parsedBefore = ParsedByPython(Root());
    }
    QString Root() const { return samples.folder.Path(); }

    explorertest::TSampleDictionary samples;
    QMap<QString, QByteArray> before;
    QString parsedBefore;
};

// A child killed at any point of StoreAllObjects (a rename and a move into a new module folder
// among its changes) leaves a folder that the next open puts back to its state before the run,
// byte for byte, and says so in the log; a run that finishes leaves every change and no journal.
TEST_F(VtPermaSelectorFaultsTest, AStoreKilledAnywhereIsPutBackByTheNextOpen)
{
    for (const char* killAt : {"1", "2", "6", "15", "commit"}) {
        SCOPED_TRACE(killAt);
        test::TempFolder copy;
        WriteSnapshot(before, copy);
        const TChildRun store = RunChild(QStringLiteral("store"), copy.Path(), QString::fromLatin1(killAt));
        ASSERT_EQ(store.Status, QProcess::CrashExit) << store.Output.toStdString() << store.Log.toStdString();
        EXPECT_TRUE(QFile::exists(copy.File(QStringLiteral("Corvix.journal"))));

        const TChildRun open = RunChild(QStringLiteral("open"), copy.Path());
        EXPECT_TRUE(open.Output.contains(QStringLiteral("opened\n"))) << open.Log.toStdString();
        EXPECT_TRUE(open.Log.contains(QStringLiteral("è stata riportata allo stato precedente")))
            << open.Log.toStdString();
        EXPECT_EQ(test::FolderBytes(copy.Path()), before);
        EXPECT_EQ(ParsedByPython(copy.Path()), parsedBefore);
    }

    test::TempFolder copy;
    WriteSnapshot(before, copy);
    const TChildRun store = RunChild(QStringLiteral("store"), copy.Path());
    ASSERT_EQ(store.Status, QProcess::NormalExit);
    EXPECT_TRUE(store.Output.contains(QStringLiteral("stored after"))) << store.Log.toStdString();
    EXPECT_FALSE(QFile::exists(copy.File(QStringLiteral("Corvix.journal"))));
    const QString parsed = ParsedByPython(copy.Path());
    EXPECT_TRUE(parsed.contains(QStringLiteral("NewMod/XMLClasses/TDictTable.TStock.1.xml TStock Tabella TStock")))
        << parsed.toStdString();
    EXPECT_TRUE(parsed.contains(QStringLiteral("XMLClasses/TDictTable.TCategoria.1.xml TCategoria")));
    EXPECT_FALSE(parsed.contains(QStringLiteral("TDictTable.TCategory.1.xml")));
    EXPECT_FALSE(parsed.contains(QStringLiteral("\nXMLClasses/TDictTable.TStock.1.xml")));
    const TChildRun open = RunChild(QStringLiteral("open"), copy.Path());
    EXPECT_TRUE(open.Output.contains(QStringLiteral("opened\n")));
    EXPECT_FALSE(open.Log.contains(QStringLiteral("riportata")));
}

// A run that fails after the table moved into a module folder puts every file back, the moved
// table's old file too, and keeps every object changed: the run again stores them all.
TEST_F(VtPermaSelectorFaultsTest, AFailedStoreKeepsTheMovedTableAndTheRetryStoresEverything)
{
    TVtPermaSelector selector;
    EditTables(selector, samples.dictionary.Connector(), QStringLiteral("Tabella %1"));
    // The last table of the run is renamed where a folder stands in the way of its file.
    ASSERT_TRUE(selector.Locate(QStringLiteral("TabLgName"), QStringLiteral("TWarehouse"), {}));
    selector.Edit();
    selector.FieldByName(QStringLiteral("TabLgName"))->SetAsString(QStringLiteral("TZBlocked"));
    selector.Post();
    const QString blocker = samples.folder.File(QStringLiteral("XMLClasses/TDictTable.TZBlocked.1.xml"));
    ASSERT_TRUE(QDir().mkpath(blocker + QStringLiteral("/x")));
    const int changes = selector.ChangeCount();
    before = test::FolderBytes(Root());

    EXPECT_THROW(selector.StoreAllObjects(), Exception);
    EXPECT_EQ(test::FolderBytes(Root()), before);
    EXPECT_TRUE(QFile::exists(samples.folder.File(QStringLiteral("XMLClasses/TDictTable.TStock.1.xml"))));
    EXPECT_EQ(selector.ChangeCount(), changes);

    ASSERT_TRUE(QDir(blocker).removeRecursively());
    selector.StoreAllObjects();
    EXPECT_EQ(selector.ChangeCount(), 0);
    const QString parsed = ParsedByPython(Root());
    EXPECT_EQ(parsed.count(QStringLiteral(" Tabella ")), 13) << parsed.toStdString();
    EXPECT_TRUE(parsed.contains(QStringLiteral("NewMod/XMLClasses/TDictTable.TStock.1.xml TStock")));
    EXPECT_TRUE(parsed.contains(QStringLiteral("XMLModules/TDictModule.NEWMOD.1.xml ['TStock']")))
        << parsed.toStdString();
    EXPECT_TRUE(parsed.contains(QStringLiteral("XMLClasses/TDictTable.TZBlocked.1.xml TZBlocked")));
}

// A small file system, mounted for the test (as root) and removed with it.
class TSmallDisk {
public:
    explicit TSmallDisk(const char* size)
    {
        const QByteArray options = QByteArray("size=") + size;
        mounted_ =
            ::mount("tmpfs", QFile::encodeName(folder_.Path()).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~TSmallDisk()
    {
        if (mounted_)
            ::umount(QFile::encodeName(folder_.Path()).constData());
    }
    bool Mounted() const { return mounted_; }
    QString Path() const { return folder_.Path(); }

private:
    test::TempFolder folder_;
    bool mounted_ = false;
};

// With the disk full in the middle of a run the store fails naming the system's reason and a
// file, the first error raised (a failed rollback named beside it), and leaves every object
// changed; the same run with room again stores every table.
TEST(VtPermaSelectorFullDisk, ARunAfterAFullDiskStoresEveryTable)
{
    TSmallDisk disk("2m");
    if (!disk.Mounted())
        GTEST_SKIP() << "a small tmpfs cannot be mounted here: " << strerror(errno);
    permatest::TKeptClassModel keptModel;
    explorertest::StartSamples();
    const QDir samples(QDir(QStringLiteral("../../samples")).absolutePath());
    for (QDirIterator it(samples.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        const QString target = disk.Path() + u'/' + samples.relativeFilePath(path);
        QDir().mkpath(ExtractFileDir(target));
        WriteFileAtomic(target, ReadFileBytes(path));
    }
    test::Override<QString> dictionaryDir{WexgGlobal::DictionaryDir,
                                          [](const QString& s) { WexgGlobal::DictionaryDir() = s; }};
    TDictionaryFolder dictionary;
    dictionary.Open(disk.Path());
    NewModule(dictionary.Connector(), QStringLiteral("NewMod"), QStringLiteral("NewMod\\"));
    TVtPermaSelector selector;
    // Long descriptions: the run needs more room than is left.
    EditTables(selector, dictionary.Connector(), QStringLiteral("%1 ") + QString(6000, u'x'));
    const int changes = selector.ChangeCount();
    ASSERT_EQ(changes, 13);

    // The disk is filled but for a little room.
    const QString filler = disk.Path() + QStringLiteral("/filler");
    {
        QFile file(filler);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        while (file.write(block) == block.size() && file.flush()) {
        }
    }
    QFile::resize(filler, QFileInfo(filler).size() - 48 * 1024);
    const QMap<QString, QByteArray> full = test::FolderBytes(disk.Path());

    QString error;
    try {
        selector.StoreAllObjects();
    } catch (const Exception& e) {
        error = e.Message();
    }
    // The cause and the file: an object file's, or the journal's.
    EXPECT_TRUE(error.contains(QStringLiteral("No space left on device"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral(".xml\"")) || error.contains(QStringLiteral("Corvix.journal\"")))
        << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("Unknown error"))) << error.toStdString();
    EXPECT_EQ(selector.ChangeCount(), changes);
    if (!QFile::exists(disk.Path() + QStringLiteral("/Corvix.journal"))) {
        const QMap<QString, QByteArray> after = test::FolderBytes(disk.Path());
        EXPECT_EQ(after.keys(), full.keys());
        for (auto it = full.cbegin(); it != full.cend(); ++it)
            EXPECT_TRUE(after.value(it.key()) == it.value()) << it.key().toStdString();
    }

    ASSERT_TRUE(QFile::remove(filler));
    selector.StoreAllObjects();
    EXPECT_EQ(selector.ChangeCount(), 0);
    EXPECT_FALSE(QFile::exists(disk.Path() + QStringLiteral("/Corvix.journal")));
    const QString parsed = ParsedByPython(disk.Path());
    EXPECT_EQ(parsed.count(QRegularExpression(QStringLiteral("TDictTable\\.\\w+\\.1\\.xml \\w+ \\w+ x{100}"))), 13)
        << parsed.left(3000).toStdString();
    EXPECT_TRUE(parsed.contains(QStringLiteral("XMLModules/TDictModule.NEWMOD.1.xml ['TStock']")));
    const TChildRun open = RunChild(QStringLiteral("open"), disk.Path());
    EXPECT_TRUE(open.Output.contains(QStringLiteral("opened\n"))) << open.Log.toStdString();
}

// Two programs add a table each to STOCK: this one opened the folder before the other stored,
// and its own store keeps the other's member; a STOCK with changes of its own not stored is
// refused with a clear error naming it, before anything is written.
TEST_F(VtPermaSelectorFaultsTest, TwoProgramsAddingToOneModuleKeepBothMembers)
{
    TPermaConnector* connector = samples.dictionary.Connector();
    TPermaHolder<TDictModule> stock = samples.Retrieve<TDictModule>(QStringLiteral("STOCK"));
    const TChildRun add = RunChild(QStringLiteral("add"), Root(), QStringLiteral("TFromChild"));
    ASSERT_TRUE(add.Output.contains(QStringLiteral("added\n"))) << add.Log.toStdString();

    NewTable(connector, QStringLiteral("TFromParent"), QStringLiteral("STOCK"));
    const QString parsed = ParsedByPython(Root());
    EXPECT_TRUE(parsed.contains(
        QRegularExpression(QStringLiteral("XMLModules/TDictModule.STOCK.1.xml \\[.*'TFromChild', 'TFromParent'.*\\]"))))
        << parsed.toStdString();

    // The other program adds again while this one holds an unstored change of STOCK.
    stock->SetSourcePath(QStringLiteral("..\\elsewhere\\"));
    ASSERT_TRUE(stock->IsChanged());
    const TChildRun again = RunChild(QStringLiteral("add"), Root(), QStringLiteral("TFromChildAgain"));
    ASSERT_TRUE(again.Output.contains(QStringLiteral("added\n"))) << again.Log.toStdString();
    const QMap<QString, QByteArray> stored = test::FolderBytes(Root());
    TPermaHolder<TDictTable> refused = dictionary::CreateNew<TDictTable>(connector);
    refused->SetTabLgName(QStringLiteral("TRefused"));
    refused->SetTabPhName(QStringLiteral("REFUSED"));
    refused->SetModuleName(QStringLiteral("STOCK"));
    const QString error = test::ErrorOf([&] { refused->Store(caFail); });
    EXPECT_TRUE(error.startsWith(
        QStringLiteral("EDictionaryError: Errore: il modulo \"Stock\" è stato modificato da un altro programma")))
        << error.toStdString();
    EXPECT_EQ(test::FolderBytes(Root()), stored);
}

}  // namespace
}  // namespace corvix
