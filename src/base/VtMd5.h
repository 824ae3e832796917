#pragma once

#include "Streams.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

namespace corvix {

// The four MD5 state words A, B, C, D; as 16 bytes (each word little-endian) the digest.
using TMd5Digest = std::array<quint32, 4>;

// A write-only stream that computes the MD5 digest of everything written to it.
class TVtMd5Stream : public TStream {
    Q_GADGET
    CORVIX_CLASS
public:
    TVtMd5Stream();

    // Adds the bytes one by one; returns count.
    qint64 Write(const void* buffer, qint64 count) override;
    // Reads nothing.
    qint64 Read(void* buffer, qint64 count) override;
    // Ignores its arguments: the number of bytes written since the last reset.
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;

    virtual void AddByte(quint8 b);
    // Finishes the computation and resets the stream.
    virtual TMd5Digest Digest();
    // The digest as 32 upper-case hexadecimal digits; resets the stream like Digest.
    virtual QString DigestString();
    virtual void ResetDigest();

protected:
    virtual void TransformBlock();

private:
    TMd5Digest state_{};
    std::array<quint8, 64> buffer_{};
    int bufferCount_ = 0;
    quint64 blockCount_ = 0;
};

// The 16 digest bytes, each word low byte first.
QByteArray Md5DigestBytes(const TMd5Digest& digest);
// Two upper-case hexadecimal digits per digest byte, in byte order.
QString Md5DigestToHex(const TMd5Digest& digest);
// MD5 of a byte array, as upper-case hexadecimal digits.
QString GetBytesMD5(const QByteArray& bytes);
// MD5 of a file's content as 32 upper-case hexadecimal digits; empty when the name is empty
// or names no existing file. A failure to open or read raises Exception "<message> (<file>)".
QString GetFileMD5(const QString& fileName);

}  // namespace corvix
