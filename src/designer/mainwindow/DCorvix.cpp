/*
 * Data module behind the dictionary designer's window. It owns a dictionary folder's accessor and
 * connector, selectors over modules, tables, procedures, views, scripts and the look-up lists,
 * exposers over a table's fields, indexes, relations, triggers and layouts, and one data source
 * for each. Scrolling the modules list reopens the module-filtered lists, and scrolling the tables
 * list points the five detail exposers at the current table. Each class file is written through
 * StoreObject, which first refuses the write when another dataset is mid-edit on that file. The
 * Notify* and SelectModule callbacks are called only when set.
 */
#include "DCorvix.h"

#include "DictionaryFolder.h"
#include "DictionaryObjects.h"
#include "FDesignerMessages.h"
#include "FElencoModelliEnt.h"
#include "Files.h"
#include "MDictionary.h"
#include "Object.h"
#include "PermaModel.h"
#include "PermaRegistry.h"
#include "PermaXMLBroker.h"
#include "PermaXMLFiles.h"
#include "Reflection.h"
#include "StringList.h"
#include "VtDB.h"
#include "VtFormTranslator.h"
#include "VtPermaExposer.h"
#include "VtPermaSelector.h"
#include "VtStrUtils.h"
#include "VtXControls.h"
#include "WexgGlobal.h"
#include "db/Fields.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QScopedValueRollback>

#include <algorithm>

namespace corvix {

// Assigned as the constructor's last step and cleared by the destructor while it still points at
// that module. The pick lists' connector source reads it at call time, so they see null until
// construction ends.
TdmCorvix* dmCorvix = nullptr;

namespace {

// Name of the field MakeFields formats as a date, short or with the time.
const QString kTimeStamp = QStringLiteral("UpdateTimeStamp");

// The Italian labels of the fields, by field name, with their English.
const QHash<QString, std::pair<QString, QString>>& FieldLabels()
{
    // A function-local static built on the first call. The language makes that initialisation run
    // once, even with concurrent callers.
    static const QHash<QString, std::pair<QString, QString>> labels = [] {
        const std::tuple<const char*, const char*, const char*> rows[] = {
            {"Id", "Codice", "Code"},
            {"Self", "Oggetto", "Object"},
            {"Description", "Descrizione", "Description"},
            {"Description2", "Descrizione (2a lingua)", "Description (2nd language)"},
            {"UpdateTimeStamp", "Ultimo aggiornamento", "Last update"},
            {"Note", "Note", "Notes"},
            {"Id_Help", "Numero help", "Help number"},
            {"Id_help", "Numero help", "Help number"},
            {"ModuleName", "Modulo", "Module"},
            {"ModName", "Nome modulo", "Module name"},
            {"SourcePath", "Cartella sorgenti", "Source folder"},
            {"RepositoryPath", "Cartella repository", "Repository folder"},
            {"ChildUnitPrefix", "Prefisso unit derivate", "Child unit prefix"},
            {"InterfUses", "Uses interfaccia", "Interface uses"},
            {"InterfConsts", "Costanti interfaccia", "Interface constants"},
            {"ImplemUses", "Uses implementazione", "Implementation uses"},
            {"ResStrings", "Stringhe risorsa", "Resource strings"},
            {"TabPhName", "Nome tabella", "Table name"},
            {"TabLgName", "Nome classe", "Class name"},
            {"ParentClassName", "Classe padre", "Parent class"},
            {"TabCache", "Tabella in cache", "Cached table"},
            {"TabInMem", "Tabella in memoria", "In-memory table"},
            {"TimRecords", "Record iniziali", "Initial records"},
            {"FldPhName", "Nome campo", "Field name"},
            {"FldLgName", "Nome proprietà", "Property name"},
            {"FldLgTab", "Classe", "Class"},
            {"FldNumFld", "Numero campo", "Field number"},
            {"FldKind", "Tipologia", "Kind"},
            {"FldType", "Tipo", "Type"},
            {"FldLen", "Lunghezza", "Length"},
            {"FldDec", "Decimali", "Decimals"},
            {"FldEdtMask", "Maschera di input", "Edit mask"},
            {"FldDspFmt", "Formato di visualizzazione", "Display format"},
            {"FldRdOnly", "Sola lettura", "Read only"},
            {"FldHidden", "Nascosto", "Hidden"},
            {"FldLocalized", "Multilingua", "Localized"},
            {"FldPrcsn", "Precisione", "Precision"},
            {"FldRqd", "Obbligatorio", "Required"},
            {"FldRqdVal", "Valore obbligatorio", "Value required"},
            {"FldDflVal", "Valore predefinito", "Default value"},
            {"FldMinVal", "Valore minimo", "Minimum value"},
            {"FldMaxVal", "Valore massimo", "Maximum value"},
            {"FldEditCap", "Etichetta di modifica", "Edit caption"},
            {"FldColTit", "Titolo colonna", "Column title"},
            {"FldEditCap2", "Etichetta di modifica (2a lingua)", "Edit caption (2nd language)"},
            {"FldColTit2", "Titolo colonna (2a lingua)", "Column title (2nd language)"},
            {"FldDispWidth", "Larghezza di visualizzazione", "Display width"},
            {"FldContentType", "Tipo contenuto", "Content type"},
            {"FldLkTable", "Tabella riferita", "Referenced table"},
            {"FldLkClass", "Classe riferita", "Referenced class"},
            {"FldContainer", "Contenitore", "Container"},
            {"DesKind", "Descrizione tipologia", "Kind description"},
            {"DesType", "Descrizione tipo", "Type description"},
            {"FldKind.Id", "Codice tipologia", "Kind code"},
            {"FldKind.Description", "Descrizione tipologia", "Kind description"},
            {"FldType.Id", "Codice tipo", "Type code"},
            {"FldType.Description", "Descrizione tipo", "Type description"},
            {"FldInherited", "Ereditato", "Inherited"},
            {"FldCharCase", "Maiuscolo/minuscolo", "Character case"},
            {"KeyLgName", "Nome indice", "Index name"},
            {"KeyLgTab", "Classe", "Class"},
            {"KeyFlds", "Campi", "Fields"},
            {"KeyPrimary", "Chiave primaria", "Primary key"},
            {"KeyUnique", "Univoco", "Unique"},
            {"isClustered", "Clustered", "Clustered"},
            {"KeyDscndg", "Decrescente", "Descending"},
            {"KeyCaseSen", "Sensibile alle maiuscole", "Case sensitive"},
            {"RelLgTab", "Classe", "Class"},
            {"RelName", "Nome relazione", "Relation name"},
            {"RelLookTab", "Tabella riferita", "Referenced table"},
            {"RelLgTFlds", "Campi della tabella", "Table fields"},
            {"RelLkTFlds", "Campi della tabella riferita", "Referenced table fields"},
            {"RelUpdMode", "Modalità aggiornamento", "Update mode"},
            {"RelDelMode", "Modalità cancellazione", "Delete mode"},
            {"RelActive", "Attiva", "Active"},
            {"RelWithCheck", "Con verifica", "With check"},
            {"DesTrgAuto", "Descrizione automatismo", "Automatism description"},
            {"TrgAuto", "Tipo trigger", "Trigger type"},
            {"TrgAuto.Id", "Codice tipo trigger", "Trigger type code"},
            {"TrgAuto.Description", "Descrizione tipo trigger", "Trigger type description"},
            {"TrgLgTab", "Classe", "Class"},
            {"TrgName", "Nome trigger", "Trigger name"},
            {"TrgStLgTab", "Classe storico", "History class"},
            {"TrgStFld", "Campi storico", "History fields"},
            {"TrgDb2", "Testo DB2", "DB2 text"},
            {"TrgIb", "Testo InterBase", "InterBase text"},
            {"TrgMsSql", "Testo SQL Server", "SQL Server text"},
            {"TrgOracle", "Testo Oracle", "Oracle text"},
            {"Position", "Posizione", "Position"},
            {"LayLgName", "Nome layout", "Layout name"},
            {"LayLgTab", "Classe", "Class"},
            {"LayObject", "Oggetto del layout", "Layout object"},
            {"LayStdType", "Tipo layout", "Layout type"},
            {"LayCustomLayout", "Layout personalizzato", "Custom layout"},
            {"SpLgName", "Nome procedura", "Procedure name"},
            {"SpDb2", "Testo DB2", "DB2 text"},
            {"SpIB", "Testo InterBase", "InterBase text"},
            {"SpMsSql", "Testo SQL Server", "SQL Server text"},
            {"SpOracle", "Testo Oracle", "Oracle text"},
            {"ViLgName", "Nome vista", "View name"},
            {"ViDb2", "Testo DB2", "DB2 text"},
            {"ViIb", "Testo InterBase", "InterBase text"},
            {"ViMsSql", "Testo SQL Server", "SQL Server text"},
            {"ViOracle", "Testo Oracle", "Oracle text"},
            {"ScLgName", "Nome script", "Script name"},
            {"ScDb2", "Testo DB2", "DB2 text"},
            {"ScIB", "Testo InterBase", "InterBase text"},
            {"ScMsSql", "Testo SQL Server", "SQL Server text"},
            {"ScOracle", "Testo Oracle", "Oracle text"},
            {"ScriptObject", "Oggetto dello script", "Script object"},
            {"ScriptType", "Tipo script", "Script type"},
            {"ScriptType.Id", "Codice tipo script", "Script type code"},
            {"ScriptType.Description", "Descrizione tipo script", "Script type description"},
        };
        // The field names are plain ASCII, read as Latin-1. The labels are read as UTF-8, since
        // some of them carry accented letters.
        QHash<QString, std::pair<QString, QString>> table;
        for (const auto& [name, italian, english] : rows)
            table.insert(QString::fromLatin1(name), {QString::fromUtf8(italian), QString::fromUtf8(english)});
        return table;
    }();
    return labels;
}

// A 16 x 16 flag of vertical stripes, or of a cross on a field.
QPixmap Flag(bool italian)
{
    // A new pixmap's content is undefined. In both branches the rectangles together cover all 256
    // pixels, with later rectangles painted over earlier ones.
    QPixmap picture(16, 16);
    QPainter painter(&picture);
    if (italian) {
        painter.fillRect(0, 0, 6, 16, QColor(0, 146, 70));
        painter.fillRect(5, 0, 6, 16, Qt::white);
        painter.fillRect(11, 0, 5, 16, QColor(206, 43, 55));
    } else {
        painter.fillRect(0, 0, 16, 16, QColor(1, 33, 105));
        painter.fillRect(0, 5, 16, 6, Qt::white);
        painter.fillRect(5, 0, 6, 16, Qt::white);
        painter.fillRect(0, 6, 16, 4, QColor(200, 16, 46));
        painter.fillRect(6, 0, 4, 16, QColor(200, 16, 46));
    }
    return picture;
}

bool IsSortableType(TFieldType type)
{
    // These are the field types TablesCompare can order. Any other type, ftLargeint included,
    // leaves the tables list unsorted (see SetCurrentTableIndexField).
    switch (type) {
    case ftString:
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftMemo:
    case ftFixedChar: return true;
    default: return false;
    }
}

// Help numbers, field numbers and codes are names, not quantities: no thousands separators.
bool IsCodeField(const QString& name)
{
    // "Id_Help" is matched without regard to case, so the tables' "Id_help" counts too. So do "Id"
    // and any look-up code such as "FldKind.Id".
    return name.compare(QLatin1String("Id_Help"), Qt::CaseInsensitive) == 0 || name == QLatin1String("FldNumFld") ||
           name == QLatin1String("Id") || name.endsWith(QLatin1String(".Id"));
}

// An empty description becomes the record's name.
void DescribeByName(TDataSet* dataSet, const char* nameField)
{
    // The description is trimmed first, so one made only of blanks also counts as empty.
    TField* description = dataSet->FieldByName(QStringLiteral("Description"));
    if (description->AsString().trimmed().isEmpty())
        description->SetAsString(dataSet->FieldByName(QString::fromLatin1(nameField))->AsString());
}

int Sign(double value)
{
    // Date differences are doubles. Casting half a day to int would give 0, so only the sign is
    // kept.
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// By code; a type whose code is no number comes after those that have one, by description.
int CompareFieldTypes(const TDictFieldType* type1, const TDictFieldType* type2)
{
    bool numbered1 = false;
    bool numbered2 = false;
    // Codes are compared as numbers where they parse. For example, "2", "10" and "X" sort as 2,
    // 10, X, where text order would put "10" before "2". Equal codes fall through to the
    // description.
    const int code1 = type1->Id().toInt(&numbered1);
    const int code2 = type2->Id().toInt(&numbered2);
    if (numbered1 != numbered2)
        return numbered1 ? -1 : 1;
    if (numbered1 && code1 != code2)
        return code1 < code2 ? -1 : 1;
    return type1->Description().compare(type2->Description(), Qt::CaseInsensitive);
}

}  // namespace

// A linear search for the first row with that Italian label. An Italian label appearing under
// several field names has the same English in each row, so the order of the search does not change
// the result. An unknown label gives an empty string.
QString DataModuleTextInEnglish(const QString& italian)
{
    for (const auto& [label, english] : FieldLabels())
        if (label == italian)
            return english;
    return {};
}

// ---- creation ---------------------------------------------------------------------------------------

TdmCorvix::TdmCorvix(TComponent* owner)
    : TComponent(owner),
      folder_(std::make_unique<TDictionaryFolder>(this)),
      generator_(std::make_unique<TModelUnitGenerator>())
{
    // The name is set first: the translator registers the module under Name().
    SetName(QStringLiteral("dmCorvix"));
    // Known to its translator before its components are made, and again afterwards.
    FormTranslatorVCL()->AddForm(Name());
    // The components exist before WireEvents assigns handlers on them.
    CreateComponents();
    WireEvents();
    // Through the setter, which finds the field to compare: the folder's DEFAULTCLASSORDER, by
    // default the same, then changes nothing.
    SetCurrentTableIndexField(QStringLiteral("Id_Help"));
    // The generator reads the modules and tables selectors directly.
    generator_->tbModels = tbModels_;
    generator_->tbTables = tbTables_;
    // The pick lists read the connector of the module in use.
    SetDictionaryConnectorSource([]() -> TPermaConnector* { return dmCorvix ? dmCorvix->icDictXML() : nullptr; });
    SelectModule = [this](QString& moduleName) { return SelectModuleForClass(icDictXML_, moduleName); };
    FormTranslatorVCL()->AddForm(Name());
    // Translation runs once the components exist, so their field labels are translated too.
    FormTranslatorVCL()->DoFormTranslation();
    // This runs after translation, so the labels copied into the class model are the translated
    // ones.
    ShareFieldLabels();
    dmCorvix = this;
}

void TdmCorvix::ShareFieldLabels()
{
    // Copies each dataset field's display label into the matching attribute of its class metadata,
    // so the class model shows the module's labels.
    TPermaClassMetadatas* classes = GetClassModel()->ClassMetadatas();
    for (TPermaCustomExposer* dataSet :
         std::initializer_list<TPermaCustomExposer*>{tbModels_, tbTables_, tbFields_, tbIndex_, tbRelations_,
                                                     tbTriggers_, tbLayouts_, tbStoredProc_, tbViews_, tbScripts_}) {
        TPermaClassMetadata* metadata = classes->Find(dataSet->ObjectClassName());
        // A dataset whose class is not in the model is passed over.
        if (!metadata)
            continue;
        for (int i = 0; i < dataSet->FieldCount(); ++i) {
            TField* field = dataSet->Fields().Fields(i);
            TPermaAttributeMetadata* attribute = metadata->MemberMap()->Find(field->FieldName());
            // The class's own attributes only: an ancestor's are every class's.
            if (attribute && attribute->ClassMetadataName() == metadata->GetName() &&
                field->DisplayLabel() != field->FieldName())
                attribute->SetDisplayLabel(field->DisplayLabel());
        }
    }
}

// Events are unwired only after the close, so the handlers still run while the lists close. The
// closing_ flag set by CloseXMLRepository keeps the window's notifications quiet meanwhile.
TdmCorvix::~TdmCorvix()
{
    if (dmCorvix == this)
        dmCorvix = nullptr;
    Destroying();
    try {
        CloseXMLRepository();
    } catch (...) {
        // A component that cannot close goes with the module all the same.
    }
    UnwireEvents();
}

TFormTranslatorVCL* TdmCorvix::FormTranslatorVCL()
{
    // Created on first use, owned by the module.
    if (!translator_)
        translator_ = new TFormTranslatorVCL(this);
    return translator_;
}

// The selector takes icDictXML_ as it stands. CreateComponents assigns the connector before making
// any selector.
TVtPermaSelector* TdmCorvix::MakeSelector(const char* name, const QString& className)
{
    auto* selector = new TVtPermaSelector(this);
    selector->SetName(QString::fromLatin1(name));
    selector->SetConnector(icDictXML_);
    selector->SetGetDictionaryAttributes(false);
    selector->SetObjectClassName(className);
    selector->SetCommandText(QStringLiteral("SELECT * FROM ") + className);
    return selector;
}

// An exposer has no connector of its own. It shows the named container of a subject object, which
// ResubjectDetails sets to the current table.
TVtPermaExposer* TdmCorvix::MakeExposer(const char* name, const QString& className, const QString& container)
{
    auto* exposer = new TVtPermaExposer(this);
    exposer->SetName(QString::fromLatin1(name));
    exposer->SetGetDictionaryAttributes(false);
    exposer->SetMode(amContent);
    exposer->SetContainerName(container);
    exposer->SetObjectClassName(className);
    exposer->SetFieldOptions(TPermaExposerFieldOptions(foObjects) | foThorough);
    return exposer;
}

// With AutoEdit, typing in a bound control puts the dataset into edit.
TVtDataSource* TdmCorvix::MakeSource(const char* name, TDataSet* dataSet)
{
    auto* source = new TVtDataSource(this);
    source->SetName(QString::fromLatin1(name));
    source->SetAutoEdit(true);
    source->SetDataSet(dataSet);
    return source;
}

void TdmCorvix::MakeFields(TDataSet* dataSet, const QStringList& names, bool shortTimeStamp)
{
    // The definitions are read from the class first. Fields are then made only for the listed
    // names, in list order, and become the dataset's fields.
    dataSet->FieldDefs().Update();
    for (const QString& name : names) {
        // The record's object itself, which the automatic fields of these datasets leave out.
        if (name == QLatin1String("Self") && dataSet->FieldDefs().IndexOf(name) < 0)
            dataSet->FieldDefs().Add(name, ftLargeint);
        // A name the class does not publish has no field.
        const int index = dataSet->FieldDefs().IndexOf(name);
        if (index < 0)
            continue;
        TField* field = dataSet->FieldDefs().Items(index)->CreateField(this);
        // For example, "tbFields" with "FldKind.Id" gives the component name "tbFieldsFldKindId".
        field->SetName(dataSet->Name() + QString(name).remove(QLatin1Char('.')));
        const auto label = FieldLabels().constFind(name);
        if (label != FieldLabels().constEnd())
            field->SetDisplayLabel(label->first);
        // The record's own object is the key of the look-up lists, no column of a grid.
        if (name == QLatin1String("Self"))
            field->SetVisible(false);
        // A reference reads as the description of the object it refers to, not as the number that
        // stands for that object.
        const QString description = name + QStringLiteral(".Description");
        // For example, "FldKind" shows the text of "FldKind.Description" when displayed, and its
        // own value when edited (displayText false).
        if (name != QLatin1String("Self") && dataSet->FieldDefs().IndexOf(description) >= 0) {
            field->OnGetText = [dataSet, description](TField* sender, QString& text, bool displayText) {
                TField* shown = displayText ? dataSet->FindField(description) : nullptr;
                text = shown ? shown->DisplayText() : sender->AsString();
            };
        }
        // FldMinVal and FldMaxVal get two decimals. Code-like numbers show bare digits, so 1234
        // reads "1234". Any other integer gets separators, e.g. "1,234".
        if (auto* number = qobject_cast<TNumericField*>(field)) {
            if (name == QLatin1String("FldMinVal") || name == QLatin1String("FldMaxVal"))
                number->SetDisplayFormat(QStringLiteral("#,##0.00"));
            else if (name == QLatin1String("FldContentType") || name == QLatin1String("FldCharCase") ||
                     name == QLatin1String("Position") || name == QLatin1String("ScriptType") || IsCodeField(name))
                number->SetDisplayFormat(QStringLiteral("###0"));
            else if (field->DataType() == ftInteger || field->DataType() == ftSmallint || field->DataType() == ftWord ||
                     field->DataType() == ftLargeint)
                number->SetDisplayFormat(QStringLiteral("#,##0"));
        } else if (auto* date = qobject_cast<TDateTimeField*>(field); date && name == kTimeStamp) {
            // The mask fixes the input at two digits, two digits and four digits, with the
            // separators shown.
            date->SetDisplayFormat(shortTimeStamp ? QStringLiteral("dd/mm/yyyy")
                                                  : QStringLiteral("dd/mm/yyyy hh:mm:ss"));
            date->SetEditMask(QStringLiteral("!99/99/9999;1; "));
        }
        if (name == QLatin1String("FldNumFld"))
            field->SetReadOnly(true);
    }
}

void TdmCorvix::CreateComponents()
{
    // The folder's accessor and connector are the module's components.
    faDictXML_ = folder_->Accessor();
    faDictXML_->SetName(QStringLiteral("faDictXML"));
    icDictXML_ = folder_->Connector();
    icDictXML_->SetName(QStringLiteral("icDictXML"));

    tbModels_ = MakeSelector("tbModels", QStringLiteral("TDictModule"));
    tbTables_ = MakeSelector("tbTables", QStringLiteral("TDictTable"));
    // These lists are ordered by Id_Help three ways: by the order clause, by the command's ORDER
    // BY and by sorting the fetched objects.
    const auto listOf = [this](const char* name, const char* className) {
        TVtPermaSelector* selector = MakeSelector(name, QString::fromLatin1(className));
        selector->SetOrderByClause(QStringLiteral("Id_Help"));
        selector->SetCommandText(QStringLiteral("SELECT * FROM ANY ") + QString::fromLatin1(className) +
                                 QStringLiteral("\r\n ORDER BY Id_Help"));
        selector->SetSorted(true);
        return selector;
    };
    tbStoredProc_ = listOf("tbStoredProc", "TDictStoredProc");
    tbViews_ = listOf("tbViews", "TDictView");
    tbScripts_ = listOf("tbScripts", "TDictScript");
    tbKind_ = MakeSelector("tbKind", QStringLiteral("TDictFieldKind"));
    tbType_ = MakeSelector("tbType", QStringLiteral("TDictFieldType"));
    // The types in the order of their codes, not of their codes as text (the repository's).
    tbType_->SetOnCompare(TPermaCompareObjectsEvent([](TObject*, TObject* object1, TObject* object2, int& compare) {
        compare = CompareFieldTypes(CheckedCast<TDictFieldType>(object1), CheckedCast<TDictFieldType>(object2));
    }));
    tbType_->SetSorted(true);
    tbTpTrigger_ = MakeSelector("tbTpTrigger", QStringLiteral("TDictTriggerType"));
    tbtpScripts_ = MakeSelector("tbtpScripts", QStringLiteral("TDictScriptType"));
    for (TVtPermaSelector* selector : {tbKind_, tbType_, tbTpTrigger_, tbtpScripts_, tbScripts_})
        selector->SetFieldOptions(TPermaExposerFieldOptions(foObjects) | foThorough);
    tbFields_ = MakeExposer("tbFields", QStringLiteral("TDictField"), QStringLiteral("DictFields"));
    tbIndex_ = MakeExposer("tbIndex", QStringLiteral("TDictIndex"), QStringLiteral("DictIndexes"));
    tbRelations_ = MakeExposer("tbRelations", QStringLiteral("TDictRelation"), QStringLiteral("DictRelations"));
    tbTriggers_ = MakeExposer("tbTriggers", QStringLiteral("TDictTrigger"), QStringLiteral("DictTriggers"));
    tbLayouts_ = MakeExposer("tbLayouts", QStringLiteral("TDictLayout"), QStringLiteral("DictLayouts"));

    dsModels_ = MakeSource("dsModels", tbModels_);
    dsTables_ = MakeSource("dsTables", tbTables_);
    dsFields_ = MakeSource("dsFields", tbFields_);
    dsIndex_ = MakeSource("dsIndex", tbIndex_);
    dsRelations_ = MakeSource("dsRelations", tbRelations_);
    dsTriggers_ = MakeSource("dsTriggers", tbTriggers_);
    dsLayouts_ = MakeSource("dsLayouts", tbLayouts_);
    dsStoredProc_ = MakeSource("dsStoredProc", tbStoredProc_);
    dsViews_ = MakeSource("dsViews", tbViews_);
    dsScripts_ = MakeSource("dsScripts", tbScripts_);
    dsTbKind_ = MakeSource("dsTbKind", tbKind_);
    dsTbType_ = MakeSource("dsTbType", tbType_);
    dsTpTrigger_ = MakeSource("dsTpTrigger", tbTpTrigger_);
    dstpScripts_ = MakeSource("dstpScripts", tbtpScripts_);

    const auto names = [](const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); };
    // Of the lists, the modules and tables, and of the details, the fields, indexes, relations and
    // layouts, show the full timestamp. The triggers, procedures, views, scripts and look-up lists
    // show only the date.
    MakeFields(tbModels_,
               names("ModName Description SourcePath RepositoryPath ChildUnitPrefix UpdateTimeStamp Id_Help "
                     "InterfUses InterfConsts ImplemUses ResStrings Id"),
               false);
    MakeFields(tbTables_,
               names("Id Description Description2 TabPhName TabLgName ParentClassName Id_help ModuleName TabCache "
                     "TabInMem TimRecords UpdateTimeStamp Note"),
               false);
    MakeFields(tbFields_,
               names("FldPhName FldLgName FldLgTab Id_help FldNumFld FldKind FldType FldLen FldDec Description "
                     "FldEdtMask FldDspFmt FldRdOnly FldHidden FldLocalized FldPrcsn FldRqd FldRqdVal FldDflVal "
                     "FldMinVal FldMaxVal FldEditCap FldColTit FldDispWidth FldContentType FldLkTable FldLkClass "
                     "FldContainer DesKind DesType UpdateTimeStamp Note Self FldKind.Id FldKind.Description "
                     "FldLkTableRef FldLkTableRef.Id FldLkTableRef.Description FldType.Id FldType.Description Id "
                     "FldInherited Description2 FldColTit2 FldEditCap2 FldCharCase"),
               false);
    MakeFields(tbIndex_,
               names("KeyLgName KeyLgTab Id_Help Description KeyFlds KeyPrimary KeyUnique isClustered KeyDscndg "
                     "KeyCaseSen UpdateTimeStamp Note Id"),
               false);
    MakeFields(tbRelations_,
               names("RelLgTab RelName RelLookTab Id_Help Description RelLgTFlds RelLkTFlds RelUpdMode RelDelMode "
                     "RelActive RelWithCheck UpdateTimeStamp Note Id"),
               false);
    MakeFields(tbTriggers_,
               names("DesTrgAuto Id_Help TrgAuto.Id TrgAuto.Description TrgDb2 TrgIb TrgLgTab TrgMsSql TrgName "
                     "TrgOracle TrgStFld TrgStLgTab Id UpdateTimeStamp Description TrgAuto Position"),
               true);
    // The triggers list shows names, types and positions: the bodies have pages of their own, and
    // the free text of the automatism no editor of the window fills.
    for (const char* hidden : {"DesTrgAuto", "TrgDb2", "TrgIb", "TrgMsSql", "TrgOracle"})
        tbTriggers_->FieldByName(QString::fromLatin1(hidden))->SetVisible(false);
    MakeFields(tbLayouts_,
               names("LayLgName Description LayLgTab LayObject LayStdType LayCustomLayout UpdateTimeStamp Id"), false);
    MakeFields(tbStoredProc_,
               names("Id_Help SpDb2 SpIB ModuleName SpLgName SpMsSql SpOracle Id UpdateTimeStamp Description"), true);
    MakeFields(tbViews_,
               names("Id_Help ViDb2 ViIb ViLgName ViMsSql ViOracle Id UpdateTimeStamp Description ModuleName"), true);
    MakeFields(tbScripts_,
               names("ScriptType.Id ScriptType.Description Id_Help ModuleName ScLgName ScMsSql ScOracle ScriptObject "
                     "ScDb2 ScIB Id UpdateTimeStamp Description ScriptType"),
               true);
    // In the look-up lists, Self is the hidden key and the other three fields are shown.
    for (TVtPermaSelector* lookup : {tbKind_, tbType_, tbTpTrigger_, tbtpScripts_})
        MakeFields(lookup, names("Self Id UpdateTimeStamp Description"), true);

    LanguageList_ = new TVtXImageList(this);
    LanguageList_->setObjectName(QStringLiteral("LanguageList"));
    // Added in this order, so the Italian flag is image 0 and the other flag image 1.
    LanguageList_->Add(Flag(true));
    LanguageList_->Add(Flag(false));
}

void TdmCorvix::WireEvents()
{
    // The lists that others follow (the modules' lists, a table's parts) leave their record, or
    // read it again, only once the edits that would go with it are stored.
    for (TVtPermaSelector* master : {tbModels_, tbTables_})
        master->BeforeScroll = master->BeforeRefresh = [this](TDataSet* dataSet) { LeavingRecord(dataSet); };
    tbModels_->BeforeInsert = [this](TDataSet* dataSet) { LeavingRecord(dataSet); };
    // A real scroll passes true, so the lists are reopened even when the same module object is
    // current again.
    tbModels_->AfterScroll = [this](TDataSet*) { FollowCurrentModule(true); };
    // A new module becomes current with no scroll: once posted, the lists follow it all the same.
    tbModels_->AfterCancel = [this](TDataSet*) { FollowCurrentModule(false); };
    // A module's store may take in members another program added: the window shows its list again.
    tbModels_->AfterPost = [this](TDataSet* dataSet) {
        FollowCurrentModule(false);
        if (NotifyDataSetPost)
            NotifyDataSetPost(dataSet);
    };
    // The comparison reads the property and type chosen by SetCurrentTableIndexField. Without a
    // sortable choice, every pair compares equal.
    tbTables_->SetOnCompare(
        TPermaCompareObjectsEvent([this](TObject*, TObject* object1, TObject* object2, int& compare) {
            TablesCompare(object1, object2, compare);
        }));
    tbTables_->OnFilterRecord = [this](TDataSet* dataSet, bool& accept) { TablesFilterRecord(dataSet, accept); };
    // The numbers are collected from the stored tables before the insert. For example, stored
    // numbers 1, 4 and 7 give LastTableNumber 7, and AfterInsert gives the new table 8.
    tbTables_->BeforeInsert = [this](TDataSet* dataSet) {
        LeavingRecord(dataSet);
        // Over every table, whatever the list shows: a filtered list would repeat another
        // module's number.
        CheckConnected();
        int highest = 0;
        dictionary::ForEachStored<TDictTable>(icDictXML_, [&highest](TDictTable* table) {
            highest = std::max(highest, table->GetId_help());
            return false;
        });
        LastTableNumber = highest;
    };
    // During the insert, FollowCurrentTable sees state dsInsert and empties the details.
    tbTables_->AfterInsert = [this](TDataSet* dataSet) {
        dataSet->FieldByName(QStringLiteral("Id_help"))->SetAsInteger(LastTableNumber + 1);
        FollowCurrentTable();
    };
    // A cancelled copy made by CloneEditCurrentTable is taken out of the list before the details
    // follow the record left current.
    tbTables_->AfterCancel = [this](TDataSet*) {
        DropCancelledCopy();
        FollowCurrentTable();
    };
    // An empty list opens with no scroll: the details, which showed a table of the list before,
    // show none.
    tbTables_->AfterOpen = [this](TDataSet* dataSet) {
        if (dataSet->IsEmpty())
            FollowCurrentTable();
    };
    // A duplicate class name is refused before ModuleBeforePost might ask the user to pick a
    // module.
    tbTables_->BeforePost = [this](TDataSet* dataSet) {
        CheckNewClassName();
        ModuleBeforePost(dataSet);
    };
    tbTables_->AfterPost = [this](TDataSet* dataSet) {
        FollowCurrentTable();
        if (NotifyDataSetPost)
            NotifyDataSetPost(dataSet);
    };
    tbTables_->AfterDelete = [this](TDataSet* dataSet) {
        if (NotifyDataSetDelete)
            NotifyDataSetDelete(dataSet);
    };
    // Unlike FollowCurrentTable, every scroll re-subjects the details, even onto the same table.
    tbTables_->AfterScroll = [this](TDataSet* dataSet) {
        ResubjectDetails(CurrentTable());
        if (NotifyDataSetScroll)
            NotifyDataSetScroll(dataSet);
    };
    // These three lists show only the current module's records. ModuleBeforePost fills in an empty
    // module on post.
    for (TVtPermaSelector* list : {tbStoredProc_, tbViews_, tbScripts_}) {
        list->OnFilterRecord = [this](TDataSet* dataSet, bool& accept) { ModuleFilterRecord(dataSet, accept); };
        list->BeforePost = [this](TDataSet* dataSet) { ModuleBeforePost(dataSet); };
        list->AfterScroll = [this](TDataSet* dataSet) {
            if (NotifyDataSetScroll)
                NotifyDataSetScroll(dataSet);
        };
    }
    tbScripts_->AfterDelete = [this](TDataSet* dataSet) {
        if (NotifyDataSetDelete)
            NotifyDataSetDelete(dataSet);
    };
    for (TVtPermaExposer* detail : {tbFields_, tbIndex_, tbRelations_, tbTriggers_, tbLayouts_}) {
        // The class has just been stored, so a later cancel has nothing to undo. StoreDetailsTable
        // then writes the owning table's file.
        detail->AfterPost = [this](TDataSet* dataSet) {
            classStoredAtEdit_ = false;
            StoreDetailsTable(dataSet);
        };
        detail->AfterDelete = [this](TDataSet* dataSet) { DetailAfterDelete(dataSet); };
        detail->AfterScroll = [this](TDataSet* dataSet) {
            if (NotifyDataSetScroll)
                NotifyDataSetScroll(dataSet);
        };
        // A cancelled edit leaves the class as it was stored (a new part taken out again changed
        // its list), and shows the record as it was again: the editors a type enables and the
        // field lists follow it as they follow a move.
        detail->AfterCancel = [this](TDataSet* dataSet) {
            auto* table = dynamic_cast<TDictTable*>(static_cast<TVtPermaExposer*>(dataSet)->Subject());
            // exchange clears the flag either way. The class is marked unchanged only when it was
            // unchanged as the edit began and has changed since.
            if (std::exchange(classStoredAtEdit_, false) && table && table->IsChanged())
                table->Unchanged();
            if (NotifyDataSetScroll)
                NotifyDataSetScroll(dataSet);
        };
    }
    // The new relation copies the last relation's number rather than adding one. For example, a
    // last relation numbered 12 makes the new one 12, and an empty list makes it 0.
    tbRelations_->BeforeInsert = [this](TDataSet* dataSet) {
        dataSet->Last();
        IDHelpRel = dataSet->IsEmpty() ? 0 : dataSet->FieldByName(QStringLiteral("Id_Help"))->AsInteger();
    };
    tbRelations_->AfterInsert = [this](TDataSet* dataSet) {
        dataSet->FieldByName(QStringLiteral("Id_Help"))->SetAsInteger(IDHelpRel);
    };
    // A new index takes the table's next numbered name, and an index or relation confirmed without
    // a description is described by its name: both are made with the mouse alone (a relation's
    // name follows the referenced table and fields picked).
    tbIndex_->AfterInsert = [](TDataSet* dataSet) {
        // The record shows the object as it changes.
        if (auto* index = dynamic_cast<TDictIndex*>(static_cast<TVtPermaExposer*>(dataSet)->CurrentObject()))
            index->CalcName();
    };
    tbIndex_->BeforePost = [](TDataSet* dataSet) { DescribeByName(dataSet, "KeyLgName"); };
    tbRelations_->BeforePost = [](TDataSet* dataSet) { DescribeByName(dataSet, "RelName"); };
    tbLayouts_->AfterInsert = [](TDataSet* dataSet) {
        dataSet->FieldByName(QStringLiteral("LayStdType"))->SetAsString(QStringLiteral("L"));
        dataSet->FieldByName(QStringLiteral("LayObject"))->SetAsString(QStringLiteral("M"));
    };
    // This must follow every BeforeInsert assignment above. It wraps the handler in place, and a
    // later assignment would replace the wrapper.
    WireBeginningEdit();
    // Each write by one of the edited datasets is checked against the edits open in the others,
    // the writing dataset excepted.
    for (TDataSet* dataSet : EditedDataSets())
        static_cast<TPermaCustomExposer*>(dataSet)->BeforeWriteObject = [this](TPermaCustomExposer* writer,
                                                                               TObject* object) {
            CheckWrite(dynamic_cast<TPermaObject*>(object), writer);
        };
}

void TdmCorvix::WireBeginningEdit()
{
    for (TDataSet* dataSet : EditedDataSets()) {
        dataSet->BeforeEdit = [this](TDataSet* edited) { BeginningEdit(edited); };
        // The previous handler is moved into the wrapper and runs after BeginningEdit. When
        // BeginningEdit throws EAbort, it does not run.
        dataSet->BeforeInsert = [this, before = std::move(dataSet->BeforeInsert)](TDataSet* edited) {
            BeginningEdit(edited);
            if (before)
                before(edited);
        };
    }
}

void TdmCorvix::UnwireEvents()
{
    for (TDataSet* dataSet : std::initializer_list<TDataSet*>{tbModels_, tbTables_, tbStoredProc_, tbViews_, tbScripts_,
                                                              tbKind_, tbType_, tbTpTrigger_, tbtpScripts_, tbFields_,
                                                              tbIndex_, tbRelations_, tbTriggers_, tbLayouts_}) {
        // Every hook these handlers use is cleared on the fourteen datasets, including the look-up
        // lists that had none set.
        dataSet->AfterScroll = dataSet->BeforeInsert = dataSet->AfterInsert = dataSet->AfterCancel = nullptr;
        dataSet->BeforeEdit = nullptr;
        dataSet->BeforeScroll = dataSet->BeforeRefresh = nullptr;
        dataSet->AfterOpen = nullptr;
        dataSet->BeforePost = dataSet->AfterPost = dataSet->AfterDelete = nullptr;
        dataSet->OnFilterRecord = nullptr;
    }
    tbTables_->SetOnCompare({});
}

// ---- state ------------------------------------------------------------------------------------------

QString TdmCorvix::DictionaryDir() const
{
    return WexgGlobal::DictionaryDir();
}

void TdmCorvix::SetDictionaryDir(const QString& value)
{
    // The value is compared as given. "C:/D" against a stored "C:/D/" differs, so it is stored
    // again with the delimiter and the settings are reloaded.
    if (value == WexgGlobal::DictionaryDir())
        return;
    // An empty folder is no folder, never the file system's root.
    WexgGlobal::DictionaryDir() = value.isEmpty() ? QString() : IncludeTrailingPathDelimiter(value);
    if (WexgGlobal::DictionaryDir().isEmpty())
        return;
    // The new folder's settings are loaded first, then its default class order is applied to the
    // tables list.
    WexgGlobal::LoadProgramSettings(WexgGlobal::DictionaryDir());
    SetCurrentTableIndexField(WexgGlobal::ProgramSettings().DefaultClassOrder);
}

void TdmCorvix::SetCurrentTableIndexField(const QString& value)
{
    if (value == currentTableIndexField_)
        return;
    currentTableIndexField_ = value;
    // The list is closed around the change so that it is read and sorted anew. A pending edit is
    // handed to the window before the close.
    const bool wasOpen = tbTables_->Active();
    if (wasOpen)
        LeavingRecord(tbTables_);
    tbTables_->Close();
    // FindField works on the closed list, through the fields MakeFields made. An unknown name, or
    // a type that cannot be sorted, leaves the list unsorted.
    TField* field = value.isEmpty() ? nullptr : tbTables_->FindField(value);
    if (field && IsSortableType(field->DataType())) {
        compareDataType_ = field->DataType();
        compareProperty_ = field->FieldName();
        tbTables_->SetSorted(true);
    } else {
        compareDataType_ = ftUnknown;
        compareProperty_.clear();
        tbTables_->SetSorted(false);
    }
    if (wasOpen)
        tbTables_->Open();
}

void TdmCorvix::TablesCompare(TObject* object1, TObject* object2, int& compare) const
{
    compare = 0;
    if (compareDataType_ == ftUnknown)
        return;
    const TPropInfo* prop = GetPropInfo(object1, compareProperty_);
    // When either object lacks the property, the pair compares equal.
    if (!prop || !GetPropInfo(object2, compareProperty_))
        return;
    switch (compareDataType_) {
    case ftSmallint:
    case ftInteger:
    // Only the sign matters: for example, 3 against 7 gives -4, so the first comes before.
    case ftWord: compare = int(GetOrdProp(object1, prop) - GetOrdProp(object2, prop)); break;
    case ftDate:
    case ftTime:
    case ftDateTime: compare = Sign(GetFloatProp(object1, prop) - GetFloatProp(object2, prop)); break;
    // Strings, memos and fixed chars compare as text, with case counted.
    default: compare = GetStrProp(object1, prop).compare(GetStrProp(object2, prop), Qt::CaseSensitive); break;
    }
}

void TdmCorvix::SetModuleFilterEnabled(bool value)
{
    if (value == moduleFilterEnabled_)
        return;
    moduleFilterEnabled_ = value;
    // The tables list stays filtered while a name filter is set, even with the module filter off.
    // The other lists follow the module filter alone.
    ReapplyFilter(tbTables_, moduleFilterEnabled_ || !tableFilter_.isEmpty());
    for (TDataSet* list : std::initializer_list<TDataSet*>{tbStoredProc_, tbViews_, tbScripts_})
        ReapplyFilter(list, moduleFilterEnabled_);
}

void TdmCorvix::SetTableFilter(const QString& value)
{
    if (value == tableFilter_)
        return;
    tableFilter_ = value;
    ReapplyFilter(tbTables_, moduleFilterEnabled_ || !tableFilter_.isEmpty());
}

void TdmCorvix::ReapplyFilter(TDataSet* dataSet, bool filtered)
{
    // The window is asked to store the record only for an open list.
    if (dataSet->Active())
        LeavingRecord(dataSet);
    // A closed list takes the setting too, so that it opens filtered.
    dataSet->SetFiltered(filtered);
    if (!dataSet->Active())
        return;
    dataSet->Close();
    // An open list is closed and opened again so the new setting takes effect.
    dataSet->Open();
}

QString TdmCorvix::CurrentModuleName() const
{
    if (!tbModels_->Active() || tbModels_->IsEmpty())
        return {};
    return tbModels_->FieldByName(QStringLiteral("ModName"))->AsString();
}

void TdmCorvix::TablesFilterRecord(TDataSet* dataSet, bool& accept)
{
    const QString module = dataSet->FieldByName(QStringLiteral("ModuleName"))->AsString();
    const bool inModule = SameTextNoCase(module, CurrentModuleName());
    // Without a name filter, the list is filtered only when the module filter is on, so the module
    // test alone decides.
    if (tableFilter_.isEmpty()) {
        accept = inModule;
        return;
    }
    // For example, a filter "CUSTOMERS" accepts only tables whose physical name matches it in any
    // case, and only in the current module when the module filter is on.
    const bool named = SameTextNoCase(dataSet->FieldByName(QStringLiteral("TabPhName"))->AsString(), tableFilter_);
    accept = named && (!moduleFilterEnabled_ || inModule);
}

void TdmCorvix::ModuleFilterRecord(TDataSet* dataSet, bool& accept)
{
    // With the modules list closed, every record is refused.
    accept = tbModels_->Active() &&
             SameTextNoCase(dataSet->FieldByName(QStringLiteral("ModuleName"))->AsString(), CurrentModuleName());
}

void TdmCorvix::ModuleBeforePost(TDataSet* dataSet)
{
    TField* module = dataSet->FieldByName(QStringLiteral("ModuleName"));
    // A module already filled in is kept.
    if (!module->AsString().isEmpty())
        return;
    if (moduleFilterEnabled_) {
        module->SetAsString(CurrentModuleName());
        return;
    }
    QString chosen = CurrentModuleName();
    // The current module is offered as the choice. When the callback is unset or answers false,
    // the module stays empty.
    if (SelectModule && SelectModule(chosen))
        module->SetAsString(chosen);
}

void TdmCorvix::CheckNewClassName()
{
    auto* table = dynamic_cast<TDictTable*>(tbTables_->CurrentObject());
    // Only a table not yet stored is checked: a new one, or a copy from CloneEditCurrentTable.
    if (!table || table->IsPersistent())
        return;
    const QString name = tbTables_->FieldByName(QStringLiteral("TabLgName"))->AsString();
    // Another stored class with the same name refuses the post.
    if (!name.isEmpty() && dictionary::RetrieveStored<TDictTable>(icDictXML_, name))
        DatabaseError(FDesignerMessages::MsgErrClasseEsistente()(name));
}

QStringList TdmCorvix::ReferringClasses(TDictTable* table)
{
    QStringList referring;
    const QString className = table->GetTabLgName();
    const QString tableName = table->GetTabPhName();
    dictionary::ForEachStoredOrLive<TDictTable>(icDictXML_, [&](TDictTable* other) {
        // The table itself is skipped, matched by class name.
        if (SameTextNoCase(other->GetTabLgName(), className))
            return false;
        bool refers = false;
        // A class refers through a field whose look-up class is this class, or a relation whose
        // look-up table is this physical name. A table with no physical name is found only through
        // fields.
        for (int i = 0; i < other->DictFieldCount() && !refers; ++i)
            refers = SameTextNoCase(other->GetDictFields(i)->GetFldLkClass(), className);
        for (int i = 0; i < other->DictRelationCount() && !refers; ++i)
            refers = !tableName.isEmpty() && SameTextNoCase(other->GetDictRelations(i)->GetRelLookTab(), tableName);
        if (refers)
            referring << other->GetTabLgName();
        return false;
    });
    return referring;
}

TDictTable* TdmCorvix::CurrentTable()
{
    if (!tbTables_->Active() || tbTables_->IsEmpty())
        return nullptr;
    // Null also when the current object is not a table.
    return dynamic_cast<TDictTable*>(tbTables_->CurrentObject());
}

TDictModule* TdmCorvix::CurrentModule()
{
    if (!tbModels_->Active() || tbModels_->IsEmpty())
        return nullptr;
    return dynamic_cast<TDictModule*>(tbModels_->CurrentObject());
}

bool TdmCorvix::Connected() const
{
    return icDictXML_->Connected();
}

void TdmCorvix::CheckConnected() const
{
    // A connection alone is not enough; a dictionary folder must also be set.
    if (!Connected() || WexgGlobal::DictionaryDir().isEmpty())
        throw EPermaAccessError(WexgGlobal::MsgErrNotADictionaryFolder(WexgGlobal::DictionaryDir()));
}

// ---- opening and closing ------------------------------------------------------------------------------

void TdmCorvix::OpenXMLRepository(const QString& dictionaryDir)
{
    CloseXMLRepository();
    // Another folder's settings are read as it becomes the dictionary folder.
    const QString folder = dictionaryDir.isEmpty() ? QString() : IncludeTrailingPathDelimiter(dictionaryDir);
    SetDictionaryDir(folder);
    // A folder is accepted when it holds either of the two settings files.
    if (folder.isEmpty() || (!QFileInfo::exists(folder + QStringLiteral("Corvix.ini")) &&
                             !QFileInfo::exists(folder + QStringLiteral("Quimbrel.ini"))))
        throw EPermaAccessError(WexgGlobal::MsgErrNotADictionaryFolder(folder));
    folder_->OpenRepository(folder);
    // From here on, a failure to open any list closes the folder and every list.
    auto closeAgain = Finally([this] { CloseXMLRepository(); });
    try {
        // The tables list opens last, after the modules list its filter reads.
        for (TDataSet* dataSet :
             std::initializer_list<TDataSet*>{tbKind_, tbType_, tbTpTrigger_, tbtpScripts_, tbStoredProc_, tbViews_,
                                              tbScripts_, tbModels_, tbTables_})
            dataSet->Open();
    } catch (const Exception& e) {
        // The cause is wrapped with the folder's name. The guard still closes everything as this
        // exception leaves.
        throw EPermaAccessError(WexgGlobal::MsgErrOpenDictionary()(folder, e.Message()));
    }
    closeAgain.Dismiss();
}

void TdmCorvix::CloseXMLRepository()
{
    // The flag is set for the whole close and restored even when the close throws. It silences
    // LeavingRecord and BeginningEdit.
    const QScopedValueRollback<bool> closing(closing_, true);
    // The details are detached before the table list they follow closes.
    ResubjectDetails(nullptr);
    // The remembered module is reset, so the next FollowCurrentModule(false) reopens the lists.
    listsModule_ = nullptr;
    for (TDataSet* dataSet : std::initializer_list<TDataSet*>{tbTables_, tbStoredProc_, tbViews_, tbScripts_, tbModels_,
                                                              tbTpTrigger_, tbtpScripts_, tbType_, tbKind_})
        dataSet->Close();
    folder_->Close();
}

TObjectList* TdmCorvix::DictCacheList() const
{
    return folder_->Objects();
}

const QStringList& TdmCorvix::OpenWarnings() const
{
    return folder_->Warnings();
}

// ---- master and details -----------------------------------------------------------------------------

void TdmCorvix::LeavingRecord(TDataSet* list)
{
    // Gives the window a chance to store the edit that goes with the record left.
    if (NotifyLeavingRecord && !closing_)
        NotifyLeavingRecord(list);
}

void TdmCorvix::BeginningEdit(TDataSet* dataSet)
{
    // A part's edit begins on its class as stored or not: its cancel leaves the class so.
    if (isTableGroupDataSet(dataSet) && dataSet != tbTables_) {
        auto* table = dynamic_cast<TDictTable*>(static_cast<TVtPermaExposer*>(dataSet)->Subject());
        classStoredAtEdit_ = table && !table->IsChanged();
    }
    if (closing_ || !NotifyBeginningEdit)
        return;
    const QList<TDataSet*> edited = EditedDataSets();
    // The window is asked only when another dataset is in edit or insert, for example a field
    // being edited while the table's record is in edit.
    if (std::none_of(edited.begin(), edited.end(), [dataSet](const TDataSet* other) {
            return other != dataSet && (other->State() == dsEdit || other->State() == dsInsert);
        }))
        return;
    auto* exposer = static_cast<TPermaCustomExposer*>(dataSet);
    // The current object is noted before the window stores the other edit, so a change of record
    // can be detected afterwards.
    const TObject* current = exposer->IsEmpty() ? nullptr : exposer->CurrentObject();
    NotifyBeginningEdit(dataSet);
    // Storing the other edit read this list again (a new table now has its parts): the record the
    // edit was begun on is no longer the one shown, so nothing begins.
    if (!dataSet->Active() || current != (exposer->IsEmpty() ? nullptr : exposer->CurrentObject()))
        throw EAbort();
}

void TdmCorvix::ResubjectDetails(TDictTable* table)
{
    const std::initializer_list<TVtPermaExposer*> details{tbFields_, tbIndex_, tbRelations_, tbTriggers_, tbLayouts_};
    // The parts shown are closed: an edit of one is stored in its table first (the table's own,
    // which may be a new one being made, is left as it is).
    if (std::any_of(details.begin(), details.end(),
                    [](const TDataSet* detail) { return detail->State() == dsEdit || detail->State() == dsInsert; }))
        LeavingRecord(tbTables_);
    // The controls over the details hear once, when each shows the new table: a detail that is
    // open before and after is a changed dataset to them, not one closed and opened again (which
    // would look every bound control's field up anew at each step).
    for (TVtPermaExposer* detail : details)
        detail->DisableControls();
    // Controls are re-enabled even when a close or SetSubject throws.
    const auto enable = Finally([&details] {
        for (TVtPermaExposer* detail : details)
            detail->EnableControls();
    });
    // Every detail is detached and closed before any is attached. A null table leaves them all
    // closed.
    for (TVtPermaExposer* detail : details) {
        detail->SetSubject(nullptr);
        detail->Close();
    }
    if (!table)
        return;
    for (TVtPermaExposer* detail : details)
        detail->SetSubject(table);
}

void TdmCorvix::FollowCurrentTable()
{
    // While a table is inserted it has no parts yet: its details are empty until it is posted.
    TDictTable* table = tbTables_->State() == dsInsert ? nullptr : CurrentTable();
    // The fields exposer stands for all five, since ResubjectDetails gives every detail the same
    // subject.
    if (tbFields_->Subject() == table)
        return;
    ResubjectDetails(table);
    if (NotifyDataSetScroll)
        NotifyDataSetScroll(tbTables_);
}

void TdmCorvix::FollowCurrentModule(bool scrolled)
{
    TDictModule* module = CurrentModule();
    // Without a scroll, the lists are reopened only when the current module object has changed,
    // for example after a new module is posted.
    if (!scrolled && module == listsModule_)
        return;
    listsModule_ = module;
    if (NotifyDataSetScroll)
        NotifyDataSetScroll(tbModels_);
    ReopenLists();
}

void TdmCorvix::ReopenLists()
{
    // The window is asked once, before the four lists reopen under the current module.
    LeavingRecord(tbModels_);
    for (TDataSet* list : std::initializer_list<TDataSet*>{tbTables_, tbStoredProc_, tbViews_, tbScripts_}) {
        list->Close();
        list->Open();
    }
}

void TdmCorvix::StoreDetailsTable(TDataSet* detail)
{
    // The table that holds the part, which the details follow: the current one.
    if (auto* table = dynamic_cast<TDictTable*>(static_cast<TVtPermaExposer*>(detail)->Subject()))
        StoreObject(table);
}

void TdmCorvix::DetailAfterDelete(TDataSet* dataSet)
{
    // The owning table's file is written first. A number left in LastFldNumFld, or a name in
    // LastLayLgName, then sets the cursor and is reset, so it applies only once.
    StoreDetailsTable(dataSet);
    if (dataSet == tbFields_ && LastFldNumFld != 0) {
        const int number = std::exchange(LastFldNumFld, 0);
        dataSet->Locate(QStringLiteral("FldNumFld"), number, {});
    } else if (dataSet == tbLayouts_ && !LastLayLgName.isEmpty()) {
        const QString name = std::exchange(LastLayLgName, QString());
        dataSet->Locate(QStringLiteral("LayLgName"), name, {});
    }
}

// ---- operations ---------------------------------------------------------------------------------------

void TdmCorvix::AssignIdHelp()
{
    if (TDictTable* table = CurrentTable()) {
        // A pending edit is stored before the number is computed, so CalcIdHelp works on the
        // stored values.
        LeavingRecord(tbTables_);
        table->CalcIdHelp();
        StoreObject(table);
    }
}

void TdmCorvix::RecordMove(bool up, TDataSet* dataSet)
{
    // The moved record's class is stored: an edit that would go with it is stored first.
    LeavingRecord(dataSet);
    // Only tables and fields move. For other datasets, only the pending edit is stored.
    if (dataSet == tbTables_)
        MoveTable(up);
    else if (dataSet == tbFields_)
        MoveField(up);
}

void TdmCorvix::MoveTable(bool up)
{
    TDictTable* table = CurrentTable();
    if (!table)
        return;
    {
        // Controls stay disabled through the step and the re-sort, so the grid never shows the
        // neighbour as current.
        tbTables_->DisableControls();
        auto enable = Finally([this] { tbTables_->EnableControls(); });
        const int number = table->GetId_help();
        if (up)
            tbTables_->Prior();
        else
            tbTables_->Next();
        TDictTable* other = CurrentTable();
        if (other && other != table) {
            // The two tables swap numbers. For example, table 5 moving up past table 3 becomes 3,
            // and the other becomes 5. At the list's end, the step leaves the same table current
            // and nothing changes.
            table->SetId_help(other->GetId_help());
            other->SetId_help(number);
            StoreObject(table);
            StoreObject(other);
            // The numbers changed behind the list: it is sorted again by the stored values, as an
            // opening would sort it, and the moved table stays current for the next move.
            tbTables_->RefreshDataView();
            tbTables_->GotoObject(table);
        }
    }
    // The fields are reread whether or not a move happened.
    tbFields_->Close();
    tbFields_->Open();
}

void TdmCorvix::MoveField(bool up)
{
    TDictTable* table = CurrentTable();
    auto* field = dynamic_cast<TDictField*>(tbFields_->CurrentObject());
    if (!table || !field || tbFields_->IsEmpty())
        return;
    // By its place in the list: field numbers may have gaps.
    const int from = table->IndexOfDictField(field);
    // For example, the first field moved up gives index -1, and nothing happens.
    const int to = up ? from - 1 : from + 1;
    if (from < 0 || to < 0 || to >= table->DictFieldCount())
        return;
    // The list is reordered in place and the class stored. Field numbers stay with their fields.
    table->DictFields_->Move(from, to);
    StoreObject(table);
    // The details show the reordered list again, and the cursor finds the field by its name,
    // which is unique in the table.
    ResubjectDetails(table);
    tbFields_->Locate(QStringLiteral("FldLgName"), field->GetFldLgName(), {});
}

void TdmCorvix::RefreshData()
{
    // Each list reads its current object again from its file: an edit of it is stored first.
    LeavingRecord(tbModels_);
    QHash<TDataSet*, QString> current;
    for (TVtPermaSelector* list : {tbTables_, tbStoredProc_, tbViews_, tbScripts_, tbModels_})
        if (list->Active() && !list->IsEmpty()) {
            // Only active, non-empty lists are refreshed. The Id of each persistent current object
            // is kept to find it again.
            list->RefreshCurrentObject();
            if (auto* object = dynamic_cast<TPermaObject*>(list->CurrentObject()); object && object->IsPersistent())
                current.insert(list, object->Id());
        }
    // Then the lists are read again from the folder: they show what another program added there,
    // and no longer what it deleted; each stays on its object while that is there.
    if (!tbModels_->Active())
        return;
    const auto relocate = [&current](TDataSet* list) {
        if (list->Active() && current.contains(list))
            list->Locate(QStringLiteral("Id"), current.value(list), {});
    };
    // The modules list is reopened first and put back on its module. The other four lists then
    // reopen under that module and are put back on their records by Id.
    tbModels_->Close();
    tbModels_->Open();
    relocate(tbModels_);
    ReopenLists();
    for (TDataSet* list : std::initializer_list<TDataSet*>{tbTables_, tbStoredProc_, tbViews_, tbScripts_})
        relocate(list);
}

bool TdmCorvix::isUpdatesPending()
{
    for (TVtPermaSelector* list : {tbModels_, tbTables_, tbStoredProc_, tbViews_, tbScripts_})
        if (list->ChangeCount() > 0)
            return true;
    return false;
}

QList<TPermaObject*> TdmCorvix::UnstoredObjects()
{
    QList<TPermaObject*> unstored;
    for (TVtPermaSelector* list : {tbModels_, tbTables_, tbStoredProc_, tbViews_, tbScripts_}) {
        // Only lists in browse are scanned. Any other state is skipped.
        if (!list->Active() || list->State() != dsBrowse)
            continue;
        for (int i = 0; i < list->ObjectCount(); ++i)
            if (auto* object = dynamic_cast<TPermaObject*>(list->Objects(i)); object && object->IsChanged())
                unstored << object;
    }
    return unstored;
}

void TdmCorvix::StoreObjects(const QList<TPermaObject*>& objects)
{
    for (TPermaObject* object : objects)
        StoreObject(object);
}

namespace {

// The object whose file holds it: a part's owning class, else the object itself.
TPermaObject* StoredUnit(TPermaObject* object)
{
    // For example, a field owned by its table gives the table, and a table with no owner gives
    // itself.
    while (object && object->Owner())
        object = object->Owner();
    return object;
}

}  // namespace

void TdmCorvix::CheckWrite(TPermaObject* object, const TDataSet* writer)
{
    TPermaObject* unit = StoredUnit(object);
    if (!unit)
        return;
    auto* table = dynamic_cast<TDictTable*>(unit);
    for (TDataSet* dataSet : EditedDataSets()) {
        // The writer itself is skipped, and so is any dataset not in edit or insert.
        if (dataSet == writer || (dataSet->State() != dsEdit && dataSet->State() != dsInsert))
            continue;
        auto* edited = static_cast<TPermaCustomExposer*>(dataSet);
        // A part's record belongs to its class's file, a list's record to its own.
        TObject* record = edited->IsSelector() ? edited->CurrentObject() : edited->Subject();
        const bool sameFile = record && dynamic_cast<TPermaObject*>(record) == unit;
        // A class's store writes its module's list of classes too.
        auto* module = dataSet == tbModels_ ? dynamic_cast<TDictModule*>(record) : nullptr;
        // An edit of a module record also refuses a store of any table in that module, compared by
        // name without regard to case.
        const bool moduleList = table && module && SameTextNoCase(module->GetModName(), table->GetModuleName());
        if (sameFile || moduleList)
            DatabaseError(FDesignerMessages::MsgErrModificaInCorso()(unit->GetId()));
    }
}

void TdmCorvix::StoreObject(TPermaObject* object)
{
    // The writer is left at its default, so every dataset in edit or insert is checked.
    CheckWrite(object);
    object->Store();
}

QList<TDataSet*> TdmCorvix::EditedDataSets() const
{
    // The ten datasets the user edits. The look-up lists are not among them and get no edit hooks.
    return {tbFields_, tbIndex_,      tbRelations_, tbTriggers_, tbLayouts_,
            tbTables_, tbStoredProc_, tbViews_,     tbScripts_,  tbModels_};
}

bool TdmCorvix::isTableGroupDataSet(const TDataSet* dataSet) const
{
    return dataSet == tbTables_ || dataSet == tbFields_ || dataSet == tbIndex_ || dataSet == tbRelations_ ||
           dataSet == tbTriggers_ || dataSet == tbLayouts_;
}

void TdmCorvix::CloneEditCurrentTable()
{
    TDictTable* source = CurrentTable();
    if (!source)
        return;
    TPermaHolder<TDictTable> clone = dictionary::CreateNew<TDictTable>(icDictXML_);
    // The copy keeps the source's class name, which DropCancelledCopy uses to return to the
    // source. While the copy keeps that name, CheckNewClassName refuses its post.
    clone->Assign(source);
    clone->SetTabPhName(QString());
    // With the physical name cleared and number 0, the copy repeats neither of the source's.
    clone->SetId_help(0);
    tbTables_->AddObject(clone.Get());
    // SetRecNo counts from 1, hence the index plus one.
    tbTables_->SetRecNo(tbTables_->IndexOfObject(clone.Get()) + 1);
    tbTables_->Edit();
}

void TdmCorvix::DropCancelledCopy()
{
    auto* copy = dynamic_cast<TDictTable*>(tbTables_->CurrentObject());
    // Only a copy never stored is dropped. A cancel on a stored table leaves the list as it is.
    if (!copy || copy->IsPersistent())
        return;
    // The copy's edit is undone: it bears the name of the table it was made from, which becomes
    // current again.
    const QString source = copy->GetTabLgName();
    tbTables_->RemoveObject(copy);
    if (!tbTables_->IsEmpty())
        tbTables_->Locate(QStringLiteral("TabLgName"), source, loCaseInsensitive);
}

void TdmCorvix::ChangeModuleOfCurrentTable(const QString& newModuleName)
{
    CheckConnected();
    TDictTable* table = CurrentTable();
    if (!table)
        return;
    const QString oldModule = table->GetModuleName();
    // Storing under the new module writes the table's file in that module's folder first, and
    // only then removes the old one; a failure leaves the table in its module.
    CheckWrite(table);
    table->SetModuleName(newModuleName);
    try {
        table->Store();
    } catch (...) {
        // A failed store restores the old module name before the error goes on.
        table->SetModuleName(oldModule);
        throw;
    }
    // A list of the old module's classes loses it at once.
    if (tbTables_->Filtered()) {
        tbTables_->Close();
        tbTables_->Open();
    } else {
        tbTables_->RefreshCurrentObject();
    }
}

bool TdmCorvix::JumpToClass(const QString& className)
{
    CheckConnected();
    TPermaHolder<TDictTable> table = dictionary::RetrieveStored<TDictTable>(icDictXML_, className);
    if (!table)
        DatabaseError(WexgGlobal::MsgErrClasseNonTrovata()(className));
    const QString moduleName = table->GetModuleName();
    // The module is found first: scrolling to it reopens the tables list under that module, where
    // the table is then found.
    if (!tbModels_->Locate(QStringLiteral("ModName"), moduleName, loCaseInsensitive))
        DatabaseError(WexgGlobal::MsgErrModuloNonTrovato()(moduleName));
    const QString tableName = table->GetTabLgName();
    if (!tbTables_->Locate(QStringLiteral("TabLgName"), tableName, loCaseInsensitive))
        DatabaseError(WexgGlobal::MsgErrClasseNonTrovata()(tableName));
    // It returns true or raises.
    return true;
}

QString TdmCorvix::GetClassName(const QString& tableName)
{
    CheckConnected();
    TPermaHolder<TDictTable> table(TDictTable::RetrieveByPhName(icDictXML_, tableName));
    // Empty when no stored table has that physical name.
    return table ? table->GetTabLgName() : QString();
}
}  // namespace corvix
