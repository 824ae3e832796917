/*
 * Declares persistent test classes for the object stream tests to write and read, plus helpers
 * that register them and produce an object's binary stream. TSampleItem publishes int, enum, bool
 * and flag properties, each with a "default:" class info. TRichItem adds double, currency,
 * date-time, string and 64-bit values to those. TNoteObject carries content beyond its properties:
 * a string followed by a binary block, read back in the same order. RegisterStreamTestClasses
 * registers all four classes once per process, and WrittenObject returns what WriteObjectToStream
 * puts into a memory stream.
 */
#pragma once

// Persistent test classes and helpers for the object stream tests.

#include "Currency.h"
#include "DateTime.h"
#include "PermaBase.h"
#include "PermaStreams.h"

namespace streamtest {

using corvix::Currency;
using corvix::TDateTime;

class TSampleItem : public corvix::TPermaCollectionItem {
    Q_GADGET
    CORVIX_CLASS
public:
    enum TSampleKind { skNone, skSmall, skLarge };
    Q_ENUM(TSampleKind)
    enum TSampleOption { soRead = 1, soWrite = 2, soShare = 4 };
    Q_DECLARE_FLAGS(TSampleOptions, TSampleOption)
    Q_FLAG(TSampleOptions)

private:
    // Size, Kind and Active are bound straight to fields, while Options goes through the accessor
    // pair below.
    Q_PROPERTY(int Size MEMBER size)
    Q_PROPERTY(TSampleKind Kind MEMBER kind)
    Q_PROPERTY(bool Active MEMBER active)
    Q_PROPERTY(TSampleOptions Options READ Options WRITE SetOptions)
    Q_CLASSINFO("default:Size", "0")
    Q_CLASSINFO("default:Kind", "skNone")
    Q_CLASSINFO("default:Active", "False")
    Q_CLASSINFO("default:Options", "[soRead]")

public:
    TSampleOptions Options() const { return options; }
    void SetOptions(TSampleOptions value) { options = value; }

    int size = 0;
    TSampleKind kind = skNone;
    bool active = false;
    TSampleOptions options = soRead;
};

// Every kind of value the property lists carry.
class TRichItem : public TSampleItem {
    Q_GADGET
    CORVIX_CLASS
    Q_PROPERTY(double Ratio MEMBER ratio)
    Q_PROPERTY(Currency Price MEMBER price)
    Q_PROPERTY(TDateTime Stamp MEMBER stamp)
    Q_PROPERTY(QString Note MEMBER note)
    Q_PROPERTY(qint64 Big MEMBER big)
    Q_CLASSINFO("type:Stamp", "TDateTime")
    Q_CLASSINFO("default:Big", "0")

public:
    double ratio = 0;
    Currency price;
    TDateTime stamp = 0;
    QString note;
    qint64 big = 0;
};

// An item of another line, which a TSampleItem collection must refuse.
class TOtherItem : public corvix::TPermaCollectionItem {
    Q_GADGET
    CORVIX_CLASS
};

// A streamable with content of its own: a text and a binary block.
class TNoteObject : public corvix::TPermaStreamable {
    Q_GADGET
    CORVIX_CLASS
public:
    // Must consume the data in the order WriteContent produced it: first the string, then one
    // binary block. Inside the block, ReadBytes(s->Size()) takes the whole block as data.
    void ReadContent(corvix::TPermaReader* reader) override
    {
        text = reader->ReadString();
        reader->ReadBinary([this](corvix::TStream* s) { data = s->ReadBytes(s->Size()); });
    }
    void WriteContent(corvix::TPermaWriter* writer) override
    {
        writer->WriteString(text);
        writer->WriteBinary([this](corvix::TStream* s) { s->WriteBuffer(data); });
    }

    QString text;
    QByteArray data;
};

// Registers the classes above once.
inline void RegisterStreamTestClasses()
{
    // A function-local static is initialised only on the first call, so later calls skip the
    // lambda and each class is registered once.
    static const bool done = [] {
        corvix::RegisterPermaClass<TSampleItem>();
        corvix::RegisterPermaClass<TRichItem>();
        corvix::RegisterPermaClass<TOtherItem>();
        corvix::RegisterPermaClass<TNoteObject>();
        return true;
    }();
    (void)done;
}

// The binary object stream of obj.
inline QByteArray WrittenObject(corvix::TPersistent* obj)
{
    corvix::TMemoryStream stream;
    corvix::WriteObjectToStream(&stream, obj);
    return stream.Memory();
}

}  // namespace streamtest

// Placed outside the namespace; it lets soRead | soWrite combine into a TSampleOptions value.
Q_DECLARE_OPERATORS_FOR_FLAGS(streamtest::TSampleItem::TSampleOptions)
