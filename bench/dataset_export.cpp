// 100,000 records of 10 fields exported to CSV and to .xlsx, and the .xlsx imported into a
// client dataset, each beside a bare floor in the same run: the same dataset walked and the same
// bytes written through QFile; the same cells written through QuaZip and QXmlStreamWriter; the
// sheet walked with QXmlStreamReader into the same records. Prints the times, the ratios and
// each step's peak resident memory.

#include "BenchRatio.h"
#include "DateTime.h"
#include "Formats.h"
#include "VtDB.h"
#include "VtExcel.h"
#include "VtFields.h"
#include "VtWorkbook.h"
#include "db/DataPacket.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <cstdio>
#include <functional>
#include <memory>

using namespace corvix;

namespace {

// With 10 fields this gives a million cells for each export and import.
constexpr int kRows = 100000;

const QList<std::pair<const char*, TFieldType>> kFields = {
    {"ID", ftInteger}, {"NAME", ftString},    {"CITY", ftString}, {"AMOUNT", ftFloat}, {"PRICE", ftCurrency},
    {"DAY", ftDate},   {"STAMP", ftDateTime}, {"OK", ftBoolean},  {"QTY", ftSmallint}, {"CODE", ftString}};

// With withRows false it gives the same ten fields and no records; the import uses that as its
// empty target. For i = 100 a record has CITY "City 3", PRICE 100.5, DAY 17 May 2000 and QTY 100.
// QTY is i % 30000, so it never goes past 29999 and stays in smallint range.
std::unique_ptr<TVtClientDataSet> MakeData(bool withRows)
{
    TDataPacket packet;
    for (const auto& [name, type] : kFields) {
        TPacketField field;
        field.Name = QString::fromLatin1(name);
        field.DataType = type;
        field.Size = type == ftString ? 30 : 0;
        packet.Fields << field;
    }
    for (int i = 0; withRows && i < kRows; ++i) {
        TPacketRow row;
        row.Values = {i,
                      QStringLiteral("Customer %1").arg(i),
                      QStringLiteral("City %1").arg(i % 97),
                      i * 1.25,
                      QVariant::fromValue(Currency::FromDouble(i % 1000 + 0.5)),
                      EncodeDate(2000 + i % 20, 1 + i % 12, 1 + i % 28),
                      EncodeDateTime(2020, 1 + i % 12, 1 + i % 28, i % 24, i % 60, 0, 0),
                      i % 2 == 0,
                      i % 30000,
                      QStringLiteral("C%1").arg(i % 5000)};
        packet.Rows.push_back(std::move(row));
    }
    auto data = std::make_unique<TVtClientDataSet>();
    data->LoadPacket(packet);
    return data;
}

// Peak resident memory since the last reset, in MB.
void ResetPeak()
{
    // On Linux, writing "5" to clear_refs resets the process's peak resident size (VmHWM) to its
    // current size. When the file cannot be opened, nothing is reset.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Reads the VmHWM line, which is in kB: "VmHWM:  204800 kB" gives 204800 / 1024 = 200 MB. If the
// file cannot be read or the line is missing, it gives 0.
double PeakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

// A measured piece of work whose peak memory is kept too: the peak is reset before each measure
// and read after it.
struct TPeaked {
    // The highest peak over all measures of one side, not the last one.
    double PeakMb = 0;
    // The preparation runs first and the peak is reset after it. Memory the preparation leaves
    // resident is still counted as the starting level, but its own transient peak is not. Both
    // functions are copied into the returned lambdas.
    benchratio::Work Measured(const std::function<void()>& work, const std::function<void()>& prepare = {})
    {
        return {[this, work] {
                    work();
                    PeakMb = std::max(PeakMb, PeakMegabytes());
                },
                [prepare] {
                    if (prepare)
                        prepare();
                    ResetPeak();
                }};
    }
};

// Path and floor each get their own TPeaked, so their peaks are kept and printed apart. Only the
// path takes a preparation step.
void Report(const char* name, const std::function<void()>& path, const std::function<void()>& floor, const char* aim,
            const std::function<void()>& preparePath = {})
{
    TPeaked pathPeak;
    TPeaked floorPeak;
    const benchratio::Pair pair = benchratio::Compare(pathPeak.Measured(path, preparePath), floorPeak.Measured(floor));
    benchratio::Report(name, pair, aim, 1e3, "ms");
    // An empty name padded to 36 columns puts the peak figures under the report line above it.
    std::printf("%-36s peak %6.1f MB (floor %6.1f MB)\n", "", pathPeak.PeakMb, floorPeak.PeakMb);
}

// The floor of the CSV export: the dataset walked, each field's display text quoted, the bytes
// written through QFile.
void CsvFloor(TDataSet& data, const QString& fileName)
{
    QFile file(fileName);
    file.open(QIODevice::WriteOnly);
    QString line;
    for (data.First(); !data.Eof(); data.Next()) {
        line.clear();
        for (TField* field : data.Fields()) {
            // Fields are separated by ';' and each is wrapped in double quotes, with display text
            // used as it is. The line is written as Latin-1 bytes: "0";"Customer 0";...
            if (!line.isEmpty())
                line += u';';
            line += u'"' + field->DisplayText() + u'"';
        }
        line += QStringLiteral("\r\n");
        file.write(line.toLatin1());
    }
}

// The floor of the workbook export: the same cells through QuaZip and QXmlStreamWriter.
void XlsxFloor(TDataSet& data, const QString& fileName)
{
    // The archive holds only the one worksheet entry; it has no other workbook parts.
    QuaZip zip(fileName);
    zip.open(QuaZip::mdCreate);
    QuaZipFile sheet(&zip);
    sheet.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("xl/worksheets/sheet1.xml")));
    QXmlStreamWriter xml(&sheet);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("worksheet"));
    xml.writeStartElement(QStringLiteral("sheetData"));
    int row = 1;
    for (data.First(); !data.Eof(); data.Next(), ++row) {
        const QString rowText = QString::number(row);
        xml.writeStartElement(QStringLiteral("row"));
        xml.writeAttribute(QStringLiteral("r"), rowText);
        int column = 0;
        for (TField* field : data.Fields()) {
            xml.writeStartElement(QStringLiteral("c"));
            // Cell references are a letter from 'A' plus the 1-based row number. The ten fields
            // give columns A to J, so the fourth field of row 5 is "D5".
            xml.writeAttribute(QStringLiteral("r"), QChar(u'A' + column++) + rowText);
            // Strings are written as inline strings and booleans as "b" cells with 1 or 0. Every
            // other type, dates included, goes through AsFloat with 17 significant digits.
            if (IsStringType(field->DataType())) {
                xml.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
                xml.writeStartElement(QStringLiteral("is"));
                xml.writeTextElement(QStringLiteral("t"), field->AsString());
                xml.writeEndElement();
            } else if (field->DataType() == ftBoolean) {
                xml.writeAttribute(QStringLiteral("t"), QStringLiteral("b"));
                xml.writeTextElement(QStringLiteral("v"),
                                     field->AsBoolean() ? QStringLiteral("1") : QStringLiteral("0"));
            } else {
                xml.writeTextElement(QStringLiteral("v"), QString::number(field->AsFloat(), 'g', 17));
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndDocument();
    sheet.close();
    zip.close();
}

// The floor of the import: the sheet walked with QXmlStreamReader into records of values.
std::size_t ImportFloor(const QString& fileName)
{
    QuaZip zip(fileName);
    zip.open(QuaZip::mdUnzip);
    zip.setCurrentFile(QStringLiteral("xl/worksheets/sheet1.xml"));
    QuaZipFile sheet(&zip);
    sheet.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&sheet);
    std::vector<QVector<QVariant>> records;
    QVector<QVariant> record;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        // Each "v" element adds a number and each "t" element adds text. The end of a "row" pushes
        // the record and std::exchange empties it for the next row, so the count returned is the
        // number of rows.
        if (token == QXmlStreamReader::StartElement && xml.name() == u"v")
            record << xml.readElementText().toDouble();
        else if (token == QXmlStreamReader::StartElement && xml.name() == u"t")
            record << xml.readElementText();
        else if (token == QXmlStreamReader::EndElement && xml.name() == u"row")
            records.push_back(std::exchange(record, {}));
    }
    return records.size();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    RegisterVtFieldClasses();
    // Holds the invariant format settings for all of main, so both the path and the floors format
    // numbers and dates the same way.
    TScopedFormatSettings format(InvariantFormatSettings());
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("out.csv"));
    const QString xlsx = dir.filePath(QStringLiteral("out.xlsx"));
    auto data = MakeData(true);
    // Line buffering makes each report appear as soon as it is printed, even when stdout is not a
    // terminal.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("%d records of %d fields\n", kRows, int(kFields.size()));

    Report(
        "CSV export",
        [&] {
            TVtDatasetToCSV exporter;
            exporter.SetDataset(data.get());
            exporter.ExportFile(csv, nullptr);
        },
        [&] { CsvFloor(*data, dir.filePath(QStringLiteral("floor.csv"))); }, "2x");
    Report(
        ".xlsx export",
        [&] {
            TVtDatasetToExcel exporter;
            exporter.SetDataset(data.get());
            exporter.ExportFile(xlsx, nullptr);
        },
        [&] { XlsxFloor(*data, dir.filePath(QStringLiteral("floor.xlsx"))); }, "2x");
    std::size_t floorRecords = 0;
    // Shared by both import reports; floorRecords keeps the count from the last floor run.
    const auto importFloor = [&] { floorRecords = ImportFloor(xlsx); };
    Report(
        ".xlsx sheet into a client dataset",
        [&] {
            TClientDataSet sheet;
            // The sheet is looked up under the name "Foglio1".
            LoadSheetIntoDataSet(xlsx, QStringLiteral("Foglio1"), &sheet);
        },
        importFloor, "3x");
    std::unique_ptr<TVtClientDataSet> dest;
    // The preparation makes a fresh empty dataset before each measure, outside the timed work.
    // Each import therefore starts from no records, and dest ends up holding the last import.
    Report(
        ".xlsx import (field by field)",
        [&] {
            TVtDataSetFromExcel importer;
            importer.SetDataset(dest.get());
            importer.ImportFile(xlsx, nullptr);
        },
        importFloor, "3x", [&] { dest = MakeData(false); });
    std::printf("records: floor %zu, imported %d\n", floorRecords, dest->RecordCount());
    return 0;
}
