/*
 * Reads spreadsheet workbooks into client datasets and writes one sheet of rows into a workbook
 * package. An .xlsx file is opened as a zip package: its root, workbook and relationship parts are
 * resolved into part names, and shared strings, date styles and the 1904 flag are read once; then
 * a sheet's XML is streamed into TSheetTable, which types its columns and builds the TDataPacket a
 * dataset loads. A legacy .xls file is decoded by a separate reader process, whose binary answer
 * is checked as it is read into the same table. Writing copies every entry of the source package,
 * or of a built-in empty one, into a QSaveFile through a zip writer. On the way it rewrites the
 * content types, the workbook, its relationships, the styles and the target sheet with token
 * edits, and appends a new sheet part and, when needed, a styles part. The parts must be read
 * before any edit is planned, and every edit must be planned before the first entry is written.
 */
#include "VtWorkbook.h"

#include "Bcd.h"
#include "DateTime.h"
#include "Exceptions.h"
#include "Files.h"
#include "Formats.h"
#include "VtDBToExport.h"
#include "VtExportMessages.h"
#include "VtStrUtils.h"
#include "db/DBClient.h"
#include "db/DataPacket.h"

#include <QBuffer>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace corvix {

namespace {

// ---- names of the package ---------------------------------------------------------------------

const QString NsMain = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString NsRel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString NsPackageRel = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString NsContentTypes = QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types");
const QString RelTypeBase = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
const QString CtPrefix = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.");
// The workbook part's content type; the writer sets it or CtTemplate on the workbook's override,
// according to asTemplate.
const QString CtWorkbook = CtPrefix + QStringLiteral("sheet.main+xml");
const QString CtTemplate = CtPrefix + QStringLiteral("template.main+xml");
const QString CtWorksheet = CtPrefix + QStringLiteral("worksheet+xml");
const QString CtStyles = CtPrefix + QStringLiteral("styles+xml");
// Matched against package names with exact case, unlike the other parts, which are matched without
// case.
const QString ContentTypesPart = QStringLiteral("[Content_Types].xml");

// The three cell styles added to every workbook we write: date, time, date and time.
const int DateFormatIds[] = {14, 21, 22};

// Every structural refusal of a workbook goes through here, as an EInOutError whose text names the
// file and the reason.
[[noreturn]] void RaiseInvalidWorkbook(const QString& fileName, const QString& reason)
{
    throw EInOutError(Format(VtExportMessages::INVALID_WORKBOOK(), {fileName, reason}));
}

QStringView LocalName(QStringView qualified)
{
    // "x:sheet" gives "sheet"; a name with no colon is returned whole.
    const qsizetype colon = qualified.indexOf(u':');
    return colon < 0 ? qualified : qualified.mid(colon + 1);
}

QStringView LocalName(const QXmlStreamReader& xml)
{
    return LocalName(xml.qualifiedName());
}

// An attribute by its local name (prefixes are not resolved: namespace processing is off).
QString Attribute(const QXmlStreamReader& xml, QStringView local, bool prefixed = false)
{
    for (const QXmlStreamAttribute& attribute : xml.attributes()) {
        const QStringView name = attribute.qualifiedName();
        // With prefixed set, only a prefixed name such as "r:id" matches "id", and a plain "id"
        // does not; without it, only unprefixed names match.
        if (LocalName(name) == local && (name.contains(u':') == prefixed))
            return attribute.value().toString();
    }
    return {};
}

// The columns a sheet may have: A to XFD.
constexpr int kMaxColumns = 16384;

// "AB12" -> 27 (0-based column); -1 when the reference has no letters, kMaxColumns when its
// column is past the last one.
int ColumnOfReference(QStringView reference)
{
    int column = 0;
    qsizetype i = 0;
    // Stops at the first non-letter. A letter outside A to Z also stops the scan, so a reference
    // that starts with one counts as having no letters.
    for (; i < reference.size() && reference[i].isLetter(); ++i) {
        const QChar letter = reference[i].toUpper();
        if (letter < u'A' || letter > u'Z')
            break;
        // Bijective base 26: "AB12" gives A = 1, then 1 × 26 + 2 = 28, and 27 is returned. "XFD"
        // reaches exactly 16384, so it gives 16383.
        column = column * 26 + (letter.unicode() - u'A' + 1);
        // "XFE" reaches 16385 here and returns kMaxColumns, which callers take as past the last
        // column. Returning early also keeps a long run of letters from overflowing.
        if (column > kMaxColumns)
            return kMaxColumns;
    }
    // When no letter was read, -1 lets the caller fall back to the next column in order.
    return i == 0 ? -1 : column - 1;
}

QString ColumnLetters(int column)
{
    QString letters;
    // Inverse of ColumnOfReference: column 27 gives n = 28, which gives 'B'; then n = 27 / 26 = 1,
    // which prepends 'A', so the result is "AB".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

QString PartFolder(const QString& part)
{
    // "xl/workbook.xml" gives "xl/". A name with no slash gives an empty folder, because
    // lastIndexOf returns -1.
    return part.left(part.lastIndexOf(u'/') + 1);
}

QString RelsOf(const QString& part)
{
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", where a part's relationships are kept.
    return PartFolder(part) + QStringLiteral("_rels/") + part.mid(part.lastIndexOf(u'/') + 1) + QStringLiteral(".rels");
}

// A relationship target as a part name: absolute targets lose their "/", relative ones are
// resolved against the source part's folder.
QString ResolveTarget(const QString& sourcePart, const QString& target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    // Source "xl/workbook.xml" with target "worksheets/sheet1.xml" gives
    // "xl/worksheets/sheet1.xml". With "../docProps/x.xml", the ".." drops "xl" and the result is
    // "docProps/x.xml".
    QStringList parts = (PartFolder(sourcePart) + target).split(u'/');
    QStringList resolved;
    for (const QString& part : parts) {
        if (part == QLatin1String(".."))
            resolved.removeLast();
        else if (part != QLatin1String("."))
            resolved << part;
    }
    return resolved.join(u'/');
}

// ---- package readers --------------------------------------------------------------------------

class TPackageReader {
public:
    // The abstraction lets a new workbook be written from an in-memory package by the same code
    // that copies a zip file.
    virtual ~TPackageReader() = default;
    virtual QStringList Names() const = 0;
    // An open stream over the entry; null when there is none.
    virtual std::unique_ptr<QIODevice> Open(const QString& name) = 0;
    QByteArray Read(const QString& name)
    {
        auto device = Open(name);
        // A missing entry reads as an empty byte array.
        return device ? device->readAll() : QByteArray();
    }
    // Compares without case, while TMemPackageReader::Open looks names up with exact case.
    bool Has(const QString& name) const { return Names().contains(name, Qt::CaseInsensitive); }
};

class TZipPackageReader : public TPackageReader {
public:
    explicit TZipPackageReader(const QString& fileName) : fileName_(fileName), zip_(ToNativePath(fileName))
    {
        // A file that is no zip archive is refused at construction, before any part is read.
        if (!zip_.open(QuaZip::mdUnzip))
            RaiseInvalidWorkbook(fileName, QStringLiteral("not a zip package"));
        // The name list is read once here; Names() and Has() use this copy.
        names_ = zip_.getFileNameList();
        // Entries are found by name, letters compared without case: two of one name leave the
        // package's content in doubt.
        QSet<QString> seen;
        for (const QString& name : names_) {
            const QString key = name.toLower();
            if (seen.contains(key))
                RaiseInvalidWorkbook(fileName, QStringLiteral("two entries named ") + name);
            seen.insert(key);
        }
    }
    QStringList Names() const override { return names_; }
    std::unique_ptr<QIODevice> Open(const QString& name) override
    {
        // Looked up without case, like the duplicate check in the constructor. An entry that
        // cannot be selected counts as absent.
        if (!zip_.setCurrentFile(name, QuaZip::csInsensitive))
            return nullptr;
        // The returned device reads through zip_, so it must not outlive this reader.
        auto file = std::make_unique<QuaZipFile>(&zip_);
        if (!file->open(QIODevice::ReadOnly))
            RaiseInvalidWorkbook(fileName_, QStringLiteral("cannot read ") + name);
        // An entry that exists but cannot be opened is refused, so the caller never gets a
        // half-open device.
        return file;
    }

private:
    QString fileName_;
    QuaZip zip_;
    QStringList names_;
};

class TMemPackageReader : public TPackageReader {
public:
    void Add(const QString& name, const QByteArray& bytes)
    {
        // A name added twice is listed twice, but only the later bytes are kept.
        names_ << name;
        entries_.insert(name, bytes);
    }
    QStringList Names() const override { return names_; }
    std::unique_ptr<QIODevice> Open(const QString& name) override
    {
        // Exact-case lookup. The built-in package's names are only asked for with the case they
        // were added with.
        if (!entries_.contains(name))
            return nullptr;
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(entries_.value(name));
        // The buffer takes its own copy of the bytes, so the returned device owns everything it
        // reads.
        buffer->open(QIODevice::ReadOnly);
        return buffer;
    }

private:
    QStringList names_;
    QHash<QString, QByteArray> entries_;
};

// ---- XML helpers ------------------------------------------------------------------------------

// Copies the reader's current token as written, prefixes and namespace declarations included.
void CopyToken(const QXmlStreamReader& xml, QXmlStreamWriter& out)
{
    switch (xml.tokenType()) {
    // Every rewritten part gets a declaration with version 1.0 and standalone set to yes, whatever
    // the source declared.
    case QXmlStreamReader::StartDocument: out.writeStartDocument(QStringLiteral("1.0"), true); break;
    case QXmlStreamReader::StartElement:
        // Namespace processing is off, so the qualified name keeps its prefix and the namespace
        // declarations come through as ordinary attributes.
        out.writeStartElement(xml.qualifiedName().toString());
        for (const QXmlStreamAttribute& attribute : xml.attributes())
            out.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
        break;
    case QXmlStreamReader::EndElement: out.writeEndElement(); break;
    // Text is reread resolved and escaped again by the writer, so entity references in the source
    // come out as the characters they stand for.
    case QXmlStreamReader::Characters:
        if (xml.isCDATA())
            out.writeCDATA(xml.text().toString());
        else
            out.writeCharacters(xml.text().toString());
        break;
    case QXmlStreamReader::Comment: out.writeComment(xml.text().toString()); break;
    case QXmlStreamReader::ProcessingInstruction:
        out.writeProcessingInstruction(xml.processingInstructionTarget().toString(),
                                       xml.processingInstructionData().toString());
        break;
    case QXmlStreamReader::EndDocument: out.writeEndDocument(); break;
    // DTDs, entity references and other tokens are dropped from the copy.
    default: break;
    }
}

// Streams a part from in to out; before copying each token, edit may write more and answer
// false to drop the token (and, for a start element, its whole content).
using TTokenEdit = std::function<bool(QXmlStreamReader& xml, QXmlStreamWriter& out)>;

void RewritePart(QIODevice* in, QIODevice* outDevice, const QString& fileName, const TTokenEdit& edit)
{
    QXmlStreamReader xml(in);
    // Prefixes are matched by local name elsewhere, so declarations must stay plain attributes for
    // CopyToken to write them back.
    xml.setNamespaceProcessing(false);
    QXmlStreamWriter out(outDevice);
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (xml.hasError())
            break;
        // An edit may itself read ahead; StylesEdit does this, consuming a whole element before
        // returning false.
        if (!edit(xml, out)) {
            // When the edit has read ahead, the reader no longer stands on a start element, so
            // nothing more is skipped.
            if (xml.isStartElement())
                xml.skipCurrentElement();
            continue;
        }
        CopyToken(xml, out);
    }
    // A parse error stops the copy and raises; what was written to the output up to that point is
    // left behind.
    if (xml.hasError())
        RaiseInvalidWorkbook(fileName, xml.errorString());
}

// Calls visit for every start element of a small part.
void ScanPart(const QByteArray& bytes, const QString& fileName, const std::function<void(QXmlStreamReader&)>& visit)
{
    QXmlStreamReader xml(bytes);
    xml.setNamespaceProcessing(false);
    while (!xml.atEnd() && !xml.hasError()) {
        // Only start elements reach visit. A visitor that reads an element's text moves the reader
        // past it.
        if (xml.readNext() == QXmlStreamReader::StartElement)
            visit(xml);
    }
    if (xml.hasError())
        RaiseInvalidWorkbook(fileName, xml.errorString());
}

// ---- the workbook's parts ---------------------------------------------------------------------

struct TSheetPart {
    // The sheet's name as the workbook shows it, which is the name callers look sheets up by.
    QString Name;
    // The r:id attribute of the workbook's sheet element, which keys the relationship giving Path.
    QString RelId;
    // The resolved part name of the sheet. It stays empty when no relationship has the sheet's
    // RelId, and Open then finds no part.
    QString Path;
    // The numeric sheetId. A new sheet takes one more than the largest of these.
    int SheetId = 0;
};

struct TWorkbookParts {
    QString Workbook;
    // Always RelsOf(Workbook), whether or not the package has such an entry.
    QString WorkbookRels;
    QList<TSheetPart> Sheets;
    // Every relationship id of the workbook, so a new one can be made that none of them has.
    QStringList RelIds;
    QString SharedStrings;
    QString Styles;
    // Every part a relationship of the workbook targets, present or not.
    QStringList Targets;
    bool Date1904 = false;

    // Compares without case, and returns a pointer into Sheets that stays valid only while this
    // object lives and Sheets is unchanged.
    const TSheetPart* FindSheet(const QString& name) const
    {
        for (const TSheetPart& sheet : Sheets)
            if (SameTextNoCase(sheet.Name, name))
                return &sheet;
        return nullptr;
    }
};

TWorkbookParts ReadParts(TPackageReader& package, const QString& fileName)
{
    TWorkbookParts parts;
    // The first step: the root relationships name the workbook part. When several officeDocument
    // relationships are listed, the last one wins.
    ScanPart(package.Read(QStringLiteral("_rels/.rels")), fileName, [&](QXmlStreamReader& xml) {
        if (LocalName(xml) == u"Relationship" && Attribute(xml, u"Type").endsWith(QLatin1String("/officeDocument")))
            parts.Workbook = ResolveTarget(QString(), Attribute(xml, u"Target"));
    });
    // Without a workbook part nothing else can be found, so the file is refused here.
    if (parts.Workbook.isEmpty() || !package.Has(parts.Workbook))
        RaiseInvalidWorkbook(fileName, QStringLiteral("no workbook part"));
    parts.WorkbookRels = RelsOf(parts.Workbook);
    ScanPart(package.Read(parts.Workbook), fileName, [&](QXmlStreamReader& xml) {
        const QStringView name = LocalName(xml);
        if (name == u"workbookPr") {
            const QString date1904 = Attribute(xml, u"date1904");
            // Only "1" and "true" switch to the 1904 date system; any other value, or none, keeps
            // the 1900 system.
            parts.Date1904 = date1904 == QLatin1String("1") || date1904 == QLatin1String("true");
        } else if (name == u"sheet") {
            parts.Sheets.append(
                {Attribute(xml, u"name"), Attribute(xml, u"id", true), QString(), Attribute(xml, u"sheetId").toInt()});
        }
    });
    QHash<QString, QString> targets;
    ScanPart(package.Read(parts.WorkbookRels), fileName, [&](QXmlStreamReader& xml) {
        if (LocalName(xml) != u"Relationship")
            return;
        const QString id = Attribute(xml, u"Id");
        const QString type = Attribute(xml, u"Type");
        const QString target = ResolveTarget(parts.Workbook, Attribute(xml, u"Target"));
        parts.RelIds << id;
        parts.Targets << target;
        // A duplicated Id keeps its last target for the sheets, though both ids stay in RelIds.
        targets.insert(id, target);
        // Types are matched by their final segment, so any namespace base that ends in
        // "/sharedStrings" or "/styles" is accepted.
        if (type.endsWith(QLatin1String("/sharedStrings")))
            parts.SharedStrings = target;
        else if (type.endsWith(QLatin1String("/styles")))
            parts.Styles = target;
    });
    for (TSheetPart& sheet : parts.Sheets)
        sheet.Path = targets.value(sheet.RelId);
    return parts;
}

// No sheet is read or written without the styles its cells refer to: a named style part must be
// there.
void CheckStylePart(const TPackageReader& package, const TWorkbookParts& parts, const QString& fileName)
{
    // A workbook with no style relationship passes; one that names a style part the package lacks
    // does not.
    if (!parts.Styles.isEmpty() && !package.Has(parts.Styles))
        RaiseInvalidWorkbook(fileName, QStringLiteral("no part ") + parts.Styles);
}

QStringList ReadSharedStrings(TPackageReader& package, const TWorkbookParts& parts, const QString& fileName)
{
    QStringList strings;
    if (parts.SharedStrings.isEmpty())
        return strings;
    auto device = package.Open(parts.SharedStrings);
    // A shared string part that the relationships name but the package lacks yields no strings, so
    // every "s" cell reads as empty.
    if (!device)
        return strings;
    QXmlStreamReader xml(device.get());
    xml.setNamespaceProcessing(false);
    QString text;
    while (!xml.atEnd() && !xml.hasError()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = LocalName(xml);
            if (name == u"si")
                text.clear();
            else if (name == u"t")
                text += xml.readElementText();
            else if (name == u"rPh")
                xml.skipCurrentElement();  // phonetic hints are no part of the text
        } else if (token == QXmlStreamReader::EndElement && LocalName(xml) == u"si") {
            strings << text;
        }
    }
    if (xml.hasError())
        RaiseInvalidWorkbook(fileName, xml.errorString());
    return strings;
}

bool IsBuiltInDateFormat(int id)
{
    // Built-in number format ids taken as date or time formats when the styles part defines no
    // custom code for the id.
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// A number format that shows a date or a time: a date or time letter outside quoted texts,
// escaped characters and bracketed colours or conditions.
bool IsDateFormatCode(const QString& code)
{
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        // Quotes toggle, so a literal such as "day" in quotes never makes a format a date format.
        if (c == u'"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // A backslash escapes the next character, and '_' and '*' take one as padding or fill,
            // so the character after them is skipped.
            ++i;
        } else if (c == u';') {
            // With "0;[Red]-0", only "0" is examined.
            return false;  // only the first section counts
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i);
            const QString inside = code.mid(i + 1, end - i - 1).toLower();
            // "[h]", "[mm]" or "[SS]" are elapsed-time formats: one of h, m or s repeated. "[Red]"
            // and "[$-409]" are not, and the scan jumps past them.
            if (!inside.isEmpty() && inside.count(inside.at(0)) == inside.size() &&
                QStringLiteral("hms").contains(inside.at(0)))
                return true;  // elapsed time: [h], [mm], [ss]
            // A bracket that is never closed ends the scan.
            i = end < 0 ? code.size() : end;
        } else if (QStringLiteral("ymdhsYMDHS").contains(c)) {
            return true;
        }
    }
    return false;
}

// For each cell style (cellXfs index): whether it shows a date.
QVector<bool> ReadDateStyles(TPackageReader& package, const TWorkbookParts& parts, const QString& fileName)
{
    QVector<bool> dateStyles;
    if (parts.Styles.isEmpty())
        return dateStyles;
    // Styles named but missing raise here before the part is read.
    CheckStylePart(package, parts, fileName);
    QHash<int, QString> customFormats;
    bool inCellXfs = false;
    QXmlStreamReader xml(package.Read(parts.Styles));
    xml.setNamespaceProcessing(false);
    while (!xml.atEnd() && !xml.hasError()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = LocalName(xml);
            if (name == u"numFmt") {
                // Custom formats are gathered in the order they appear. A numFmt placed after the
                // cell styles would not be known when they are judged.
                customFormats.insert(Attribute(xml, u"numFmtId").toInt(), Attribute(xml, u"formatCode"));
            } else if (name == u"cellXfs") {
                inCellXfs = true;
            } else if (name == u"xf" && inCellXfs) {
                const int id = Attribute(xml, u"numFmtId").toInt();
                // A custom code defined for an id takes precedence over the built-in meaning of
                // that id.
                dateStyles << (customFormats.contains(id) ? IsDateFormatCode(customFormats.value(id))
                                                          : IsBuiltInDateFormat(id));
            }
        } else if (token == QXmlStreamReader::EndElement && LocalName(xml) == u"cellXfs") {
            inCellXfs = false;
        }
    }
    if (xml.hasError())
        RaiseInvalidWorkbook(fileName, xml.errorString());
    return dateStyles;
}

// ---- date serial numbers ----------------------------------------------------------------------

// A cell's date serial number as a date-time value. Serial numbers before 1900-03-01 count a
// 29 February 1900 that never was.
double SerialToDateTime(double serial, bool date1904)
{
    // In the 1904 system the serial is shifted by a fixed offset: serial 0 becomes 1462.
    if (date1904)
        return serial + 1462;
    if (serial >= 1 && serial < 61)
        return std::floor(serial) == 60 ? 61 + (serial - 60) : serial + 1;
    // Serials below 1 are times of day and pass unchanged.
    return serial;
}

// A date-time value as a serial number; false when the sheet has none for it: a date before
// 1900 (a serial number below 1 is a time of day).
bool DateTimeToSerial(double value, TSheetDateKind kind, double& serial)
{
    // A time of day is written as its fraction alone, for instance 0.25, and never as a date.
    if (kind == TSheetDateKind::Time && value >= 0 && value < 1) {
        serial = value;
        return true;
    }
    // Anything below 2, other than a time, has no serial and is written as ISO text instead.
    if (value < 2)
        return false;
    // The inverse of SerialToDateTime for the 1900 system: value 60 gives serial 59, while 61 and
    // above stay, so serial 60 is never produced.
    serial = value < 61 ? value - 1 : value;
    return true;
}

// An ISO 8601 text: the date, the time of day (with milliseconds when it has some) or both,
// joined by separator.
QString IsoDateTimeText(double value, TSheetDateKind kind, QChar separator)
{
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
    DecodeTime(value, hour, minute, second, msec);
    const QString date = DateTimeToQDate(value).toString(QStringLiteral("yyyy-MM-dd"));
    // Milliseconds appear only when there are some: 250 ms gives "HH:mm:ss.zzz", and none gives
    // "HH:mm:ss".
    const QString time = QTime(hour, minute, second, msec)
                             .toString(msec == 0 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm:ss.zzz"));
    switch (kind) {
    case TSheetDateKind::Date: return date;
    case TSheetDateKind::Time: return time;
    default: return date + separator + time;
    }
}

// ---- reading sheets into a table --------------------------------------------------------------

// A date cell, told apart from a number until the column's type is known.
struct TSheetDate {
    // A distinct type, so that KindOf, whose default case returns ckDate, tells a date from a
    // double.
    double Value = 0;
};

// Powers of two, so a column's Kinds can OR together every kind its values had.
enum TCellKind { ckNumber = 1, ckBoolean = 2, ckDate = 4, ckText = 8 };

// The digits an exact field holds (its precision at most).
constexpr int kMaxExactDigits = 32;

// The exact value of a double: its shortest decimal form.
TBcd ExactOfDouble(double value)
{
    TBcd exact;
    // QLocale::FloatingPointShortest gives the fewest digits that read back to the same double:
    // 0.1 becomes "0.1" and not its full binary expansion.
    TBcd::TryParse(QString::number(value, 'f', QLocale::FloatingPointShortest), exact);
    return exact;
}

using TSheetCells = std::vector<std::pair<int, QVariant>>;

// The empty places a sheet's dataset may hold beside its cells (a dataset keeps every field of
// every record): a few cells far apart make no dataset of gigabytes.
constexpr qint64 kMaxEmptyCells = 4'000'000;

// Sorts a row's cells by column; of two cells of one column the later one stays.
void SortCells(TSheetCells& cells)
{
    // A row whose columns already rise strictly is left untouched; only a repeated or out-of-order
    // column costs a sort.
    if (std::adjacent_find(cells.begin(), cells.end(),
                           [](const auto& a, const auto& b) { return a.first >= b.first; }) == cells.end())
        return;
    // The sort is stable, so cells of one column keep their written order. With columns 2, 0, 2,
    // the second cell of column 2 is the one kept.
    std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    TSheetCells unique;
    for (auto& cell : cells) {
        if (!unique.empty() && unique.back().first == cell.first)
            unique.back() = std::move(cell);
        else
            unique.push_back(std::move(cell));
    }
    cells = std::move(unique);
}

// The rows of a sheet: the first row with a value names the columns; later rows become records.
// A row holds the cells it has; a column that neither the first row names nor any record fills
// is no field.
class TSheetTable {
public:
    // Without keepRows the table only counts what a dataset of the sheet would hold (CheckSize).
    explicit TSheetTable(bool keepRows = true) : keepRows_(keepRows) {}

    // An empty row changes nothing: it neither becomes the header nor counts as a record.
    void AddRow(int row, TSheetCells cells)
    {
        if (cells.empty())
            return;
        SortCells(cells);
        // The first row with any cell names the columns. Its values do not count toward kinds,
        // exactness or lengths.
        if (!hasHeader_) {
            hasHeader_ = true;
            for (const auto& [column, value] : cells)
                Column(column).Name = TextOf(value);
            return;
        }
        for (const auto& [column, value] : cells) {
            TColumn& info = Column(column);
            info.Kinds |= KindOf(value);
            if (value.userType() == qMetaTypeId<TBcd>())
                info.Exact = true;
            // Only text values set Length. Mixed columns get the widths of their other values
            // later, in Packet.
            if (value.userType() == QMetaType::QString)
                info.Length = std::max<int>(info.Length, value.toString().size());
        }
        // The counts are kept whether or not rows are, so CheckSize works for a table built
        // without keepRows.
        cellCount_ += qint64(cells.size());
        ++rowCount_;
        if (keepRows_) {
            rows_.push_back(std::move(cells));
            rowNumbers_.push_back(row);
        }
    }

    // Refuses a sheet whose dataset would hold more empty places than kMaxEmptyCells.
    void CheckSize(const QString& fileName, const QString& sheetName) const
    {
        // Counts columns, not fields of a packet: every column the header named or any record
        // filled.
        const qint64 fields = std::count_if(columns_.begin(), columns_.end(), [](const TColumn& c) { return c.Used; });
        // With 3 fields by 2,000,000 rows holding 1,000,000 cells, the empty places come to
        // 5,000,000, over the 4,000,000 limit, so the sheet is refused.
        if (fields * rowCount_ - cellCount_ > kMaxEmptyCells)
            RaiseInvalidWorkbook(fileName, QStringLiteral("sheet \"%1\" is too sparse to read: %2 columns by %3 rows "
                                                          "hold only %4 cells")
                                               .arg(sheetName)
                                               .arg(fields)
                                               .arg(rowCount_)
                                               .arg(cellCount_));
    }

    TDataPacket Packet(const QString& fileName, const QString& sheetName, TSheetOrigin* origin) const
    {
        // Checked before any per-row work, so a sparse sheet is refused before its packet is
        // built.
        CheckSize(fileName, sheetName);
        // The field of each sheet column (-1: none).
        std::vector<int> fieldOf(columns_.size(), -1);
        std::vector<int> columnOf;
        // Unused columns get no field. A value in column E with nothing in column D gives
        // consecutive fields, with no empty field between them.
        for (int i = 0; i < int(columns_.size()); ++i)
            if (columns_[i].Used) {
                fieldOf[i] = int(columnOf.size());
                columnOf.push_back(i);
            }
        const qsizetype fieldCount = qsizetype(columnOf.size());
        // The text width of each mixed column and the digits of each exact one, in one pass.
        std::vector<int> widths(fieldCount);
        // Integer digits start at 1, so a column of fractions such as 0.125 still gets one digit
        // before the point.
        std::vector<int> integerDigits(fieldCount, 1);
        std::vector<int> scales(fieldCount, 0);
        for (qsizetype f = 0; f < fieldCount; ++f)
            widths[f] = columns_[columnOf[f]].Length;
        for (size_t r = 0; r < rows_.size(); ++r)
            for (const auto& [column, value] : rows_[r]) {
                const TColumn& info = columns_[column];
                const int f = fieldOf[column];
                // Mixed columns hold every value as text, so every value's text length counts
                // toward the width.
                if (info.IsMixed()) {
                    widths[f] = std::max<int>(widths[f], TextOf(value).size());
                } else if (info.Kinds == ckNumber && info.Exact) {
                    const TBcd exact = ExactOf(value);
                    integerDigits[f] = std::max(integerDigits[f], exact.IntegerDigits());
                    scales[f] = std::max(scales[f], exact.Scale());
                    // With 12345.6 and 0.125 in one column, the digits come to 5 + 3 = 8. A column
                    // needing more than 32 is refused at the first cell that pushes it over.
                    if (integerDigits[f] + scales[f] > kMaxExactDigits)
                        RaiseInvalidWorkbook(
                            fileName, QStringLiteral("cell %1 of sheet \"%2\": %3 and the column's other numbers "
                                                     "need more than %4 digits")
                                          .arg(ColumnLetters(column) + QString::number(rowNumbers_[r]), sheetName,
                                               SheetNumberText(value))
                                          .arg(kMaxExactDigits));
                }
            }
        if (origin) {
            // The origin maps each record back to its sheet row, and each field back to its sheet
            // column, for CellName.
            origin->Rows = rowNumbers_;
            origin->Columns = columnOf;
        }

        TDataPacket packet;
        QSet<QString> used;
        for (qsizetype f = 0; f < fieldCount; ++f) {
            const TColumn& info = columns_[columnOf[f]];
            // A column without a header name is named "F" plus its 1-based number: column C gives
            // "F3".
            QString name = info.Name.isEmpty() ? QStringLiteral("F%1").arg(columnOf[f] + 1) : info.Name;
            // Names are compared without case. A second "Amount" in column D becomes "Amount_4".
            if (used.contains(name.toUpper()))
                name += QStringLiteral("_%1").arg(columnOf[f] + 1);
            used.insert(name.toUpper());
            TPacketField field;
            field.Name = name;
            field.DataType = info.TypeOf(widths[f]);
            // A text field is at least 1 character wide, so a column named only by its header,
            // with width 0, still gets a size.
            field.Size = field.DataType == ftWideString ? std::max(1, widths[f]) : 0;
            if (field.DataType == ftFMTBcd) {
                field.Precision = integerDigits[f] + scales[f];
                // For an exact field, Precision holds all digits and Size holds the scale: 8 and 3
                // in the example above.
                field.Size = scales[f];
            }
            packet.Fields << field;
        }
        packet.Rows.reserve(rows_.size());
        for (const TSheetCells& row : rows_) {
            TPacketRow packetRow;
            // Cells a row lacks stay null QVariants in their fields.
            packetRow.Values.resize(fieldCount);
            for (const auto& [column, value] : row) {
                const int f = fieldOf[column];
                packetRow.Values[f] = SlotOf(value, packet.Fields[f].DataType);
            }
            packet.Rows.push_back(std::move(packetRow));
        }
        return packet;
    }

private:
    struct TColumn {
        QString Name;
        // Set by Column(), so being seen at all, in the header or in a record, makes a column a
        // field.
        bool Used = false;   // named by the first row or filled by a record
        int Kinds = 0;       // TCellKind flags of its values
        bool Exact = false;  // a number of the column is read exactly
        int Length = 0;      // its longest text value

        // Values of more than one kind: a text column, its numbers and dates as their texts.
        bool IsMixed() const { return (Kinds & (Kinds - 1)) != 0; }
        // The field type of the column; width is the longest text of a text column.
        TFieldType TypeOf(int width) const
        {
            // Kinds 0 belongs to a column named only by the header; it falls to the default case
            // and becomes text.
            switch (Kinds) {
            case ckNumber: return Exact ? ftFMTBcd : ftFloat;
            case ckBoolean: return ftBoolean;
            case ckDate: return ftDateTime;
            // Text longer than 255 characters makes a wide memo; anything shorter makes a wide
            // string.
            default: return width > 255 ? ftWideMemo : ftWideString;
            }
        }
    };

    TColumn& Column(int column)
    {
        // Grows on demand up to the highest column used, at most 16384 for .xlsx and 256 for .xls.
        if (column >= int(columns_.size()))
            columns_.resize(column + 1);
        columns_[column].Used = true;
        return columns_[column];
    }

    static int KindOf(const QVariant& value)
    {
        // TBcd's type id is not a compile-time constant, so it is tested before the switch.
        if (value.userType() == qMetaTypeId<TBcd>())
            return ckNumber;
        switch (value.userType()) {
        case QMetaType::Double: return ckNumber;
        case QMetaType::Bool: return ckBoolean;
        case QMetaType::QString: return ckText;
        // Everything not handled above, and TSheetDate in particular, counts as a date.
        default: return ckDate;
        }
    }

    static QString TextOf(const QVariant& value)
    {
        switch (KindOf(value)) {
        case ckNumber: return SheetNumberText(value);
        // Booleans read as "TRUE" and "FALSE" in text columns and header names.
        case ckBoolean: return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case ckDate: return SheetDateText(value.value<TSheetDate>().Value);
        default: return value.toString();
        }
    }

    // A number of an exact column: its own value, or the shortest decimal text of a double (one of
    // 15 digits at most, so that text is the cell's).
    static TBcd ExactOf(const QVariant& value)
    {
        return value.userType() == qMetaTypeId<TBcd>() ? value.value<TBcd>() : ExactOfDouble(value.toDouble());
    }

    static QVariant SlotOf(const QVariant& value, TFieldType type)
    {
        switch (type) {
        // A double in an exact column becomes its shortest decimal, so its field holds the text
        // the cell showed.
        case ftFMTBcd: return QVariant::fromValue(ExactOf(value));
        case ftFloat:
        case ftBoolean: return value;
        // Date fields get the plain date-time double out of its wrapper.
        case ftDateTime: return value.value<TSheetDate>().Value;
        // Text and memo fields, mixed ones included, get every value as its text.
        default: return TextOf(value);
        }
    }

    bool keepRows_;
    bool hasHeader_ = false;
    std::vector<TColumn> columns_;
    // Filled only when keepRows_ is set; a counting table keeps no cells.
    std::vector<TSheetCells> rows_;
    std::vector<int> rowNumbers_;  // the sheet row of each of rows_
    qint64 rowCount_ = 0;
    qint64 cellCount_ = 0;
};

struct TXlsxReadContext {
    // Indexed by the number in an "s" cell's value.
    QStringList SharedStrings;
    // Indexed by a cell's s attribute, which is its cellXfs position.
    QVector<bool> DateStyles;
    bool Date1904 = false;
};

QVariant ReadCellValue(QXmlStreamReader& xml, const TXlsxReadContext& context, const QString& type, int style)
{
    QString value;
    QString inlineText;
    bool hasInline = false;
    // Reads every child up to the cell's own end tag, so the caller resumes after the cell.
    while (!xml.atEnd() && !xml.hasError()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && LocalName(xml) == u"c")
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = LocalName(xml);
        if (name == u"v") {
            value = xml.readElementText();
        } else if (name == u"t") {
            inlineText += xml.readElementText();
            hasInline = true;
        } else if (name == u"f" || name == u"rPh" || name == u"extLst") {
            xml.skipCurrentElement();
        }
    }
    if (type == QLatin1String("inlineStr"))
        return hasInline ? QVariant(inlineText) : QVariant();
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = value.toInt(&ok);
        // An index that is not a number, or that is out of range, drops the cell rather than
        // raising.
        return ok && index >= 0 && index < context.SharedStrings.size() ? QVariant(context.SharedStrings.at(index))
                                                                        : QVariant();
    }
    if (type == QLatin1String("str"))
        return value;
    if (type == QLatin1String("b"))
        return value.isEmpty() ? QVariant() : QVariant(value.trimmed() != QLatin1String("0"));
    // Error cells, and cells with no value of any other type, are dropped. A "str" cell, handled
    // above, keeps even an empty text.
    if (type == QLatin1String("e") || value.isEmpty())
        return {};
    if (type == QLatin1String("d")) {
        double date = 0;
        if (!ParseSheetDateTime(value, date))
            return value;
        return QVariant::fromValue(TSheetDate{date});
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Text in a cell with no type that does not parse as a number is kept as text.
    if (!ok)
        return value;
    // A style outside the date-style list, or a cell with no style (-1), reads as a number.
    if (style >= 0 && style < context.DateStyles.size() && context.DateStyles.at(style))
        return QVariant::fromValue(TSheetDate{SerialToDateTime(number, context.Date1904)});
    // A number that the double does not give back (a BIGINT, an 18-digit NUMERIC) is read exactly,
    // within the digits an exact field holds; any other stays the double, whose shortest form is
    // the cell's number (0.30000000000000004, 6.62607015e-34).
    TBcd exact;
    if (TBcd::TryParse(QStringView(value).trimmed(), exact) &&
        exact.IntegerDigits() + exact.Scale() <= kMaxExactDigits && ExactOfDouble(number) != exact)
        return QVariant::fromValue(exact);
    return number;
}

// Streams the sheet's rows; rowDone gets each row's number and cells (in column order as
// written, columns 0-based).
void ReadXlsxRows(QIODevice* device, const TXlsxReadContext& context, const QString& fileName,
                  const std::function<void(int row, const TSheetCells& cells)>& rowDone)
{
    QXmlStreamReader xml(device);
    xml.setNamespaceProcessing(false);
    TSheetCells cells;
    int rowNumber = 0;
    // -1 so that a row's first cell without a reference lands in column A.
    int column = -1;
    while (!xml.atEnd() && !xml.hasError()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = LocalName(xml);
            if (name == u"row") {
                const int r = Attribute(xml, u"r").toInt();
                // A row with no number, or one that is not positive, follows the previous row:
                // after row 4 comes 5.
                rowNumber = r > 0 ? r : rowNumber + 1;
                cells.clear();
                // Resetting per row keeps unreferenced cells from running on from the previous
                // row's columns.
                column = -1;
            } else if (name == u"c") {
                const QString reference = Attribute(xml, u"r");
                const int fromReference = ColumnOfReference(reference);
                // After <c r="C5">, a following <c> with no reference is column D.
                column = fromReference >= 0 ? fromReference : column + 1;
                if (column >= kMaxColumns)
                    RaiseInvalidWorkbook(fileName, QStringLiteral("cell %1 is beyond the last column, XFD")
                                                       .arg(reference.isEmpty() ? ColumnLetters(column) : reference));
                const QString type = Attribute(xml, u"t");
                const QString style = Attribute(xml, u"s");
                QVariant value = ReadCellValue(xml, context, type, style.isEmpty() ? -1 : style.toInt());
                // Cells that read as nothing leave no entry, so an all-empty row reaches rowDone
                // with no cells.
                if (value.isValid())
                    cells.emplace_back(column, std::move(value));
            }
        } else if (token == QXmlStreamReader::EndElement && LocalName(xml) == u"row") {
            // Reported at the end tag, so the cells are complete; their order is as written, and
            // AddRow sorts them.
            rowDone(rowNumber, cells);
        }
    }
    if (xml.hasError())
        RaiseInvalidWorkbook(fileName, xml.errorString());
}

[[noreturn]] void RaiseSheetNotFound(const QString& sheetName, const QString& fileName)
{
    // Raised as EDatabaseError, apart from the invalid-workbook errors, so a missing sheet can be
    // told from a broken file.
    throw EDatabaseError(Format(VtExportMessages::SHEET_NOT_FOUND(), {sheetName, fileName}));
}

bool IsXlsFile(const QString& fileName)
{
    QFile file(ToNativePath(fileName));
    // A file that cannot be opened raises here, before any package reader is made.
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    // The first four bytes are compared with a fixed signature. A shorter file reads fewer bytes
    // and is taken for a zip package.
    return file.read(4) == QByteArray("\xD0\xCF\x11\xE0", 4);
}

// ---- .xls through a child process ------------------------------------------------------------

// The .xls decoding library runs in a process of its own (corvix_xls_reader, beside the program):
// a file that makes it fail, crash or run away costs that process only, and its answer is read
// as data.
class TXlsReader {
public:
    explicit TXlsReader(const QString& fileName) : fileName_(fileName) {}

    QStringList SheetNames()
    {
        // With no sheet argument the reader answers with the sheet names alone.
        const QByteArray bytes = Run({});
        QDataStream in(bytes);
        // The answer's size bounds the name count that ReadNames accepts.
        return ReadNames(in, bytes.size());
    }

    void ReadSheet(int index, TSheetTable& table)
    {
        // The sheet is named by its position in SheetNames().
        const QByteArray bytes = Run(QString::number(index));
        QDataStream in(bytes);
        // A sheet's answer repeats the header and the names; they are checked and then passed
        // over.
        ReadNames(in, bytes.size());
        quint32 rows = 0;
        quint16 columns = 0;
        in >> rows >> columns;
        // The answer is outside input like the file: no cell beyond the columns the sheet has.
        const int bound = std::min<int>(columns, kMaxXlsColumns);
        TSheetCells cells;
        // Each loop stops as soon as the stream fails, so a count larger than the answer holds
        // never drives unbounded reading.
        for (quint32 row = 0; row < rows && in.status() == QDataStream::Ok; ++row) {
            quint32 count = 0;
            in >> count;
            cells.clear();
            for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
                quint16 column = 0;
                quint8 kind = 0;
                in >> column >> kind;
                // Checked only while the stream is sound; a truncated answer is refused after the
                // loop instead.
                if (in.status() == QDataStream::Ok && column >= bound)
                    RaiseInvalidWorkbook(fileName_, QStringLiteral("cell %1%2 is beyond the sheet's %3 columns")
                                                        .arg(ColumnLetters(column))
                                                        .arg(row + 1)
                                                        .arg(bound));
                // The kind byte selects how ReadValue reads the value that follows.
                cells.emplace_back(column, ReadValue(in, kind));
            }
            // Rows are numbered by position from 1; the answer carries no row numbers of its own.
            table.AddRow(int(row) + 1, std::move(cells));
        }
        // Bytes left over after the last row make the answer unreadable, just as a short one does.
        if (in.status() != QDataStream::Ok || !in.atEnd())
            Refuse();
    }

private:
    [[noreturn]] void Refuse() const { RaiseInvalidWorkbook(fileName_, QStringLiteral("not a readable .xls file")); }

    QByteArray Run(const QString& sheet) const
    {
        QProcess process;
        // The program's path is read at each run, so a change through XlsReaderProgram() affects
        // the next reader started.
        process.setProgram(XlsReaderProgram());
        QStringList arguments{ToNativePath(fileName_)};
        if (!sheet.isEmpty())
            arguments << sheet;
        process.setArguments(arguments);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        // No input and no error output: the answer on standard output is all that is read.
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        // The modifier runs in the child before its program starts, so only the reader gets the
        // memory limit.
        process.setChildProcessModifier([] {
#ifndef __SANITIZE_ADDRESS__
            // A runaway reader meets its memory limit long before the program's. (The address
            // sanitizer's build maps its shadow memory beyond any such limit: it runs without.)
            const rlimit memory{XlsReaderMemory, XlsReaderMemory};
            // Both the soft and the hard limit are set, so the reader cannot raise the limit again
            // itself.
            setrlimit(RLIMIT_AS, &memory);
#endif
        });
        process.start();
        // A program that cannot be started is a setup failure, raised as EInOutError and not as an
        // invalid workbook.
        if (!process.waitForStarted())
            throw EInOutError(QStringLiteral("Cannot start the .xls reader \"%1\". %2")
                                  .arg(process.program(), process.errorString()));
        // The answer is read as it comes, so that a full pipe never stalls the reader.
        QByteArray bytes;
        QElapsedTimer clock;
        clock.start();
        while (process.state() != QProcess::NotRunning) {
            // Past 120 seconds the reader is killed and reaped, and the file is refused as
            // unreadable.
            if (clock.elapsed() > XlsReaderTimeoutMs) {
                process.kill();
                process.waitForFinished();
                Refuse();
            }
            // Waits at most 100 ms at a time, so both the clock and the process state are checked
            // often.
            process.waitForReadyRead(100);
            bytes += process.readAllStandardOutput();
        }
        // Output that arrived between the last read and the process ending is collected here.
        bytes += process.readAllStandardOutput();
        // A crash or a non-zero exit makes the whole answer untrusted, even when some bytes
        // arrived.
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            Refuse();
        return bytes;
    }

    // The names one by one: a count is never trusted beyond what the answer can hold.
    QStringList ReadNames(QDataStream& in, qsizetype size) const
    {
        // The version is set before any read and then holds for the rest of the stream, which
        // ReadSheet reads on.
        in.setVersion(QDataStream::Qt_6_0);
        QByteArray tag;
        quint32 count = 0;
        in >> tag >> count;
        // Each serialized QString carries at least a 4-byte length, so an answer of n bytes holds
        // at most n / 4 names; a larger count is refused before any name is read.
        if (in.status() != QDataStream::Ok || tag != "CXLS" || count > quint64(size) / 4)
            Refuse();
        QStringList names;
        for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
            QString name;
            in >> name;
            names << name;
        }
        if (in.status() != QDataStream::Ok)
            Refuse();
        return names;
    }

    static QVariant ReadValue(QDataStream& in, quint8 kind)
    {
        // Kind 0 is a double; every other kind is text.
        if (kind == 0) {
            double number = 0;
            in >> number;
            return number;
        }
        QString text;
        in >> text;
        if (kind == 1)
            return text;
        // Kind 2 is parsed as a date, 3 as a time, and anything above 3 as a date and time.
        const TFieldType type = kind == 2 ? ftDate : kind == 3 ? ftTime : ftDateTime;
        double date = 0;
        // Text that does not parse stays text, and its column then counts as text.
        return ParsePacketDateTime(text, type, date) ? QVariant::fromValue(TSheetDate{date}) : QVariant(text);
    }

    static constexpr int kMaxXlsColumns = 256;  // A to IV
    static constexpr qint64 XlsReaderTimeoutMs = 120000;
    // 2 << 30 bytes, that is 2 GiB of address space for the reader process.
    static constexpr rlim_t XlsReaderMemory = rlim_t(2) << 30;
    QString fileName_;
};

// ---- writing ----------------------------------------------------------------------------------

// The parts of a new, empty workbook: no sheet yet, a style list without date styles.
std::unique_ptr<TMemPackageReader> NewWorkbookPackage()
{
    // Serves as the source when there is none, and also as the origin of the styles part added to
    // a source that lacks one. Its cellXfs has a single xf, so the date styles start at index 1.
    auto package = std::make_unique<TMemPackageReader>();
    package->Add(
        ContentTypesPart,
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "</Types>");
    package->Add(QStringLiteral("_rels/.rels"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" "
                 "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                 "Target=\"xl/workbook.xml\"/></Relationships>");
    package->Add(QStringLiteral("xl/workbook.xml"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                 "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                 "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                 "<sheets></sheets></workbook>");
    package->Add(QStringLiteral("xl/_rels/workbook.xml.rels"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" "
                 "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                 "Target=\"styles.xml\"/></Relationships>");
    package->Add(QStringLiteral("xl/styles.xml"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                 "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                 "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
                 "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
                 "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
                 "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
                 "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
                 "</cellStyleXfs>"
                 "<cellXfs><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
                 "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
                 "</styleSheet>");
    return package;
}

// What the new package changes of the source.
struct TWorkbookEdit {
    QString SheetName;
    // Points into the TWorkbookParts the edit was planned from, which must outlive every edit
    // function.
    const TSheetPart* Existing = nullptr;
    TSheetPart Added;  // when Existing is null
    // The cellXfs index of the first added date style; a date cell uses this index plus its kind.
    int FirstDateStyle = 0;
    bool AsTemplate = false;
    bool AddStyles = false;  // the source has no style part: ours is added
    QString StylesPath;      // the part ours goes to, when added
    // Found by UnusedName, so it never repeats an id of the workbook's relationships, nor the new
    // sheet's id.
    QString StylesRelId;
};

int CountCellXfs(const QByteArray& styles)
{
    int count = 0;
    bool inCellXfs = false;
    QXmlStreamReader xml(styles);
    xml.setNamespaceProcessing(false);
    while (!xml.atEnd() && !xml.hasError()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // xf elements under cellStyleXfs are not counted.
            if (LocalName(xml) == u"cellXfs")
                inCellXfs = true;
            else if (inCellXfs && LocalName(xml) == u"xf") {
                ++count;
                // Skipping the element keeps anything nested in an xf from being counted.
                xml.skipCurrentElement();
            }
        } else if (token == QXmlStreamReader::EndElement && LocalName(xml) == u"cellXfs") {
            inCellXfs = false;
        }
    }
    // With 5 existing cell styles, the added date styles take indexes 5, 6 and 7.
    return count;
}

void WriteDateStyles(QXmlStreamWriter& out)
{
    // The three are written in a row from the first date style; a date cell takes the one at
    // firstDateStyle + int(kind).
    for (const int id : DateFormatIds) {
        out.writeEmptyElement(QStringLiteral("xf"));
        out.writeAttribute(QStringLiteral("numFmtId"), QString::number(id));
        out.writeAttribute(QStringLiteral("fontId"), QStringLiteral("0"));
        out.writeAttribute(QStringLiteral("fillId"), QStringLiteral("0"));
        out.writeAttribute(QStringLiteral("borderId"), QStringLiteral("0"));
        out.writeAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
        out.writeAttribute(QStringLiteral("applyNumberFormat"), QStringLiteral("1"));
    }
}

bool IsEnd(const QXmlStreamReader& xml, QStringView name)
{
    return xml.isEndElement() && LocalName(xml) == name;
}

// The styles with our date styles at the end of the cell styles (the count attribute, which
// would no longer hold, is left out).
TTokenEdit StylesEdit()
{
    return [](QXmlStreamReader& xml, QXmlStreamWriter& out) {
        if (xml.isStartElement() && LocalName(xml) == u"cellXfs") {
            // The element is written here by hand so that count can be left out.
            out.writeStartElement(xml.qualifiedName().toString());
            for (const QXmlStreamAttribute& attribute : xml.attributes())
                if (attribute.qualifiedName() != u"count")
                    out.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            // copy the children, then ours
            while (!xml.atEnd() && !xml.hasError() && !IsEnd(xml, u"cellXfs")) {
                xml.readNext();
                if (!IsEnd(xml, u"cellXfs"))
                    CopyToken(xml, out);
            }
            WriteDateStyles(out);
            out.writeEndElement();
            // The reader now stands on the end tag of cellXfs, so RewritePart has nothing left to
            // skip.
            return false;
        }
        return true;
    };
}

TTokenEdit ContentTypesEdit(const TWorkbookEdit& edit, const TWorkbookParts& parts)
{
    // Captures edit and parts by reference: both must outlive the rewriting of the part.
    return [&edit, &parts](QXmlStreamReader& xml, QXmlStreamWriter& out) {
        if (edit.AddStyles && xml.isStartElement() && LocalName(xml) == u"Override" &&
            SameTextNoCase(Attribute(xml, u"PartName"), u'/' + edit.StylesPath))
            return false;  // ours is listed at the end
        if (xml.isStartElement() && LocalName(xml) == u"Override" &&
            SameTextNoCase(Attribute(xml, u"PartName"), u'/' + parts.Workbook)) {
            out.writeEmptyElement(xml.qualifiedName().toString());
            out.writeAttribute(QStringLiteral("PartName"), Attribute(xml, u"PartName"));
            // The workbook's override keeps its part name and gets the template or workbook type,
            // by asTemplate.
            out.writeAttribute(QStringLiteral("ContentType"), edit.AsTemplate ? CtTemplate : CtWorkbook);
            return false;
        }
        // Added before the end tag, which is copied afterwards because the edit returns true.
        if (IsEnd(xml, u"Types")) {
            auto override = [&out](const QString& part, const QString& type) {
                out.writeEmptyElement(QStringLiteral("Override"));
                out.writeAttribute(QStringLiteral("PartName"), u'/' + part);
                out.writeAttribute(QStringLiteral("ContentType"), type);
            };
            if (!edit.Existing)
                override(edit.Added.Path, CtWorksheet);
            if (edit.AddStyles)
                override(edit.StylesPath, CtStyles);
        }
        return true;
    };
}

TTokenEdit WorkbookRelsEdit(const TWorkbookEdit& edit, const TWorkbookParts& parts)
{
    return [&edit, &parts](QXmlStreamReader& xml, QXmlStreamWriter& out) {
        if (IsEnd(xml, u"Relationships")) {
            auto relationship = [&out](const QString& id, const QString& type, const QString& target) {
                out.writeEmptyElement(QStringLiteral("Relationship"));
                out.writeAttribute(QStringLiteral("Id"), id);
                out.writeAttribute(QStringLiteral("Type"), RelTypeBase + type);
                out.writeAttribute(QStringLiteral("Target"), target);
            };
            if (!edit.Existing)
                relationship(edit.Added.RelId, QStringLiteral("worksheet"),
                             edit.Added.Path.mid(PartFolder(parts.Workbook).size()));
            if (edit.AddStyles)
                relationship(edit.StylesRelId, QStringLiteral("styles"),
                             edit.StylesPath.mid(PartFolder(parts.Workbook).size()));
        }
        return true;
    };
}

TTokenEdit WorkbookEdit(const TWorkbookEdit& edit)
{
    return [&edit](QXmlStreamReader& xml, QXmlStreamWriter& out) {
        // The new sheet goes last in the sheet list, so the existing sheets keep their order.
        if (!edit.Existing && IsEnd(xml, u"sheets")) {
            out.writeEmptyElement(QStringLiteral("sheet"));
            out.writeAttribute(QStringLiteral("name"), edit.SheetName);
            out.writeAttribute(QStringLiteral("sheetId"), QString::number(edit.Added.SheetId));
            // Written with the r prefix, as the built-in workbook part declares it.
            out.writeAttribute(QStringLiteral("r:id"), edit.Added.RelId);
        }
        return true;
    };
}

// The existing sheet with the new rows after its own; its dimension (no longer right) is
// left out.
TTokenEdit FillSheetEdit(const TSheetFill& fill, const QStringList& columns, int nextRow, int firstDateStyle)
{
    return [&fill, &columns, nextRow, firstDateStyle](QXmlStreamReader& xml, QXmlStreamWriter& out) {
        // The dimension element would no longer match once rows are added, so it is dropped.
        if (xml.isStartElement() && LocalName(xml) == u"dimension")
            return false;
        if (IsEnd(xml, u"sheetData")) {
            // New rows are written just before </sheetData>, after every existing row, numbered on
            // from nextRow.
            TSheetRowWriter rows(out, nextRow, firstDateStyle);
            fill(columns, rows);
        }
        return true;
    };
}

void WriteNewSheet(QIODevice* device, const QStringList& columns, const TSheetFill& fill, int firstDateStyle)
{
    QXmlStreamWriter out(device);
    out.writeStartDocument(QStringLiteral("1.0"), true);
    out.writeStartElement(QStringLiteral("worksheet"));
    // Written as plain attributes: the writer does no namespace handling of its own here.
    out.writeAttribute(QStringLiteral("xmlns"), NsMain);
    out.writeAttribute(QStringLiteral("xmlns:r"), NsRel);
    out.writeStartElement(QStringLiteral("sheetData"));
    TSheetRowWriter rows(out, 1, firstDateStyle);
    // Row 1 holds the column names as text, so reading the sheet back makes them the field names.
    rows.BeginRow();
    for (int i = 0; i < columns.size(); ++i)
        rows.Text(i, columns[i]);
    rows.EndRow();
    fill(columns, rows);
    out.writeEndElement();
    out.writeEndElement();
    out.writeEndDocument();
}

// Everything a sheet needs read once: shared strings, date styles, the 1904 date system.
TXlsxReadContext ReadContext(TPackageReader& package, const TWorkbookParts& parts, const QString& fileName)
{
    TXlsxReadContext context;
    context.SharedStrings = ReadSharedStrings(package, parts, fileName);
    // Raises when the workbook names a style part the package lacks.
    context.DateStyles = ReadDateStyles(package, parts, fileName);
    context.Date1904 = parts.Date1904;
    return context;
}

// Streams the rows of a sheet's part; a part the workbook names but lacks is an error.
void ReadSheetRows(TPackageReader& package, const TSheetPart& sheet, const TXlsxReadContext& context,
                   const QString& fileName, const std::function<void(int row, const TSheetCells& cells)>& rowDone)
{
    auto device = package.Open(sheet.Path);
    // Also reached when a sheet's Path is empty because no relationship named it.
    if (!device)
        RaiseInvalidWorkbook(fileName, QStringLiteral("no part ") + sheet.Path);
    ReadXlsxRows(device.get(), context, fileName, rowDone);
}

// Reads every sheet of a workbook as an import would, keeping no row: what the reader refuses
// gets no sheet added (the result would not read either).
void CheckSheetsRead(TPackageReader& package, const TWorkbookParts& parts, const TXlsxReadContext& context,
                     const QString& fileName)
{
    for (const TSheetPart& sheet : parts.Sheets) {
        // A counting table: rows are typed and counted but not kept, so a large sheet costs little
        // memory.
        TSheetTable table(false);
        ReadSheetRows(package, sheet, context, fileName,
                      [&table](int row, const TSheetCells& cells) { table.AddRow(row, cells); });
        // The same size limit that an import applies.
        table.CheckSize(fileName, sheet.Name);
    }
}

// The first row's texts and the last row's number of an existing sheet.
void ScanSheet(TPackageReader& package, const TXlsxReadContext& context, const TSheetPart& sheet,
               const QString& fileName, QStringList& columns, int& lastRow)
{
    lastRow = 0;
    ReadSheetRows(package, sheet, context, fileName, [&](int row, const TSheetCells& cells) {
        // Only the first row element in the part gives names, whether or not it holds values.
        if (lastRow == 0)
            for (const auto& [column, value] : cells) {
                while (columns.size() <= column)
                    columns << QString();
                // Names are taken with toString; a date value, held as TSheetDate, gives no text
                // here.
                columns[column] = value.toString();
            }
        // With data up to row 40, new rows start at 41. A sheet with no row element keeps 0 and is
        // written anew.
        lastRow = std::max(lastRow, row);
    });
}

// The workbook's new file, written unbuffered: it keeps the reason of its first failed write,
// which a later seek of the package writer would clear from the device.
class TWorkbookFile : public QSaveFile {
public:
    using QSaveFile::QSaveFile;
    QString WriteError() const { return writeError_; }

protected:
    qint64 writeData(const char* data, qint64 length) override
    {
        qint64 written = QSaveFile::writeData(data, length);
        // A write that took only part of the data is tried once more for the rest, so that a
        // failure sets the device's error.
        if (written >= 0 && written < length) {
            // A short write says nothing of why: writing the rest does.
            const qint64 rest = QSaveFile::writeData(data + written, length - written);
            written += std::max<qint64>(rest, 0);
        }
        // Only the first failure's reason is kept; later writes, or a seek, cannot replace it.
        if (written != length && writeError_.isEmpty() && error() != QFileDevice::NoError)
            writeError_ = errorString();
        return written;
    }

private:
    QString writeError_;
};

// Writes the package into the workbook's file; a failure names the workbook and the system's
// reason (the file's error), or the package's error code where the file has none.
class TZipPackageWriter {
public:
    TZipPackageWriter(TWorkbookFile* device, const QString& fileName)
        : device_(device), fileName_(fileName), zip_(device)
    {
        // The save file must stay open after the package is closed, because commit() is what
        // finishes it.
        zip_.setAutoClose(false);
        if (!zip_.open(QuaZip::mdCreate))
            Fail(zip_.getZipError(), QString());
    }
    std::unique_ptr<QuaZipFile> Create(const QString& name)
    {
        auto file = std::make_unique<QuaZipFile>(&zip_);
        if (!file->open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
            Fail(file->getZipError(), name);
        return file;
    }
    void CloseEntry(QuaZipFile& file, const QString& name)
    {
        // Read before close(), because the error left by the last write could otherwise be
        // replaced by the result of closing.
        const int writeError = file.getZipError();
        file.close();
        if (writeError != 0 || file.getZipError() != 0)
            Fail(writeError != 0 ? writeError : file.getZipError(), name);
    }
    void Close()
    {
        zip_.close();
        if (zip_.getZipError() != 0)
            Fail(zip_.getZipError(), QString());
    }

private:
    [[noreturn]] void Fail(int zipError, const QString& entry) const
    {
        // Order of preference: the reason of the first failed write, then the device's current
        // error, then the package's error code.
        QString reason = !device_->WriteError().isEmpty()           ? device_->WriteError()
                         : device_->error() != QFileDevice::NoError ? device_->errorString()
                                                                    : QStringLiteral("package error %1").arg(zipError);
        if (!entry.isEmpty())
            reason = entry + QStringLiteral(": ") + reason;
        // An entry's name, when there is one, prefixes the reason.
        throw EFCreateError(VtExportMessages::WORKBOOK_NOT_WRITTEN()(fileName_, reason));
    }

    TWorkbookFile* device_;
    QString fileName_;
    QuaZip zip_;
};

// Whether a number cell, which holds 15 significant digits, gives an exact decimal text back
// unchanged: its digits from the first to the last that is not zero are 15 at most.
bool FitsNumberCell(QStringView text)
{
    int digits = 0;
    int zeros = 0;  // zeros since the last other digit
    for (const QChar c : text) {
        if (!c.isDigit())
            continue;
        if (c == u'0') {
            // Leading zeros are never counted; zeros after a digit wait until another nonzero
            // digit proves them significant.
            zeros += digits > 0 ? 1 : 0;
            continue;
        }
        // "123000000000000000000" counts 3 digits and fits. "1.000000000000000001" counts 19 and
        // does not, so it is written as text.
        digits += zeros + 1;
        zeros = 0;
    }
    return digits <= 15;
}

// Carriage returns go out as character references: a reader of the sheet takes a bare one, or one
// before a line feed, for a line feed alone.
void WriteKeepingCarriageReturns(QXmlStreamWriter& xml, const QString& text)
{
    qsizetype from = 0;
    for (qsizetype cr = text.indexOf(u'\r'); cr >= 0; cr = text.indexOf(u'\r', from)) {
        // "a\r\nb" is written as "a", then &#13;, then "\nb".
        xml.writeCharacters(text.mid(from, cr - from));
        xml.writeEntityReference(QStringLiteral("#13"));
        from = cr + 1;
    }
    xml.writeCharacters(text.mid(from));
}

QString UnusedName(const QStringList& used, const QString& pattern)
{
    // Counts up from 1: with rId1 and rId2 in use, "rId%1" gives "rId3". Names are compared
    // without case.
    for (int n = 1;; ++n) {
        const QString name = pattern.arg(n);
        if (!used.contains(name, Qt::CaseInsensitive))
            return name;
    }
}

}  // namespace

// ---- TSheetRowWriter --------------------------------------------------------------------------

TSheetRowWriter::TSheetRowWriter(QXmlStreamWriter& xml, int nextRow, int firstDateStyle)
    : xml_(xml), row_(nextRow), firstDateStyle_(firstDateStyle)
{}

const QString& TSheetRowWriter::ColumnName(int column)
{
    // Column letters are built once and cached, then reused for every row.
    while (columnNames_.size() <= column)
        columnNames_ << ColumnLetters(int(columnNames_.size()));
    return columnNames_[column];
}

void TSheetRowWriter::BeginRow()
{
    // Kept as text so that each cell's reference is built from it without formatting the number
    // again.
    rowText_ = QString::number(row_);
    xml_.writeStartElement(QStringLiteral("row"));
    xml_.writeAttribute(QStringLiteral("r"), rowText_);
}

void TSheetRowWriter::EndRow()
{
    xml_.writeEndElement();
    // The next BeginRow takes the following number, so rows are numbered on from nextRow in the
    // order they are written.
    ++row_;
}

void TSheetRowWriter::StartCell(int column)
{
    // Left open, so the caller can add t or s attributes and the value before closing it.
    xml_.writeStartElement(QStringLiteral("c"));
    xml_.writeAttribute(QStringLiteral("r"), ColumnName(column) + rowText_);
}

void TSheetRowWriter::Number(int column, double value)
{
    StartCell(column);
    // Shortest round-trip form: 0.1 is written "0.1" and 1e21 as "1e+21".
    xml_.writeTextElement(QStringLiteral("v"), QString::number(value, 'g', QLocale::FloatingPointShortest));
    xml_.writeEndElement();
}

void TSheetRowWriter::NumberText(int column, const QString& text)
{
    // A decimal with more than 15 significant digits would be rounded by a number cell, so it is
    // kept whole as text.
    if (!FitsNumberCell(text)) {
        Text(column, text);
        return;
    }
    StartCell(column);
    xml_.writeTextElement(QStringLiteral("v"), text);
    xml_.writeEndElement();
}

void TSheetRowWriter::Boolean(int column, bool value)
{
    StartCell(column);
    xml_.writeAttribute(QStringLiteral("t"), QStringLiteral("b"));
    xml_.writeTextElement(QStringLiteral("v"), value ? QStringLiteral("1") : QStringLiteral("0"));
    xml_.writeEndElement();
}

void TSheetRowWriter::Date(int column, double value, TSheetDateKind kind)
{
    double serial = 0;
    const bool hasSerial = DateTimeToSerial(value, kind, serial);
    StartCell(column);
    // A date with no serial is written as a typed date cell holding ISO text.
    if (!hasSerial)
        xml_.writeAttribute(QStringLiteral("t"), QStringLiteral("d"));
    // The style is chosen even for ISO text, so the cell still shows as a date, a time or both.
    xml_.writeAttribute(QStringLiteral("s"), QString::number(firstDateStyle_ + int(kind)));
    // For example, 45000.5 of kind DateTime is written as serial 45000.5; 1.5 of kind Date has no
    // serial and goes out as ISO text.
    xml_.writeTextElement(QStringLiteral("v"), hasSerial ? QString::number(serial, 'g', QLocale::FloatingPointShortest)
                                                         : IsoDateTimeText(value, kind, u'T'));
    xml_.writeEndElement();
}

void TSheetRowWriter::Text(int column, const QString& text)
{
    // Checked with CheckXmlChars against the cell's name before the cell is started.
    CheckXmlChars(text, ColumnName(column) + rowText_);
    StartCell(column);
    xml_.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
    xml_.writeStartElement(QStringLiteral("is"));
    xml_.writeStartElement(QStringLiteral("t"));
    if (text != text.trimmed())
        xml_.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    WriteKeepingCarriageReturns(xml_, text);
    xml_.writeEndElement();
    xml_.writeEndElement();
    xml_.writeEndElement();
}

// ---- public routines --------------------------------------------------------------------------

QString& XlsReaderProgram()
{
    // Built once, at first use, from the folder of the running program. Callers can replace the
    // returned string.
    static QString program =
        QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/corvix_xls_reader");
    return program;
}

bool IsValidSheetName(const QString& name)
{
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    // From 1 to 31 characters, with none of the seven characters in forbidden.
    return !name.isEmpty() && name.size() <= 31 &&
           std::none_of(name.begin(), name.end(), [](QChar c) { return forbidden.contains(c); });
}

void WriteWorkbookSheet(const QString& fileName, const QString& source, bool asTemplate, const QString& sheetName,
                        const QStringList& newColumns, const TSheetFill& fill)
{
    std::unique_ptr<TPackageReader> package;
    if (source.isEmpty())
        package = NewWorkbookPackage();
    else
        package = std::make_unique<TZipPackageReader>(source);
    // Messages about the source name the output file when there is no source.
    const QString sourceName = source.isEmpty() ? fileName : source;
    const TWorkbookParts parts = ReadParts(*package, sourceName);
    CheckStylePart(*package, parts, sourceName);
    TXlsxReadContext context;
    if (!source.isEmpty()) {
        context = ReadContext(*package, parts, sourceName);
        // Every sheet of the source must read as an import would, before anything is written.
        CheckSheetsRead(*package, parts, context, sourceName);
    }

    TWorkbookEdit edit;
    edit.SheetName = sheetName;
    edit.AsTemplate = asTemplate;
    // Found without case. An existing sheet of that name receives the rows; otherwise a new sheet
    // is added.
    edit.Existing = parts.FindSheet(sheetName);
    edit.AddStyles = parts.Styles.isEmpty();
    // The built-in styles give 1. A source's own styles give their cellXfs count, where the added
    // date styles begin.
    edit.FirstDateStyle = edit.AddStyles ? 1 : CountCellXfs(package->Read(parts.Styles));
    QStringList columns = newColumns;
    int lastRow = 0;
    // A new part takes a name that neither an entry nor a relationship (even to a missing part) has.
    QStringList usedPaths = package->Names() + parts.Targets;
    QStringList usedRelIds = parts.RelIds;
    if (edit.Existing) {
        // An existing sheet keeps its own header: newColumns are used only if the sheet turns out
        // to have no rows.
        columns.clear();
        ScanSheet(*package, context, *edit.Existing, source, columns, lastRow);
    } else {
        // With "xl/worksheets/sheet1.xml" taken, the new sheet becomes "xl/worksheets/sheet2.xml".
        edit.Added.Path = UnusedName(usedPaths, PartFolder(parts.Workbook) + QStringLiteral("worksheets/sheet%1.xml"));
        edit.Added.RelId = UnusedName(usedRelIds, QStringLiteral("rId%1"));
        usedPaths << edit.Added.Path;
        usedRelIds << edit.Added.RelId;
        int maxId = 0;
        for (const TSheetPart& sheet : parts.Sheets)
            maxId = std::max(maxId, sheet.SheetId);
        // One more than the largest sheetId, so it stays unique even when ids have gaps.
        edit.Added.SheetId = maxId + 1;
    }
    if (edit.AddStyles) {
        // Ours replaces an entry of that name that no relationship lists (readers look for it by
        // name), unless a relationship does target it.
        const QString styles = PartFolder(parts.Workbook) + QStringLiteral("styles.xml");
        edit.StylesPath = parts.Targets.contains(styles, Qt::CaseInsensitive)
                              ? UnusedName(usedPaths, PartFolder(parts.Workbook) + QStringLiteral("styles%1.xml"))
                              : styles;
        edit.StylesRelId = UnusedName(usedRelIds, QStringLiteral("rId%1"));
    }

    // Nothing replaces fileName until commit(). A save file destroyed by an exception before then
    // leaves any earlier file as it was.
    TWorkbookFile target(ToNativePath(fileName));
    if (!target.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, target.errorString()));
    TZipPackageWriter zip(&target, fileName);
    for (const QString& name : package->Names()) {
        // Folder entries are left out, and so is an unlisted styles part, which the part added at
        // the end replaces.
        if (name.endsWith(u'/') || (edit.AddStyles && SameTextNoCase(name, edit.StylesPath)))
            continue;  // folder entries, and an unlisted style part that ours replaces
        TTokenEdit partEdit;
        // The parts to rewrite are chosen by name. Any other entry is copied byte for byte.
        if (name == ContentTypesPart)
            partEdit = ContentTypesEdit(edit, parts);
        else if (SameTextNoCase(name, parts.WorkbookRels))
            partEdit = WorkbookRelsEdit(edit, parts);
        else if (SameTextNoCase(name, parts.Workbook))
            partEdit = WorkbookEdit(edit);
        else if (SameTextNoCase(name, parts.Styles))
            partEdit = StylesEdit();
        else if (edit.Existing && SameTextNoCase(name, edit.Existing->Path))
            partEdit = lastRow == 0 ? TTokenEdit() : FillSheetEdit(fill, columns, lastRow + 1, edit.FirstDateStyle);
        auto in = package->Open(name);
        if (!in)  // listed, yet it cannot be opened (a name too long for the package reader)
            RaiseInvalidWorkbook(sourceName, QStringLiteral("cannot read ") + name);
        auto out = zip.Create(name);
        if (edit.Existing && lastRow == 0 && SameTextNoCase(name, edit.Existing->Path))
            WriteNewSheet(out.get(), newColumns, fill, edit.FirstDateStyle);  // an empty sheet gets ours
        else if (partEdit)
            RewritePart(in.get(), out.get(), fileName, partEdit);
        else
            out->write(in->readAll());
        zip.CloseEntry(*out, name);
    }
    // The new sheet is added after every copied entry.
    if (!edit.Existing) {
        auto out = zip.Create(edit.Added.Path);
        WriteNewSheet(out.get(), columns, fill, edit.FirstDateStyle);
        zip.CloseEntry(*out, edit.Added.Path);
    }
    if (edit.AddStyles) {
        const QString& name = edit.StylesPath;
        // The added styles are the built-in ones, with the date styles appended as for any other
        // styles part.
        auto builtIn = NewWorkbookPackage();
        auto in = builtIn->Open(QStringLiteral("xl/styles.xml"));
        auto out = zip.Create(name);
        RewritePart(in.get(), out.get(), fileName, StylesEdit());
        zip.CloseEntry(*out, name);
    }
    // The package must be closed before commit, so that its final records are in the file.
    zip.Close();
    if (!target.commit())
        throw EFCreateError(VtExportMessages::WORKBOOK_NOT_WRITTEN()(fileName, target.errorString()));
}

QStringList WorkbookSheetNames(const QString& fileName)
{
    // An .xls file asks the reader process for its names; anything else is read as a package.
    if (IsXlsFile(fileName))
        return TXlsReader(fileName).SheetNames();
    TZipPackageReader package(fileName);
    QStringList names;
    // Names are given in the order the workbook lists its sheets.
    for (const TSheetPart& sheet : ReadParts(package, fileName).Sheets)
        names << sheet.Name;
    return names;
}

QString TSheetOrigin::CellName(int record, int field) const
{
    // Rows {2, ...} and Columns {0, 3} make record 0, field 1 the cell "D2".
    return ColumnLetters(Columns.at(field)) + QString::number(Rows.at(record));
}

QString SheetNumberText(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<TBcd>())
        return value.value<TBcd>().ToString();
    // Plain decimals when the TBcd holds them in 32 digits: 0.1 gives "0.1".
    const QString plain = QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    TBcd exact;
    // 6.62607015e-34 needs a scale of 42 digits in plain form, so it is written in the 'g' form
    // instead.
    return TBcd::TryParse(plain, exact) && exact.IntegerDigits() + exact.Scale() <= kMaxExactDigits
               ? plain
               : QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
}

QString SheetDateText(double value)
{
    // A whole number shows the date alone; a value with a fraction shows the date, a space and the
    // time.
    return IsoDateTimeText(value, value == std::trunc(value) ? TSheetDateKind::Date : TSheetDateKind::DateTime, u' ');
}

bool ParseSheetDateTime(QStringView text, double& value)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(?:(\d{4})-(\d{2})-(\d{2}))?(?:(?:^|[T ])(\d{2}):(\d{2})(?::(\d{2})(?:\.(\d+))?)?)?(?:Z|[+-]\d{2}(?::?\d{2})?)?$)"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed().toString());
    // The pattern also matches an empty text, which has neither a date nor a time and is refused
    // here.
    if (!match.hasMatch() || (!match.hasCaptured(1) && !match.hasCaptured(4)))
        return false;
    auto number = [&match](int group) { return match.capturedView(group).toInt(); };
    TDateTime date = 0;
    TDateTime time = 0;
    if (match.hasCaptured(1) && !TryEncodeDate(number(1), number(2), number(3), date))
        return false;
    // Milliseconds, rounded from the digits of the fraction (a time of day ends at 23:59:59.999).
    const int msecs =
        match.hasCaptured(7)
            ? std::min(999, int(std::lround(QStringLiteral("0.%1").arg(match.capturedView(7)).toDouble() * 1000)))
            : 0;
    if (match.hasCaptured(4) && !TryEncodeTime(number(4), number(5), number(6), msecs, time))
        return false;
    // For a negative date the time is subtracted: date -3 with time 0.25 gives -3.25, so the time
    // is the size of the fraction.
    value = date >= 0 ? date + time : date - time;
    return true;
}

void LoadSheetIntoDataSet(const QString& fileName, const QString& sheetName, TClientDataSet* dataSet,
                          TSheetOrigin* origin)
{
    // "Sheet1$" also matches "Sheet1": a trailing "$" is dropped from the name asked for.
    auto matches = [&sheetName](const QString& name) {
        return SameTextNoCase(name, sheetName) ||
               (sheetName.endsWith(u'$') && SameTextNoCase(name, sheetName.chopped(1)));
    };
    TSheetTable table;
    if (IsXlsFile(fileName)) {
        TXlsReader xls(fileName);
        const QStringList names = xls.SheetNames();
        const auto found = std::find_if(names.begin(), names.end(), matches);
        if (found == names.end())
            RaiseSheetNotFound(sheetName, fileName);
        // The .xls reader selects the sheet by its position in the name list.
        xls.ReadSheet(int(found - names.begin()), table);
    } else {
        TZipPackageReader package(fileName);
        const TWorkbookParts parts = ReadParts(package, fileName);
        const auto found = std::find_if(parts.Sheets.begin(), parts.Sheets.end(),
                                        [&](const TSheetPart& sheet) { return matches(sheet.Name); });
        if (found == parts.Sheets.end())
            RaiseSheetNotFound(sheetName, fileName);
        // The context is read only after the sheet is found, so an unknown sheet is refused
        // without reading the shared strings or styles.
        ReadSheetRows(package, *found, ReadContext(package, parts, fileName), fileName,
                      [&table](int row, const TSheetCells& cells) { table.AddRow(row, cells); });
    }
    // Packet checks the size again and builds the fields, records and origin that the dataset
    // loads.
    dataSet->LoadPacket(table.Packet(fileName, sheetName, origin));
}

}  // namespace corvix
