/*
 * Loads, saves and copies graphics held in memory, and the picture object that owns one.
 * TImageGraphic decodes stream bytes with Qt in the format its subclass names and keeps those
 * bytes, so SaveToStream writes them back unchanged; only an image given through SetImage is
 * re-encoded. TMetafile keeps nothing but its bytes. NewGraphic registers the built-in graphic
 * classes on its first call, then creates an instance of any registered class that derives from
 * TGraphic. TPicture uses NewGraphic and Assign to hold its own copy of a graphic.
 */
#include "Graphics.h"

#include "Files.h"
#include "Reflection.h"
#include "Streams.h"

#include <QBuffer>
#include <QImageReader>

namespace corvix {

namespace {

QByteArray RestOfStream(TStream* stream)
{
    // Size minus Position is what is left; a 100-byte stream at position 40 gives 60 bytes.
    return stream->ReadBytes(stream->Size() - stream->Position());
}

}  // namespace

void TImageGraphic::LoadFromStream(TStream* stream)
{
    const QByteArray bytes = RestOfStream(stream);
    QImage image;
    // The format from FileFormat picks the decoder, so PNG bytes loaded into a TBitmap fail here;
    // the message drops the class name's first letter ("TBitmap" gives "Bitmap").
    if (!image.loadFromData(bytes, FileFormat()))
        throw EInvalidGraphic(QStringLiteral("%1 image is not valid").arg(ClassName().mid(1)));
    // Both fields are replaced only after a successful decode, so a failed load leaves the
    // previous graphic as it was.
    image_ = image;
    bytes_ = bytes;
}

void TImageGraphic::SaveToStream(TStream* stream) const
{
    // Loaded bytes are written back unchanged; with no bytes and a null image, the empty buffer is
    // written.
    if (!bytes_.isEmpty() || image_.isNull()) {
        stream->WriteBuffer(bytes_);
        return;
    }
    // Only an image given through SetImage, which has no bytes, is encoded, into memory in this
    // class's format.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image_.save(&buffer, FileFormat());
    stream->WriteBuffer(bytes);
}

void TImageGraphic::SetImage(const QImage& image)
{
    image_ = image;
    // Clearing the bytes makes SaveToStream encode the new image instead of writing bytes of the
    // old one.
    bytes_.clear();
}

void TImageGraphic::Assign(const TPersistent* source)
{
    // The classes must match exactly, so a TPngImage does not take a TBitmap's data; anything else
    // goes to the base class.
    if (source && source->ClassType() == ClassType()) {
        const auto* other = static_cast<const TImageGraphic*>(source);
        image_ = other->image_;
        bytes_ = other->bytes_;
        return;
    }
    TGraphic::Assign(source);
}

void TMetafile::LoadFromStream(TStream* stream)
{
    bytes_ = RestOfStream(stream);
}

void TMetafile::SaveToStream(TStream* stream) const
{
    stream->WriteBuffer(bytes_);
}

void TMetafile::Assign(const TPersistent* source)
{
    // dynamic_cast also accepts subclasses of TMetafile.
    if (const auto* other = dynamic_cast<const TMetafile*>(source)) {
        bytes_ = other->bytes_;
        return;
    }
    TGraphic::Assign(source);
}

std::unique_ptr<TGraphic> NewGraphic(TClass cls)
{
    // A function-local static runs the registrations once, on the first call.
    static const bool registered = [] {
        RegisterClassOf<TBitmap>();
        RegisterClassOf<TIcon>();
        RegisterClassOf<TMetafile>();
        RegisterClassOf<TPngImage>();
        RegisterClassOf<TJPEGImage>();
        RegisterClassOf<TGIFImage>();
        return true;
    }();
    (void)registered;
    // The check makes the static_cast below valid; any other class gives null.
    if (!ClassInheritsFrom(cls, &TGraphic::staticMetaObject))
        return nullptr;
    return std::unique_ptr<TGraphic>(static_cast<TGraphic*>(CreateInstance(cls).release()));
}

void TPicture::SetGraphic(const TGraphic* graphic)
{
    std::unique_ptr<TGraphic> copy;
    if (graphic) {
        // The copy is a new object of the source's own class, filled through Assign.
        copy = NewGraphic(graphic->ClassType());
        if (!copy)
            throw EInvalidGraphic(QStringLiteral("Unsupported graphic class %1").arg(graphic->ClassName()));
        copy->Assign(graphic);
    }
    // The held graphic is replaced only after the copy succeeded; an exception above keeps the old
    // one.
    graphic_ = std::move(copy);
}

void TPicture::Assign(const TPersistent* source)
{
    if (!source)
        SetGraphic(nullptr);
    else if (const auto* picture = dynamic_cast<const TPicture*>(source))
        SetGraphic(picture->Graphic());
    else if (const auto* graphic = dynamic_cast<const TGraphic*>(source))
        SetGraphic(graphic);
    else
        TPersistent::Assign(source);
}

QImage LoadPictureFromFile(const QString& fileName)
{
    QByteArray bytes = ReadFileBytes(fileName);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // No format is set on the reader, so it picks one from the file's contents.
    QImageReader reader(&buffer);
    const QImage image = reader.read();
    if (image.isNull())
        throw EInvalidGraphic(QStringLiteral("Cannot read the picture \"%1\": %2").arg(fileName, reader.errorString()));
    return image;
}

}  // namespace corvix
