/*
 * Checks that each graphic format loads from a stream's current position and writes back exactly
 * the bytes it read, that bytes of another format are refused without changing the graphic, and
 * that a picture holds its own copy of an assigned graphic. NewGraphic builds a graphic from a
 * class pointer. The last two tests cover CanEncodeText, EncodeText, AppendEncoded and the
 * TTextBytes stream, which must agree byte for byte. ImageFile supplies input bytes, and Saved
 * captures a graphic's output through a memory stream so the two can be compared.
 */
#include "Graphics.h"
#include "Streams.h"
#include "TestUtils.h"
#include "TextBytes.h"
#include "TextCodecs.h"

#include <gtest/gtest.h>

using namespace corvix;
using corvix::test::ErrorOf;

namespace {

// A square image file of the given format, filled with red; 16 pixels a side unless another size
// is passed.
QByteArray ImageFile(const char* format, int size = 16)
{
    return test::ImageFile(format, size, size, Qt::red);
}

// Returns what the graphic writes to a fresh memory stream, so a test can compare it with the
// bytes it loaded.
QByteArray Saved(const TGraphic& graphic)
{
    TMemoryStream stream;
    graphic.SaveToStream(&stream);
    return stream.Memory();
}

}  // namespace

TEST(GraphicsTest, GraphicsLoadFromTheStreamPositionAndSaveTheirBytesUnchanged)
{
    // Qt writes no GIF: a one-pixel red GIF written out by hand.
    const QByteArray gif = QByteArray::fromHex(
        "474946383961010001008000"
        "00ff0000000000"
        "2c00000000010001000002024401003b");
    // Each case gives the trace label, the class to instantiate, the file bytes and the expected
    // width; the GIF case expects width 1 because its file holds a single pixel.
    const struct {
        const char* format;
        TClass cls;
        QByteArray file;
        int width;
    } cases[] = {
        {"BMP", &TBitmap::staticMetaObject, ImageFile("BMP"), 16},
        {"ICO", &TIcon::staticMetaObject, ImageFile("ICO"), 16},
        {"PNG", &TPngImage::staticMetaObject, ImageFile("PNG"), 16},
        {"JPEG", &TJPEGImage::staticMetaObject, ImageFile("JPEG"), 16},
        {"GIF", &TGIFImage::staticMetaObject, gif, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        // The six "HEADER" bytes in front, together with SetPosition(6), show that loading starts
        // at the stream position and not at offset zero.
        TBytesStream stream(QByteArray("HEADER") + c.file);
        stream.SetPosition(6);
        std::unique_ptr<TGraphic> graphic = NewGraphic(c.cls);
        ASSERT_TRUE(graphic);
        graphic->LoadFromStream(&stream);
        EXPECT_FALSE(graphic->Empty());
        EXPECT_EQ(graphic->Width(), c.width);
        // JPEG is lossy: the red comes back near red.
        const QColor pixel = graphic->ToImage().pixelColor(c.width / 4, c.width / 4);
        EXPECT_GT(pixel.red(), 230);
        EXPECT_LT(pixel.green() + pixel.blue(), 30);
        // The saved bytes must equal the file without the header, for JPEG too, so a graphic keeps
        // the bytes it loaded rather than encoding its image again.
        EXPECT_EQ(Saved(*graphic), c.file);
    }
}

TEST(GraphicsTest, BytesOfAnotherFormatAreRefusedAndLeaveTheGraphicAsItWas)
{
    TBitmap bitmap;
    TBytesStream bmp(ImageFile("BMP", 4));
    bitmap.LoadFromStream(&bmp);
    TBytesStream png(ImageFile("PNG"));
    // A 4-pixel BMP is already loaded when PNG bytes are offered; the refusal raises
    // EInvalidGraphic and the width stays 4.
    EXPECT_EQ(ErrorOf([&] { bitmap.LoadFromStream(&png); }), "EInvalidGraphic: Bitmap image is not valid");
    EXPECT_EQ(bitmap.Width(), 4);
}

TEST(GraphicsTest, ABitmapMadeFromAnImageSavesAsBmp)
{
    TBitmap bitmap;
    // The image is 2 wide and 3 tall, so the height read back shows that the size survived the
    // trip through BMP bytes.
    QImage image(2, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    bitmap.SetImage(image);
    const QByteArray bytes = Saved(bitmap);
    EXPECT_TRUE(bytes.startsWith("BM"));
    TBitmap back;
    TBytesStream stream(bytes);
    back.LoadFromStream(&stream);
    EXPECT_EQ(back.Height(), 3);
}

TEST(GraphicsTest, MetafileKeepsItsBytesAndCannotBeShown)
{
    // The explicit length of 14 keeps the embedded zero bytes, which the constructor would stop at
    // if it took only a C string.
    const QByteArray bytes("\x01\x00\x00\x00 any record", 14);
    TBytesStream stream(bytes);
    TMetafile metafile;
    metafile.LoadFromStream(&stream);
    EXPECT_FALSE(metafile.Empty());
    EXPECT_TRUE(metafile.ToImage().isNull());
    EXPECT_EQ(Saved(metafile), bytes);
}

TEST(GraphicsTest, PictureHoldsACopyOfTheGraphicItIsGiven)
{
    TMetafile metafile;
    TBytesStream stream(QByteArray("abc"));
    metafile.LoadFromStream(&stream);
    TPicture picture;
    // The picture's graphic must be a different object from the one assigned, of the same class,
    // and it must save the same bytes.
    picture.Assign(&metafile);
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_NE(picture.Graphic(), &metafile);
    EXPECT_EQ(picture.Graphic()->ClassName(), "TMetafile");
    EXPECT_EQ(Saved(*picture.Graphic()), "abc");

    TPicture other;
    // Assigning one picture to another copies the graphic it holds, and assigning null leaves it
    // without one. A graphic given a picture raises EConvertError.
    other.Assign(&picture);
    EXPECT_EQ(Saved(*other.Graphic()), "abc");
    other.Assign(nullptr);
    EXPECT_EQ(other.Graphic(), nullptr);
    EXPECT_EQ(ErrorOf([&] { metafile.Assign(&picture); }), "EConvertError: Cannot assign a TPicture to a TMetafile");
}

TEST(GraphicsTest, NewGraphicOnlyMakesGraphicClasses)
{
    // Neither a class that is not a graphic nor a null class produces an object.
    EXPECT_EQ(NewGraphic(&TPicture::staticMetaObject), nullptr);
    EXPECT_EQ(NewGraphic(nullptr), nullptr);
    EXPECT_EQ(NewGraphic(&TIcon::staticMetaObject)->ClassName(), "TIcon");
}

TEST(TextCodecsTest, CanEncodeTextTellsWhetherAnEightBitEncodingHoldsEveryCharacter)
{
    // True only when every character fits the encoding: ANSI holds è, € and ‰ but not Ω, ASCII
    // does not hold è, and UTF-8 and Unicode hold all of them.
    EXPECT_TRUE(CanEncodeText(QStringLiteral("caffè € ‰"), TEncoding::ANSI));
    EXPECT_FALSE(CanEncodeText(QStringLiteral("Ω"), TEncoding::ANSI));
    EXPECT_FALSE(CanEncodeText(QStringLiteral("è"), TEncoding::ASCII));
    EXPECT_TRUE(CanEncodeText(QStringLiteral("Ω"), TEncoding::UTF8));
    EXPECT_TRUE(CanEncodeText(QStringLiteral("Ω"), TEncoding::Unicode));
}

TEST(TextCodecsTest, TextBytesWritesWhatEncodeTextWritesPieceByPiece)
{
    struct Case {
        TEncoding encoding;
        QByteArray expected;
    };
    const Case cases[] = {
        {TEncoding::ANSI, "caff\xE8 \x80\x89 ? 'x'=-42\r\n"},
        {TEncoding::Default, "caff\xE8 \x80\x89 ? 'x'=-42\r\n"},
        {TEncoding::ASCII, "caff? ?? ? 'x'=-42\r\n"},
        {TEncoding::UTF8, "caff\xC3\xA8 \xE2\x82\xAC\xE2\x80\xB0 \xCE\xA9 'x'=-42\r\n"},
    };
    const QString text = QStringLiteral("caffè €‰ Ω");
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.encoding));
        TTextBytes bytes(c.encoding);
        // The stream takes a QString, a char, a char16_t, a QChar, a C string, an int and a
        // QLatin1StringView, appending each in order in the chosen encoding; -42 comes out as
        // decimal text.
        bytes << text << ' ' << u'\'' << QChar(u'x') << "'=" << -42 << QLatin1StringView("\r\n");
        EXPECT_EQ(bytes.Bytes(), c.expected);
        // EncodeText of the text alone must match the expected bytes up to the space before 'x'.
        EXPECT_EQ(EncodeText(text, c.encoding), c.expected.left(c.expected.indexOf(" '")));
        QByteArray appended("head:");
        // AppendEncoded adds to the existing bytes and leaves the "head:" prefix in place.
        AppendEncoded(appended, text, c.encoding);
        EXPECT_EQ(appended, "head:" + EncodeText(text, c.encoding));
    }
}
