/*
 * Exports a dataset's records to CSV, fixed-width text or XML files, and saves or loads the export
 * settings as ini rule files. Each ExportFile starts with StartExport, which checks the dataset
 * and target name and then rewinds or opens the dataset. It then picks the fields once, walks the
 * records to Eof, and passes each record through AcceptRecord. The whole output is built in memory
 * as a TExportTextFile or a QString and is written to OutputFileName in one call after the loop.
 * Rule files go through the virtual WriteRules/ReadRules chain: the base class writes its sections
 * first and each subclass then adds its own section.
 */
#include "VtDBToExport.h"

#include "DateTime.h"
#include "Files.h"
#include "Formats.h"
#include "IniFiles.h"
#include "Reflection.h"
#include "TextCodecs.h"
#include "VtCommonMessages.h"
#include "VtExportMessages.h"
#include "VtRuleFiles.h"
#include "VtStrUtils.h"
#include "db/Fields.h"

#include <QLocale>
#include <QMetaEnum>
#include <QXmlStreamWriter>

#include <cmath>

namespace corvix {

namespace {

// Section names in the rule file: General holds the user name, File holds the output settings, and
// ExportRules holds the field selection. The subclasses add CSV, TEXT and XML sections.
const QString General = QStringLiteral("General");
const QString FileSection = QStringLiteral("File");
const QString ExportRules = QStringLiteral("ExportRules");

// The XML 1.0 Char production: tab, LF, CR and the listed ranges, which leave out the surrogate
// block and U+FFFE/U+FFFF.
bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Only letters and "_" may start a name. A colon is not accepted, so a prefixed name such as "a:b"
// becomes "a_b".
bool IsNameStartChar(QChar c)
{
    return c.isLetter() || c == u'_';
}

// Anything else, including blanks and colons, is replaced by XmlNameOf.
bool IsNameChar(QChar c)
{
    return IsNameStartChar(c) || c.isDigit() || c == u'-' || c == u'.' || c.category() == QChar::Mark_NonSpacing ||
           c.category() == QChar::Mark_SpacingCombining || c == QChar(0xB7);
}

// A number's text with zeros put between its sign and its digits up to width characters.
QString ZeroPadded(const QString& text, int width)
{
    // Example: ("-42", 5) gives room 4, digits "0042" and the result "-0042". rightJustified does
    // not truncate, so a text already wider than width stays whole.
    const bool negative = text.startsWith(u'-');
    const QString digits = negative ? text.mid(1) : text;
    const int room = width - (negative ? 1 : 0);
    return (negative ? QStringLiteral("-") : QString()) + digits.rightJustified(room, u'0');
}

// A whole value has no time part and gives the date only. A value whose integer part is zero gives
// the time only, so 0.25 gives "06:00:00". Anything else gives both. Zero is whole and takes the
// date branch.
QString DateTimeForm(double value)
{
    if (value == std::trunc(value))
        return FormatDateTime(QStringLiteral("yyyymmdd"), value);
    if (std::trunc(value) == 0)
        return FormatDateTime(QStringLiteral("hh:nn:ss"), value);
    return FormatDateTime(QStringLiteral("yyyymmdd-hh:nn:ss"), value);
}

// A CSV item: a number in a form that reads back as the same value (the locale's decimal separator,
// no thousands separators): a float in its shortest round-trip form, a fixed-point value digit for
// digit. Other fields, and fields whose owner gives their text, give their display text.
QString CsvText(TField* field)
{
    // Null fields go by DisplayText too, so they come out as the field's display form of null.
    if (field->IsNull() || field->OnGetText)
        return field->DisplayText();
    const QChar separator = GetFormatSettings().DecimalSeparator;
    switch (field->DataType()) {
    case ftFloat:
        // The 'g' form may use an exponent for very large or very small values, for example
        // "1e+20"; only the dot is replaced by the separator.
        return QString::number(field->AsFloat(), 'g', QLocale::FloatingPointShortest).replace(u'.', separator);
    case ftCurrency:
    case ftBCD:
    // BCD text keeps every digit instead of going through a double.
    case ftFMTBcd: return static_cast<TFloatField*>(field)->GetAsBCD().ToString(separator);
    default: return field->DisplayText();
    }
}

// Replaces the breaks instead of removing them, so a CR LF becomes two blanks and the text keeps
// its length.
QString LineBreaksToBlanks(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

}  // namespace

// ---- TExportTextFile --------------------------------------------------------------------------

void TExportTextFile::AddLine(const QString& line)
{
    // Every line ends in CR LF, including the last one.
    const QString text = line + QStringLiteral("\r\n");
    // The first line that ANSI cannot hold switches the whole buffer to UTF-8 once. Every byte so
    // far was encoded only after CanEncodeText passed, so decoding it back as ANSI loses nothing.
    // From then on utf8_ stays true.
    if (!utf8_ && !CanEncodeText(text, TEncoding::ANSI)) {
        bytes_ = Preamble(TEncoding::UTF8) + DecodeText(bytes_, TEncoding::ANSI).toUtf8();
        utf8_ = true;
    }
    bytes_ += utf8_ ? text.toUtf8() : EncodeText(text, TEncoding::ANSI);
}

// Nothing reaches the disk before this call; AddLine only grows the buffer.
void TExportTextFile::Commit(const QString& fileName)
{
    WriteFileAtomic(fileName, bytes_);
}

// ---- XML names and characters -----------------------------------------------------------------

QString XmlNameOf(const QString& text)
{
    // Example: "1st name" becomes "1st_name" and then "_1st_name", because a digit cannot start a
    // name. An empty text becomes "_".
    QString name = text;
    for (QChar& c : name)
        if (!IsNameChar(c))
            c = u'_';
    if (name.isEmpty() || !IsNameStartChar(name.at(0)))
        name.prepend(u'_');
    return name;
}

void CheckXmlChars(const QString& text, const QString& fieldName)
{
    // The first pass works on code points. The error shows the code in uppercase hex padded to
    // four digits, so U+0001 shows as "0001".
    for (const char32_t c : text.toUcs4())
        if (!IsXmlChar(c))
            throw EConvertError(Format(VtExportMessages::INVALID_XML_CHAR(),
                                       {fieldName, QString::number(c, 16).toUpper().rightJustified(4, u'0')}));
    // A lone surrogate reads back as U+FFFD: refuse it too.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A high surrogate followed by a low one is a valid pair, so the low half is skipped. A
        // high surrogate at the end of the text, or a low surrogate on its own, throws.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            throw EConvertError(
                Format(VtExportMessages::INVALID_XML_CHAR(), {fieldName, QString::number(c.unicode(), 16).toUpper()}));
    }
}

// ---- TVtDataSetToCustomExport -----------------------------------------------------------------

TVtDataSetToCustomExport::TVtDataSetToCustomExport(TComponent* owner)
    : TComponent(owner), acceptedFields_(std::make_unique<TStringList>())
{}

TVtDataSetToCustomExport::~TVtDataSetToCustomExport()
{
    Destroying();
}

// Registering for free notification lets Notification clear dataset_ when the dataset goes away.
// Setting the same value again returns before registering a second time.
void TVtDataSetToCustomExport::SetDataset(TDataSet* value)
{
    if (dataset_ == value)
        return;
    dataset_ = value;
    if (value)
        value->FreeNotification(this);
}

void TVtDataSetToCustomExport::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // Only the removal of the current dataset clears it; other components are ignored.
    if (operation == TOperation::opRemove && component == dataset_.data())
        dataset_ = nullptr;
}

void TVtDataSetToCustomExport::SetAcceptFieldType(TAcceptFieldType value)
{
    acceptFieldType_ = value;
    // Switching to afOnlyAccepted keeps the current list. Under afAll, AcceptedField ignores the
    // list anyway.
    if (value == afAll)
        ResetAcceptedFields();
}

bool TVtDataSetToCustomExport::ValidField(TField* field) const
{
    // Memo types depend only on ExportMemoFields and ignore Visible. The listed simple types need
    // Visible. Every other type is never exported.
    switch (field->DataType()) {
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo: return exportMemoFields_;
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
    case ftFixedChar:
    case ftWideString:
    case ftLargeint:
    case ftGuid:
    case ftTimeStamp:
    case ftFMTBcd: return field->Visible();
    default: return false;
    }
}

bool TVtDataSetToCustomExport::AcceptedField(TField* field) const
{
    // Under afAll every field starts out accepted. Otherwise the loop looks for a listed TField
    // with the same name, ignoring case, and stops at the first match. OnAcceptField then sees
    // that verdict, with an empty string, and may change it.
    bool accepted = acceptFieldType_ == afAll;
    for (int i = 0; !accepted && i < acceptedFields_->Count(); ++i) {
        // Entries whose object is not a TField are skipped.
        const auto* listed = dynamic_cast<const TField*>(acceptedFields_->Objects(i));
        accepted = listed && SameTextNoCase(listed->FieldName(), field->FieldName());
    }
    if (OnAcceptField)
        OnAcceptField(dataset_.data(), QString(), field, accepted);
    return accepted;
}

// A field whose name is already listed is not added again. The line text is the name, " - " and
// the label, so "ID" with label "Number" gives "ID - Number".
void TVtDataSetToCustomExport::AddAcceptedField(TField* field)
{
    for (int i = 0; i < acceptedFields_->Count(); ++i) {
        const auto* listed = dynamic_cast<const TField*>(acceptedFields_->Objects(i));
        if (listed && listed->FieldName() == field->FieldName())
            return;
    }
    acceptedFields_->AddObject(field->FieldName() + QStringLiteral(" - ") + field->DisplayLabel(), field);
}

void TVtDataSetToCustomExport::RemoveAcceptedField(TField* field)
{
    // Deletes the first entry with the same name and does nothing when there is none.
    for (int i = 0; i < acceptedFields_->Count(); ++i) {
        const auto* listed = dynamic_cast<const TField*>(acceptedFields_->Objects(i));
        if (listed && listed->FieldName() == field->FieldName()) {
            acceptedFields_->Delete(i);
            return;
        }
    }
}

void TVtDataSetToCustomExport::ResetAcceptedFields()
{
    acceptedFields_->Clear();
}

// Rebuilds the list from the current dataset's valid fields without changing AcceptFieldType. With
// no dataset the list ends empty.
void TVtDataSetToCustomExport::AcceptAllFields()
{
    ResetAcceptedFields();
    if (dataset_)
        for (TField* field : dataset_->Fields())
            if (ValidField(field))
                AddAcceptedField(field);
}

void TVtDataSetToCustomExport::SaveIniRules(const QString& fileName)
{
    // The callback goes through the virtual WriteRules, so a subclass's section is written as
    // well.
    SaveRules(fileName, [this](TCustomIniFile& ini) { WriteRules(ini); });
}

void TVtDataSetToCustomExport::LoadIniRules(const QString& fileName)
{
    // The virtual ReadRules lets each subclass read back its own section.
    LoadRules(fileName, [this](TCustomIniFile& ini) { ReadRules(ini); });
}

TClass TVtDataSetToCustomExport::GetIniRulesClass(const QString& fileName)
{
    return RulesClass(fileName, &staticMetaObject);
}

// UserName is written only when it is not empty. ReadRules defaults it to empty, so an empty name
// round-trips either way.
void TVtDataSetToCustomExport::WriteRules(TCustomIniFile& ini)
{
    if (!userName_.isEmpty())
        ini.WriteString(General, QStringLiteral("UserName"), userName_);
    // Paired with CheckRulesOwner in ReadRules, which runs before any setting is read.
    WriteRulesOwner(ini, ClassName(), QStringLiteral("SourceDataId"), sourceDataId_);
    ini.WriteString(FileSection, QStringLiteral("OutputFileName"), outputFileName_);
    ini.WriteString(FileSection, QStringLiteral("DefaultExt"), defaultExt_);
    ini.WriteBool(FileSection, QStringLiteral("ReplaceOutputFile"), replaceOutputfile_);
    // The enum is stored as its key name, "afAll" or "afOnlyAccepted", and ReadRules compares
    // against that text.
    ini.WriteString(ExportRules, QStringLiteral("AcceptFieldType"),
                    QString::fromLatin1(QMetaEnum::fromType<TAcceptFieldType>().valueToKey(acceptFieldType_)));
    // Only field names are stored, not labels. Entries without a TField object are left out.
    QStringList names;
    for (int i = 0; i < acceptedFields_->Count(); ++i)
        if (const auto* field = dynamic_cast<const TField*>(acceptedFields_->Objects(i)))
            names << field->FieldName();
    ini.WriteString(ExportRules, QStringLiteral("AcceptedFields"), JoinRuleList(names));
    ini.WriteBool(ExportRules, QStringLiteral("ExportMemoFields"), exportMemoFields_);
}

void TVtDataSetToCustomExport::ReadRules(TCustomIniFile& ini)
{
    // Runs first, so an error from it leaves every setting as it was.
    CheckRulesOwner(ini, ClassName(), QStringLiteral("SourceDataId"), sourceDataId_);
    userName_ = ini.ReadString(General, QStringLiteral("UserName"), QString());
    outputFileName_ = ini.ReadString(FileSection, QStringLiteral("OutputFileName"), QString());
    defaultExt_ = ini.ReadString(FileSection, QStringLiteral("DefaultExt"), QString());
    replaceOutputfile_ = ini.ReadBool(FileSection, QStringLiteral("ReplaceOutputFile"), true);
    // The comparison is exact and case-sensitive. Any other text, including a missing key, gives
    // afOnlyAccepted.
    SetAcceptFieldType(ini.ReadString(ExportRules, QStringLiteral("AcceptFieldType"), QString()) ==
                               QLatin1String("afAll")
                           ? afAll
                           : afOnlyAccepted);
    ResetAcceptedFields();
    // Each name is looked up in the current dataset. Names it lacks, or all names when there is no
    // dataset, are dropped without an error. The rebuilt lines use the current fields' display
    // labels.
    for (const QString& name : SplitRuleList(ini.ReadString(ExportRules, QStringLiteral("AcceptedFields"), {})))
        if (TField* field = dataset_ ? dataset_->FindField(name) : nullptr)
            AddAcceptedField(field);
    exportMemoFields_ = ini.ReadBool(ExportRules, QStringLiteral("ExportMemoFields"), false);
}

// The base export only runs the common start and writes no file.
void TVtDataSetToCustomExport::ExportFile(const QString& fileName, const TVtProgressEvent&)
{
    StartExport(fileName);
}

void TVtDataSetToCustomExport::StartExport(const QString& fileName)
{
    // The checks run in this order: dataset, then name, then open or rewind. A non-empty fileName
    // replaces OutputFileName for good, even when the export fails later.
    if (!dataset_)
        throw TVtDBToExportError(VtCommonMessages::ERR_NO_DATASET());
    if (!fileName.isEmpty())
        outputFileName_ = fileName;
    // A name made only of blanks counts as missing.
    if (outputFileName_.trimmed().isEmpty())
        RaisePropertyRequired("OutputFileName");
    // An active dataset is rewound with First, so an export covers every record from the first
    // one, whatever the position before the call.
    if (dataset_->Active())
        dataset_->First();
    else
        dataset_->Open();
}

bool TVtDataSetToCustomExport::AcceptRecord(const TVtProgressEvent& progressEvent)
{
    // Called once per record with the message and 1. A false answer throws ERR_BREAK out of the
    // record loop, before the file is written.
    if (progressEvent && !progressEvent(VtCommonMessages::EXPORTING_DATA(), 1))
        throw TVtDBToExportError(VtCommonMessages::ERR_BREAK());
    bool accept = true;
    // OnAcceptRecord starts from true and may clear it to skip the record.
    if (OnAcceptRecord)
        OnAcceptRecord(dataset_.data(), accept);
    return accept;
}

// The hook receives the text as a QVariant and may replace it; whatever it leaves is read back
// with toString.
QString TVtDataSetToCustomExport::HookedText(TField* field, const QString& text) const
{
    if (!OnGetFieldValue)
        return text;
    QVariant value = text;
    OnGetFieldValue(field, value);
    return value.toString();
}

// ---- TVtDatasetToCSV --------------------------------------------------------------------------

TVtDatasetToCSV::TVtDatasetToCSV(TComponent* owner) : TVtDataSetToCustomExport(owner)
{
    SetDefaultExt(QStringLiteral("*.txt"));
}

// Example with quotechar '"': ab"c becomes "ab""c". Unquoted text is returned unchanged.
QString TVtDatasetToCSV::Item(const QString& text) const
{
    if (!quoted_)
        return text;
    QString item = text;
    item.replace(quotechar_, QString(2, quotechar_));
    return quotechar_ + item + quotechar_;
}

void TVtDatasetToCSV::ExportFile(const QString& fileName, const TVtProgressEvent& progressEvent)
{
    StartExport(fileName);
    TDataSet* data = Dataset();
    QList<TField*> fields;
    // Fields are chosen once per export, so OnAcceptField runs once per field and not once per
    // record.
    for (TField* field : data->Fields())
        if (IsExportedField(field))
            fields << field;
    TExportTextFile file;
    const QString delimiter(delimiter_);
    // The header line uses field names, which OnGetFieldName may rewrite, and quotes them like
    // data.
    if (addFieldNames_) {
        QStringList items;
        for (TField* field : fields) {
            QString name = field->FieldName();
            if (OnGetFieldName)
                OnGetFieldName(field, name);
            items << Item(name);
        }
        file.AddLine(items.join(delimiter));
    }
    QStringList items;
    for (; !data->Eof(); data->Next()) {
        // A rejected record writes no line; the loop's Next still moves on.
        if (!AcceptRecord(progressEvent))
            continue;
        items.clear();
        for (TField* field : fields) {
            const TFieldType type = field->DataType();
            // Memo text is taken raw with AsString; other fields go through CsvText.
            QString text =
                type == ftMemo || type == ftFmtMemo || type == ftWideMemo ? field->AsString() : CsvText(field);
            // The cleanup runs before the hook, so the hook's own text is not cleaned. Example
            // with ';': "a;b\r\nc" becomes "ab c".
            if (!quoted_) {
                text.remove(delimiter_);
                text.remove(quotechar_);
                text.replace(u'\r', u' ');
                text.remove(u'\n');
            }
            // The hook's result then goes through Item, so with Quoted on its quotes are doubled
            // too.
            items << Item(HookedText(field, text));
        }
        file.AddLine(items.join(delimiter));
    }
    file.Commit(OutputFileName());
}

void TVtDatasetToCSV::WriteRules(TCustomIniFile& ini)
{
    TVtDataSetToCustomExport::WriteRules(ini);
    const QString csv = QStringLiteral("CSV");
    ini.WriteString(csv, QStringLiteral("Delimiter"), QString(delimiter_));
    ini.WriteBool(csv, QStringLiteral("Quoted"), quoted_);
    ini.WriteString(csv, QStringLiteral("Quotechar"), QString(quotechar_));
    ini.WriteBool(csv, QStringLiteral("AddFieldNames"), addFieldNames_);
}

void TVtDatasetToCSV::ReadRules(TCustomIniFile& ini)
{
    TVtDataSetToCustomExport::ReadRules(ini);
    const QString csv = QStringLiteral("CSV");
    // Defaults match the field initializers: ";" as delimiter, a double quote as quote character,
    // and Quoted and AddFieldNames on.
    delimiter_ = RuleChar(ini.ReadString(csv, QStringLiteral("Delimiter"), QStringLiteral(";")));
    quoted_ = ini.ReadBool(csv, QStringLiteral("Quoted"), true);
    quotechar_ = RuleChar(ini.ReadString(csv, QStringLiteral("Quotechar"), QStringLiteral("\"")));
    addFieldNames_ = ini.ReadBool(csv, QStringLiteral("AddFieldNames"), true);
}

// ---- TVtDatasetToText -------------------------------------------------------------------------

TVtDatasetToText::TVtDatasetToText(TComponent* owner) : TVtDataSetToCustomExport(owner) {}

QString TVtDatasetToText::FixedWidthText(TField* field)
{
    switch (field->DataType()) {
    case ftString:
    case ftFixedChar:
    // Padded with blanks to DisplayWidth. A longer text is not cut.
    case ftWideString: return field->DisplayText().leftJustified(field->DisplayWidth(), u' ');
    case ftSmallint:
    case ftWord: return ZeroPadded(field->DisplayText(), 5);
    case ftInteger:
    case ftAutoInc:
    // Example: "-42" gives room 10 and the result "-0000000042", eleven characters.
    case ftLargeint: return ZeroPadded(field->DisplayText(), 11);
    case ftBoolean: return field->AsBoolean() ? QStringLiteral("1") : QStringLiteral("0");
    case ftFloat: {
        // Zeros go after the decimals only: "12" becomes "12.000...", never "12000...".
        QString text = field->DisplayText();
        const auto* floatField = qobject_cast<TFloatField*>(field);
        // A field that is not a TFloatField is padded to 15 characters.
        const int width = floatField ? floatField->Precision() : 15;
        const QChar separator = GetFormatSettings().DecimalSeparator;
        // Text holding anything but digits, minus and the separator, such as an exponent or
        // thousands separators, is returned unchanged, and so is empty text.
        const bool plain =
            std::all_of(text.begin(), text.end(), [&](QChar c) { return c.isDigit() || c == u'-' || c == separator; });
        if (!plain || text.isEmpty())
            return text;
        // Example with precision 6: "12" becomes "12." and then "12.000". "12345" has no room for
        // a separator plus a digit, so it is returned unpadded.
        if (!text.contains(separator) && text.size() + 1 < width)
            text += separator;
        return text.contains(separator) ? text.leftJustified(width, u'0') : text;
    }
    case ftCurrency: return ZeroPadded(CurrToStr(field->AsCurrency()), 11);
    case ftBCD:
    case ftFMTBcd:
        // Exact, of any number of digits: no trip through Currency, whose range is smaller.
        return ZeroPadded(static_cast<TFloatField*>(field)->GetAsBCD().ToString(GetFormatSettings().DecimalSeparator),
                          11);
    case ftDate:
    case ftTime:
    case ftDateTime:
    // Dates and times go through DateTimeForm on their numeric value, so their width depends on
    // which of the three forms is chosen.
    case ftTimeStamp: return DateTimeForm(field->AsFloat());
    case ftGuid: return field->AsString();
    default: return field->AsString();  // memos: their text, unpadded
    }
}

void TVtDatasetToText::ExportFile(const QString& fileName, const TVtProgressEvent& progressEvent)
{
    // Fields are chosen by ValidField alone, so the accepted-field list and OnAcceptField do not
    // narrow this export.
    StartExport(fileName);
    TDataSet* data = Dataset();
    QList<TField*> fields;
    for (TField* field : data->Fields())
        if (ValidField(field))
            fields << field;
    TExportTextFile file;
    for (; !data->Eof(); data->Next()) {
        if (!AcceptRecord(progressEvent))
            continue;
        QString line;
        for (TField* field : fields)
            line += HookedText(field, LineBreaksToBlanks(FixedWidthText(field)));
        file.AddLine(line);
    }
    file.Commit(OutputFileName());
}

void TVtDatasetToText::WriteRules(TCustomIniFile& ini)
{
    TVtDataSetToCustomExport::WriteRules(ini);
    // Kept in a TEXT section of its own; ReadRules defaults it to true.
    ini.WriteBool(QStringLiteral("TEXT"), QStringLiteral("AddFieldNames"), addFieldNames_);
}

void TVtDatasetToText::ReadRules(TCustomIniFile& ini)
{
    TVtDataSetToCustomExport::ReadRules(ini);
    addFieldNames_ = ini.ReadBool(QStringLiteral("TEXT"), QStringLiteral("AddFieldNames"), true);
}

// ---- TVtDatasetToXML --------------------------------------------------------------------------

namespace {

// Writes the dataset's own XML layout: records of field elements, nested datasets inside them.
class TXmlDocumentWriter {
public:
    // The writer appends to the caller's string, which must outlive it. ansi selects the extra
    // name filtering in Name.
    TXmlDocumentWriter(QString* text, bool ansi) : writer_(text), ansi_(ansi) {}

    // Every element name goes through Name, so any text gives a legal name.
    void StartElement(const QString& name) { writer_.writeStartElement(Name(name)); }
    void EndElement() { writer_.writeEndElement(); }
    // A CR goes as a character reference, which a reader keeps (a raw one it would drop).
    void TextElement(const QString& name, const QString& text, const QString& fieldName)
    {
        // A bad character throws before the element opens. The exception leaves ExportAsDocument
        // before anything is written to disk.
        CheckXmlChars(text, fieldName);
        writer_.writeStartElement(Name(name));
        // Example: "a\r\nb" splits into "a" and "\nb" and is written as a, &#13; and then the LF
        // and b.
        const QStringList lines = text.split(u'\r');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                writer_.writeEntityReference(QStringLiteral("#13"));
            writer_.writeCharacters(lines[i]);
        }
        writer_.writeEndElement();
    }

    void Header(const QString& rootName, const QString& fieldNodeName, const QString& childNodeName,
                const TFields& fields, const TVtDbIncludeFieldEvent& includeField)
    {
        // The wrapper element opens at the first included field, so when every field is excluded
        // no header element appears at all.
        bool started = false;
        for (TField* field : fields) {
            bool include = true;
            if (includeField)
                includeField(fields.DataSet(), QString(), field, include);
            if (!include)
                continue;
            if (!started)
                StartElement(rootName);
            started = true;
            StartElement(fieldNodeName);
            TextElement(QStringLiteral("FieldName"), field->FieldName(), field->FieldName());
            TextElement(QStringLiteral("DisplayLabel"), field->DisplayLabel(), field->FieldName());
            TextElement(QStringLiteral("DataType"),
                        QString::fromLatin1(QMetaEnum::fromType<TFieldType>().valueToKey(field->DataType())),
                        field->FieldName());
            TextElement(QStringLiteral("Size"), QString::number(field->Size()), field->FieldName());
            // Visible is written as "-1" or "0".
            TextElement(QStringLiteral("Visible"), field->Visible() ? QStringLiteral("-1") : QStringLiteral("0"),
                        field->FieldName());
            // The child element wraps a recursive header whose own root has the same name, so a
            // nested dataset's fields sit two child elements deep.
            if (auto* nested = qobject_cast<TDataSetField*>(field)) {
                StartElement(childNodeName);
                Header(childNodeName, fieldNodeName, childNodeName, nested->NestedDataSet()->Fields(), includeField);
                EndElement();
            }
            EndElement();
        }
        if (started)
            EndElement();
    }

    void Record(const QString& recordNodeName, TDataSet* dataSet, const TVtDbIncludeFieldEvent& includeField,
                const TExportGetFieldValue& getFieldValue)
    {
        // The record element also opens lazily: a record whose fields are all excluded writes
        // nothing.
        bool started = false;
        for (TField* field : dataSet->Fields()) {
            bool include = true;
            if (includeField)
                includeField(dataSet, QString(), field, include);
            if (!include)
                continue;
            if (!started)
                StartElement(recordNodeName);
            started = true;
            if (auto* nested = qobject_cast<TDataSetField*>(field)) {
                TDataSet* detail = nested->NestedDataSet();
                const QString name = field->FieldName();
                // Each detail record becomes its own element, named after the part of the field
                // name after its last dot: "Orders.Items" gives "Items", and a name without a dot
                // is used whole. Detail records skip AcceptRecord and are left at Eof.
                for (detail->First(); !detail->Eof(); detail->Next())
                    Record(name.mid(name.lastIndexOf(u'.') + 1), detail, includeField, getFieldValue);
                continue;
            }
            QString text;
            // With a hook, the raw Value goes through it and a null result becomes empty text.
            // Without one, FieldXmlText supplies the text.
            if (getFieldValue) {
                QVariant value = field->Value();
                getFieldValue(field, value);
                text = value.isNull() ? QString() : value.toString();
            } else {
                text = FieldXmlText(field);
            }
            TextElement(field->FieldName(), text, field->FieldName());
        }
        if (started)
            EndElement();
    }

    void Finish() { writer_.writeEndDocument(); }

private:
    // In an ANSI file a name holds only characters of its code page.
    QString Name(const QString& text) const
    {
        // AnsiWithReferences turns characters outside the code page into references, which are
        // legal in text but not in names. Such characters in a name therefore become "_" here.
        QString name = XmlNameOf(text);
        if (ansi_)
            for (QChar& c : name)
                if (!CanEncodeText(QString(c), TEncoding::ANSI))
                    c = u'_';
        return name;
    }

    QXmlStreamWriter writer_;
    bool ansi_;
};

// Windows-1252 bytes; a character outside it becomes a character reference (the writer left
// such characters only in text).
QByteArray AnsiWithReferences(const QString& text)
{
    // Text that fits whole is encoded in one step. Otherwise each code point is encoded on its
    // own, and a surrogate pair still gives one reference: U+4E2D becomes "&#20013;".
    if (CanEncodeText(text, TEncoding::ANSI))
        return EncodeText(text, TEncoding::ANSI);
    QByteArray bytes;
    for (const char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        bytes += CanEncodeText(one, TEncoding::ANSI) ? EncodeText(one, TEncoding::ANSI)
                                                     : "&#" + QByteArray::number(uint(c)) + ';';
    }
    return bytes;
}

}  // namespace

TVtDatasetToXML::TVtDatasetToXML(TComponent* owner) : TVtDataSetToCustomExport(owner), TVtXmlNodeNames(true)
{
    // The XML exporter's default extension replaces the base class's empty one.
    SetDefaultExt(QStringLiteral("*.xml"));
}

void TVtDatasetToXML::ExportFile(const QString& fileName, const TVtProgressEvent& progressEvent)
{
    StartExport(fileName);
    // The output form is chosen only after the common start has opened or rewound the dataset.
    if (asClientDataSet_)
        ExportAsClientDataSet(progressEvent);
    else
        ExportAsDocument(progressEvent);
}

void TVtDatasetToXML::ExportAsClientDataSet(const TVtProgressEvent& progressEvent)
{
    TDataSet* data = Dataset();
    TClientDataSet copy;
    // The copy takes the source's field definitions. A dataset without definitions gets them built
    // from its fields' names, types, sizes and Required flags.
    copy.FieldDefs().Assign(data->FieldDefs());
    if (copy.FieldDefs().Count() == 0)
        for (TField* field : data->Fields())
            copy.FieldDefs().Add(field->FieldName(), field->DataType(), field->Size(), field->Required());
    // Every field is copied, so the accepted-field list and OnGetFieldValue do not affect this
    // form.
    copy.CreateDataSet();
    // With change logging off, the appended records are not kept as pending changes of the copy.
    copy.SetLogChanges(false);
    for (; !data->Eof(); data->Next())
        if (AcceptRecord(progressEvent))
            AppendRecordCopy(data, &copy);
    // UTFEncoding picks the UTF-8 packet format; the local copy is freed on return.
    copy.SaveToFile(OutputFileName(), utfEncoding_ ? dfXMLUTF8 : dfXML);
}

void TVtDatasetToXML::ExportAsDocument(const TVtProgressEvent& progressEvent)
{
    TDataSet* data = Dataset();
    const QString target = OutputFileName();
    ForceDirectories(ExtractFileDir(ExpandFileName(target)));  // a failure shows when the file is written
    QString text;
    // ansi is the inverse of UTFEncoding, so names are filtered only for a Windows-1252 file.
    TXmlDocumentWriter writer(&text, !utfEncoding_);
    // The root element is always written, so an export with no accepted records still gives a
    // document with an empty root.
    writer.StartElement(RootNodeName());
    if (includeHeader_)
        writer.Header(HeaderRootNodeName(), HeaderFieldNodeName(), HeaderChildDataSetNodeName(), data->Fields(),
                      OnAcceptField);
    for (; !data->Eof(); data->Next())
        if (AcceptRecord(progressEvent))
            writer.Record(RecordNodeName(), data, OnAcceptField, OnGetFieldValue);
    writer.EndElement();
    writer.Finish();
    if (text.endsWith(u'\n'))
        text.chop(1);  // the writer's closing line break
    // The writer never wrote a declaration, so one is added here with CR LF and the encoding that
    // matches the bytes that follow.
    if (utfEncoding_)
        WriteFileAtomic(target, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + text.toUtf8());
    else
        WriteFileAtomic(target, "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n" + AnsiWithReferences(text));
}

void TVtDatasetToXML::WriteRules(TCustomIniFile& ini)
{
    TVtDataSetToCustomExport::WriteRules(ini);
    const QString xml = QStringLiteral("XML");
    // Record node names are always saved. The header settings are saved only for the document
    // form.
    WriteRecordNodeNames(ini);
    ini.WriteBool(xml, QStringLiteral("UTFEncoding"), utfEncoding_);
    ini.WriteBool(xml, QStringLiteral("AsClientDataSet"), asClientDataSet_);
    if (asClientDataSet_)
        return;
    ini.WriteBool(xml, QStringLiteral("IncludeHeader"), includeHeader_);
    WriteHeaderNodeNames(ini);
}

void TVtDatasetToXML::ReadRules(TCustomIniFile& ini)
{
    TVtDataSetToCustomExport::ReadRules(ini);
    const QString xml = QStringLiteral("XML");
    ReadRecordNodeNames(ini);
    utfEncoding_ = ini.ReadBool(xml, QStringLiteral("UTFEncoding"), true);
    asClientDataSet_ = ini.ReadBool(xml, QStringLiteral("AsClientDataSet"), false);
    // A rule file in packet form resets the header settings to their defaults instead of keeping
    // earlier values.
    if (asClientDataSet_) {
        includeHeader_ = false;
        ResetHeaderNodeNames();
        return;
    }
    includeHeader_ = ini.ReadBool(xml, QStringLiteral("IncludeHeader"), false);
    ReadHeaderNodeNames(ini);
}

// ---- registration -----------------------------------------------------------------------------

void RegisterExportClasses()
{
    // A function-local static is initialized once, and thread-safely since C++11, so repeated
    // calls register the three classes only the first time.
    static const bool registered = [] {
        RegisterClassOf<TVtDatasetToCSV>();
        RegisterClassOf<TVtDatasetToText>();
        RegisterClassOf<TVtDatasetToXML>();
        return true;
    }();
    Q_UNUSED(registered);
}

}  // namespace corvix
