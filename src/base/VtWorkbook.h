#pragma once

// Our own workbook layer. .xlsx packages are written and read as streams of XML inside the zip
// package, never held as one document tree; .xls sheets are read by a child process (below).
// Writing puts the whole new package in place of the target at the end.

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <vector>

class QXmlStreamWriter;

namespace corvix {

class TClientDataSet;

// 1 to 31 characters, none of []:*?/\.
bool IsValidSheetName(const QString& name);

enum class TSheetDateKind { Date, Time, DateTime };

// Writes the cells of new rows; a column without a call stays empty.
class TSheetRowWriter {
public:
    TSheetRowWriter(QXmlStreamWriter& xml, int nextRow, int firstDateStyle);

    void BeginRow();
    void Number(int column, double value);
    // A number given by its exact decimal text ("-12.5", "9223372036854775807"): an integer or a
    // fixed-point value written digit for digit, with no double in between. A value of more than
    // 15 significant digits, which a number cell cannot hold, is written as its text.
    void NumberText(int column, const QString& text);
    void Boolean(int column, bool value);
    // A date-time value (days since 1899-12-30) as a serial number with a date style; a date
    // before 1900, which has no serial number, as an ISO 8601 date cell with the same style.
    void Date(int column, double value, TSheetDateKind kind);
    // Raises EConvertError for a character XML cannot hold. Carriage returns are kept.
    void Text(int column, const QString& text);
    void EndRow();
    int NextRow() const { return row_; }

private:
    void StartCell(int column);
    const QString& ColumnName(int column);

    QXmlStreamWriter& xml_;
    int row_;
    int firstDateStyle_;
    QString rowText_;
    QVector<QString> columnNames_;
};

// Fills a sheet: columns are the names of its first row.
using TSheetFill = std::function<void(const QStringList& columns, TSheetRowWriter& rows)>;

// Writes the workbook fileName whole and puts it in place of the file at the end. source is the
// workbook copied (a template, or the target itself), empty for a new one. A sheet of that
// name (letters compared without case) keeps its rows and gets the new ones below them;
// otherwise a new sheet is added whose first row holds newColumns. asTemplate gives the package
// a template's content type, else a workbook's.
void WriteWorkbookSheet(const QString& fileName, const QString& source, bool asTemplate, const QString& sheetName,
                        const QStringList& newColumns, const TSheetFill& fill);

// The program that reads .xls sheets for us in a process of its own: corvix_xls_reader in the
// folder of the running program. A file it fails on, crashes on or takes over two minutes with is
// "not a readable .xls file".
QString& XlsReaderProgram();

// The sheet names of an .xlsx or .xls workbook.
QStringList WorkbookSheetNames(const QString& fileName);

// Where the records and fields of a sheet's dataset stand in the sheet.
struct TSheetOrigin {
    std::vector<int> Rows;     // the sheet row of each record, from 1
    std::vector<int> Columns;  // the sheet column of each field, from 0
    // "B7": the cell of a record and a field (both from 0).
    QString CellName(int record, int field) const;
};

// Reads a sheet into the client dataset: the first row names the columns, the cells give the
// field types (numbers as floats, or as exact decimals where a double cannot give the cell's
// number back, Booleans, dates as date-times, texts as wide strings, or wide memos past 255
// characters; a column of mixed kinds as text, its numbers and dates in the forms below). A sheet
// name may end in "$". origin, when given, gets the cell of each record and field.
void LoadSheetIntoDataSet(const QString& fileName, const QString& sheetName, TClientDataSet* dataSet,
                          TSheetOrigin* origin = nullptr);

// The texts of a mixed column, the same under every format setting: a number as a plain decimal
// ("-0.0001") where an exact value holds it, else in its shortest exponent form; a date as
// "yyyy-mm-dd", a date-time as "yyyy-mm-dd hh:nn:ss" with ".zzz" when it has milliseconds.
QString SheetNumberText(const QVariant& value);
QString SheetDateText(double value);
// An ISO 8601 date, date-time or time of day ("1850-03-04T12:00:00.250", with "T" or a blank
// between date and time; a time zone, which sheet dates do not keep, is ignored) as a date-time
// value; false for any other text.
bool ParseSheetDateTime(QStringView text, double& value);

}  // namespace corvix
