#pragma once

// Types shared by the data-access layer: field types, dataset states, data events, record
// buffers and bookmarks.

#include "Exceptions.h"

#include <QByteArray>
#include <QFlags>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

namespace corvix {

class TComponent;

namespace db_enums {
Q_NAMESPACE

// The field types in their standard order: dictionary files store the ordinals.
enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
    ftOraTimeStamp,
    ftOraInterval,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
    ftConnection,
    ftParams,
    ftStream,
    ftTimeStampOffset,
    ftObject,
    ftSingle
};
Q_ENUM_NS(TFieldType)

enum TDataSetState {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsNewValue,
    dsOldValue,
    dsCurValue,
    dsBlockRead,
    dsInternalCalc,
    dsOpening
};
Q_ENUM_NS(TDataSetState)

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };
Q_ENUM_NS(TFieldKind)

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
Q_ENUM_NS(TAlignment)

enum TProviderFlag { pfInUpdate = 1, pfInWhere = 2, pfInKey = 4, pfHidden = 8 };
Q_DECLARE_FLAGS(TProviderFlags, TProviderFlag)
Q_FLAG_NS(TProviderFlags)

enum TFieldAttribute { faHiddenCol = 1, faReadonly = 2, faRequired = 4, faLink = 8, faUnNamed = 16, faFixed = 32 };
Q_DECLARE_FLAGS(TFieldAttributes, TFieldAttribute)
Q_FLAG_NS(TFieldAttributes)

// Index options in their standard bit order.
enum TIndexOption {
    ixPrimary = 1,
    ixUnique = 2,
    ixDescending = 4,
    ixCaseInsensitive = 8,
    ixExpression = 16,
    ixNonMaintained = 32
};
Q_DECLARE_FLAGS(TIndexOptions, TIndexOption)
Q_FLAG_NS(TIndexOptions)

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_FLAG_NS(TLocateOptions)

enum TFilterOption { foCaseInsensitive = 1, foNoPartialCompare = 2 };
Q_DECLARE_FLAGS(TFilterOptions, TFilterOption)
Q_FLAG_NS(TFilterOptions)

enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
Q_ENUM_NS(TUpdateStatus)

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };
Q_ENUM_NS(TParamType)

}  // namespace db_enums

using namespace db_enums;

Q_DECLARE_OPERATORS_FOR_FLAGS(TProviderFlags)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFieldAttributes)
Q_DECLARE_OPERATORS_FOR_FLAGS(TIndexOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFilterOptions)

inline constexpr int FieldTypeCount = ftSingle + 1;

// The platform's descriptive name of each field type.
inline constexpr const char* FieldTypeNames[FieldTypeCount] = {
    "Unknown",    "String",          "SmallInt",      "Integer",     "Word",         "Boolean",
    "Float",      "Currency",        "BCD",           "Date",        "Time",         "DateTime",
    "Bytes",      "VarBytes",        "AutoInc",       "Blob",        "Memo",         "Graphic",
    "FmtMemo",    "ParadoxOle",      "DBaseOle",      "TypedBinary", "Cursor",       "FixedChar",
    "WideString", "LargeInt",        "ADT",           "Array",       "Reference",    "DataSet",
    "OraBlob",    "OraClob",         "Variant",       "Interface",   "IDispatch",    "Guid",
    "TimeStamp",  "FMTBcd",          "FixedWideChar", "WideMemo",    "OraTimeStamp", "OraInterval",
    "LongWord",   "ShortInt",        "Byte",          "Extended",    "Connection",   "Params",
    "Stream",     "TimeStampOffset", "Object",        "Single"};

enum class TDataEvent {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode,
    dePropertyChange,
    deFieldListChange,
    deFocusControl,
    deParentScroll,
    deConnectChange,
    deReconcileError,
    deDisabledStateChange
};
using enum TDataEvent;

enum class TGetMode { gmCurrent, gmNext, gmPrior };
using enum TGetMode;
enum class TGetResult { grOK, grBOF, grEOF, grError };
using enum TGetResult;
enum class TBookmarkFlag { bfCurrent, bfBOF, bfEOF, bfInserted };
using enum TBookmarkFlag;
enum class TResyncMode { rmExact = 1, rmCenter = 2 };
Q_DECLARE_FLAGS(TResyncModes, TResyncMode)
Q_DECLARE_OPERATORS_FOR_FLAGS(TResyncModes)
enum class TBlobStreamMode { bmRead, bmWrite, bmReadWrite };
using enum TBlobStreamMode;

// Money values held exactly as Currency in record slots and data packets: currency and BCD
// fields (scale = the field's Size, at most 4).
inline bool IsCurrencySlot(TFieldType type)
{
    return type == ftCurrency || type == ftBCD;
}

// Fixed-point values held exactly as TBcd in record slots and data packets, whatever their
// digits: FMTBCD fields (scale = the field's Size).
inline bool IsBcdSlot(TFieldType type)
{
    return type == ftFMTBcd;
}

// The values an integer field type holds (ftLargeint and others: all of qint64).
inline std::pair<qint64, qint64> IntegerRange(TFieldType type)
{
    switch (type) {
    case ftShortint: return {-128, 127};
    case ftByte: return {0, 255};
    case ftSmallint: return {-32768, 32767};
    case ftWord: return {0, 65535};
    case ftInteger:
    case ftAutoInc: return {-2147483647LL - 1, 2147483647};
    case ftLongWord: return {0, 4294967295LL};
    default: return {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
    }
}

// Types whose values are texts of a limited size.
inline bool IsStringType(TFieldType type)
{
    return type == ftString || type == ftFixedChar || type == ftWideString || type == ftFixedWideChar || type == ftGuid;
}

// An opaque bookmark; empty means none.
using TBookmark = QByteArray;

// Bookmarks of datasets that know their records by an int id; BookmarkId answers -1 for a
// bookmark that holds no id.
inline TBookmark IdBookmark(int id)
{
    return TBookmark(reinterpret_cast<const char*>(&id), sizeof id);
}

// Puts the id into a bookmark, reusing its bytes when it has them to itself.
inline void SetIdBookmark(TBookmark& bookmark, int id)
{
    if (bookmark.size() == static_cast<int>(sizeof id) && bookmark.isDetached())
        memcpy(bookmark.data(), &id, sizeof id);
    else
        bookmark = IdBookmark(id);
}

inline int BookmarkId(const TBookmark& bookmark)
{
    if (bookmark.size() != static_cast<int>(sizeof(int)))
        return -1;
    int id = 0;
    memcpy(&id, bookmark.constData(), sizeof id);
    return id;
}

// One record buffer: typed slots in place of raw bytes. Data holds a slot per data field (by
// field number - 1), Calc a slot per calculated or lookup field (by its calc offset). Datasets
// keep their own per-record information by deriving from it and overriding AllocRecordBuffer.
struct TRecBuf {
    virtual ~TRecBuf() = default;
    QVector<QVariant> Data;
    QVector<QVariant> Calc;
    TBookmark Bookmark;
    TBookmarkFlag BookmarkFlag = bfCurrent;
};
using TRecordBuffer = TRecBuf*;

class TDataSet;
class TField;

// A data-layer message (the texts of namespace dbmsg) with its arguments "%1", "%2", ...
// filled in from texts and numbers: DbMessage(dbmsg::SFieldNotFound, name).
inline QString DbArg(const QString& text)
{
    return text;
}
inline QString DbArg(const char* text)
{
    return QString::fromUtf8(text);
}
template <class Number, std::enable_if_t<std::is_arithmetic_v<Number>, int> = 0>
QString DbArg(Number value)
{
    return QString::number(value);
}
template <class... Args>
QString DbMessage(const char* text, const Args&... args)
{
    if constexpr (sizeof...(Args) == 0)
        return QString::fromLatin1(text);
    else
        return QString::fromLatin1(text).arg(DbArg(args)...);
}

// A record refused for a key another record already holds. It reads as any database error; the
// class lets a caller that names the key recognise it.
class EKeyViolation : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
    bool InheritsFrom(const char* name) const override
    {
        return qstrcmp(name, "EKeyViolation") == 0 || EDatabaseError::InheritsFrom(name);
    }
    [[noreturn]] void Raise() const override { throw *this; }
    std::unique_ptr<Exception> Clone() const override { return std::make_unique<EKeyViolation>(*this); }
};

// Raises EDatabaseError; with a component, the message is prefixed by its name ("Name: ...").
[[noreturn]] void DatabaseError(const QString& message, const TComponent* component = nullptr);
[[noreturn]] void DatabaseErrorFmt(const QString& message, const QStringList& args,
                                   const TComponent* component = nullptr);

// The platform's database messages.
namespace dbmsg {
inline const char* const SDataSetClosed = "Cannot perform this operation on a closed dataset";
inline const char* const SDataSetOpen = "Cannot perform this operation on an open dataset";
inline const char* const SNotEditing = "Dataset not in edit or insert mode";
inline const char* const SDataSetReadOnly = "Cannot modify a read-only dataset";
inline const char* const SDataSetEmpty = "Cannot perform this operation on an empty dataset";
inline const char* const SDataSetUnidirectional = "Operation not allowed on a unidirectional dataset";
inline const char* const SFieldNotFound = "Field '%1' not found";
inline const char* const SFieldRequired = "Field '%1' must have a value";
inline const char* const SFieldReadOnly = "Field '%1' cannot be modified";
inline const char* const SFieldTypeMismatch = "Type mismatch for field '%1', expecting: %2 actual: %3";
inline const char* const SDuplicateFieldName = "Duplicate field name '%1'";
inline const char* const SUnknownFieldType = "Field '%1' is of an unknown type";
inline const char* const SRecordNotFound = "Record not found";
inline const char* const SBookmarkNotFound = "Bookmark not found";
inline const char* const SNotBrowsing = "Operation not allowed in a dataset not in browse mode";
inline const char* const SInvalidFieldSize = "Invalid field size";
inline const char* const SInvalidFloatValue = "'%1' is not a valid floating point value for field '%2'";
inline const char* const SInvalidIntegerValue = "'%1' is not a valid integer value for field '%2'";
inline const char* const SInvalidBoolValue = "'%1' is not a valid boolean value for field '%2'";
inline const char* const SInvalidDateValue = "'%1' is not a valid date and time value for field '%2'";
inline const char* const SFieldOutOfRange = "Value of field '%1' is out of range";
inline const char* const SValueOutOfRange = "%1 is not a valid value for field '%2'. The allowed range is %3 to %4";
inline const char* const SCircularDataLink = "Circular datalinks are not allowed";
inline const char* const SParameterNotFound = "Parameter '%1' not found";
inline const char* const SIndexNotFound = "Index '%1' not found";
inline const char* const SFieldAccessError = "Cannot access field '%1' as type %2";
inline const char* const SNotImplemented = "Operation not supported";
inline const char* const SFilterExpression = "Invalid filter expression: %1";
}  // namespace dbmsg

}  // namespace corvix
