#pragma once

#include "DateTime.h"
#include "Reflection.h"
#include "StringList.h"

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

// Property paths: names joined by "."; every name but the last is a class-typed property.
// The property of the path's last name, looked up from cls through the declared classes; null
// when a name is unknown or a name before a "." is not class-typed. A given instance is moved
// along to the object each property holds (it may become null).
const TPropInfo* ResolvePathProperty(TClass cls, const QString& path, TObject** instance = nullptr);
// The path's value with names preferred: unassigned for a null object or a null object on the
// way, the object's number (ObjectNumber) for "Self", null for a path that does not resolve.
void ReadPathValue(TObject* object, const QString& path, QVariant& value);
// Writes a non-null value to the path's property when it resolves and is writable.
void WritePathValue(TObject* object, const QString& path, const QVariant& value);
// Clears strings, then adds the enumeration's names in ordinal order without their first
// prefixLength characters.
void EnumNamesToList(const QMetaEnum& typeInfo, TStrings* strings, int prefixLength);
QString GetPropInfoName(const TPropInfo* propInfo);

// The published properties of a class, sorted by name, with the values of an optional instance.
class TPermaProperties : public TObject {
    Q_GADGET
    CORVIX_CLASS
public:
    // The properties of the instance's class (none for a null instance).
    explicit TPermaProperties(TObject* instance);
    TPermaProperties(TClass cls, TObject* instance);
    TPermaProperties(const TPermaProperties&) = delete;
    TPermaProperties& operator=(const TPermaProperties&) = delete;

    TObject* Instance() const { return instance_; }
    TClass PropClass() const { return class_; }
    int Count() const { return GetCount(); }
    int GetCount() const { return static_cast<int>(props_.size()); }
    // Index outside 0 .. Count - 1 raises Exception "TPermaProperties: Index out of range".
    const TPropInfo* GetPropInfos(int index) const;
    QString GetNames(int index) const;
    TTypeKind GetTypes(int index) const;
    // Unassigned without an instance.
    QVariant GetValues(int index) const;
    // The value as shown: strings of the single-byte kinds between apostrophes; without an
    // instance raises Exception "TPermaProperties: Instance unassigned".
    QString GetTexts(int index) const;

private:
    void CheckIndex(int index) const;

    TObject* instance_;
    TClass class_;
    TPropList props_;
};

// Object comparison: negative, zero or positive.
int CompareVariants(const QVariant& v1, const QVariant& v2, TPermaCompareOptions options = {});
int CompareObjectsByPath(TObject* object1, TObject* object2, const QString& path, TPermaCompareOptions options = {});
bool ObjectMatchesPathValue(TObject* object, const QString& path, const QVariant& value,
                            TPermaCompareOptions options = {});
// Every path of the list matches the element of the array values at its index; a single path
// is compared with values itself when that is not an array; no paths match everything.
bool ObjectMatchesPathValues(TObject* object, const TStrings* paths, const QVariant& values,
                             TPermaCompareOptions options = {});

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
// The text's full case folding (QString::toCaseFolded); 7-bit text, whose folding is that of A
// to Z alone, is folded without the Unicode tables.
QString CaseFoldedText(const QString& text);
// The 1-based position of the last occurrence of subText in text, 0 when none.
int RightPos(const QString& subText, const QString& text, bool ignoreCase);
// The n-th field (from 1) of text split at delimiter; empty when there are fewer fields.
QString DelimitedField(const QString& text, int n, QChar delimiter);
// Appends the items of text split at any delimiter, trimmed of blanks; a final delimiter adds
// no item.
void DelimitedTextToList(const QString& text, TStrings* list, const TPermaCharSet& delimiters);
QString JoinTexts(const QStringList& texts, QChar delimiter);
bool CharInCharSet(QChar ch, const TPermaCharSet& charSet);

// Zero-filled memory blocks for record buffers.
void* PermaAllocMem(std::size_t size);
void PermaFreeMem(void* block);

// The table directive that reads without locks on the engine.
QString SqlEngineTableHint(TPermaSQLEngine engine);

}  // namespace corvix

Q_DECLARE_OPERATORS_FOR_FLAGS(corvix::TPermaCompareOptions)
