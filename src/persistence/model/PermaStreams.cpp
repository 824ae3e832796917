/*
 * Streams persistent objects as a class name followed by kind-specific content and a list end,
 * with properties written by name. A writer or reader is made for each top-level object by a
 * TPermaStream, which wraps a source stream it may own and raises OnProcessObject after each
 * object, nested ones included. Objects can also be framed as resource entries with a 32-byte file
 * header, per-entry headers and 4-byte alignment. Reading depends on the class registries to turn
 * a stream's class name into a class and a new instance.
 */
#include "PermaStreams.h"

#include "PermaMessages.h"
#include "Reflection.h"

#include <QFile>

#include <limits>

namespace corvix {

namespace {

// Objects nested deeper than this in one stream are taken for a broken stream.
constexpr int kMaxObjectDepth = 256;

[[noreturn]] void NotStreamable(const QString& className)
{
    throw EPermaStreamError(PermaMessage(permamsg::SClassNotStreamable, className));
}

[[noreturn]] void UnexpectedClass(const QString& read, const QString& expected)
{
    throw EPermaStreamError(PermaMessage(permamsg::SUnexpectedClass, read, expected));
}

// Runs content on the object as the persistent kind it is; any other object is not streamable.
template <typename F>
void WithContent(TPersistent* obj, const QString& className, F&& content)
{
    // Tried in this order; the generic lambda is instantiated for each kind so the matching
    // ReadContent or WriteContent overload is called.
    if (auto* streamable = dynamic_cast<TPermaStreamable*>(obj))
        content(streamable);
    else if (auto* collection = dynamic_cast<TPermaCollection*>(obj))
        content(collection);
    else if (auto* item = dynamic_cast<TPermaCollectionItem*>(obj))
        content(item);
    else
        NotStreamable(className);
}

bool IsStreamableClass(TClass cls)
{
    return ClassInheritsFrom(cls, &TPermaStreamable::staticMetaObject) ||
           ClassInheritsFrom(cls, &TPermaCollection::staticMetaObject) ||
           ClassInheritsFrom(cls, &TPermaCollectionItem::staticMetaObject);
}

// The class a stream names: one with class operations, else one of the class registry.
TClass StreamClassNamed(const QString& name)
{
    // Classes with class operations take precedence over a plain registry class of the same name.
    if (const TPermaClassInfo* info = FindPermaClassInfo(name))
        return info->ClassType();
    return FindClass(name);
}

void NotifyProcessed(TStream* stream, TPersistent* obj)
{
    // Only streams of the TPermaStream kind raise the processed event; any other stream is passed
    // over.
    if (auto* permaStream = dynamic_cast<TPermaStream*>(stream))
        permaStream->NotifyObjectProcessed(obj);
}

// Runs the read error for a value the property refuses.
template <typename F>
void SetChecked(F&& set)
{
    // Any property-setting error becomes the reader's value error, so a refused value fails like a
    // malformed one.
    try {
        set();
    } catch (const EPropertyError&) {
        TAbstractReader::PropValueError();
    }
}

bool IsTextKind(TTypeKind kind)
{
    return kind == tkString || kind == tkLString || kind == tkWString || kind == tkUString;
}

class DepthGuard {
public:
    // The counter is shared by one reader across nested ReadObject calls.
    explicit DepthGuard(int& depth) : depth_(depth)
    {
        if (++depth_ > kMaxObjectDepth) {
            // Undone here because a constructor that throws never runs its destructor.
            --depth_;
            throw EReadError(PermaMessage(permamsg::SObjectsNestedTooDeeply));
        }
    }
    ~DepthGuard() { --depth_; }

private:
    int& depth_;
};

}  // namespace

const TPermaClassInfo& PermaClassInfoNamed(const QString& className)
{
    // NotStreamable always throws, so a caller never receives a reference without class info
    // behind it.
    if (const TPermaClassInfo* info = FindPermaClassInfo(className))
        return *info;
    FindClass(className);
    NotStreamable(className);
}

// TPermaReader

TPermaReader::TPermaReader(TStream* stream, int bufSize) : TAbstractReader(stream, bufSize) {}

TPersistent* TPermaReader::ReadObject(TPersistent* obj, void* arg, TClass expected)
{
    // Guards the whole call, content included, so each nesting level adds one.
    DepthGuard guard(depth_);
    const QString name = ReadStr();
    const TClass cls = StreamClassNamed(name);
    // Holds a newly made object until reading succeeds, so an exception frees it; objects passed
    // in are never owned here.
    std::unique_ptr<TPersistent> made;
    if (obj) {
        // A given object must be of the stream's class or one of its bases; the stream's class is
        // checked against it, not the reverse.
        if (!ClassInheritsFrom(cls, obj->ClassType()))
            UnexpectedClass(name, obj->ClassName());
    } else {
        if (expected && !ClassInheritsFrom(cls, expected))
            UnexpectedClass(name, ClassNameOf(expected));
        const TPermaClassInfo* info = FindPermaClassInfo(cls);
        if (!info || !IsStreamableClass(cls))
            NotStreamable(name);
        // The argument is handed to the class info's factory; collections pass themselves here.
        obj = info->MakeInstance(arg);
        auto* item = dynamic_cast<TCollectionItem*>(obj);
        // An item made inside a collection belongs to that collection, so only an item without
        // one, or a non-item, is held by the guard.
        if (!item || !item->Collection())
            made.reset(obj);
    }
    WithContent(obj, name, [this](auto* kind) { kind->ReadContent(this); });
    // Consumes the list end that WriteObject writes after the content.
    ReadListEnd();
    NotifyProcessed(Stream(), obj);
    // Ownership passes to the caller, or stays with the collection for items.
    made.release();
    return obj;
}

void TPermaReader::ReadProperties(TObject* obj)
{
    // Reads name-value pairs until the list end that WriteProperties writes.
    while (!EndOfList())
        ReadProperty(obj);
    ReadListEnd();
}

void TPermaReader::ReadProperty(TObject* obj)
{
    const QString name = ReadStr();
    const TPropInfo* prop = GetPropInfo(obj->ClassType(), name);
    // An unknown name and a read-only property both fail, since the writer only ever writes
    // properties that are writable.
    if (!prop || !prop->Writable)
        throw EReadError(PermaMessage(permamsg::SPropertyDoesNotExist, name));
    switch (prop->Kind) {
    case tkInteger: {
        const qint64 value = ReadInteger();
        SetChecked([&] { SetOrdProp(obj, prop, value); });
        return;
    }
    case tkInt64: {
        const qint64 value = ReadInt64();
        SetChecked([&] { SetOrdProp(obj, prop, value); });
        return;
    }
    case tkEnumeration: {
        const QString ident = ReadIdent();
        SetChecked([&] { SetEnumProp(obj, prop, ident); });
        return;
    }
    case tkSet: {
        const QStringList names = ReadSet();
        // The set's element names are rejoined with commas to give the text form the setter takes.
        SetChecked([&] { SetSetProp(obj, prop, names.join(QLatin1Char(','))); });
        return;
    }
    case tkFloat:
        if (prop->FloatType == TFloatType::ftCurr) {
            const Currency value = ReadCurrency();
            SetChecked([&] { SetPropValue(obj, prop, QVariant::fromValue(value)); });
        } else {
            // Date-time properties read the date encoding, matching WriteDate in WriteProperties.
            const double value = prop->IsDateTime ? ReadDate() : ReadFloat();
            SetChecked([&] { SetFloatProp(obj, prop, value); });
        }
        return;
    default: break;
    }
    // Text kinds are read as strings; any other kind, e.g. a method or record property, fails as a
    // bad value.
    if (!IsTextKind(prop->Kind))
        PropValueError();
    const QString text = ReadString();
    SetChecked([&] { SetStrProp(obj, prop, text); });
}

void TPermaReader::ReadBinary(const std::function<void(TStream*)>& readData)
{
    // A value of another kind is skipped before the error, so the reader is past it.
    if (NextValue() != vaBinary) {
        SkipValue();
        throw EReadError(PermaMessage(permamsg::SInvalidPropertyValue));
    }
    ReadValue();
    quint32 length = 0;
    // The length is a 4-byte little-endian count, as WriteBinary writes it.
    Read(&length, 4);
    TMemoryStream data;
    data.WriteBuffer(ReadBytes(qFromLittleEndian(length)));
    // The callback reads the copied bytes from the start, and never from the reader's own stream.
    data.SetPosition(0);
    readData(&data);
}

// TPermaWriter

TPermaWriter::TPermaWriter(TStream* stream, int bufSize) : TAbstractWriter(stream, bufSize) {}

void TPermaWriter::WriteObject(TPersistent* obj)
{
    const QString name = obj->ClassName();
    WriteStr(name);
    // The class name goes first, so ReadObject can choose or check the class before any content.
    WithContent(obj, name, [this](auto* kind) { kind->WriteContent(this); });
    WriteListEnd();
    NotifyProcessed(Stream(), obj);
}

void TPermaWriter::WriteProperties(TObject* obj)
{
    for (const TPropInfo* prop : GetPropList(obj->ClassType())) {
        // Only readable, writable, stored properties are written, which keeps every written name
        // acceptable to ReadProperty.
        if (!prop->Readable || !prop->Writable || !IsStoredProp(obj, prop))
            continue;
        switch (prop->Kind) {
        case tkInteger:
        case tkInt64:
        case tkEnumeration:
        case tkSet: {
            const qint64 value = GetOrdProp(obj, prop);
            // An ordinal equal to its declared default is left out, and reading leaves that
            // property as construction set it.
            if (prop->HasDefault && value == prop->Default)
                break;
            WriteStr(prop->Name);
            if (prop->Kind == tkEnumeration)
                WriteIdent(GetEnumProp(obj, prop));
            else if (prop->Kind == tkSet)
                WriteSet(SetToString(prop, value).split(QLatin1Char(','), Qt::SkipEmptyParts));
            else
                WriteInteger(value);
            break;
        }
        // Floats are written whatever their value, since no default check applies to them.
        case tkFloat:
            WriteStr(prop->Name);
            if (prop->FloatType == TFloatType::ftCurr)
                WriteCurrency(GetPropValue(obj, prop).value<Currency>());
            else if (prop->IsDateTime)
                WriteDate(GetFloatProp(obj, prop));
            else
                WriteFloat(GetFloatProp(obj, prop));
            break;
        default:
            if (IsTextKind(prop->Kind)) {
                const QString text = GetStrProp(obj, prop);
                // Empty text is left out; other property kinds, outside text, are never written.
                if (!text.isEmpty()) {
                    WriteStr(prop->Name);
                    WriteString(text);
                }
            }
            break;
        }
    }
    WriteListEnd();
}

void TPermaWriter::WriteBinary(const std::function<void(TStream*)>& writeData)
{
    TMemoryStream data;
    writeData(&data);
    const QByteArray& bytes = data.Memory();
    // Rejected above the signed 32-bit limit even though the length field is unsigned.
    if (bytes.size() > std::numeric_limits<qint32>::max())
        throw EWriteError(PermaMessage(permamsg::SStreamWriteError));
    WriteValue(vaBinary);
    const quint32 length = qToLittleEndian(static_cast<quint32>(bytes.size()));
    Write(&length, 4);
    Write(bytes);
}

// Content of the framework's own kinds

void TPermaStreamable::LoadFromStream(TStream* stream, const TPermaProcessObjectEvent& processEvent)
{
    // A null stream is ignored, as in SaveToStream.
    if (stream)
        ReadObjectFromStream(stream, this, nullptr, processEvent);
}

void TPermaStreamable::SaveToStream(TStream* stream, const TPermaProcessObjectEvent& processEvent)
{
    if (stream)
        WriteObjectToStream(stream, this, processEvent);
}

void TPermaCollectionItem::ReadContent(TPermaReader* reader)
{
    reader->ReadProperties(this);
}

void TPermaCollectionItem::WriteContent(TPermaWriter* writer)
{
    writer->WriteProperties(this);
}

void TPermaCollection::ReadContent(TPermaReader* reader)
{
    // Clears first, so loading replaces the items rather than appending to them.
    Clear();
    while (!reader->EndOfList())
        reader->ReadObject(nullptr, this, ItemClass());
    reader->ReadListEnd();
}

void TPermaCollection::WriteContent(TPermaWriter* writer)
{
    for (int i = 0; i < Count(); ++i)
        writer->WriteObject(Items(i));
    writer->WriteListEnd();
}

// TPermaStream

TPermaStream::TPermaStream(TStream* source, bool freeSource) : source_(source), freeSource_(freeSource) {}

TPermaStream::~TPermaStream()
{
    if (freeSource_)
        delete source_;
}

// A stream without a source gets its own memory stream on first use.
TStream* TPermaStream::Source()
{
    if (!source_)
        TakeSource(std::make_unique<TMemoryStream>());
    return source_;
}

void TPermaStream::SetSource(TStream* source)
{
    // Returning for the same pointer keeps an owned source from being deleted while still in use.
    if (source == source_)
        return;
    if (freeSource_)
        delete source_;
    source_ = source;
    // A source set from outside is never owned; only TakeSource makes one owned.
    freeSource_ = false;
}

void TPermaStream::TakeSource(std::unique_ptr<TStream> source)
{
    // Frees any owned source first, then takes ownership of the new one.
    SetSource(nullptr);
    source_ = source.release();
    freeSource_ = true;
}

qint64 TPermaStream::Read(void* buffer, qint64 count)
{
    return Source()->Read(buffer, count);
}

qint64 TPermaStream::Write(const void* buffer, qint64 count)
{
    return Source()->Write(buffer, count);
}

qint64 TPermaStream::Seek(qint64 offset, TSeekOrigin origin)
{
    return Source()->Seek(offset, origin);
}

qint64 TPermaStream::Size()
{
    return Source()->Size();
}

void TPermaStream::SetSize(qint64 size)
{
    Source()->SetSize(size);
}

void TPermaStream::NotifyObjectProcessed(TPersistent* obj)
{
    if (OnProcessObject)
        OnProcessObject(this, obj);
}

TPersistent* TPermaStream::ReadObject(TPersistent* obj, void* arg)
{
    // Each call makes a fresh reader, so the nesting depth starts at zero for every top-level
    // object.
    TPermaReader reader(this);
    TPersistent* result = reader.ReadObject(obj, arg);
    reader.FlushBuffer();
    return result;
}

void TPermaStream::WriteObject(TPersistent* obj)
{
    // The writer buffers its output; FlushBuffer passes the rest on before the writer goes out of
    // scope.
    TPermaWriter writer(this);
    writer.WriteObject(obj);
    writer.FlushBuffer();
}

void TPermaStream::ReadResourceFileHeader()
{
    // Skips the 32 bytes that WriteResourceFileHeader writes.
    Seek(32, soFromCurrent);
}

void TPermaStream::WriteResourceFileHeader()
{
    static const uchar header[32] = {0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00,
                                     0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00};
    WriteBuffer(header, sizeof header);
}

void TPermaStream::WriteResourceHeader(const QString& resName, qint64 dataSize)
{
    // Names are written as UTF-16 code units plus a 2-byte terminator, e.g. "ABC" takes 8 bytes.
    const qint64 nameBytes = 2 * resName.size() + 2;
    // Pads so the 12 fixed bytes plus the name end on a 4-byte boundary: at position 32 with
    // "ABC", 32 + 12 + 8 = 52 needs no padding.
    const qint64 padding = (4 - (Position() + 12 + nameBytes) % 4) % 4;
    WriteLE<quint32>(static_cast<quint32>(dataSize));
    // The header size counts 12 fixed bytes, the name, the padding and the 16 trailing bytes, e.g.
    // 36 for "ABC" without padding.
    WriteLE<quint32>(static_cast<quint32>(28 + nameBytes + padding));
    WriteLE<quint16>(0xFFFF);
    WriteLE<quint16>(10);  // RCDATA
    for (QChar c : resName)
        WriteLE<quint16>(c.unicode());
    WriteLE<quint16>(0);
    for (qint64 i = 0; i < padding; ++i)
        WriteLE<quint8>(0);
    WriteLE<quint32>(0);       // data version
    WriteLE<quint16>(0x0030);  // memory flags
    WriteLE<quint16>(0x0406);  // language
    WriteLE<quint32>(0);       // version
    WriteLE<quint32>(0);       // characteristics
}

void TPermaStream::ReadResHeader()
{
    const qint64 start = Position();
    const qint64 dataSize = ReadLE<quint32>();
    const qint64 headerSize = ReadLE<quint32>();
    // Rejects a header shorter than its two size fields, or an entry that would run past the end
    // of the stream.
    if (headerSize < 8 || start + headerSize + dataSize > Size())
        throw EReadError(PermaMessage(permamsg::SStreamReadError));
    SetPosition(start + headerSize);
}

void TPermaStream::WriteObjectRes(const QString& resName, TPersistent* obj)
{
    // The object is first written to a separate memory-backed stream so its size is known before
    // the header goes out.
    TPermaStream data;
    // Objects processed in the temporary stream are reported through this stream's handler.
    data.OnProcessObject = [this](TObject*, TPersistent* processed) { NotifyObjectProcessed(processed); };
    data.WriteObject(obj);
    // The resource name is stored upper-cased, as the resource stream also upper-cases names it
    // looks up.
    WriteResourceHeader(resName.toUpper(), data.Size());
    CopyFrom(&data, 0);
    AlignStream();
}

TPersistent* TPermaStream::ReadObjectRes(TPersistent* obj, void* arg)
{
    ReadResHeader();
    TPersistent* result = ReadObject(obj, arg);
    AlignStream();
    return result;
}

void TPermaStream::AlignStream()
{
    const qint64 position = Position();
    // For position 37, missing is 3; for 40 it is 0 and nothing happens.
    const qint64 missing = (4 - position % 4) % 4;
    if (missing == 0)
        return;
    // At the end of the stream the gap is filled with zeros; within it the gap is skipped, as when
    // reading entries back.
    if (position >= Size()) {
        static const uchar zeros[4] = {};
        WriteBuffer(zeros, missing);
    } else {
        Seek(missing, soFromCurrent);
    }
}

// TPermaResourceStream

TPermaResourceStream::TPermaResourceStream(const QString& resName, const QString& resType)
{
    // A path already starting with ":/" is used as is; otherwise it becomes ":/type/NAME", e.g.
    // ":/RCDATA/FORM1" for "form1".
    const QString path =
        resName.startsWith(QLatin1String(":/")) ? resName : QStringLiteral(":/%1/%2").arg(resType, resName.toUpper());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EResNotFound(PermaMessage(permamsg::SResourceNotFound, resName));
    // The whole resource is copied into an owned memory stream positioned at its start.
    auto data = std::make_unique<TMemoryStream>();
    data->WriteBuffer(file.readAll());
    data->SetPosition(0);
    TakeSource(std::move(data));
}

std::unique_ptr<TPermaResourceStream> TPermaResourceStream::CreateFromId(int resId, const QString& resType)
{
    return std::make_unique<TPermaResourceStream>(QString::number(resId), resType);
}

// TPermaFileStream

TPermaFileStream::TPermaFileStream(const QString& fileName, quint16 mode)
{
    TakeSource(std::make_unique<TFileStream>(fileName, mode));
}

// Unit routines

TPersistent* ReadObjectFromStream(TStream* stream, TPersistent* obj, void* arg,
                                  const TPermaProcessObjectEvent& processEvent)
{
    if (!stream)
        return nullptr;
    if (auto* permaStream = dynamic_cast<TPermaStream*>(stream)) {
        // The handler replaces any previous one on that stream and stays set after the call.
        permaStream->OnProcessObject = processEvent;
        return permaStream->ReadObject(obj, arg);
    }
    // Other streams are wrapped without being taken over, so the wrapper leaves them open when it
    // is destroyed.
    TPermaStream wrapper(stream, false);
    wrapper.OnProcessObject = processEvent;
    return wrapper.ReadObject(obj, arg);
}

void WriteObjectToStream(TStream* stream, TPersistent* obj, const TPermaProcessObjectEvent& processEvent)
{
    if (!stream)
        return;
    if (auto* permaStream = dynamic_cast<TPermaStream*>(stream)) {
        permaStream->OnProcessObject = processEvent;
        permaStream->WriteObject(obj);
        return;
    }
    TPermaStream wrapper(stream, false);
    wrapper.OnProcessObject = processEvent;
    wrapper.WriteObject(obj);
}

QString ReadUtf8Rest(TStream* stream)
{
    // Reads from the current position to the end, so a stream already at its end gives an empty
    // string.
    return QString::fromUtf8(stream->ReadBytes(stream->Size() - stream->Position()));
}

}  // namespace corvix
