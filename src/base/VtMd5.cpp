/*
 * Computes MD5 digests incrementally. Written bytes collect in a 64-byte buffer, and each full
 * buffer is folded into the four state words by TransformBlock. Digest appends the padding and the
 * bit length, takes the state as the result and resets the stream, so one stream can hash several
 * inputs in turn. GetBytesMD5 and GetFileMD5 feed a fresh stream and format the digest as
 * hexadecimal.
 */
#include "VtMd5.h"

#include "Exceptions.h"
#include "Files.h"

#include <memory>

namespace corvix {

namespace {

// The starting state words; ResetDigest restores them, which is what makes a stream reusable after
// Digest.
constexpr TMd5Digest kInitialState = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};

// Per round: the left-rotation amounts of its four steps.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// floor(abs(sin(i + 1)) * 2^32).
constexpr quint32 kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Called only with kShift amounts, all between 4 and 23, so neither shift reaches 32.
constexpr quint32 RotateLeft(quint32 x, int n)
{
    return (x << n) | (x >> (32 - n));
}

constexpr int kCopyBufferSize = 1024 * 1024;

}  // namespace

TVtMd5Stream::TVtMd5Stream()
{
    ResetDigest();
}

qint64 TVtMd5Stream::Write(const void* buffer, qint64 count)
{
    const auto* bytes = static_cast<const quint8*>(buffer);
    for (qint64 i = 0; i < count; ++i)
        AddByte(bytes[i]);
    return count;
}

qint64 TVtMd5Stream::Read(void* /*buffer*/, qint64 /*count*/)
{
    return 0;
}

qint64 TVtMd5Stream::Seek(qint64 /*offset*/, TSeekOrigin /*origin*/)
{
    // Reports the byte count: with 3 whole blocks and 10 buffered bytes it returns 3 * 64 + 10 =
    // 202.
    return qint64(blockCount_ * 64 + quint64(bufferCount_));
}

void TVtMd5Stream::AddByte(quint8 b)
{
    // bufferCount_ stays between 0 and 63 between calls, because reaching 64 transforms the block
    // and resets the count.
    buffer_[std::size_t(bufferCount_++)] = b;
    if (bufferCount_ == 64)
        TransformBlock();
}

TMd5Digest TVtMd5Stream::Digest()
{
    // The length is taken before any padding: 3 data bytes give 24 bits.
    const quint64 bitLength = blockCount_ * 512 + quint64(bufferCount_) * 8;
    AddByte(0x80);
    // Past 56 bytes there is no room left for the 8-byte length, so the block is zero-filled to 64
    // and transformed. Example: 60 data bytes become 61 with 0x80, get 3 zeros, then a new block
    // gets 56 zeros and the length.
    if (bufferCount_ > 56)
        while (bufferCount_ != 0)
            AddByte(0);
    while (bufferCount_ < 56)
        AddByte(0);
    // The length goes low byte first; its eighth byte completes the block and triggers the last
    // TransformBlock.
    for (int i = 0; i < 8; ++i)
        AddByte(quint8(bitLength >> (8 * i)));
    // The state is copied before ResetDigest overwrites it.
    const TMd5Digest result = state_;
    ResetDigest();
    return result;
}

QString TVtMd5Stream::DigestString()
{
    return Md5DigestToHex(Digest());
}

void TVtMd5Stream::ResetDigest()
{
    blockCount_ = 0;
    bufferCount_ = 0;
    buffer_.fill(0);
    state_ = kInitialState;
}

void TVtMd5Stream::TransformBlock()
{
    quint32 x[16];
    // Words are built low byte first, whatever the host byte order.
    for (int i = 0; i < 16; ++i)
        x[i] = quint32(buffer_[4 * i]) | quint32(buffer_[4 * i + 1]) << 8 | quint32(buffer_[4 * i + 2]) << 16 |
               quint32(buffer_[4 * i + 3]) << 24;

    quint32 a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    // Four rounds of 16 steps each, each round with its own mixing function and word order: step
    // 17 in round 1 uses word (5 * 17 + 1) % 16 = 6.
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        quint32 f;
        int k;
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            k = i;
            break;
        case 1:
            f = (b & d) | (c & ~d);
            k = (5 * i + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            k = (3 * i + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            k = (7 * i) % 16;
            break;
        }
        const quint32 rotated = RotateLeft(a + f + kSine[i] + x[k], kShift[round][i % 4]);
        // The registers rotate one place, and only b receives the new sum.
        a = d;
        d = c;
        c = b;
        b = b + rotated;
    }
    // The block's result is added to the running state rather than replacing it.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;

    ++blockCount_;
    bufferCount_ = 0;
    buffer_.fill(0);
}

QByteArray Md5DigestBytes(const TMd5Digest& digest)
{
    QByteArray bytes;
    bytes.reserve(16);
    // Words in order A to D, each low byte first.
    for (quint32 word : digest)
        for (int i = 0; i < 4; ++i)
            bytes.append(char(quint8(word >> (8 * i))));
    return bytes;
}

QString Md5DigestToHex(const TMd5Digest& digest)
{
    // toHex yields lower-case digits, and toUpper turns them into 32 upper-case ones.
    return QString::fromLatin1(Md5DigestBytes(digest).toHex().toUpper());
}

QString GetBytesMD5(const QByteArray& bytes)
{
    TVtMd5Stream stream;
    stream.Write(bytes.constData(), bytes.size());
    return stream.DigestString();
}

QString GetFileMD5(const QString& fileName)
{
    // A missing file gives an empty string, not an exception.
    if (fileName.isEmpty() || !FileExists(fileName))
        return {};
    try {
        TFileStream file(ToNativePath(fileName), fmOpenRead | fmShareDenyWrite);
        TVtMd5Stream md5;
        md5.CopyFrom(&file, 0, kCopyBufferSize);  // raises on a short read, never digests part of a file
        return md5.DigestString();
    } catch (const Exception& e) {
        // Any Exception from opening or copying is raised again with the file name appended;
        // exceptions of other types pass through unchanged.
        throw Exception(QStringLiteral("%1 (%2)").arg(e.Message(), fileName));
    }
}

}  // namespace corvix
