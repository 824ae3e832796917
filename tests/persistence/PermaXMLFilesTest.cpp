#include "PermaXMLFiles.h"

#include "PermaXml.h"
#include "StringList.h"

#include "PermaTestBroker.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QThread>

#include <unistd.h>

using namespace corvix;
using namespace permatest;
using corvix::test::ErrorOf;

namespace {

// Makes a file or folder unchangeable (even for root) while it lives; Active tells whether the
// file system let it.
class TFrozen {
public:
    explicit TFrozen(const QString& path) : path_(path)
    {
        active_ = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path_}) == 0;
        if (!active_ && geteuid() != 0)
            active_ = QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    ~TFrozen()
    {
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path_});
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    bool Active() const { return active_; }

private:
    QString path_;
    bool active_ = false;
};

class PermaXMLFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterPermaTestModel();
        accessor.SetRootFolder(folder.Path());
    }

    TPermaHolder<TTestPerson> Person(const QString& id, const QString& name = {})
    {
        TPermaHolder<TTestPerson> person = NewPermaObject<TTestPerson>(&connector);
        person->SetId(id);
        person->Name_->SetValue(name);
        return person;
    }
    // Writes the object as the broker does and marks it stored.
    void Write(TPermaObject* object, const QString& storage = QStringLiteral("Persons"))
    {
        int count = 0;
        ASSERT_TRUE(accessor.WritePermaObject(object, storage, count));
        EXPECT_EQ(count, 1);
        object->SetPersistentId(object->Id());
    }
    QStringList Files(const QString& storage = QStringLiteral("Persons")) const
    {
        return QDir(folder.File(storage)).entryList(QDir::Files, QDir::Name);
    }
    QStringList Listed(TXMLFilesAccessor& files, const QStringList& storages, const QString& wildcard = {})
    {
        TStringList names;
        TStringList list;
        names.AddStrings(storages);
        files.LoadFileList(&list, &names, wildcard);
        QStringList result;
        for (int i = 0; i < list.Count(); ++i)
            result << list.Strings(i);
        return result;
    }

    test::TempFolder folder;
    TPermaTestConnector connector;
    TXMLFilesAccessor accessor;
};

TEST_F(PermaXMLFilesTest, FileNamesParseIntoClassIdAndUpdateCount)
{
    const struct {
        const char* name;
        const char* className;
        const char* id;
        int count;
    } cases[] = {
        {"TDictModule.A.1.xml", "TDictModule", "A", 1},
        {"TDictModule.A.B.1.xml", "TDictModule", "A.B", 1},
        {"TDictModule.A.xml", "TDictModule", "A", 0},
        {"TDictModule.A.7.xml", "TDictModule", "A", 7},
        {"TDictModule..1.xml", "TDictModule", "", 1},
        {"NoDot", "", "", 0},
        {"One.dot", "One", "dot", 0},
    };
    for (const auto& c : cases) {
        const TXMLObjectFileName parsed = ParseObjectFileName(QString::fromUtf8(c.name));
        EXPECT_EQ(parsed.ClassName, c.className) << c.name;
        EXPECT_EQ(parsed.Id, c.id) << c.name;
        EXPECT_EQ(parsed.UpdateCount, c.count) << c.name;
    }
}

TEST_F(PermaXMLFilesTest, RootFolderAndConnection)
{
    TXMLFilesAccessor files;
    files.SetRootFolder(folder.File("repo"));
    EXPECT_EQ(files.RootFolder(), folder.File("repo") + "/");
    // Paths are built and shown with "/"; a "\\" of a definition made on Windows is read as one.
    files.SetRootFolder("C:\\Dict\\Sub");
    EXPECT_EQ(files.RootFolder(), "C:/Dict/Sub/");
    EXPECT_EQ(files.GetObjectFileName("XMLModules", "TDictModule", "X"), "C:/Dict/Sub/XMLModules/TDictModule.X.1.xml");
    files.SetRootFolder("/data/dict/");
    EXPECT_EQ(files.GetObjectFileName("XMLItems", "TRepoItem", "A"), "/data/dict/XMLItems/TRepoItem.A.1.xml");

    files.SetRootFolder(folder.File("missing"));
    files.Open();
    EXPECT_FALSE(files.Connected());
    files.SetRootFolder(folder.Path());
    files.Open();
    EXPECT_TRUE(files.Connected());
    files.Close();
    EXPECT_FALSE(files.Connected());
}

// The file is the declaration line, CR LF and the object's XML form, byte for byte; without
// indentation there is no line break.
TEST_F(PermaXMLFilesTest, WritesTheExactFileAndReadsItBack)
{
    TPermaHolder<TTestPerson> person = Person("A", "Anna è");
    person->Age_->SetValue(30);
    Write(person.Get());
    EXPECT_EQ(Files(), QStringList{"TTestPerson.A.1.xml"});
    const QByteArray bytes = folder.Read("Persons/TTestPerson.A.1.xml");
    EXPECT_EQ(bytes, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + XmlOf(person.Get()));
    EXPECT_TRUE(bytes.contains("Anna \xc3\xa8"));

    TPermaHolder<TTestPerson> copy = Person("");
    int count = 0;
    ASSERT_TRUE(accessor.ReadPermaObject(copy.Get(), "Persons", "A", count));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(copy->Id(), "A");
    EXPECT_EQ(copy->Name_->Value(), "Anna è");
    EXPECT_EQ(copy->Age_->Value(), 30);
    EXPECT_FALSE(accessor.ReadPermaObject(copy.Get(), "Persons", "Z", count));
    EXPECT_TRUE(accessor.LocatePermaObject("Persons", "TTestPerson", "A"));
    EXPECT_FALSE(accessor.LocatePermaObject("Persons", "TTestEmployee", "A"));

    test::Override<quint8> flat([] { return XmlIndentationSize; }, [](quint8 v) { XmlIndentationSize = v; }, 0);
    person->Age_->SetValue(31);
    Write(person.Get());
    EXPECT_EQ(folder.Read("Persons/TTestPerson.A.1.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + XmlOf(person.Get()));
}

TEST_F(PermaXMLFilesTest, ChangingTheIdLeavesOnlyTheNewFile)
{
    TPermaHolder<TTestPerson> person = Person("A");
    Write(person.Get());
    person->SetId("B");
    Write(person.Get());
    EXPECT_EQ(Files(), QStringList{"TTestPerson.B.1.xml"});
    // An Id with dots keeps its file name.
    person->SetId("B.C");
    Write(person.Get());
    EXPECT_EQ(Files(), QStringList{"TTestPerson.B.C.1.xml"});
}

TEST_F(PermaXMLFilesTest, ANewObjectDoesNotOverwriteAnotherOnesFile)
{
    TPermaHolder<TTestPerson> first = Person("A", "first");
    Write(first.Get());
    const QByteArray before = folder.Read("Persons/TTestPerson.A.1.xml");
    TPermaHolder<TTestPerson> second = Person("A", "second");
    int count = 0;
    EXPECT_EQ(ErrorOf([&] { accessor.WritePermaObject(second.Get(), "Persons", count); }),
              "EPermaError: Esiste già un oggetto TTestPerson('A') nell'archivio Persons");
    TPermaHolder<TTestPerson> other = Person("B");
    Write(other.Get());
    other->SetId("a");  // the same file on a case-insensitive repository
    EXPECT_TRUE(ErrorOf([&] { accessor.WritePermaObject(other.Get(), "Persons", count); }).startsWith("EPermaError"));
    EXPECT_EQ(folder.Read("Persons/TTestPerson.A.1.xml"), before);
    EXPECT_EQ(Files(), (QStringList{"TTestPerson.A.1.xml", "TTestPerson.B.1.xml"}));
}

TEST_F(PermaXMLFilesTest, NamesThatLeaveTheirFolderAreRefusedBeforeAnyFileIsTouched)
{
    TVtXMLFilesAccessor files;
    files.SetRootFolder(folder.File("root"));
    QDir().mkpath(folder.File("root"));
    int count = 0;
    const struct {
        const char* id;
        const char* storage;
        const char* redirect;
    } cases[] = {
        {"../x", "Persons", ""},     {"a\\b", "Persons", ""},   {"/etc/x", "Persons", ""}, {"A", "../Persons", ""},
        {"A", "..\\Persons", ""},    {"A", "/tmp/Persons", ""}, {"A", "C:\\Persons", ""},  {"A", "M1\\..\\..\\x", ""},
        {"A", "Persons", "..\\Out"}, {"A", "Persons", "/abs"},
    };
    for (const auto& c : cases) {
        const QString redirect = QString::fromUtf8(c.redirect);
        files.XMLStorageInfo = [&](const QString&, const QString&, QString& storage) {
            if (!redirect.isEmpty())
                storage = redirect;
        };
        TPermaHolder<TTestPerson> person = Person(QString::fromUtf8(c.id));
        const QString error =
            ErrorOf([&] { files.WritePermaObject(person.Get(), QString::fromUtf8(c.storage), count); });
        EXPECT_TRUE(error.startsWith("EPermaError: ")) << c.id << " " << c.storage << " " << error.toStdString();
        EXPECT_TRUE(ErrorOf([&] {
                        files.LocatePermaObject(QString::fromUtf8(c.storage), "TTestPerson", person->Id());
                    }).startsWith("EPermaError: "));
    }
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"root"});
    EXPECT_TRUE(QDir(folder.File("root")).isEmpty());
}

// A repository made on a case-insensitive file system may spell a file in another case.
TEST_F(PermaXMLFilesTest, FilesAreFoundWithoutRegardToCase)
{
    TPermaHolder<TTestPerson> person = Person("abc", "x");
    Write(person.Get());
    QFile::rename(folder.File("Persons/TTestPerson.abc.1.xml"), folder.File("Persons/ttestperson.ABC.1.XML"));
    EXPECT_TRUE(accessor.LocatePermaObject("Persons", "TTestPerson", "abc"));
    TPermaHolder<TTestPerson> copy = Person("");
    int count = 0;
    ASSERT_TRUE(accessor.ReadPermaObject(copy.Get(), "Persons", "abc", count));
    EXPECT_EQ(copy->Name_->Value(), "x");
    // Storing writes the file that is there; deleting deletes it.
    person->Name_->SetValue("y");
    Write(person.Get());
    EXPECT_EQ(Files(), QStringList{"ttestperson.ABC.1.XML"});
    EXPECT_TRUE(folder.Read("Persons/ttestperson.ABC.1.XML").contains("<Name>y</Name>"));
    // A file that appears behind the accessor's back is found too (once the folder's time stamp,
    // which the file system keeps at a coarse resolution, has moved).
    QThread::msleep(30);
    folder.Write("Persons/TTESTPERSON.NEW.1.xml", folder.Read("Persons/ttestperson.ABC.1.XML"));
    EXPECT_TRUE(accessor.LocatePermaObject("Persons", "TTestPerson", "new"));
    EXPECT_TRUE(accessor.DeletePermaObject(person.Get(), "Persons"));
    EXPECT_EQ(Files(), QStringList{"TTESTPERSON.NEW.1.xml"});
    EXPECT_FALSE(accessor.DeletePermaObject(person.Get(), "Persons"));
}

// A new object's file is looked up in the folder's listing, kept in step with the accessor's own
// writes: a file another program made since (in any case) is still refused once the folder's time
// stamp has moved, and one it removed no longer stands in the way.
TEST_F(PermaXMLFilesTest, NewFilesAreCheckedAgainstTheListingAndFilesMadeBehindIt)
{
    const struct {
        const char* made;     // behind the accessor's back, after it listed the folder
        const char* removed;  // the same
        const char* id;       // of the new object
        bool refused;
    } cases[] = {
        {"TTestPerson.B.1.xml", nullptr, "B", true},
        {"ttestperson.b.1.XML", nullptr, "B", true},
        {nullptr, nullptr, "a", true},  // the accessor's own file, in another case
        {nullptr, "TTestPerson.A.1.xml", "a", false},
        {nullptr, "TTestPerson.A.1.xml", "A", false},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const QString storage = QStringLiteral("Run%1").arg(++run);
        TXMLFilesAccessor files;
        files.SetRootFolder(folder.Path());
        int count = 0;
        ASSERT_TRUE(files.WritePermaObject(Person("A", "first").Get(), storage, count));
        QThread::msleep(30);
        if (c.made)
            folder.Write(storage + "/" + c.made, "theirs");
        if (c.removed) {
            ASSERT_TRUE(QFile::remove(folder.File(storage + "/" + c.removed)));
        }
        const QStringList before = Files(storage);
        TPermaHolder<TTestPerson> person = Person(c.id, "second");
        const QString error = ErrorOf([&] { files.WritePermaObject(person.Get(), storage, count); });
        if (c.refused) {
            EXPECT_TRUE(error.startsWith("EPermaError: Esiste già")) << error.toStdString();
            EXPECT_EQ(Files(storage), before);
            if (c.made) {
                EXPECT_EQ(folder.Read(storage + "/" + c.made), "theirs");
            }
        } else {
            EXPECT_EQ(error, "no error");
            const QString stored = "TTestPerson." + person->Id() + ".1.xml";
            EXPECT_EQ(Files(storage), QStringList{stored});
            EXPECT_TRUE(folder.Read(storage + "/" + stored).contains("second"));
        }
    }
}

// The stored spelling of a name comes from the folder's listing, read once: names are looked up in
// it without a look at the files, and only a name it lacks makes the folder be listed again.
TEST_F(PermaXMLFilesTest, TheListingGivesTheStoredSpelling)
{
    folder.Write("Persons/TTestPerson.abc.1.xml", "x");
    folder.Write("Persons/TTestPerson.ABC.1.xml", "x");
    folder.Write("Persons/ttestperson.XYZ.1.XML", "x");
    const QString root = accessor.RootFolder() + "Persons/";
    EXPECT_EQ(Listed(accessor, {"Persons"}).size(), 3);
    const struct {
        const char* asked;
        const char* listed;
    } cases[] = {
        {"TTestPerson.abc.1.xml", "TTestPerson.abc.1.xml"},  // two spellings: the exact one
        {"TTestPerson.ABC.1.xml", "TTestPerson.ABC.1.xml"},
        {"TTestPerson.xyz.1.xml", "ttestperson.XYZ.1.XML"},
        {"TTestPerson.none.1.xml", "TTestPerson.none.1.xml"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(accessor.ListedFileName(root + c.asked), root + c.listed) << c.asked;
    // A listed file gone behind the accessor's back still answers as listed: reading it tells.
    QFile::remove(folder.File("Persons/ttestperson.XYZ.1.XML"));
    EXPECT_EQ(accessor.ListedFileName(root + "TTestPerson.xyz.1.xml"), root + "ttestperson.XYZ.1.XML");
    // A file the accessor writes is listed at once; one another program adds once the folder's
    // time stamp has moved.
    Write(Person("new").Get());
    EXPECT_EQ(accessor.ListedFileName(root + "TTESTPERSON.NEW.1.xml"), root + "TTestPerson.new.1.xml");
    QThread::msleep(30);
    folder.Write("Persons/TTESTPERSON.OTHER.1.xml", "x");
    EXPECT_EQ(accessor.ListedFileName(root + "TTestPerson.other.1.xml"), root + "TTESTPERSON.OTHER.1.xml");
    // A folder never listed is listed on first use; a missing one lists nothing.
    folder.Write("Others/TTestPerson.Q.1.xml", "x");
    EXPECT_EQ(accessor.ListedFileName(accessor.RootFolder() + "Others/TTestPerson.q.1.xml"),
              accessor.RootFolder() + "Others/TTestPerson.Q.1.xml");
    EXPECT_EQ(accessor.ListedFileName(accessor.RootFolder() + "Missing/TTestPerson.q.1.xml"),
              accessor.RootFolder() + "Missing/TTestPerson.q.1.xml");
    // The folder of the last file keeps its index while many others are listed after it.
    Write(Person("last").Get());
    QStringList others;
    for (int i = 0; i < 100; ++i)
        others << QStringLiteral("Other%1").arg(i);
    Listed(accessor, others);
    Write(Person("after").Get());
    EXPECT_EQ(accessor.ListedFileName(root + "TTESTPERSON.LAST.1.xml"), root + "TTestPerson.last.1.xml");
    EXPECT_EQ(accessor.ListedFileName(root + "TTESTPERSON.AFTER.1.xml"), root + "TTestPerson.after.1.xml");
}

// Dispose deletes the stored file, not the one of an Id changed since.
TEST_F(PermaXMLFilesTest, DeleteRemovesTheStoredFileAndReportsFailures)
{
    TPermaHolder<TTestPerson> person = Person("A");
    Write(person.Get());
    TPermaHolder<TTestPerson> other = Person("B");
    Write(other.Get());
    person->SetId("B");
    EXPECT_TRUE(accessor.DeletePermaObject(person.Get(), "Persons"));
    EXPECT_EQ(Files(), QStringList{"TTestPerson.B.1.xml"});

    TFrozen frozen(folder.File("Persons/TTestPerson.B.1.xml"));
    if (!frozen.Active())
        GTEST_SKIP() << "the file system cannot refuse a delete here";
    EXPECT_EQ(ErrorOf([&] { accessor.DeletePermaObject(other.Get(), "Persons"); }),
              "EInOutError: Impossibile eliminare il file \"" + folder.Path() + "/Persons/TTestPerson.B.1.xml\"");
    EXPECT_EQ(Files(), QStringList{"TTestPerson.B.1.xml"});
}

TEST_F(PermaXMLFilesTest, AFailedWriteLeavesTheRepositoryAsItWas)
{
    TPermaHolder<TTestPerson> person = Person("A", "old");
    Write(person.Get());
    const QByteArray before = folder.Read("Persons/TTestPerson.A.1.xml");
    TFrozen frozen(folder.File("Persons"));
    if (!frozen.Active())
        GTEST_SKIP() << "the file system cannot refuse a write here";
    int count = 0;
    person->Name_->SetValue("new");
    EXPECT_TRUE(
        ErrorOf([&] { accessor.WritePermaObject(person.Get(), "Persons", count); }).startsWith("EFCreateError"));
    person->SetId("B");
    EXPECT_TRUE(
        ErrorOf([&] { accessor.WritePermaObject(person.Get(), "Persons", count); }).startsWith("EFCreateError"));
    EXPECT_EQ(Files(), QStringList{"TTestPerson.A.1.xml"});
    EXPECT_EQ(folder.Read("Persons/TTestPerson.A.1.xml"), before);
}

TEST_F(PermaXMLFilesTest, ANewFileMakesItsMissingFolderAgain)
{
    TPermaHolder<TTestPerson> first = Person("A");
    Write(first.Get());
    // Removed behind the accessor's back after it wrote there: the next new file makes it again,
    // and a storage below folders that are not there makes them all.
    ASSERT_TRUE(QDir(folder.File("Persons")).removeRecursively());
    TPermaHolder<TTestPerson> second = Person("B");
    Write(second.Get());
    EXPECT_EQ(Files(), QStringList{"TTestPerson.B.1.xml"});
    TPermaHolder<TTestPerson> third = Person("C");
    Write(third.Get(), "Deep/Er/Persons");
    EXPECT_EQ(Files("Deep/Er/Persons"), QStringList{"TTestPerson.C.1.xml"});

    // A folder that cannot be made is named, and nothing is written.
    TFrozen frozen(folder.Path());
    if (!frozen.Active())
        GTEST_SKIP() << "the file system cannot refuse a folder here";
    TPermaHolder<TTestPerson> fourth = Person("D");
    int count = 0;
    EXPECT_TRUE(ErrorOf([&] { accessor.WritePermaObject(fourth.Get(), "Others", count); }).startsWith("EInOutError"));
    EXPECT_FALSE(QDir(folder.File("Others")).exists());
}

TEST_F(PermaXMLFilesTest, BrokenFilesRaiseTheLoadingError)
{
    folder.Write("Persons/TTestPerson.A.1.xml", "<?xml version=\"1.0\"?>\r\n<TTestPerson><Age>x</Age>");
    TPermaHolder<TTestPerson> person = Person("");
    int count = 0;
    const QString error = ErrorOf([&] { accessor.ReadPermaObject(person.Get(), "Persons", "A", count); });
    EXPECT_TRUE(error.startsWith("EInOutError: Errore nel caricamento del file \"" + folder.Path() +
                                 "/Persons/TTestPerson.A.1.xml\": "))
        << error.toStdString();

    // The application's own reader goes first; its failure is reported the same way.
    accessor.OnCustomLoadXMLFile = [](TPermaObject* object, const QString& id, const QString&) {
        if (id == "A")
            throw EPermaError("mine");
        object->SetId(id);
        return true;
    };
    EXPECT_TRUE(ErrorOf([&] { accessor.ReadPermaObject(person.Get(), "Persons", "A", count); }).endsWith(": mine"));
    folder.Write("Persons/TTestPerson.C.1.xml", "not xml");
    EXPECT_TRUE(accessor.ReadPermaObject(person.Get(), "Persons", "C", count));
    EXPECT_EQ(person->Id(), "C");
}

TEST_F(PermaXMLFilesTest, ListingsAreSortedByNameAndFollowTheWildcard)
{
    for (const char* name : {"TB.2.1.xml", "ta.1.1.xml", "TC.3.1.xml", "note.txt"})
        folder.Write(QStringLiteral("Persons/") + name, "x");
    folder.Write("Others/TD.4.1.xml", "x");
    EXPECT_EQ(Listed(accessor, {"Persons", "Missing", "Others"}),
              (QStringList{"ta.1.1.xml", "TB.2.1.xml", "TC.3.1.xml", "TD.4.1.xml"}));
    EXPECT_EQ(Listed(accessor, {"Persons"}, "TB.*"), QStringList{"TB.2.1.xml"});
    EXPECT_TRUE(ErrorOf([&] { Listed(accessor, {"../Persons"}); }).startsWith("EPermaError: "));
}

TEST_F(PermaXMLFilesTest, RedirectsAndExtraFolders)
{
    TVtXMLFilesAccessor files;
    files.SetRootFolder(folder.Path());
    QDir().mkpath(folder.File("M1"));
    files.XMLStorageInfo = [](const QString& className, const QString& id, QString& storage) {
        if (id.startsWith("M1"))
            storage = "M1\\" + storage;
    };
    files.RegisterExtraFolder("M1");
    files.RegisterExtraFolder("m1\\");
    files.RegisterExtraFolder("Alias=M2");
    EXPECT_EQ(files.ClassFolderList(), (QStringList{"M1/", "Alias=M2/"}));

    TPermaHolder<TTestPerson> inModule = Person("M1-A");
    TPermaHolder<TTestPerson> plain = Person("B");
    int count = 0;
    ASSERT_TRUE(files.WritePermaObject(inModule.Get(), "Persons", count));
    ASSERT_TRUE(files.WritePermaObject(plain.Get(), "Persons", count));
    EXPECT_TRUE(QFile::exists(folder.File("M1/Persons/TTestPerson.M1-A.1.xml")));
    EXPECT_TRUE(QFile::exists(folder.File("Persons/TTestPerson.B.1.xml")));
    EXPECT_TRUE(files.LocatePermaObject("Persons", "TTestPerson", "M1-A"));
    folder.Write("M2/Persons/TTestPerson.C.1.xml", "x");
    folder.Write("M1/Others/TTestPerson.D.1.xml", "x");
    EXPECT_EQ(Listed(files, {"Persons", "Others"}), (QStringList{"TTestPerson.B.1.xml", "TTestPerson.M1-A.1.xml",
                                                                 "TTestPerson.D.1.xml", "TTestPerson.C.1.xml"}));
}

}  // namespace
