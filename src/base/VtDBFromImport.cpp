/*
 * Copies the records of a source dataset into a destination dataset, field by field.
 * ImportFileFromDataSet opens both datasets and matches each destination field to a source field
 * once through SourceFields, either by sheet column name or through the FieldMappings lines. For
 * each source record, OnAcceptRecord may skip it or choose between appending and editing, and
 * ImportRecord writes the accepted fields and posts. The XML importer loads a client-dataset file
 * into a temporary dataset and runs the same path, while the CSV and text importers refuse to
 * import. Rules round-trip through INI files, with each derived class writing or reading the base
 * sections first.
 */
#include "VtDBFromImport.h"

#include "Files.h"
#include "Formats.h"
#include "IniFiles.h"
#include "Reflection.h"
#include "VtCommonMessages.h"
#include "VtLibMessages.h"
#include "VtRuleFiles.h"
#include "VtStrUtils.h"
#include "db/DBClient.h"
#include "db/Fields.h"

namespace corvix {

namespace {

const QString FileSection = QStringLiteral("File");

// An in-memory client dataset without file or provider: closing it would lose its records.
bool RecordsLiveWhileOpen(TDataSet* dataSet)
{
    // ImportFileFromDataSet uses this to leave such a destination open after importing, so the
    // imported records are not thrown away.
    auto* client = qobject_cast<TClientDataSet*>(dataSet);
    return client && client->FileName().isEmpty() && client->ProviderName().isEmpty() && !client->Provider();
}

}  // namespace

// ---- TVtDataSetFromCustomImport ---------------------------------------------------------------

TVtDataSetFromCustomImport::TVtDataSetFromCustomImport(TComponent* owner) : TComponent(owner) {}

TVtDataSetFromCustomImport::~TVtDataSetFromCustomImport()
{
    Destroying();
}

void TVtDataSetFromCustomImport::SetDataset(TDataSet* value)
{
    // FreeNotification makes Notification clear dataset_ when the destination is freed, so the
    // importer never points at a freed dataset.
    if (dataset_ == value)
        return;
    dataset_ = value;
    if (value)
        value->FreeNotification(this);
}

void TVtDataSetFromCustomImport::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && component == dataset_.data())
        dataset_ = nullptr;
}

TStringList* TVtDataSetFromCustomImport::FieldMappings()
{
    // The list is created on first use, which is why WriteRules checks fieldMappings_ for null
    // instead of calling this.
    if (!fieldMappings_)
        fieldMappings_ = std::make_unique<TStringList>();
    return fieldMappings_.get();
}

void TVtDataSetFromCustomImport::SetFieldMappings(const TStrings* value)
{
    if (value)
        FieldMappings()->Assign(value);
    else
        FieldMappings()->Clear();
}

bool TVtDataSetFromCustomImport::ValidField(TField* field) const
{
    // Only these text, number, date and GUID types qualify, and only when the field is visible;
    // blobs and every other type are refused whatever their visibility.
    switch (field->DataType()) {
    case ftString:
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftAutoInc:
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo:
    case ftFixedChar:
    case ftWideString:
    case ftLargeint:
    case ftGuid:
    case ftTimeStamp:
    case ftFMTBcd: return field->Visible();
    default: return false;
    }
}

QString TVtDataSetFromCustomImport::ValidColumnName(const TField* field)
{
    QString name = field->FieldName();
    // For example, a field named "Order.Total(EUR)" becomes "Order_TotalEUR".
    name.replace(u'.', u'_');
    for (const QChar c : {u'\r', u'\n', u'!', u'(', u')', u'=', u'\\'})
        name.remove(c);
    return name;
}

TField* TVtDataSetFromCustomImport::SourceFieldFor(TDataSet* source, const QString& destName) const
{
    // Compares the cleaned name of each source field with the column, ignoring case; the first
    // match wins.
    auto byColumn = [source](const QString& column) -> TField* {
        for (TField* field : source->Fields())
            if (SameTextNoCase(ValidColumnName(field), column))
                return field;
        return nullptr;
    };
    // Without mappings, the destination name must equal a source field's cleaned name, so
    // destination "Order_TotalEUR" finds source "Order.Total(EUR)".
    if (!fieldMappings_ || fieldMappings_->Count() == 0)
        return byColumn(destName);
    for (int i = 0; i < fieldMappings_->Count(); ++i) {
        const QString line = fieldMappings_->Strings(i);
        const qsizetype equals = line.indexOf(u'=');
        // Lines with no "=" or starting with "=" are skipped, and the text after "=" must name
        // this destination, ignoring case. For example, "CUST_NO=CustomerId" feeds CustomerId from
        // column CUST_NO. If several lines name one destination, the first whose column exists
        // wins.
        if (equals < 1 || !SameTextNoCase(line.mid(equals + 1), destName))
            continue;
        if (TField* field = byColumn(line.left(equals)))
            return field;
    }
    return nullptr;
}

QList<TField*> TVtDataSetFromCustomImport::SourceFields(TDataSet* source) const
{
    QList<TField*> sources;
    // Holds one entry per destination field in field order, with null where nothing matched;
    // ImportRecord reads it by the same position, so the destination's fields must stay as they
    // were.
    for (TField* dest : dataset_->Fields())
        sources << SourceFieldFor(source, dest->FieldName());
    return sources;
}

void TVtDataSetFromCustomImport::ImportRecord(TDataSet* source, const QList<TField*>& sources)
{
    const TFields& fields = dataset_->Fields();
    for (int i = 0; i < fields.Count(); ++i) {
        TField* from = sources.at(i);
        // include starts true only for a matched, valid source field. OnAcceptField is not called
        // without a source field, but can turn include either way.
        bool include = from && ValidField(from);
        if (from && OnAcceptField)
            OnAcceptField(source, QString(), from, include);
        if (!include)
            continue;
        QVariant value = from->Value();
        // The handler may replace the value before it is written.
        if (OnGetFieldValue)
            OnGetFieldValue(from, value);
        SetImportedValue(fields[i], from, value);
    }
    // Post runs after all the fields are set; if it fails, the exception reaches
    // ImportFileFromDataSet, which cancels the record.
    dataset_->Post();
    if (AfterImportRecord)
        AfterImportRecord(dataset_.data());
}

void TVtDataSetFromCustomImport::SetImportedValue(TField* dest, TField*, const QVariant& value)
{
    // The base ignores the source field and assigns the value as it is; overrides can use the
    // source field to convert it.
    dest->SetValue(value);
}

void TVtDataSetFromCustomImport::ImportFileFromDataSet(TDataSet* sourceDataSet, const TVtProgressEvent& progressEvent)
{
    if (!dataset_)
        throw TVtDBFromImportError(VtCommonMessages::ERR_NO_DATASET());
    TDataSet* dest = dataset_.data();
    // Records which datasets were closed, so that the cleanup below closes only those.
    const bool destClosed = !dest->Active();
    const bool sourceClosed = !sourceDataSet->Active();
    sourceDataSet_ = sourceDataSet;
    // Runs on success and on any exception: it clears SourceDataSet, closes what this call opened,
    // and reports -1 to progress as the end.
    auto end = Finally([&] {
        sourceDataSet_ = nullptr;
        if (sourceClosed)
            sourceDataSet->Close();
        if (destClosed && !RecordsLiveWhileOpen(dest))
            dest->Close();
        if (progressEvent)
            progressEvent(VtCommonMessages::IMPORTING_DATA(), -1);
    });
    // Open datasets are rewound to their first record and closed ones are opened, destination
    // first.
    for (TDataSet* dataSet : {dest, sourceDataSet}) {
        if (dataSet->Active())
            dataSet->First();
        else
            dataSet->Open();
    }
    if (progressEvent)
        progressEvent(VtCommonMessages::IMPORTING_DATA(), 0);
    // The field matching is done once, after both datasets are open, and is not repeated for each
    // record.
    const QList<TField*> sources = SourceFields(sourceDataSet);
    for (; !sourceDataSet->Eof(); sourceDataSet->Next()) {
        if (progressEvent && !progressEvent(VtCommonMessages::IMPORTING_DATA(), 1))
            throw TVtDBFromImportError(VtCommonMessages::ERR_BREAK());
        bool accept = true;
        // A false append makes the import edit whichever destination record is current instead of
        // appending one.
        bool append = true;
        if (OnAcceptRecord)
            OnAcceptRecord(sourceDataSet, accept, append);
        if (!accept)
            continue;
        if (append)
            dest->Append();
        else
            dest->Edit();
        try {
            ImportRecord(sourceDataSet, sources);
        } catch (const Exception& e) {
            // Cancel drops the half-written record. OnDatabaseError gets the source record number
            // and may set ignore to go on with the next record; otherwise the exception is
            // rethrown.
            dest->Cancel();
            bool ignore = false;
            if (OnDatabaseError)
                OnDatabaseError(e, sourceDataSet->RecNo(), ignore);
            if (!ignore)
                throw;
        }
    }
}

void TVtDataSetFromCustomImport::ImportFile(const QString& fileName, const TVtProgressEvent&)
{
    if (!dataset_)
        throw TVtDBFromImportError(VtCommonMessages::ERR_NO_DATASET());
    // An empty fileName keeps the InputFileName already set, for example one read from a rule
    // file.
    if (!fileName.isEmpty())
        inputFileName_ = fileName;
    // The base only checks; derived ImportFile methods call it first and then read InputFileName.
    if (!FileExists(inputFileName_))
        throw EInOutError(Format(VtLibMessages::FILE_NOT_FOUND(), {inputFileName_}));
}

void TVtDataSetFromCustomImport::SaveIniRules(const QString& fileName)
{
    // WriteRules is virtual, so derived classes add their own sections to the same file.
    SaveRules(fileName, [this](TCustomIniFile& ini) { WriteRules(ini); });
}

void TVtDataSetFromCustomImport::LoadIniRules(const QString& fileName)
{
    LoadRules(fileName, [this](TCustomIniFile& ini) { ReadRules(ini); });
}

TClass TVtDataSetFromCustomImport::GetIniRulesClass(const QString& fileName)
{
    return RulesClass(fileName, &staticMetaObject);
}

void TVtDataSetFromCustomImport::WriteRules(TCustomIniFile& ini)
{
    // This pairs with CheckRulesOwner in ReadRules, which uses the same class name and key.
    WriteRulesOwner(ini, ClassName(), QStringLiteral("DestDataId"), destDataId_);
    ini.WriteString(FileSection, QStringLiteral("InputFileName"), inputFileName_);
    ini.WriteString(FileSection, QStringLiteral("DefaultExt"), defaultExt_);
    // The mapping lines are joined into one INI value, and ReadRules splits them back; a list
    // never created is written as empty.
    ini.WriteString(QStringLiteral("ImportRules"), QStringLiteral("FieldMappings"),
                    JoinRuleList(fieldMappings_ ? fieldMappings_->ToStringList() : QStringList()));
}

void TVtDataSetFromCustomImport::ReadRules(TCustomIniFile& ini)
{
    CheckRulesOwner(ini, ClassName(), QStringLiteral("DestDataId"), destDataId_);
    inputFileName_ = ini.ReadString(FileSection, QStringLiteral("InputFileName"), QString());
    defaultExt_ = ini.ReadString(FileSection, QStringLiteral("DefaultExt"), QString());
    // Clearing first makes the lines read from the file replace the current ones instead of adding
    // to them.
    FieldMappings()->Clear();
    FieldMappings()->AddStrings(
        SplitRuleList(ini.ReadString(QStringLiteral("ImportRules"), QStringLiteral("FieldMappings"), {})));
}

// ---- TVtDatasetFromCSV, TVtDatasetFromText ----------------------------------------------------

TVtDatasetFromCSV::TVtDatasetFromCSV(TComponent* owner) : TVtDataSetFromCustomImport(owner)
{
    SetDefaultExt(QStringLiteral("*.txt"));
}

void TVtDatasetFromCSV::ImportFile(const QString&, const TVtProgressEvent&)
{
    // Every call throws, so the CSV settings can be kept in rule files but no file is imported.
    throw EComponentError(QStringLiteral("TVtDatasetFromCSV.ImportFile not yet implemented"));
}

void TVtDatasetFromCSV::WriteRules(TCustomIniFile& ini)
{
    TVtDataSetFromCustomImport::WriteRules(ini);
    const QString csv = QStringLiteral("CSV");
    ini.WriteString(csv, QStringLiteral("Delimiter"), QString(delimiter_));
    ini.WriteBool(csv, QStringLiteral("Quoted"), quoted_);
    ini.WriteString(csv, QStringLiteral("Quotechar"), QString(quotechar_));
}

void TVtDatasetFromCSV::ReadRules(TCustomIniFile& ini)
{
    TVtDataSetFromCustomImport::ReadRules(ini);
    const QString csv = QStringLiteral("CSV");
    // The defaults used for missing keys match the member initializers.
    delimiter_ = RuleChar(ini.ReadString(csv, QStringLiteral("Delimiter"), QStringLiteral(";")));
    quoted_ = ini.ReadBool(csv, QStringLiteral("Quoted"), true);
    quotechar_ = RuleChar(ini.ReadString(csv, QStringLiteral("Quotechar"), QStringLiteral("\"")));
}

TVtDatasetFromText::TVtDatasetFromText(TComponent* owner) : TVtDataSetFromCustomImport(owner) {}

void TVtDatasetFromText::ImportFile(const QString&, const TVtProgressEvent&)
{
    throw EComponentError(QStringLiteral("TVtDatasetFromText.ImportFile not yet implemented"));
}

// ---- TVtDatasetFromXML ------------------------------------------------------------------------

TVtDatasetFromXML::TVtDatasetFromXML(TComponent* owner) : TVtDataSetFromCustomImport(owner), TVtXmlNodeNames(false)
{
    SetDefaultExt(QStringLiteral("*.xml"));
}

void TVtDatasetFromXML::ImportFile(const QString& fileName, const TVtProgressEvent& progressEvent)
{
    // Only client-dataset files are imported; with AsClientDataSet false this throws before any
    // file check.
    if (!asClientDataSet_)
        throw EComponentError(QStringLiteral("TVtDatasetFromXML.ImportAsDataSet not yet implemented"));
    TVtDataSetFromCustomImport::ImportFile(fileName, progressEvent);
    // The temporary source lives only for this call; ImportFileFromDataSet has finished with it,
    // and cleared SourceDataSet, before it is destroyed.
    TClientDataSet source;
    source.LoadFromFile(InputFileName());
    ImportFileFromDataSet(&source, progressEvent);
}

void TVtDatasetFromXML::WriteRules(TCustomIniFile& ini)
{
    TVtDataSetFromCustomImport::WriteRules(ini);
    const QString xml = QStringLiteral("XML");
    ini.WriteBool(xml, QStringLiteral("AsClientDataSet"), asClientDataSet_);
    // Node names are written only when AsClientDataSet is false, and ReadRules reads them under
    // the same condition.
    if (asClientDataSet_)
        return;
    WriteRecordNodeNames(ini);
    WriteHeaderNodeNames(ini);
}

void TVtDatasetFromXML::ReadRules(TCustomIniFile& ini)
{
    TVtDataSetFromCustomImport::ReadRules(ini);
    const QString xml = QStringLiteral("XML");
    asClientDataSet_ = ini.ReadBool(xml, QStringLiteral("AsClientDataSet"), true);
    if (asClientDataSet_)
        return;
    ReadRecordNodeNames(ini);
    ReadHeaderNodeNames(ini);
}

// ---- registration -----------------------------------------------------------------------------

void RegisterImportClasses()
{
    // The function-local static is initialized only once, even if this is called from several
    // threads, so the classes are registered once.
    static const bool registered = [] {
        RegisterClassOf<TVtDatasetFromCSV>();
        RegisterClassOf<TVtDatasetFromText>();
        RegisterClassOf<TVtDatasetFromXML>();
        return true;
    }();
    Q_UNUSED(registered);
}

}  // namespace corvix
