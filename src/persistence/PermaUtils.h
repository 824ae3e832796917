#pragma once

#include "DateTime.h"

#include <QFlags>
#include <QString>
#include <QStringList>
#include <bitset>
#include <cstddef>

namespace corvix {

enum TPermaCompareOption { coCaseInsensitive = 0x1, coPartial = 0x2 };
Q_DECLARE_FLAGS(TPermaCompareOptions, TPermaCompareOption)

enum class TPermaSQLEngine {
    seGenericSQL,
    seMSSQL,
    seOracle,
    seFirebird,
    seInterbase,
    seMySQL,
    sePostgres,
    seSQLLite,
    seSybase
};

// A set of the characters 0 to 255.
using TPermaCharSet = std::bitset<256>;
TPermaCharSet MakeCharSet(const QString& chars);

// Date and time texts: "yyyymmddhhnnsszzz".
QString DateTimeToCompactText(TDateTime value);
// 8 characters: a date; 9: a time of day; 17: both. Any other length raises EPermaConversionError.
TDateTime CompactTextToDateTime(const QString& text);
TDateTime DateOnly(TDateTime value);
TDateTime TimeOnly(TDateTime value);

// Ids, identifiers and numbers.
// A new GUID as 32 upper-case hexadecimal digits of its bytes in storage order.
QString NewObjectGuidId();
bool IsValidIdentifier(const QString& text);
// The whole text is a number with "." as decimal point and an optional exponent.
bool IsNumericText(const QString& text);

// Text helpers.
QString EmbraceText(const QString& text, const QString& delimiters);
QString QuoteText(const QString& text, QChar quote);
QString UnquoteText(const QString& text, QChar quote);
bool SameChar(QChar a, QChar b, bool ignoreCase);
bool TextsEqual(const QString& a, const QString& b, bool ignoreCase);
// The 1-based position of the last occurrence of subText in text, 0 when none.
int RightPos(const QString& subText, const QString& text, bool ignoreCase);
// The n-th field (from 1) of text split at delimiter; empty when there are fewer fields.
QString DelimitedField(const QString& text, int n, QChar delimiter);
QString JoinTexts(const QStringList& texts, QChar delimiter);
bool CharInCharSet(QChar ch, const TPermaCharSet& charSet);

// Zero-filled memory blocks for record buffers.
void* PermaAllocMem(std::size_t size);
void PermaFreeMem(void* block);

// The table directive that reads without locks on the engine.
QString SqlEngineTableHint(TPermaSQLEngine engine);

}  // namespace corvix

Q_DECLARE_OPERATORS_FOR_FLAGS(corvix::TPermaCompareOptions)
