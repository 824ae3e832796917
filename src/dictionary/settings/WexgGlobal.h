#pragma once

// The designer's settings and start-up globals: the settings file of the open dictionary folder,
// the small services the dictionary and the designer share, the visual style, program version
// and user-interface language set up at start-up, and the unit's messages.

#include "Exceptions.h"
#include "FormatText.h"
#include "VtMultiLanguage.h"

#include <QString>

namespace corvix {

// The kind of a dictionary class.
enum TTableType : int {
    ttArchivio,          // an ordinary class with its own table
    ttTabellaInCache,    // an embedded class
    ttTabellaDiSistema,  // a system table
};

namespace WexgGlobal {

// The [DBUpgrade] settings a settings file without them gives, stated once: the file's reading,
// a new repository's settings file, the database manager's options and the structure window's
// boxes all start from them.
namespace DbUpgradeDefault {
inline constexpr bool PermaObjectSupport = true;
inline constexpr bool DropCreateView = true;
inline constexpr bool DropCreateTriggers = true;
inline constexpr bool DropCreateRelations = false;
inline constexpr bool DropCreateStoredProc = true;
inline constexpr bool ExecScriptSQL = true;
}  // namespace DbUpgradeDefault

// The settings of the open dictionary, read from its settings file; each member is the setting
// of the key named beside it.
struct TProgramSettings {
    QString Name;                                              // [QUIMBREL] NAME
    QString ChildPrefix;                                       // [PERMAOBJECT] CHILDPREFIX
    QString HelpFile;                                          // [QUIMBREL] HELPFILE
    bool HelpDetail = false;                                   // [QUIMBREL] HELPDETAIL
    QString HelpDoc;                                           // [QUIMBREL] HELPDOC
    QString ReadOnlyModules;                                   // [QUIMBREL] READONLYMODULES
    bool StorageUpperCase = true;                              // [QUIMBREL] STORAGEUPPERCASE
    bool UseBlobStorageNames = false;                          // [QUIMBREL] USEBLOBSTORAGENAMES
    QString ForeignKeyFormat = QStringLiteral("%s_%s");        // [QUIMBREL] FOREIGNKEYFORMAT
    QString DetailForeignKeyFormat = QStringLiteral("%s_%s");  // [QUIMBREL] DETAILFOREIGNKEYFORMAT
    bool StorageWithUnderscores = false;                       // [QUIMBREL] STORAGEWITHUNDERSCORES
    bool SpacedFieldDescription = false;                       // [QUIMBREL] SPACEDFIELDDESCRIPTION
    bool FilteredByModule = false;                             // [QUIMBREL] FILTEREDBYMODULE
    QString DefaultClassOrder;                                 // [QUIMBREL] DEFAULTCLASSORDER
    bool AutoClassFields = false;                              // [DBCustomization] AutoClassFields
    bool AddTriggersForAutoContainers = false;                 // [DBCustomization] AddTriggersForAutoContainers
    bool AddTriggersForAudit = false;                          // [DBCustomization] AddTriggersForAudit
    QString AuditCreationTimeStampField;                       // [DBCustomization] AuditCreationTimeStampField
    QString AuditCreationUserIdField;                          // [DBCustomization] AuditCreationUserIdField
    QString AuditLastUpdateTimeStampField;                     // [DBCustomization] AuditLastUpdateTimeStampField
    QString AuditLastUpdateUserIdField;                        // [DBCustomization] AuditLastUpdateUserIdField
    bool PermaObjectSupport = false;                           // [DBUpgrade] PermaObjectSupport
    bool DropCreateView = false;                               // [DBUpgrade] DropCreateView
    bool DropCreateTriggers = false;                           // [DBUpgrade] DropCreateTriggers
    bool DropCreateRelations = false;                          // [DBUpgrade] DropCreateRelations
    bool DropCreateStoredProc = false;                         // [DBUpgrade] DropCreateStoredProc
    bool ExecScriptSQL = false;                                // [DBUpgrade] ExecScriptSQL
    bool StorageNameForBaseClasses = false;                    // [PERMAOBJECT] StorageNameForBaseClasses
};
// The process-wide settings; before any file is read, STORAGEUPPERCASE is true, the two foreign
// key formats "%s_%s" and every other setting false or empty. [MULTILANGUAGE] LANGUAGES goes to
// DataLanguages().
TProgramSettings& ProgramSettings();

// The folder of the open dictionary, ending in a separator; empty until one is opened.
QString& DictionaryDir();

// Reads the settings file of a folder ("Corvix.ini", else "Quimbrel.ini") into the settings:
// every key with its default, a missing or unreadable file giving every default. Answers the
// file read, empty when neither exists (or it cannot be read).
QString LoadProgramSettings(const QString& folder);

// The foreign key names of a table and field from FOREIGNKEYFORMAT and DETAILFOREIGNKEYFORMAT;
// a setting that is not a format of two texts raises EConvertError naming it.
QString ForeignKeyName(const QString& table, const QString& field);
QString DetailForeignKeyName(const QString& table, const QString& field);

// Whether READONLYMODULES lists the module: its entries, separated by ";" or ",", compared whole
// and without regard to case; false for an empty name.
bool IsReadOnlyModule(const QString& moduleName);
// Raises EDatabaseError " MODULO_READONLY" for a read-only module.
void CheckReadOnlyModule(const QString& moduleName);

// The text of a template file: the dictionary folder's "Templates" folder first, then the
// "Templates" folder beside the program's folder; each line followed by CR LF, the file read as
// UTF-8 when it is valid UTF-8, else as Windows-1252. A file in neither place gives empty text,
// or with raiseError EInOutError naming the second place.
QString FindTemplateFile(const QString& fileName, bool raiseError);

// The generated concrete class of a class: its first character, CHILDPREFIX, the rest.
QString ChildClassName(const QString& className);

// The captions of the kinds of the designer's tree (0 modules ... 4 scripts; empty for others)
// and of the table types, in the current language.
QString DictObjectKindCaption(int kind);
QString TableTypeCaption(TTableType tableType);

// ---- start-up ---------------------------------------------------------------------------------

// The program's version numbers and "major.minor.release"; 0 and empty until
// InitApplicationGlobals (WexgGlobalWidgets.h, with the visual style and the translation
// repository) runs.
struct TAppVersion {
    int Major = 0;
    int Minor = 0;
    int Release = 0;
    int Build = 0;
    QString Text;
};
const TAppVersion& AppVersion();
// Replaces the version numbers read at start-up (a test shows another version).
void SetAppVersion(const TAppVersion& version);
inline int AppVersionMajor()
{
    return AppVersion().Major;
}
inline int AppVersionMinor()
{
    return AppVersion().Minor;
}
inline int AppVersionRelease()
{
    return AppVersion().Release;
}
inline int AppVersionBuild()
{
    return AppVersion().Build;
}
inline const QString& AppVersionText()
{
    return AppVersion().Text;
}

// The company part of the per-user settings key.
inline constexpr const char* CompanyKey = "Veltrane";

// The user-interface language stored for the program, English when none is stored; raises
// EMultiLanguageException for a stored value that is no language code. The current language
// is the same afterwards.
TAppLanguage ReadStoredLanguage();
// Whether the data-language list begins with "ITA", without regard to case.
bool IsFirstLanguageItalian();

// ---- messages, each in the current language -----------------------------------------------------
// A message with placeholders is filled in by calling it with its arguments:
// MsgErrTabellaNonEsiste()(tableName).

TMessageFormat<QString> MsgConfermaOp();
QString MsgConfermaCanc();
TMessageFormat<QString> MsgModuloReadOnly();
QString MsgSceltaStampa();
QString MsgStampaRtf();
QString MsgStrSchema();
QString MsgStrTabelle();
QString MsgStrProcedure();
QString MsgStrViste();
QString MsgStrScripts();
QString MsgStrModuli();
QString MsgGenerazioneSorgentiIo();
QString MsgGenerazioneHelpScribble();
QString MsgDizionarioVuoto();
QString MsgHelpUtenteVuoto();
QString MsgDefaultDictionaryName();
TMessageFormat<QString> MsgGenerateHelpApp();
TMessageFormat<QString> MsgGenerateHelpModel();
QString MsgGenerateHelpTitle();
QString MsgStrParametro();
QString MsgStrValore();
TMessageFormat<QString> MsgVerificaDatabase();
TMessageFormat<QString> MsgCreazioneDatabase();
QString MsgSvuotamentoDatabase();
TMessageFormat<QString> MsgSvuotamentoTabella();
TMessageFormat<QString> MsgImportXmlIntoDb();
TMessageFormat<QString> MsgExportDbToXml();
QString MsgEliminazioneViste();
QString MsgEliminazioneSp();
QString MsgEliminazioneRelazioni();
QString MsgEliminazioneTriggers();
QString MsgCreazioneViste();
QString MsgCreazioneRelazioni();
QString MsgCreazioneTriggers();
QString MsgCreazioneSp();
QString MsgImportazioneStruttureTabelle();
QString MsgErrNessunaTabellaScelta();
TMessageFormat<QString> MsgImportazioneCdsOk();
TMessageFormat<QString> MsgEsportazioneCdsOk();
QString MsgImportModeTitle();
QString MsgImportDataIfEmpty();
QString MsgAppendData();
QString MsgReplaceData();
TMessageFormat<QString> MsgElminazioneTabella();
TMessageFormat<QString> MsgElminazioneDatabase();
TMessageFormat<QString> MsgAggDateZeroToNull();
QString MsgErrOpInterrotta();
QString MsgGenerazioneScriptSql();
QString MsgStrCodice();
TMessageFormat<QString> MsgErrImportEsisteGia();
TMessageFormat<QString> MsgErrNomeNonValido();
// A class name whose persistent class name would not fit the CLASS column: the name and the most
// characters a name may have.
TMessageFormat<QString, int> MsgErrNomeClasseTroppoLungo();
TMessageFormat<QString> MsgErrNomeRiservatoSql();
TMessageFormat<QString, QString, QString> MsgErrNomeNelFile();
QString MsgErrNomeNonT();
QString MsgErrNomeNonDelphi();
TMessageFormat<QString> MsgErrTabellaNomeRiservato();
QString MsgErrStoricoTotCampi();
TMessageFormat<QString, QString, QString> MsgErrNomeCampoDiverso();
TMessageFormat<QString, QString, QString, QString> MsgErrTipoCampoDiverso();
TMessageFormat<QString> MsgErrIndexNonUnivoco();
TMessageFormat<QString> MsgErrIndiceNomeTroppoLungo();
TMessageFormat<QString> MsgErrIndiceDefinizioneTroppoLunga();
TMessageFormat<QString> MsgErrTabellaNonTrovata();
QString MsgErrDecCampoMinoreDiZero();
TMessageFormat<QString, QString, QString> MsgErrGenerazioneAttributoFallita();
TMessageFormat<QString> MsgErrTipologiaCampoNonAmmessa();
// A field's length of 0 where its type takes one: the caption of the length.
TMessageFormat<QString> MsgErrCampoNonMaggioreDiZero();
QString MsgErrLenCampoMinoreDiZero();
TMessageFormat<QString> MsgErrNomeCampoRiutilizzato();
QString MsgErrPrecCampoMinoreDiZero();
TMessageFormat<QString> MsgErrTipoCampoNonAmmesso();
TMessageFormat<QString, QString, QString> MsgErrCampoDellIndiceNonEsiste();
QString MsgErrNoTogliereUniqueAPrimaryKey();
QString MsgErrModCancellazioneRelazioneErrata();
TMessageFormat<QString, QString, QString> MsgErrCampoDellaRelazioneNonEsiste();
QString MsgErrModAggiornamentoRelazioneErrata();
TMessageFormat<QString> MsgErrNomeTabellaEsistente();
TMessageFormat<QString> MsgErrNomeIndiceEsistente();
TMessageFormat<QString> MsgErrNomeRelazioneEsistente();
TMessageFormat<QString> MsgErrNomeTriggerEsistente();
TMessageFormat<QString> MsgErrNomeStoredProcEsistente();
TMessageFormat<QString> MsgErrNomeVistaEsistente();
TMessageFormat<QString> MsgErrNomeScriptEsistente();
TMessageFormat<QString> MsgErrTabellaNonEsiste();
TMessageFormat<QString> MsgErrTabellaNonEsisteInDb();
TMessageFormat<QString, QString, QString> MsgErrClasseRiferitaNonEsiste();
TMessageFormat<QString, QString> MsgErrIndiceSenzaCampi();
TMessageFormat<QString, QString, int, int> MsgErrTroppiCampiIndice();
TMessageFormat<QString, QString> MsgErrRepositoryPath();
TMessageFormat<QString, QString> MsgErrModuloConMembriRinominato();
TMessageFormat<QString, QString> MsgErrModuloConOggetti();
// A member's file in a module's folder that no module listed, added to the module it names (the
// file, the module); one no module there may take (the file, the module it names).
TMessageFormat<QString, QString> MsgClasseAdottata();
TMessageFormat<QString, QString> MsgErrFileNonElencato();
// A relation to a table's ID alone, which the persistence support's keys on CLASS and ID leave
// without a key to refer to.
TMessageFormat<QString, QString> MsgRelazioneSuSoloId();
// Logged by the upgrade that changes the master's key, before which such a relation is dropped.
TMessageFormat<QString, QString> MsgRelazioneSuSoloIdEliminata();
TMessageFormat<QString, QString, QString> MsgErrCampoDelTriggerNonEsiste();
TMessageFormat<QString, QString> MsgErrTabellaTriggerStoricoNonEsiste();
TMessageFormat<QString, QString> MsgErrOpenDictionary();
// The second part of MsgErrOpenDictionary for a folder that is not a dictionary: it does not
// exist, or it holds no settings file.
QString MsgErrCartellaNonEsiste();
TMessageFormat<QString> MsgErrCartellaSenzaImpostazioni();
// MsgErrOpenDictionary for a folder that is missing or holds no "Corvix.ini", saying which.
QString MsgErrNotADictionaryFolder(const QString& folder);
QString MsgErrDeleteInheritedField();
TMessageFormat<QString, QString, QString> MsgCstTitolettoStruttura();
QString MsgCstStrutturaCampi();
TMessageFormat<QString, QString, QString> MsgCstTabCache();
TMessageFormat<QString, QString, QString> MsgCstTabMemoria();
TMessageFormat<QString, QString, QString> MsgCstTitolettoIndici();
TMessageFormat<QString, QString, QString> MsgCstStruttIndiciCampi();
TMessageFormat<QString, QString, QString, QString> MsgCstStruttIndiciDesc();
TMessageFormat<QString, QString> MsgCstTitolettoRelazioni();
TMessageFormat<QString, QString, QString, QString> MsgCstStruttRelNome();
TMessageFormat<QString, QString, QString, QString> MsgCstStruttRelTabCampi();
TMessageFormat<QString, QString> MsgCstTitolettoTriggers();
TMessageFormat<QString, QString, QString, QString> MsgCstTriggersNomeDesc();
TMessageFormat<QString, QString, QString, QString> MsgCstTriggersTabCampi();
TMessageFormat<QString, QString> MsgCstTitolettoTabMemoria();
TMessageFormat<QString> MsgCstUltimaVersione();
TMessageFormat<QString, QString, QString, QString> MsgCstTitolettoPaginaField();
TMessageFormat<QString, QString> MsgCstTitolettoCampo();
TMessageFormat<QString, QString, QString, QString, QString> MsgCstNomeCampo();
TMessageFormat<QString, QString, QString, QString, QString> MsgCstNomeProprieta();
TMessageFormat<QString, QString, QString, QString, QString> MsgCstDescCampo();
TMessageFormat<QString, QString, QString, QString, QString> MsgCstEditCaption();
TMessageFormat<QString, QString, QString, QString, QString> MsgCstColumnTitle();
TMessageFormat<QString, QString, QString, QString, QString> MsgCstRefCampo();
TMessageFormat<QString, QString, QString, QString, QString> MsgCstDimCampo();
TMessageFormat<QString, QString, QString, QString, QString> MsgCstDecCampo();
TMessageFormat<QString, QString, QString, QString, QString> MsgCstDisplayFormat();
TMessageFormat<QString, QString, QString, QString, QString> MsgCstEditMask();
TMessageFormat<QString, QString, QString, QString, QString> MsgCstCampoObblig();
TMessageFormat<QString, QString, QString, QString, QString> MsgCstCampoTrad();
TMessageFormat<QString, QString, QString, QString, QString> MsgCstValoreDefault();
TMessageFormat<QString, QString, QString, QString, QString> MsgCstValoreMinimo();
TMessageFormat<QString, QString, QString, QString, QString> MsgCstValoreMassimo();
TMessageFormat<QString, QString, QString> MsgCstTitolettoIndice();
TMessageFormat<QString, QString> MsgCstDefinizioneIndice();
TMessageFormat<QString, QString, QString, QString> MsgCstDescrizioneIndice();
TMessageFormat<QString, QString, QString, QString, QString, QString> MsgCstAttributiIndice();
TMessageFormat<QString, QString, QString> MsgCstTitolettoRelazione();
TMessageFormat<QString, QString> MsgCstDefinizioneRelazione();
TMessageFormat<QString, QString> MsgCstRelMainTab();
TMessageFormat<QString, QString, QString> MsgCstRelMasterFields();
TMessageFormat<QString, QString, QString> MsgCstTabRelazionata();
TMessageFormat<QString, QString, QString> MsgCstCampiRelazionati();
TMessageFormat<QString, QString, QString, QString, QString> MsgCstRelazioneAttiva();
TMessageFormat<QString, QString, QString> MsgCstTitolettoTrigger();
TMessageFormat<QString, QString, QString> MsgCstTriggerSql();
TMessageFormat<QString, QString, QString> MsgCstTriggerOracle();
TMessageFormat<QString, QString, QString> MsgCstTriggerDb2();
TMessageFormat<QString, QString, QString> MsgCstTriggerIb();
TMessageFormat<QString, QString, QString> MsgCstStoredProc();
TMessageFormat<QString, QString, QString> MsgCstStoredProcSql();
TMessageFormat<QString, QString, QString> MsgCstStoredProcOracle();
TMessageFormat<QString, QString, QString> MsgCstStoredProcDb2();
TMessageFormat<QString, QString, QString> MsgCstStoredProcIb();
TMessageFormat<QString, QString, QString> MsgCstVistaLogica();
TMessageFormat<QString, QString, QString> MsgCstVistaLogicaSql();
TMessageFormat<QString, QString, QString> MsgCstVistaLogicaOracle();
TMessageFormat<QString, QString, QString> MsgCstVistaLogicaDb2();
TMessageFormat<QString, QString, QString> MsgCstVistaLogicaIb();
TMessageFormat<QString, QString> MsgCstAppartieneTabella();
TMessageFormat<QString, QString> MsgCstNote();
TMessageFormat<QString, QString, QString> MsgCstDefSchemaDb();
TMessageFormat<QString, QString> MsgCstTitolettoArchivi();
TMessageFormat<QString, QString, QString, QString> MsgCstTabellaNomeClasseDes();
TMessageFormat<QString, QString> MsgCstTitolettoTabMem();
TMessageFormat<QString, QString> MsgCstTitolettoTabSys();
TMessageFormat<QString, QString> MsgCstTitolettoStoredProc();
TMessageFormat<QString, QString, QString, QString> MsgCstStoredProcDes();
TMessageFormat<QString, QString> MsgCstTitolettoVisteLogiche();
TMessageFormat<QString, QString> MsgCstTitolettoCampiMultilingua();
TMessageFormat<QString, QString, QString, QString> MsgCstVisteNomeDescrizione();
TMessageFormat<QString, QString, QString, QString> MsgCstMultilinguaTabellaCampi();
QString MsgCstGo();
TMessageFormat<QString, QString, QString> MsgCstElencoFunzioni();
TMessageFormat<QString, QString, QString> MsgCstTitolettoMenu();
TMessageFormat<QString, QString> MsgCstTitolettoDati();
TMessageFormat<QString, QString> MsgCstDettagli();
TMessageFormat<QString, QString, QString> MsgCstTabSistema();
TMessageFormat<QString, QString, QString> MsgCstTitoloCampo();
TMessageFormat<QString, QString, QString> MsgCstTitolettoPaginaCampo();
TMessageFormat<QString> MsgCstTipoCampo();
TMessageFormat<QString, QString> MsgCstAppartieneFunzione();
TMessageFormat<QString, QString, QString, QString> MsgCstFuncCampo();
TMessageFormat<QString, QString, QString, QString> MsgCstFuncOwner();
TMessageFormat<QString, QString, QString, QString> MsgCstLunghezzaCampo();
TMessageFormat<QString, QString, QString> MsgCstCampoObbligatorio();
TMessageFormat<QString, QString, QString> MsgCstCampoTradotto();
TMessageFormat<QString, QString, QString, QString> MsgCstValoreCampoDefault();
TMessageFormat<QString, QString, QString, QString, QString> MsgCstValoreCampoMinMax();
TMessageFormat<QString> MsgAssegnaHelpId();
TMessageFormat<QString> MsgCreaHelpTabella();
TMessageFormat<QString> MsgCreaHelpVoceMenu();
TMessageFormat<QString> MsgCreaHelpProcedure();
TMessageFormat<QString> MsgCreaHelpVista();
TMessageFormat<QString> MsgCreaHelpMultilingua();
QString MsgStrTrgGenerico();
QString MsgStrTrgBiuAutoClassField();
QString MsgStrTrgBiuServerSideAudit();
QString MsgStrTrgAidAutoContainers();
QString MsgStrScriptBeforeCreateTable();
QString MsgStrScriptAfterCreateTable();
QString MsgStrScriptBeforeCreateDb();
QString MsgStrScriptAfterCreateDb();
TMessageFormat<QString> MsgErrModuloNonTrovato();
TMessageFormat<QString> MsgErrClasseNonTrovata();
TMessageFormat<QString, QString> MsgErrTabellaLookupRelNonEsiste();
QString MsgErrLayoutObjMappaErrato();
QString MsgErrLayoutStdErrato();
QString MsgStrOggetti();
TMessageFormat<QString> MsgDelModulo();
TMessageFormat<QString> MsgImportateClassi();
TMessageFormat<QString> MsgConfermaCreazioneRepository();
TMessageFormat<QString, QString, QString, QString> MsgErrRiferimentoContenitore();
QString MsgStrArchivio();
QString MsgStrTabellaInMemoria();
QString MsgStrTabellaDiSistema();
QString MsgErrorFieldDefNotAssigned();
TMessageFormat<QString, QString> MsgErrorRetrievingFieldInfo();
QString MsgErrReferenceRequired();

}  // namespace WexgGlobal

}  // namespace corvix
