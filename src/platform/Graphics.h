#pragma once

// Graphics kept in memory (bitmaps, icons, metafiles) and the picture that holds one.

#include "Exceptions.h"
#include "Object.h"

#include <QByteArray>
#include <QImage>

#include <memory>

namespace corvix {

class TStream;

// A colour value: red in the low byte, then green and blue ($0000FF is red); negative values are
// system colours, resolved from the application's palette ("Colors.h" of the widget layer).
using TColor = qint32;

inline constexpr TColor clSystemColor = TColor(0xFF000000);
inline constexpr TColor clScrollBar = clSystemColor | 0;
inline constexpr TColor clBackground = clSystemColor | 1;
inline constexpr TColor clActiveCaption = clSystemColor | 2;
inline constexpr TColor clInactiveCaption = clSystemColor | 3;
inline constexpr TColor clMenu = clSystemColor | 4;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowFrame = clSystemColor | 6;
inline constexpr TColor clMenuText = clSystemColor | 7;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clCaptionText = clSystemColor | 9;
inline constexpr TColor clActiveBorder = clSystemColor | 10;
inline constexpr TColor clInactiveBorder = clSystemColor | 11;
inline constexpr TColor clAppWorkSpace = clSystemColor | 12;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clInactiveCaptionText = clSystemColor | 19;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;
inline constexpr TColor cl3DDkShadow = clSystemColor | 21;
inline constexpr TColor cl3DLight = clSystemColor | 22;
inline constexpr TColor clInfoText = clSystemColor | 23;
inline constexpr TColor clInfoBk = clSystemColor | 24;
inline constexpr TColor clHotLight = clSystemColor | 26;
inline constexpr TColor clGradientActiveCaption = clSystemColor | 27;
inline constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
inline constexpr TColor clMenuHighlight = clSystemColor | 29;
inline constexpr TColor clMenuBar = clSystemColor | 30;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

CORVIX_EXCEPTION_CLASS(EInvalidGraphic, Exception)

// A picture in one file format.
class TGraphic : public TPersistent {
    Q_GADGET
    CORVIX_CLASS
public:
    virtual bool Empty() const = 0;
    virtual int Width() const { return ToImage().width(); }
    virtual int Height() const { return ToImage().height(); }
    // Reads the graphic from the stream's position to its end; EInvalidGraphic when the bytes
    // are no graphic of this format.
    virtual void LoadFromStream(TStream* stream) = 0;
    // Writes the graphic's file image at the stream's position.
    virtual void SaveToStream(TStream* stream) const = 0;
    // The graphic as it is shown; a null image when this platform cannot show it.
    virtual QImage ToImage() const = 0;
};

// A graphic that Qt decodes into an image. Bytes it was loaded from are written back as they
// were, so that saving a loaded graphic never re-encodes it.
class TImageGraphic : public TGraphic {
    Q_GADGET
    CORVIX_CLASS
public:
    bool Empty() const override { return image_.isNull(); }
    void LoadFromStream(TStream* stream) override;
    void SaveToStream(TStream* stream) const override;
    QImage ToImage() const override { return image_; }
    void SetImage(const QImage& image);
    // Another graphic of the same class gives its image and bytes.
    void Assign(const TPersistent* source) override;

protected:
    // The Qt image format name ("BMP", "ICO").
    virtual const char* FileFormat() const = 0;

private:
    QImage image_;
    QByteArray bytes_;
};

class TBitmap : public TImageGraphic {
    Q_GADGET
    CORVIX_CLASS
protected:
    const char* FileFormat() const override { return "BMP"; }
};

class TIcon : public TImageGraphic {
    Q_GADGET
    CORVIX_CLASS
protected:
    const char* FileFormat() const override { return "ICO"; }
};

// Pictures in the formats of the web and of cameras, kept as their bytes and decoded by Qt.
class TPngImage : public TImageGraphic {
    Q_GADGET
    CORVIX_CLASS
protected:
    const char* FileFormat() const override { return "PNG"; }
};

class TJPEGImage : public TImageGraphic {
    Q_GADGET
    CORVIX_CLASS
protected:
    const char* FileFormat() const override { return "JPEG"; }
};

class TGIFImage : public TImageGraphic {
    Q_GADGET
    CORVIX_CLASS
protected:
    const char* FileFormat() const override { return "GIF"; }
};

// An enhanced metafile: kept as its bytes, which this platform cannot draw.
class TMetafile : public TGraphic {
    Q_GADGET
    CORVIX_CLASS
public:
    bool Empty() const override { return bytes_.isEmpty(); }
    void LoadFromStream(TStream* stream) override;
    void SaveToStream(TStream* stream) const override;
    QImage ToImage() const override { return {}; }
    const QByteArray& Bytes() const { return bytes_; }
    void Assign(const TPersistent* source) override;

private:
    QByteArray bytes_;
};

// The picture of a file in any format Qt reads: EFOpenError when the file cannot be opened,
// EInvalidGraphic when its bytes are no picture.
QImage LoadPictureFromFile(const QString& fileName);

// A new graphic of a graphic class (TBitmap, TIcon, TMetafile, TPngImage, TJPEGImage, TGIFImage
// or one registered with the class registry); null for a class that is no graphic class.
std::unique_ptr<TGraphic> NewGraphic(TClass cls);

// Holds one graphic, or none.
class TPicture : public TPersistent {
    Q_GADGET
    CORVIX_CLASS
public:
    TGraphic* Graphic() const { return graphic_.get(); }
    // Holds a copy of the graphic; null removes the graphic held.
    void SetGraphic(const TGraphic* graphic);
    // From a picture or a graphic, a copy of its graphic; null removes the graphic held.
    void Assign(const TPersistent* source) override;

private:
    std::unique_ptr<TGraphic> graphic_;
};

}  // namespace corvix
