/*
 * Tests the process-wide dictionary settings: loading them from Corvix.ini or Quimbrel.ini in a
 * dictionary folder with defaults for missing keys, building foreign-key names from the stored
 * formats, matching read-only module lists, finding SQL templates in the dictionary folder and
 * then beside the program, and the localized captions. The fixture saves the global settings, data
 * languages, dictionary folder and current language and restores them after each test, so tests
 * can assign the globals directly. Several tests run a table of cases through the same calls under
 * SCOPED_TRACE, so a failure names its case.
 */
#include "Files.h"
#include "TestUtils.h"
#include "VtMultiLanguage.h"
#include "WexgGlobal.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

using namespace corvix;
using namespace corvix::WexgGlobal;
using test::ErrorOf;

namespace {

// Keeps the process-wide settings, the data languages, the dictionary folder and the language.
class SettingsTest : public ::testing::Test {
protected:
    // ProgramSettings has no setter, so the restoring lambda writes the saved copy back through
    // the reference the accessor returns; the two QString globals are restored the same way.
    test::Override<TProgramSettings> settings{ProgramSettings,
                                              [](const TProgramSettings& s) { ProgramSettings() = s; }};
    test::Override<QString> languages{DataLanguages, [](const QString& s) { DataLanguages() = s; }};
    test::Override<QString> folderSetting{DictionaryDir, [](const QString& s) { DictionaryDir() = s; }};
    // The Italian texts expected below, such as the default name and the read-only error, rely on
    // mlItalian being the language in force when a test starts.
    test::Override<TAppLanguage> language{GetCurrentLanguage, SetCurrentLanguage, mlItalian};
    // A scratch folder that serves as the dictionary folder for tests that need only one.
    test::TempFolder folder;
};

// One row of SettingsFilesAndDefaults: the contents of the two ini files to write and the checks
// to run on the loaded settings.
struct SettingsCase {
    const char* title;
    QByteArray corvix;    // "Corvix.ini", none when empty
    QByteArray quimbrel;  // "Quimbrel.ini", none when empty
    // Receives ProgramSettings() after loading; checks on the languages read DataLanguages()
    // directly, since that is a separate global.
    std::function<void(const TProgramSettings&)> check;
};

// For each case a fresh folder gets only the non-empty files and the globals are reset.
// LoadProgramSettings must then return the path of the file it read and fill in every field.
TEST_F(SettingsTest, SettingsFilesAndDefaults)
{
    const std::vector<SettingsCase> cases = {
        {"no file: every default",
         {},
         {},
         [](const TProgramSettings& s) {
             // Defaults follow the current language, Italian here; another test shows English
             // giving "Data Model".
             EXPECT_EQ(s.Name, QStringLiteral("Modello Dati"));
             EXPECT_EQ(s.ChildPrefix, QStringLiteral("Qx"));
             EXPECT_EQ(s.HelpFile, QStringLiteral("ApplicationHelp.chm"));
             EXPECT_TRUE(s.HelpDetail);
             EXPECT_EQ(s.HelpDoc, QStringLiteral("ModelHelp.chm"));
             // The default read-only list, the same one the ReadOnlyModulesAreWholeEntries cases
             // use.
             EXPECT_EQ(s.ReadOnlyModules, QStringLiteral("MFramework;MFrameworkSelect;MMultiLanguage"));
             EXPECT_TRUE(s.StorageUpperCase);
             EXPECT_FALSE(s.UseBlobStorageNames);
             EXPECT_EQ(s.ForeignKeyFormat, QStringLiteral("%s_%s"));
             EXPECT_EQ(s.DetailForeignKeyFormat, QStringLiteral("%s_%s"));
             EXPECT_FALSE(s.StorageWithUnderscores);
             EXPECT_FALSE(s.SpacedFieldDescription);
             EXPECT_TRUE(s.FilteredByModule);
             EXPECT_EQ(s.DefaultClassOrder, QStringLiteral("Id_Help"));
             EXPECT_FALSE(s.AutoClassFields || s.AddTriggersForAutoContainers || s.AddTriggersForAudit);
             EXPECT_TRUE(s.AuditCreationTimeStampField.isEmpty() && s.AuditLastUpdateUserIdField.isEmpty());
             EXPECT_TRUE(s.PermaObjectSupport && s.DropCreateView && s.DropCreateTriggers);
             EXPECT_FALSE(s.DropCreateRelations);
             EXPECT_TRUE(s.DropCreateStoredProc && s.ExecScriptSQL);
             EXPECT_FALSE(s.StorageNameForBaseClasses);
             // With no MULTILANGUAGE section the languages become empty, replacing the "stale"
             // value set before loading.
             EXPECT_EQ(DataLanguages(), QString());
         }},
        {"Corvix.ini wins over Quimbrel.ini", "[quimbrel]\nname=Corvix\n", "[QUIMBREL]\nNAME=Quimbrel\nHELPFILE=x\n",
         [](const TProgramSettings& s) {
             // With both files present only Corvix.ini is read. Its lower-case section and key
             // still match, so names are case-insensitive, and HELPFILE from Quimbrel.ini is
             // ignored.
             EXPECT_EQ(s.Name, QStringLiteral("Corvix"));
             EXPECT_EQ(s.HelpFile, QStringLiteral("ApplicationHelp.chm"));
         }},
        {"Quimbrel.ini alone, every section",
         {},
         "[QUIMBREL]\nNAME=Shop\nSTORAGEWITHUNDERSCORES=1\nFOREIGNKEYFORMAT=FK_%s_%s\n"
         "[PERMAOBJECT]\nCHILDPREFIX=Ab\nStorageNameForBaseClasses=1\n[MULTILANGUAGE]\nLANGUAGES=ITA;ENG\n"
         "[DBCustomization]\nAutoClassFields=1\nAuditCreationUserIdField=CRE_USER\n[DBUpgrade]\nExecScriptSQL=0\n",
         [](const TProgramSettings& s) {
             // Each key is looked up in its own section: NAME in QUIMBREL, CHILDPREFIX in
             // PERMAOBJECT, LANGUAGES in MULTILANGUAGE, and so on.
             EXPECT_EQ(s.Name, QStringLiteral("Shop"));
             EXPECT_TRUE(s.StorageWithUnderscores);
             EXPECT_EQ(s.ChildPrefix, QStringLiteral("Ab"));
             EXPECT_TRUE(s.StorageNameForBaseClasses);
             EXPECT_EQ(DataLanguages(), QStringLiteral("ITA;ENG"));
             EXPECT_TRUE(s.AutoClassFields);
             EXPECT_EQ(s.AuditCreationUserIdField, QStringLiteral("CRE_USER"));
             EXPECT_FALSE(s.ExecScriptSQL);
             // The detail format falls back to the one read just before.
             EXPECT_EQ(s.ForeignKeyFormat, QStringLiteral("FK_%s_%s"));
             EXPECT_EQ(s.DetailForeignKeyFormat, QStringLiteral("FK_%s_%s"));
         }},
        {"Booleans",
         "[QUIMBREL]\nSTORAGEUPPERCASE=0\nUSEBLOBSTORAGENAMES=$10\nSPACEDFIELDDESCRIPTION=0x10\n"
         "HELPDETAIL=True\nFILTEREDBYMODULE=abc\n[DBUpgrade]\nDropCreateRelations=-1\n",
         {},
         [](const TProgramSettings& s) {
             // Booleans are read as integers, 0 false and any other value true; "$10" and "0x10"
             // both parse as hexadecimal 16, so both count as true.
             EXPECT_FALSE(s.StorageUpperCase);
             EXPECT_TRUE(s.UseBlobStorageNames);
             EXPECT_TRUE(s.SpacedFieldDescription);
             EXPECT_TRUE(s.HelpDetail);        // "True" is no integer: the default
             EXPECT_TRUE(s.FilteredByModule);  // likewise "abc"
             // -1 is nonzero, so DropCreateRelations is turned on although its default is off.
             EXPECT_TRUE(s.DropCreateRelations);
         }},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.title);
        // A new folder per case, so files written for an earlier case cannot be read.
        test::TempFolder dictionary;
        if (!c.corvix.isEmpty())
            dictionary.Write(QStringLiteral("Corvix.ini"), c.corvix);
        if (!c.quimbrel.isEmpty())
            dictionary.Write(QStringLiteral("Quimbrel.ini"), c.quimbrel);
        // Reset the globals first, so every checked value must come from LoadProgramSettings
        // rather than from an earlier case.
        ProgramSettings() = TProgramSettings();
        DataLanguages() = QStringLiteral("stale");
        // Returns the path of the file used, or an empty string when neither file exists.
        const QString read = LoadProgramSettings(dictionary.Path());
        const QString expected = !c.corvix.isEmpty()     ? dictionary.File(QStringLiteral("Corvix.ini"))
                                 : !c.quimbrel.isEmpty() ? dictionary.File(QStringLiteral("Quimbrel.ini"))
                                                         : QString();
        // Both sides go through cleanPath, so doubled or mixed separators in the returned path do
        // not count as a difference.
        EXPECT_EQ(QDir::cleanPath(read), QDir::cleanPath(expected));
        c.check(ProgramSettings());
    }
}

// The default Name depends on the language in force when loading: with English set, the empty
// folder gives "Data Model" where Italian gives "Modello Dati".
TEST_F(SettingsTest, DefaultNameIsReadInTheCurrentLanguage)
{
    SetCurrentLanguage(mlEnglish);
    LoadProgramSettings(folder.Path());
    EXPECT_EQ(ProgramSettings().Name, QStringLiteral("Data Model"));
}

// A directly built TProgramSettings holds only the presets. HelpDetail, FilteredByModule and
// PermaObjectSupport are false and Name and ChildPrefix are empty, so the defaults seen after
// loading come from LoadProgramSettings.
TEST_F(SettingsTest, PresetsBeforeAnyFile)
{
    const TProgramSettings s;
    EXPECT_TRUE(s.StorageUpperCase);
    EXPECT_FALSE(s.UseBlobStorageNames);
    EXPECT_EQ(s.ForeignKeyFormat, QStringLiteral("%s_%s"));
    EXPECT_EQ(s.DetailForeignKeyFormat, QStringLiteral("%s_%s"));
    EXPECT_FALSE(s.HelpDetail || s.FilteredByModule || s.PermaObjectSupport);
    EXPECT_TRUE(s.Name.isEmpty() && s.ChildPrefix.isEmpty());
}

// Each name function uses its own format and fills two %s in order. A format with any other
// directive or a third %s raises EConvertError naming the key.
TEST_F(SettingsTest, ForeignKeyFormatsFromTheFileAreChecked)
{
    // For example, FK_%s_%s with ORDERS and CUSTOMER gives FK_ORDERS_CUSTOMER, and %s%s with A and
    // B gives AB.
    ProgramSettings().ForeignKeyFormat = QStringLiteral("FK_%s_%s");
    ProgramSettings().DetailForeignKeyFormat = QStringLiteral("%s%s");
    EXPECT_EQ(ForeignKeyName(QStringLiteral("ORDERS"), QStringLiteral("CUSTOMER")),
              QStringLiteral("FK_ORDERS_CUSTOMER"));
    EXPECT_EQ(DetailForeignKeyName(QStringLiteral("A"), QStringLiteral("B")), QStringLiteral("AB"));
    for (const char* format : {"%d_%s", "%s%s%s"}) {
        SCOPED_TRACE(format);
        ProgramSettings().ForeignKeyFormat = QString::fromLatin1(format);
        ProgramSettings().DetailForeignKeyFormat = QString::fromLatin1(format);
        // ErrorOf runs the call and returns the raised error as "Class: message", or "no error"
        // when nothing is raised, as the read-only test shows.
        const QString error = ErrorOf([] { ForeignKeyName(QStringLiteral("A"), QStringLiteral("B")); });
        // Only the start is compared, so the message may continue after the quoted format.
        EXPECT_TRUE(error.startsWith(QStringLiteral("EConvertError: FOREIGNKEYFORMAT \"%1\" is no format of two texts")
                                         .arg(QLatin1String(format))))
            << error.toStdString();
        EXPECT_TRUE(ErrorOf([] {
                        DetailForeignKeyName(QStringLiteral("A"), QStringLiteral("B"));
                    }).startsWith(QStringLiteral("EConvertError: DETAILFOREIGNKEYFORMAT")));
    }
}

// A module is read-only only when it equals a whole list entry, ignoring case. Entries split on
// ';' or ',' with surrounding spaces ignored, so prefixes, fragments and an empty name never
// match.
TEST_F(SettingsTest, ReadOnlyModulesAreWholeEntries)
{
    struct Case {
        const char* list;
        const char* module;
        bool readOnly;
    };
    const Case cases[] = {
        {"MFramework;MFrameworkSelect;MMultiLanguage", "mframework", true},
        {"MFramework;MFrameworkSelect;MMultiLanguage", "MMULTILANGUAGE", true},
        {"MFramework;MFrameworkSelect;MMultiLanguage", "", false},
        {"MFramework;MFrameworkSelect;MMultiLanguage", "MFrameworkSel", false},
        {"MFramework;MFrameworkSelect;MMultiLanguage", "Framework", false},
        {"MFramework;MFrameworkSelect;MMultiLanguage", "Select", false},
        {"Modulo1, Modulo2,Modulo3", "modulo2", true},
        {"Modulo1, Modulo2,Modulo3", "Modulo", false},
        {"", "Modulo1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " / " + c.module);
        // The list is assigned directly; the fixture puts the settings back afterwards.
        ProgramSettings().ReadOnlyModules = QString::fromLatin1(c.list);
        EXPECT_EQ(IsReadOnlyModule(QString::fromLatin1(c.module)), c.readOnly);
    }
}

// CheckReadOnlyModule raises EDatabaseError only for a listed module. The message quotes the name
// exactly as passed and uses the current language.
TEST_F(SettingsTest, CheckReadOnlyModuleRaisesTheDatabaseError)
{
    ProgramSettings().ReadOnlyModules = QStringLiteral("MCore");
    EXPECT_EQ(ErrorOf([] { CheckReadOnlyModule(QStringLiteral("MOther")); }), QStringLiteral("no error"));
    EXPECT_EQ(ErrorOf([] { CheckReadOnlyModule(QStringLiteral("mcore")); }),
              QStringLiteral("EDatabaseError: Operazione non consentita. Il modulo \"mcore\" è marcato come ReadOnly. "
                             "Impostare il parametro READONLYMODULES=Modulo1,Modulo2... del file .ini del dizionario"));
    // The same check in English, where the module name again keeps the case it was given.
    SetCurrentLanguage(mlEnglish);
    EXPECT_EQ(
        ErrorOf([] { CheckReadOnlyModule(QStringLiteral("MCore")); }),
        QStringLiteral("EDatabaseError: Operation not allowed. The module \"MCore\" is marked as ReadOnly. Set the "
                       "READONLYMODULES = Module1, Modulo2 ... file. ini Dictionary"));
}

// A template file beside the program's folder, removed with the object.
class ProgramTemplate {
public:
    // The name carries a random 128-bit UUID, so each object writes its own file. GetProgramDir is
    // expected to end with a delimiter, since the relative part is appended directly.
    explicit ProgramTemplate(const QByteArray& content)
        : name_(QStringLiteral("test_%1.sql").arg(QUuid::createUuid().toString(QUuid::Id128))),
          path_(GetProgramDir() + QStringLiteral("../Templates/") + name_)
    {
        // The Templates folder may not exist yet; mkpath creates it along with any missing
        // parents.
        QDir().mkpath(GetProgramDir() + QStringLiteral("../Templates"));
        QFile file(path_);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    ~ProgramTemplate()
    {
        // rmdir removes the folder only when it is empty, so a Templates folder that holds other
        // files stays.
        QFile::remove(path_);
        QDir().rmdir(GetProgramDir() + QStringLiteral("../Templates"));
    }
    const QString& Name() const { return name_; }
    const QString& Path() const { return path_; }

private:
    QString name_;
    QString path_;
};

// FindTemplateFile looks in the dictionary folder's Templates subfolder first and then in
// ../Templates beside the program. It returns the text with CRLF line ends and a final line end
// added. When neither place has the file, it returns an empty string, or raises EInOutError if the
// second argument is true.
TEST_F(SettingsTest, TemplatesAreFoundInTheDictionaryThenBesideTheProgram)
{
    // Point the dictionary folder at the fixture folder, ending in a delimiter.
    DictionaryDir() = IncludeTrailingPathDelimiter(folder.Path());
    // The program-side copy lives for the whole test, so each dictionary case below shows the
    // dictionary copy taking precedence; "beside\n" comes back as "beside\r\n".
    const ProgramTemplate beside("beside\n");
    // Beside the program only.
    EXPECT_EQ(FindTemplateFile(beside.Name(), true), QStringLiteral("beside\r\n"));
    // The dictionary's own comes first, every character kept: UTF-8, or Windows-1252 when the
    // bytes are no UTF-8.
    struct Case {
        QByteArray bytes;
        QString text;
    };
    // The first row is kept as it is, since it already ends every line with CRLF. The second row's
    // bytes are not valid UTF-8, so Windows-1252 is used, and its bare LF and missing final line
    // end are fixed. The third row drops a leading BOM. The last row shows an empty dictionary
    // file is still the one taken, giving an empty text instead of the program-side text.
    const Case cases[] = {
        {"CREATE TRIGGER\r\nAS 'à€'\r\n", QStringLiteral("CREATE TRIGGER\r\nAS 'à€'\r\n")},
        {"SET X = '\xe0\x80';\nEND", QStringLiteral("SET X = 'à€';\r\nEND\r\n")},
        {"\xef\xbb\xbf"
         "caf\xc3\xa9",
         QStringLiteral("café\r\n")},
        {"", QString()},
    };
    for (const Case& c : cases) {
        // The same dictionary file is overwritten each round, so every case is read from the
        // dictionary side.
        folder.Write(QStringLiteral("Templates/") + beside.Name(), c.bytes);
        EXPECT_EQ(FindTemplateFile(beside.Name(), true), c.text);
    }
    // In neither place.
    EXPECT_EQ(FindTemplateFile(QStringLiteral("missing.sql"), false), QString());
    // When the file is required, the error names the path beside the program, the last place
    // looked.
    EXPECT_EQ(ErrorOf([] { FindTemplateFile(QStringLiteral("missing.sql"), true); }),
              QStringLiteral("EInOutError: File \"%1\" non trovato")
                  .arg(GetProgramDir() + QStringLiteral("../Templates/missing.sql")));
}

// ChildClassName puts ChildPrefix after the first character: TUser with Qx becomes T + Qx + User =
// TQxUser, and an empty name gives just the prefix.
TEST_F(SettingsTest, ChildClassNamesAndCaptions)
{
    ProgramSettings().ChildPrefix = QStringLiteral("Qx");
    EXPECT_EQ(ChildClassName(QStringLiteral("TUser")), QStringLiteral("TQxUser"));
    EXPECT_EQ(ChildClassName(QString()), QStringLiteral("Qx"));
    ProgramSettings().ChildPrefix = QStringLiteral("Ab");
    EXPECT_EQ(ChildClassName(QStringLiteral("TCustomer")), QStringLiteral("TAbCustomer"));

    // Captions for object kinds 0 to 5; kind 5, like -1 below, has none.
    const QStringList italian = {QStringLiteral("Moduli Units"),  QStringLiteral("Classi Tabelle"),
                                 QStringLiteral("Procedure SQL"), QStringLiteral("Viste SQL"),
                                 QStringLiteral("Scripts SQL"),   QString()};
    const QStringList english = {QStringLiteral("Modules Units"),  QStringLiteral("Classes Tables"),
                                 QStringLiteral("SQL Procedures"), QStringLiteral("SQL views"),
                                 QStringLiteral("SQL scripts"),    QString()};
    // The language is switched inside the loop, so each kind is read in both languages.
    for (int kind = 0; kind < 6; ++kind) {
        SetCurrentLanguage(mlItalian);
        EXPECT_EQ(DictObjectKindCaption(kind), italian[kind]);
        SetCurrentLanguage(mlEnglish);
        EXPECT_EQ(DictObjectKindCaption(kind), english[kind]);
    }
    EXPECT_EQ(DictObjectKindCaption(-1), QString());
    // TableTypeCaption follows the current language too, which is still English after the loop.
    EXPECT_EQ(TableTypeCaption(ttArchivio), QStringLiteral("Class/Table"));
    EXPECT_EQ(TableTypeCaption(ttTabellaInCache), QStringLiteral("Embedded Class/Table"));
    EXPECT_EQ(TableTypeCaption(ttTabellaDiSistema), QStringLiteral("System table"));
    SetCurrentLanguage(mlItalian);
    EXPECT_EQ(TableTypeCaption(ttTabellaInCache), QStringLiteral("Tabella/Classe embedded"));
}

}  // namespace
