#pragma once

// The attribute base and the simple attribute kinds: integer, enumeration, float, currency,
// Boolean and string.

#include "PermaMessages.h"
#include "PermaObject.h"

#include <QByteArrayView>
#include <QScopeGuard>
#include <QVariant>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace corvix {

// The class operations of an attribute class: its attribute type and its virtual constructor.
class TPermaAttributeInfo : public TPermaAbstractAttributeInfo {
public:
    TPermaAttributeInfo(TClass cls, TPermaAttributeType attributeType)
        : TPermaAbstractAttributeInfo(cls), attributeType_(attributeType)
    {}

    TPermaAttributeType AttributeType() const { return attributeType_; }
    // The owner, when given, must be a TPermaObject and the metadata a TPermaAttributeMetadata
    // (EAssertionFailed otherwise); no metadata type check.
    std::unique_ptr<TPermaAbstractAttribute> Create(TPermaAbstractObject* owner,
                                                    TPermaCollectionItem* metadata) const override;

private:
    TPermaAttributeType attributeType_;
};

// The info of T: its type is T::ClassAttributeType (inherited unless T declares its own).
template <class T, class Base = TPermaAttributeInfo>
class TPermaAttributeInfoOf : public Base {
public:
    TPermaAttributeInfoOf() : Base(&T::staticMetaObject, T::ClassAttributeType) {}
    TPersistent* MakeInstance(void*) const override
    {
        if constexpr (std::is_abstract_v<T>)
            throw EAbstractError(PermaMessage(permamsg::SAbstractError));
        else
            return new T();
    }
    // Its size rounded to a pointer's alignment, as an object's attribute block takes it.
    std::size_t PlacedRoom() const override
    {
        constexpr std::size_t room = (sizeof(T) + T::BlockStep - 1) / T::BlockStep * T::BlockStep;
        if constexpr (std::is_abstract_v<T> || alignof(T) > T::BlockStep || room > T::MaxBlockRoom)
            return 0;
        else
            return room;
    }
    TPermaAbstractAttribute* MakePlaced(void* place) const override
    {
        if constexpr (std::is_abstract_v<T>)
            throw EAbstractError(PermaMessage(permamsg::SAbstractError));
        else
            return new (place) T();
    }
};

// The info of an attribute class or of its nearest registered ancestor; EClassNotFound for none.
const TPermaAttributeInfo& PermaAttributeInfo(TClass cls);

// What an attribute class keeps beside an attribute for the settings it seldom holds, made when
// one is first needed (see TPermaAttribute::KeepSideRecord).
class TPermaSideRecord {
public:
    TPermaSideRecord() { ++LiveCount(); }
    TPermaSideRecord(const TPermaSideRecord&) { ++LiveCount(); }
    TPermaSideRecord& operator=(const TPermaSideRecord&) = default;
    virtual ~TPermaSideRecord() { --LiveCount(); }
    // The records alive in the process.
    static std::size_t Count() { return LiveCount(); }

private:
    static std::atomic<std::size_t>& LiveCount();
};

// The base of every attribute: owner, metadata, change flag and the value under every access
// kind. Kinds convert where they can; the others raise EPermaAccessError.
class TPermaAttribute : public TPermaAbstractAttribute {
    Q_GADGET
    CORVIX_CLASS
public:
    static constexpr TPermaAttributeType ClassAttributeType = atUnknown;
    template <class T>
    static std::unique_ptr<TPermaClassInfo> MakeClassInfo()
    {
        return std::make_unique<TPermaAttributeInfoOf<T>>();
    }

    // The class's attribute type (its info's).
    TPermaAttributeType AttributeType() const;

    bool AsBoolean() const { return GetAsBoolean(); }
    void SetAsBoolean(bool value) { DoSetAsBoolean(value); }
    Currency AsCurrency() const { return GetAsCurrency(); }
    void SetAsCurrency(Currency value) { DoSetAsCurrency(value); }
    TDateTime AsDateTime() const { return GetAsDateTime(); }
    void SetAsDateTime(TDateTime value) { DoSetAsDateTime(value); }
    TDateTime AsDate() const { return GetAsDate(); }
    void SetAsDate(TDateTime value) { DoSetAsDate(value); }
    TDateTime AsTime() const { return GetAsTime(); }
    void SetAsTime(TDateTime value) { DoSetAsTime(value); }
    double AsFloat() const { return GetAsFloat(); }
    void SetAsFloat(double value) { DoSetAsFloat(value); }
    int AsInteger() const { return GetAsInteger(); }
    void SetAsInteger(int value) { DoSetAsInteger(value); }
    TPermaObject* AsObject() const { return GetAsObject(); }
    void SetAsObject(TPermaObject* value) { DoSetAsObject(value); }
    QString AsString() const { return GetAsString(); }
    void SetAsString(const QString& value) { DoSetAsString(value); }
    QVariant AsVariant() const { return GetAsVariant(); }
    void SetAsVariant(const QVariant& value) { DoSetAsVariant(value); }
    // The value through AsVariant.
    QVariant Value() const { return GetAsVariant(); }
    void SetValue(const QVariant& value) { DoSetAsVariant(value); }

    QString DisplayText() const { return GetDisplayText(); }
    bool IsChanged() const { return GetIsChanged(); }
    bool IsDefault() const { return GetIsDefault(); }
    bool IsNull() const { return GetIsNull(); }
    bool IsMandatory() const { return GetIsMandatory(); }
    bool IsIndexed() const;
    bool IsRequired() const;
    bool IsUnique() const;
    QString Name() const { return GetName(); }
    QString GetName() const;

    TPermaAttributeMetadata* Metadata() const;
    // Raises the metadata-mismatch error for metadata of another attribute type; otherwise stores
    // it and runs Initialize.
    void SetMetadata(TPermaAttributeMetadata* value);
    void CheckHasMetadata() const;
    // The owner as a TPermaObject.
    TPermaObject* Owner() const override;

    void Changed() { SetIsChanged(true); }
    // Made in place in its object's attribute block, which frees the memory (the object only
    // destroys it); the room it takes there, which leads the object to the next one. Rooms and
    // places in the block go in steps of a pointer's size.
    bool InObjectBlock() const { return blockRoom_ != 0; }
    std::size_t BlockRoom() const { return std::size_t(blockRoom_) * BlockStep; }
    static constexpr std::size_t BlockStep = sizeof(void*);
    static constexpr std::size_t MaxBlockRoom = 0x7F * BlockStep;
    // The farthest from its block's start an attribute may be made.
    static constexpr std::size_t MaxBlockPlace = 0xFFF * BlockStep;
    // The attribute was made room bytes wide at place bytes from the start of a block that starts
    // with a TPermaAttributeBlockHead.
    void MarkInObjectBlock(std::size_t room, std::size_t place);

    TPermaAttribute();
    TPermaAttribute(const TPermaAttribute&) = delete;
    TPermaAttribute& operator=(const TPermaAttribute&) = delete;
    ~TPermaAttribute() override;
    // An attribute made on the heap carries its owner and its side record just before it, so that
    // it needs no member for either. The placement form makes one in an object's block.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void* memory) noexcept;
    // Hands the attribute to the owner's DoAttributeChanged when set (unless the owner's changes
    // are disabled, which leaves the flag as it is); clearing never notifies.
    virtual void SetIsChanged(bool value);
    // An attribute in its object's block belongs to that object (EAssertionFailed for another).
    virtual void SetOwner(TPermaObject* value);
    // A string value against the metadata's validators.
    virtual void Validate(const QString& value);
    virtual void Reset() {}
    virtual void Unchanged() { SetIsChanged(false); }

    // Same kind (or descendant): the value through Value; another streamable: nothing; anything
    // else: the inherited assignment.
    void Assign(const TPersistent* source) override;

    // Name (cut at 255 bytes on a character boundary), then the value.
    void WriteContent(TPermaWriter* writer) override;
    // Skips the name, then reads the value through the kind's setter.
    void ReadContent(TPermaReader* reader) override;
    // The value of its XML element, whose start tag was read, up to its end tag, through the
    // kind's setter as ReadContent reads it.
    void ReadXmlContent(TPermaXMLObjectReader* reader) { ReadXmlValue(reader); }
    // The element WriteContent's name and value convert to in the XML form. The element's name
    // may be given as AsciiXmlTag's bytes of the attribute's name, made once for many writes.
    void WriteXmlContent(TPermaXMLProducer* producer, QByteArrayView asciiTag = {});
    // The bytes of the element name an attribute of that name is written under, when each is
    // 7-bit; empty otherwise.
    static QByteArray AsciiXmlTag(const QString& name);

    // Getters and setters of the access kinds (protected in spirit: use the As... pairs).
    virtual bool GetAsBoolean() const;
    virtual Currency GetAsCurrency() const;
    virtual TDateTime GetAsDateTime() const;
    virtual TDateTime GetAsDate() const;
    virtual TDateTime GetAsTime() const;
    virtual double GetAsFloat() const;
    virtual int GetAsInteger() const;
    virtual TPermaObject* GetAsObject() const;
    virtual QString GetAsString() const;
    virtual QVariant GetAsVariant() const;
    virtual QString GetDisplayText() const;
    virtual bool GetIsChanged() const { return isChanged_; }
    virtual bool GetIsDefault() const;
    virtual bool GetIsNull() const;
    virtual bool GetIsMandatory() const { return IsRequired() || IsIndexed(); }

protected:
    virtual void DoSetAsBoolean(bool value);
    virtual void DoSetAsCurrency(Currency value);
    virtual void DoSetAsDateTime(TDateTime value);
    virtual void DoSetAsDate(TDateTime value);
    virtual void DoSetAsTime(TDateTime value);
    virtual void DoSetAsFloat(double value);
    virtual void DoSetAsInteger(int value);
    virtual void DoSetAsObject(TPermaObject* value);
    virtual void DoSetAsString(const QString& value);
    virtual void DoSetAsVariant(const QVariant& value);

    // The value after the name in the object stream.
    virtual void WriteValue(TPermaWriter* writer) {}
    virtual void ReadValue(TPermaReader* reader) {}
    // The value from its XML text; a kind that reads its value its own way overrides both.
    virtual void ReadXmlValue(TPermaXMLObjectReader* reader);
    // The text WriteValue's value converts to in the XML form; a kind that writes its value its
    // own way overrides both (the default goes through the binary form).
    virtual void WriteXmlValue(TPermaXMLProducer* producer);
    // The room PlainXmlValue writes into.
    static constexpr qsizetype kPlainXmlValueChars = 64;
    // The bytes WriteXmlValue writes, into out, when they are few and plain 7-bit text that the
    // element holds as it is: their count, or -1 (the value is then written by WriteXmlValue). A
    // kind that overrides WriteXmlValue overrides this too, or answers -1.
    virtual qsizetype PlainXmlValue(char (&out)[kPlainXmlValueChars]) const { return -1; }

    // The errors of the kinds.
    [[noreturn]] void AccessError(const QString& accessWord) const;
    // The conversion error; inner, when given, is the exception being handled.
    [[noreturn]] void ConversionError(const QString& message, const Exception* inner = nullptr) const;
    [[noreturn]] void ConversionError(const Exception& inner) const { ConversionError(inner.Message(), &inner); }
    [[noreturn]] void InvalidValueError(const QVariant& value, const Exception& inner) const;
    // The result of convert; its EConvertError becomes the conversion error.
    template <class F>
    auto Converted(F&& convert) const
    {
        try {
            return convert();
        } catch (const EConvertError& e) {
            ConversionError(e);
        }
    }
    // The result of convert for a variant value; any error becomes the invalid-value error.
    template <class F>
    auto FromVariant(const QVariant& value, F&& convert) const
    {
        try {
            return convert(value);
        } catch (const Exception& e) {
            InvalidValueError(value, e);
        }
    }
    void StoreOwner(TPermaAbstractObject* value) override;
    // The record a kind keeps beside the attribute (in its object's block, before it on the heap,
    // else aside), or null for none. A kind remembers in a flag of its own whether it has one,
    // so that an attribute without one never looks. The record goes with the attribute; it is
    // not copied.
    TPermaSideRecord* SideRecord() const;
    // Keeps record beside the attribute, in place of the one it had.
    void KeepSideRecord(std::unique_ptr<TPermaSideRecord> record);
    void DropSideRecord();
    // The metadata's DefaultValue; empty without metadata.
    QString MetadataDefault() const;
    bool MetadataUseNull() const;
    QString MetadataEditMask() const;

    // Twelve bits a kind may use for its own flags; they share one word with the attribute's
    // own, so a flag costs an attribute nothing.
    bool KindFlag(std::uint16_t flag) const { return (kindFlags_ & flag) != 0; }
    void SetKindFlag(std::uint16_t flag, bool on) { kindFlags_ = on ? (kindFlags_ | flag) : (kindFlags_ & ~flag); }
    // Sets flag for the scope of the answer, which puts back what it was.
    [[nodiscard]] auto KindFlagForScope(std::uint16_t flag)
    {
        const bool was = KindFlag(flag);
        SetKindFlag(flag, true);
        return qScopeGuard([this, flag, was] { SetKindFlag(flag, was); });
    }
    // The value of the bits under mask, shifted down to the lowest; and set the same way.
    unsigned KindBits(std::uint16_t mask, int shift) const { return (kindFlags_ & mask) >> shift; }
    void SetKindBits(std::uint16_t mask, int shift, unsigned value)
    {
        kindFlags_ = (kindFlags_ & ~unsigned(mask)) | ((value << shift) & mask);
    }

private:
    // What an attribute outside a block keeps (ownerPlace_): nothing, its head on the heap, or an
    // entry aside.
    static constexpr unsigned NothingKept = 0;
    static constexpr unsigned MadeOnHeap = 1;
    static constexpr unsigned KeptAside = 2;
    struct THeapHead {
        std::unique_ptr<TPermaSideRecord> SideRecord;
        TPermaAbstractObject* Owner = nullptr;
    };
    TPermaAbstractObject* StoredOwner() const;
    TPermaAttributeBlockHead& BlockHead() const;
    THeapHead& HeapHead() const;
    // Forgets what is kept aside once it holds neither owner nor record.
    void TidyAside();

    // Four bytes together, so that the kinds' own values fill the rest of the word. In a block
    // (blockRoom_ not 0) ownerPlace_ is the attribute's distance from the block's start, in
    // steps; outside one it says where its owner and side record are.
    std::uint32_t isChanged_ : 1 = 0;
    std::uint32_t blockRoom_ : 7 = 0;
    std::uint32_t ownerPlace_ : 12 = NothingKept;
    std::uint32_t kindFlags_ : 12 = 0;
};

// The simple kinds.
class TPermaSimple : public TPermaAttribute {
    Q_GADGET
    CORVIX_CLASS
protected:
    // Stores value in field and marks the attribute changed, unless field holds it already.
    template <class T>
    void StoreValue(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        Changed();
    }
    // Back to the metadata's default (or, without metadata, the empty value); marks it changed.
    template <class T>
    void ResetValue(T& field)
    {
        if (Metadata())
            Initialize();
        else
            field = T();
        Changed();
    }
};

// The conversions shared by the numeric kinds.
class TPermaNumeric : public TPermaSimple {
    Q_GADGET
    CORVIX_CLASS
public:
    bool GetIsDefault() const override;
    bool GetIsNull() const override;
    QString GetDisplayText() const override;
    TDateTime GetAsDateTime() const override { return GetAsFloat(); }

protected:
    void DoSetAsDateTime(TDateTime value) override { SetAsFloat(value); }
};

class TPermaInteger : public TPermaNumeric {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_PUBLISHED_GET(int, Value)
public:
    static constexpr TPermaAttributeType ClassAttributeType = atInteger;

    int Value() const { return GetValue(); }
    virtual int GetValue() const { return value_; }
    virtual void SetValue(int value);

    bool GetAsBoolean() const override { return value_ != 0; }
    double GetAsFloat() const override { return value_; }
    int GetAsInteger() const override { return value_; }
    QString GetAsString() const override;
    QVariant GetAsVariant() const override { return value_; }
    void Reset() override;

protected:
    void Initialize() override;
    void DoSetAsBoolean(bool value) override { SetValue(value ? 1 : 0); }
    void DoSetAsFloat(double value) override;
    void DoSetAsInteger(int value) override { SetValue(value); }
    void DoSetAsString(const QString& value) override;
    void DoSetAsVariant(const QVariant& value) override;
    void WriteValue(TPermaWriter* writer) override;
    void ReadValue(TPermaReader* reader) override;
    void ReadXmlValue(TPermaXMLObjectReader* reader) override;
    void WriteXmlValue(TPermaXMLProducer* producer) override;
    qsizetype PlainXmlValue(char (&out)[kPlainXmlValueChars]) const override;

private:
    int value_ = 0;
};

class TPermaEnum : public TPermaInteger {
    Q_GADGET
    CORVIX_CLASS
public:
    static constexpr TPermaAttributeType ClassAttributeType = atEnum;
};

class TPermaFloat : public TPermaNumeric {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_PUBLISHED_GET(double, Value)
public:
    static constexpr TPermaAttributeType ClassAttributeType = atFloat;

    double Value() const { return GetValue(); }
    virtual double GetValue() const { return value_; }
    virtual void SetValue(double value);

    bool GetAsBoolean() const override { return GetAsInteger() != 0; }
    double GetAsFloat() const override { return value_; }
    int GetAsInteger() const override;
    QString GetAsString() const override;
    QVariant GetAsVariant() const override { return value_; }
    void Reset() override;

protected:
    void Initialize() override;
    void DoSetAsBoolean(bool value) override { SetAsInteger(value ? 1 : 0); }
    void DoSetAsFloat(double value) override { SetValue(value); }
    void DoSetAsInteger(int value) override { SetValue(value); }
    void DoSetAsString(const QString& value) override;
    void DoSetAsVariant(const QVariant& value) override;
    void WriteValue(TPermaWriter* writer) override;
    void ReadValue(TPermaReader* reader) override;
    void ReadXmlValue(TPermaXMLObjectReader* reader) override;
    void WriteXmlValue(TPermaXMLProducer* producer) override;
    qsizetype PlainXmlValue(char (&out)[kPlainXmlValueChars]) const override;

private:
    double value_ = 0;
};

class TPermaCurrency : public TPermaNumeric {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_PUBLISHED_GET(corvix::Currency, Value)
public:
    static constexpr TPermaAttributeType ClassAttributeType = atCurrency;

    Currency Value() const { return GetValue(); }
    virtual Currency GetValue() const { return value_; }
    virtual void SetValue(Currency value);

    bool GetAsBoolean() const override { return value_.Value != 0; }
    Currency GetAsCurrency() const override { return value_; }
    TDateTime GetAsDateTime() const override { return GetAsFloat(); }
    double GetAsFloat() const override;
    int GetAsInteger() const override;
    QString GetAsString() const override;
    QVariant GetAsVariant() const override;
    bool GetIsDefault() const override;
    QString GetDisplayText() const override;
    void Reset() override;

protected:
    void Initialize() override;
    void DoSetAsBoolean(bool value) override;
    void DoSetAsCurrency(Currency value) override { SetValue(value); }
    void DoSetAsDateTime(TDateTime value) override;
    void DoSetAsFloat(double value) override;
    void DoSetAsInteger(int value) override;
    void DoSetAsString(const QString& value) override;
    void DoSetAsVariant(const QVariant& value) override;
    void WriteValue(TPermaWriter* writer) override;
    void ReadValue(TPermaReader* reader) override;
    void ReadXmlValue(TPermaXMLObjectReader* reader) override;
    void WriteXmlValue(TPermaXMLProducer* producer) override;

private:
    Currency value_;
};

class TPermaBoolean : public TPermaSimple {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_PUBLISHED_GET(bool, Value)
public:
    static constexpr TPermaAttributeType ClassAttributeType = atBoolean;

    bool Value() const { return GetValue(); }
    virtual bool GetValue() const { return value_; }
    virtual void SetValue(bool value);

    bool GetAsBoolean() const override { return value_; }
    double GetAsFloat() const override { return GetAsInteger(); }
    int GetAsInteger() const override { return value_ ? 1 : 0; }
    QString GetAsString() const override;
    QVariant GetAsVariant() const override { return value_; }
    bool GetIsDefault() const override;
    bool GetIsNull() const override;
    void Reset() override;

protected:
    void Initialize() override;
    void DoSetAsBoolean(bool value) override { SetValue(value); }
    void DoSetAsFloat(double value) override;
    void DoSetAsInteger(int value) override { SetValue(value != 0); }
    void DoSetAsString(const QString& value) override;
    void DoSetAsVariant(const QVariant& value) override;
    void WriteValue(TPermaWriter* writer) override;
    void ReadValue(TPermaReader* reader) override;
    void ReadXmlValue(TPermaXMLObjectReader* reader) override;
    void WriteXmlValue(TPermaXMLProducer* producer) override;

private:
    bool value_ = false;
};

class TPermaString : public TPermaSimple {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_PUBLISHED_GET(QString, Value)
public:
    static constexpr TPermaAttributeType ClassAttributeType = atString;

    QString Value() const { return GetValue(); }
    virtual QString GetValue() const { return value_; }
    // Validates, then stores a different value and marks the attribute changed.
    virtual void SetValue(const QString& value);

    bool GetAsBoolean() const override;
    TDateTime GetAsDateTime() const override;
    double GetAsFloat() const override;
    int GetAsInteger() const override;
    QString GetAsString() const override { return value_; }
    QVariant GetAsVariant() const override { return value_; }
    void Reset() override;

protected:
    void Initialize() override;
    void DoSetAsBoolean(bool value) override;
    void DoSetAsDateTime(TDateTime value) override;
    void DoSetAsFloat(double value) override;
    void DoSetAsInteger(int value) override;
    void DoSetAsString(const QString& value) override { SetValue(value); }
    void DoSetAsVariant(const QVariant& value) override;
    void WriteValue(TPermaWriter* writer) override;
    void ReadValue(TPermaReader* reader) override;
    void ReadXmlValue(TPermaXMLObjectReader* reader) override;
    void WriteXmlValue(TPermaXMLProducer* producer) override;
    qsizetype PlainXmlValue(char (&out)[kPlainXmlValueChars]) const override;

private:
    QString value_;
};

// The framework's texts for true and false.
QString PermaTrueText();
QString PermaFalseText();

// Registers the attribute classes of every kind with the class registry and the attribute-type
// table (the blob, element and container kinds through their own units' routines).
void RegisterPermaAttributeClasses();

}  // namespace corvix
