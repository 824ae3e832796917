/*
 * Defines the out-of-line members of the persistent attribute classes and their info type; apart
 * from Create and the two boolean texts, each one raises EAbstractError through NotBuilt. Any
 * caller that reads, writes, converts, validates or serializes an attribute, or looks up attribute
 * info, therefore gets that exception instead of a value. Create is the one path that does work:
 * it hands attribute construction to the TPermaAbstractAttributeInfo base.
 */
#include "PermaAttributes.h"

namespace corvix {

namespace {

// Marked noreturn so the non-void members below can end in this call without a return statement,
// and the compiler knows no value ever comes back from them.
[[noreturn]] void NotBuilt()
{
    throw EAbstractError(QStringLiteral("Abstract Error"));
}

}  // namespace

// The qualified call runs the base version directly with no virtual dispatch, so it cannot call
// back into this override; the returned unique_ptr makes the caller the owner of the new
// attribute.
std::unique_ptr<TPermaAbstractAttribute> TPermaAttributeInfo::Create(TPermaAbstractObject* owner,
                                                                     TPermaCollectionItem* metadata) const
{
    return TPermaAbstractAttributeInfo::Create(owner, metadata);
}
// Throws for every class passed, so no code path gets an attribute info reference from this
// lookup.
const TPermaAttributeInfo& PermaAttributeInfo(TClass) { NotBuilt(); }
// Every TPermaAttribute member from here down throws, including the plain getters such as the
// name, owner and metadata, so an attribute of this base type answers no query.
TPermaAttributeType TPermaAttribute::AttributeType() const { NotBuilt(); }
bool TPermaAttribute::IsIndexed() const { NotBuilt(); }
bool TPermaAttribute::IsRequired() const { NotBuilt(); }
bool TPermaAttribute::IsUnique() const { NotBuilt(); }
QString TPermaAttribute::GetName() const { NotBuilt(); }
TPermaAttributeMetadata* TPermaAttribute::Metadata() const { NotBuilt(); }
void TPermaAttribute::SetMetadata(TPermaAttributeMetadata*) { NotBuilt(); }
void TPermaAttribute::CheckHasMetadata() const { NotBuilt(); }
TPermaObject* TPermaAttribute::Owner() const { NotBuilt(); }
void TPermaAttribute::SetIsChanged(bool) { NotBuilt(); }
void TPermaAttribute::SetOwner(TPermaObject*) { NotBuilt(); }
// Validate, Assign and the two content methods throw as well, so copying an attribute or streaming
// it through a TPermaWriter or TPermaReader stops with EAbstractError.
void TPermaAttribute::Validate(const QString&) { NotBuilt(); }
void TPermaAttribute::Assign(const TPersistent*) { NotBuilt(); }
void TPermaAttribute::WriteContent(TPermaWriter*) { NotBuilt(); }
void TPermaAttribute::ReadContent(TPermaReader*) { NotBuilt(); }
// The typed getters throw regardless of the stored type, so even GetIsNull cannot be used to test
// an attribute before reading it.
bool TPermaAttribute::GetAsBoolean() const { NotBuilt(); }
Currency TPermaAttribute::GetAsCurrency() const { NotBuilt(); }
TDateTime TPermaAttribute::GetAsDateTime() const { NotBuilt(); }
TDateTime TPermaAttribute::GetAsDate() const { NotBuilt(); }
TDateTime TPermaAttribute::GetAsTime() const { NotBuilt(); }
double TPermaAttribute::GetAsFloat() const { NotBuilt(); }
int TPermaAttribute::GetAsInteger() const { NotBuilt(); }
TPermaObject* TPermaAttribute::GetAsObject() const { NotBuilt(); }
QString TPermaAttribute::GetAsString() const { NotBuilt(); }
QVariant TPermaAttribute::GetAsVariant() const { NotBuilt(); }
QString TPermaAttribute::GetDisplayText() const { NotBuilt(); }
bool TPermaAttribute::GetIsDefault() const { NotBuilt(); }
bool TPermaAttribute::GetIsNull() const { NotBuilt(); }
// The DoSetAs setters throw, so any assignment that reaches the base class fails before a value is
// stored.
void TPermaAttribute::DoSetAsBoolean(bool) { NotBuilt(); }
void TPermaAttribute::DoSetAsCurrency(Currency) { NotBuilt(); }
void TPermaAttribute::DoSetAsDateTime(TDateTime) { NotBuilt(); }
void TPermaAttribute::DoSetAsDate(TDateTime) { NotBuilt(); }
void TPermaAttribute::DoSetAsTime(TDateTime) { NotBuilt(); }
void TPermaAttribute::DoSetAsFloat(double) { NotBuilt(); }
void TPermaAttribute::DoSetAsInteger(int) { NotBuilt(); }
void TPermaAttribute::DoSetAsObject(TPermaObject*) { NotBuilt(); }
void TPermaAttribute::DoSetAsString(const QString&) { NotBuilt(); }
void TPermaAttribute::DoSetAsVariant(const QVariant&) { NotBuilt(); }
// The error reporters also throw EAbstractError themselves, so a caller sees that exception
// instead of an access, conversion or invalid-value message.
void TPermaAttribute::AccessError(const QString&) const { NotBuilt(); }
void TPermaAttribute::ConversionError(const Exception&) const { NotBuilt(); }
void TPermaAttribute::ConversionError(const QString&) const { NotBuilt(); }
void TPermaAttribute::InvalidValueError(const QVariant&, const Exception&) const { NotBuilt(); }
// The metadata default, null flag and edit mask throw, so default values and masks cannot be read
// from here.
QString TPermaAttribute::MetadataDefault() const { NotBuilt(); }
bool TPermaAttribute::MetadataUseNull() const { NotBuilt(); }
QString TPermaAttribute::MetadataEditMask() const { NotBuilt(); }
// The numeric base overrides only the default, null and display-text checks, and all three throw.
bool TPermaNumeric::GetIsDefault() const { NotBuilt(); }
bool TPermaNumeric::GetIsNull() const { NotBuilt(); }
QString TPermaNumeric::GetDisplayText() const { NotBuilt(); }
// The integer, float, currency, boolean and string classes that follow each override their setter,
// Reset, Initialize, conversions and value streaming, and every override throws, so none of them
// can be set, reset or stored.
void TPermaInteger::SetValue(int) { NotBuilt(); }
QString TPermaInteger::GetAsString() const { NotBuilt(); }
void TPermaInteger::Reset() { NotBuilt(); }
void TPermaInteger::Initialize() { NotBuilt(); }
void TPermaInteger::DoSetAsFloat(double) { NotBuilt(); }
void TPermaInteger::DoSetAsString(const QString&) { NotBuilt(); }
void TPermaInteger::DoSetAsVariant(const QVariant&) { NotBuilt(); }
void TPermaInteger::WriteValue(TPermaWriter*) { NotBuilt(); }
void TPermaInteger::ReadValue(TPermaReader*) { NotBuilt(); }
void TPermaFloat::SetValue(double) { NotBuilt(); }
int TPermaFloat::GetAsInteger() const { NotBuilt(); }
QString TPermaFloat::GetAsString() const { NotBuilt(); }
void TPermaFloat::Reset() { NotBuilt(); }
void TPermaFloat::Initialize() { NotBuilt(); }
void TPermaFloat::DoSetAsString(const QString&) { NotBuilt(); }
void TPermaFloat::DoSetAsVariant(const QVariant&) { NotBuilt(); }
void TPermaFloat::WriteValue(TPermaWriter*) { NotBuilt(); }
void TPermaFloat::ReadValue(TPermaReader*) { NotBuilt(); }
// Currency overrides the most conversions of these classes, in both directions, and all of them
// throw.
void TPermaCurrency::SetValue(Currency) { NotBuilt(); }
double TPermaCurrency::GetAsFloat() const { NotBuilt(); }
int TPermaCurrency::GetAsInteger() const { NotBuilt(); }
QString TPermaCurrency::GetAsString() const { NotBuilt(); }
QVariant TPermaCurrency::GetAsVariant() const { NotBuilt(); }
bool TPermaCurrency::GetIsDefault() const { NotBuilt(); }
QString TPermaCurrency::GetDisplayText() const { NotBuilt(); }
void TPermaCurrency::Reset() { NotBuilt(); }
void TPermaCurrency::Initialize() { NotBuilt(); }
void TPermaCurrency::DoSetAsBoolean(bool) { NotBuilt(); }
void TPermaCurrency::DoSetAsDateTime(TDateTime) { NotBuilt(); }
void TPermaCurrency::DoSetAsFloat(double) { NotBuilt(); }
void TPermaCurrency::DoSetAsInteger(int) { NotBuilt(); }
void TPermaCurrency::DoSetAsString(const QString&) { NotBuilt(); }
void TPermaCurrency::DoSetAsVariant(const QVariant&) { NotBuilt(); }
void TPermaCurrency::WriteValue(TPermaWriter*) { NotBuilt(); }
void TPermaCurrency::ReadValue(TPermaReader*) { NotBuilt(); }
void TPermaBoolean::SetValue(bool) { NotBuilt(); }
QString TPermaBoolean::GetAsString() const { NotBuilt(); }
bool TPermaBoolean::GetIsDefault() const { NotBuilt(); }
bool TPermaBoolean::GetIsNull() const { NotBuilt(); }
void TPermaBoolean::Reset() { NotBuilt(); }
void TPermaBoolean::Initialize() { NotBuilt(); }
void TPermaBoolean::DoSetAsFloat(double) { NotBuilt(); }
void TPermaBoolean::DoSetAsString(const QString&) { NotBuilt(); }
void TPermaBoolean::DoSetAsVariant(const QVariant&) { NotBuilt(); }
void TPermaBoolean::WriteValue(TPermaWriter*) { NotBuilt(); }
void TPermaBoolean::ReadValue(TPermaReader*) { NotBuilt(); }
void TPermaString::SetValue(const QString&) { NotBuilt(); }
bool TPermaString::GetAsBoolean() const { NotBuilt(); }
TDateTime TPermaString::GetAsDateTime() const { NotBuilt(); }
double TPermaString::GetAsFloat() const { NotBuilt(); }
int TPermaString::GetAsInteger() const { NotBuilt(); }
void TPermaString::Reset() { NotBuilt(); }
void TPermaString::Initialize() { NotBuilt(); }
void TPermaString::DoSetAsBoolean(bool) { NotBuilt(); }
void TPermaString::DoSetAsDateTime(TDateTime) { NotBuilt(); }
void TPermaString::DoSetAsFloat(double) { NotBuilt(); }
void TPermaString::DoSetAsInteger(int) { NotBuilt(); }
void TPermaString::DoSetAsVariant(const QVariant&) { NotBuilt(); }
void TPermaString::WriteValue(TPermaWriter*) { NotBuilt(); }
void TPermaString::ReadValue(TPermaReader*) { NotBuilt(); }
QString PermaTrueText() { return QStringLiteral("Vero"); }
QString PermaFalseText() { return QStringLiteral("False"); }
// Registration throws too, so a caller must catch EAbstractError if it wants to go on after
// calling this.
void RegisterPermaAttributeClasses() { NotBuilt(); }

}  // namespace corvix
