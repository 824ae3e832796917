// Opening a dictionary folder as the program does: real files, broken and foreign input.
#include "DictionaryFolder.h"
#include "DictionaryTestRepository.h"

#include <QDirIterator>

using namespace corvix;
using namespace dicttest;

namespace {

// Each test gets a new fixture with its own repository folder. folderSetting is given the getter
// and a setter for WexgGlobal::DictionaryDir, because Open writes that setting: after opening it
// reads as the folder path plus '/'.
class FolderTest : public DictionaryTest {
protected:
    test::Override<QString> folderSetting{WexgGlobal::DictionaryDir,
                                          [](const QString& s) { WexgGlobal::DictionaryDir() = s; }};

    // A folder with a settings file, one module and one table with a field, written by the classes.
    void MakeDictionary()
    {
        // The settings file has CRLF line ends and a [QUIMBREL] section. After Open, its NAME
        // value shows up as ProgramSettings().Name, which the first test checks is "Test".
        repository.folder.Write("Corvix.ini", "[QUIMBREL]\r\nNAME=Test\r\n");
        auto module = repository.New<TDictModule>();
        module->SetModName("Main");
        module->SetSourcePath("src");
        module->SetChildUnitPrefix("C");
        module->Store(caFail);
        // Storing this table writes XMLClasses/TDictTable.TItem.1.xml, which the bad-input test
        // copies to build its wrong-class case.
        TPermaHolder<TDictTable> table = repository.NewTable("TItem");
        repository.AddField(table.Get(), "Code", 1)->SetFldLen(10);
        // The module name is set in lower case on purpose, because after opening the table must
        // report "MAIN".
        table->SetModuleName("main");
        table->Store(caFail);
    }

    // Every file below the folder with its bytes, the lookup folders left out.
    QMap<QString, QByteArray> Snapshot(bool withLookups = false) const
    {
        QMap<QString, QByteArray> files;
        // Files are found recursively and keyed by their path relative to the folder. For example,
        // folder /tmp/x and file /tmp/x/XMLClasses/a.xml give the key "XMLClasses/a.xml" and the
        // storage "XMLClasses".
        QDirIterator it(repository.folder.Path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = path.mid(repository.folder.Path().size() + 1);
            const QString storage = relative.section(u'/', 0, 0);
            // The four lookup storages are skipped by default because opening may write them
            // again. The comparisons then see only the files the test itself wrote.
            if (!withLookups && (storage == "XMLFieldKind" || storage == "XMLFieldType" ||
                                 storage == "XMLTriggerType" || storage == "XMLScriptType"))
                continue;
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            files.insert(relative, file.readAll());
        }
        return files;
    }

    // Opens a fresh TDictionaryFolder on the fixture folder. It returns the EPermaAccessError
    // message, or an empty string when the open succeeds. Any other exception passes through to
    // the test.
    QString OpenError()
    {
        try {
            TDictionaryFolder dictionary;
            dictionary.Open(repository.folder.Path());
        } catch (const EPermaAccessError& e) {
            return e.Message();
        }
        return {};
    }

    TDictRepository repository;
};

}  // namespace

TEST_F(FolderTest, OpensAndCountsEveryClass)
{
    MakeDictionary();
    const QMap<QString, QByteArray> before = Snapshot(true);
    TDictionaryFolder dictionary;
    dictionary.Open(repository.folder.Path());
    EXPECT_TRUE(dictionary.IsOpen());
    EXPECT_EQ(WexgGlobal::DictionaryDir(), repository.folder.Path() + u'/');
    EXPECT_EQ(WexgGlobal::ProgramSettings().Name, "Test");
    // The comparison is ordered, so the class order matters as well as the counts. The 20, 2 and 4
    // lookup objects come from opening itself, because MakeDictionary writes no lookup files.
    const QList<QPair<QString, int>> expected = {
        {"TDictModule", 1}, {"TDictFieldType", 20}, {"TDictFieldKind", 2}, {"TDictTriggerType", 4},
        {"TDictTable", 1},  {"TDictStoredProc", 0}, {"TDictView", 0},      {"TDictScript", 0}};
    EXPECT_EQ(dictionary.CountsByClass(), expected);
    // The test takes the only table to be the last object, after every class whose count is
    // non-zero.
    auto* table = CheckedCast<TDictTable>(dictionary.Objects()->Items(dictionary.Objects()->Count() - 1));
    EXPECT_EQ(table->GetDictFields(0)->GetFldLen(), 10);
    EXPECT_EQ(table->GetModuleName(), "MAIN");
    // A second open in the same language writes nothing.
    dictionary.Open(repository.folder.Path());
    // Lookups are included here, so a second open must leave every file byte for byte the same.
    EXPECT_EQ(Snapshot(true), before);
    // A lookup gone from the folder is written again and listed with the others.
    const QString fieldType = "XMLFieldType/" + repository.Files("XMLFieldType").first();
    ASSERT_TRUE(QFile::remove(repository.folder.File(fieldType)));
    // Reopening after one field-type file was deleted must restore the counts and the exact set of
    // file names.
    dictionary.Open(repository.folder.Path());
    EXPECT_EQ(dictionary.CountsByClass(), expected);
    EXPECT_EQ(Snapshot(true).keys(), before.keys());
    dictionary.Close();
    // Close leaves the object list empty.
    EXPECT_EQ(dictionary.Objects()->Count(), 0);
}

TEST_F(FolderTest, AFolderThatIsNoDictionarySaysWhatIsWrongInEachLanguage)
{
    const QString missing = repository.folder.Path() + "/does-not-exist/";
    const QString bare = repository.folder.Path() + "/bare/";
    // The "bare" folder has a storage subfolder but no Corvix.ini, so it fails for a different
    // reason than the missing folder.
    ASSERT_TRUE(QDir().mkpath(bare + "XMLModules"));
    struct Case {
        TAppLanguage language;
        QString folder;
        QString expected;
    };
    const Case cases[] = {
        {mlEnglish, missing, "Error opening dictionary from folder " + missing + ": the folder does not exist"},
        {mlEnglish, bare, "Error opening dictionary from folder " + bare + ": the folder holds no Corvix.ini"},
        {mlItalian, missing, "Errore in apertura Dizionario dalla cartella " + missing + ": la cartella non esiste"},
        {mlItalian, bare,
         "Errore in apertura Dizionario dalla cartella " + bare + ": la cartella non contiene il file Corvix.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        SetCurrentLanguage(c.language);
        TDictionaryFolder dictionary;
        try {
            dictionary.Open(c.folder);
            ADD_FAILURE() << "opened";
        } catch (const EPermaAccessError& e) {
            EXPECT_EQ(e.Message(), c.expected);
        }
        // A failed open must not create the missing folder.
        EXPECT_FALSE(QFileInfo::exists(missing));
    }
}

TEST_F(FolderTest, BadInputFailsTheOpeningNamingFileAndCause)
{
    const QString root = repository.folder.Path() + u'/';
    const QString prefix = "Error opening dictionary from folder " + root + ": ";
    MakeDictionary();
    QFile::remove(repository.folder.File("Corvix.ini"));
    EXPECT_EQ(OpenError(), prefix + "the folder holds no Corvix.ini");
    repository.folder.Write("Quimbrel.ini", "[QUIMBREL]\r\n");
    // A Quimbrel.ini holding only its section heading is enough for the open to succeed.
    EXPECT_EQ(OpenError(), "");

    struct Case {
        const char* title;
        const char* file;
        QByteArray content;
        const char* cause;  // a text the message holds beside the file name
    };
    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    // An empty cause always matches contains(), so those cases check only the prefix and the file
    // name. The non-numeric lookup Id "abc" must also appear in the message. The wrong-class case
    // takes the real TItem file, renames it and turns its field elements into index elements.
    const std::vector<Case> cases = {
        {"broken XML", "XMLClasses/TDictTable.TBroken.1.xml", declaration + "<TDictTable><Id>TBroken</Id>", ""},
        {"foreign XML", "XMLClasses/TDictTable.TForeign.1.xml", declaration + "<Something>else</Something>\r\n", ""},
        {"lookup Id no number", "XMLFieldType/TDictFieldType.abc.1.xml",
         declaration + "<TDictFieldType>\r\n  <Id>abc</Id>\r\n</TDictFieldType>\r\n", "abc"},
        {"part of the wrong class", "XMLClasses/TDictTable.TWrong.1.xml",
         repository.folder.Read("XMLClasses/TDictTable.TItem.1.xml")
             .replace("TItem", "TWrong")
             .replace("<TDictField>", "<TDictIndex>")
             .replace("</TDictField>", "</TDictIndex>"),
         ""},
    };
    for (const Case& c : cases) {
        // The snapshot is taken before the bad file is written and compared after it is removed.
        // This proves that a failed open writes no non-lookup file.
        const QMap<QString, QByteArray> before = Snapshot();
        repository.folder.Write(c.file, c.content);
        const QString message = OpenError();
        EXPECT_TRUE(message.startsWith(prefix)) << c.title << ": " << message.toStdString();
        // The storage folder is dropped from the path, e.g. "TDictTable.TBroken.1.xml", so only
        // the file name itself must appear.
        EXPECT_TRUE(message.contains(QString(c.file).section(u'/', 1))) << c.title << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(c.cause)) << c.title << ": " << message.toStdString();
        QFile::remove(repository.folder.File(c.file));
        // Nothing but lookups is written.
        EXPECT_EQ(Snapshot(), before) << c.title;
    }
}
