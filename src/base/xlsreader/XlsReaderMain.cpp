// Reads an .xls workbook for the program that starts it and writes what it found to its output:
//   corvix_xls_reader <file>           the sheet names
//   corvix_xls_reader <file> <index>   the sheet names, then the cells of that sheet
// The output is a QDataStream (Qt 6.0): the tag "CXLS", the name count and names, then, for a
// sheet, its row count (quint32), its column count (quint16) and per row the cell count and per
// cell the column (quint16), the kind (0 number as double, 1 text, 2 date, 3 time, 4 date and
// time: the library's text) and the value.
// Any failure of the library ends the process with exit code 2 and nothing more is written.

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QString>
#include <QStringList>

#include <freexl.h>

#include <cstdio>
#include <cstdlib>

namespace {

int Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
        return Fail("usage: corvix_xls_reader <file> [<sheet index>]");
    const void* handle = nullptr;
    if (freexl_open(argv[1], &handle) != FREEXL_OK)
        return Fail("not a readable .xls file");
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return Fail("no sheet list");
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    QStringList names;
    for (unsigned short i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle, i, &name) != FREEXL_OK || !name)
            return Fail("unreadable sheet name");
        names << QString::fromUtf8(name);
    }
    out << QByteArray("CXLS") << quint32(names.size());
    for (const QString& name : names)
        out << name;
    if (argc == 3) {
        bool ok = false;
        const uint index = QByteArray(argv[2]).toUInt(&ok);
        if (!ok || index >= count)
            return Fail("no such sheet");
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(index)) != FREEXL_OK ||
            freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
            return Fail("unreadable sheet");
        out << quint32(rows) << quint16(columns);
        for (unsigned int row = 0; row < rows; ++row) {
            QByteArray cells;
            QDataStream cellOut(&cells, QIODevice::WriteOnly);
            cellOut.setVersion(QDataStream::Qt_6_0);
            quint32 cellCount = 0;
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(handle, row, column, &cell) != FREEXL_OK)
                    continue;
                switch (cell.type) {
                case FREEXL_CELL_INT: cellOut << quint16(column) << quint8(0) << double(cell.value.int_value); break;
                case FREEXL_CELL_DOUBLE: cellOut << quint16(column) << quint8(0) << cell.value.double_value; break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    cellOut << quint16(column) << quint8(1) << QString::fromUtf8(cell.value.text_value);
                    break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_TIME:
                case FREEXL_CELL_DATETIME: {
                    const quint8 kind = cell.type == FREEXL_CELL_DATE ? 2 : cell.type == FREEXL_CELL_TIME ? 3 : 4;
                    cellOut << quint16(column) << kind << QString::fromUtf8(cell.value.text_value);
                    break;
                }
                default: continue;
                }
                ++cellCount;
            }
            out << cellCount;
            out.writeRawData(cells.constData(), int(cells.size()));
        }
    }
    freexl_close(handle);
    QFile output;
    if (!output.open(stdout, QIODevice::WriteOnly) || output.write(bytes) != bytes.size() || !output.flush())
        return Fail("cannot write the output");
    return 0;
}
