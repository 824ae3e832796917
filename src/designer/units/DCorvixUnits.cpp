/*
 * Turns the dictionary's modules, tables and fields into model units. GeneraPOUnits walks
 * tbModels, and for each module GenerateModuleUnit fills one TVtUnitMaker with a class per table
 * of that module (AddTableClass) and an attribute per field (AddAttributeFromDictField), then
 * writes the unit. The free functions map a field-type code to an attribute type, to the source of
 * its display size and to null permission, and they build a module's file name. The log, the error
 * count and the written files are state the generator shares across a run: GeneraPOUnits clears
 * them at the start, each failed field adds to them, and the run's end appends the summary. After
 * a full run tbModels is left past its last record, and tbTables is put back on its first.
 */
#include "DCorvixUnits.h"

#include "CheckedMath.h"
#include "Exceptions.h"
#include "FDesignerMessages.h"
#include "Files.h"
#include "MDictionary.h"
#include "MDictionaryDefs.h"
#include "Object.h"
#include "PermaExposer.h"
#include "VtDbLib.h"
#include "VtPermaPersistence.h"
#include "VtUnitMaker.h"
#include "WexgGlobal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <initializer_list>

namespace corvix {

namespace ut = vtunitmaker_enums;

namespace {

// Linear search of the listed codes; a code listed nowhere gives false.
bool CodeIn(int code, std::initializer_list<int> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

// The lists are tried in this order and the first one holding the code decides. For example, 8
// gives atFloat, and 12 matches no list and gives atUnknown. AddAttributeFromDictField raises
// EDictionaryError for atUnknown unless the referenced-class step has replaced the type.
ut::TPOAttributeType AttributeTypeOfFieldType(int fieldType)
{
    if (CodeIn(fieldType, {1, 13, 17, 19, 23, 24, 27, 30, 31, 35, 38}))
        return ut::atString;
    if (CodeIn(fieldType, {2, 3, 4, 14, 25, 42, 43, 44}))
        return ut::atInteger;
    if (CodeIn(fieldType, {6, 8, 37, 45}))
        return ut::atFloat;
    if (fieldType == 7)
        return ut::atCurrency;
    if (fieldType == 5)
        return ut::atBoolean;
    if (CodeIn(fieldType, {9, 10, 11, 36, 40, 41}))
        return ut::atDateTime;
    if (fieldType == 15)
        return ut::atBlob;
    if (CodeIn(fieldType, {16, 39}))
        return ut::atMemo;
    return ut::atUnknown;
}

// For a code outside this list, AddAttributeFromDictField takes GetDefaultFieldSize of the field
// length instead of the display width, and only when the display size is still 0.
bool TakesDisplayWidth(int fieldType)
{
    return CodeIn(fieldType, {1, 2, 3, 4, 6, 13, 15, 16, 17, 18, 23, 25, 27, 30, 31, 39});
}

// Consulted only for an attribute that is not required; a required field never uses null, whatever
// its code.
bool AllowsNull(int fieldType)
{
    return CodeIn(fieldType, {9, 10, 11, 36});
}

// Plain concatenation, so dictionaryDir and any non-empty sourcePath must end with a separator.
// Example: dictionaryDir "/dict/", sourcePath ".\src\" and module "Orders" give
// "/dict/.\src\Orders.pas", which the final replace turns into "/dict/./src/Orders.pas".
QString ModuleUnitFileName(const QString& dictionaryDir, const QString& sourcePath, const QString& moduleName)
{
    QString fileName;
    if (sourcePath.isEmpty())
        fileName = dictionaryDir + moduleName + QStringLiteral(".pas");
    else if (sourcePath.startsWith(u'.'))
        fileName = dictionaryDir + sourcePath + moduleName + QStringLiteral(".pas");
    else
        fileName = sourcePath + moduleName + QStringLiteral(".pas");
    // replace changes fileName in place and returns it; it runs on every branch, including the
    // parts taken from dictionaryDir.
    return fileName.replace(u'\\', u'/');
}

// The log exists from construction on, so LogResult never answers null.
TModelUnitGenerator::TModelUnitGenerator() : logResult_(std::make_unique<TStringList>()) {}

TModelUnitGenerator::~TModelUnitGenerator() = default;

// Runs at the start of each GeneraPOUnits, so the counters and the log cover one run.
void TModelUnitGenerator::ClearLogResult()
{
    logResult_->Clear();
    errors_ = 0;
    warnings_ = 0;
}

// Each failed field adds one line and one error; errors_ is what the run's summary reports.
void TModelUnitGenerator::AddLogError(const QString& line)
{
    logResult_->Add(line);
    ++errors_;
}

bool TModelUnitGenerator::GeneraPOUnits(const TVtProgressEvent& progressEvent, const QString& poChildClassPrefix,
                                        const QString& dictionaryDir, const QString& dbLanguages)
{
    QElapsedTimer clock;
    clock.start();
    // The loop relies on GenerateModuleUnit reading the module from tbModels' current record, so
    // the cursor moves only after that call returns.
    tbModels->First();
    ClearLogResult();
    writtenFiles_.clear();
    while (!tbModels->Eof()) {
        auto* module = CheckedCast<TDictModule>(tbModels->CurrentObject());
        const QString fileName = ModuleUnitFileName(dictionaryDir, module->GetSourcePath(), module->GetModName());
        // A false from the progress event returns at once, so the log gets no file list and no
        // summary. An exception from GenerateModuleUnit, such as EInOutError for a folder, leaves
        // the same way.
        if (!GenerateModuleUnit(module->GetModName(), fileName, progressEvent, module->GetChildUnitPrefix(),
                                poChildClassPrefix, dbLanguages))
            return false;
        tbModels->Next();
    }
    // What the run did ends the log: its files, then the count and the time.
    for (const QString& file : writtenFiles_)
        logResult_->Add(FDesignerMessages::MsgUnitScritta()(QDir::toNativeSeparators(file)));
    logResult_->Add(FDesignerMessages::MsgGenerazioneTerminata()(FDesignerMessages::ElapsedSeconds(clock),
                                                                 writtenFiles_.size(), errors_));
    return true;
}

// Counts each table whose case-folded module name equals a listed module's. This matches the
// progress calls GenerateModuleUnit makes: framework base-class tables are counted too, because
// their progress call comes before they are skipped. A module listed twice counts its tables
// twice, just as it is visited twice.
int TModelUnitGenerator::GeneratedTablesCount()
{
    QHash<QString, int> tablesByModule;
    for (int i = 0; i < tbTables->ObjectCount(); ++i)
        ++tablesByModule[CheckedCast<TDictTable>(tbTables->Objects(i))->GetModuleName().toCaseFolded()];
    int count = 0;
    for (int i = 0; i < tbModels->ObjectCount(); ++i)
        count += tablesByModule.value(CheckedCast<TDictModule>(tbModels->Objects(i))->GetModName().toCaseFolded());
    return count;
}

bool TModelUnitGenerator::GenerateModuleUnit(const QString& moduleName, const QString& fileName,
                                             const TVtProgressEvent& progressEvent, const QString& childUnitPrefix,
                                             const QString& poChildClassPrefix, const QString& dbLanguages)
{
    // A fresh maker for each module, so the classes and texts of one unit never reach the next.
    TVtUnitMaker maker;
    maker.ClearAll();
    maker.SetChildPrefix(poChildClassPrefix);
    const QFileInfo file(fileName);
    const QString folder = QDir::cleanPath(file.absolutePath());
    maker.SetOutUnitName(file.fileName());
    maker.SetPathName(IncludeTrailingPathDelimiter(folder));
    // Multi-language only when the language list holds a ';'. Example: "ITA;ENG" gives the
    // multi-language unit with Italian as default, "ENG;ITA" gives English, and a single "ITA"
    // sets neither.
    if (dbLanguages.contains(u';')) {
        maker.SetAppMultiLanguageUnit(QStringLiteral("VtMultiLanguage"));
        maker.SetAppDefaultLanguage(dbLanguages.startsWith(QStringLiteral("ITA"), Qt::CaseInsensitive) ? mlItalian
                                                                                                       : mlEnglish);
    }
    // Reads tbModels' current record rather than moduleName; GeneraPOUnits keeps the two the same.
    // When the current object is not a module, the four texts are not set.
    if (auto* module = dynamic_cast<TDictModule*>(tbModels->CurrentObject())) {
        maker.InterfaceUses()->SetText(module->GetInterfUses());
        maker.InterfaceConsts()->SetText(module->GetInterfConsts());
        maker.ImplementationUses()->SetText(module->GetImplemUses());
        maker.ResourceStrings()->SetText(module->GetResStrings());
    }

    // Paired with the Finally below, which re-enables and rewinds on every exit: a stop by
    // progress, an exception from AddTableClass or from the folder step, or the normal end.
    tbTables->DisableControls();
    auto restore = Finally([this] {
        tbTables->EnableControls();
        tbTables->First();
    });
    for (tbTables->First(); !tbTables->Eof(); tbTables->Next()) {
        auto* table = CheckedCast<TDictTable>(tbTables->CurrentObject());
        // Tables of other modules are skipped, ignoring case, before any progress call, so
        // progress counts only this module's tables.
        if (table->GetModuleName().compare(moduleName, Qt::CaseInsensitive) != 0)
            continue;
        if (progressEvent && !progressEvent(table->GetTabPhName(), 1))
            return false;
        // A framework base class counts as a progress step but gets no class in the unit.
        if (IsFrameworkBaseClass(table->GetTabLgName()))
            continue;
        AddTableClass(maker, childUnitPrefix, dbLanguages);
    }
    // OnFilled is the last to change the maker, before the folder is made and the unit written.
    if (OnFilled)
        OnFilled(maker);
    // A source folder the dictionary names but nobody made yet is made here.
    if (!ForceDirectories(folder))
        throw EInOutError(FDesignerMessages::MsgErrCartellaUnit()(QDir::toNativeSeparators(folder), moduleName));
    maker.CreateUnit(true, WexgGlobal::ProgramSettings().StorageNameForBaseClasses);
    // Appended in module order, after the earlier modules' files of this run.
    writtenFiles_ << maker.WrittenFiles();
    return true;
}

void TModelUnitGenerator::AddTableClass(TVtUnitMaker& maker, const QString& childUnitPrefix, const QString& dbLanguages)
{
    // Reads the table under tbTables' cursor, which GenerateModuleUnit has placed there.
    auto* table = CheckedCast<TDictTable>(tbTables->CurrentObject());
    TVtPOClass* poClass = maker.Classes()->Add();
    poClass->SetPOClassName(table->GetTabLgName());
    poClass->SetPOClassDesc(table->GetDescription());
    poClass->SetPOClassDesc2(table->GetDescription2());
    poClass->SetChildUnitPrefix(childUnitPrefix);
    const QString parent = table->GetParentClassName();
    // A framework base class is kept by its name; any other parent is given as VtChildClassName of
    // that name.
    poClass->SetBaseClass(IsFrameworkBaseClass(parent) ? parent : VtChildClassName(parent));
    // Example: Id_help 7 gives the class help context 70000, while each field's attribute gets the
    // field's own Id_help unscaled.
    poClass->SetHelpContext(CheckedMultiply(table->GetId_help(), 10000));
    // A cached table gets an empty storage name.
    poClass->SetStorageName(table->GetTabCache() ? QString() : table->GetTabPhName());

    const bool multiLanguage = dbLanguages.contains(u';');
    for (int i = 0; i < table->DictFieldCount(); ++i) {
        TDictField* field = table->GetDictFields(i);
        // Localized only when the language list holds a ';' and the field is flagged; otherwise
        // translate stays atNone and no language attributes follow.
        const bool localized = multiLanguage && field->GetFldLocalized();
        // Every field type but dftMultiValueImage takes text translations, so an image field's
        // master attribute gets defaultTrx false.
        const bool textTranslations = field->FieldType() != dftMultiValueImage;
        ut::TAttributeTranslate translate = ut::atNone;
        bool defaultTrx = false;
        if (localized) {
            translate = ut::atMasterField;
            defaultTrx = textTranslations;
            poClass->SetHasMultiLangAttr(true);
            // Only the exact, case-sensitive physical name "DX" marks the class's description as
            // localized.
            if (field->GetFldPhName() == QLatin1String("DX"))
                poClass->SetHasDescriptionLocalized(true);
        }
        // One try covers the master attribute and its language attributes. A failure logs one
        // error and moves on to the next field; attributes already added for this field stay,
        // since each call takes back only its own.
        try {
            AddAttributeFromDictField(field, poClass, field->GetFldPhName(), field->GetFldLgName(),
                                      field->GetFldInherited(), mlItalian, defaultTrx, translate, field->GetId_help(),
                                      field->FieldKind() == 1, field->GetFldRqd(), field->GetFldHidden());
            if (!localized)
                continue;
            for (int language = 0; language < AppLanguageCount; ++language) {
                const QString code = QString::fromLatin1(AppLanguageCodes[language]);
                // A plain substring test on the language list, so a code is chosen wherever it
                // appears in the text.
                if (!dbLanguages.contains(code))
                    continue;
                // Example: for language code C and a field with physical name DESCR and logical
                // name Descr, this adds C_DESCR named C_Descr. It is not inherited, not read-only,
                // not required, hidden, and translated into that language.
                AddAttributeFromDictField(field, poClass, code + u'_' + field->GetFldPhName(),
                                          code + u'_' + field->GetFldLgName(), false, TAppLanguage(language),
                                          textTranslations, ut::atTranslateField, field->GetId_help(), false, false,
                                          true);
            }
        } catch (const EDictionaryError& e) {
            AddLogError(WexgGlobal::MsgErrGenerazioneAttributoFallita()(field->GetFldLgName(), poClass->POClassName(),
                                                                        e.Message()));
        }
    }
}

void TModelUnitGenerator::AddAttributeFromDictField(TDictField* field, TVtPOClass* poClass, const QString& storageName,
                                                    const QString& name, bool isInherited, TAppLanguage trxLang,
                                                    bool defaultTrx, ut::TAttributeTranslate translate, int helpContext,
                                                    bool getOnly, bool required, bool hidden)
{
    // The attribute; a failure of a later step takes it out again, so that no attribute half
    // made reaches the unit.
    TVtPOAttributes* attributes = poClass->AttributeList();
    TVtPOAttribute* attribute = attributes->Add();
    // The Finally deletes by the attribute's current Index on any exception raised before Dismiss
    // at the end.
    auto takeOut = Finally([attributes, attribute] { attributes->Delete(attribute->Index()); });
    attribute->SetAttributeInherited(isInherited);

    TDictTable* table = field->OwnerTable();
    const int type = field->FieldType();
    // The referenced class.
    QString refClass;
    bool refEmbedded = false;
    // Multi-value fields never look up a class, even when one is named, so they keep their
    // field-type mapping.
    if (!field->GetFldLkClass().isEmpty() && type != dftMultiValue) {
        int idHelp = 0;
        QString description;
        // GetDictTableInfo fills refClass and refEmbedded; idHelp and description are discarded.
        GetDictTableInfo(table->Connector(), field->GetFldLkClass(), idHelp, description, refClass, refEmbedded);
    }
    // The type: by the field type, then by the referenced class (a part or parts of an embedded
    // class, else a reference or references).
    ut::TPOAttributeType attributeType = AttributeTypeOfFieldType(type);
    if (!refClass.isEmpty() && refEmbedded) {
        if (type == dftReference)
            attributeType = ut::atPart;
        else if (type == dftContainer)
            attributeType = ut::atParts;
    } else if (!refClass.isEmpty()) {
        if (type == dftReference) {
            attributeType = ut::atReference;
            if (!field->GetFldContainer().isEmpty()) {
                // A named container must resolve for this reference. An empty answer raises
                // EDictionaryError, and the Finally takes the attribute out.
                const QString container = table->GetContainerOfReference(
                    field->GetFldLkClass(), field->GetFldContainer(), field->GetFldLgTab());
                if (container.isEmpty())
                    RaiseDictionaryError(WexgGlobal::MsgErrRiferimentoContenitore()(
                        field->GetFldLgTab(), storageName, field->GetFldContainer(), field->GetFldLkClass()));
                attribute->SetReferenceContainer(container);
            }
        } else if (type == dftContainer) {
            attributeType = ut::atReferences;
        }
    }
    attribute->SetAttributeType(attributeType);
    if (attributeType == ut::atUnknown)
        RaiseDictionaryError(QStringLiteral("Unknown attribute type."));
    // An image link.
    if (type == dftMultiValueImage) {
        // Size and display size 100 are set before the size step; the display size is replaced
        // only when a referenced class makes it the field length.
        attribute->SetAttributeSize(100);
        attribute->SetAttributeDisplaySize(100);
    }
    // The storage name.
    if (attributeType != ut::atParts && attributeType != ut::atReferences) {
        // A cached table stores no name for ordinary attributes.
        attribute->SetStorageName(table->GetTabCache() ? QString() : storageName);
    } else {
        const WexgGlobal::TProgramSettings& settings = WexgGlobal::ProgramSettings();
        if (settings.UseBlobStorageNames) {
            // Example with StorageUpperCase: storage "ord_rows" and name "Rows" give "ORD_ROWS";
            // "rows" and "Rows" keep "rows"; equal names set nothing. Without StorageUpperCase,
            // only an exact difference sets the name, as typed. Without UseBlobStorageNames, parts
            // and references get no storage name.
            if (settings.StorageUpperCase) {
                if (storageName.compare(name, Qt::CaseInsensitive) != 0)
                    attribute->SetStorageName(storageName.toUpper());
                else if (storageName != name)
                    attribute->SetStorageName(storageName);
            } else if (storageName != name) {
                attribute->SetStorageName(storageName);
            }
        }
        QString masterAttr;
        QString masterField;
        // The master attribute and master field come from the owner table, given the field's
        // logical table, the referenced class and the storage name.
        table->GetAttributeMasterAttr(field->GetFldLgTab(), field->GetFldLkClass(), storageName, masterAttr,
                                      masterField);
        attribute->SetAttributeMasterAttr(masterAttr);
        attribute->SetAttributeMasterField(masterField);
        // The container's table.
        attribute->SetAttributeContainer(field->GetFldLkTable());
    }
    // The name, the descriptions and the read-only access.
    attribute->SetAttributeName(name);
    attribute->SetAttributeDesc(field->GetDescription());
    attribute->SetAttributeDesc2(field->GetDescription2());
    // An empty first description falls back to the second.
    if (attribute->AttributeDesc().isEmpty())
        attribute->SetAttributeDesc(attribute->AttributeDesc2());
    attribute->SetAttributeGetOnly(getOnly);
    // Sizes.
    if (!refClass.isEmpty()) {
        // With a referenced class, the length becomes the display size, and size and precision are
        // not set.
        attribute->SetAttributeDisplaySize(field->GetFldLen());
    } else {
        attribute->SetAttributeSize(field->GetFldLen());
        attribute->SetAttributePrecision(field->GetFldPrcsn());
    }
    // A zero display size is filled last. Example: code 1 takes the field's display width; code 5
    // takes GetDefaultFieldSize of its type and length.
    if (attribute->AttributeDisplaySize() == 0)
        attribute->SetAttributeDisplaySize(TakesDisplayWidth(type)
                                               ? field->GetFldDispWidth()
                                               : GetDefaultFieldSize(TFieldType(type), field->GetFldLen()));
    // Required, null, hidden and the translation settings.
    attribute->SetAttributeRequired(required);
    // Null is allowed only for fields that are not required and whose code AllowsNull lists.
    attribute->SetAttributeUseNull(!required && AllowsNull(type));
    attribute->SetAttributeHidden(hidden);
    attribute->SetAttributeTranslate(translate);
    attribute->SetAttributeDefaultTrx(defaultTrx);
    attribute->SetAttributeTrxLang(trxLang);
    attribute->SetAttributeHelpContext(helpContext);
    // Mask, valid characters, captions and titles.
    if (type == 9)
        attribute->SetAttributeEditMask(QStringLiteral("!99/99/9999;1; "));
    else if (type == 10)
        attribute->SetAttributeEditMask(QStringLiteral("!99:99;1; "));
    else if (type == 11)
        attribute->SetAttributeEditMask(QStringLiteral("!99/99/9999 99:99;1; "));
    else
        attribute->SetAttributeEditMask(field->GetFldEdtMask());
    attribute->SetAttributeValidChars(field->GetFldDspFmt());
    // The first text when it is non-empty, else the second. Example: caption "" and caption2
    // "Customer" give "Customer" to both edit captions.
    const auto pair = [](const QString& first, const QString& second) { return first.isEmpty() ? second : first; };
    attribute->SetAttributeEditCaption(pair(field->GetFldEditCap(), field->GetFldEditCap2()));
    attribute->SetAttributeEditCaption2(field->GetFldEditCap2());
    attribute->SetAttributeColumnTitle(pair(field->GetFldColTit(), field->GetFldColTit2()));
    attribute->SetAttributeColumnTitle2(field->GetFldColTit2());
    // The default (none for a reference or a formula), the limits, the case and the referenced class.
    const QString defaultValue = field->GetFldDflVal();
    // Example: "=Today()", or any default of a reference, gives none; "0" is kept.
    attribute->SetAttributeDefValue(
        defaultValue.isEmpty() || defaultValue.startsWith(u'=') || type == dftReference ? QString() : defaultValue);
    attribute->SetAttributeMinValue(field->GetFldMinVal());
    attribute->SetAttributeMaxValue(field->GetFldMaxVal());
    attribute->SetAttributeCharCase(TVtCharCase(field->GetFldCharCase()));
    attribute->SetReferenceClass(refClass);
    // Every raise above comes before this line, so an attribute that reaches it stays in the
    // class.
    takeOut.Dismiss();
}

}  // namespace corvix
