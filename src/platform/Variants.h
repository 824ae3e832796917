#pragma once

#include "Currency.h"
#include "DateTime.h"

#include <QByteArray>
#include <QMetaType>
#include <QUuid>
#include <QVariant>
#include <QVariantList>

namespace corvix {

// A date-time held in a variant, so that a date can be told apart from a double.
struct VarDate {
    double Value = 0;
    friend bool operator==(VarDate a, VarDate b) { return a.Value == b.Value; }
    friend auto operator<=>(VarDate a, VarDate b) { return a.Value <=> b.Value; }
};

}  // namespace corvix

Q_DECLARE_METATYPE(corvix::VarDate)

namespace corvix {

// Unassigned is an invalid QVariant. Null is a valid QVariant whose isNull() is true: Null()
// holds std::nullptr_t, and a typed null (as Qt Sql hands out for a NULL column) counts as
// Null too.
QVariant Null();
QVariant Unassigned();
bool VarIsNull(const QVariant& v);
bool VarIsEmpty(const QVariant& v);  // unassigned
bool VarIsClear(const QVariant& v);  // unassigned
bool VarIsNullOrEmpty(const QVariant& v);

// Variant type codes. A QString is varUString; varOleStr is never produced (a QString stands
// for both wide string kinds); a QByteArray is varString. Types without a code are varUnknown.
enum TVarType : int {
    varEmpty = 0x0000,
    varNull = 0x0001,
    varSmallint = 0x0002,
    varInteger = 0x0003,
    varSingle = 0x0004,
    varDouble = 0x0005,
    varCurrency = 0x0006,
    varDate = 0x0007,
    varOleStr = 0x0008,
    varBoolean = 0x000B,
    varVariant = 0x000C,
    varUnknown = 0x000D,
    varShortInt = 0x0010,
    varByte = 0x0011,
    varWord = 0x0012,
    varLongWord = 0x0013,
    varInt64 = 0x0014,
    varUInt64 = 0x0015,
    varString = 0x0100,
    varUString = 0x0102,
    varArray = 0x2000,
};
int VarType(const QVariant& v);  // an array is varArray | varVariant

bool VarIsStr(const QVariant& v);      // QString, QChar, QByteArray
bool VarIsOrdinal(const QVariant& v);  // integer kinds and Boolean
bool VarIsFloat(const QVariant& v);    // single, double, currency
bool VarIsNumeric(const QVariant& v);  // ordinal or float
bool VarIsArray(const QVariant& v);    // a QVariantList
QVariant VarArrayOf(const QVariantList& values);
int VarArrayHighBound(const QVariant& v);  // lower bound is always 0

QVariant VarFromDateTime(TDateTime value);
QVariant VarFromCurrency(Currency value);
// A date from a VarDate, a number, a QDateTime/QDate or a date text; EVariantError otherwise.
TDateTime VarToDateTime(const QVariant& v);

// Null and unassigned give ""; numbers, dates and Booleans ("True"/"False") as the platform
// writes them with the current format settings; an array raises EVariantError.
QString VarToStr(const QVariant& v);

// --- GUIDs ---------------------------------------------------------------------------------
using TGUID = QUuid;
TGUID CreateGUID();
QString GUIDToString(const TGUID& guid);     // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
TGUID StringToGUID(const QString& text);     // EConvertError for any other text
QByteArray GUIDToBytes(const TGUID& guid);   // 16 bytes: Data1, Data2, Data3 little-endian, Data4
TGUID BytesToGUID(const QByteArray& bytes);  // EConvertError unless 16 bytes

}  // namespace corvix
