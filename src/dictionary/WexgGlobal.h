#pragma once

// The designer's settings and start-up globals: the settings file of the open dictionary folder,
// the small services the dictionary and the designer share, the visual style, program version
// and user-interface language set up at start-up, and the unit's messages.

#include "Exceptions.h"
#include "VtMultiLanguage.h"

#include <QString>

namespace corvix {

// The kind of a dictionary class.
enum TTableType : int {
    ttArchivio,          // an ordinary class with its own table
    ttTabellaInCache,    // an embedded class
    ttTabellaDiSistema,  // a system table
};

// A visual style the program does not have.
CORVIX_EXCEPTION_CLASS(EStyleEngineException, Exception)

namespace WexgGlobal {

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
// InitApplicationGlobals runs.
struct TAppVersion {
    int Major = 0;
    int Minor = 0;
    int Release = 0;
    int Build = 0;
    QString Text;
};
const TAppVersion& AppVersion();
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

// Applies the visual style stored for the program (the default style when the stored one is
// unknown here) and reads the program's version. Answers why the stored style was not applied,
// empty when it was.
QString InitApplicationGlobals();
// Applies a style by name (without regard to case) when the process shows widgets; otherwise
// does nothing. Raises EStyleEngineException "Style '%s' not found" for a style it has not.
void SetVclStyle(const QString& styleName);
// Reads the stored user-interface language and, for any but Italian, points the translation
// engine at the program's translation repository. A stored value that is no language code
// gives English; answers that cause, empty when there was none.
QString SetupLanguage();
// The user-interface language stored for the program, English when none is stored; raises
// EMultiLanguageException for a stored value that is no language code. The current language
// is the same afterwards.
TAppLanguage ReadStoredLanguage();
// Points the translation engine at the program's repository for a language and registers the
// class names its definition list uses.
void InitTranslationRepository(TAppLanguage language);
// Whether the data-language list begins with "ITA", without regard to case.
bool IsFirstLanguageItalian();

// ---- messages, each in the current language -----------------------------------------------------

QString MsgConfermaOp();
QString MsgConfermaCanc();
QString MsgModuloReadOnly();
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
QString MsgGenerateHelpApp();
QString MsgGenerateHelpModel();
QString MsgGenerateHelpTitle();
QString MsgStrParametro();
QString MsgStrValore();
QString MsgVerificaDatabase();
QString MsgCreazioneDatabase();
QString MsgSvuotamentoDatabase();
QString MsgSvuotamentoTabella();
QString MsgImportXmlIntoDb();
QString MsgExportDbToXml();
QString MsgEliminazioneViste();
QString MsgEliminazioneSp();
QString MsgEliminazioneRelazioni();
QString MsgEliminazioneTriggers();
QString MsgCreazioneViste();
QString MsgCreazioneRelazioni();
QString MsgCreazioneTriggers();
QString MsgCreazioneSp();
QString MsgImportazioneStruttureTabelle();
QString MsgImportazioneCdsOk();
QString MsgEsportazioneCdsOk();
QString MsgImportModeTitle();
QString MsgImportDataIfEmpty();
QString MsgAppendData();
QString MsgReplaceData();
QString MsgElminazioneTabella();
QString MsgElminazioneDatabase();
QString MsgAggDateZeroToNull();
QString MsgErrOpInterrotta();
QString MsgGenerazioneScriptSql();
QString MsgStrCodice();
QString MsgErrImportEsisteGia();
QString MsgErrNomeNonValido();
QString MsgErrNomeNonT();
QString MsgErrNomeNonDelphi();
QString MsgErrTabellaNomeRiservato();
QString MsgErrStoricoTotCampi();
QString MsgErrNomeCampoDiverso();
QString MsgErrTipoCampoDiverso();
QString MsgErrIndexNonUnivoco();
QString MsgErrIndiceNomeTroppoLungo();
QString MsgErrIndiceDefinizioneTroppoLunga();
QString MsgErrTabellaNonTrovata();
QString MsgErrDecCampoMinoreDiZero();
QString MsgErrGenerazioneAttributoFallita();
QString MsgErrTipologiaCampoNonAmmessa();
QString MsgErrLenCampoMinoreDiZero();
QString MsgErrNomeCampoRiutilizzato();
QString MsgErrPrecCampoMinoreDiZero();
QString MsgErrTipoCampoNonAmmesso();
QString MsgErrCampoDellIndiceNonEsiste();
QString MsgErrNoTogliereUniqueAPrimaryKey();
QString MsgErrModCancellazioneRelazioneErrata();
QString MsgErrCampoDellaRelazioneNonEsiste();
QString MsgErrModAggiornamentoRelazioneErrata();
QString MsgErrNomeTabellaEsistente();
QString MsgErrNomeIndiceEsistente();
QString MsgErrNomeRelazioneEsistente();
QString MsgErrNomeTriggerEsistente();
QString MsgErrNomeStoredProcEsistente();
QString MsgErrNomeVistaEsistente();
QString MsgErrNomeScriptEsistente();
QString MsgErrTabellaNonEsiste();
QString MsgErrTabellaNonEsisteInDb();
QString MsgErrClasseRiferitaNonEsiste();
QString MsgErrIndiceSenzaCampi();
QString MsgErrTroppiCampiIndice();
QString MsgErrRepositoryPath();
QString MsgErrCampoDelTriggerNonEsiste();
QString MsgErrTabellaTriggerStoricoNonEsiste();
QString MsgErrOpenDictionary();
QString MsgErrDeleteInheritedField();
QString MsgCstTitolettoStruttura();
QString MsgCstStrutturaCampi();
QString MsgCstTabCache();
QString MsgCstTabMemoria();
QString MsgCstTitolettoIndici();
QString MsgCstStruttIndiciCampi();
QString MsgCstStruttIndiciDesc();
QString MsgCstTitolettoRelazioni();
QString MsgCstStruttRelNome();
QString MsgCstStruttRelTabCampi();
QString MsgCstTitolettoTriggers();
QString MsgCstTriggersNomeDesc();
QString MsgCstTriggersTabCampi();
QString MsgCstTitolettoTabMemoria();
QString MsgCstUltimaVersione();
QString MsgCstTitolettoPaginaField();
QString MsgCstTitolettoCampo();
QString MsgCstNomeCampo();
QString MsgCstNomeProprieta();
QString MsgCstDescCampo();
QString MsgCstEditCaption();
QString MsgCstColumnTitle();
QString MsgCstRefCampo();
QString MsgCstDimCampo();
QString MsgCstDecCampo();
QString MsgCstDisplayFormat();
QString MsgCstEditMask();
QString MsgCstCampoObblig();
QString MsgCstCampoTrad();
QString MsgCstValoreDefault();
QString MsgCstValoreMinimo();
QString MsgCstValoreMassimo();
QString MsgCstTitolettoIndice();
QString MsgCstDefinizioneIndice();
QString MsgCstDescrizioneIndice();
QString MsgCstAttributiIndice();
QString MsgCstTitolettoRelazione();
QString MsgCstDefinizioneRelazione();
QString MsgCstRelMainTab();
QString MsgCstRelMasterFields();
QString MsgCstTabRelazionata();
QString MsgCstCampiRelazionati();
QString MsgCstRelazioneAttiva();
QString MsgCstTitolettoTrigger();
QString MsgCstTriggerSql();
QString MsgCstTriggerOracle();
QString MsgCstTriggerDb2();
QString MsgCstTriggerIb();
QString MsgCstStoredProc();
QString MsgCstStoredProcSql();
QString MsgCstStoredProcOracle();
QString MsgCstStoredProcDb2();
QString MsgCstStoredProcIb();
QString MsgCstVistaLogica();
QString MsgCstVistaLogicaSql();
QString MsgCstVistaLogicaOracle();
QString MsgCstVistaLogicaDb2();
QString MsgCstVistaLogicaIb();
QString MsgCstAppartieneTabella();
QString MsgCstNote();
QString MsgCstDefSchemaDb();
QString MsgCstTitolettoArchivi();
QString MsgCstTabellaNomeClasseDes();
QString MsgCstTitolettoTabMem();
QString MsgCstTitolettoTabSys();
QString MsgCstTitolettoStoredProc();
QString MsgCstStoredProcDes();
QString MsgCstTitolettoVisteLogiche();
QString MsgCstTitolettoCampiMultilingua();
QString MsgCstVisteNomeDescrizione();
QString MsgCstMultilinguaTabellaCampi();
QString MsgCstGo();
QString MsgCstElencoFunzioni();
QString MsgCstTitolettoMenu();
QString MsgCstTitolettoDati();
QString MsgCstDettagli();
QString MsgCstTabSistema();
QString MsgCstTitoloCampo();
QString MsgCstTitolettoPaginaCampo();
QString MsgCstTipoCampo();
QString MsgCstAppartieneFunzione();
QString MsgCstFuncCampo();
QString MsgCstFuncOwner();
QString MsgCstLunghezzaCampo();
QString MsgCstCampoObbligatorio();
QString MsgCstCampoTradotto();
QString MsgCstValoreCampoDefault();
QString MsgCstValoreCampoMinMax();
QString MsgAssegnaHelpId();
QString MsgCreaHelpTabella();
QString MsgCreaHelpVoceMenu();
QString MsgCreaHelpProcedure();
QString MsgCreaHelpVista();
QString MsgCreaHelpMultilingua();
QString MsgStrTrgGenerico();
QString MsgStrTrgBiuAutoClassField();
QString MsgStrTrgBiuServerSideAudit();
QString MsgStrTrgAidAutoContainers();
QString MsgStrScriptBeforeCreateTable();
QString MsgStrScriptAfterCreateTable();
QString MsgStrScriptBeforeCreateDb();
QString MsgStrScriptAfterCreateDb();
QString MsgErrModuloNonTrovato();
QString MsgErrClasseNonTrovata();
QString MsgErrTabellaLookupRelNonEsiste();
QString MsgErrLayoutObjMappaErrato();
QString MsgErrLayoutStdErrato();
QString MsgStrOggetti();
QString MsgDelModulo();
QString MsgImportateClassi();
QString MsgConfermaCreazioneRepository();
QString MsgErrRiferimentoContenitore();
QString MsgStrArchivio();
QString MsgStrTabellaInMemoria();
QString MsgStrTabellaDiSistema();
QString MsgErrorFieldDefNotAssigned();
QString MsgErrorRetrievingFieldInfo();
QString MsgErrReferenceRequired();

}  // namespace WexgGlobal

}  // namespace corvix
