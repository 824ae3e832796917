#pragma once

// Graphics kept in memory (bitmaps, icons, metafiles) and the picture that holds one.

#include "Exceptions.h"
#include "Object.h"

#include <QByteArray>
#include <QImage>

#include <memory>

namespace corvix {

class TStream;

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

// A new graphic of a graphic class (TBitmap, TIcon, TMetafile or one registered with the class
// registry); null for a class that is no graphic class.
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
