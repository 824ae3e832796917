/*
 * Holds the single global class model and resolves class metadata by name, asking an optional
 * design-time hook first and the global model second; GetModelClassMetadata throws when neither
 * finds the name. It also merges the storage maps of stored classes, provides id and class-prefix
 * helpers, maps attribute types to column data types, and detects a graphic format from a stream's
 * first bytes. A function-local table links formats to graphic classes, and RegisterGraphicClass
 * can change it.
 */
#include "PermaRegistry.h"

#include "Graphics.h"
#include "PermaMessages.h"
#include "Streams.h"

#include <array>

namespace corvix {

namespace {

// The platform's graphic classes for the formats it has classes of.
std::array<TClass, gffIco + 1>& GraphicClasses()
{
    // The table is indexed by format value. Formats with no platform class stay null until
    // RegisterGraphicClass fills them.
    static std::array<TClass, gffIco + 1> classes = [] {
        std::array<TClass, gffIco + 1> table{};
        table[gffBmp] = &TBitmap::staticMetaObject;
        table[gffEmf] = &TMetafile::staticMetaObject;
        table[gffIco] = &TIcon::staticMetaObject;
        return table;
    }();
    return classes;
}

[[noreturn]] void NotRegistered(const QString& className)
{
    throw EPermaError(PermaMessage(permamsg::SClassNotRegistered, className));
}

// Reads bytes[offset] onward with no length check, so the buffer must be long enough.
// GraphicFormatOfStream reads 10 bytes, and its longest check ends at offset 6 + 4 = 10.
bool StartsWith(const QByteArray& bytes, std::initializer_list<quint8> prefix, int offset = 0)
{
    int i = offset;
    for (quint8 b : prefix)
        if (static_cast<quint8>(bytes[i++]) != b)
            return false;
    return true;
}

}  // namespace

TPermaModel* GetClassModel()
{
    // Created on first call and shared by every caller for the rest of the run.
    static TPermaModel model;
    return &model;
}

namespace {

TDesignTimeClassLookup designTimeLookup = nullptr;

}  // namespace

void SetDesignTimeClassLookup(TDesignTimeClassLookup lookup)
{
    designTimeLookup = lookup;
}

TPermaClassMetadata* FindModelClassMetadata(const QString& className)
{
    // A hit from the design-time hook wins. A null result falls through to the global model.
    if (designTimeLookup)
        if (TPermaClassMetadata* metadata = designTimeLookup(className))
            return metadata;
    return GetClassModel()->ClassMetadatas()->Find(className);
}

TPermaClassMetadata* GetModelClassMetadata(const QString& className)
{
    if (TPermaClassMetadata* metadata = FindModelClassMetadata(className))
        return metadata;
    NotRegistered(className);
}

std::unique_ptr<TPermaAttributeMaps> BuildStorageMaps(TPermaClassMetadatas* classMetadatas)
{
    // A null argument means the global model's class list.
    if (!classMetadatas)
        classMetadatas = GetClassModel()->ClassMetadatas();
    auto result = std::make_unique<TPermaAttributeMaps>();
    // Only stored classes contribute. Maps with the same name from different classes are merged
    // into one target map, and AddUnique keeps each attribute only once per map.
    for (int i = 0; i < classMetadatas->Count(); ++i) {
        TPermaClassMetadata* cls = classMetadatas->Items(i);
        if (!cls->IsStored())
            continue;
        TPermaAttributeMaps* maps = cls->StorageMaps();
        for (int m = 0; m < maps->Count(); ++m) {
            TPermaAttributeMap* source = maps->Items(m);
            TPermaAttributeMap* target = result->EnsureMap(source->GetName());
            for (int a = 0; a < source->Count(); ++a)
                target->AddUnique(source->Items(a));
        }
    }
    return result;
}

bool IsNonBlankId(const QString& objectId)
{
    // Characters at or below code 32 count as blank, so an empty id or one of only spaces or
    // control characters gives false.
    for (QChar c : objectId)
        if (c.unicode() > 32)
            return true;
    return false;
}

QString StripClassPrefix(const QString& className)
{
    // The first character is upper-cased before the comparison, so "tOrder" and "TOrder" both
    // become "Order", while "Order" is returned unchanged.
    if (!className.isEmpty() && className[0].toUpper() == ClassNamePrefix[0])
        return className.mid(1);
    return className;
}

QString AddClassPrefix(const QString& name)
{
    return ClassNamePrefix + name;
}

TPermaDataType DataTypeForAttributeType(TPermaAttributeType attributeType, bool xmlBlobs)
{
    // Part, parts and references columns become memo when xmlBlobs is set and blob otherwise.
    switch (attributeType) {
    case atInteger: return dtInteger;
    case atFloat: return dtFloat;
    case atCurrency: return dtCurrency;
    case atBoolean: return dtBoolean;
    case atDateTime: return dtDateTime;
    case atBlob:
    case atGraphic: return dtBlob;
    case atMemo: return dtMemo;
    case atPart:
    case atParts:
    case atReferences: return xmlBlobs ? dtMemo : dtBlob;
    case atDate: return dtDate;
    case atTime: return dtTime;
    case atEnum: return dtEnum;
    case atUnknown:
    case atString:
    // Unknown, string and reference attributes all fall through to dtString.
    case atReference: break;
    }
    return dtString;
}

TPermaGraphicFileFormat GraphicFormatOfStream(TStream* stream)
{
    if (!stream)
        return gffUnknown;
    const qint64 size = stream->Size();
    // The position is reset to 0 both before and after the read, so the caller reads from the
    // start. Streams shorter than 10 bytes give gffUnknown.
    stream->SetPosition(0);
    QByteArray head(10, '\0');
    const qint64 read = stream->Read(head.data(), head.size());
    stream->SetPosition(0);
    if (read < 10)
        return gffUnknown;
    // The checks run in this order and the first match wins.
    if (StartsWith(head, {'B', 'M'}))
        return gffBmp;
    if (StartsWith(head, {0x49, 0x49, 0x2A, 0x00}) || StartsWith(head, {0x4D, 0x4D, 0x00, 0x2A}))
        return gffTiff;
    if (StartsWith(head, {0x4A, 0x46, 0x49, 0x46}, 6) || StartsWith(head, {0x45, 0x78, 0x69, 0x66}, 6))
        return gffJpeg;
    if (StartsWith(head, {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}))
        return gffPng;
    if (StartsWith(head, {0xB1, 0x68, 0xDE, 0x3A}))
        return gffDcx;
    if (StartsWith(head, {0x0A}))
        return gffPcx;
    if (StartsWith(head, {0xD7, 0xCD, 0xC6, 0x9A}) || StartsWith(head, {0x01, 0x00, 0x00, 0x00}))
        return gffEmf;
    if (StartsWith(head, {'G', 'I', 'F'}))
        return gffGif;
    if (StartsWith(head, {0x00, 0x00, 0x01, 0x00}))
        return gffIco;
    if (StartsWith(head, {0x01, 0x00, 0x00, 0x01})) {
        // The 32-bit length in bytes 4..7 is read low byte first. For example, with size 1000 and
        // length 992 the check passes, and the position is left at 8 so reading starts after the
        // header.
        const quint32 length = static_cast<quint8>(head[4]) | static_cast<quint8>(head[5]) << 8 |
                               static_cast<quint8>(head[6]) << 16 | quint32(static_cast<quint8>(head[7])) << 24;
        if (qint64(length) == size - 8) {
            stream->SetPosition(8);
            return gffBmp;
        }
    }
    return gffUnknown;
}

TClass GraphicClassForFormat(TPermaGraphicFileFormat format)
{
    // Any value from gffUnknown to gffIco indexes the table; values outside that range give null.
    return format >= gffUnknown && format <= gffIco ? GraphicClasses()[format] : nullptr;
}

void RegisterGraphicClass(TPermaGraphicFileFormat format, TClass cls)
{
    // Only formats above gffUnknown up to gffIco are stored; other formats are ignored.
    if (format > gffUnknown && format <= gffIco)
        GraphicClasses()[format] = cls;
}

}  // namespace corvix
