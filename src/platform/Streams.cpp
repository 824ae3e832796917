/*
 * Implements byte streams with a position. TStream's generic operations (size, exact transfers,
 * copying) are built only on the virtual Read, Write and Seek calls. So TMemoryStream, a growable
 * QByteArray with its own position, and TFileStream, a QFile, need only supply those calls and a
 * size. Read and Write answer how many bytes moved, 0 for a bad position or a non-positive count.
 * ReadBuffer, WriteBuffer and ReadBytes turn any short transfer into an exception. TBytesStream
 * and TStringStream only seed the memory buffer, the latter by encoding text.
 */
#include "Streams.h"

#include "Exceptions.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace corvix {

QString ReadStreamText(TStream* stream)
{
    const qint64 position = stream->Position();
    // The remaining count is clamped at 0, so a position past the end gives empty text instead of
    // a negative count that ReadBytes would reject.
    return DecodeUtf8OrAnsi(stream->ReadBytes(std::max<qint64>(0, stream->Size() - position)));
}

// --- TStream ----------------------------------------------------------------------------

qint64 TStream::Size()
{
    // Generic size by seeking: remember the position, seek to the end to learn the size, then seek
    // back; subclasses that know their size override this.
    const qint64 position = Seek(0, soFromCurrent);
    const qint64 size = Seek(0, soFromEnd);
    Seek(position, soFromBeginning);
    return size;
}

// The base stream cannot be resized; the call does nothing.
void TStream::SetSize(qint64) {}

void TStream::ReadBuffer(void* buffer, qint64 count)
{
    // A zero count succeeds without calling Read; a negative count or a short read (10 asked with
    // 6 left) throws.
    if (count != 0 && (count < 0 || Read(buffer, count) != count))
        throw EReadError(QStringLiteral("Stream read error"));
}

void TStream::WriteBuffer(const void* buffer, qint64 count)
{
    if (count != 0 && (count < 0 || Write(buffer, count) != count))
        throw EWriteError(QStringLiteral("Stream write error"));
}

QByteArray TStream::ReadBytes(qint64 count)
{
    if (count < 0)
        throw EReadError(QStringLiteral("Stream read error"));
    QByteArray bytes(count, Qt::Uninitialized);
    ReadBuffer(bytes.data(), count);
    return bytes;
}

qint64 TStream::CopyFrom(TStream* source, qint64 count, qint64 bufferSize)
{
    // A buffer size below 1 would keep the loop from advancing, so it is raised to 1.
    bufferSize = std::max<qint64>(bufferSize, 1);
    if (count == 0) {
        // Count 0 rewinds the source first, so the whole source is copied whatever its position
        // was.
        source->SetPosition(0);
        count = source->Size();
    }
    // The buffer is only as large as one chunk needs: copying 100 bytes with the default 64 KiB
    // allocates 100.
    QByteArray buffer(std::min(count, bufferSize), Qt::Uninitialized);
    for (qint64 left = count; left > 0;) {
        const qint64 chunk = std::min(left, bufferSize);
        // A short source read throws here, so the returned count is always the full requested
        // count.
        source->ReadBuffer(buffer.data(), chunk);
        WriteBuffer(buffer.constData(), chunk);
        left -= chunk;
    }
    return count;
}

// --- TMemoryStream ----------------------------------------------------------------------

qint64 TMemoryStream::Read(void* buffer, qint64 count)
{
    // Seek allows a negative position or one past the end; reading there transfers nothing.
    if (position_ < 0 || count <= 0 || position_ >= data_.size())
        return 0;
    // With 10 bytes, position 7 and count 5, n is 3 and the position ends at 10.
    const qint64 n = std::min(count, data_.size() - position_);
    std::memcpy(buffer, data_.constData() + position_, n);
    position_ += n;
    return n;
}

qint64 TMemoryStream::Write(const void* buffer, qint64 count)
{
    if (position_ < 0 || count <= 0)
        return 0;
    const qint64 end = position_ + count;
    // Writing past the end grows the buffer; any gap left by seeking beyond the end is
    // zero-filled.
    if (end > data_.size())
        data_.resize(end, '\0');
    std::memcpy(data_.data() + position_, buffer, count);
    position_ = end;
    return count;
}

qint64 TMemoryStream::Seek(qint64 offset, TSeekOrigin origin)
{
    // No bounds check: the position may become negative or pass the end, and Read and Write deal
    // with both.
    switch (origin) {
    case soFromBeginning: position_ = offset; break;
    case soFromCurrent: position_ += offset; break;
    case soFromEnd: position_ = data_.size() + offset; break;
    }
    return position_;
}

void TMemoryStream::SetSize(qint64 size)
{
    // A negative size empties the buffer.
    data_.resize(std::max<qint64>(size, 0), '\0');
    if (position_ > data_.size())
        position_ = data_.size();
}

void TMemoryStream::Clear()
{
    data_.clear();
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream* stream)
{
    // The source is read from its start whatever its position; this stream's own position is only
    // clamped to the new end.
    stream->SetPosition(0);
    const qint64 count = stream->Size();
    QByteArray bytes = stream->ReadBytes(count);
    data_ = std::move(bytes);
    if (position_ > data_.size())
        position_ = data_.size();
}

void TMemoryStream::LoadFromFile(const QString& fileName)
{
    // The file is opened read-only, so a missing file raises EFOpenError from the constructor.
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&file);
}

void TMemoryStream::SaveToStream(TStream* stream)
{
    stream->WriteBuffer(data_);
}

void TMemoryStream::SaveToFile(const QString& fileName)
{
    // fmCreate creates the file or empties an existing one before the content is written.
    TFileStream file(fileName, fmCreate);
    SaveToStream(&file);
}

// --- TBytesStream and TStringStream -----------------------------------------------------

TBytesStream::TBytesStream(const QByteArray& bytes)
{
    data_ = bytes;
}

TStringStream::TStringStream(const QString& text, TEncoding encoding)
    : TBytesStream(EncodeText(text, encoding)), encoding_(encoding)
{}

TStringStream::TStringStream(const QByteArray& bytes, TEncoding encoding) : TBytesStream(bytes), encoding_(encoding) {}

QString TStringStream::ReadString(qint64 count)
{
    // A negative count reads nothing; the buffer is cut to the bytes actually read, so near the
    // end only the real bytes are decoded.
    QByteArray bytes(std::max<qint64>(count, 0), Qt::Uninitialized);
    bytes.resize(Read(bytes.data(), bytes.size()));
    return DecodeText(bytes, encoding_);
}

// --- TFileStream ------------------------------------------------------------------------

TFileStream::TFileStream(const QString& fileName, quint16 mode) : fileName_(fileName), file_(fileName)
{
    // Messages show the absolute path with the platform's separators.
    const QString shown = QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
    // fmCreate is tested as a whole mask, so an open mode or-ed with share flags never matches it.
    if ((mode & fmCreate) == fmCreate) {
        if (!file_.open(QIODevice::ReadWrite | QIODevice::Truncate))
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(shown, file_.errorString()));
        return;
    }
    // Write-only opening keeps the content, which QIODevice::WriteOnly alone would not.
    QIODevice::OpenMode openMode = QIODevice::ExistingOnly;
    // Only the low two bits choose the access; share flags are ignored.
    switch (mode & 0x0003) {
    case fmOpenWrite:
        openMode |= QIODevice::ReadWrite;
        // Write-only still opens read/write, so existing content stays, and reads are blocked
        // through canRead_.
        canRead_ = false;
        break;
    case fmOpenReadWrite: openMode |= QIODevice::ReadWrite; break;
    default:
        openMode |= QIODevice::ReadOnly;
        canWrite_ = false;
        break;
    }
    if (!file_.open(openMode))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(shown, file_.errorString()));
}

TFileStream::~TFileStream() = default;

qint64 TFileStream::Read(void* buffer, qint64 count)
{
    if (!canRead_ || count <= 0)
        return 0;
    const qint64 read = file_.read(static_cast<char*>(buffer), count);
    // A failing read is an error, not the end of the file.
    if (read < 0)
        throw EReadError(QStringLiteral("Stream read error. %1").arg(file_.errorString()));
    return read;
}

qint64 TFileStream::Write(const void* buffer, qint64 count)
{
    if (!canWrite_ || count <= 0)
        return 0;
    // A failed write (-1) becomes 0, so WriteBuffer reports it as a short write.
    return std::max<qint64>(file_.write(static_cast<const char*>(buffer), count), 0);
}

qint64 TFileStream::Seek(qint64 offset, TSeekOrigin origin)
{
    qint64 target = offset;
    if (origin == soFromCurrent)
        target += file_.pos();
    else if (origin == soFromEnd)
        target += file_.size();
    // A negative target answers -1 without moving.
    if (target < 0 || !file_.seek(target))
        return -1;
    return file_.pos();
}

void TFileStream::SetSize(qint64 size)
{
    // The position is restored after resizing, clamped to the new size: position 100 with size 40
    // ends at 40.
    const qint64 position = file_.pos();
    if (!canWrite_ || size < 0 || !file_.resize(size))
        throw EStreamError(QStringLiteral("Cannot set the size of file \"%1\". %2")
                               .arg(QDir::toNativeSeparators(fileName_), file_.errorString()));
    file_.seek(std::min(position, size));
}

}  // namespace corvix
