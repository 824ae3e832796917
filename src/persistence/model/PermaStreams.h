#pragma once

// The binary object stream: class name, content, end marker, with the typed values of the
// platform's filer; the stream wrapper that reports each object; resource (.res) files.

#include "Filer.h"
#include "PermaBase.h"
#include "Streams.h"

#include <memory>

namespace corvix {

CORVIX_EXCEPTION_CLASS(EResNotFound, Exception)

enum TPermaStreamFormat { sfBinary, sfXML };

// The info of the persistent class of that name. A class known to the class registry without
// class operations raises EPermaStreamError; an unknown name raises EClassNotFound.
const TPermaClassInfo& PermaClassInfoNamed(const QString& className);

// Reads objects from the binary object stream.
class TPermaReader : public TAbstractReader {
public:
    TPermaReader(TStream* stream, int bufSize = 4096);

    // Reads one object: into obj when given (its class or a descendant must be named), else
    // into a new object made by the class's MakeInstance with arg, whose class must derive from
    // expected when that is given. The caller owns a new object unless arg gave it an owner.
    virtual TPersistent* ReadObject(TPersistent* obj, void* arg = nullptr, TClass expected = nullptr);
    // Property pairs into obj's published properties up to the end marker, which is consumed.
    void ReadProperties(TObject* obj);
    // vaBinary: its bytes in a memory stream, positioned at its start, passed to readData.
    void ReadBinary(const std::function<void(TStream*)>& readData);

private:
    void ReadProperty(TObject* obj);
    int depth_ = 0;
};

// Writes objects as the binary object stream.
class TPermaWriter : public TAbstractWriter {
public:
    TPermaWriter(TStream* stream, int bufSize = 4096);

    virtual void WriteObject(TPersistent* obj);
    // The stored published properties that differ from their defaults, then the end marker.
    void WriteProperties(TObject* obj);
    // Calls writeData with an empty memory stream, then writes its bytes as vaBinary.
    void WriteBinary(const std::function<void(TStream*)>& writeData);
};

// A stream over a source stream that reports each object read or written through it.
class TPermaStream : public TStream {
    Q_GADGET
    CORVIX_CLASS
public:
    // Without a source, a memory stream is made on first use and owned.
    explicit TPermaStream(TStream* source = nullptr, bool freeSource = false);
    ~TPermaStream() override;

    TStream* Source();
    // Frees the previous source when owned; the new one is not owned.
    void SetSource(TStream* source);
    bool FreeSource() const { return freeSource_; }
    void SetFreeSource(bool value) { freeSource_ = value; }

    TPermaProcessObjectEvent OnProcessObject;

    qint64 Read(void* buffer, qint64 count) override;
    qint64 Write(const void* buffer, qint64 count) override;
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;
    qint64 Size() override;
    void SetSize(qint64 size) override;

    virtual void NotifyObjectProcessed(TPersistent* obj);

    TPersistent* ReadObject(TPersistent* obj, void* arg = nullptr);
    void WriteObject(TPersistent* obj);

    // Resource files: the 32-byte empty entry, then entries of header, data and alignment.
    void ReadResourceFileHeader();
    void WriteResourceFileHeader();
    void WriteResourceHeader(const QString& resName, qint64 dataSize);
    // Moves past the header of the entry that starts here.
    void ReadResHeader();
    void WriteObjectRes(const QString& resName, TPersistent* obj);
    TPersistent* ReadObjectRes(TPersistent* obj, void* arg = nullptr);
    // Moves to (or, at the end, writes zeros up to) the next multiple of 4.
    void AlignStream();

protected:
    void TakeSource(std::unique_ptr<TStream> source);

private:
    TStream* source_ = nullptr;
    bool freeSource_ = false;
};

// A stream over a resource of the program. Resources are Qt resources at
// ":/<resType>/<RESNAME>" (the name upper-cased); a name that is itself a ":/" path is taken as
// it is. A missing resource raises EResNotFound.
class TPermaResourceStream : public TPermaStream {
    Q_GADGET
    CORVIX_CLASS
public:
    inline static const QString RT_RCDATA = QStringLiteral("RCDATA");

    explicit TPermaResourceStream(const QString& resName, const QString& resType = RT_RCDATA);
    static std::unique_ptr<TPermaResourceStream> CreateFromId(int resId, const QString& resType = RT_RCDATA);
};

// A stream over a file it opens (fmOpenRead to load, fmCreate to save).
class TPermaFileStream : public TPermaStream {
    Q_GADGET
    CORVIX_CLASS
public:
    TPermaFileStream(const QString& fileName, quint16 mode);
};

// One object from the stream's position; nil stream gives null. A TPermaStream keeps the event.
TPersistent* ReadObjectFromStream(TStream* stream, TPersistent* obj = nullptr, void* arg = nullptr,
                                  const TPermaProcessObjectEvent& processEvent = {});
void WriteObjectToStream(TStream* stream, TPersistent* obj, const TPermaProcessObjectEvent& processEvent = {});
// The UTF-8 text from the stream's position to its end.
QString ReadUtf8Rest(TStream* stream);

}  // namespace corvix
