/*
 * Maps a field type enumerator to its descriptive name by indexing a fixed table of names stored
 * in enumerator order.
 */
#include "FieldTypeNames.h"

#include <array>

namespace corvix {

namespace {

// Holds one name per field type, in the enumerator's order. An added type needs its name at the
// matching position.
constexpr std::array<const char*, FieldTypeCount> Names = {
    "Unknown",    "String",          "SmallInt",      "Integer",     "Word",         "Boolean",
    "Float",      "Currency",        "BCD",           "Date",        "Time",         "DateTime",
    "Bytes",      "VarBytes",        "AutoInc",       "Blob",        "Memo",         "Graphic",
    "FmtMemo",    "ParadoxOle",      "DBaseOle",      "TypedBinary", "Cursor",       "FixedChar",
    "WideString", "Largeint",        "ADT",           "Array",       "Reference",    "DataSet",
    "OraBlob",    "OraClob",         "Variant",       "Interface",   "IDispatch",    "Guid",
    "TimeStamp",  "FMTBcd",          "FixedWideChar", "WideMemo",    "OraTimeStamp", "OraInterval",
    "LongWord",   "Shortint",        "Byte",          "Extended",    "Connection",   "Params",
    "Stream",     "TimeStampOffset", "Object",        "Single"};

}  // namespace

QString FieldTypeName(TFieldType type)
{
    // A negative value, or one from FieldTypeCount up, gives an empty QString instead of indexing
    // past the table.
    return type >= 0 && type < FieldTypeCount ? QString::fromLatin1(Names[type]) : QString();
}

}  // namespace corvix
