#include "Files.h"
#include "StringList.h"
#include "TestUtils.h"
#include "VtCommonMessages.h"
#include "VtLibMessages.h"
#include "VtMessageTranslator.h"
#include "VtMultiLanguageMessages.h"
#include "VtPermaMessages.h"

#include <gtest/gtest.h>

#include <map>

using namespace corvix;

namespace {

// Message files held in memory by file name; a file exists for the translator only when the
// test also writes it to disk.
struct FakeRepository {
    std::map<QString, std::vector<TMessageRecord>> files;
    QStringList opened;  // file names, in opening order
    QStringList closed;
    QString failingFile;  // opening this one raises
};

class FakeMessageFile : public TMessageFile {
public:
    FakeMessageFile(FakeRepository& repository, const QString& fileName)
        : repository_(repository), fileName_(fileName), records_(repository.files[fileName])
    {}
    bool FindRecord(const QString& componentName, const QString& propertyName, TMessageRecord& record) override
    {
        for (const TMessageRecord& r : records_)
            if (r.ComponentName == componentName && r.PropertyName == propertyName) {
                record = r;
                return true;
            }
        return false;
    }
    void PostRecord(const TMessageRecord& record) override
    {
        for (TMessageRecord& r : records_)
            if (r.ComponentName == record.ComponentName && r.PropertyName == record.PropertyName) {
                r = record;
                return;
            }
        records_.push_back(record);
    }
    void Close() override { repository_.closed << fileName_; }

private:
    FakeRepository& repository_;
    QString fileName_;
    std::vector<TMessageRecord>& records_;
};

TMessageRecord Message(const QString& key, const QString& original, const QString& translation,
                       const QString& status = QStringLiteral("*"))
{
    return {QStringLiteral("M"), QStringLiteral("Message"), key, original, translation, status, false};
}

class MessageTranslatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FinalizeMultiLanguage();
        InitializeMultiLanguage();
        InitializeMessageTranslator();
    }
    void TearDown() override
    {
        MessageTranslator().EmptyCache();
        FinalizeMultiLanguage();
        InitializeMultiLanguage();
    }

    // The message file of a unit in a language, written to disk so that it exists.
    QString UnitFile(const QString& code, const QString& idFile)
    {
        const QString name = folder.Path() + QStringLiteral("/%1/Units/%2.xml").arg(code, idFile);
        folder.Write(code + QStringLiteral("/Units/") + idFile + QStringLiteral(".xml"), "<DATAPACKET/>");
        return name;
    }
    QString GermanCommonFile() { return UnitFile(QStringLiteral("DEU"), QStringLiteral("VtCommonMessages")); }

    test::TempFolder folder;
    FakeRepository repository;
    test::Override<TMessageFileOpener> opener{MessageFileOpener, SetMessageFileOpener,
                                              [this](const QString& fileName, TAppLanguage language) {
                                                  EXPECT_EQ(language, GetCurrentLanguage());
                                                  if (fileName == repository.failingFile)
                                                      throw Exception(QStringLiteral("unreadable"));
                                                  repository.opened << fileName;
                                                  return std::make_unique<FakeMessageFile>(repository, fileName);
                                              }};
};

}  // namespace

TEST_F(MessageTranslatorTest, ItalianUserGetsCompiledTexts)
{
    const QString file = GermanCommonFile();
    repository.files[file] = {Message(QStringLiteral("STR_YES"), QStringLiteral("Sì"), QStringLiteral("Ja"))};
    EXPECT_EQ(VtCommonMessages::STR_YES(), QStringLiteral("Sì"));
    SetRepositoryPath(folder.Path());
    EXPECT_EQ(VtCommonMessages::STR_YES(), QStringLiteral("Sì"));
    EXPECT_EQ(VtCommonMessages::ERR_DROP_TRIGGER(), QStringLiteral("Errore \"%s\" in cancellazione trigger %s: %s"));
    // An empty Italian text falls back to English with a repository only.
    EXPECT_EQ(GetTranslatedMessage(QStringLiteral("VtCommonMessages"), QStringLiteral("X"), QString(),
                                   QStringLiteral("English")),
              QStringLiteral("English"));
    SetRepositoryPath(QString());
    EXPECT_EQ(GetTranslatedMessage(QStringLiteral("VtCommonMessages"), QStringLiteral("X"), QString(),
                                   QStringLiteral("English")),
              QString());
    EXPECT_TRUE(repository.opened.isEmpty());
}

TEST_F(MessageTranslatorTest, EnglishUserGetsCompiledTexts)
{
    SetCurrentLanguage(mlEnglish);
    EXPECT_EQ(VtCommonMessages::STR_YES(), QStringLiteral("Yes"));
    EXPECT_EQ(VtMultiLanguageMessages::STR_DEU(), QStringLiteral("German"));
    const auto emptyEnglish = [] {
        return GetTranslatedMessage(QStringLiteral("WexgGlobal"), QStringLiteral("K"), QStringLiteral("Italiano"),
                                    QString());
    };
    EXPECT_EQ(emptyEnglish(), QString());
    // With a repository but no English message files the Italian text stands in.
    SetRepositoryPath(folder.Path());
    EXPECT_EQ(VtCommonMessages::STR_YES(), QStringLiteral("Yes"));
    EXPECT_EQ(emptyEnglish(), QStringLiteral("Italiano"));
    // An English message file supplies the missing English text.
    repository.files[UnitFile(QStringLiteral("ENG"), QStringLiteral("WexgGlobal"))] = {
        Message(QStringLiteral("K"), QStringLiteral("Italiano"), QStringLiteral("From file"))};
    EXPECT_EQ(emptyEnglish(), QStringLiteral("From file"));
}

TEST_F(MessageTranslatorTest, OtherLanguageReadsItsMessageFileWithFallback)
{
    repository.files[GermanCommonFile()] = {
        Message(QStringLiteral("STR_YES"), QStringLiteral("Sì"), QStringLiteral("Ja \t ")),
        Message(QStringLiteral("STR_NO"), QStringLiteral("No"), QString(), QStringLiteral("!")),
        Message(QStringLiteral(" MODULO_READONLY"), QStringLiteral("Sola lettura"), QStringLiteral("Schreibgeschützt")),
    };
    SetCurrentLanguage(mlGerman);
    // Without a repository the source-language text is shown.
    EXPECT_EQ(VtCommonMessages::STR_YES(), QStringLiteral("Sì"));
    SetRepositoryPath(folder.Path());
    EXPECT_EQ(VtCommonMessages::STR_YES(), QStringLiteral("Ja"));
    EXPECT_EQ(VtCommonMessages::STR_CANCEL(), QStringLiteral("Annulla"));  // not in the file
    EXPECT_EQ(VtCommonMessages::STR_NO(), QStringLiteral("No"));           // empty translation
    const auto readOnly = [](const QString& key) {
        return GetTranslatedMessage(QStringLiteral("VtCommonMessages"), key, QStringLiteral("Sola lettura"),
                                    QStringLiteral("Read only"));
    };
    EXPECT_EQ(readOnly(QStringLiteral(" MODULO_READONLY")), QStringLiteral("Schreibgeschützt"));
    EXPECT_EQ(readOnly(QStringLiteral("MODULO_READONLY")), QStringLiteral("Sola lettura"));
    EXPECT_EQ(GetAppLanguageName(mlGerman), QStringLiteral("Tedesco"));  // no file for the unit
    EXPECT_EQ(repository.opened, QStringList{GermanCommonFile()});
    EXPECT_EQ(MessageTranslator().CacheList()->IndexOf(QStringLiteral("vtcommonmessages")), 0);
}

TEST_F(MessageTranslatorTest, SourceLanguageDecidesTheFallback)
{
    InitTranslator(folder.Path(), mlFrench, false, mlEnglish);
    EXPECT_EQ(VtCommonMessages::STR_CANCEL(), QStringLiteral("Cancel"));
    repository.files[UnitFile(QStringLiteral("FRA"), QStringLiteral("VtCommonMessages"))] = {
        Message(QStringLiteral("STR_CANCEL"), QStringLiteral("Cancel"), QStringLiteral("Annuler"))};
    EXPECT_EQ(VtCommonMessages::STR_CANCEL(), QStringLiteral("Annuler"));
    InitTranslator(folder.Path(), mlFrench, false, mlGerman);
    EXPECT_EQ(VtCommonMessages::STR_CANCEL(), QString());
}

TEST_F(MessageTranslatorTest, MissingFileIsLookedForAgainAndNoReaderFindsNothing)
{
    SetRepositoryPath(folder.Path());
    SetCurrentLanguage(mlSpanish);
    EXPECT_EQ(VtLibMessages::STR_SEARCH(), QStringLiteral("Ricerca"));
    EXPECT_EQ(MessageTranslator().CacheList()->Count(), 0);
    repository.files[UnitFile(QStringLiteral("ESP"), QStringLiteral("VtLibMessages"))] = {
        Message(QStringLiteral("STR_SEARCH"), QStringLiteral("Ricerca"), QStringLiteral("Búsqueda"))};
    EXPECT_EQ(VtLibMessages::STR_SEARCH(), QStringLiteral("Búsqueda"));

    MessageTranslator().EmptyCache();
    SetMessageFileOpener({});
    EXPECT_EQ(VtLibMessages::STR_SEARCH(), QStringLiteral("Ricerca"));
    EXPECT_EQ(MessageTranslator().CacheList()->Count(), 0);
}

TEST_F(MessageTranslatorTest, UnreadableFileRaisesAndIsNotCached)
{
    SetRepositoryPath(folder.Path());
    SetCurrentLanguage(mlGerman);
    repository.failingFile = GermanCommonFile();
    EXPECT_THROW(VtCommonMessages::STR_YES(), Exception);
    EXPECT_EQ(MessageTranslator().CacheList()->Count(), 0);
    repository.failingFile.clear();
    EXPECT_EQ(VtCommonMessages::STR_YES(), QStringLiteral("Sì"));
    EXPECT_EQ(MessageTranslator().CacheList()->Count(), 1);
}

TEST_F(MessageTranslatorTest, CacheIsEmptiedOnLanguageAndRepositoryChange)
{
    const QString common = GermanCommonFile();
    const QString perma = UnitFile(QStringLiteral("DEU"), QStringLiteral("VtPermaMessages"));
    SetRepositoryPath(folder.Path());
    SetCurrentLanguage(mlGerman);
    VtCommonMessages::STR_YES();
    VtPermaMessages::STR_ID_DESC();
    VtCommonMessages::STR_NO();
    EXPECT_EQ(repository.opened, (QStringList{common, perma}));

    SetCurrentLanguage(mlGerman);  // same language: kept
    EXPECT_TRUE(repository.closed.isEmpty());
    SetCurrentLanguage(mlItalian);
    EXPECT_EQ(repository.closed, (QStringList{perma, common}));  // last first
    SetCurrentLanguage(mlGerman);
    VtCommonMessages::STR_YES();
    EXPECT_EQ(repository.opened.size(), 3);

    SetRepositoryPath(folder.Path() + QStringLiteral("/"));  // the stored text: kept
    EXPECT_EQ(repository.closed.size(), 2);
    SetRepositoryPath(folder.Path());
    EXPECT_EQ(repository.closed.size(), 3);
    EXPECT_EQ(MessageTranslator().CacheList()->Count(), 0);
}

TEST_F(MessageTranslatorTest, FileNamesAndMissingRepository)
{
    TMessageTranslator translator;
    EXPECT_THROW(translator.GetRepositoryPath(), EMultiLanguageException);
    SetRepositoryPath(QStringLiteral("/data/Trx"));
    SetCurrentLanguage(mlPortuguese);
    EXPECT_EQ(translator.GetPathOfCurrentLanguage(), QStringLiteral("/data/Trx/PTG"));
    EXPECT_EQ(translator.GetFullFileName(QStringLiteral("VtLibMessages")),
              QStringLiteral("/data/Trx/PTG/Units/VtLibMessages.xml"));
    EXPECT_EQ(translator.CurrentLanguage(), mlPortuguese);
    // A repository written with backslashes (on Windows) is read with them and shown with "/".
    SetRepositoryPath(QStringLiteral("C:\\Trx"));
    EXPECT_EQ(translator.GetFullFileName(QStringLiteral("A")), QStringLiteral("C:/Trx/PTG/Units/A.xml"));
    EXPECT_EQ(translator.TranslateMessage(QStringLiteral("A"), QStringLiteral("K"), QString(), QString()), QString());
}

TEST_F(MessageTranslatorTest, UpdateModeHarvestsMessages)
{
    const QString file = GermanCommonFile();
    repository.files[file] = {
        Message(QStringLiteral("STR_YES"), QStringLiteral("Sì"), QStringLiteral("Ja")),
        Message(QStringLiteral("STR_NO"), QStringLiteral("Old"), QStringLiteral("Nein")),
        Message(QStringLiteral("STR_OK"), QStringLiteral("OK"), QStringLiteral("Auto"), QStringLiteral("@")),
    };
    repository.files[file][0].Deleted = true;
    InitTranslator(folder.Path(), mlGerman, true, mlItalian);
    TMessageTranslator& translator = MessageTranslator();
    const QString id = QStringLiteral("VtCommonMessages");
    EXPECT_EQ(translator.TranslateMessage(id, QStringLiteral("STR_YES"), QStringLiteral("Sì"), QString()), "Ja");
    EXPECT_EQ(translator.TranslateMessage(id, QStringLiteral("STR_NO"), QStringLiteral("No"), QString()), "Nein");
    EXPECT_EQ(translator.TranslateMessage(id, QStringLiteral("STR_OK"), QStringLiteral("OK"), QStringLiteral("Gut")),
              "Gut");
    EXPECT_EQ(translator.TranslateMessage(id, QStringLiteral("NEW1"), QStringLiteral("Nuovo"), QString()), "");
    EXPECT_EQ(translator.TranslateMessage(id, QStringLiteral("NEW2"), QStringLiteral("Nuovo"), QStringLiteral("Neu")),
              "");
    const std::vector<TMessageRecord>& records = repository.files[file];
    ASSERT_EQ(records.size(), 5u);
    EXPECT_FALSE(records[0].Deleted);
    EXPECT_EQ(records[0].Status, "*");
    EXPECT_EQ(records[1].OriginalValue, "No");
    EXPECT_EQ(records[1].Status, "?");
    EXPECT_EQ(records[2].Translation, "Gut");
    EXPECT_EQ(records[2].Status, "@");
    EXPECT_EQ(records[3].Type, "M");
    EXPECT_EQ(records[3].ComponentName, "Message");
    EXPECT_EQ(records[3].Status, "!");
    EXPECT_EQ(records[4].Translation, "Neu");
    EXPECT_EQ(records[4].Status, "@");

    // A missing file is made as an empty one, its folder created.
    EXPECT_EQ(translator.TranslateMessage(QStringLiteral("VtLibMessages"), QStringLiteral("K"), QStringLiteral("T"),
                                          QString()),
              QString());
    EXPECT_TRUE(DirectoryExists(folder.Path() + QStringLiteral("/DEU/Units")));
    EXPECT_EQ(repository.files[translator.GetFullFileName(QStringLiteral("VtLibMessages"))].size(), 1u);
}

TEST_F(MessageTranslatorTest, UpdateModeReportsFolderThatCannotBeMade)
{
    folder.Write(QStringLiteral("DEU"), "a file, not a folder");
    InitTranslator(folder.Path(), mlGerman, true, mlItalian);
    EXPECT_THROW(VtCommonMessages::STR_YES(), EMultiLanguageException);
}

// Exact texts of a sample of the library's messages, Italian then English.
TEST_F(MessageTranslatorTest, MessageTexts)
{
    struct Case {
        QString (*message)();
        const char16_t* italian;
        const char16_t* english;
    };
    const Case cases[] = {
        {&VtMultiLanguageMessages::RIAVVIA_APP, u"Riavviare l'applicazione per ottenere la nuova lingua \"%s\"",
         u"Restart application to activate the new language \"%s\""},
        {&VtMultiLanguageMessages::ROOT_DIR_TITLE, u"Selezionare la directory radice", u"Select root directory"},
        {&VtCommonMessages::STR_YESTOALL, u"Sì a tutti", u"Yes to all"},
        {&VtCommonMessages::ERRORE_DBEXPRESS_CONNESSIONE,
         u"Errore di connessione al database.\r\nVerificare se si sta accedendo al database corretto, il nome "
         u"dell'utente e la password fornita.\r\nTipo di errore: %s",
         u"Database connection error.\r\nPlease check correct database, username and password used\r\nError type: %s"},
        {&VtCommonMessages::ERR_ADD_TRIGGER, u"Errore \"%s\" in creazione trigger %s: %s",
         u"Errore \"%s\" in creazione trigger %s: %s"},
        {&VtCommonMessages::ERR_DROP_TRIGGER, u"Errore \"%s\" in cancellazione trigger %s: %s",
         u"Error \"%s\" creating trigger %s: %s"},
        {&VtCommonMessages::ERR_DROP_VIEW, u"Errore \"%s\" in cancellazione vista logica %s: %s",
         u"Error \"%s\" in cancellazione vista logica %s: %s"},
        {&VtCommonMessages::MESE_SET, u"Settembre", u"Semptember"},
        {&VtCommonMessages::ERRORE_NUM_CAMPI_DEFAULTRECORDS,
         u"La riga n°%d di DefaultRecords di %s ha un numero di campi impostati errato",
         u"The DefaultRecords row numbered %d of %s has a wrong number of fields"},
        {&VtCommonMessages::SLibXML2NotIncluded, u"Il supporto a LIBXML2 non è stato incluso nell'applicazione.",
         u"IBXML2 support is not included into the application"},
        {&VtCommonMessages::ERR_VALUE_ALREADY_EXISTS, u"Il valore \"%s\" esiste già nella lista",
         u"Value \"%s\" already exists into list"},
        {&VtLibMessages::IMAGE_NOT_FOUND, u"?\"%s\"?", u"?\"%s\"?"},
        {&VtLibMessages::GIORNO_DO, u"DO", u"SU"},
        {&VtLibMessages::ERR_OP_INTERROTTA, u"Operazione interrotta dall'utente", u"Operation aborted by the user"},
        {&VtPermaMessages::ERR_FLOAT_MIN_MAX,
         u"Il campo \"%s\" eccede i limiti! Valore minimo: %8.2f; Valore massimo: %8.2f",
         u"Field \"%s\" exceed limits! Min value: %8.2f; Max value: %8.2f"},
        {&VtPermaMessages::ERR_SELECT, u"Criterio di selezione non ancora implementato!",
         u"Selection criteria not yet impemented!"},
    };
    for (const Case& c : cases) {
        SetCurrentLanguage(mlItalian);
        EXPECT_EQ(c.message(), QString::fromUtf16(c.italian));
        SetCurrentLanguage(mlEnglish);
        EXPECT_EQ(c.message(), QString::fromUtf16(c.english));
    }
}

// Every message asks for its own key in its own unit's file.
TEST_F(MessageTranslatorTest, MessagesNameTheirUnitAndKey)
{
    SetRepositoryPath(folder.Path());
    SetCurrentLanguage(mlGerman);
    const QString perma = UnitFile(QStringLiteral("DEU"), QStringLiteral("VtPermaMessages"));
    const QString multi = UnitFile(QStringLiteral("DEU"), QStringLiteral("VtMultiLanguageMessages"));
    repository.files[perma] = {Message(QStringLiteral("ERR_UNIDIR_DATASET"), QStringLiteral("x"), QStringLiteral("P"))};
    repository.files[multi] = {
        Message(QStringLiteral("STR_PTG"), QStringLiteral("x"), QStringLiteral("Portugiesisch"))};
    EXPECT_EQ(VtPermaMessages::ERR_UNIDIR_DATASET(), QStringLiteral("P"));
    EXPECT_EQ(GetAppLanguageName(mlPortuguese), QStringLiteral("Portugiesisch"));
}
