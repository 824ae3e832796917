/*
 * Tests the message translator, which returns each message's compiled Italian or English text. For
 * other languages, or when a text is missing, it looks the message up in a per-unit file under
 * <repository>/<language code>/Units/<unit>.xml. The fixture swaps the file opener for one backed
 * by FakeRepository, which logs opened and closed names and can be told to fail. Tests cover
 * fallbacks, caching of opened files, emptying the cache on a change of language or repository,
 * and update mode, which writes new or changed records back.
 */
#include "Files.h"
#include "StringList.h"
#include "TestUtils.h"
#include "VtCommonMessages.h"
#include "VtDbLib.h"
#include "VtLibMessages.h"
#include "VtMessageTranslator.h"
#include "VtMultiLanguageMessages.h"
#include "VtPermaMessages.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <map>

using namespace corvix;

namespace {

// Message files held in memory by file name; a file exists for the translator only when the
// test also writes it to disk.
struct FakeRepository {
    // Records by full file name; a key must equal the translator's own file name, as UnitFile
    // returns it.
    std::map<QString, std::vector<TMessageRecord>> files;
    QStringList opened;  // file names, in opening order
    // Names in the order Close was called on them.
    QStringList closed;
    QString failingFile;  // opening this one raises
};

// A message file over the repository's records for one name. It keeps no records of its own, so
// whatever PostRecord changes is seen through repository.files.
class FakeMessageFile : public TMessageFile {
public:
    // files[fileName] creates an empty record list when the name has none, so a file on disk
    // without records opens as an empty one. The reference stays valid as other names are added,
    // since std::map does not move its elements.
    FakeMessageFile(FakeRepository& repository, const QString& fileName)
        : repository_(repository), fileName_(fileName), records_(repository.files[fileName])
    {}
    // Linear search for the record matching both names; on a hit the record is copied out. Deleted
    // records are found as well.
    bool FindRecord(const QString& componentName, const QString& propertyName, TMessageRecord& record) override
    {
        for (const TMessageRecord& r : records_)
            if (r.ComponentName == componentName && r.PropertyName == propertyName) {
                record = r;
                return true;
            }
        return false;
    }
    // Replaces the record with the same component and property names, or appends it when there is
    // none, which is how update mode's new messages end up at the end of the list.
    void PostRecord(const TMessageRecord& record) override
    {
        for (TMessageRecord& r : records_)
            if (r.ComponentName == record.ComponentName && r.PropertyName == record.PropertyName) {
                r = record;
                return;
            }
        records_.push_back(record);
    }
    // Only logs the close; the records already live in the repository.
    void Close() override { repository_.closed << fileName_; }

private:
    FakeRepository& repository_;
    QString fileName_;
    std::vector<TMessageRecord>& records_;
};

// Builds a record of type "M" under component "Message", with the key as property name; the status
// defaults to "*" and the record is not deleted.
TMessageRecord Message(const QString& key, const QString& original, const QString& translation,
                       const QString& status = QStringLiteral("*"))
{
    return {QStringLiteral("M"), QStringLiteral("Message"), key, original, translation, status, false};
}

class MessageTranslatorTest : public ::testing::Test {
protected:
    // The multi-language state is finalised and initialised again, so that language and repository
    // settings from one test do not reach the next.
    void SetUp() override
    {
        FinalizeMultiLanguage();
        InitializeMultiLanguage();
        InitializeMessageTranslator();
    }
    // Cached files refer to repository, so the cache is emptied here, before the fixture's members
    // are destroyed.
    void TearDown() override
    {
        MessageTranslator().EmptyCache();
        FinalizeMultiLanguage();
        InitializeMultiLanguage();
    }

    // The message file of a unit in a language, written to disk so that it exists.
    QString UnitFile(const QString& code, const QString& idFile)
    {
        // The absolute name the translator builds is used as the key in repository.files, while
        // folder.Write takes the same path relative to the folder.
        const QString name = folder.Path() + QStringLiteral("/%1/Units/%2.xml").arg(code, idFile);
        folder.Write(code + QStringLiteral("/Units/") + idFile + QStringLiteral(".xml"), "<DATAPACKET/>");
        return name;
    }
    QString GermanCommonFile() { return UnitFile(QStringLiteral("DEU"), QStringLiteral("VtCommonMessages")); }

    test::TempFolder folder;
    FakeRepository repository;
    // The opener checks that it is called for the current language and raises for failingFile
    // before logging anything. Otherwise it logs the name and returns a fake file. Declared after
    // repository and folder, it is destroyed before them.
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
    // The German file and its record exist, yet an Italian user gets the compiled text both before
    // and after the repository is set, and no file is ever opened.
    repository.files[file] = {Message(QStringLiteral("STR_YES"), QStringLiteral("Sì"), QStringLiteral("Ja"))};
    EXPECT_EQ(VtCommonMessages::STR_YES(), QStringLiteral("Sì"));
    SetRepositoryPath(folder.Path());
    EXPECT_EQ(VtCommonMessages::STR_YES(), QStringLiteral("Sì"));
    EXPECT_EQ(VtCommonMessages::ERR_DROP_TRIGGER(), QStringLiteral("Errore \"%s\" in cancellazione trigger %s: %s"));
    // An empty Italian text falls back to English with a repository only.
    EXPECT_EQ(GetTranslatedMessage(QStringLiteral("VtCommonMessages"), QStringLiteral("X"), QString(),
                                   QStringLiteral("English")),
              QStringLiteral("English"));
    // Without a repository, the empty Italian text is returned as it is.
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
    // Without a repository, the empty English text is returned unchanged.
    EXPECT_EQ(emptyEnglish(), QString());
    // With a repository but no English message files the Italian text stands in.
    SetRepositoryPath(folder.Path());
    EXPECT_EQ(VtCommonMessages::STR_YES(), QStringLiteral("Yes"));
    EXPECT_EQ(emptyEnglish(), QStringLiteral("Italiano"));
    // An English message file supplies the missing English text.
    repository.files[UnitFile(QStringLiteral("ENG"), QStringLiteral("WexgGlobal"))] = {
        Message(QStringLiteral("K"), QStringLiteral("Italiano"), QStringLiteral("From file"))};
    // The file is looked for again at this call although the call before found none, so a missing
    // file is not remembered.
    EXPECT_EQ(emptyEnglish(), QStringLiteral("From file"));
}

TEST_F(MessageTranslatorTest, OtherLanguageReadsItsMessageFileWithFallback)
{
    // German records: a translation with a trailing tab and blanks, an empty translation with
    // status !, and a key that starts with a space.
    repository.files[GermanCommonFile()] = {
        Message(QStringLiteral("STR_YES"), QStringLiteral("Sì"), QStringLiteral("Ja \t ")),
        Message(QStringLiteral("STR_NO"), QStringLiteral("No"), QString(), QStringLiteral("!")),
        Message(QStringLiteral(" MODULO_READONLY"), QStringLiteral("Sola lettura"), QStringLiteral("Schreibgeschützt")),
    };
    SetCurrentLanguage(mlGerman);
    // Without a repository the source-language text is shown.
    EXPECT_EQ(VtCommonMessages::STR_YES(), QStringLiteral("Sì"));
    SetRepositoryPath(folder.Path());
    // The trailing tab and blanks are trimmed from the translation.
    EXPECT_EQ(VtCommonMessages::STR_YES(), QStringLiteral("Ja"));
    EXPECT_EQ(VtCommonMessages::STR_CANCEL(), QStringLiteral("Annulla"));  // not in the file
    EXPECT_EQ(VtCommonMessages::STR_NO(), QStringLiteral("No"));           // empty translation
    const auto readOnly = [](const QString& key) {
        return GetTranslatedMessage(QStringLiteral("VtCommonMessages"), key, QStringLiteral("Sola lettura"),
                                    QStringLiteral("Read only"));
    };
    // Keys match exactly: the leading space belongs to the key, and without it no record is found
    // and the Italian text stands.
    EXPECT_EQ(readOnly(QStringLiteral(" MODULO_READONLY")), QStringLiteral("Schreibgeschützt"));
    EXPECT_EQ(readOnly(QStringLiteral("MODULO_READONLY")), QStringLiteral("Sola lettura"));
    // The multi-language unit has no German file on disk, so the language name stays Italian.
    EXPECT_EQ(GetAppLanguageName(mlGerman), QStringLiteral("Tedesco"));  // no file for the unit
    // Several lookups in the same unit open its file once, and the cache lists the unit in lower
    // case.
    EXPECT_EQ(repository.opened, QStringList{GermanCommonFile()});
    EXPECT_EQ(MessageTranslator().CacheList()->IndexOf(QStringLiteral("vtcommonmessages")), 0);
}

TEST_F(MessageTranslatorTest, SourceLanguageDecidesTheFallback)
{
    // The arguments are the repository, the current language, the update-mode flag and the source
    // language. With English as source and no French file, the compiled English text is returned.
    InitTranslator(folder.Path(), mlFrench, false, mlEnglish);
    EXPECT_EQ(VtCommonMessages::STR_CANCEL(), QStringLiteral("Cancel"));
    repository.files[UnitFile(QStringLiteral("FRA"), QStringLiteral("VtCommonMessages"))] = {
        Message(QStringLiteral("STR_CANCEL"), QStringLiteral("Cancel"), QStringLiteral("Annuler"))};
    // The French file written afterwards is found at the next call and gives the translation.
    EXPECT_EQ(VtCommonMessages::STR_CANCEL(), QStringLiteral("Annuler"));
    InitTranslator(folder.Path(), mlFrench, false, mlGerman);
    // With German as the source language, the same call returns an empty text.
    EXPECT_EQ(VtCommonMessages::STR_CANCEL(), QString());
}

TEST_F(MessageTranslatorTest, MissingFileIsLookedForAgainAndNoReaderFindsNothing)
{
    SetRepositoryPath(folder.Path());
    SetCurrentLanguage(mlSpanish);
    // No Spanish file yet: the compiled Italian text is shown and nothing is cached.
    EXPECT_EQ(VtLibMessages::STR_SEARCH(), QStringLiteral("Ricerca"));
    EXPECT_EQ(MessageTranslator().CacheList()->Count(), 0);
    repository.files[UnitFile(QStringLiteral("ESP"), QStringLiteral("VtLibMessages"))] = {
        Message(QStringLiteral("STR_SEARCH"), QStringLiteral("Ricerca"), QStringLiteral("Búsqueda"))};
    EXPECT_EQ(VtLibMessages::STR_SEARCH(), QStringLiteral("Búsqueda"));

    MessageTranslator().EmptyCache();
    // Without an opener no file can be read, so messages fall back to Italian and the cache stays
    // empty even though the Spanish file exists.
    SetMessageFileOpener({});
    EXPECT_EQ(VtLibMessages::STR_SEARCH(), QStringLiteral("Ricerca"));
    EXPECT_EQ(MessageTranslator().CacheList()->Count(), 0);
}

TEST_F(MessageTranslatorTest, UnreadableFileRaisesAndIsNotCached)
{
    SetRepositoryPath(folder.Path());
    SetCurrentLanguage(mlGerman);
    repository.failingFile = GermanCommonFile();
    // The opener's exception passes through the message call, and the file is not cached, so the
    // next call tries it again.
    EXPECT_THROW(VtCommonMessages::STR_YES(), Exception);
    EXPECT_EQ(MessageTranslator().CacheList()->Count(), 0);
    repository.failingFile.clear();
    // The German file now opens but has no records, so the Italian text stands; this time the file
    // is cached.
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
    // STR_NO reuses the cached common file, so only two opens are logged, in order of first use.
    EXPECT_EQ(repository.opened, (QStringList{common, perma}));

    SetCurrentLanguage(mlGerman);  // same language: kept
    EXPECT_TRUE(repository.closed.isEmpty());
    // A different language closes every cached file, the most recently opened first.
    SetCurrentLanguage(mlItalian);
    EXPECT_EQ(repository.closed, (QStringList{perma, common}));  // last first
    SetCurrentLanguage(mlGerman);
    VtCommonMessages::STR_YES();
    // Only the common file is opened again.
    EXPECT_EQ(repository.opened.size(), 3);

    SetRepositoryPath(folder.Path() + QStringLiteral("/"));  // the stored text: kept
    EXPECT_EQ(repository.closed.size(), 2);
    // Setting the path again here closes the one cached file and empties the cache.
    SetRepositoryPath(folder.Path());
    EXPECT_EQ(repository.closed.size(), 3);
    EXPECT_EQ(MessageTranslator().CacheList()->Count(), 0);
}

TEST_F(MessageTranslatorTest, FileNamesAndMissingRepository)
{
    // A translator made here reads the global settings: with no repository set, asking for its
    // path raises.
    TMessageTranslator translator;
    EXPECT_THROW(translator.GetRepositoryPath(), EMultiLanguageException);
    SetRepositoryPath(QStringLiteral("/data/Trx"));
    SetCurrentLanguage(mlPortuguese);
    // The language folder is the repository plus the language's three-letter code.
    EXPECT_EQ(translator.GetPathOfCurrentLanguage(), QStringLiteral("/data/Trx/PTG"));
    EXPECT_EQ(translator.GetFullFileName(QStringLiteral("VtLibMessages")),
              QStringLiteral("/data/Trx/PTG/Units/VtLibMessages.xml"));
    EXPECT_EQ(translator.CurrentLanguage(), mlPortuguese);
    // A repository written with backslashes (on Windows) is read with them and shown with "/".
    SetRepositoryPath(QStringLiteral("C:\\Trx"));
    EXPECT_EQ(translator.GetFullFileName(QStringLiteral("A")), QStringLiteral("C:/Trx/PTG/Units/A.xml"));
    // No file exists under that path, so empty texts in give an empty text out.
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
    // The STR_YES record is marked deleted before the translator starts.
    repository.files[file][0].Deleted = true;
    // Update mode, with German as the current language and Italian as the source.
    InitTranslator(folder.Path(), mlGerman, true, mlItalian);
    TMessageTranslator& translator = MessageTranslator();
    const QString id = QStringLiteral("VtCommonMessages");
    // A deleted record is still found and returned, and it is written back undeleted with status
    // *.
    EXPECT_EQ(translator.TranslateMessage(id, QStringLiteral("STR_YES"), QStringLiteral("Sì"), QString()), "Ja");
    // A changed original replaces the stored one; the record keeps its translation and gets status
    // ?.
    EXPECT_EQ(translator.TranslateMessage(id, QStringLiteral("STR_NO"), QStringLiteral("No"), QString()), "Nein");
    // A record with status @ takes the English text given as its translation and returns it.
    EXPECT_EQ(translator.TranslateMessage(id, QStringLiteral("STR_OK"), QStringLiteral("OK"), QStringLiteral("Gut")),
              "Gut");
    // Keys not in the file are appended and give an empty text. Without English the new record
    // gets status !; with English that text becomes its translation, with status @.
    EXPECT_EQ(translator.TranslateMessage(id, QStringLiteral("NEW1"), QStringLiteral("Nuovo"), QString()), "");
    EXPECT_EQ(translator.TranslateMessage(id, QStringLiteral("NEW2"), QStringLiteral("Nuovo"), QStringLiteral("Neu")),
              "");
    // records refers into the repository, so it shows what PostRecord wrote.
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
    // In update mode the missing language folder is created, and the new file gets the one record.
    EXPECT_TRUE(DirectoryExists(folder.Path() + QStringLiteral("/DEU/Units")));
    EXPECT_EQ(repository.files[translator.GetFullFileName(QStringLiteral("VtLibMessages"))].size(), 1u);
}

TEST_F(MessageTranslatorTest, UpdateModeReportsFolderThatCannotBeMade)
{
    // A plain file named DEU takes the place of the language folder, so update mode cannot create
    // it and the first message raises EMultiLanguageException.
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
         u"Error \"%s\" creating trigger %s: %s"},
        {&VtCommonMessages::ERR_DROP_TRIGGER, u"Errore \"%s\" in cancellazione trigger %s: %s",
         u"Error \"%s\" deleting trigger %s: %s"},
        {&VtCommonMessages::ERR_DROP_VIEW, u"Errore \"%s\" in cancellazione vista logica %s: %s",
         u"Error \"%s\" deleting logical view %s: %s"},
        {&VtCommonMessages::MESE_SET, u"Settembre", u"September"},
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
    // The language is set before each read, so every message is checked in both languages whatever
    // the previous entry left.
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
    // Each message reads its own unit's file: the perma key from VtPermaMessages, and the language
    // name from VtMultiLanguageMessages under STR_PTG.
    EXPECT_EQ(VtPermaMessages::ERR_UNIDIR_DATASET(), QStringLiteral("P"));
    EXPECT_EQ(GetAppLanguageName(mlPortuguese), QStringLiteral("Portugiesisch"));
}

namespace {

// A message the upper layers read: its unit, key, texts and the number of arguments its format
// takes (the same in both languages, or a caller would raise in one of them).
struct TQuotedMessage {
    QString (*message)();
    const char* unit;
    const char* key;
    const char16_t* italian;
    const char16_t* english;
    // The directive count expected in both texts.
    int arguments;
};

// The format directives of a text ("%%" is none).
int FormatArguments(const QString& text)
{
    // Matches a % not followed by another %, then any flag, width, precision, colon or *
    // characters, then a letter. "%8.2f" counts once and "Versione %d.%d (Build %d.%d)" counts 4;
    // being static, the pattern is compiled once.
    static const QRegularExpression directive(QStringLiteral("%(?!%)[-0-9.:*]*[a-zA-Z]"));
    return int(text.count(directive));
}

namespace cm = VtCommonMessages;
namespace lm = VtLibMessages;

// Pairs each message function with the unit and key its file entry must carry; the German files
// below are built from these columns.
const TQuotedMessage kQuotedMessages[] = {
    {cm::STR_YES, "VtCommonMessages", "STR_YES", u"Sì", u"Yes", 0},
    {cm::STR_NO, "VtCommonMessages", "STR_NO", u"No", u"No", 0},
    {cm::STR_OK, "VtCommonMessages", "STR_OK", u"OK", u"OK", 0},
    {cm::STR_CANCEL, "VtCommonMessages", "STR_CANCEL", u"Annulla", u"Cancel", 0},
    {cm::STR_ABORT, "VtCommonMessages", "STR_ABORT", u"Interrompi", u"Abort", 0},
    {cm::STR_RETRY, "VtCommonMessages", "STR_RETRY", u"Riprova", u"Retry", 0},
    {cm::STR_IGNORE, "VtCommonMessages", "STR_IGNORE", u"Ignora", u"Ignore", 0},
    {cm::STR_ALL, "VtCommonMessages", "STR_ALL", u"Tutti", u"All", 0},
    {cm::STR_NOTOALL, "VtCommonMessages", "STR_NOTOALL", u"No a tutti", u"No to all", 0},
    {cm::STR_YESTOALL, "VtCommonMessages", "STR_YESTOALL", u"Sì a tutti", u"Yes to all", 0},
    {cm::STR_HELP, "VtCommonMessages", "STR_HELP", u"Aiuto", u"Help", 0},
    {cm::STR_WARNING, "VtCommonMessages", "STR_WARNING", u"Attenzione", u"Warning", 0},
    {cm::STR_ERROR, "VtCommonMessages", "STR_ERROR", u"Errore", u"Error", 0},
    {cm::STR_INFORMATION, "VtCommonMessages", "STR_INFORMATION", u"Informazione", u"Information", 0},
    {cm::STR_CONFIRM, "VtCommonMessages", "STR_CONFIRM", u"Conferma", u"Confirm", 0},
    {cm::STR_CLOSE, "VtCommonMessages", "STR_CLOSE", u"Chiudi", u"Close", 0},
    {cm::STR_EXIT, "VtCommonMessages", "STR_EXIT", u"Esci", u"Exit", 0},
    {cm::ALL_FILES_FILTER, "VtCommonMessages", "ALL_FILES_FILTER", u"Tutti i file|*.*", u"All files|*.*", 0},
    {cm::DEFAULT_DIALOG_TITLE, "VtCommonMessages", "DEFAULT_DIALOG_TITLE", u"Seleziona il file da aprire",
     u"Select the file to open", 0},
    {cm::ERR_COPY_FILE, "VtCommonMessages", "ERR_COPY_FILE", u"Impossibile copiare il file \"%s\" in \"%s\"",
     u"Cannot copy file \"%s\" as \"%s\"", 2},
    {cm::ERR_DEFAULT_DICT_NOT_FOUND, "VtCommonMessages", "ERR_DEFAULT_DICT_NOT_FOUND",
     u"Dizionario Dati di default non assegnato", u"Default Data Dictionary not assigned", 0},
    {cm::LOOKUP_CAPTION, "VtCommonMessages", "LOOKUP_CAPTION", u"Ispeziona riferimento", u"Lookup reference", 0},
    {cm::CLEAR_CAPTION, "VtCommonMessages", "CLEAR_CAPTION", u"Svuota riferimento", u"Clear reference", 0},
    {cm::ADD_ELEMENT, "VtCommonMessages", "ADD_ELEMENT", u"Aggiungi un valore", u"Add a value", 0},
    {cm::REMOVE_ELEMENT, "VtCommonMessages", "REMOVE_ELEMENT", u"Rimuovi il valore selezionato",
     u"Remove selected value", 0},
    {cm::DELETE_ALL, "VtCommonMessages", "DELETE_ALL", u"Svuota la lista di valori", u"Clear the list of values", 0},
    {cm::OPEN_SELECTION, "VtCommonMessages", "OPEN_SELECTION", u"Apri finestra di selezione", u"Open selection form",
     0},
    {cm::INPUT_VALUE_CAPTION, "VtCommonMessages", "INPUT_VALUE_CAPTION", u"Inserimento valore da aggiungere",
     u"Input value to be added", 0},
    {cm::ERR_VALUE_ALREADY_EXISTS, "VtCommonMessages", "ERR_VALUE_ALREADY_EXISTS",
     u"Il valore \"%s\" esiste già nella lista", u"Value \"%s\" already exists into list", 1},
    {cm::TEXT_FILTER, "VtCommonMessages", "TEXT_FILTER", u"File di testo (*.txt)|*.txt", u"Text files (*.txt)|*.txt",
     0},
    {cm::INI_FILTER, "VtCommonMessages", "INI_FILTER", u"File di configurazione (*.ini)|*.ini",
     u"Configuration files (*.ini)|*.ini", 0},
    {cm::ALL_DOCS_FILTER, "VtCommonMessages", "ALL_DOCS_FILTER", u"Tutti i documenti (%s)|%s", u"All documents (%s)|%s",
     2},
    {cm::UNSUPPORTED_FILE, "VtCommonMessages", "UNSUPPORTED_FILE", u"Formato file non supportato",
     u"Unsupported file format", 0},
    {cm::LOAD_CAPTION, "VtCommonMessages", "LOAD_CAPTION", u"Carica", u"Load", 0},
    {cm::SAVE_CAPTION, "VtCommonMessages", "SAVE_CAPTION", u"Salva", u"Save", 0},
    {cm::SHOW_CAPTION, "VtCommonMessages", "SHOW_CAPTION", u"Mostra", u"View", 0},
    {cm::DELETE_CAPTION, "VtCommonMessages", "DELETE_CAPTION", u"Elimina", u"Delete", 0},
    {cm::LOAD_FROM_FILE, "VtCommonMessages", "LOAD_FROM_FILE", u"Carica da un file...", u"Load from file...", 0},
    {cm::SAVE_TO_FILE, "VtCommonMessages", "SAVE_TO_FILE", u"Salva in un file...", u"Save to file...", 0},
    {cm::SHOW_CONTENT, "VtCommonMessages", "SHOW_CONTENT", u"Mostra contenuto", u"Show content", 0},
    {cm::DELETE_CONTENT, "VtCommonMessages", "DELETE_CONTENT", u"Cancella il contenuto", u"Delete content", 0},
    {cm::STRINGA_X_NON_NEL_FORMATO_Y, "VtCommonMessages", "STRINGA_X_NON_NEL_FORMATO_Y",
     u"La stringa \"%s\" non è nel formato \"%s\"", u"The string \"%s\" is not in the format \"%s\"", 2},
    {cm::ERR_DRIVER_NOT_SUPPORTED, "VtCommonMessages", "ERR_DRIVER_NOT_SUPPORTED", u"Driver \"%s\" non supportato",
     u"Driver \"%s\" not supported", 1},
    {lm::IMAGE_NOT_FOUND, "VtLibMessages", "IMAGE_NOT_FOUND", u"?\"%s\"?", u"?\"%s\"?", 1},
    {lm::ERR_NO_CHANGE_DIR, "VtLibMessages", "ERR_NO_CHANGE_DIR",
     u"Attenzione: Non è possibile salvare i dati in una cartella differente",
     u"Warning: is not possible to save data in a different folder", 0},
    {lm::ERR_NO_EDITING_DATASET, "VtLibMessages", "ERR_NO_EDITING_DATASET",
     u"Impossibile editare il campo se non si è in fase di inserimento/modifica",
     u"Cannot edit field if you aren't in edit state", 0},
    {lm::ERR_READONLY_FIELD, "VtLibMessages", "ERR_READONLY_FIELD", u"Impossibile modificare un campo di sola lettura",
     u"Cannot edit a read-only field", 0},
    {lm::STR_SEARCH, "VtLibMessages", "STR_SEARCH", u"Ricerca", u"Search", 0},
    {lm::STR_SEARCH_VALUE, "VtLibMessages", "STR_SEARCH_VALUE", u"Valore da ricercare", u"Search value", 0},
    {lm::STR_SEARCH_KEYS, "VtLibMessages", "STR_SEARCH_KEYS", u"Chiavi di ricerca", u"Search keys", 0},
    {lm::STR_SEARCH_OPTIONS, "VtLibMessages", "STR_SEARCH_OPTIONS", u"Opzioni di ricerca", u"Search options", 0},
    {lm::STR_CASE_SENSITIVE, "VtLibMessages", "STR_CASE_SENSITIVE", u"Controlla maiuscole/minuscole", u"Case sensitive",
     0},
    {lm::STR_EXACT_MATCH, "VtLibMessages", "STR_EXACT_MATCH", u"Valore esatto", u"Exact match", 0},
    {lm::STR_ABOUT, "VtLibMessages", "STR_ABOUT", u"Informazioni", u"About", 0},
    {lm::STR_VERSION, "VtLibMessages", "STR_VERSION", u"Versione %d.%d (Build %d.%d)", u"Version %d.%d (Build %d.%d)",
     4},
    {lm::STR_MEMORY_AVAIL, "VtLibMessages", "STR_MEMORY_AVAIL", u"Memoria disponibile:", u"Memory available:", 0},
    {lm::ERR_MAX_LENGTH, "VtLibMessages", "ERR_MAX_LENGTH", u"La Proprietà MaxLength accetta solo valori positivi",
     u"MaxLength property accepts only positive values", 0},
    {lm::ERR_NUM_VALUES, "VtLibMessages", "ERR_NUM_VALUES", u"Impossibile impostare NumberValues senza elementi",
     u"Cannot set NumberValues without elements", 0},
    {lm::GIORNO_DO, "VtLibMessages", "GIORNO_DO", u"DO", u"SU", 0},
    {lm::GIORNO_LU, "VtLibMessages", "GIORNO_LU", u"LU", u"MO", 0},
    {lm::GIORNO_MA, "VtLibMessages", "GIORNO_MA", u"MA", u"TU", 0},
    {lm::GIORNO_ME, "VtLibMessages", "GIORNO_ME", u"ME", u"WE", 0},
    {lm::GIORNO_GI, "VtLibMessages", "GIORNO_GI", u"GI", u"TH", 0},
    {lm::GIORNO_VE, "VtLibMessages", "GIORNO_VE", u"VE", u"FR", 0},
    {lm::GIORNO_SA, "VtLibMessages", "GIORNO_SA", u"SA", u"SA", 0},
    {lm::TIME_LABEL, "VtLibMessages", "TIME_LABEL", u"Ora:", u"Time:", 0},
    {lm::IMMAGINI_NON_COMPATIBILI, "VtLibMessages", "IMMAGINI_NON_COMPATIBILI",
     u"Errore in fase di caricamento del file %s: non è compatibile!", u"Error loading file %s: incompatible format!",
     1},
    {lm::LAYOUT_CAMPI, "VtLibMessages", "LAYOUT_CAMPI", u"Modifica layout campi", u"Change fields layout", 0},
    {lm::STR_OPTIONS, "VtLibMessages", "STR_OPTIONS", u"Opzioni", u"Options", 0},
    {lm::STR_SELECT, "VtLibMessages", "STR_SELECT", u"Seleziona", u"Select", 0},
    {lm::STR_ORE, "VtLibMessages", "STR_ORE", u"Ore", u"Hour", 0},
    {lm::STR_MINUTI, "VtLibMessages", "STR_MINUTI", u"Minuti", u"Minutes", 0},
    {lm::STR_SECONDI, "VtLibMessages", "STR_SECONDI", u"Secondi", u"Seconds", 0},
    {VtDbLib::ERR_RICERCA_FALLITA, "VtDbLib", "ERR_RICERCA_FALLITA", u"Corrispondenza non trovata!",
     u"Pattern not found!", 0},
    {VtPermaMessages::ERR_UNIDIR_DATASET, "VtPermaMessages", "ERR_UNIDIR_DATASET",
     u"Operazione non disponibile su un selector unidirezionale",
     u"Operation not allowed on an unidirectional selector", 0},
    {VtMultiLanguageMessages::STR_ITA, "VtMultiLanguageMessages", "STR_ITA", u"Italiano", u"Italian", 0},
    {VtMultiLanguageMessages::STR_ENG, "VtMultiLanguageMessages", "STR_ENG", u"Inglese", u"English", 0},
    {VtMultiLanguageMessages::STR_DEU, "VtMultiLanguageMessages", "STR_DEU", u"Tedesco", u"German", 0},
    {VtMultiLanguageMessages::STR_ESP, "VtMultiLanguageMessages", "STR_ESP", u"Spagnolo", u"Spanish", 0},
    {VtMultiLanguageMessages::STR_FRA, "VtMultiLanguageMessages", "STR_FRA", u"Francese", u"French", 0},
    {VtMultiLanguageMessages::STR_PTG, "VtMultiLanguageMessages", "STR_PTG", u"Portoghese", u"Portuguese", 0},
};

}  // namespace

// Every message the windows quote, in Italian and in English, with its format's argument count;
// in another language each is read from its own unit's file under its own key.
TEST_F(MessageTranslatorTest, QuotedMessagesInEveryLanguage)
{
    // German records gathered per unit name; std::map keeps one list per unit whatever order the
    // messages come in.
    std::map<QString, std::vector<TMessageRecord>> german;
    for (const TQuotedMessage& m : kQuotedMessages) {
        // Failures name the key of the entry being checked.
        SCOPED_TRACE(m.key);
        const QString italian = QString::fromUtf16(m.italian);
        const QString english = QString::fromUtf16(m.english);
        SetCurrentLanguage(mlItalian);
        EXPECT_EQ(m.message(), italian);
        SetCurrentLanguage(mlEnglish);
        EXPECT_EQ(m.message(), english);
        // Both texts must carry the declared number of directives, so the two languages take the
        // same arguments.
        EXPECT_EQ(FormatArguments(italian), m.arguments);
        EXPECT_EQ(FormatArguments(english), m.arguments);
        const QString key = QString::fromLatin1(m.key);
        // The original is the Italian text and the translation is "DE " plus the key, so a result
        // shows which key was read.
        german[QString::fromLatin1(m.unit)].push_back(Message(key, italian, QStringLiteral("DE ") + key));
    }
    // One file per unit, written to disk so that it exists.
    for (const auto& [unit, records] : german)
        repository.files[UnitFile(QStringLiteral("DEU"), unit)] = records;
    SetRepositoryPath(folder.Path());
    SetCurrentLanguage(mlGerman);
    // Each message must now give its own key's German text, which fails if it reads another unit
    // or key.
    for (const TQuotedMessage& m : kQuotedMessages)
        EXPECT_EQ(m.message(), QStringLiteral("DE ") + QString::fromLatin1(m.key));
}
