#pragma once

#include "Object.h"
#include "TextCodecs.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <bit>
#include <cstring>
#include <type_traits>

namespace corvix {

enum TSeekOrigin {
    soFromBeginning = 0,
    soFromCurrent = 1,
    soFromEnd = 2,
    soBeginning = soFromBeginning,
    soCurrent = soFromCurrent,
    soEnd = soFromEnd
};

// File stream modes: one access mode, optionally or-ed with a share mode (accepted, not enforced).
inline constexpr quint16 fmCreate = 0xFF00;
inline constexpr quint16 fmOpenRead = 0x0000;
inline constexpr quint16 fmOpenWrite = 0x0001;
inline constexpr quint16 fmOpenReadWrite = 0x0002;
inline constexpr quint16 fmShareCompat = 0x0000;
inline constexpr quint16 fmShareExclusive = 0x0010;
inline constexpr quint16 fmShareDenyWrite = 0x0020;
inline constexpr quint16 fmShareDenyRead = 0x0030;
inline constexpr quint16 fmShareDenyNone = 0x0040;

// A sequence of bytes with a position.
class TStream : public TObject {
    Q_GADGET
    CORVIX_CLASS
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    // Transfers up to count bytes and answers how many were transferred.
    virtual qint64 Read(void* buffer, qint64 count) = 0;
    virtual qint64 Write(const void* buffer, qint64 count) = 0;
    // Moves the position and answers the new one (-1 when the stream cannot move there).
    virtual qint64 Seek(qint64 offset, TSeekOrigin origin) = 0;

    qint64 Position() { return Seek(0, soFromCurrent); }
    void SetPosition(qint64 position) { Seek(position, soFromBeginning); }
    virtual qint64 Size();
    virtual void SetSize(qint64 size);

    // Transfer exactly count bytes, else raise EReadError / EWriteError.
    void ReadBuffer(void* buffer, qint64 count);
    void WriteBuffer(const void* buffer, qint64 count);
    QByteArray ReadBytes(qint64 count);
    void WriteBuffer(const QByteArray& bytes) { WriteBuffer(bytes.constData(), bytes.size()); }
    // Copies count bytes from source's position; count 0 copies the whole source from its start.
    qint64 CopyFrom(TStream* source, qint64 count, qint64 bufferSize = 64 * 1024);

    // Little-endian integers (1, 2, 4 or 8 bytes) and floats.
    template <typename T>
    T ReadLE()
    {
        uchar bytes[sizeof(T)];
        ReadBuffer(bytes, sizeof(T));
        return std::bit_cast<T>(qFromLittleEndian<LEBits<T>>(bytes));
    }
    template <typename T>
    void WriteLE(T value)
    {
        uchar bytes[sizeof(T)];
        qToLittleEndian<LEBits<T>>(std::bit_cast<LEBits<T>>(value), bytes);
        WriteBuffer(bytes, sizeof(T));
    }

private:
    // The integer type whose bytes ReadLE and WriteLE swap: T itself, or one of a float's size.
    template <typename T>
    using LEBits =
        std::conditional_t<std::is_floating_point_v<T>, std::conditional_t<sizeof(T) == 4, quint32, quint64>, T>;
};

// The text of the stream from its position to its end: a byte-order mark decides the encoding,
// else UTF-8 when the bytes are valid UTF-8, else Windows-1252.
QString ReadStreamText(TStream* stream);

// A stream in memory.
class TMemoryStream : public TStream {
    Q_GADGET
    CORVIX_CLASS
public:
    TMemoryStream() = default;

    qint64 Read(void* buffer, qint64 count) override;
    qint64 Write(const void* buffer, qint64 count) override;
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;
    qint64 Size() override { return data_.size(); }
    // Resizes (new bytes are zero); a position beyond the new end moves to it.
    void SetSize(qint64 size) override;

    const QByteArray& Memory() const { return data_; }
    void Clear();
    // Replaces the content with the whole of stream / the file; the position is kept.
    void LoadFromStream(TStream* stream);
    void LoadFromFile(const QString& fileName);
    // Writes the whole content, whatever the position.
    void SaveToStream(TStream* stream);
    void SaveToFile(const QString& fileName);

protected:
    QByteArray data_;
    qint64 position_ = 0;
};

// A memory stream over given bytes.
class TBytesStream : public TMemoryStream {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TBytesStream(const QByteArray& bytes = {});
    const QByteArray& Bytes() const { return data_; }
};

// A memory stream of text in an encoding (Windows-1252 by default).
class TStringStream : public TBytesStream {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TStringStream(const QString& text = {}, TEncoding encoding = TEncoding::Default);
    explicit TStringStream(const QByteArray& bytes, TEncoding encoding = TEncoding::Default);

    TEncoding Encoding() const { return encoding_; }
    // The whole content decoded.
    QString DataString() const { return DecodeText(data_, encoding_); }
    // Decodes up to count bytes from the position.
    QString ReadString(qint64 count);
    void WriteString(const QString& text) { WriteBuffer(EncodeText(text, encoding_)); }

private:
    TEncoding encoding_ = TEncoding::Default;
};

// A stream over a file. fmCreate creates or empties it; the open modes need an existing file.
class TFileStream : public TStream {
    Q_GADGET
    CORVIX_CLASS
public:
    TFileStream(const QString& fileName, quint16 mode);
    ~TFileStream() override;

    qint64 Read(void* buffer, qint64 count) override;
    qint64 Write(const void* buffer, qint64 count) override;
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;
    qint64 Size() override { return file_.size(); }
    void SetSize(qint64 size) override;

    const QString& FileName() const { return fileName_; }

private:
    QString fileName_;
    QFile file_;
    bool canRead_ = true;
    bool canWrite_ = true;
};

}  // namespace corvix
