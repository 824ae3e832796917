#pragma once

// The blob, memo and graphic attributes (bytes in a memory stream) and the date-time, date and
// time attributes.

#include "PermaAttributes.h"
#include "Streams.h"

#include <memory>

namespace corvix {

class TPicture;

// Bytes in a memory stream, made on first use; text through Value.
class TPermaBlob : public TPermaSimple {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_PUBLISHED_GET(QString, Value)
public:
    static constexpr TPermaAttributeType ClassAttributeType = atBlob;

    TPermaBlob();
    ~TPermaBlob() override;

    QString Value() const { return GetValue(); }
    virtual QString GetValue() const;
    virtual void SetValue(const QString& value);

    QByteArray Bytes() const;
    void SetBytes(const QByteArray& value);
    int Size() const { return GetSize(); }
    int GetSize() const;
    // Empties the stream and marks the attribute changed.
    void Clear();
    void LoadDataFromStream(TStream* stream);
    void SaveDataToStream(TStream* stream) const;
    // Up to count bytes from position; the number read.
    int ReadBuffer(void* buffer, int position, int count) const;
    // Writes count bytes at position; IsChanged follows whether anything was written.
    int WriteBuffer(const void* buffer, int position, int count);
    void AssignPicture(TPicture* source);
    void AssignToPicture(TPicture* dest) const;

    // Whether text is kept as UTF-16: the connector's UseUnicode (the owner's, else the default).
    bool UseUnicode() const;

    QString GetAsString() const override { return GetValue(); }
    QVariant GetAsVariant() const override;
    bool GetIsNull() const override { return GetSize() == 0; }
    void Reset() override;
    void Assign(const TPersistent* source) override;

protected:
    void AssignTo(TPersistent* dest) const override;
    void Initialize() override;
    void DoSetAsString(const QString& value) override { SetValue(value); }
    void DoSetAsVariant(const QVariant& value) override;
    void WriteValue(TPermaWriter* writer) override;
    void ReadValue(TPermaReader* reader) override;
    void ReadXmlValue(TPermaXMLObjectReader* reader) override;

    virtual int InternalReadBuffer(void* buffer, int position, int count) const;
    virtual int InternalWriteBuffer(const void* buffer, int position, int count);
    // The stream, made on first use.
    TMemoryStream* Stream() const;
    // The text as UTF-16 with UseUnicode, else as Windows-1252; a character Windows-1252 lacks
    // raises the conversion error.
    QByteArray TextBytes(const QString& text) const;
    QString BytesText(const QByteArray& bytes) const;
    // The content becomes bytes (Clear when empty), marked changed when it differs.
    void ReplaceBytes(const QByteArray& bytes);

private:
    mutable std::unique_ptr<TMemoryStream> stream_;
};

// Text in the blob's stream (UTF-16 with UseUnicode), streamed as text.
class TPermaMemo : public TPermaBlob {
    Q_GADGET
    CORVIX_CLASS
public:
    static constexpr TPermaAttributeType ClassAttributeType = atMemo;

protected:
    void WriteValue(TPermaWriter* writer) override;
    void ReadValue(TPermaReader* reader) override;
    void ReadXmlValue(TPermaXMLObjectReader* reader) override;
};

// A picture's file image in the blob's stream.
class TPermaGraphic : public TPermaBlob {
    Q_GADGET
    CORVIX_CLASS
public:
    static constexpr TPermaAttributeType ClassAttributeType = atGraphic;
};

// A date-time value: days since 1899-12-30, the fraction being the time of day.
class TPermaCustomDateTime : public TPermaSimple {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_PUBLISHED_GET(double, Value)
    Q_CLASSINFO("type:Value", "TDateTime")
public:
    TDateTime Value() const { return GetValue(); }
    virtual TDateTime GetValue() const { return value_; }
    virtual void SetValue(TDateTime value);
    // The default of the metadata at this moment ("NOW", "DATE", "TIME" or a compact text).
    TDateTime DefaultDateTime() const;

    TDateTime GetAsDateTime() const override { return GetValue(); }
    TDateTime GetAsDate() const override;
    TDateTime GetAsTime() const override;
    QString GetAsString() const override;
    QVariant GetAsVariant() const override;
    QString GetDisplayText() const override;
    bool GetIsDefault() const override;
    bool GetIsNull() const override;
    void Reset() override;
    void Assign(const TPersistent* source) override;

protected:
    void Initialize() override;
    void DoSetAsCurrency(Currency value) override;
    void DoSetAsDateTime(TDateTime value) override { SetValue(value); }
    void DoSetAsDate(TDateTime value) override;
    void DoSetAsTime(TDateTime value) override;
    void DoSetAsString(const QString& value) override;
    void DoSetAsVariant(const QVariant& value) override;
    void WriteValue(TPermaWriter* writer) override;
    void ReadValue(TPermaReader* reader) override;
    void ReadXmlValue(TPermaXMLObjectReader* reader) override;
    // The value a kind keeps of x (the date part, the time part or x).
    virtual TDateTime StoredPart(TDateTime x) const { return x; }
    TDateTime StoredValue() const { return value_; }

private:
    TDateTime value_ = 0;
};

class TPermaDateTime : public TPermaCustomDateTime {
    Q_GADGET
    CORVIX_CLASS
public:
    static constexpr TPermaAttributeType ClassAttributeType = atDateTime;
};

class TPermaDate : public TPermaCustomDateTime {
    Q_GADGET
    CORVIX_CLASS
public:
    static constexpr TPermaAttributeType ClassAttributeType = atDate;
    TDateTime GetAsTime() const override;

protected:
    void DoSetAsTime(TDateTime value) override;
    TDateTime StoredPart(TDateTime x) const override;
};

class TPermaTime : public TPermaCustomDateTime {
    Q_GADGET
    CORVIX_CLASS
public:
    static constexpr TPermaAttributeType ClassAttributeType = atTime;
    TDateTime GetAsDate() const override;
    QString GetAsString() const override;

protected:
    void DoSetAsDate(TDateTime value) override;
    TDateTime StoredPart(TDateTime x) const override;
};

// Registers the classes above with the class registry and the attribute-type table.
void RegisterPermaBlobAttributeClasses();

}  // namespace corvix
