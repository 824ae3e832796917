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

TEST(GraphicsTest, BitmapAndIconLoadFromTheStreamPositionAndSaveTheirBytesUnchanged)
{
    for (const char* format : {"BMP", "ICO"}) {
        SCOPED_TRACE(format);
        const QByteArray file = ImageFile(format);
        TBytesStream stream(QByteArray("HEADER") + file);
        stream.SetPosition(6);
        std::unique_ptr<TGraphic> graphic =
            NewGraphic(qstrcmp(format, "BMP") == 0 ? &TBitmap::staticMetaObject : &TIcon::staticMetaObject);
        ASSERT_TRUE(graphic);
        graphic->LoadFromStream(&stream);
        EXPECT_FALSE(graphic->Empty());
        EXPECT_EQ(graphic->Width(), 16);
        EXPECT_EQ(graphic->ToImage().pixelColor(3, 3), QColor(Qt::red));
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
