/*
 * Checks GetBytesMD5 against the well-known MD5 test vectors, and against Qt's QCryptographicHash
 * at sizes around the 64-byte block padding limits. TVtMd5Stream is tested as a write-only stream
 * that hashes what is written and starts over once its digest is read. GetFileMD5 is run on large,
 * empty, missing and unreadable files, and all digests are compared as upper-case hex.
 */
#include "Exceptions.h"
#include "TestUtils.h"
#include "VtMd5.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace corvix;

namespace {

QString Reference(const QByteArray& bytes)
{
    // Qt's MD5 in upper-case hex, the form the helpers return.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

}  // namespace

TEST(VtMd5Test, RfcTestSuite)
{
    const struct {
        const char* input;
        const char* digest;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetBytesMD5(QByteArray(c.input)), QString::fromLatin1(c.digest)) << c.input;
}

TEST(VtMd5Test, PaddingAcrossBlockBoundaries)
{
    // MD5 appends a 0x80 byte and an 8-byte length, which fit into the last 64-byte block only
    // when it holds at most 55 data bytes. The sizes 55/56, 63/64/65 and 119/120 sit on either
    // side of those limits.
    for (int size : {55, 56, 57, 63, 64, 65, 119, 120, 128, 1000}) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 7 + 3);
        EXPECT_EQ(GetBytesMD5(bytes), Reference(bytes)) << size;
    }
}

TEST(VtMd5Test, StreamCountsAndResetsOnDigest)
{
    TVtMd5Stream md5;
    const QByteArray data(130, 'x');
    EXPECT_EQ(md5.Write(data.constData(), 100), 100);
    EXPECT_EQ(md5.Write(data.constData() + 100, 30), 30);
    // Seeking reports the amount written, 130, whatever offset is asked, and reading yields
    // nothing: the stream only takes data.
    EXPECT_EQ(md5.Seek(12345, soFromEnd), 130);
    char sink[4];
    EXPECT_EQ(md5.Read(sink, 4), 0);

    // Taking the digest resets the stream, as the zero position afterwards shows.
    const TMd5Digest digest = md5.Digest();
    EXPECT_EQ(Md5DigestToHex(digest), Reference(data));
    EXPECT_EQ(Md5DigestBytes(digest).toHex().toUpper(), Reference(data).toLatin1());
    EXPECT_EQ(md5.Seek(0, soFromBeginning), 0);

    // As a stream among others.
    TBytesStream source(QByteArray("message digest"));
    TStream& stream = md5;
    // A count of 0 copies the whole source: Size becomes its 14 bytes.
    stream.CopyFrom(&source, 0);
    EXPECT_EQ(stream.Size(), 14);
    EXPECT_EQ(md5.DigestString(), QStringLiteral("F96B697D7CB7938D525A2F31AAF161D0"));
    // Reading the digest again gives that of no data.
    EXPECT_EQ(md5.DigestString(), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
}

TEST(VtMd5Test, FileDigest)
{
    test::TempFolder folder;
    // Larger than the copy buffer, so that it is read in several pieces.
    QByteArray content(1024 * 1024 + 4097, Qt::Uninitialized);
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char((i * 31) ^ (i >> 8));
    folder.Write(QStringLiteral("big.bin"), content);
    folder.Write(QStringLiteral("empty.bin"), QByteArray());

    EXPECT_EQ(GetFileMD5(folder.File(QStringLiteral("big.bin"))), Reference(content));
    EXPECT_EQ(GetFileMD5(folder.File(QStringLiteral("empty.bin"))), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    // A missing file, an empty name and a directory all give an empty string instead of raising.
    EXPECT_EQ(GetFileMD5(folder.File(QStringLiteral("missing.bin"))), QString());
    EXPECT_EQ(GetFileMD5(QString()), QString());
    EXPECT_EQ(GetFileMD5(folder.Path()), QString());
}

TEST(VtMd5Test, UnreadableFileNamesTheFile)
{
    // Root can read a file that has no permissions, so the file could not be made unreadable.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not apply to root";
    test::TempFolder folder;
    const QString name = folder.File(QStringLiteral("locked.bin"));
    folder.Write(QStringLiteral("locked.bin"), "data");
    // Removes every permission so that opening for reading fails.
    QFile::setPermissions(name, QFileDevice::Permissions());
    try {
        GetFileMD5(name);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.ClassName(), "Exception");
        // The raised error is the base Exception, and its message ends with the file name in
        // parentheses.
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral(" (%1)").arg(name))) << e.Message().toStdString();
    }
}
