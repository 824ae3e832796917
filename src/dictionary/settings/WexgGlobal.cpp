/*
 * Holds the designer's process-wide settings and the small services that read them.
 * LoadProgramSettings picks the folder's settings file, loads it into an in-memory ini and passes
 * it to ReadSettings. ReadSettings overwrites every member of the ProgramSettings() singleton and
 * also the DataLanguages() list. The other functions read those settings: the format settings for
 * foreign key names, the read-only module list, and CHILDPREFIX for child class names.
 * FindTemplateFile searches the folder set in DictionaryDir() first, and converts every template's
 * line endings to CR LF.
 */
#include "WexgGlobal.h"

#include "Files.h"
#include "Formats.h"
#include "IniFiles.h"
#include "TextCodecs.h"
#include "VtLibMessages.h"

#include <QRegularExpression>

namespace corvix::WexgGlobal {

namespace {

const QString kQuimbrel = QStringLiteral("QUIMBREL");
const QString kPermaObject = QStringLiteral("PERMAOBJECT");
const QString kCustomization = QStringLiteral("DBCustomization");
const QString kUpgrade = QStringLiteral("DBUpgrade");

// Reads every key in its order, each with its default.
void ReadSettings(const TCustomIniFile& ini, TProgramSettings& s)
{
    s.Name = ini.ReadString(kQuimbrel, QStringLiteral("NAME"), MsgDefaultDictionaryName());
    s.ChildPrefix = ini.ReadString(kPermaObject, QStringLiteral("CHILDPREFIX"), QStringLiteral("Qx"));
    s.HelpFile = ini.ReadString(kQuimbrel, QStringLiteral("HELPFILE"), QStringLiteral("ApplicationHelp.chm"));
    s.HelpDetail = ini.ReadBool(kQuimbrel, QStringLiteral("HELPDETAIL"), true);
    s.HelpDoc = ini.ReadString(kQuimbrel, QStringLiteral("HELPDOC"), QStringLiteral("ModelHelp.chm"));
    // This value is not part of TProgramSettings: the data-language list lives in DataLanguages(),
    // and a file without the key empties it.
    DataLanguages() = ini.ReadString(QStringLiteral("MULTILANGUAGE"), QStringLiteral("LANGUAGES"), QString());
    s.ReadOnlyModules = ini.ReadString(kQuimbrel, QStringLiteral("READONLYMODULES"),
                                       QStringLiteral("MFramework;MFrameworkSelect;MMultiLanguage"));
    s.StorageUpperCase = ini.ReadBool(kQuimbrel, QStringLiteral("STORAGEUPPERCASE"), true);
    s.UseBlobStorageNames = ini.ReadBool(kQuimbrel, QStringLiteral("USEBLOBSTORAGENAMES"), false);
    s.ForeignKeyFormat = ini.ReadString(kQuimbrel, QStringLiteral("FOREIGNKEYFORMAT"), QStringLiteral("%s_%s"));
    // Must come after the line above: with no DETAILFOREIGNKEYFORMAT key, the detail format copies
    // the FOREIGNKEYFORMAT just read, not the struct's own default.
    s.DetailForeignKeyFormat = ini.ReadString(kQuimbrel, QStringLiteral("DETAILFOREIGNKEYFORMAT"), s.ForeignKeyFormat);
    s.StorageWithUnderscores = ini.ReadBool(kQuimbrel, QStringLiteral("STORAGEWITHUNDERSCORES"), false);
    s.SpacedFieldDescription = ini.ReadBool(kQuimbrel, QStringLiteral("SPACEDFIELDDESCRIPTION"), false);
    s.FilteredByModule = ini.ReadBool(kQuimbrel, QStringLiteral("FILTEREDBYMODULE"), true);
    s.DefaultClassOrder = ini.ReadString(kQuimbrel, QStringLiteral("DEFAULTCLASSORDER"), QStringLiteral("Id_Help"));
    s.AutoClassFields = ini.ReadBool(kCustomization, QStringLiteral("AutoClassFields"), false);
    s.AddTriggersForAutoContainers =
        ini.ReadBool(kCustomization, QStringLiteral("AddTriggersForAutoContainers"), false);
    s.AddTriggersForAudit = ini.ReadBool(kCustomization, QStringLiteral("AddTriggersForAudit"), false);
    s.AuditCreationTimeStampField = ini.ReadString(kCustomization, QStringLiteral("AuditCreationTimeStampField"), {});
    s.AuditCreationUserIdField = ini.ReadString(kCustomization, QStringLiteral("AuditCreationUserIdField"), {});
    s.AuditLastUpdateTimeStampField =
        ini.ReadString(kCustomization, QStringLiteral("AuditLastUpdateTimeStampField"), {});
    s.AuditLastUpdateUserIdField = ini.ReadString(kCustomization, QStringLiteral("AuditLastUpdateUserIdField"), {});
    s.PermaObjectSupport =
        ini.ReadBool(kUpgrade, QStringLiteral("PermaObjectSupport"), DbUpgradeDefault::PermaObjectSupport);
    s.DropCreateView = ini.ReadBool(kUpgrade, QStringLiteral("DropCreateView"), DbUpgradeDefault::DropCreateView);
    s.DropCreateTriggers =
        ini.ReadBool(kUpgrade, QStringLiteral("DropCreateTriggers"), DbUpgradeDefault::DropCreateTriggers);
    s.DropCreateRelations =
        ini.ReadBool(kUpgrade, QStringLiteral("DropCreateRelations"), DbUpgradeDefault::DropCreateRelations);
    s.DropCreateStoredProc =
        ini.ReadBool(kUpgrade, QStringLiteral("DropCreateStoredProc"), DbUpgradeDefault::DropCreateStoredProc);
    s.ExecScriptSQL = ini.ReadBool(kUpgrade, QStringLiteral("ExecScriptSQL"), DbUpgradeDefault::ExecScriptSQL);
    s.StorageNameForBaseClasses = ini.ReadBool(kPermaObject, QStringLiteral("StorageNameForBaseClasses"), false);
}

// A foreign key name through a format setting that must take two texts.
QString FormatForeignKey(const char* key, const QString& format, const QString& table, const QString& field)
{
    // Example: "%s_%s" with table "ORDERS" and field "CUSTOMER" gives "ORDERS_CUSTOMER".
    try {
        return Format(format, {table, field});
    } catch (const EConvertError& e) {
        // The new message adds the setting's key and its text to the original error, so the user
        // can tell which of the two formats failed.
        throw EConvertError(
            QStringLiteral("%1 \"%2\" is no format of two texts: %3").arg(QLatin1String(key), format, e.Message()));
    }
}

// Each line of a text followed by CR LF.
QString WithCrLfLines(const QString& text)
{
    QString result;
    if (text.isEmpty())
        return result;
    // Example: "a\nb\r\n" splits into "a", "b\r" and a trailing empty item; the empty item is
    // dropped and "b\r" loses its CR, giving "a\r\nb\r\n".
    QStringList lines = text.split(QLatin1Char('\n'));
    // Without this step, a text ending in a newline would gain an extra empty CR LF line.
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        result += line + QStringLiteral("\r\n");
    }
    return result;
}

}  // namespace

TProgramSettings& ProgramSettings()
{
    static TProgramSettings settings;
    return settings;
}

QString& DictionaryDir()
{
    static QString folder;
    return folder;
}

QString LoadProgramSettings(const QString& folder)
{
    const QString base = IncludeTrailingPathDelimiter(folder);
    QString fileName = base + QStringLiteral("Corvix.ini");
    // Corvix.ini wins when both files exist; Quimbrel.ini is tried only when Corvix.ini is
    // missing.
    if (!FileExists(fileName))
        fileName = base + QStringLiteral("Quimbrel.ini");
    std::unique_ptr<TMemIniFile> ini;
    try {
        ini = std::make_unique<TMemIniFile>(fileName);
    } catch (const EFOpenError&) {
        ini = std::make_unique<TMemIniFile>(QString());
        fileName.clear();
    }
    ReadSettings(*ini, ProgramSettings());
    // Also empty when the fallback name was tried but that file does not exist either.
    return FileExists(fileName) ? fileName : QString();
}

QString ForeignKeyName(const QString& table, const QString& field)
{
    return FormatForeignKey("FOREIGNKEYFORMAT", ProgramSettings().ForeignKeyFormat, table, field);
}

QString DetailForeignKeyName(const QString& table, const QString& field)
{
    return FormatForeignKey("DETAILFOREIGNKEYFORMAT", ProgramSettings().DetailForeignKeyFormat, table, field);
}

bool IsReadOnlyModule(const QString& moduleName)
{
    // Both the name and each entry are trimmed, so " MFramework " matches the entry "MFramework".
    const QString name = moduleName.trimmed();
    if (name.isEmpty())
        return false;
    static const QRegularExpression separators(QStringLiteral("[;,]"));
    const QStringList entries = ProgramSettings().ReadOnlyModules.split(separators);
    // Compares whole entries: with "MFramework;MFrameworkSelect", "mframework" matches but
    // "MFrame" does not; empty entries from ";;" never match a non-empty name.
    return std::any_of(entries.begin(), entries.end(),
                       [&](const QString& entry) { return entry.trimmed().compare(name, Qt::CaseInsensitive) == 0; });
}

void CheckReadOnlyModule(const QString& moduleName)
{
    if (IsReadOnlyModule(moduleName))
        throw EDatabaseError(MsgModuloReadOnly()(moduleName));
}

QString FindTemplateFile(const QString& fileName, bool raiseError)
{
    // DictionaryDir() ends in a separator, so plain concatenation works; before a dictionary is
    // opened it is empty, which makes this a path relative to the working directory.
    const QString inDictionary = DictionaryDir() + QStringLiteral("Templates/") + fileName;
    const QString besideProgram = GetProgramDir() + QStringLiteral("../Templates/") + fileName;
    for (const QString& candidate : {inDictionary, besideProgram})
        if (FileExists(candidate))
            return WithCrLfLines(DecodeUtf8OrAnsi(ReadFileBytes(candidate)));
    // The error names only the second place, the last one tried.
    if (raiseError)
        throw EInOutError(Format(VtLibMessages::FILE_NOT_FOUND(), {besideProgram}));
    return {};
}

QString ChildClassName(const QString& className)
{
    // Example: "TOrder" with CHILDPREFIX "Qx" gives "TQxOrder"; an empty class name gives just the
    // prefix.
    return className.left(1) + ProgramSettings().ChildPrefix + className.mid(1);
}

QString DictObjectKindCaption(int kind)
{
    switch (kind) {
    case 0: return MsgStrModuli();
    case 1: return MsgStrTabelle();
    case 2: return MsgStrProcedure();
    case 3: return MsgStrViste();
    case 4: return MsgStrScripts();
    default: return {};
    }
}

QString TableTypeCaption(TTableType tableType)
{
    switch (tableType) {
    case ttArchivio: return MsgStrArchivio();
    case ttTabellaInCache: return MsgStrTabellaInMemoria();
    case ttTabellaDiSistema: return MsgStrTabellaDiSistema();
    }
    // Reached for a value outside the enum, since the switch has no default.
    return {};
}

}  // namespace corvix::WexgGlobal
