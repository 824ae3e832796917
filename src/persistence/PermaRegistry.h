#pragma once

// The registration of persistent classes, the process class model and the framework routines
// over class names, attribute types and graphic formats.

#include "PermaModel.h"
#include "Reflection.h"

#include <QList>

#include <initializer_list>
#include <memory>

namespace corvix {

class TStream;

inline const QString PermaClassPrefix = QStringLiteral("T");

// The root of the persistent object classes.
TClass PermaObjectRootClass();

// Registers the class by name with the class registry (another class under a taken name is the
// registry's error) and appends it to the framework class list unless it is there. A class that
// is no persistent object class raises EPermaError.
void PermaRegisterClass(TClass cls);
void PermaRegisterClasses(std::initializer_list<TClass> classes);
// Registers T with its factory and its class operations as well.
template <class T>
TClass PermaRegisterClassOf()
{
    const TClass cls = RegisterPermaClass<T>();
    PermaRegisterClass(cls);
    return cls;
}
// Appends to list, in registration order, every registered class that is cls or derives from it
// (from the root class when cls is null); nothing when list is null.
void CollectPermaObjectClasses(QList<TClass>* list, TClass cls = nullptr);
// The registered persistent class of that name, or null.
TClass FindPermaObjectClass(const QString& className);
// As FindPermaObjectClass; EPermaError "Classe %s non registrata" when unknown.
TClass GetPermaObjectClass(const QString& className);

// The process class model, made on first use.
TPermaModel* GetClassModel();
TPermaClassMetadata* FindModelClassMetadata(const QString& className);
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
