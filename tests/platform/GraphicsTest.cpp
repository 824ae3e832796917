#include "Graphics.h"
#include "Streams.h"
#include "TestUtils.h"
#include "TextCodecs.h"

#include <gtest/gtest.h>

using namespace corvix;
using corvix::test::ErrorOf;

namespace {

QByteArray ImageFile(const char* format, int size = 16)
{
    return test::ImageFile(format, size, size, Qt::red);
}

QByteArray Saved(const TGraphic& graphic)
{
    TMemoryStream stream;
    graphic.SaveToStream(&stream);
    return stream.Memory();
}

}  // namespace

TEST(GraphicsTest, GraphicsLoadFromTheStreamPositionAndSaveTheirBytesUnchanged)
{
    const struct {
        const char* format;
        TClass cls;
    } cases[] = {
        {"BMP", &TBitmap::staticMetaObject},   {"ICO", &TIcon::staticMetaObject},
        {"PNG", &TPngImage::staticMetaObject}, {"JPEG", &TJPEGImage::staticMetaObject},
        {"GIF", &TGIFImage::staticMetaObject},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const QByteArray file = ImageFile(c.format);
        TBytesStream stream(QByteArray("HEADER") + file);
        stream.SetPosition(6);
        std::unique_ptr<TGraphic> graphic = NewGraphic(c.cls);
        ASSERT_TRUE(graphic);
        graphic->LoadFromStream(&stream);
        EXPECT_FALSE(graphic->Empty());
        EXPECT_EQ(graphic->Width(), 16);
        // JPEG is lossy: the red comes back near red.
        const QColor pixel = graphic->ToImage().pixelColor(3, 3);
        EXPECT_GT(pixel.red(), 230);
        EXPECT_LT(pixel.green() + pixel.blue(), 30);
        EXPECT_EQ(Saved(*graphic), file);
    }
}

TEST(GraphicsTest, BytesOfAnotherFormatAreRefusedAndLeaveTheGraphicAsItWas)
{
    TBitmap bitmap;
    TBytesStream bmp(ImageFile("BMP", 4));
    bitmap.LoadFromStream(&bmp);
    TBytesStream png(ImageFile("PNG"));
    EXPECT_EQ(ErrorOf([&] { bitmap.LoadFromStream(&png); }), "EInvalidGraphic: Bitmap image is not valid");
    EXPECT_EQ(bitmap.Width(), 4);
}

TEST(GraphicsTest, ABitmapMadeFromAnImageSavesAsBmp)
{
    TBitmap bitmap;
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
    picture.Assign(&metafile);
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_NE(picture.Graphic(), &metafile);
    EXPECT_EQ(picture.Graphic()->ClassName(), "TMetafile");
    EXPECT_EQ(Saved(*picture.Graphic()), "abc");

    TPicture other;
    other.Assign(&picture);
    EXPECT_EQ(Saved(*other.Graphic()), "abc");
    other.Assign(nullptr);
    EXPECT_EQ(other.Graphic(), nullptr);
    EXPECT_EQ(ErrorOf([&] { metafile.Assign(&picture); }), "EConvertError: Cannot assign a TPicture to a TMetafile");
}

TEST(GraphicsTest, NewGraphicOnlyMakesGraphicClasses)
{
    EXPECT_EQ(NewGraphic(&TPicture::staticMetaObject), nullptr);
    EXPECT_EQ(NewGraphic(nullptr), nullptr);
    EXPECT_EQ(NewGraphic(&TIcon::staticMetaObject)->ClassName(), "TIcon");
}

TEST(TextCodecsTest, CanEncodeTextTellsWhetherAnEightBitEncodingHoldsEveryCharacter)
{
    EXPECT_TRUE(CanEncodeText(QStringLiteral("caffè € ‰"), TEncoding::ANSI));
    EXPECT_FALSE(CanEncodeText(QStringLiteral("Ω"), TEncoding::ANSI));
    EXPECT_FALSE(CanEncodeText(QStringLiteral("è"), TEncoding::ASCII));
    EXPECT_TRUE(CanEncodeText(QStringLiteral("Ω"), TEncoding::UTF8));
    EXPECT_TRUE(CanEncodeText(QStringLiteral("Ω"), TEncoding::Unicode));
}
