/*
 * Tests the XML file repository. A connector over an XML files accessor stores each object as one
 * file in its storage folder, named class.Id.n.xml, and retrieves, queries, renames and deletes
 * objects through those files. The fixture connects an accessor to a temporary folder for each
 * test, and Reread opens a second accessor and connector on the same root so that reads come from
 * disk. Transactions journal every file change in Corvix.journal at the root. The tests check
 * rollback, commit, recovery after a crash on the next open, and a journal held by a running
 * transaction. Further tests cover queries, the catalog, build commands and connection
 * definitions.
 */
#include "PermaXMLBroker.h"

#include "Files.h"
#include "FolderBytes.h"
#include "db/Params.h"

#include "PermaComplexTestModel.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QScopedValueRollback>

using namespace corvix;
using namespace permatest;
using corvix::test::ErrorOf;

namespace {

using Person = TPermaHolder<TTestPerson>;

class PermaXMLBrokerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterComplexTestModel();
        accessor.SetRootFolder(folder.Path());
        connector.SetConnection(&accessor);
        connector.Connect();
    }

    template <class T = TTestPerson>
    TPermaHolder<T> Stored(const QString& id, const QString& name = {}, int age = 0)
    {
        // The returned holder keeps the object alive, so later Store, SetId or Dispose calls act
        // on this same object.
        TPermaHolder<T> person = NewPermaObject<T>(&connector);
        person->SetId(id);
        person->Name_->SetValue(name);
        person->Age_->SetValue(age);
        person->Store();
        return person;
    }
    // A fresh connector's view of the stored object (null when there is none).
    TPermaHolder<TTestPerson> Reread(const QString& id, TClass cls = &TTestPerson::staticMetaObject)
    {
        TXMLFilesAccessor otherFiles;
        otherFiles.SetRootFolder(accessor.RootFolder());
        TPermaXMLConnector other;
        other.SetConnection(&otherFiles);
        // Both flags are off, so an Id with no file gives null rather than a new object.
        auto* object = PermaObjectInfo(cls).Retrieve(id, false, false, &other, nullptr);
        TPermaHolder<TTestPerson> result(dynamic_cast<TTestPerson*>(static_cast<TPermaObject*>(object)));
        if (result)
            result->SetConnector(nullptr);
        return result;
    }
    // The Ids the query answers, in order.
    QStringList Ids(const QString& command)
    {
        std::unique_ptr<TPermaQuery> query = connector.CreateQuery();
        query->SetCommand(command);
        query->Open();
        QStringList ids;
        for (int i = 0; i < query->ObjectCount(); ++i)
            ids << static_cast<TPermaObject*>(query->Objects(i))->Id();
        return ids;
    }
    QStringList Files(const QString& storage) const
    {
        // File names only, sorted by name. A missing folder gives an empty list.
        return QDir(folder.File(storage)).entryList(QDir::Files, QDir::Name);
    }

    test::TempFolder folder;
    TXMLFilesAccessor accessor;
    TPermaXMLConnector connector;
};

TEST_F(PermaXMLBrokerTest, ConnectorSettingsAndConnection)
{
    EXPECT_FALSE(connector.UseTransactions());
    EXPECT_FALSE(connector.LoginPrompt());
    EXPECT_TRUE(connector.Connected());
    // DatabaseName is the root folder with a trailing slash.
    EXPECT_EQ(connector.DatabaseName(), folder.Path() + "/");
    // With UseTransactions off, StartTransaction opens nothing.
    connector.StartTransaction();
    EXPECT_FALSE(connector.InTransaction());

    TXMLFilesAccessor missing;
    missing.SetRootFolder(folder.File("none"));
    TPermaXMLConnector closed;
    closed.SetConnection(&missing);
    // Connecting to a missing root does not throw but leaves the connector unconnected, and a
    // query on it lists nothing.
    EXPECT_NO_THROW(closed.Connect());
    EXPECT_FALSE(closed.Connected());
    std::unique_ptr<TPermaQuery> query = closed.CreateQuery();
    query->SetCommand("SELECT * FROM TTestPerson");
    query->Open();
    EXPECT_EQ(query->ObjectCount(), 0);

    TPermaXMLConnector bare;
    // With no accessor assigned, Connect, StartTransaction and BuildDatabase all fail with the
    // same error.
    EXPECT_EQ(ErrorOf([&] { bare.Connect(); }), "EPermaError: Connessione non assegnata");
    // A transaction that could not start leaves none open.
    bare.SetUseTransactions(true);
    EXPECT_EQ(ErrorOf([&] { bare.StartTransaction(); }), "EPermaError: Connessione non assegnata");
    EXPECT_FALSE(bare.InTransaction());
    EXPECT_EQ(ErrorOf([&] { bare.BuildDatabase(GetClassModel()); }), "EPermaError: Connessione non assegnata");
}

// The root element and the Id of every object file, as python3's XML parser reads them.
QString ParsedByPython(const QString& root)
{
    // A separate parser checks that the files are well-formed XML. It prints one line per file,
    // sorted by path: the file name, the root tag and the first Name text.
    return test::RunPython(QStringLiteral("import sys, glob, xml.etree.ElementTree as ET\n"
                                          "for f in sorted(glob.glob(sys.argv[1] + '/*/*.xml')):\n"
                                          "    r = ET.parse(f).getroot()\n"
                                          "    print(f.split('/')[-1], r.tag, r.findtext('.//Name'))\n"),
                           {root});
}

// Within a transaction every change reaches the files at once; a rollback puts every file back as
// it was (changed, renamed, new, deleted, and the folder a new class needed), a commit keeps them.
TEST_F(PermaXMLBrokerTest, TransactionsJournalTheFilesTheyChange)
{
    connector.SetUseTransactions(true);
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        // A fresh root for each round, so rollback and commit both start from the same three
        // files.
        test::TempFolder root;
        accessor.SetRootFolder(root.Path());
        connector.Connect();
        Person anna = Stored("A", "Anna", 30);
        Person bruno = Stored("B", "Bruno", 40);
        Person dario = Stored("D", "Dario", 50);
        const QMap<QString, QByteArray> before = test::FolderBytes(root.Path());
        const QString pythonBefore = ParsedByPython(root.Path());

        // The transaction writes one file twice, renames B to B2, adds a file, adds a file in a
        // storage folder that does not exist yet, and deletes D's file.
        connector.StartTransaction();
        anna->Age_->SetValue(31);
        anna->Name_->SetValue("Anna Maria");
        anna->Store();
        anna->Age_->SetValue(32);
        anna->Store();
        bruno->SetId("B2");
        bruno->Store();
        Person carla = Stored("C", "Carla", 20);
        TPermaHolder<TTestEmployee> eva = Stored<TTestEmployee>("E", "Eva", 60);
        // The employees' storage folder, which did not exist before this transaction.
        const QString employees = eva->Metadata()->TableName();
        dario->Dispose();
        // Reads within the transaction see its changes.
        EXPECT_EQ(Reread("A")->Age_->Value(), 32);
        EXPECT_FALSE(Reread("B"));
        EXPECT_TRUE(Reread("C"));
        EXPECT_EQ(Ids("SELECT * FROM TTestPerson"), (QStringList{"A", "B2", "C"}));

        if (!commit) {
            connector.RollbackTransaction();
            EXPECT_FALSE(connector.InTransaction());
            // The whole folder is equal byte for byte, and the folder made inside the transaction
            // is gone.
            EXPECT_EQ(test::FolderBytes(root.Path()), before);
            EXPECT_FALSE(QDir(root.File(employees)).exists());
            EXPECT_EQ(ParsedByPython(root.Path()), pythonBefore);
            EXPECT_EQ(Reread("A")->Name_->Value(), "Anna");
            EXPECT_EQ(Reread("A")->Age_->Value(), 30);
            EXPECT_EQ(Reread("B")->Name_->Value(), "Bruno");
            EXPECT_EQ(Reread("D")->Age_->Value(), 50);
            EXPECT_FALSE(Reread("B2"));
            EXPECT_FALSE(Reread("C"));
            // The folder a rollback removed is made again by the next store that needs it.
            TPermaHolder<TTestEmployee> again = Stored<TTestEmployee>("F", "Franca", 61);
            EXPECT_TRUE(Reread("F", &TTestEmployee::staticMetaObject));
        } else {
            connector.CommitTransaction();
            EXPECT_EQ(ParsedByPython(root.Path()),
                      "TTestPerson.A.1.xml TTestPerson Anna Maria\n"
                      "TTestPerson.B2.1.xml TTestPerson Bruno\n"
                      "TTestPerson.C.1.xml TTestPerson Carla\n"
                      "TTestEmployee.E.1.xml TTestEmployee Eva");
            EXPECT_EQ(Reread("A")->Age_->Value(), 32);
            EXPECT_FALSE(Reread("D"));
            // A rollback after the commit has nothing to put back.
            connector.StartTransaction();
            connector.RollbackTransaction();
            EXPECT_EQ(Reread("B2")->Name_->Value(), "Bruno");
        }
    }
    // Points the accessor back at the fixture folder, because each round's root belonged to a
    // TempFolder that ended with the loop.
    accessor.SetRootFolder(folder.Path());
}

// The warnings logged while it lives.
class TLogCatcher {
public:
    // Installs its handler and empties the shared list. The destructor puts the previous handler
    // back, so only messages logged while an instance lives are caught.
    TLogCatcher() : previous_(qInstallMessageHandler(&Catch)) { Texts().clear(); }
    ~TLogCatcher() { qInstallMessageHandler(previous_); }
    static QStringList& Texts()
    {
        // Static because a Qt message handler is a plain function with no object to write into.
        static QStringList texts;
        return texts;
    }

private:
    // Every message type is recorded, whatever its level.
    static void Catch(QtMsgType, const QMessageLogContext&, const QString& text) { Texts() << text; }
    QtMessageHandler previous_;
};

// Copies every file and folder below one root to another.
void CopyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The source root is swapped for the target root, so with from "/a" the path
        // "/a/Persons/x.xml" becomes to + "/Persons/x.xml".
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            WriteFileAtomic(target, ReadFileBytes(path));
    }
}

// What a crash leaves at each change of a transaction (the folder copied as it stands before the
// change, once its journal entry is on the disk) is put back by the next open to the folder before
// the transaction, byte for byte; so is it when the journal's last entry or its header was torn
// while being written (a crash before the change it would undo). The log says what was done.
TEST_F(PermaXMLBrokerTest, AnOpenPutsBackWhatACrashedTransactionChanged)
{
    connector.SetUseTransactions(true);
    Person anna = Stored("A", "Anna", 30);
    Person bruno = Stored("B", "Bruno", 40);
    Person dario = Stored("D", "Dario", 50);
    const QMap<QString, QByteArray> before = test::FolderBytes(folder.Path());
    // RootFolder ends with a slash, so the journal's name is appended directly.
    const QString journal = accessor.RootFolder() + "Corvix.journal";

    struct TCrash {
        std::unique_ptr<test::TempFolder> Copy;
        QString Change;
        // The journal's last entry was written for this change.
        bool NewEntry = false;
    };
    std::vector<TCrash> crashes;
    qint64 journalSize = 0;
    // Puts the previous hook back when the test ends, so no other test runs with it.
    QScopedValueRollback hook(TXMLFilesAccessor::BeforeJournalledChange);
    // The hook receives the file about to change and copies the whole folder at that moment,
    // journal included.
    TXMLFilesAccessor::BeforeJournalledChange = [&](const QString& fileName) {
        // Only the file name is kept, which is what the last-change checks compare.
        TCrash crash{std::make_unique<test::TempFolder>(), ExtractFileName(fileName), false};
        CopyFolder(folder.Path(), crash.Copy->Path());
        // A storage folder is journalled and made between two calls for the same file.
        crash.NewEntry =
            QFileInfo(journal).size() > journalSize && (crashes.empty() || crashes.back().Change != crash.Change);
        // Remembers the size so the next call can tell whether the journal grew.
        journalSize = QFileInfo(journal).size();
        crashes.push_back(std::move(crash));
    };
    connector.StartTransaction();
    anna->Age_->SetValue(31);
    anna->Store();
    anna->Age_->SetValue(32);
    anna->Store();
    bruno->SetId("B2");
    bruno->Store();
    Person carla = Stored("C", "Carla", 20);
    TPermaHolder<TTestEmployee> eva = Stored<TTestEmployee>("E", "Eva", 60);
    dario->Dispose();
    connector.CommitTransaction();
    // The commit leaves no journal behind.
    EXPECT_FALSE(QFile::exists(journal));
    // At least seven journalled changes come from the stores, the rename, the new folder, the new
    // files and the delete. The last hook call names the journal file itself.
    ASSERT_GE(crashes.size(), 7u);
    EXPECT_EQ(crashes.back().Change, "Corvix.journal");

    // Each tear is a write cut off at a different point. LastEntryDamaged flips bits 20 bytes from
    // the end (XOR 0x55), and HeaderCut keeps only the first five bytes.
    enum TTear { Whole, LastEntryCut, LastEntryDamaged, HeaderCut };
    for (const TCrash& crash : crashes)
        for (const TTear tear : {Whole, LastEntryCut, LastEntryDamaged, HeaderCut}) {
            // The header is written with the first entry only.
            const bool first = &crash == &crashes.front();
            // A tear is applied only to a copy whose last journal entry belongs to this change,
            // and a header tear only to the first copy, where the header is still the newest
            // write.
            if ((tear != Whole && !crash.NewEntry) || (tear == HeaderCut && !first))
                continue;
            SCOPED_TRACE(QStringLiteral("before %1, tear %2").arg(crash.Change).arg(int(tear)).toStdString());
            test::TempFolder copy;
            CopyFolder(crash.Copy->Path(), copy.Path());
            const QString copied = copy.File("Corvix.journal");
            QByteArray bytes = ReadFileBytes(copied);
            if (tear == LastEntryCut)
                bytes.chop(1);
            if (tear == LastEntryDamaged)
                bytes[bytes.size() - 20] = char(bytes.at(bytes.size() - 20) ^ 0x55);
            if (tear == HeaderCut)
                bytes.truncate(5);
            WriteFileAtomic(copied, bytes);

            TLogCatcher log;
            TXMLFilesAccessor files;
            files.SetRootFolder(copy.Path());
            // Opening the copy runs the recovery, which must bring the folder back to its state
            // before the transaction.
            files.SetConnected(true);
            EXPECT_TRUE(files.Connected());
            EXPECT_EQ(test::FolderBytes(copy.Path()), before);
            // Each open logs exactly one line saying what it did.
            ASSERT_EQ(log.Texts().size(), 1);
            // A journal left without a whole entry had changed nothing.
            EXPECT_TRUE(log.Texts().first().contains(tear != Whole && first ? "scartato" : "riportata"))
                << log.Texts().first().toStdString();
            // The first copy was taken before any change, so its parse is the state before the
            // transaction.
            EXPECT_EQ(ParsedByPython(copy.Path()), ParsedByPython(crashes.front().Copy->Path()));
        }
}

// A journal another program holds (its transaction still runs) is left alone by an open, which
// says so; a transaction of this program on that folder is refused.
TEST_F(PermaXMLBrokerTest, AJournalInUseIsLeftAlone)
{
    connector.SetUseTransactions(true);
    Person anna = Stored("A", "Anna", 30);
    connector.StartTransaction();
    anna->Age_->SetValue(31);
    // The transaction stays open, so its journal exists and is still held when the second accessor
    // opens.
    anna->Store();
    {
        TLogCatcher log;
        TXMLFilesAccessor files;
        files.SetRootFolder(folder.Path());
        // The open leaves the held journal alone and logs a single line about it.
        files.SetConnected(true);
        EXPECT_TRUE(files.Connected());
        ASSERT_EQ(log.Texts().size(), 1);
        EXPECT_TRUE(log.Texts().first().contains("ancora in corso"));
        // A second journal on the same root is refused while the first is held.
        EXPECT_EQ(ErrorOf([&] { files.StartJournal(); }),
                  "EInOutError: Un altro programma sta memorizzando nella cartella " + files.RootFolder());
    }
    connector.RollbackTransaction();
    EXPECT_EQ(Reread("A")->Age_->Value(), 30);
    // The rollback puts A back at 30 and removes the journal.
    EXPECT_FALSE(QFile::exists(folder.File("Corvix.journal")));
}

// Storing writes the object's file byte for byte; retrieving reads it; an Id change leaves only
// the new file; disposing deletes it.
TEST_F(PermaXMLBrokerTest, ObjectsRoundTripThroughTheirFiles)
{
    Person anna = Stored("A", "Anna", 30);
    EXPECT_EQ(anna->UpdateCount(), 1);
    EXPECT_EQ(Files("Persons"), QStringList{"TTestPerson.A.1.xml"});
    // The file is an XML declaration ending in CRLF followed by exactly the text that XmlOf gives
    // for the object.
    EXPECT_EQ(folder.Read("Persons/TTestPerson.A.1.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + XmlOf(anna.Get()));
    Person copy = Reread("A");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Name_->Value(), "Anna");
    EXPECT_EQ(copy->Age_->Value(), 30);
    EXPECT_EQ(copy->UpdateCount(), 1);
    EXPECT_FALSE(Reread("Z"));

    anna->Age_->SetValue(31);
    anna->Store();
    EXPECT_EQ(Reread("A")->Age_->Value(), 31);
    // After the Id change only the new file remains; the old one is deleted by the same Store.
    anna->SetId("B");
    anna->Store();
    EXPECT_EQ(Files("Persons"), QStringList{"TTestPerson.B.1.xml"});

    anna->Dispose();
    EXPECT_TRUE(Files("Persons").isEmpty());
    Person ghost = Stored("G");
    // The file is deleted behind the connector's back, so Dispose reports a conflict with another
    // session.
    QFile::remove(folder.File("Persons/TTestPerson.G.1.xml"));
    EXPECT_EQ(ErrorOf([&] { ghost->Dispose(); }),
              "EPermaConflict: L'oggetto TTestPerson('G') è stato disposto da un'altra sessione");
}

TEST_F(PermaXMLBrokerTest, ANewObjectWithAStoredIdIsRefused)
{
    Person first = Stored("A", "first");
    TXMLFilesAccessor otherFiles;
    otherFiles.SetRootFolder(folder.Path());
    TPermaXMLConnector other;
    other.SetConnection(&otherFiles);
    // A new object on a second connector that uses an Id already on disk is refused at Store. It
    // stays not persistent, and the file keeps the first object's data.
    Person intruder = NewPermaObject<TTestPerson>(&other);
    intruder->SetId("A");
    EXPECT_TRUE(ErrorOf([&] { intruder->Store(); }).contains("Esiste già un oggetto TTestPerson('A')"));
    EXPECT_FALSE(intruder->IsPersistent());
    EXPECT_EQ(Reread("A")->Name_->Value(), "first");
}

// An object made for a missing Id leaves its store when it goes, before or after it was stored,
// and the connector then goes without touching it.
TEST_F(PermaXMLBrokerTest, AnObjectMadeForAMissingIdLeavesItsStoreWhenItGoes)
{
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "stored" : "new");
        TXMLFilesAccessor otherFiles;
        otherFiles.SetRootFolder(folder.Path());
        auto other = std::make_unique<TPermaXMLConnector>();
        other->SetConnection(&otherFiles);
        other->Connect();
        // This connector's store for TTestPerson, kept so its lists can be checked after the
        // holder is gone.
        TPermaObjectStore* store = other->EnsureObjectStore(&TTestPerson::staticMetaObject);
        const QString id = stored ? QStringLiteral("M2") : QStringLiteral("M1");
        {
            Person made(static_cast<TTestPerson*>(static_cast<TPermaObject*>(
                PermaObjectInfo(&TTestPerson::staticMetaObject).Retrieve(id, true, false, other.get(), nullptr))));
            ASSERT_TRUE(made);
            EXPECT_EQ(store->FindCreated(id), made.Get());
            if (stored) {
                made->Name_->SetValue(QStringLiteral("kept"));
                made->Store();
            }
        }
        // Once the holder ends, the store has dropped the object from both of its lists.
        EXPECT_EQ(store->FindCreated(id), nullptr);
        EXPECT_EQ(store->Find(id), nullptr);
        other.reset();
    }
    // Only the object that was stored has a file.
    EXPECT_EQ(Reread("M2")->Name_->Value(), "kept");
    EXPECT_FALSE(Reread("M1"));
}

// A subclass lives in its own folder only; the ancestor's storage map needs no file.
TEST_F(PermaXMLBrokerTest, SubclassesLiveInTheirOwnFolder)
{
    TPermaHolder<TTestEmployee> employee = Stored<TTestEmployee>("E", "Eva", 40);
    // TableName is the storage folder, so the file lands there and not in Persons.
    const QString table = employee->Metadata()->TableName();
    EXPECT_EQ(Files(table), QStringList{"TTestEmployee.E.1.xml"});
    EXPECT_TRUE(Files("Persons").isEmpty());
    Person copy = Reread("E", &TTestEmployee::staticMetaObject);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Name_->Value(), "Eva");
    employee->Dispose();
    EXPECT_TRUE(Files(table).isEmpty());
}

TEST_F(PermaXMLBrokerTest, QueriesListFilterAndSort)
{
    Person a = Stored("A", "Anna", 30);
    Person b = Stored("B.X", "Bruno", 45);
    Person c = Stored("C", "Carla", 20);
    TPermaHolder<TTestEmployee> e = Stored<TTestEmployee>("E", "Eva", 50);
    // A subclass file in the class's folder is no object of the class without ANY.
    folder.Write("Persons/TTestEmployee.X.1.xml", folder.Read(e->Metadata()->TableName() + "/TTestEmployee.E.1.xml"));

    // The Id "B.X" is still read correctly from its file name, even though it contains a dot.
    EXPECT_EQ(Ids("SELECT * FROM TTestPerson"), (QStringList{"A", "B.X", "C"}));
    std::unique_ptr<TPermaQuery> any = connector.CreateQuery();
    any->SetCommand("SELECT * FROM ANY TTestPerson");
    any->Open();
    EXPECT_EQ(any->ObjectCount(), 5);  // X is listed, but looked for in its class's folder
    EXPECT_EQ(Ids("SELECT * FROM TTestPerson WHERE Age > 25"), (QStringList{"A", "B.X"}));
    // ANY adds the subclass folder, so E matches. X, a copy of Eva, is not found in the employees
    // folder, so the condition drops it.
    EXPECT_EQ(Ids("SELECT * FROM ANY TTestPerson WHERE (Age > 25) AND (Name LIKE \"%a\")"), (QStringList{"A", "E"}));
    EXPECT_EQ(Ids("SELECT * FROM TTestPerson ORDER BY Age DESC"), (QStringList{"B.X", "A", "C"}));
    EXPECT_EQ(Ids("SELECT * FROM TTestPerson ORDER BY Name"), (QStringList{"A", "B.X", "C"}));
    // A condition on an inherited attribute lists the subclass's own folder.
    EXPECT_EQ(Ids("SELECT * FROM TTestEmployee WHERE Name = \"Eva\""), QStringList{"E"});

    std::unique_ptr<TPermaQuery> query = connector.CreateQuery();
    query->SetCommand("SELECT * FROM TTestPerson WHERE Age > :age ORDER BY Age");
    // The :age placeholder is bound from the query's Params before Open.
    query->Params()->CreateParam(ftInteger, "age", ptInput)->SetValue(25);
    query->Open();
    ASSERT_EQ(query->ObjectCount(), 2);
    EXPECT_EQ(query->Objects(0), a.Get());
    // The reference of the object at index 1, in the form Query.Object[index][Id].
    EXPECT_EQ(query->InternalGetObjectReferenceId(1), "Query.Object[1][B.X]");
    // Lowering MaxCount on an open query caps ObjectCount straight away.
    query->SetMaxCount(1);
    EXPECT_EQ(query->ObjectCount(), 1);
    // An unknown function in a condition raises an error at Open.
    EXPECT_EQ(ErrorOf([&] {
                  std::unique_ptr<TPermaQuery> bad = connector.CreateQuery();
                  bad->SetCommand("SELECT * FROM TTestPerson WHERE TRIM(Name) = \"A\"");
                  bad->Open();
              }),
              "EPermaOQLError: Condizione non valutabile: TRIM(Name)");
}

// A released object leaves the query's list loaded no more; its reference stays and reads the
// object again when it is asked for.
TEST_F(PermaXMLBrokerTest, AReleasedObjectKeepsItsPlaceInTheQuery)
{
    Stored("A", "Anna");
    Stored("B", "Bruno");
    std::unique_ptr<TPermaQuery> query = connector.CreateQuery();
    query->SetCommand("SELECT * FROM TTestPerson ORDER BY Name");
    query->Open();
    // Share adds a reference of its own, so the query's reference can be counted separately.
    TPermaHolder<TPermaObject> first = TPermaHolder<TPermaObject>::Share(static_cast<TPermaObject*>(query->Objects(0)));
    const int count = first->RefCount();
    // Release drops only the query's reference. The count falls by one, and the object keeps its
    // index in the list.
    query->ReleaseObject(first.Get());
    EXPECT_EQ(first->RefCount(), count - 1);
    EXPECT_EQ(query->ObjectCount(), 2);
    EXPECT_EQ(query->IndexOfObject(first.Get()), 0);
    EXPECT_EQ(query->Objects(0), first.Get());  // read again: the cached instance
    EXPECT_EQ(first->RefCount(), count);
}

// A file without the ".1" part is listed, but its object is not found; a condition drops it.
TEST_F(PermaXMLBrokerTest, FilesWithoutTheUpdateCountAreListedButNotFound)
{
    Person a = Stored("A", "Anna", 30);
    // A copy of A's file under the Id Q, without the ".1" part.
    folder.Write("Persons/TTestPerson.Q.xml", folder.Read("Persons/TTestPerson.A.1.xml"));
    std::unique_ptr<TPermaQuery> query = connector.CreateQuery();
    query->SetCommand("SELECT * FROM TTestPerson");
    query->Open();
    ASSERT_EQ(query->ObjectCount(), 2);
    // The failed lookup names the object by its query reference.
    EXPECT_EQ(ErrorOf([&] { query->Objects(1); }),
              "EPermaAccessError: Errore nel recupero dell'oggetto TTestPerson('Query.Object[1][Q]'): "
              "\"Oggetto non disponibile!\"");
    EXPECT_EQ(Ids("SELECT * FROM TTestPerson WHERE Age > 0"), QStringList{"A"});

    query->Close();
    EXPECT_FALSE(query->Active());
    auto* xml = static_cast<TPermaXMLQuery*>(query.get());
    // The wildcard filters file names before objects are listed; "*.Q.*" matches only
    // TTestPerson.Q.xml.
    xml->SetFilterWildCard("*.Q.*");
    query->Open();
    EXPECT_EQ(query->ObjectCount(), 1);
    // A new wildcard on the open query takes effect at once: only A's file matches, and its object
    // loads.
    xml->SetFilterWildCard("*.A.*");
    EXPECT_EQ(query->ObjectCount(), 1);
    EXPECT_EQ(static_cast<TPermaObject*>(query->Objects(0))->Id(), "A");
}

TEST_F(PermaXMLBrokerTest, ExistsLooksForObjectsThatReferToTheObject)
{
    Person a = Stored("A", "Anna");
    Person b = Stored("B", "Bruno");
    TPermaHolder<TTestMaster> master = NewPermaObject<TTestMaster>(&connector);
    master->SetId("M");
    master->Leader_->ReferenceObject("TTestPerson", "B");
    master->Store();
    // EXISTS with USING lists the persons that some master refers to through its Leader attribute;
    // NOT gives the rest.
    EXPECT_EQ(Ids("SELECT * FROM TTestPerson WHERE EXISTS(SELECT * FROM TTestMaster USING Leader)"), QStringList{"B"});
    EXPECT_EQ(Ids("SELECT * FROM TTestPerson WHERE NOT (EXISTS(SELECT * FROM TTestMaster USING Leader))"),
              QStringList{"A"});
}

TEST_F(PermaXMLBrokerTest, RedirectedStoragesAndExtraFoldersAreQueried)
{
    TVtXMLFilesAccessor files;
    files.SetRootFolder(folder.Path());
    // Ids starting with M1 get "M1\" in front of their storage name, so that object's file goes to
    // M1/Persons.
    files.XMLStorageInfo = [](const QString&, const QString& id, QString& storage) {
        if (id.startsWith("M1"))
            storage = "M1\\" + storage;
    };
    QDir().mkpath(folder.File("M1"));
    // An extra folder's storage folders are queried as well, which is why both B and M1-A come
    // back.
    files.RegisterExtraFolder("M1");
    connector.SetConnection(&files);
    connector.Connect();
    Person inModule = Stored("M1-A", "in module");
    Person plain = Stored("B", "plain");
    EXPECT_EQ(Files("M1/Persons"), QStringList{"TTestPerson.M1-A.1.xml"});
    EXPECT_EQ(Ids("SELECT * FROM TTestPerson"), (QStringList{"B", "M1-A"}));
    // Back to the fixture accessor, since files ends with this test.
    connector.SetConnection(&accessor);
}

TEST_F(PermaXMLBrokerTest, CatalogListsTheStorageFolders)
{
    QDir().mkpath(folder.File("XMLModules"));
    QDir().mkpath(folder.File("XMLClasses"));
    folder.Write("loose.xml", "x");
    // Each subfolder of the root is a table, sorted by name; the loose file in the root is not
    // one.
    auto scheme = connector.Broker()->ReadDatabaseScheme({});
    ASSERT_EQ(scheme->TableMetadataCount(), 2);
    EXPECT_EQ(scheme->TableMetadatas(0)->GetName(), "XMLClasses");
    EXPECT_EQ(scheme->TableMetadatas(1)->GetName(), "XMLModules");
    EXPECT_TRUE(connector.Broker()->IsCatalogSupported());

    accessor.SetRootFolder(folder.File("missing"));
    // A missing root gives no tables.
    EXPECT_EQ(connector.Broker()->ReadDatabaseScheme({})->TableMetadataCount(), 0);
}

TEST_F(PermaXMLBrokerTest, BuildingMakesTheRootAndTheBuildCommandsWork)
{
    accessor.SetRootFolder(folder.File("new/repo"));
    // Makes the missing root, parents included.
    connector.BuildDatabase(GetClassModel());
    EXPECT_TRUE(DirectoryExists(folder.File("new/repo")));

    std::unique_ptr<TPermaDBBuildCommand> add = connector.Broker()->CreateDBBuildCommand(ctAddTable);
    TPermaTableMetadata table;
    table.SetName("X");
    add->SetNewMetadata(&table);
    EXPECT_EQ(add->Description(), "TPermaDBBuildXMLAddTableCommand [ctAddTable, X]");
    auto* xmlAdd = dynamic_cast<TPermaDBBuildXMLAddTableCommand*>(add.get());
    ASSERT_NE(xmlAdd, nullptr);
    // An add-table command has one statement, and it is empty; asking for index 1 fails.
    EXPECT_EQ(xmlAdd->Statements(0), "");
    EXPECT_EQ(ErrorOf([&] { xmlAdd->Statements(1); }), "EPermaDBBuildError: Command index out of bounds.");
    // Execute uses the accessor's root at the time it runs, not the root when the command was
    // made.
    accessor.SetRootFolder(folder.File("other"));
    add->Execute();
    EXPECT_TRUE(DirectoryExists(folder.File("other")));

    folder.Write("other/X/TA.1.1.xml", "x");
    std::unique_ptr<TPermaDBBuildCommand> drop = connector.Broker()->CreateDBBuildCommand(ctDropTable);
    // A drop command is not enabled until it has old metadata.
    EXPECT_FALSE(drop->Enabled());
    drop->SetOldMetadata(&table);
    // The drop removes the table's folder together with its files.
    drop->Execute();
    EXPECT_FALSE(DirectoryExists(folder.File("other/X")));
    table.SetName("..");
    // A table name of ".." is refused, and the root is left in place.
    EXPECT_TRUE(ErrorOf([&] { drop->Execute(); }).startsWith("EPermaError"));
    EXPECT_TRUE(DirectoryExists(folder.File("other")));
    // Field steps fail on Execute. Only the first 33 characters are compared, up to the start of
    // the command's class name.
    EXPECT_EQ(ErrorOf([&] { connector.Broker()->CreateDBBuildCommand(ctAddField)->Execute(); }).left(33),
              "EPermaDBBuildError: Lo step \"TPer");
}

TEST_F(PermaXMLBrokerTest, ConnectionDefinitionMakesAConnectorOverAnAccessor)
{
    TPermaXMLConnectionDef def;
    def.SetRootFolder(folder.Path());
    def.SetXMLFileFormat(xffIso);
    EXPECT_EQ(def.ConnectionTypeName(), "XML");
    EXPECT_EQ(TPermaXMLConnector::ConnectionDefClass(), &TPermaXMLConnectionDef::staticMetaObject);
    // The connector's accessor receives the root, with a trailing slash, and the file format from
    // the definition.
    std::unique_ptr<TPermaConnector> made(def.CreateConnector(nullptr));
    auto* xml = dynamic_cast<TPermaXMLConnector*>(made.get());
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->Accessor()->RootFolder(), folder.Path() + "/");
    EXPECT_EQ(xml->Accessor()->XMLFileFormat(), xffIso);
    EXPECT_EQ(def.Caption(), folder.Path() + "/");
    EXPECT_NO_THROW(def.TestConnection());
    EXPECT_TRUE(TPermaConnector::ConnectorClasses().contains(&TPermaXMLConnector::staticMetaObject));
}

TEST_F(PermaXMLBrokerTest, EditWithoutAnEditorChangesNothing)
{
    // The static Editor is null within this scope and is put back when the scope ends.
    test::Override<TPermaXMLConnectionDef::TEditor> none(
        [] { return TPermaXMLConnectionDef::Editor; },
        [](const TPermaXMLConnectionDef::TEditor& e) { TPermaXMLConnectionDef::Editor = e; }, nullptr);
    TPermaXMLConnectionDef def;
    def.SetRootFolder("/data/dict");
    // With no editor, Edit returns false and the definition keeps its root.
    EXPECT_FALSE(def.Edit());
    EXPECT_EQ(def.RootFolder(), "/data/dict");
}

}  // namespace
