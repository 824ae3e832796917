#pragma once

// The process class model and the framework routines over class names, attribute types and
// graphic formats (the registration of persistent classes is PermaObjectClasses').

#include "PermaModel.h"
#include "PermaPrefixes.h"
#include "Reflection.h"

#include <memory>

namespace corvix {

class TStream;

// The process class model, made on first use.
TPermaModel* GetClassModel();
// The design-time lookup's answer when one is set and finds the class, else the model's.
TPermaClassMetadata* FindModelClassMetadata(const QString& className);
// A lookup of class metadata by class name that a design-time code project sets; null for none.
using TDesignTimeClassLookup = TPermaClassMetadata* (*)(const QString& className);
void SetDesignTimeClassLookup(TDesignTimeClassLookup lookup);
// As FindModelClassMetadata; EPermaError "Classe %s non registrata" when absent.
TPermaClassMetadata* GetModelClassMetadata(const QString& className);
// The storage maps of every stored class of the list (the model's when null), one per table.
std::unique_ptr<TPermaAttributeMaps> BuildStorageMaps(TPermaClassMetadatas* classMetadatas = nullptr);

// The Id is not empty once blanks and control characters are trimmed from both ends.
bool IsNonBlankId(const QString& objectId);
// The name without its first character when that is the class prefix (either case).
QString StripClassPrefix(const QString& className);
QString AddClassPrefix(const QString& name);
TPermaDataType DataTypeForAttributeType(TPermaAttributeType attributeType, bool xmlBlobs);

enum TPermaGraphicFileFormat { gffUnknown, gffBmp, gffTiff, gffJpeg, gffPng, gffDcx, gffPcx, gffEmf, gffGif, gffIco };

// The format of the stream's content, from its first 10 bytes. A bitmap behind an 8-byte
// header leaves the stream at position 8; otherwise the position is 0 afterwards.
TPermaGraphicFileFormat GraphicFormatOfStream(TStream* stream);
// The graphic class of a format, or null; the graphics unit registers them.
TClass GraphicClassForFormat(TPermaGraphicFileFormat format);
void RegisterGraphicClass(TPermaGraphicFileFormat format, TClass cls);

}  // namespace corvix
