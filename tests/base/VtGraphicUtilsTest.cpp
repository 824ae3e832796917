/*
 * Checks how the graphic helpers recognise a picture's format from its first bytes, with or
 * without the 8-byte graphic-field header in front. It also checks how LoadPictureFromStream loads
 * a picture when a class is registered for its format and leaves the picture as it was when none
 * is. Formats are mapped to extensions, patterns and dialog filters, and a second suite converts
 * colours to and from six-digit hex text and picks contrasting colours.
 */
#include "VtGraphicUtils.h"

#include "Graphics.h"
#include "Reflection.h"
#include "Streams.h"
#include "TestUtils.h"
#include "VtMultiLanguage.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace corvix;

namespace {

// Appends each value as one byte, then pads with blanks (0x20) until the array holds padTo bytes;
// longer input is never cut. Bytes({0x0A}) gives 0x0A and nine blanks, ten bytes in all, and
// Bytes({}, 4) gives four blanks. The nine-byte case in the signature table shows that a shorter
// sample is rejected.
QByteArray Bytes(std::initializer_list<int> values, int padTo = 10)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    while (bytes.size() < padTo)
        bytes.append(char(0x20));
    return bytes;
}

// A picture behind the 8-byte graphic-field header: 01 00 00 01 and the picture's length.
QByteArray Wrapped(const QByteArray& picture)
{
    // A pad of 4 adds nothing, so the header starts with exactly the four marker bytes.
    QByteArray header = Bytes({0x01, 0x00, 0x00, 0x01}, 4);
    // The length is stored little-endian whatever the host order, so a 12-byte picture gives 0C 00
    // 00 00. The table's 0x7F case shows that a length not matching the bytes behind the header is
    // rejected.
    const quint32 length = qToLittleEndian(quint32(picture.size()));
    header.append(reinterpret_cast<const char*>(&length), 4);
    return header + picture;
}

// Wraps the bytes in an in-memory stream so that each case goes through the stream-based detector,
// starting at the first byte.
TGraphicFileFormat Detect(const QByteArray& bytes)
{
    TBytesStream stream(bytes);
    return DetectGraphicFileFormat(&stream);
}

// A graphic class whose only own behaviour is to name PNG as its file format. Q_GADGET gives it
// the staticMetaObject that the loading test registers and puts in the format table, so that PNG
// bytes can load through it.
class TPngGraphic : public TImageGraphic {
    Q_GADGET
    CORVIX_CLASS
protected:
    const char* FileFormat() const override { return "PNG"; }
};

class GraphicFormats : public ::testing::Test {
protected:
    // Sets the current language to English through its getter and setter for every test of this
    // suite, so any language-dependent text is produced in one known language.
    test::Override<TAppLanguage> language_{GetCurrentLanguage, SetCurrentLanguage, mlEnglish};
};

}  // namespace

TEST_F(GraphicFormats, SignaturesDecideInTheirOrder)
{
    // Six signature letters and four blanks make the same ten bytes the other samples have.
    const QByteArray gif = QByteArray("GIF89a") + Bytes({}, 4);
    struct Case {
        QByteArray bytes;
        TGraphicFileFormat format;
    } cases[] = {
        {QByteArray("BM") + Bytes({}, 8), gffBmp},
        {Bytes({0x49, 0x49, 0x2A, 0x00}), gffTiff},
        {Bytes({0x4D, 0x4D, 0x00, 0x2A}), gffTiff},
        {Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10}, 6) + "JFIF", gffJpeg},
        {Bytes({0xFF, 0xD8, 0xFF, 0xE1, 0, 0x10}, 6) + "Exif", gffJpeg},
        {Bytes({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}), gffPng},
        {Bytes({0xB1, 0x68, 0xDE, 0x3A}), gffDcx},
        {Bytes({0x0A}), gffPcx},
        {Bytes({0xD7, 0xCD, 0xC6, 0x9A}), gffEmf},
        {Bytes({0x01, 0x00, 0x00, 0x00}), gffEmf},
        {gif, gffGif},
        {Bytes({0x00, 0x00, 0x01, 0x00}), gffIco},
        {Bytes({0x01, 0x00, 0x00, 0x01, 0x7F, 0, 0, 0}), gffUnknown},  // a wrong header length
        {QByteArray("BM") + Bytes({}, 7), gffUnknown},                 // nine bytes
        {Bytes({0x12, 0x34}), gffUnknown},
    };
    // Each sample is printed in hex when its expectation fails, so the failing entry can be told
    // apart.
    for (const Case& c : cases)
        EXPECT_EQ(Detect(c.bytes), c.format) << c.bytes.toHex().constData();
    // A null stream is answered with gffUnknown.
    EXPECT_EQ(DetectGraphicFileFormat(nullptr), gffUnknown);
}

TEST_F(GraphicFormats, APictureBehindTheFieldHeaderIsKnownByItsOwnSignature)
{
    // Complete files from the test helper, a small red bitmap and a 16x16 blue icon, so that
    // detection and loading see whole pictures behind the header.
    const QByteArray bitmap = test::ImageFile("BMP", 3, 2, Qt::red);
    const QByteArray icon = test::ImageFile("ICO", 16, 16, Qt::blue);
    EXPECT_EQ(Detect(Wrapped(bitmap)), gffBmp);
    EXPECT_EQ(Detect(Wrapped(icon)), gffIco);
    // Unknown bytes behind a valid header stay a bitmap, as before.
    EXPECT_EQ(Detect(Wrapped(Bytes({0x12, 0x34}, 12))), gffBmp);

    TBytesStream stream(Wrapped(icon));
    TPicture picture;
    // With the header skipped, the icon is loaded as well as detected: the picture now holds a
    // TIcon with the icon's own width of 16.
    EXPECT_EQ(LoadPictureFromStream(&stream, &picture, true), gffIco);
    ASSERT_NE(dynamic_cast<TIcon*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Graphic()->Width(), 16);

    TBytesStream wrappedBitmap(Wrapped(bitmap));
    EXPECT_EQ(LoadPictureFromStream(&wrappedBitmap, &picture, true), gffBmp);
    ASSERT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
    // A red top-left pixel shows that the bitmap was decoded from the bytes after the 8-byte
    // header.
    EXPECT_EQ(picture.Graphic()->ToImage().pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(GraphicFormats, LoadingGoesThroughTheRegisteredClassOnly)
{
    const QByteArray png = test::ImageFile("PNG", 4, 4, Qt::green);
    TPicture picture;
    TBytesStream bitmap(test::ImageFile("BMP", 2, 2, Qt::red));
    LoadPictureFromStream(&bitmap, &picture, false);
    // Kept so that later calls which fail or load nothing can be shown to leave this same graphic
    // object in place.
    const TGraphic* before = picture.Graphic();

    // No class for PNG: detected, nothing loaded.
    TBytesStream pngStream(png);
    // PNG is recognised and returned although no class is registered for it, and the graphic stays
    // the same.
    EXPECT_EQ(LoadPictureFromStream(&pngStream, &picture, true), gffPng);
    EXPECT_EQ(picture.Graphic(), before);

    // Unknown bytes: raise on request, else answer unknown.
    TBytesStream unknown(Bytes({0x12}));
    // The third argument chooses between answering gffUnknown and raising EComponentError for
    // unrecognised bytes.
    EXPECT_EQ(LoadPictureFromStream(&unknown, &picture, false), gffUnknown);
    EXPECT_THROW(LoadPictureFromStream(&unknown, &picture, true), EComponentError);

    // A damaged bitmap raises and leaves the picture as it was.
    TBytesStream damaged(QByteArray("BM") + Bytes({1, 2, 3}, 30));
    // "BM" followed by three bytes and blanks up to 30 is taken as a bitmap but cannot be decoded.
    // The error is raised even with the third argument false, so that flag covers unknown formats,
    // not broken ones.
    EXPECT_THROW(LoadPictureFromStream(&damaged, &picture, false), EInvalidGraphic);
    EXPECT_EQ(picture.Graphic(), before);

    // A PNG class registered in the table loads through the same path.
    RegisterClassOf<TPngGraphic>();
    // Puts the PNG class into the format-to-class table for the rest of this test, through the
    // table's getter and setter.
    test::Override<TClass> pngClass([] { return GetGraphicClass(gffPng); },
                                    [](TClass cls) { SetGraphicClass(gffPng, cls); }, &TPngGraphic::staticMetaObject);
    // The stream was used by the earlier PNG call, so it is rewound so that detection sees its
    // first bytes again.
    pngStream.SetPosition(0);
    EXPECT_EQ(LoadPictureFromStream(&pngStream, &picture, true), gffPng);
    EXPECT_EQ(picture.Graphic()->ToImage().pixelColor(1, 1), QColor(Qt::green));
    // With a class registered, png joins the filter list between bmp and ico; without one it is
    // absent.
    EXPECT_EQ(GetGraphicFilters(false),
              QStringLiteral("bmp file types|*.bmp|png file types|*.png|ico file types|*.ico"));
    UnRegisterClass(&TPngGraphic::staticMetaObject);
}

TEST_F(GraphicFormats, ExtensionsFiltersAndPatterns)
{
    // gffUnknown has no extension text, so only the dot comes back.
    EXPECT_EQ(GetGraphicExtension(gffUnknown), QStringLiteral("."));
    EXPECT_EQ(GetGraphicExtension(gffTiff), QStringLiteral(".tif"));
    EXPECT_EQ(GetGraphicPattern(gffJpeg), QStringLiteral("*.jpg"));
    EXPECT_EQ(GetGraphicFilter(gffIco), QStringLiteral("ico file types|*.ico"));
    // Only bmp and ico appear, each as "<name> file types|<pattern>", joined by bars.
    EXPECT_EQ(GetGraphicFilters(false), QStringLiteral("bmp file types|*.bmp|ico file types|*.ico"));
    // With true, an "All images files" entry comes first and lists every pattern joined by
    // semicolons, both in its label and in its filter.
    EXPECT_EQ(GetGraphicFilters(true), QStringLiteral("All images files (*.bmp;*.ico)|*.bmp;*.ico|"
                                                      "bmp file types|*.bmp|ico file types|*.ico"));
}

TEST(ColourTexts, ConvertBothWays)
{
    // The colour value keeps red in its lowest byte while the text lists red first, so the bytes
    // come out reversed: 0x123456 gives "563412".
    EXPECT_EQ(ColorToHex(0x0000FF), QStringLiteral("FF0000"));  // pure red
    EXPECT_EQ(ColorToHex(0x123456), QStringLiteral("563412"));
    EXPECT_EQ(HexToColor(QStringLiteral("FF0000")), 0x0000FF);
    // Surrounding blanks are trimmed before the six digits are read.
    EXPECT_EQ(HexToColor(QStringLiteral("  563412 ")), 0x123456);  // blanks around six digits
    // Five digits, like an empty text, give 0 rather than an error; a non-hex digit raises
    // EConvertError.
    EXPECT_EQ(HexToColor(QStringLiteral("FF000")), 0);
    EXPECT_EQ(HexToColor(QString()), 0);
    EXPECT_THROW(HexToColor(QStringLiteral("GG0000")), EConvertError);
    // Negative values are outside the plain colour range and raise ERangeError instead of being
    // formatted.
    EXPECT_THROW(ColorToHex(-16777201), ERangeError);  // a system colour

    // With true the answer is black or white by luminance: red at 76 gets white and green at 149
    // gets black, so the threshold lies between them.
    EXPECT_EQ(GetContrastColor(0, true), 0xFFFFFF);
    EXPECT_EQ(GetContrastColor(0xFFFFFF, true), 0);
    EXPECT_EQ(GetContrastColor(0x0000FF, true), 0xFFFFFF);  // red: luminance 76
    EXPECT_EQ(GetContrastColor(0x00FF00, true), 0);         // green: luminance 149
    // With false each byte is inverted as 0xFF minus itself: 0x12, 0x34 and 0x56 become 0xED, 0xCB
    // and 0xA9.
    EXPECT_EQ(GetContrastColor(0x123456, false), 0xEDCBA9);
    EXPECT_THROW(GetContrastColor(-1, true), ERangeError);
    EXPECT_EQ(GetCustomColors(), nullptr);
}

#include "VtGraphicUtilsTest.moc"
