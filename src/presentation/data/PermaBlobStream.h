#pragma once

// The streams of the blob, memo and graphic fields of the object datasets: they read and write the
// blob attribute of the dataset's current object directly. The dictionary-aware kind sends a
// multi-language memo to its translation in the user-interface language and keeps the base
// language's copy in step.

#include "Streams.h"
#include "db/DB.h"

namespace corvix {

class TField;
class TPermaBlob;
class TPermaCustomExposer;

class TPermaBlobStream : public TStream {
    Q_GADGET
    CORVIX_CLASS
public:
    // Raises, and makes no stream, when a write mode finds the field read-only or the dataset
    // browsing. Every write mode records the field for Cancel before its first write; the write
    // mode empties the blob it is going to write.
    TPermaBlobStream(TField* field, TBlobStreamMode mode) : TPermaBlobStream(field, mode, true) {}
    // When written to, marks the field modified and tells the dataset; an error there goes to the
    // application's exception handler.
    ~TPermaBlobStream() override;

    TField* Field() const { return field_; }
    qint64 Read(void* buffer, qint64 count) override;
    qint64 Write(const void* buffer, qint64 count) override;
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;

protected:
    // truncateNow false leaves the emptying of the write mode to Truncate, called by a derived
    // stream whose GetBlob answers another blob.
    TPermaBlobStream(TField* field, TBlobStreamMode mode, bool truncateNow);
    void Truncate();
    // Records a blob other than the field's own for Cancel, before it is first changed.
    void RecordForUndo(TPermaBlob* blob);
    // The blob read and written: the field's attribute (null without one).
    virtual TPermaBlob* GetBlob() { return attribute_; }
    TPermaCustomExposer* Exposer() const { return exposer_; }
    TPermaBlob* Attribute() const { return attribute_; }

private:
    TPermaBlob* attribute_ = nullptr;
    TPermaCustomExposer* exposer_ = nullptr;
    TField* field_;
    bool isChanged_ = false;
    TBlobStreamMode mode_;
    qint64 position_ = 0;
};

class TVtPermaBlobStream : public TPermaBlobStream {
    Q_GADGET
    CORVIX_CLASS
public:
    TVtPermaBlobStream(TField* field, TBlobStreamMode mode);
    qint64 Write(const void* buffer, qint64 count) override;

protected:
    TPermaBlob* GetBlob() override;

private:
    TPermaBlob* translationAttr_ = nullptr;
};

// Makes the object datasets' blob fields stream through TPermaBlobStream.
void RegisterPermaBlobStreams();

}  // namespace corvix
