/*
 * Implements a buffered reader and writer of the tagged binary value stream. Each value is a
 * one-byte TValueType tag followed by a payload whose length depends on the tag, little-endian
 * throughout. TAbstractReader reads ahead into its buffer, and FlushBuffer gives unread bytes back
 * to the stream, so after a flush the stream stands at Position(); NextValue peeks by reading a
 * tag and stepping back. TAbstractWriter collects bytes and writes them out when full, on
 * SetPosition and on destruction. The writer picks the smallest integer tag and the shortest
 * string form, while the reader also accepts the wider forms.
 */
#include "Filer.h"

#include "Exceptions.h"
#include "Extended80.h"
#include "TextCodecs.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace corvix {

namespace {

// Indexed by the tag byte; ValueTypeName prints any other byte as its number, so 30 becomes
// "(30)".
constexpr std::array<const char*, 22> kValueTypeNames = {
    "vaNull",     "vaList", "vaInt8",    "vaInt16", "vaInt32",      "vaExtended", "vaString",     "vaIdent",
    "vaFalse",    "vaTrue", "vaBinary",  "vaSet",   "vaLString",    "vaNil",      "vaCollection", "vaSingle",
    "vaCurrency", "vaDate", "vaWString", "vaInt64", "vaUTF8String", "vaDouble"};

// Nesting of lists and collections that SkipValue follows before it gives up.
constexpr int kMaxSkipDepth = 64;

[[noreturn]] void StreamReadError()
{
    throw EReadError(QStringLiteral("Stream read error"));
}

template <typename T>
T FromLE(const QByteArray& bytes)
{
    // Reads from the front of bytes; callers pass the sizeof(T) bytes that ReadBytes returned.
    return qFromLittleEndian<T>(reinterpret_cast<const uchar*>(bytes.constData()));
}

template <typename T>
QByteArray ToLE(T value)
{
    QByteArray bytes(sizeof(T), Qt::Uninitialized);
    qToLittleEndian<T>(value, reinterpret_cast<uchar*>(bytes.data()));
    return bytes;
}

}  // namespace

QString ValueTypeName(int value)
{
    if (value >= 0 && value < static_cast<int>(kValueTypeNames.size()))
        return QString::fromLatin1(kValueTypeNames[value]);
    return QStringLiteral("(%1)").arg(value);
}

// TAbstractReader

TAbstractReader::TAbstractReader(TStream* stream, int bufSize)
    : stream_(stream), buffer_(std::max(bufSize, 16), Qt::Uninitialized)
{}

TAbstractReader::~TAbstractReader()
{
    try {
        // Gives read-ahead bytes back to the stream, so later direct access starts right after the
        // last consumed value; errors are swallowed because a destructor must not throw.
        FlushBuffer();
    } catch (...) {
    }
}

qint64 TAbstractReader::Position() const
{
    // The stream is ahead by the bytes still buffered. Example: stream at 100 after a 64-byte fill
    // with 10 consumed gives 100 - 54 = 46.
    return stream_->Position() - (bufEnd_ - bufPos_);
}

void TAbstractReader::SetPosition(qint64 value)
{
    const qint64 bufferStart = stream_->Position() - bufEnd_;
    // A target inside the filled buffer, its end included, only moves bufPos_, avoiding a seek and
    // a refill; other targets drop the buffer first.
    if (bufEnd_ > 0 && value >= bufferStart && value <= bufferStart + bufEnd_) {
        bufPos_ = value - bufferStart;
        return;
    }
    FlushBuffer();
    stream_->SetPosition(value);
}

qint64 TAbstractReader::Remaining() const
{
    // ReadBytes and SkipBytes check lengths against this before allocating, so a corrupt length
    // fails as a read error rather than as a huge allocation.
    return (bufEnd_ - bufPos_) + std::max<qint64>(0, stream_->Size() - stream_->Position());
}

void TAbstractReader::FlushBuffer()
{
    // Seeking back over the unread bytes makes the stream position equal Position().
    if (bufEnd_ > bufPos_)
        stream_->Seek(-(bufEnd_ - bufPos_), soFromCurrent);
    bufPos_ = bufEnd_ = 0;
}

void TAbstractReader::Fill()
{
    bufPos_ = 0;
    bufEnd_ = stream_->Read(buffer_.data(), buffer_.size());
    // Zero or a negative count means the data ran out in the middle of a value; the buffer is left
    // empty before the error.
    if (bufEnd_ <= 0) {
        bufEnd_ = 0;
        StreamReadError();
    }
}

void TAbstractReader::Read(void* buffer, qint64 count)
{
    auto* out = static_cast<char*>(buffer);
    while (count > 0) {
        if (bufPos_ == bufEnd_)
            Fill();
        const qint64 n = std::min(count, bufEnd_ - bufPos_);
        std::memcpy(out, buffer_.constData() + bufPos_, static_cast<size_t>(n));
        bufPos_ += n;
        out += n;
        count -= n;
    }
}

QByteArray TAbstractReader::ReadBytes(qint64 count)
{
    if (count < 0 || count > Remaining())
        StreamReadError();
    QByteArray bytes(count, Qt::Uninitialized);
    Read(bytes.data(), count);
    return bytes;
}

quint8 TAbstractReader::ReadByte()
{
    quint8 b = 0;
    Read(&b, 1);
    return b;
}

void TAbstractReader::SkipBytes(qint64 count)
{
    if (count < 0 || count > Remaining())
        StreamReadError();
    if (count <= bufEnd_ - bufPos_) {
        bufPos_ += count;
        return;
    }
    SetPosition(Position() + count);
}

TValueType TAbstractReader::ReadValue()
{
    return static_cast<TValueType>(ReadByte());
}

TValueType TAbstractReader::NextValue()
{
    const TValueType value = ReadValue();
    // ReadByte refills only when the buffer is empty, so the tag just read is still buffered and
    // stepping back un-reads it without touching the stream.
    --bufPos_;
    return value;
}

bool TAbstractReader::EndOfList()
{
    // Peeks, leaving the terminating vaNull for ReadListEnd.
    return NextValue() == vaNull;
}

void TAbstractReader::ReadListEnd()
{
    CheckValue(vaNull);
}

void TAbstractReader::CheckValue(TValueType value)
{
    if (ReadValue() != value) {
        UnreadValueError();
    }
}

void TAbstractReader::PropValueError()
{
    throw EReadError(QStringLiteral("Invalid property value"));
}

void TAbstractReader::UnreadValueError()
{
    // Steps back over the tag, so Position() still points at the unexpected value when the error
    // surfaces.
    --bufPos_;
    PropValueError();
}

QString TAbstractReader::ReadStr()
{
    // One length byte, then up to 255 UTF-8 bytes, the form WriteStr writes.
    const quint8 length = ReadByte();
    return QString::fromUtf8(ReadBytes(length));
}

qint64 TAbstractReader::ReadInteger()
{
    switch (ReadValue()) {
    case vaInt8: return static_cast<qint8>(ReadByte());
    case vaInt16: return FromLE<qint16>(ReadBytes(2));
    case vaInt32: return FromLE<qint32>(ReadBytes(4));
    default: break;
    }
    // UnreadValueError throws, so control never leaves the end of the function.
    UnreadValueError();
}

qint64 TAbstractReader::ReadInt64()
{
    // vaInt64 is peeked for first because ReadInteger accepts only the 8-, 16- and 32-bit tags.
    if (NextValue() == vaInt64) {
        ReadValue();
        return FromLE<qint64>(ReadBytes(8));
    }
    return ReadInteger();
}

double TAbstractReader::ReadFloat()
{
    // Any tag other than the three float widths is read as an integer, so a stored 3 reads as 3.0.
    switch (NextValue()) {
    case vaExtended: {
        ReadValue();
        Extended80 bytes;
        Read(bytes.data(), bytes.size());
        return ExtendedToDouble(bytes);
    }
    case vaDouble: ReadValue(); return std::bit_cast<double>(FromLE<quint64>(ReadBytes(8)));
    case vaSingle: ReadValue(); return std::bit_cast<float>(FromLE<quint32>(ReadBytes(4)));
    default: return static_cast<double>(ReadInteger());
    }
}

Currency TAbstractReader::ReadCurrency()
{
    if (NextValue() == vaCurrency) {
        ReadValue();
        return Currency::FromScaled(FromLE<qint64>(ReadBytes(8)));
    }
    // A plain integer counts whole currency units and is scaled; vaCurrency already holds the
    // scaled value.
    return Currency::FromScaled(ReadInteger() * Currency::Scale);
}

TDateTime TAbstractReader::ReadDate()
{
    if (NextValue() == vaDate) {
        ReadValue();
        const double value = std::bit_cast<double>(FromLE<quint64>(ReadBytes(8)));
        // Checked on read, so infinity, NaN or a value outside years 1 to 9999 fails here rather
        // than in later date arithmetic.
        if (!IsValidDateTime(value))
            throw EReadError(QStringLiteral("Invalid date and time value in stream: %1").arg(value, 0, 'g', 17));
        return value;
    }
    // The integer form is a whole day count, at midnight.
    const qint64 days = ReadInteger();
    if (!IsValidDateTime(static_cast<double>(days)))
        throw EReadError(QStringLiteral("Invalid date and time value in stream: %1").arg(days));
    return static_cast<double>(days);
}

QString TAbstractReader::ReadStringOf(TValueType type)
{
    switch (type) {
    // vaString and vaLString differ only in the width of their length, one byte or four, and both
    // are decoded as ANSI.
    case vaString: return DecodeText(ReadBytes(ReadByte()), TEncoding::ANSI);
    case vaLString: return DecodeText(ReadBytes(FromLE<quint32>(ReadBytes(4))), TEncoding::ANSI);
    case vaWString: {
        // The length counts UTF-16 code units, so the payload is twice that in bytes.
        const qint64 units = FromLE<quint32>(ReadBytes(4));
        const QByteArray bytes = ReadBytes(units * 2);
        QString text(units, Qt::Uninitialized);
        qFromLittleEndian<quint16>(bytes.constData(), units, text.data());
        return text;
    }
    case vaUTF8String: return QString::fromUtf8(ReadBytes(FromLE<quint32>(ReadBytes(4))));
    default: PropValueError();
    }
}

QString TAbstractReader::ReadString()
{
    // The tag is consumed before the check so that UnreadValueError can step back over it.
    const TValueType type = ReadValue();
    if (type != vaString && type != vaLString && type != vaWString && type != vaUTF8String) {
        UnreadValueError();
    }
    return ReadStringOf(type);
}

QString TAbstractReader::ReadIdent()
{
    // The literal tags map back to the words WriteIdent encodes, so False, True, nil and Null
    // round-trip as identifiers.
    switch (ReadValue()) {
    case vaIdent: return ReadStr();
    case vaFalse: return QStringLiteral("False");
    case vaTrue: return QStringLiteral("True");
    case vaNil: return QStringLiteral("nil");
    case vaNull: return QStringLiteral("Null");
    default: break;
    }
    UnreadValueError();
}

bool TAbstractReader::ReadBoolean()
{
    const TValueType value = ReadValue();
    if (value != vaTrue && value != vaFalse) {
        UnreadValueError();
    }
    return value == vaTrue;
}

QStringList TAbstractReader::ReadSet()
{
    CheckValue(vaSet);
    QStringList names;
    // Names end with an empty name, a zero length byte; an empty set is that terminator alone.
    for (QString name = ReadStr(); !name.isEmpty(); name = ReadStr())
        names.append(name);
    return names;
}

void TAbstractReader::SkipValue()
{
    SkipValueAt(0);
}

void TAbstractReader::SkipValueAt(int depth)
{
    // Bounds the recursion through nested lists and collections, so a deeply nested or corrupt
    // stream raises a read error instead of exhausting the stack.
    if (depth > kMaxSkipDepth)
        PropValueError();
    const TValueType type = ReadValue();
    switch (type) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil: return;
    case vaList:
        // Each item is itself a tagged value, skipped recursively up to the vaNull end marker.
        while (!EndOfList())
            SkipValueAt(depth + 1);
        ReadListEnd();
        return;
    case vaInt8: SkipBytes(1); return;
    case vaInt16: SkipBytes(2); return;
    case vaInt32:
    case vaSingle: SkipBytes(4); return;
    case vaExtended: SkipBytes(10); return;
    case vaCurrency:
    case vaDate:
    case vaInt64:
    case vaDouble: SkipBytes(8); return;
    case vaString:
    // vaString and vaIdent both carry a one-byte length.
    case vaIdent: SkipBytes(ReadByte()); return;
    case vaBinary:
    case vaLString:
    case vaUTF8String: SkipBytes(FromLE<quint32>(ReadBytes(4))); return;
    // Widened before doubling so that a length near 2^32 does not wrap; Remaining() then rejects
    // it.
    case vaWString: SkipBytes(2 * static_cast<qint64>(FromLE<quint32>(ReadBytes(4)))); return;
    case vaSet:
        while (const quint8 length = ReadByte())
            SkipBytes(length);
        return;
    case vaCollection:
        while (!EndOfList()) {
            const TValueType next = NextValue();
            // A collection item may start with an integer index, then holds a list of property
            // name and value pairs ended by vaNull; the collection ends with its own vaNull.
            if (next == vaInt8 || next == vaInt16 || next == vaInt32)
                SkipValueAt(depth + 1);
            CheckValue(vaList);
            while (!EndOfList()) {
                ReadStr();
                SkipValueAt(depth + 1);
            }
            ReadListEnd();
        }
        ReadListEnd();
        return;
    }
    // Tags not handled in the switch, such as bytes beyond the known types, end here as a property
    // value error.
    UnreadValueError();
}

// TAbstractWriter

TAbstractWriter::TAbstractWriter(TStream* stream, int bufSize)
    : stream_(stream), buffer_(std::max(bufSize, 16), Qt::Uninitialized), capacity_(buffer_.size())
{}

TAbstractWriter::~TAbstractWriter()
{
    try {
        // Unwritten bytes reach the stream here; a write error at this point is lost, since a
        // destructor must not throw.
        FlushBuffer();
    } catch (...) {
    }
}

qint64 TAbstractWriter::Position() const
{
    // Buffered bytes have not reached the stream yet, so they add to its position.
    return stream_->Position() + bufPos_;
}

void TAbstractWriter::SetPosition(qint64 value)
{
    FlushBuffer();
    stream_->SetPosition(value);
}

void TAbstractWriter::FlushBuffer()
{
    if (bufPos_ > 0) {
        const qint64 n = bufPos_;
        // Cleared before writing, so a throwing WriteBuffer does not leave the same bytes to be
        // written again by a later flush or by the destructor.
        bufPos_ = 0;
        stream_->WriteBuffer(buffer_.constData(), n);
    }
}

void TAbstractWriter::Write(const void* buffer, qint64 count)
{
    const auto* in = static_cast<const char*>(buffer);
    while (count > 0) {
        // The buffer is emptied only when another byte needs room, so a full buffer can wait until
        // the next write or flush.
        if (bufPos_ == capacity_)
            FlushBuffer();
        const qint64 n = std::min(count, capacity_ - bufPos_);
        std::memcpy(buffer_.data() + bufPos_, in, static_cast<size_t>(n));
        bufPos_ += n;
        in += n;
        count -= n;
    }
}

void TAbstractWriter::WriteValue(TValueType value)
{
    const quint8 b = value;
    Write(&b, 1);
}

void TAbstractWriter::WriteStr(const QString& name)
{
    const QByteArray bytes = name.toUtf8();
    // A name has a one-byte length; longer UTF-8 is refused rather than cut, and the message shows
    // its first 64 characters.
    if (bytes.size() > 255)
        throw EWriteError(QStringLiteral("Name longer than 255 bytes: %1").arg(name.left(64)));
    const quint8 length = static_cast<quint8>(bytes.size());
    Write(&length, 1);
    Write(bytes);
}

void TAbstractWriter::WriteInteger(qint64 value)
{
    // Uses the smallest tag that holds the value. Example: 200 needs vaInt16, 70000 vaInt32, and
    // 2^40 vaInt64, which ReadInt64 reads but ReadInteger refuses.
    if (value >= -128 && value <= 127) {
        WriteValue(vaInt8);
        const qint8 b = static_cast<qint8>(value);
        Write(&b, 1);
    } else if (value >= -32768 && value <= 32767) {
        WriteValue(vaInt16);
        Write(ToLE<qint16>(static_cast<qint16>(value)));
    } else if (value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max()) {
        WriteValue(vaInt32);
        Write(ToLE<qint32>(static_cast<qint32>(value)));
    } else {
        WriteValue(vaInt64);
        Write(ToLE<qint64>(value));
    }
}

void TAbstractWriter::WriteFloat(double value)
{
    // Always 10-byte extended, which holds any double exactly.
    WriteValue(vaExtended);
    const Extended80 bytes = DoubleToExtended(value);
    Write(bytes.data(), bytes.size());
}

void TAbstractWriter::WriteCurrency(Currency value)
{
    WriteValue(vaCurrency);
    Write(ToLE<qint64>(value.Value));
}

void TAbstractWriter::WriteDate(TDateTime value)
{
    WriteValue(vaDate);
    // The raw IEEE bits of the double, little-endian; ReadDate checks the range on the way back.
    Write(ToLE<quint64>(std::bit_cast<quint64>(value)));
}

// UTF-8 when it is shorter than UTF-16: 7-bit text as vaString (up to 255 bytes) or vaLString,
// other text as vaUTF8String; else (the empty text included) vaWString.
void TAbstractWriter::WriteString(const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    // Compares UTF-8 bytes with UTF-16 bytes. "abc" is 3 < 6 and goes as vaString; text whose
    // characters each take three UTF-8 bytes is never shorter, so it goes as vaWString, as does
    // empty text, where 0 < 0 fails.
    if (utf8.size() < 2 * value.size()) {
        const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<uchar>(c) < 0x80; });
        if (!ascii) {
            WriteValue(vaUTF8String);
            Write(ToLE<quint32>(static_cast<quint32>(utf8.size())));
        } else if (utf8.size() <= 255) {
            WriteValue(vaString);
            const quint8 length = static_cast<quint8>(utf8.size());
            Write(&length, 1);
        } else {
            WriteValue(vaLString);
            Write(ToLE<quint32>(static_cast<quint32>(utf8.size())));
        }
        Write(utf8);
        return;
    }
    WriteValue(vaWString);
    // The length counts UTF-16 code units, as ReadStringOf expects.
    Write(ToLE<quint32>(static_cast<quint32>(value.size())));
    QByteArray units(2 * value.size(), Qt::Uninitialized);
    qToLittleEndian<quint16>(value.utf16(), value.size(), units.data());
    Write(units);
}

void TAbstractWriter::WriteIdent(const QString& ident)
{
    // The match ignores case, so "TRUE" is written as vaTrue and reads back as "True".
    if (ident.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        WriteValue(vaFalse);
    else if (ident.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        WriteValue(vaTrue);
    else if (ident.compare(QLatin1String("Null"), Qt::CaseInsensitive) == 0)
        WriteValue(vaNull);
    else if (ident.compare(QLatin1String("nil"), Qt::CaseInsensitive) == 0)
        WriteValue(vaNil);
    else {
        WriteValue(vaIdent);
        WriteStr(ident);
    }
}

void TAbstractWriter::WriteSet(const QStringList& names)
{
    WriteValue(vaSet);
    // Empty names are skipped because an empty name is the terminator and would end the set early
    // on reading.
    for (const QString& name : names)
        if (!name.isEmpty())
            WriteStr(name);
    // The zero-length name that ends the set.
    WriteStr(QString());
}

}  // namespace corvix
