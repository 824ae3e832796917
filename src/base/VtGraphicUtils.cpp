/*
 * Recognises a picture's format from its first ten bytes, maps each format to the graphic class
 * registered to load it, and builds file-dialog extensions and filters, plus a few colour helpers.
 * The Extensions array and the class table are both indexed by TGraphicFileFormat, so their
 * entries must stay in enum order. Detection also unwraps a picture stored behind an 8-byte
 * graphic-field header, judged by a fixed marker and a length field equal to the rest of the
 * stream. It leaves the stream at the picture data, which LoadPictureFromStream then hands to the
 * registered class.
 */
#include "VtGraphicUtils.h"

#include "Exceptions.h"
#include "Formats.h"
#include "Graphics.h"
#include "Streams.h"
#include "VtCommonMessages.h"

#include <QStringList>
#include <QtEndian>

#include <array>
#include <cstring>
#include <limits>

namespace corvix {

namespace {

// gffIco is the last enumerator, so this is 10; a format added after it must also be added here
// and to Extensions.
constexpr int FormatCount = gffIco + 1;

const std::array<const char*, FormatCount> Extensions = {"",    "bmp", "tif", "jpg", "png",
                                                         "dcx", "pcx", "emf", "gif", "ico"};

// Built once on the first call; only bitmap and icon get a class and every other entry starts
// null, and SetGraphicClass edits this same table.
std::array<TClass, FormatCount>& GraphicClasses()
{
    static std::array<TClass, FormatCount> classes = [] {
        std::array<TClass, FormatCount> table{};
        table[gffBmp] = &TBitmap::staticMetaObject;
        table[gffIco] = &TIcon::staticMetaObject;
        return table;
    }();
    return classes;
}

// Callers pass the ten-byte signature buffer and signatures of at most eight bytes, so the
// comparison stays inside it.
bool StartsWith(const unsigned char* bytes, std::initializer_list<unsigned char> signature, int at = 0)
{
    return std::equal(signature.begin(), signature.end(), bytes + at);
}

// The format of the ten bytes alone; the wrapped bitmap needs the stream's size.
TGraphicFileFormat SignatureFormat(const unsigned char* b)
{
    // Checks run in this order and the first match wins; JPEG is recognised by a tag at bytes 6 to
    // 9 rather than by its first bytes.
    if (b[0] == 'B' && b[1] == 'M')
        return gffBmp;
    if (StartsWith(b, {0x49, 0x49, 0x2A, 0x00}) || StartsWith(b, {0x4D, 0x4D, 0x00, 0x2A}))
        return gffTiff;
    if (std::memcmp(b + 6, "JFIF", 4) == 0 || std::memcmp(b + 6, "Exif", 4) == 0)
        return gffJpeg;
    if (StartsWith(b, {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}))
        return gffPng;
    if (StartsWith(b, {0xB1, 0x68, 0xDE, 0x3A}))
        return gffDcx;
    if (b[0] == 0x0A)
        return gffPcx;
    if (StartsWith(b, {0xD7, 0xCD, 0xC6, 0x9A}) || StartsWith(b, {0x01, 0x00, 0x00, 0x00}))
        return gffEmf;
    if (std::memcmp(b, "GIF", 3) == 0)
        return gffGif;
    if (StartsWith(b, {0x00, 0x00, 0x01, 0x00}))
        return gffIco;
    return gffUnknown;
}

constexpr int SignatureLength = 10;
constexpr int FieldHeaderLength = 8;

// Reads up to ten bytes at `position` into a zeroed buffer; false when fewer were there.
bool ReadSignature(TStream* stream, qint64 position, unsigned char (&bytes)[SignatureLength])
{
    // Zeroing first means a short read leaves zeros, never stale bytes, in the unread tail; the
    // position is restored either way.
    std::memset(bytes, 0, sizeof bytes);
    stream->SetPosition(position);
    const qint64 read = stream->Read(bytes, SignatureLength);
    stream->SetPosition(position);
    return read == SignatureLength;
}

// Negative colours are refused before the channel masks below, which read red from the low byte,
// green from the next and blue from the third.
void CheckColor(TColor color)
{
    if (color < 0)
        throw ERangeError(QStringLiteral("Range check error"));
}

// For example 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF.
int Red(TColor color)
{
    return color & 0xFF;
}
int Green(TColor color)
{
    return (color >> 8) & 0xFF;
}
int Blue(TColor color)
{
    return (color >> 16) & 0xFF;
}

}  // namespace

TGraphicFileFormat DetectGraphicFileFormat(TStream* stream)
{
    if (!stream)
        return gffUnknown;
    const qint64 size = stream->Size();
    // Streams larger than the signed 32-bit range raise ERangeError before any byte is read.
    if (size > std::numeric_limits<qint32>::max())
        throw ERangeError(QStringLiteral("Range check error"));
    unsigned char bytes[SignatureLength];
    // A stream of fewer than ten bytes is unknown.
    if (!ReadSignature(stream, 0, bytes))
        return gffUnknown;
    if (const TGraphicFileFormat format = SignatureFormat(bytes); format != gffUnknown)
        return format;
    // Bytes 4 to 7 hold a little-endian length that must equal the stream size less the header,
    // e.g. a 1008-byte stream needs 1000.
    quint32 length = 0;
    std::memcpy(&length, bytes + 4, 4);
    length = qFromLittleEndian(length);
    if (!StartsWith(bytes, {0x01, 0x00, 0x00, 0x01}) || length != size - FieldHeaderLength)
        return gffUnknown;
    // A picture kept behind the graphic field's header is known by its own signature.
    unsigned char inner[SignatureLength];
    const TGraphicFileFormat innerFormat =
        ReadSignature(stream, FieldHeaderLength, inner) ? SignatureFormat(inner) : gffUnknown;
    // The stream is left at the picture data, byte 8; an inner picture with no known signature, or
    // shorter than ten bytes, is taken as a bitmap.
    stream->SetPosition(FieldHeaderLength);
    return innerFormat == gffUnknown ? gffBmp : innerFormat;
}

TClass GetGraphicClass(TGraphicFileFormat format)
{
    return GraphicClasses()[format];
}

void SetGraphicClass(TGraphicFileFormat format, TClass graphicClass)
{
    GraphicClasses()[format] = graphicClass;
}

TGraphicFileFormat LoadPictureFromStream(TStream* stream, TPicture* picture, bool raiseIfUnsupported)
{
    const TGraphicFileFormat format = DetectGraphicFileFormat(stream);
    if (format == gffUnknown) {
        if (raiseIfUnsupported)
            throw EComponentError(VtCommonMessages::UNSUPPORTED_FILE());
        return format;
    }
    // A known format with no registered class returns that format without touching the picture.
    if (const TClass graphicClass = GetGraphicClass(format)) {
        std::unique_ptr<TGraphic> graphic = NewGraphic(graphicClass);
        // A class that NewGraphic cannot create raises EInvalidGraphic naming the class.
        if (!graphic)
            throw EInvalidGraphic(QStringLiteral("Unsupported graphic class %1").arg(ClassNameOf(graphicClass)));
        graphic->LoadFromStream(stream);
        picture->SetGraphic(graphic.get());
    }
    return format;
}

QString GetGraphicExtension(TGraphicFileFormat format)
{
    // gffPng gives ".png"; gffUnknown gives just ".".
    return u'.' + QLatin1String(Extensions[format]);
}

QString GetGraphicFilter(TGraphicFileFormat format)
{
    const QString extension = QLatin1String(Extensions[format]);
    // The extension fills both placeholders of the message, e.g. "png" twice.
    return Format(VtCommonMessages::EXT_FILES_FILTER(), {extension, extension});
}

QString GetGraphicPattern(TGraphicFileFormat format)
{
    return QStringLiteral("*.") + QLatin1String(Extensions[format]);
}

QString GetGraphicFilters(bool includeAllImages)
{
    QStringList filters;
    QStringList patterns;
    // Starts after gffUnknown; with the initial table only bmp and ico are listed, and the
    // all-images pattern is "*.bmp;*.ico".
    for (int format = gffBmp; format < FormatCount; ++format) {
        if (!GetGraphicClass(TGraphicFileFormat(format)))
            continue;
        filters << GetGraphicFilter(TGraphicFileFormat(format));
        patterns << GetGraphicPattern(TGraphicFileFormat(format));
    }
    QString result = filters.join(u'|');
    if (includeAllImages) {
        const QString all = patterns.join(u';');
        result.prepend(Format(VtCommonMessages::ALL_IMAGES_FILTER(), {all, all}) + u'|');
    }
    return result;
}

QString ColorToHex(TColor color)
{
    CheckColor(color);
    return VtCommonMessages::ColorToRGBHex(color);
}

TColor HexToColor(const QString& text)
{
    return VtCommonMessages::RGBHexToColor(text);
}

TColor GetContrastColor(TColor color, bool blackOrWhite)
{
    CheckColor(color);
    if (!blackOrWhite)
        return (255 - Red(color)) + (255 - Green(color)) * 256 + (255 - Blue(color)) * 65536;
    // Weighted luminance in thousandths: pure blue 0xFF0000 gives 29, so white is returned, while
    // mid grey 0x808080 gives 128, so black.
    const int luminance = (299 * Red(color) + 587 * Green(color) + 114 * Blue(color)) / 1000;
    return luminance < 128 ? 0xFFFFFF : 0;
}

TStringList* GetCustomColors()
{
    // Always null, so callers must work with no custom colour list.
    return nullptr;
}

}  // namespace corvix
