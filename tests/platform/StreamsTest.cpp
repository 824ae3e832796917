/*
 * Checks the stream classes against exact bytes and positions. A memory stream covers binary
 * integers and floats, seeking, resizing and copying. A file stream covers open modes and the
 * exception each failure raises. String and byte streams cover text encodings, and ReadStreamText
 * covers the order in which it picks an encoding. Errors are matched by exception type and,
 * through MessageOf, by exact message text.
 */
#include "Exceptions.h"
#include "Streams.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

using namespace corvix;

namespace {

// Renders bytes as upper-case hex pairs separated by spaces, so a byte mismatch prints readably;
// {0xFE, 0x34} gives "FE 34".
QByteArray Hex(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper();
}

// Runs f and returns the message of the E it throws; exceptions of other types pass through to the
// test.
template <typename E, typename F>
QString MessageOf(F&& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.Message();
    }
    // Returned when f completes, so a missing exception shows up as a message mismatch instead of
    // passing.
    return QStringLiteral("<no exception>");
}

}  // namespace

TEST(MemoryStreamTest, LittleEndianIntegersAndFloats)
{
    TMemoryStream s;
    s.WriteLE<qint8>(-2);
    s.WriteLE<quint16>(0x1234);
    s.WriteLE<qint32>(-32769);
    s.WriteLE<qint64>(Q_INT64_C(0x0102030405060708));
    // Each value is written least significant byte first: -2 as one byte is FE, 0x1234 gives 34
    // 12, and -32769 is 0xFFFF7FFF, giving FF 7F FF FF.
    EXPECT_EQ(Hex(s.Memory()), QByteArray("FE 34 12 FF 7F FF FF 08 07 06 05 04 03 02 01"));
    s.WriteLE<double>(1.5);
    s.WriteLE<float>(-0.25f);

    s.SetPosition(0);
    EXPECT_EQ(s.ReadLE<qint8>(), -2);
    EXPECT_EQ(s.ReadLE<quint16>(), 0x1234);
    EXPECT_EQ(s.ReadLE<qint32>(), -32769);
    EXPECT_EQ(s.ReadLE<qint64>(), Q_INT64_C(0x0102030405060708));
    EXPECT_EQ(s.ReadLE<double>(), 1.5);
    EXPECT_EQ(s.ReadLE<float>(), -0.25f);
    // At the end ReadLE needs four bytes and none remain, so it throws instead of returning a
    // partial value.
    EXPECT_EQ(s.Position(), s.Size());
    EXPECT_EQ(MessageOf<EReadError>([&] { s.ReadLE<qint32>(); }), QStringLiteral("Stream read error"));
}

TEST(MemoryStreamTest, SeekSizeAndShortReads)
{
    TMemoryStream s;
    s.WriteBuffer(QByteArray("abcdef"));
    // The size is 6, so 2 back from the end is 4, and one back from there is 3.
    EXPECT_EQ(s.Seek(-2, soFromEnd), 4);
    EXPECT_EQ(s.Seek(-1, soFromCurrent), 3);
    char buf[8] = {};
    EXPECT_EQ(s.Read(buf, 8), 3);  // a short read is not an error for Read
    EXPECT_EQ(QByteArray(buf, 3), QByteArray("def"));
    // At the end Read returns 0 instead of throwing.
    EXPECT_EQ(s.Read(buf, 8), 0);

    // Writing past the end fills the gap with zeros.
    s.Seek(8, soFromBeginning);
    // Position 8 is two past the size of 6, so bytes 6 and 7 become zeros and Z lands at index 8.
    s.WriteBuffer(QByteArray("Z"));
    EXPECT_EQ(s.Memory(), QByteArray("abcdef\0\0Z", 9));

    s.SetSize(4);
    // Shrinking below the position of 9 pulls the position back to the new size.
    EXPECT_EQ(s.Position(), 4);
    EXPECT_EQ(s.Memory(), QByteArray("abcd"));
    s.SetPosition(2);
    // Only 2 bytes follow position 2, and ReadBuffer treats a short read as an error, unlike Read.
    EXPECT_THROW(s.ReadBuffer(buf, 3), EReadError);
    s.Clear();
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(s.Position(), 0);
}

TEST(MemoryStreamTest, CopyFromWholeSourceOrCount)
{
    TBytesStream source(QByteArray("0123456789"));
    source.SetPosition(7);
    TMemoryStream dest;
    // A count of 0 rewinds the source and copies all of it, ignoring its position of 7.
    EXPECT_EQ(dest.CopyFrom(&source, 0), 10);  // whole source, from its start
    EXPECT_EQ(dest.Memory(), QByteArray("0123456789"));

    source.SetPosition(3);
    dest.Clear();
    // A positive count copies from the source's current position, 3, and advances it by 4 to 7.
    EXPECT_EQ(dest.CopyFrom(&source, 4), 4);
    EXPECT_EQ(dest.Memory(), QByteArray("3456"));
    EXPECT_EQ(source.Position(), 7);
    // From position 7 only 3 of the 10 bytes remain, so a count of 4 fails.
    EXPECT_THROW(dest.CopyFrom(&source, 4), EReadError);

    // Larger than one transfer buffer.
    QByteArray big(200000, Qt::Uninitialized);
    for (int i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    TBytesStream bigSource(big);
    TMemoryStream bigDest;
    bigDest.CopyFrom(&bigSource, 0);
    EXPECT_EQ(bigDest.Memory(), big);
}

TEST(FileStreamTest, CreateOpenModesAndErrors)
{
    test::TempFolder dir;
    const QString path = dir.File(QStringLiteral("data.bin"));
    {
        TFileStream f(path, fmCreate);
        f.WriteBuffer(QByteArray("hello world"));
        EXPECT_EQ(f.Size(), 11);
        f.SetPosition(0);
        EXPECT_EQ(f.ReadBytes(5), QByteArray("hello"));  // fmCreate can read back
    }
    {
        // Write access keeps the content and cannot read.
        TFileStream f(path, fmOpenWrite | fmShareDenyNone);
        // Opening for write keeps the existing 11 bytes, so this overwrites "world" in place.
        f.Seek(6, soFromBeginning);
        f.WriteBuffer(QByteArray("WORLD"));
        char c;
        // Reading a write-only file returns 0 instead of throwing.
        EXPECT_EQ(f.Read(&c, 1), 0);
    }
    EXPECT_EQ(dir.Read(QStringLiteral("data.bin")), QByteArray("hello WORLD"));
    {
        TFileStream f(path, fmOpenRead | fmShareDenyWrite);
        // 11 bytes minus 5 gives position 6.
        EXPECT_EQ(f.Seek(-5, soFromEnd), 6);
        EXPECT_EQ(f.ReadBytes(5), QByteArray("WORLD"));
        // At the end of the file ReadBytes throws where Read would return 0.
        EXPECT_THROW(f.ReadBytes(1), EReadError);
        EXPECT_EQ(MessageOf<EWriteError>([&] { f.WriteBuffer(QByteArray("x")); }),
                  QStringLiteral("Stream write error"));
        // A seek before the start reports -1 instead of throwing.
        EXPECT_EQ(f.Seek(-1, soFromBeginning), -1);
    }
    {
        TFileStream f(path, fmOpenReadWrite);
        // SetSize truncates the file on disk, dropping " WORLD".
        f.SetSize(5);
        EXPECT_EQ(f.Size(), 5);
    }
    EXPECT_EQ(dir.Read(QStringLiteral("data.bin")), QByteArray("hello"));

    const QString missing = dir.File(QStringLiteral("missing.bin"));
    const QString openError = MessageOf<EFOpenError>([&] { TFileStream f(missing, fmOpenRead); });
    // Only the prefix with the quoted path is compared; the rest of the message is not fixed by
    // this test.
    EXPECT_TRUE(openError.startsWith(QStringLiteral("Cannot open file \"%1\". ").arg(missing)))
        << openError.toStdString();
    EXPECT_THROW(TFileStream(missing, fmOpenReadWrite), EFOpenError);
    // A failed open for reading and writing does not create the file.
    EXPECT_FALSE(QFile::exists(missing));
    const QString nowhere = dir.File(QStringLiteral("no/such/folder.bin"));
    // A failed create raises EFCreateError, a type apart from the open error.
    const QString createError = MessageOf<EFCreateError>([&] { TFileStream f(nowhere, fmCreate); });
    EXPECT_TRUE(createError.startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(nowhere)))
        << createError.toStdString();
    EXPECT_THROW(TFileStream(dir.Path(), fmOpenRead), EFOpenError);  // a folder is no file
}

TEST(MemoryStreamTest, FilesAndStreamsRoundTrip)
{
    test::TempFolder dir;
    const QString path = dir.File(QStringLiteral("m.bin"));
    TMemoryStream out;
    out.WriteBuffer(QByteArray("\x00\x01\x02payload", 10));
    out.SetPosition(3);
    out.SaveToFile(path);  // whole content whatever the position
    EXPECT_EQ(dir.Read(QStringLiteral("m.bin")), out.Memory());

    TMemoryStream in;
    // Loading replaces the content and puts the position at 0.
    in.LoadFromFile(path);
    EXPECT_EQ(in.Memory(), out.Memory());
    EXPECT_EQ(in.Position(), 0);
    EXPECT_THROW(in.LoadFromFile(dir.File(QStringLiteral("none"))), EFOpenError);
    EXPECT_EQ(in.Memory(), out.Memory());  // a failed load keeps the content

    TStringStream text(QStringLiteral("abc"));
    text.SetPosition(2);
    TMemoryStream copy;
    // The string stream's position of 2 is ignored: the whole content is copied.
    copy.LoadFromStream(&text);
    EXPECT_EQ(copy.Memory(), QByteArray("abc"));
    TMemoryStream target;
    target.WriteBuffer(QByteArray(">"));
    // SaveToStream writes at the target's current position, which after WriteBuffer is its end, so
    // the content follows ">".
    copy.SaveToStream(&target);
    EXPECT_EQ(target.Memory(), QByteArray(">abc"));
}

TEST(StringStreamTest, EncodingsAndDataString)
{
    const QString text = QStringLiteral("caf\u00E9 \u20AC");
    struct Case {
        TEncoding encoding;
        QByteArray bytes;
    };
    // Default writes é and € as the single bytes E9 and 80, UTF8 as two and three bytes; Unicode
    // is UTF-16 little-endian, so 6 characters give 12 bytes and € (U+20AC) gives AC 20.
    const Case cases[] = {
        {TEncoding::Default, QByteArray("caf\xE9 \x80")},
        {TEncoding::UTF8, QByteArray("caf\xC3\xA9 \xE2\x82\xAC")},
        {TEncoding::Unicode, QByteArray("c\0a\0f\0\xE9\0 \0\xAC\x20", 12)},
    };
    for (const Case& c : cases) {
        TStringStream s(text, c.encoding);
        EXPECT_EQ(s.Bytes(), c.bytes) << int(c.encoding);
        EXPECT_EQ(s.DataString(), text) << int(c.encoding);
        EXPECT_EQ(s.Position(), 0);
    }

    TStringStream s(QString(), TEncoding::UTF8);
    s.WriteString(QStringLiteral("\u00E9t\u00E9"));
    // é takes 2 bytes in UTF-8 and t one, so "été" is 5 bytes.
    EXPECT_EQ(s.Size(), 5);
    s.SetPosition(0);
    // ReadString counts bytes, not characters: 3 bytes hold é and t.
    EXPECT_EQ(s.ReadString(3), QStringLiteral("\u00E9t"));
    // Asking for 10 bytes when 2 remain returns just the final é.
    EXPECT_EQ(s.ReadString(10), QStringLiteral("\u00E9"));
    EXPECT_EQ(TStringStream(QByteArray("x\xE9"), TEncoding::ANSI).DataString(), QStringLiteral("x\u00E9"));
}

TEST(StreamTextTest, ByteOrderMarkThenUtf8ThenWindows1252)
{
    const QString text = QString::fromUtf8("Perch\u00e9 \u20ac 5");
    // A byte order mark decides first, then bytes that form valid UTF-8, and anything else is read
    // as Windows-1252, where E9 is é and 80 is €; a lone mark or no bytes give an empty string.
    const struct {
        const char* what;
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + text.toUtf8(), text},
        {"UTF-8 without", text.toUtf8(), text},
        {"Windows-1252", QByteArray("Perch\xE9 \x80 5"), text},
        {"UTF-16 with a mark", EncodeText(text, TEncoding::Unicode).prepend("\xFF\xFE"), text},
        {"a mark that is all there is", "\xEF\xBB\xBF", QString()},
        {"nothing", QByteArray(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TBytesStream stream(c.bytes);
        EXPECT_EQ(ReadStreamText(&stream), c.expected);
    }
    // From the stream's position on.
    TBytesStream stream("ab\xE9");
    stream.SetPosition(1);
    // Starting at 1 skips "a"; the bytes b, E9 are not valid UTF-8, so they are read as
    // Windows-1252 and E9 becomes é.
    EXPECT_EQ(ReadStreamText(&stream), QString::fromUtf8("b\u00e9"));
}
