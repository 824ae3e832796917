/*
 * Supplies the member bodies of the blob, memo and date-time attribute classes, and registers
 * these kinds and the graphic kind under their attribute-type codes. Only a few members compute
 * anything. A blob's size comes from its memory stream, and assignment passes to TPermaSimple. The
 * date and time kinds keep a value whole through StoredPart. The remaining members, apart from
 * construction, destruction and Initialize, raise EAbstractError through one shared helper, so a
 * caller reaching them gets that exception instead of a value.
 */
#include "PermaBlobAttributes.h"

namespace corvix {

namespace {

// Throws EAbstractError; because it is noreturn, members with a return type can end in this call
// without a return statement.
[[noreturn]] void NotBuilt()
{
    throw EAbstractError(QStringLiteral("Abstract Error"));
}

}  // namespace

// TPermaBlob

TPermaBlob::TPermaBlob() = default;
TPermaBlob::~TPermaBlob() = default;
QString TPermaBlob::GetValue() const { NotBuilt(); }
void TPermaBlob::SetValue(const QString&) { NotBuilt(); }
QByteArray TPermaBlob::Bytes() const { NotBuilt(); }
void TPermaBlob::SetBytes(const QByteArray&) { NotBuilt(); }
// Reports 0 when no stream exists yet, so an empty blob answers its size without allocating
// anything; the stream's size is narrowed to int.
int TPermaBlob::GetSize() const { return stream_ ? static_cast<int>(stream_->Size()) : 0; }
void TPermaBlob::Clear() { NotBuilt(); }
void TPermaBlob::LoadDataFromStream(TStream*) { NotBuilt(); }
void TPermaBlob::SaveDataToStream(TStream*) const { NotBuilt(); }
int TPermaBlob::ReadBuffer(void*, int, int) const { NotBuilt(); }
int TPermaBlob::WriteBuffer(const void*, int, int) { NotBuilt(); }
void TPermaBlob::AssignPicture(TPicture*) { NotBuilt(); }
void TPermaBlob::AssignToPicture(TPicture*) const { NotBuilt(); }
bool TPermaBlob::UseUnicode() const { NotBuilt(); }
QVariant TPermaBlob::GetAsVariant() const { NotBuilt(); }
void TPermaBlob::Reset() { NotBuilt(); }
// Assignment adds nothing at this level: both directions are left wholly to TPermaSimple.
void TPermaBlob::Assign(const TPersistent* source) { TPermaSimple::Assign(source); }
void TPermaBlob::AssignTo(TPersistent* dest) const { TPermaSimple::AssignTo(dest); }
// Adds no setup of its own.
void TPermaBlob::Initialize() {}
void TPermaBlob::DoSetAsVariant(const QVariant&) { NotBuilt(); }
void TPermaBlob::WriteValue(TPermaWriter*) { NotBuilt(); }
void TPermaBlob::ReadValue(TPermaReader*) { NotBuilt(); }
int TPermaBlob::InternalReadBuffer(void*, int, int) const { NotBuilt(); }
int TPermaBlob::InternalWriteBuffer(const void*, int, int) { NotBuilt(); }
TMemoryStream* TPermaBlob::Stream() const { NotBuilt(); }

// TPermaMemo

void TPermaMemo::SetValue(const QString&) { NotBuilt(); }
void TPermaMemo::WriteValue(TPermaWriter*) { NotBuilt(); }
void TPermaMemo::ReadValue(TPermaReader*) { NotBuilt(); }

// TPermaCustomDateTime and its kinds

void TPermaCustomDateTime::SetValue(TDateTime) { NotBuilt(); }
TDateTime TPermaCustomDateTime::DefaultDateTime() const { NotBuilt(); }
TDateTime TPermaCustomDateTime::GetAsDate() const { NotBuilt(); }
TDateTime TPermaCustomDateTime::GetAsTime() const { NotBuilt(); }
QString TPermaCustomDateTime::GetAsString() const { NotBuilt(); }
QVariant TPermaCustomDateTime::GetAsVariant() const { NotBuilt(); }
QString TPermaCustomDateTime::GetDisplayText() const { NotBuilt(); }
bool TPermaCustomDateTime::GetIsDefault() const { NotBuilt(); }
bool TPermaCustomDateTime::GetIsNull() const { NotBuilt(); }
void TPermaCustomDateTime::Reset() { NotBuilt(); }
void TPermaCustomDateTime::Assign(const TPersistent* source) { TPermaSimple::Assign(source); }
void TPermaCustomDateTime::Initialize() {}
void TPermaCustomDateTime::DoSetAsCurrency(Currency) { NotBuilt(); }
void TPermaCustomDateTime::DoSetAsDate(TDateTime) { NotBuilt(); }
void TPermaCustomDateTime::DoSetAsTime(TDateTime) { NotBuilt(); }
void TPermaCustomDateTime::DoSetAsString(const QString&) { NotBuilt(); }
void TPermaCustomDateTime::DoSetAsVariant(const QVariant&) { NotBuilt(); }
void TPermaCustomDateTime::WriteValue(TPermaWriter*) { NotBuilt(); }
void TPermaCustomDateTime::ReadValue(TPermaReader*) { NotBuilt(); }
TDateTime TPermaDate::GetAsTime() const { NotBuilt(); }
void TPermaDate::DoSetAsTime(TDateTime) { NotBuilt(); }
// The date kind passes the value through unchanged, so both the date and the time portion of the
// argument are kept.
TDateTime TPermaDate::StoredPart(TDateTime x) const { return x; }
TDateTime TPermaTime::GetAsDate() const { NotBuilt(); }
QString TPermaTime::GetAsString() const { NotBuilt(); }
void TPermaTime::DoSetAsDate(TDateTime) { NotBuilt(); }
// Like the date kind, returns its argument as is: no portion of the value is cut away.
TDateTime TPermaTime::StoredPart(TDateTime x) const { return x; }

// Each kind is first registered as a class, and the class that RegisterPermaClass returns is then
// bound to its attribute-type code, so each code maps to exactly one of these six classes.
void RegisterPermaBlobAttributeClasses()
{
    RegisterPermaAttributeClass(atBlob, RegisterPermaClass<TPermaBlob>());
    RegisterPermaAttributeClass(atMemo, RegisterPermaClass<TPermaMemo>());
    RegisterPermaAttributeClass(atGraphic, RegisterPermaClass<TPermaGraphic>());
    RegisterPermaAttributeClass(atDateTime, RegisterPermaClass<TPermaDateTime>());
    RegisterPermaAttributeClass(atDate, RegisterPermaClass<TPermaDate>());
    RegisterPermaAttributeClass(atTime, RegisterPermaClass<TPermaTime>());
}

}  // namespace corvix
