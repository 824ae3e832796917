/*
 * Keeps blob, memo and graphic attributes as bytes in a memory stream that is made only when first
 * needed, and date-time attributes as a single TDateTime value. Text reaches the bytes through
 * TextBytes and BytesText, which choose UTF-16 or the ANSI encoding from the connector's
 * UseUnicode. Every write of content goes through WriteBuffer and then InternalWriteBuffer, which
 * validates the text first and writes nothing when the bytes are already there, so Changed fires
 * only on a real difference. Each date-time kind trims what it keeps through StoredPart, and
 * RegisterPermaBlobAttributeClasses maps each class to its attribute type.
 */
#include "PermaBlobAttributes.h"

#include "DateTime.h"
#include "Formats.h"
#include "Graphics.h"
#include "PermaConnector.h"
#include "PermaMessages.h"
#include "PermaRegistry.h"
#include "PermaStreams.h"
#include "PermaUtils.h"
#include "PermaXml.h"
#include "TextCodecs.h"
#include "Variants.h"

#include <algorithm>

namespace corvix {

// TPermaBlob

TPermaBlob::TPermaBlob() = default;
TPermaBlob::~TPermaBlob() = default;

// stream_ is mutable, so const readers such as GetValue can create the stream on their first call.
TMemoryStream* TPermaBlob::Stream() const
{
    if (!stream_)
        stream_ = std::make_unique<TMemoryStream>();
    return stream_.get();
}

int TPermaBlob::GetSize() const
{
    // With no stream yet the size is 0, and no stream is made just to measure it.
    return stream_ ? static_cast<int>(stream_->Size()) : 0;
}

bool TPermaBlob::UseUnicode() const
{
    TPermaObject* owner = Owner();
    // The owner's connector is used first, then the default connector; with neither, text goes the
    // ANSI way.
    TPermaConnector* connector = owner ? owner->Connector() : nullptr;
    if (!connector)
        connector = GetDefaultConnector();
    return connector && connector->UseUnicode();
}

QByteArray TPermaBlob::TextBytes(const QString& text) const
{
    // A memo is text in the object's XML form.
    if (dynamic_cast<const TPermaMemo*>(this))
        CheckXmlValue(text, Name());
    // With UseUnicode the text is encoded as is; only the ANSI path can fail.
    if (UseUnicode())
        return EncodeText(text, TEncoding::Unicode);
    if (!CanEncodeText(text, TEncoding::ANSI)) {
        // Finds the first character that cannot be encoded, so the error message can name it.
        const auto unwritable =
            std::find_if(text.begin(), text.end(), [](QChar c) { return !CanEncodeText(QString(c), TEncoding::ANSI); });
        ConversionError(PermaMessage(permamsg::SCharacterNotInCodePage, *unwritable));
    }
    return EncodeText(text, TEncoding::ANSI);
}

QString TPermaBlob::BytesText(const QByteArray& bytes) const
{
    if (UseUnicode())
        return DecodeText(bytes.left(bytes.size() / 2 * 2), TEncoding::Unicode);
    return DecodeText(bytes, TEncoding::ANSI);
}

QString TPermaBlob::GetValue() const
{
    // An empty blob yields a null QString, not the decoding of an empty array.
    return GetSize() == 0 ? QString() : BytesText(Stream()->Memory());
}

void TPermaBlob::SetValue(const QString& value)
{
    ReplaceBytes(TextBytes(value));
}

QByteArray TPermaBlob::Bytes() const
{
    return GetSize() == 0 ? QByteArray() : Stream()->Memory();
}

void TPermaBlob::SetBytes(const QByteArray& value)
{
    ReplaceBytes(value);
}

void TPermaBlob::ReplaceBytes(const QByteArray& bytes)
{
    // Empty content empties the stream through Clear, which marks the attribute changed even when
    // it was already empty.
    if (bytes.isEmpty()) {
        Clear();
        return;
    }
    // Written over the old content, so that validation comes first and equal bytes are no change.
    const bool shorter = bytes.size() < GetSize();
    WriteBuffer(bytes.constData(), 0, static_cast<int>(bytes.size()));
    if (shorter) {
        Stream()->SetSize(bytes.size());
        Changed();
    }
}

void TPermaBlob::Clear()
{
    // Clear calls Changed unconditionally, unlike WriteBuffer.
    Stream()->Clear();
    Changed();
}

void TPermaBlob::LoadDataFromStream(TStream* stream)
{
    if (!stream)
        return;
    // The whole content is replaced and always marked changed, even when the loaded bytes are
    // equal.
    Stream()->LoadFromStream(stream);
    Changed();
}

void TPermaBlob::SaveDataToStream(TStream* stream) const
{
    if (stream)
        Stream()->SaveToStream(stream);
}

int TPermaBlob::ReadBuffer(void* buffer, int position, int count) const
{
    return InternalReadBuffer(buffer, position, count);
}

int TPermaBlob::WriteBuffer(const void* buffer, int position, int count)
{
    const int written = InternalWriteBuffer(buffer, position, count);
    // Bytes that were there already change nothing, nor clear a change made before.
    if (written > 0)
        Changed();
    return written;
}

int TPermaBlob::InternalReadBuffer(void* buffer, int position, int count) const
{
    Stream()->SetPosition(position);
    return static_cast<int>(Stream()->Read(buffer, count));
}

int TPermaBlob::InternalWriteBuffer(const void* buffer, int position, int count)
{
    // A nonpositive count or a negative position writes nothing and returns 0, so WriteBuffer
    // leaves the changed state alone.
    if (count <= 0 || position < 0)
        return 0;
    const QByteArray bytes(static_cast<const char*>(buffer), count);
    // Only the text of the bytes being written is validated, not the whole content; a validation
    // error stops the write before the stream is touched.
    Validate(BytesText(bytes));
    // When position lies past the end, mid gives fewer bytes than count, so the comparison fails
    // and the bytes are written.
    if (Stream()->Memory().mid(position, count) == bytes)
        return 0;
    Stream()->SetPosition(position);
    Stream()->WriteBuffer(bytes);
    return count;
}

QVariant TPermaBlob::GetAsVariant() const
{
    return GetValue();
}

void TPermaBlob::DoSetAsVariant(const QVariant& value)
{
    // The variant is turned into text, so a non-text variant stores its string form.
    const QString text = FromVariant(value, VarToStr);
    // Setting the same text again writes nothing and causes no change.
    if (text != GetValue())
        SetValue(text);
}

void TPermaBlob::Initialize()
{
    // Without metadata there is no default, and the content is left as it is.
    if (!Metadata())
        return;
    // TextBytes may raise the conversion error for a default that the ANSI encoding cannot hold.
    const QByteArray bytes = TextBytes(MetadataDefault());
    // An empty default leaves a blob that has no stream yet as it is: empty all the same, its
    // stream made when first needed (most memos of a large folder never hold a byte).
    if (bytes.isEmpty() && !stream_)
        return;
    // Cleared first so that a longer old content leaves no tail behind the default; Initialize
    // itself does not call Changed, and Reset adds that.
    Stream()->Clear();
    Stream()->WriteBuffer(bytes);
}

void TPermaBlob::Reset()
{
    if (Metadata())
        Initialize();
    else
        Stream()->Clear();
    Changed();
}

void TPermaBlob::Assign(const TPersistent* source)
{
    if (auto* blob = dynamic_cast<const TPermaBlob*>(source)) {
        // Assigning a blob to itself would load the stream from itself, so it is skipped.
        if (blob != this)
            LoadDataFromStream(blob->Stream());
        return;
    }
    TPermaSimple::Assign(source);
}

void TPermaBlob::AssignTo(TPersistent* dest) const
{
    if (auto* picture = dynamic_cast<TPicture*>(dest))
        AssignToPicture(picture);
    else
        TPermaSimple::AssignTo(dest);
}

void TPermaBlob::AssignPicture(TPicture* source)
{
    TMemoryStream image;
    // With no source or no graphic, the empty image is loaded, which empties the content.
    if (source && source->Graphic())
        source->Graphic()->SaveToStream(&image);
    Stream()->LoadFromStream(&image);
    Changed();
}

void TPermaBlob::AssignToPicture(TPicture* dest) const
{
    // An empty blob gives the picture no graphic at all.
    if (GetSize() == 0) {
        dest->SetGraphic(nullptr);
        return;
    }
    // The format is read from the bytes themselves; a stream no format recognises raises an error,
    // as does a format with no graphic class.
    const TPermaGraphicFileFormat format = GraphicFormatOfStream(Stream());
    if (format == gffUnknown)
        throw EPermaError(PermaMessage(permamsg::SGraphicFormatNotSupported));
    std::unique_ptr<TGraphic> graphic = NewGraphic(GraphicClassForFormat(format));
    if (!graphic)
        throw EPermaError(PermaMessage(permamsg::SGraphicClassNotSupported));
    graphic->LoadFromStream(Stream());
    dest->Assign(graphic.get());
}

void TPermaBlob::WriteValue(TPermaWriter* writer)
{
    writer->WriteBinary([this](TStream* data) { SaveDataToStream(data); });
}

void TPermaBlob::ReadValue(TPermaReader* reader)
{
    reader->ReadBinary([this](TStream* data) { LoadDataFromStream(data); });
}

void TPermaBlob::ReadXmlValue(TPermaXMLObjectReader* reader)
{
    // XML holds the bytes as hexadecimal text; it is trimmed before decoding.
    TBytesStream data(QByteArray::fromHex(reader->ReadText().trimmed().toLatin1()));
    LoadDataFromStream(&data);
}

// TPermaMemo

void TPermaMemo::WriteValue(TPermaWriter* writer)
{
    // A memo is streamed as its decoded text, unlike a plain blob, which is written as binary
    // data.
    writer->WriteString(GetValue());
}

void TPermaMemo::ReadValue(TPermaReader* reader)
{
    SetValue(reader->ReadString());
}

void TPermaMemo::ReadXmlValue(TPermaXMLObjectReader* reader)
{
    SetValue(reader->ReadText());
}

// TPermaCustomDateTime and its kinds

void TPermaCustomDateTime::SetValue(TDateTime value)
{
    // The value is trimmed by StoredPart before it is kept: a TPermaDate given 45000.75 keeps
    // 45000.
    if (value == value_)
        return;
    value_ = StoredPart(value);
    Changed();
}

TDateTime TPermaCustomDateTime::DefaultDateTime() const
{
    const QString text = MetadataDefault();
    // An empty default means 0, the zero date-time.
    if (text.isEmpty())
        return 0;
    // The keywords are matched in any case and evaluated at the moment of the call.
    const QString key = text.toUpper();
    if (key == QLatin1String("NOW"))
        return Now();
    if (key == QLatin1String("DATE"))
        return Date();
    if (key == QLatin1String("TIME"))
        return Time();
    try {
        // Any other text is read as a compact date-time text, and a parse failure is reported
        // through ConversionError.
        return CompactTextToDateTime(text);
    } catch (const Exception& e) {
        ConversionError(e);
    }
}

void TPermaCustomDateTime::Initialize()
{
    // The default is trimmed the same way SetValue trims, and no change is marked here.
    value_ = StoredPart(DefaultDateTime());
}

void TPermaCustomDateTime::Reset()
{
    Initialize();
    Changed();
}

bool TPermaCustomDateTime::GetIsDefault() const
{
    // The default is recomputed on each call, so a "NOW" default matches only while the clock
    // gives the same StoredPart.
    return value_ == StoredPart(DefaultDateTime());
}

bool TPermaCustomDateTime::GetIsNull() const
{
    // Zero counts as null only when the metadata allows null; otherwise 0 is an ordinary value.
    return MetadataUseNull() && GetAsDateTime() == 0;
}

TDateTime TPermaCustomDateTime::GetAsDate() const
{
    return DateOf(value_);
}

TDateTime TPermaCustomDateTime::GetAsTime() const
{
    return TimeOf(value_);
}

void TPermaCustomDateTime::DoSetAsDate(TDateTime value)
{
    SetValue(DateOf(value));
}

void TPermaCustomDateTime::DoSetAsTime(TDateTime value)
{
    SetValue(TimeOf(value));
}

QString TPermaCustomDateTime::GetAsString() const
{
    return DateTimeToStr(value_);
}

void TPermaCustomDateTime::DoSetAsString(const QString& value)
{
    // A failed parse goes through ConversionError and never reaches SetValue with a partial
    // result.
    TDateTime parsed = 0;
    try {
        parsed = StrToDateTime(value);
    } catch (const Exception& e) {
        ConversionError(e);
    }
    SetValue(parsed);
}

QVariant TPermaCustomDateTime::GetAsVariant() const
{
    return VarFromDateTime(value_);
}

void TPermaCustomDateTime::DoSetAsVariant(const QVariant& value)
{
    SetValue(FromVariant(value, VarToDateTime));
}

void TPermaCustomDateTime::DoSetAsCurrency(Currency)
{
    // A date-time refuses to be set from a currency value and reports an access error for the type
    // Float.
    AccessError(QStringLiteral("Float"));
}

QString TPermaCustomDateTime::GetDisplayText() const
{
    // A zero value shows as empty text, not as the date it would stand for.
    if (value_ == 0)
        return {};
    const QString mask = MetadataEditMask();
    // The metadata's edit mask, when given, formats the value; otherwise the kind's own
    // GetAsString is used.
    return mask.isEmpty() ? GetAsString() : FormatDateTime(mask, value_);
}

void TPermaCustomDateTime::Assign(const TPersistent* source)
{
    if (auto* other = dynamic_cast<const TPermaCustomDateTime*>(source)) {
        // The value passes through SetValue, so assigning a date-time to a TPermaDate keeps only
        // the date part.
        SetValue(other->GetValue());
        return;
    }
    TPermaSimple::Assign(source);
}

void TPermaCustomDateTime::WriteValue(TPermaWriter* writer)
{
    writer->WriteDate(value_);
}

void TPermaCustomDateTime::ReadValue(TPermaReader* reader)
{
    SetValue(reader->ReadDate());
}

void TPermaCustomDateTime::ReadXmlValue(TPermaXMLObjectReader* reader)
{
    // XML holds the compact text form; surrounding whitespace is trimmed before parsing.
    SetValue(CompactTextToDateTime(reader->ReadText().trimmed()));
}

TDateTime TPermaDate::GetAsTime() const
{
    // A date-only attribute refuses any reading or writing of its time part.
    AccessError(QStringLiteral("Time"));
}

void TPermaDate::DoSetAsTime(TDateTime)
{
    AccessError(QStringLiteral("Time"));
}

TDateTime TPermaDate::StoredPart(TDateTime x) const
{
    // The time of day is cut off, so only whole days are kept.
    return DateOf(x);
}

TDateTime TPermaTime::GetAsDate() const
{
    AccessError(QStringLiteral("Date"));
}

QString TPermaTime::GetAsString() const
{
    // Only the time is shown, since the stored value keeps no date part.
    return TimeToStr(StoredValue());
}

void TPermaTime::DoSetAsDate(TDateTime)
{
    AccessError(QStringLiteral("Date"));
}

TDateTime TPermaTime::StoredPart(TDateTime x) const
{
    // Only the fraction, the time of day, is kept.
    return TimeOf(x);
}

void RegisterPermaBlobAttributeClasses()
{
    // Each class is registered, and the class returned is then mapped to its attribute type.
    RegisterPermaAttributeClass(atBlob, RegisterPermaClass<TPermaBlob>());
    RegisterPermaAttributeClass(atMemo, RegisterPermaClass<TPermaMemo>());
    RegisterPermaAttributeClass(atGraphic, RegisterPermaClass<TPermaGraphic>());
    RegisterPermaAttributeClass(atDateTime, RegisterPermaClass<TPermaDateTime>());
    RegisterPermaAttributeClass(atDate, RegisterPermaClass<TPermaDate>());
    RegisterPermaAttributeClass(atTime, RegisterPermaClass<TPermaTime>());
}

}  // namespace corvix
