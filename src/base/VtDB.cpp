/*
 * Client datasets here can work as memory tables seeded from default rows, save their packets to
 * file as indented XML, and reorder the saved rows with an XSL stylesheet built from
 * IndexFieldNames. A cached dataset switches between its own provider and a plain file. Free
 * routines copy records between datasets and write records and field headers as XML. On close,
 * DoSaveOnClose writes the file and builds the sort while the fields still exist.
 * DoSetActive(false) then rewrites that file once the base close has finished. ApplyUpdates
 * without a provider saves to the file instead of resolving.
 */
#include "VtDB.h"

#include "Exceptions.h"
#include "Files.h"
#include "Formats.h"
#include "VtCommonMessages.h"
#include "VtDBXpress.h"
#include "VtDbLib.h"
#include "VtFields.h"
#include "VtStrUtils.h"
#include "VtXslRendering.h"
#include "db/XmlPacketRows.h"

#include <QMetaEnum>
#include <QRegularExpression>
#include <QScopedValueRollback>

#include <array>
#include <utility>

namespace corvix {

namespace {

// Field names a sort stylesheet can select as attributes.
bool IsAttributeName(const QString& name)
{
    // A name must start with a letter or underscore and go on with letters, digits, "_", "." or
    // "-": "Cust.Name" matches, "2nd" and "A B" do not, so SortStylesheet skips them rather than
    // write an invalid @name.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.\\-]*$"));
    return pattern.match(name).hasMatch();
}

// The data-type clause of a sort line: text, number, or none.
QString SortDataType(TFieldType type)
{
    // Strings, memos and date/time fields sort on their attribute text; integer, boolean, float,
    // currency and BCD kinds sort numerically; any other type gets no clause, leaving xsl:sort at
    // its default of text.
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
    case ftFmtMemo:
    case ftDate:
    case ftTime:
    case ftDateTime: return QStringLiteral(" data-type=\"text\"");
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
    case ftFMTBcd: return QStringLiteral(" data-type=\"number\"");
    default: return {};
    }
}

// Every node is copied unchanged except ROWDATA, whose ROW children are emitted in the order given
// by the xsl:sort lines placed between this header and SortFooter.
const char* const SortHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<xsl:stylesheet xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" version=\"1.0\">\r\n"
    "  <xsl:output method=\"xml\" version=\"1.0\" encoding=\"UTF-8\" indent=\"no\" "
    "standalone=\"yes\"/>\r\n"
    "  <xsl:template match=\"*\">\r\n"
    "    <xsl:copy>\r\n"
    "      <xsl:apply-templates select=\"@*|node()\"/>\r\n"
    "    </xsl:copy>\r\n"
    "  </xsl:template>\r\n"
    "  <xsl:template match=\"@*|text()|comment()|processing-instruction()\">\r\n"
    "    <xsl:copy-of select=\".\"/>\r\n"
    "  </xsl:template>\r\n"
    "  <xsl:template match=\"ROWDATA\">\r\n"
    "    <xsl:copy>\r\n"
    "      <xsl:apply-templates select=\"@*\"/>\r\n"
    "      <xsl:for-each select=\"ROW\">\r\n";

// Closes the for-each opened by the header, copying each sorted ROW with its attributes and
// children.
const char* const SortFooter =
    "\r\n"
    "        <xsl:copy>\r\n"
    "          <xsl:apply-templates select=\"@*|node()\"/>\r\n"
    "        </xsl:copy>\r\n"
    "      </xsl:for-each>\r\n"
    "    </xsl:copy>\r\n"
    "  </xsl:template>\r\n"
    "</xsl:stylesheet>";

// Day, month and year with "/", times with ":", for the dates of default rows.
TFormatSettings DefaultRowDateSettings()
{
    // Starts from the process-wide settings, so only the date format and the two separators differ
    // from them.
    TFormatSettings settings = GetFormatSettings();
    settings.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    settings.DateSeparator = QLatin1Char('/');
    settings.TimeSeparator = QLatin1Char(':');
    return settings;
}

// One value of a default row: numbers with "," read in every locale, dates day first.
void SetDefaultValue(TField* field, QString part)
{
    // Example for ftFloat: "3,5" with a "." decimal separator becomes "3.5" before StrToFloat;
    // with a "," separator the text is left as it is.
    switch (field->DataType()) {
    case ftString:
    case ftMemo: field->SetAsString(part); break;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: field->SetAsInteger(StrToInt(part)); break;
    case ftBoolean: field->SetAsBoolean(TextToBool(part)); break;
    case ftFloat:
    case ftCurrency:
        part.replace(QLatin1Char(','), GetFormatSettings().DecimalSeparator);
        field->SetAsFloat(StrToFloat(part));
        break;
    case ftDate:
    case ftTime:
    case ftDateTime:
        // An empty date or time text leaves the field null instead of failing to parse.
        if (part.isEmpty()) {
            field->Clear();
            break;
        }
        // Both cases are completed to a full date and time so that one date-time parse serves all
        // three types, e.g. "13:45:00" becomes "01/01/01 13:45:00".
        if (field->DataType() == ftDate)
            part += QLatin1String(" 00:00:00");
        else if (field->DataType() == ftTime)
            part.prepend(QLatin1String("01/01/01 "));
        field->SetAsDateTime(StrToDateTime(part, DefaultRowDateSettings()));
        break;
    // Any type not listed above raises EDatabaseError naming the field.
    default: throw EDatabaseError(Format(VtCommonMessages::TIPO_CAMPO_NON_SUPPORTATO(), {field->DisplayName()}));
    }
}

}  // namespace

// ---- TVtClientDataSet -------------------------------------------------------------------------

TVtClientDataSet::TVtClientDataSet(TComponent* owner)
    : TClientDataSet(owner), defaultRecords_(std::make_unique<TStringList>())
{}

TVtClientDataSet::~TVtClientDataSet()
{
    // Closed here so that the file is saved in this class's format; when that fails the
    // dataset closes without saving.
    try {
        Close();
    } catch (...) {
        // Without a file name the second Close has nothing to save to; its errors are swallowed
        // because an exception leaving a destructor would end the program.
        SetFileName({});
        try {
            Close();
        } catch (...) {
        }
    }
}

// A null list clears the rows; memory-table mode follows whether any rows remain, so an empty list
// also switches it off.
void TVtClientDataSet::SetDefaultRecords(const TStrings* value)
{
    if (value)
        defaultRecords_->Assign(value);
    else
        defaultRecords_->Clear();
    asMemTable_ = defaultRecords_->Count() > 0;
}

QString TVtClientDataSet::VtClassName() const
{
    return GetDataSetClassName(this);
}

TFieldClass TVtClientDataSet::GetFieldClass(TFieldType type) const
{
    // Types outside 0..FieldTypeCount-1 give nullptr; all others are looked up in VtFieldClasses
    // by type.
    return type >= 0 && type < FieldTypeCount ? VtFieldClasses()[type] : nullptr;
}

void TVtClientDataSet::DoSetActive(bool value)
{
    // pendingSort_ is cleared first so that only a stylesheet set by DoSaveOnClose during this
    // close is applied; std::exchange empties it before ReformatPacket, so a failed reformat is
    // not repeated on a later close.
    if (!value) {
        pendingSort_.reset();
        TClientDataSet::DoSetActive(false);
        if (pendingSort_) {
            const QString sort = *std::exchange(pendingSort_, std::nullopt);
            ReformatPacket(FileName(), dataPacketFormat_, sort);
        }
        return;
    }
    // Re-entrant calls during an open, and calls on an active dataset, go straight to the base
    // class.
    if (opening_ || Active()) {
        TClientDataSet::DoSetActive(value);
        return;
    }
    // The flag is restored on leaving this scope, even on an exception, so nested calls from
    // CreateDataSet or the base open take the plain path above.
    QScopedValueRollback<bool> opening(opening_, true);
    const bool noData = !Provider() && (FileName().isEmpty() || !FileExists(FileName()));
    // In memory-table mode with no provider and no existing file, an empty dataset is built from
    // its definitions; the default rows are then added, but only if it is empty.
    if (asMemTable_ && noData)
        CreateDataSet();
    else
        TClientDataSet::DoSetActive(true);
    if (asMemTable_)
        FillDefaultRecords();
}

void TVtClientDataSet::DoSaveOnClose()
{
    if (!WantsSaveOnClose())
        return;
    // The fields are still open here, which is why the sort is built now and applied by
    // DoSetActive after the base close.
    SaveToFile(FileName(), dataPacketFormat_);
    // The fields are gone once closed: the sort is built now.
    if (dataPacketFormat_ != dfBinary)
        pendingSort_ = SortStylesheet();
}

void TVtClientDataSet::DataEvent(TDataEvent event, qintptr info)
{
    TClientDataSet::DataEvent(event, info);
    // For deFieldChange a nonzero info carries the changed field's pointer; the base class handles
    // the event first.
    if (event == deFieldChange && info)
        DoFieldChange(reinterpret_cast<TField*>(info));
}

void TVtClientDataSet::DoFieldChange(TField* field)
{
    if (OnFieldChange)
        OnFieldChange(field);
}

int TVtClientDataSet::ApplyUpdates(int maxErrors)
{
    if (BeforeSaveReformatXML)
        BeforeSaveReformatXML(this);
    // With a provider name, a provider or no file, the base class resolves the updates; otherwise
    // the change log is merged into the data and the file is rewritten.
    if (!ProviderName().isEmpty() || Provider() || FileName().isEmpty())
        return TClientDataSet::ApplyUpdates(maxErrors);
    if (Active())
        MergeChangeLog();
    // Example: "Data.XML" with dfXMLUTF8 goes through SaveDataToFile; "data.cds", or any name with
    // dfBinary, is written binary. This route always reports 0 errors.
    if (ExtractFileExt(FileName()).compare(QLatin1String(".xml"), Qt::CaseInsensitive) == 0 &&
        dataPacketFormat_ != dfBinary)
        SaveDataToFile(dataPacketFormat_);
    else
        SaveToFile(FileName(), dfBinary);
    return 0;
}

void TVtClientDataSet::SaveDataToFile(TDataPacketFormat format)
{
    // Binary, or UTF-8 XML with index fields, is written through the file and then reformatted;
    // for binary ReformatXMLFile does nothing.
    if (format == dfBinary || (format == dfXMLUTF8 && !IndexFieldNames().isEmpty())) {
        SaveToFile(FileName(), format);
        ReformatXMLFile(FileName(), format);
        return;
    }
    // Nothing to sort: the packet is indented in memory and written once, as the file route
    // would leave it.
    if (Active())
        CheckBrowseMode();
    // The dataset is brought to browse mode first so that XMLData holds the pending edit's
    // outcome.
    WriteFileAtomic(FileName(), IndentedPacket(XMLData()));
}

namespace {

QByteArray IndentedPacketBytes(QByteArray utf8)
{
    // The declaration loses its encoding as the text route's decoding drops it.
    const qsizetype end = utf8.startsWith("<?xml") ? utf8.indexOf("?>") : -1;
    // indexOf returns -1 when "?>" is missing, so only a complete declaration is replaced; the
    // body is then indented by two.
    if (end > 0)
        utf8.replace(0, end + 2, XmlPacketText(utf8.left(end + 2)).toUtf8());
    return FormatXmlBytes(utf8, 2);
}

// What IndentedPacket makes of the packet's XML, written a row a line.
QByteArray IndentedPacketBytes(const TDataPacket& packet)
{
    // A packet without rows is written whole and indented like any other.
    if (packet.Rows.empty())
        return IndentedPacketBytes(WriteXmlPacket(packet));
    // The frame indented around two empty rows shows the breaks before, between and after the
    // rows; the rows themselves go in as they are written, which is how indenting leaves them.
    static const QByteArray emptyRow("<ROW/>");
    const TXmlPacketFrame frame = WriteXmlPacketFrame(packet);
    // Indenting only the frame avoids indenting every row: the bytes between the two placeholders
    // become the separator; if indenting put each row on its own line, it would be a line break
    // plus the row indent.
    const QByteArray indented = IndentedPacketBytes(frame.Head + emptyRow + emptyRow + frame.Tail);
    // The search starts at <ROWDATA> so a "<ROW/>" earlier in the head is not taken as a
    // placeholder.
    const qsizetype first = indented.indexOf(emptyRow, indented.indexOf("<ROWDATA>"));
    const qsizetype second = indented.indexOf(emptyRow, first + emptyRow.size());
    const QByteArrayView separator(indented.constData() + first + emptyRow.size(), second - first - emptyRow.size());
    // Output is the frame up to the first placeholder, then the real rows joined by the separator,
    // then everything after the second placeholder.
    QByteArray bytes = indented.left(first);
    AppendXmlPacketRows(bytes, packet, separator);
    bytes += QByteArrayView(indented).sliced(second + emptyRow.size());
    return bytes;
}

}  // namespace

QByteArray TVtClientDataSet::IndentedPacket(QByteArray utf8)
{
    return IndentedPacketBytes(std::move(utf8));
}

QString TVtClientDataSet::SortStylesheet() const
{
    QString lines;
    // Example: IndexFieldNames "Name;Age" with string Name and integer Age gives two sort lines,
    // @Name as text then @Age as number; unknown names, nested datasets and unusable names add
    // nothing.
    for (const QString& name : IndexFieldNames().split(QLatin1Char(';'))) {
        const TField* field = FindField(name);
        if (!field || field->DataType() == ftDataSet || !IsAttributeName(field->FieldName()))
            continue;
        lines +=
            QStringLiteral("<xsl:sort select=\"@%1\"%2/>\r\n").arg(field->FieldName(), SortDataType(field->DataType()));
    }
    return QString::fromLatin1(SortHeader) + lines + QString::fromLatin1(SortFooter);
}

void TVtClientDataSet::ReformatXMLFile(const QString& fileName, TDataPacketFormat format)
{
    if (format != dfBinary)
        ReformatPacket(fileName, format, SortStylesheet());
}

void TVtClientDataSet::ReformatPacket(const QString& fileName, TDataPacketFormat format, const QString& sortStylesheet)
{
    QString text = XmlPacketText(ReadFileBytes(fileName));
    // Only UTF-8 XML with index fields and no pending change log is reordered; the transform's
    // result is trimmed and the break after the declaration removed.
    if (!IndexFieldNames().isEmpty() && format == dfXMLUTF8 && !text.contains(QLatin1String("PARAMS CHANGE_LOG"))) {
        // The engine puts a line break after the declaration and at the end.
        static const QRegularExpression afterDeclaration(QStringLiteral("^(<\\?xml[^>]*\\?>)\\s+"));
        text = XslRendering().ApplyXslToXml(text, sortStylesheet, xoXML).trimmed();
        text.replace(afterDeclaration, QStringLiteral("\\1"));
    }
    // Every packet is re-indented with width two, matching IndentedPacketBytes, whether or not it
    // was sorted.
    SaveTextToFile(FormatXmlText(text, 2), fileName, true);
}

void TVtClientDataSet::FillDefaultRecords()
{
    // The event fires before any check, so it runs even when no rows get added.
    if (BeforeDefaultsRecords)
        BeforeDefaultsRecords(this);
    // Rows are added only to an empty dataset, so reopening a file that already has rows does not
    // duplicate them.
    if (defaultRecords_->Count() == 0 || !IsEmpty())
        return;
    DisableControls();
    // Moving to the first row and re-enabling controls runs even when a row fails.
    const auto restore = Finally([this] {
        First();
        EnableControls();
    });
    for (int i = 0; i < defaultRecords_->Count(); ++i)
        FillDefaultRecord(i + 1, defaultRecords_->Strings(i));
}

void TVtClientDataSet::FillDefaultRecord(int line, const QString& text)
{
    Append();
    // The appended row is cancelled unless Post succeeds, so a bad line leaves no half-filled
    // record.
    auto cancel = Finally([this] { Cancel(); });
    std::array<QString, 255> parts;
    // Parts are kept in a fixed array of 255; the count is the split's result plus one.
    const int count = SplitStringByChar(u'|', text, parts) + 1;
    const int defs = FieldDefs().Count();
    // Example: with three field definitions, "A|1|01/02/2020" passes and "A|1" raises the error
    // with line and dataset name; values are assigned to fields by position.
    if (count != defs || defs > FieldCount())
        throw EDatabaseError(Format(VtCommonMessages::ERRORE_NUM_CAMPI_DEFAULTRECORDS(), {line, Name()}));
    for (int k = 0; k < defs; ++k)
        SetDefaultValue(Fields()[k], parts[k]);
    Post();
    cancel.Dismiss();
}

void TVtClientDataSet::LoadFromTable(TVtSQLTable* table)
{
    Close();
    // No file name means nothing is loaded from or saved to a file; PacketRecords -1 fetches every
    // record.
    SetFileName({});
    SetPacketRecords(-1);
    const bool wasActive = table->Active();
    // Guards run in reverse order: the local provider is detached before it is destroyed, then the
    // table is closed again if it was closed before.
    const auto closeAgain = Finally([&] {
        if (!wasActive)
            table->Close();
    });
    TDataSetProvider provider;
    provider.SetDataSet(table);
    SetProvider(&provider);
    const auto detach = Finally([this] { SetProvider(nullptr); });
    Open();
}

void TVtClientDataSet::SaveTableToFile(TVtSQLTable* table, const QString& fileName, TDataPacketFormat format)
{
    // A sorted UTF-8 save loads the table into this dataset and goes through SaveDataToFile,
    // leaving the dataset open on that file.
    if (format == dfXMLUTF8 && !IndexFieldNames().isEmpty()) {
        LoadFromTable(table);
        SetFileName(fileName);
        SaveDataToFile(format);
        return;
    }
    // Otherwise the table's packet is written straight to the file, binary or indented XML,
    // without sorting.
    Close();
    TDataSetProvider provider;
    provider.SetDataSet(table);
    const TDataPacket packet = provider.GetPacket();
    WriteFileAtomic(fileName, format == dfBinary ? WriteBinaryPacket(packet) : IndentedPacketBytes(packet));
}

QVariant TVtClientDataSet::GetIndexFieldValues(TFieldValueType valueType) const
{
    // No index fields give an empty variant, one field its value, several a list in index order;
    // valueType chooses the old, new or current value.
    if (IndexFieldNames().isEmpty())
        return {};
    auto valueOf = [valueType](const TField* field) {
        switch (valueType) {
        case fvOld: return field->OldValue();
        case fvNew: return field->NewValue();
        default: return field->Value();
        }
    };
    if (IndexFieldCount() == 1)
        return valueOf(IndexFields(0));
    QVariantList values;
    for (int i = 0; i < IndexFieldCount(); ++i)
        values << valueOf(IndexFields(i));
    return values;
}

bool TVtClientDataSet::IndexExists(const QString& indexName) const
{
    // Index names match without regard to case.
    return GetIndexNames().contains(indexName, Qt::CaseInsensitive);
}

void TVtClientDataSet::ResetFieldsAndIndexes()
{
    // Clears the definitions and both ways of choosing an index.
    FieldDefs().Clear();
    IndexDefs().Clear();
    SetIndexFieldNames({});
    SetIndexName({});
}

// ---- TVtXCustomCachedDataSet ------------------------------------------------------------------

TVtXCustomCachedDataSet::TVtXCustomCachedDataSet(TComponent* owner)
    : TClientDataSet(owner), ownedProvider_(std::make_unique<TDataSetProvider>())
{
    // The provider is named after the dataset, accepts command text from the client and locates
    // rows by all their fields on update.
    ownedProvider_->setObjectName(Name() + QLatin1String("Provider1"));
    ownedProvider_->SetOptions(poAllowCommandText);
    ownedProvider_->SetUpdateMode(upWhereAll);
    SetProvider(ownedProvider_.get());
}

TVtXCustomCachedDataSet::~TVtXCustomCachedDataSet()
{
    try {
        Close();
    } catch (...) {
    }
}

void TVtXCustomCachedDataSet::SetCommandText(const QString& value)
{
    // Setting the same text again does not reach the base class.
    if (value != CommandText())
        TClientDataSet::SetCommandText(value);
}

void TVtXCustomCachedDataSet::DoSetActive(bool value)
{
    // On opening, a file with no command text loads without a provider; any other case uses the
    // owned provider, which is reattached after closing.
    if (value && !Active())
        SetProvider(!FileName().isEmpty() && CommandText().isEmpty() ? nullptr : ownedProvider_.get());
    TClientDataSet::DoSetActive(value);
    if (!value)
        SetProvider(ownedProvider_.get());
}

void TVtXCustomCachedDataSet::InternalClose()
{
    TClientDataSet::InternalClose();
    // The owned provider is reattached after every internal close as well.
    SetProvider(ownedProvider_.get());
}

void TVtXCustomCachedDataSet::LoadFromFile(const QString& fileName)
{
    // The name is recorded before loading so later opens and saves use it.
    SetFileName(fileName);
    TClientDataSet::LoadFromFile(fileName);
}

// ---- TVtDataSource ----------------------------------------------------------------------------

TVtDataSource::TVtDataSource(TComponent* owner) : TDataSource(owner)
{
    // Edits need an explicit Edit call; changing a bound control does not start one.
    SetAutoEdit(false);
}

// ---- free routines ----------------------------------------------------------------------------

void CopyRecordValues(TDataSet* source, TClientDataSet* target)
{
    // Fields are paired by position up to the shorter list; extra target fields keep their values.
    const int count = std::min(target->FieldCount(), source->FieldCount());
    for (int i = 0; i < count; ++i) {
        TField* from = source->Fields()[i];
        TField* to = target->Fields()[i];
        if (from->IsNull())
            to->Clear();  // a NULL text stays NULL, not an empty text
        else if (qobject_cast<TStringField*>(from) || qobject_cast<TMemoField*>(from))
            to->SetAsString(from->AsString());
        else
            to->SetValue(from->Value());
    }
}

void AppendRecordCopy(TDataSet* source, TClientDataSet* target)
{
    target->Append();
    // The appended record is cancelled if copying or posting throws.
    auto cancel = Finally([target] { target->Cancel(); });
    CopyRecordValues(source, target);
    target->Post();
    cancel.Dismiss();
}

QString GetDataSetClassName(const TDataSet* dataSet)
{
    // Null gives an empty name; otherwise the first non-empty published ObjectClassName or
    // TableName wins, then the component name.
    if (!dataSet)
        return {};
    auto* object = const_cast<TDataSet*>(dataSet);
    for (const char* property : {"ObjectClassName", "TableName"}) {
        const QString value = VtCommonMessages::GetStrPropIfPublished(object, QLatin1String(property));
        if (!value.isEmpty())
            return value;
    }
    return dataSet->Name();
}

QString FieldXmlText(TField* field)
{
    QString text;
    // The checks run in order and the first match decides; a null value gives empty text in every
    // branch except the last, which uses AsString.
    if (qobject_cast<TDateTimeField*>(field)) {
        // A zero date-time is no date; a zero time is midnight.
        if (!field->IsNull() && (field->DataType() == ftTime || field->AsFloat() != 0.0))
            text = field->DisplayText();
    } else if (qobject_cast<TIntegerField*>(field)) {
        text = field->IsNull() ? QString() : QString::number(field->AsLargeInt());
    } else if (field->DataType() == ftCurrency) {
        text = field->IsNull() ? QString() : CurrToStrDot(field->AsCurrency());
    } else if (field->DataType() == ftBCD || field->DataType() == ftFMTBcd) {
        // A fixed-point value goes out whole, digit for digit.
        text = field->IsNull() ? QString() : static_cast<TFloatField*>(field)->GetAsBCD().ToString();
    } else if (qobject_cast<TFloatField*>(field)) {
        text = field->IsNull() ? QString() : FloatToStrDot8(field->AsFloat());
    } else {
        text = field->AsString();
    }
    return text;
}

QVariant FieldValueToXmlText(TField* field)
{
    return XmlEscapeText(FieldXmlText(field));
}

QString RecordToXml(const QString& recordNodeName, const QString& masterName, TDataSet* dataSet,
                    const TVtDbIncludeFieldEvent& includeField, const TVtDbFieldValueEvent& getFieldValue)
{
    QString xml;
    // includeField may drop a field by clearing include.
    for (TField* field : dataSet->Fields()) {
        bool include = true;
        if (includeField)
            includeField(dataSet, masterName, field, include);
        if (!include)
            continue;
        // A nested dataset writes all its rows, each named after the part of the field name after
        // its last dot; for "Order.Lines" the Lines rows are wrapped in an Order element, and an
        // empty result gets no wrapper.
        if (auto* nestedField = qobject_cast<TDataSetField*>(field)) {
            const QString name = field->FieldName();
            const int dot = name.lastIndexOf(QLatin1Char('.'));
            const QString nested = RecordsToXml(name.mid(dot + 1), masterName + QLatin1Char('.') + name,
                                                nestedField->NestedDataSet(), includeField, getFieldValue, false);
            const QString owner = dot < 0 ? QString() : name.left(dot);
            xml += !owner.isEmpty() && !nested.isEmpty() ? XmlElement(owner, nested) : nested;
            continue;
        }
        QString text;
        if (getFieldValue) {
            QVariant value = field->Value();
            getFieldValue(field, value);
            // getFieldValue may replace the value; a null result gives empty text.
            text = value.isNull() ? QString() : XmlEscapeText(value.toString());
        } else {
            text = FieldValueToXmlText(field).toString();
        }
        xml += XmlElement(field->FieldName(), text);
    }
    // A record with no included fields gives empty text, not an empty element.
    return xml.isEmpty() ? xml : XmlElement(recordNodeName, xml);
}

QString RecordsToXml(const QString& recordNodeName, const QString& masterName, TDataSet* dataSet,
                     const TVtDbIncludeFieldEvent& includeField, const TVtDbFieldValueEvent& getFieldValue,
                     bool currentOnly)
{
    if (currentOnly)
        return RecordToXml(recordNodeName, masterName, dataSet, includeField, getFieldValue);
    QString xml;
    // Walking every record leaves the dataset positioned at its end.
    dataSet->First();
    while (!dataSet->Eof()) {
        xml += RecordToXml(recordNodeName, masterName, dataSet, includeField, getFieldValue);
        dataSet->Next();
    }
    return xml;
}

QString FieldsHeaderToXml(const QString& rootName, const QString& fieldNodeName, const QString& childNodeName,
                          const TFields& fields, const TVtDbIncludeFieldEvent& includeField)
{
    QString xml;
    for (TField* field : fields) {
        bool include = true;
        if (includeField)
            includeField(fields.DataSet(), QString(), field, include);
        if (!include)
            continue;
        // Each field lists its name, label, type as the enum key name, size, and visibility as -1
        // or 0.
        QString item =
            XmlElement(QStringLiteral("FieldName"), XmlEscapeText(field->FieldName())) +
            XmlElement(QStringLiteral("DisplayLabel"), XmlEscapeText(field->DisplayLabel())) +
            XmlElement(QStringLiteral("DataType"),
                       QString::fromLatin1(QMetaEnum::fromType<TFieldType>().valueToKey(field->DataType()))) +
            XmlElement(QStringLiteral("Size"), QString::number(field->Size())) +
            XmlElement(QStringLiteral("Visible"), field->Visible() ? QStringLiteral("-1") : QStringLiteral("0"));
        if (auto* nestedField = qobject_cast<TDataSetField*>(field))
            item += XmlElement(childNodeName, FieldsHeaderToXml(childNodeName, rootName, fieldNodeName,
                                                                nestedField->NestedDataSet()->Fields(), includeField));
        xml += XmlElement(fieldNodeName, item);
    }
    return xml.isEmpty() ? xml : XmlElement(rootName, xml);
}

QString GetFieldKindName(TFieldKind kind)
{
    static const std::array<const char*, 5> names = {"Data", "Calculated", "Lookup", "InternalCalc", "Aggregate"};
    // Kinds 0..4 map to these names; any other value gives empty text.
    return kind >= 0 && kind < int(names.size()) ? QString::fromLatin1(names[kind]) : QString();
}

QString GetDataTypeName(TFieldType dataType)
{
    return GetFieldTypeName(dataType);
}

}  // namespace corvix
