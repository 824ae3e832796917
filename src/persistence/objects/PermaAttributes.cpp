/*
 * Implements the persistent attribute kinds: helpers that turn variants and doubles into int,
 * currency and bool with rounding and range checks; a base TPermaAttribute; typed integer, float,
 * currency, boolean and string subclasses; and their registration. The base class finds its owner
 * and side record in one of three places: a block head that sits a set distance before it in an
 * object's block, a heap head placed just before it by its own operator new, or a global table
 * guarded by a mutex. The base As accessors throw an access error, and each subclass overrides the
 * ones it supports. Binary content is the stream name followed by the value. XML content either
 * writes a plain value inline or converts the binary value to text, and reading goes back through
 * the binary form. The order of calls matters: operator new records the address before the
 * constructor checks it, and MarkInObjectBlock must run before any owner or side record is stored.
 */
#include "PermaAttributes.h"

#include "Formats.h"
#include "MaskUtils.h"
#include "PermaBlobAttributes.h"
#include "PermaContainers.h"
#include "PermaMessages.h"
#include "PermaUtils.h"
#include "PermaXml.h"
#include "TextBytes.h"
#include "TextCodecs.h"
#include "Variants.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace corvix {

namespace {

// Upper bound, in UTF-8 bytes, on the name written into a stream by StreamName.
constexpr int MaxNameBytes = 255;

// Names the variant's type, or "Empty" when it has no type name, and the wanted target. Being
// noreturn, it lets callers such as VarToDouble end without a return.
[[noreturn]] void VariantConversionError(const QVariant& value, const char* target)
{
    throw EVariantError(PermaMessage(permamsg::SVariantConversion,
                                     QString::fromLatin1(value.typeName() ? value.typeName() : "Empty"),
                                     QLatin1String(target)));
}

// The nearest integer, ties to the even neighbour; EConvertError outside the 32-bit range.
int RoundToInt(double value)
{
    const double rounded = std::nearbyint(value);
    // Written as a negated range test so that NaN, which fails both comparisons, also throws. For
    // example, 2147483647.6 rounds to 2147483648, which is past the maximum and throws.
    if (!(rounded >= std::numeric_limits<int>::min() && rounded <= std::numeric_limits<int>::max()))
        throw EConvertError(PermaMessage(permamsg::SInvalidIntegerNumber, QString::number(value)));
    return static_cast<int>(rounded);
}

// The amount rounded to four decimals, ties to the even neighbour.
Currency RoundToCurrency(double amount)
{
    // Currency is held as an integer scaled by 10000, so 1.23456 becomes 12345.6, which rounds to
    // 12346.
    const double scaled = std::nearbyint(amount * 10000.0);
    // Keeps the value inside qint64's range before the cast. As in RoundToInt, NaN fails the test
    // and throws.
    if (!(std::fabs(scaled) < 9.2e18))
        throw EConvertError(PermaMessage(permamsg::SInvalidCurrencyNumber, QString::number(amount)));
    return Currency::FromScaled(static_cast<qint64>(scaled));
}

double VarToDouble(const QVariant& value)
{
    if (!value.isValid())
        return 0;
    if (VarIsNull(value))
        VariantConversionError(value, "Double");
    switch (VarType(value)) {
    case varBoolean: return value.toBool() ? -1 : 0;
    case varCurrency: return value.value<Currency>().ToDouble();
    case varDate: return value.value<VarDate>().Value;
    case varUString:
    case varString: return StrToFloat(value.toString());
    default: break;
    }
    if (VarIsNumeric(value))
        return value.toDouble();
    VariantConversionError(value, "Double");
}

// Ordinal variants other than booleans are read as 64-bit and range-checked. Strings are first
// tried as integer text, so "42" gives 42, while "2.5" fails that step, goes through VarToDouble
// and rounds to 2. Booleans also take the double path, so true gives -1.
int VarToInt(const QVariant& value)
{
    if (value.isValid() && VarIsOrdinal(value) && VarType(value) != varBoolean) {
        const qint64 n = value.toLongLong();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            throw ERangeError(PermaMessage(permamsg::SRangeError));
        return static_cast<int>(n);
    }
    if (VarIsStr(value)) {
        int n = 0;
        if (TryStrToInt(value.toString(), n))
            return n;
    }
    return RoundToInt(VarToDouble(value));
}

// Currency passes through unchanged and strings are parsed straight to currency, so neither loses
// precision to a double. Everything else is rounded to four decimals through VarToDouble.
Currency VarToCurrency(const QVariant& value)
{
    if (value.isValid() && VarType(value) == varCurrency)
        return value.value<Currency>();
    if (VarIsStr(value))
        return StrToCurr(value.toString());
    return RoundToCurrency(VarToDouble(value));
}

// Only "True" and "False", matched without case after trimming, are read as words. Any other
// string is parsed as a number by VarToDouble, and any nonzero result counts as true.
bool VarToBoolean(const QVariant& value)
{
    if (VarIsStr(value)) {
        const QString text = value.toString().trimmed();
        if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return VarToDouble(value) != 0;
}

// The name cut at 255 bytes of UTF-8, never inside a character.
QString StreamName(const QString& name)
{
    // A character takes at most three bytes (a pair of surrogates four).
    if (name.size() * 3 <= MaxNameBytes || name.toUtf8().size() <= MaxNameBytes)
        return name;
    // Sums the UTF-8 size of each character and stops before the one that would pass the limit.
    // For a name of 'é' characters (two bytes each), 127 of them make 254 bytes, a 128th would
    // make 256, so the cut falls after 127.
    int bytes = 0;
    qsizetype end = 0;
    while (end < name.size()) {
        // A valid surrogate pair is measured as one four-byte character and stepped over as two
        // units. A lone surrogate is counted as three bytes.
        const bool pair = name[end].isHighSurrogate() && end + 1 < name.size() && name[end + 1].isLowSurrogate();
        const char16_t c = name[end].unicode();
        const int size = pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (bytes + size > MaxNameBytes)
            break;
        bytes += size;
        end += pair ? 2 : 1;
    }
    return name.left(end);
}

// Compares the whole text without regard to case, and without trimming.
bool SameBooleanText(const QString& text, const QString& word)
{
    return text.compare(word, Qt::CaseInsensitive) == 0;
}

}  // namespace

// The text a boolean attribute gives as its string form for true and accepts when set from a
// string; TPermaString uses the same pair.
QString PermaTrueText()
{
    return QStringLiteral("Vero");
}

QString PermaFalseText()
{
    return QStringLiteral("False");
}

// Class operations

std::unique_ptr<TPermaAbstractAttribute> TPermaAttributeInfo::Create(TPermaAbstractObject* owner,
                                                                     TPermaCollectionItem* metadata) const
{
    // Checked by the classes' descriptions, which costs no walk of the type information.
    Assert(!owner || ClassInheritsFrom(owner->ClassType(), &TPermaObject::staticMetaObject),
           QStringLiteral("Owner is not a TPermaObject"));
    Assert(!metadata || ClassInheritsFrom(metadata->ClassType(), &TPermaAttributeMetadata::staticMetaObject),
           QStringLiteral("Metadata is not a TPermaAttributeMetadata"));
    // Reached only after both checks hold; the base class builds the attribute.
    return TPermaAbstractAttributeInfo::Create(owner, metadata);
}

// Returns the attribute class information that NearestPermaClassInfo finds for cls.
const TPermaAttributeInfo& PermaAttributeInfo(TClass cls)
{
    return NearestPermaClassInfo<TPermaAttributeInfo>(cls);
}

// TPermaAttribute

TPermaAttributeType TPermaAttribute::AttributeType() const
{
    // Taken from the class's registered information, not from metadata; SetMetadata compares the
    // two.
    return PermaAttributeInfo(ClassType()).AttributeType();
}

TPermaAttributeMetadata* TPermaAttribute::Metadata() const
{
    // The downcast relies on metadata having come through SetMetadata below, which takes only
    // TPermaAttributeMetadata.
    return static_cast<TPermaAttributeMetadata*>(TPermaAbstractAttribute::Metadata());
}

void TPermaAttribute::SetMetadata(TPermaAttributeMetadata* value)
{
    // Null clears the metadata. A metadata object of another attribute type throws before anything
    // is stored.
    if (value && value->AttributeType() != AttributeType())
        throw EPermaError(PermaMessage(permamsg::SMetadataMismatch, ClassName(), Name()));
    TPermaAbstractAttribute::SetMetadata(value);
}

void TPermaAttribute::CheckHasMetadata() const
{
    if (!Metadata())
        throw EPermaError(PermaMessage(permamsg::SMetadataNotAssigned, ClassName(), Name()));
}

// Without metadata the name is empty, and the flags below are all false.
QString TPermaAttribute::GetName() const
{
    return Metadata() ? Metadata()->GetName() : QString();
}

bool TPermaAttribute::IsIndexed() const
{
    return Metadata() && Metadata()->IsIndexed();
}

bool TPermaAttribute::IsRequired() const
{
    return Metadata() && Metadata()->IsRequired();
}

bool TPermaAttribute::IsUnique() const
{
    return Metadata() && Metadata()->IsUnique();
}

// The side records of one block's attributes: few, so a list.
struct TPermaSideRecords {
    // Holds one entry per attribute that has a record, found by a linear search of its address;
    // the vector owns the records.
    std::vector<std::pair<const TPermaAttribute*, std::unique_ptr<TPermaSideRecord>>> records;
};

// Deleting the list frees every side record of the block's attributes at once. Resetting the
// pointer makes a second call harmless.
void FreeSideRecords(TPermaAttributeBlockHead& head)
{
    delete head.SideRecords;
    head.SideRecords = nullptr;
}

std::atomic<std::size_t>& TPermaSideRecord::LiveCount()
{
    // A function-local static, so it is created on first use, whichever file calls first.
    static std::atomic<std::size_t> count{0};
    return count;
}

namespace {

// The attribute the heap allocator has just given memory with a head before it, until its
// constructor takes note.
thread_local const void* madeWithHeapHead = nullptr;

// What an attribute made neither in a block nor through the attribute's allocator (on the
// stack, inside another object) keeps aside, as it has no room of its own for it.
struct TAside {
    // Stored owner of an attribute kept aside; null means none.
    TPermaAbstractObject* owner = nullptr;
    std::unique_ptr<TPermaSideRecord> sideRecord;
};

struct TAsideTable {
    std::mutex lock;
    // Keyed by attribute address; every access takes the mutex above.
    std::unordered_map<const TPermaAttribute*, TAside> entries;
};

TAsideTable& AsideTable()
{
    static auto* table = new TAsideTable;  // outlives every attribute
    return *table;
}

// Runs use on the attribute's entry aside (made when missing) under the table's lock.
template <class F>
decltype(auto) WithAside(const TPermaAttribute* attribute, F&& use)
{
    // operator[] inserts a default entry when none exists, so even a read can create one;
    // TidyAside removes entries that end up empty.
    TAsideTable& table = AsideTable();
    const std::lock_guard guard(table.lock);
    return use(table.entries[attribute]);
}

}  // namespace

// Allocates 2 * BlockStep extra bytes in front of the attribute and builds a THeapHead right
// before it to hold owner and side record. The static_assert guarantees the head fits in that
// space.
void* TPermaAttribute::operator new(std::size_t size)
{
    static_assert(sizeof(THeapHead) <= 2 * BlockStep);
    auto* memory = static_cast<std::byte*>(::operator new(size + 2 * BlockStep));
    std::byte* attribute = memory + 2 * BlockStep;
    // The head ends exactly where the attribute begins, which is how HeapHead() finds it by
    // subtracting sizeof(THeapHead).
    new (attribute - sizeof(THeapHead)) THeapHead();
    // The constructor running next on this thread compares its own address against this to learn
    // it was made here.
    madeWithHeapHead = attribute;
    return attribute;
}

// Runs the head's destructor, releasing any side record it still holds, and frees from the same
// base address that operator new allocated.
void TPermaAttribute::operator delete(void* memory) noexcept
{
    if (!memory)
        return;
    auto* attribute = static_cast<std::byte*>(memory);
    std::launder(reinterpret_cast<THeapHead*>(attribute - sizeof(THeapHead)))->~THeapHead();
    ::operator delete(attribute - 2 * BlockStep);
}

TPermaAttribute::TPermaAttribute()
{
    // Clearing the marker keeps a stale value from matching a later attribute that is not made
    // through operator new.
    if (madeWithHeapHead == this) {
        ownerPlace_ = MadeOnHeap;
        madeWithHeapHead = nullptr;
    }
}

TPermaAttribute::~TPermaAttribute()
{
    // The heap head goes with the memory; what a block keeps goes with the block, unless the
    // kind gave it back already.
    if (blockRoom_) {
        // A block attribute removes only its own entry; the list itself goes with the block
        // through FreeSideRecords.
        DropSideRecord();
    } else if (ownerPlace_ == MadeOnHeap) {
        HeapHead().SideRecord.reset();
    } else if (ownerPlace_ == KeptAside) {
        TAsideTable& table = AsideTable();
        // The entry is moved out under the lock and destroyed when this block ends, after the lock
        // is released, so the record's destructor never runs while the table is locked.
        TAside gone;
        {
            const std::lock_guard guard(table.lock);
            if (auto found = table.entries.find(this); found != table.entries.end()) {
                gone = std::move(found->second);
                table.entries.erase(found);
            }
        }
    }
}

// Stores room and distance in units of BlockStep. From then on a nonzero blockRoom_ means
// ownerPlace_ is the distance back to the block head rather than one of the MadeOnHeap, KeptAside
// or NothingKept codes. The assertion requires that nothing was kept for the attribute before.
void TPermaAttribute::MarkInObjectBlock(std::size_t room, std::size_t place)
{
    Assert(room > 0 && room <= MaxBlockRoom && room % BlockStep == 0 && place >= sizeof(TPermaAttributeBlockHead) &&
               place <= MaxBlockPlace && place % BlockStep == 0 && !blockRoom_ && ownerPlace_ == NothingKept,
           QStringLiteral("Attribute out of its block"));
    blockRoom_ = room / BlockStep;
    ownerPlace_ = place / BlockStep;
}

TPermaAttributeBlockHead& TPermaAttribute::BlockHead() const
{
    // Valid only while blockRoom_ is nonzero. For example, ownerPlace_ 2 puts the head 2 *
    // BlockStep bytes before the attribute.
    auto* at = reinterpret_cast<std::byte*>(const_cast<TPermaAttribute*>(this)) - ownerPlace_ * BlockStep;
    return *std::launder(reinterpret_cast<TPermaAttributeBlockHead*>(at));
}

TPermaAttribute::THeapHead& TPermaAttribute::HeapHead() const
{
    // Valid only when the attribute was made by the class's operator new (MadeOnHeap).
    auto* at = reinterpret_cast<std::byte*>(const_cast<TPermaAttribute*>(this)) - sizeof(THeapHead);
    return *std::launder(reinterpret_cast<THeapHead*>(at));
}

// Removes an entry that is missing or holds neither owner nor record, and returns the attribute to
// NothingKept so later reads skip the lock and the table.
void TPermaAttribute::TidyAside()
{
    if (ownerPlace_ != KeptAside)
        return;
    TAsideTable& table = AsideTable();
    const std::lock_guard guard(table.lock);
    const auto found = table.entries.find(this);
    if (found == table.entries.end() || (!found->second.owner && !found->second.sideRecord)) {
        if (found != table.entries.end())
            table.entries.erase(found);
        ownerPlace_ = NothingKept;
    }
}

// Dispatches on where the attribute keeps its data: the block head first, then the heap head, then
// the aside table.
TPermaAbstractObject* TPermaAttribute::StoredOwner() const
{
    if (blockRoom_)
        return BlockHead().Owner;
    switch (ownerPlace_) {
    case MadeOnHeap: return HeapHead().Owner;
    case KeptAside: return WithAside(this, [](TAside& aside) { return aside.owner; });
    default: return nullptr;
    }
}

// An owner stored as an abstract object must turn out to be a TPermaObject; any other kind throws
// EInvalidCast.
TPermaObject* TPermaAttribute::Owner() const
{
    if (blockRoom_)
        return BlockHead().Owner;
    TPermaAbstractObject* owner = StoredOwner();
    if (!owner)
        return nullptr;
    if (TPermaObject* object = owner->AsPermaObject())
        return object;
    throw EInvalidCast(PermaMessage(permamsg::SInvalidCast));
}

void TPermaAttribute::SetOwner(TPermaObject* value)
{
    StoreOwner(value);
}

// A block attribute's owner is fixed by its block, so only the same owner is accepted. Heap
// attributes write their head.
void TPermaAttribute::StoreOwner(TPermaAbstractObject* value)
{
    if (blockRoom_) {
        Assert(value == BlockHead().Owner, QStringLiteral("An attribute in an object's block belongs to that object"));
        return;
    }
    if (ownerPlace_ == MadeOnHeap) {
        HeapHead().Owner = value;
        return;
    }
    // Storing no owner when nothing is kept would only create an empty table entry, so it is
    // skipped.
    if (!value && ownerPlace_ == NothingKept)
        return;
    WithAside(this, [value](TAside& aside) { aside.owner = value; });
    ownerPlace_ = KeptAside;
    // Storing a null owner may leave the entry empty, and then tidying returns the attribute to
    // NothingKept.
    TidyAside();
}

// Gives null when the attribute has no record, whichever place it keeps its data.
TPermaSideRecord* TPermaAttribute::SideRecord() const
{
    if (blockRoom_) {
        if (TPermaSideRecords* list = BlockHead().SideRecords)
            for (const auto& [attribute, record] : list->records)
                if (attribute == this)
                    return record.get();
        return nullptr;
    }
    switch (ownerPlace_) {
    case MadeOnHeap: return HeapHead().SideRecord.get();
    case KeptAside: return WithAside(this, [](TAside& aside) { return aside.sideRecord.get(); });
    default: return nullptr;
    }
}

void TPermaAttribute::KeepSideRecord(std::unique_ptr<TPermaSideRecord> record)
{
    // A null record means the current one is dropped.
    if (!record) {
        DropSideRecord();
        return;
    }
    if (blockRoom_) {
        TPermaAttributeBlockHead& head = BlockHead();
        // The block's list is made on the first record kept by any of its attributes.
        if (!head.SideRecords)
            head.SideRecords = new TPermaSideRecords;
        // Replacing an existing entry keeps at most one record per attribute.
        for (auto& [attribute, kept] : head.SideRecords->records)
            if (attribute == this) {
                kept = std::move(record);
                return;
            }
        head.SideRecords->records.emplace_back(this, std::move(record));
        return;
    }
    if (ownerPlace_ == MadeOnHeap) {
        HeapHead().SideRecord = std::move(record);
        return;
    }
    // The swap happens under the lock. The old record comes out in old and is destroyed when the
    // function returns, outside the lock.
    std::unique_ptr<TPermaSideRecord> old = WithAside(this, [&record](TAside& aside) {
        std::swap(aside.sideRecord, record);
        return std::move(record);
    });
    ownerPlace_ = KeptAside;
}

void TPermaAttribute::DropSideRecord()
{
    // Records taken out are held in gone and destroyed on return, after the list or table has been
    // updated, so their destructors see a consistent state.
    std::unique_ptr<TPermaSideRecord> gone;
    if (blockRoom_) {
        if (TPermaSideRecords* list = BlockHead().SideRecords) {
            auto& records = list->records;
            for (auto at = records.begin(); at != records.end(); ++at)
                if (at->first == this) {
                    gone = std::move(at->second);
                    records.erase(at);
                    break;
                }
        }
        return;
    }
    if (ownerPlace_ == MadeOnHeap) {
        gone = std::move(HeapHead().SideRecord);
        return;
    }
    if (ownerPlace_ != KeptAside)
        return;
    gone = WithAside(this, [](TAside& aside) { return std::move(aside.sideRecord); });
    // Dropping the record may leave the entry empty, so tidying can return the attribute to
    // NothingKept.
    TidyAside();
}

// Without metadata there is no default, and the two accessors below give false and an empty mask.
QString TPermaAttribute::MetadataDefault() const
{
    return Metadata() ? Metadata()->DefaultValue() : QString();
}

bool TPermaAttribute::MetadataUseNull() const
{
    return Metadata() && Metadata()->UseNull();
}

QString TPermaAttribute::MetadataEditMask() const
{
    return Metadata() ? Metadata()->EditMask() : QString();
}

// Setting the flag reports to the owner unless the owner has changes disabled, in which case the
// flag stays as it was. Clearing it never reports. Owner() can throw EInvalidCast.
void TPermaAttribute::SetIsChanged(bool value)
{
    if (TPermaObject* owner = Owner(); owner && value) {
        if (owner->ChangesDisabled())
            return;
        owner->DoAttributeChanged(this);
    }
    isChanged_ = value;
}

void TPermaAttribute::Validate(const QString& value)
{
    // Without metadata every value is accepted.
    if (TPermaAttributeMetadata* metadata = Metadata())
        metadata->ValidateAttribute(this, value);
}

// Sources that are not streamable go to the base Assign. An attribute source is copied through
// Value/SetValue only when it inherits from this attribute's class; other streamables leave the
// value as it is.
void TPermaAttribute::Assign(const TPersistent* source)
{
    auto* streamable = dynamic_cast<const TPermaStreamable*>(source);
    if (!streamable) {
        TPermaAbstractAttribute::Assign(source);
        return;
    }
    if (auto* attribute = dynamic_cast<const TPermaAttribute*>(source);
        attribute && attribute->InheritsFrom(ClassType()))
        SetValue(attribute->Value());
}

void TPermaAttribute::WriteContent(TPermaWriter* writer)
{
    // The name is cut to the stream's limit before the value, which ReadContent reads back in the
    // same order.
    writer->WriteStr(StreamName(Name()));
    WriteValue(writer);
}

void TPermaAttribute::WriteXmlContent(TPermaXMLProducer* producer, QByteArrayView asciiTag)
{
    // With no tag given, the tag is built from the name. Otherwise the prebuilt ASCII tag from
    // AsciiXmlTag is used.
    if (asciiTag.isEmpty()) {
        producer->WriteStartTag(StreamedName(StreamName(Name())));
    } else {
        // A plain value goes with its tags in one piece.
        char value[kPlainXmlValueChars];
        // A negative size means the kind has no plain form, so the value is written between
        // separate tags below.
        if (const qsizetype size = PlainXmlValue(value); size >= 0) {
            producer->WriteAsciiElement(asciiTag, QByteArrayView(value, size));
            return;
        }
        producer->WriteAsciiStartTag(asciiTag);
    }
    WriteXmlValue(producer);
    producer->WriteEndTag();
}

QByteArray TPermaAttribute::AsciiXmlTag(const QString& name)
{
    const QString tag = StreamedName(StreamName(name));
    QByteArray bytes(tag.size(), Qt::Uninitialized);
    // Gives an empty array when the tag is not pure ASCII, which makes WriteXmlContent build the
    // tag from the name.
    return NarrowAscii(bytes.data(), tag) ? bytes : QByteArray();
}

void TPermaAttribute::WriteXmlValue(TPermaXMLProducer* producer)
{
    TMemoryStream binary;
    {
        // The writer's scope ends before the stream is measured and rewound for the converter.
        TPermaWriter writer(&binary);
        WriteValue(&writer);
    }
    // An empty binary value leaves the element with nothing between its tags.
    if (binary.Size() == 0)
        return;
    binary.SetPosition(0);
    TPermaBinaryToTextConverter converter(&binary, producer);
    // Objects within the value count their depth from the owner's, as in the whole object.
    TPermaObject* owner = Owner();
    // The scope lives until the function returns, so it covers the whole conversion.
    std::optional<TPermaConverter::ClassScope> scope;
    if (owner)
        scope.emplace(converter, owner->ClassType());
    TPermaObjectInfo::BinaryToXmlValue(&converter);
}

void TPermaAttribute::ReadContent(TPermaReader* reader)
{
    // The stored name is read and dropped, since the value follows it as WriteContent wrote it.
    reader->ReadStr();
    ReadValue(reader);
}

void TPermaAttribute::ReadXmlValue(TPermaXMLObjectReader* reader)
{
    // A kind that reads only the binary form gets its value in that form, made from the text as
    // the metadata's type says; any other content is passed over.
    TPermaAttributeMetadata* metadata = Metadata();
    const TPermaAttributeType type = metadata ? metadata->AttributeType() : atUnknown;
    TMemoryStream binary;
    {
        TPermaWriter writer(&binary);
        switch (type) {
        case atInteger:
        // For example, " 42 " is trimmed and written as the integer 42.
        case atEnum: writer.WriteInteger(StrToInt(reader->ReadText().trimmed())); break;
        case atFloat: writer.WriteFloat(XmlTextToFloat(reader->ReadText())); break;
        case atCurrency: writer.WriteCurrency(XmlTextToCurrency(reader->ReadText())); break;
        case atBoolean:
            // Only "TRUE", in any case, is true; any other text is written as false.
            writer.WriteBoolean(reader->ReadText().trimmed().compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0);
            break;
        case atString:
        case atMemo: writer.WriteString(reader->ReadText()); break;
        case atDateTime:
        case atDate:
        case atTime: writer.WriteDate(CompactTextToDateTime(reader->ReadText().trimmed())); break;
        default:
            // Skips text and child elements until the next tag is a closing one, leaving that tag
            // for the caller.
            while (reader->Processor()->Token() == xtData || !reader->Processor()->PeekTagName().startsWith(u'/')) {
                if (reader->Processor()->Token() == xtData)
                    reader->ReadText();
                else
                    reader->Processor()->Skip();
            }
            return;
        }
        // Flushed before the stream is rewound, so the reader sees the whole value.
        writer.FlushBuffer();
    }
    binary.SetPosition(0);
    TPermaReader values(&binary);
    // The kind reads the value back in its own binary form, as from a stream.
    ReadValue(&values);
}

// Each base accessor and DoSetAs method throws EPermaAccessError naming the access. Subclasses
// override only the ones their value supports.
bool TPermaAttribute::GetAsBoolean() const
{
    AccessError(QStringLiteral("Boolean"));
}
TDateTime TPermaAttribute::GetAsDateTime() const
{
    AccessError(QStringLiteral("DateTime"));
}
TDateTime TPermaAttribute::GetAsDate() const
{
    AccessError(QStringLiteral("Date"));
}
TDateTime TPermaAttribute::GetAsTime() const
{
    AccessError(QStringLiteral("Time"));
}
double TPermaAttribute::GetAsFloat() const
{
    AccessError(QStringLiteral("Float"));
}
int TPermaAttribute::GetAsInteger() const
{
    AccessError(QStringLiteral("Integer"));
}
TPermaObject* TPermaAttribute::GetAsObject() const
{
    AccessError(QStringLiteral("Object"));
}
QString TPermaAttribute::GetAsString() const
{
    AccessError(QStringLiteral("string"));
}
QVariant TPermaAttribute::GetAsVariant() const
{
    AccessError(QStringLiteral("Variant"));
}
void TPermaAttribute::DoSetAsBoolean(bool)
{
    AccessError(QStringLiteral("Boolean"));
}
void TPermaAttribute::DoSetAsDateTime(TDateTime)
{
    AccessError(QStringLiteral("DateTime"));
}
void TPermaAttribute::DoSetAsDate(TDateTime)
{
    AccessError(QStringLiteral("Date"));
}
void TPermaAttribute::DoSetAsTime(TDateTime)
{
    AccessError(QStringLiteral("Time"));
}
void TPermaAttribute::DoSetAsFloat(double)
{
    AccessError(QStringLiteral("Float"));
}
void TPermaAttribute::DoSetAsInteger(int)
{
    AccessError(QStringLiteral("Integer"));
}
void TPermaAttribute::DoSetAsObject(TPermaObject*)
{
    AccessError(QStringLiteral("Object"));
}
void TPermaAttribute::DoSetAsString(const QString&)
{
    AccessError(QStringLiteral("string"));
}
void TPermaAttribute::DoSetAsVariant(const QVariant&)
{
    AccessError(QStringLiteral("Variant"));
}

Currency TPermaAttribute::GetAsCurrency() const
{
    // Goes through GetAsFloat, so a kind without a float form throws its access error first. The
    // rounding runs inside Converted.
    const double amount = GetAsFloat();
    return Converted([&] { return RoundToCurrency(amount); });
}

void TPermaAttribute::DoSetAsCurrency(Currency value)
{
    // Uses the float path, so a kind that overrides DoSetAsFloat also takes currency. For example,
    // 1.5 set on an integer attribute becomes 2.
    SetAsFloat(value.ToDouble());
}

QString TPermaAttribute::GetDisplayText() const
{
    const QString mask = MetadataEditMask();
    return mask.isEmpty() ? GetAsString() : FormatMaskText(mask, GetAsString());
}

// Compares string forms. Without metadata, only an empty string counts as default.
bool TPermaAttribute::GetIsDefault() const
{
    return Metadata() ? GetAsString() == Metadata()->DefaultValue() : GetAsString().isEmpty();
}

bool TPermaAttribute::GetIsNull() const
{
    // Null only when metadata allows null and the string form is empty.
    return MetadataUseNull() && GetAsString().isEmpty();
}

void TPermaAttribute::AccessError(const QString& accessWord) const
{
    throw EPermaAccessError(PermaMessage(permamsg::SAttributeAccess, ClassName(), Name(), accessWord));
}

void TPermaAttribute::ConversionError(const QString& message, const Exception* inner) const
{
    throw EPermaConversionError(PermaMessage(permamsg::SAttributeConversion, ClassName(), Name(), message), inner);
}

void TPermaAttribute::InvalidValueError(const QVariant& value, const Exception& inner) const
{
    // Falls back to the variant's type name when VarToStr itself throws, and passes inner on with
    // the new error.
    QString text;
    try {
        text = VarToStr(value);
    } catch (const Exception&) {
        text = QString::fromLatin1(value.typeName());
    }
    throw EPermaError(PermaMessage(permamsg::SInvalidAttributeValue, text, ClassName(), Name()), &inner);
}

// TPermaNumeric

bool TPermaNumeric::GetIsDefault() const
{
    // No default text means the default is zero. Otherwise it is parsed as XML float text, so
    // default "1.5" matches a value of 1.5.
    const QString text = MetadataDefault();
    if (text.isEmpty())
        return GetAsFloat() == 0;
    try {
        return GetAsFloat() == XmlTextToFloat(text);
    } catch (const EConvertError&) {
        // Default text that does not parse as a float is compared as a string by the base class.
        return TPermaSimple::GetIsDefault();
    }
}

bool TPermaNumeric::GetIsNull() const
{
    // Null only when metadata allows null and the value is zero.
    return MetadataUseNull() && GetAsFloat() == 0;
}

QString TPermaNumeric::GetDisplayText() const
{
    const QString mask = MetadataEditMask();
    return mask.isEmpty() ? GetAsString() : FormatFloat(mask, GetAsFloat());
}

// TPermaInteger

void TPermaInteger::SetValue(int value)
{
    StoreValue(value_, value);
}

void TPermaInteger::Initialize()
{
    const QString text = MetadataDefault();
    // Unlike the float and currency kinds, an empty default sets 0 explicitly. The default text is
    // trimmed before parsing.
    value_ = text.isEmpty() ? 0 : Converted([&] { return StrToInt(text.trimmed()); });
}

void TPermaInteger::Reset()
{
    ResetValue(value_);
}

QString TPermaInteger::GetAsString() const
{
    return QString::number(value_);
}

void TPermaInteger::DoSetAsFloat(double value)
{
    // Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Values outside int range fail
    // inside Converted.
    SetValue(Converted([&] { return RoundToInt(value); }));
}

void TPermaInteger::DoSetAsString(const QString& value)
{
    // The text is parsed untrimmed, unlike in Initialize and ReadXmlValue.
    SetValue(Converted([&] { return StrToInt(value); }));
}

void TPermaInteger::DoSetAsVariant(const QVariant& value)
{
    SetValue(FromVariant(value, VarToInt));
}

void TPermaInteger::WriteValue(TPermaWriter* writer)
{
    writer->WriteInteger(value_);
}

void TPermaInteger::ReadValue(TPermaReader* reader)
{
    // Read as 64-bit; values outside int are rejected through PropValueError before anything is
    // stored.
    const qint64 n = reader->ReadInteger();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        TAbstractReader::PropValueError();
    SetValue(static_cast<int>(n));
}

void TPermaInteger::WriteXmlValue(TPermaXMLProducer* producer)
{
    char digits[kPlainXmlValueChars];
    // Shares PlainXmlValue's digits, so the inline and element forms match.
    producer->WriteAsciiData(QByteArrayView(digits, TPermaInteger::PlainXmlValue(digits)));
}

qsizetype TPermaInteger::PlainXmlValue(char (&out)[kPlainXmlValueChars]) const
{
    // The length is the distance to where to_chars stopped writing; for example, -123 gives 4.
    return std::to_chars(out, out + sizeof out, value_).ptr - out;
}

void TPermaInteger::ReadXmlValue(TPermaXMLObjectReader* reader)
{
    SetValue(StrToInt(reader->ReadText().trimmed()));
}

// TPermaFloat

void TPermaFloat::SetValue(double value)
{
    StoreValue(value_, value);
}

void TPermaFloat::Initialize()
{
    // An empty default leaves value_ as it was.
    const QString text = MetadataDefault();
    if (text.isEmpty())
        return;
    value_ = Converted([&] { return XmlTextToFloat(text); });
}

void TPermaFloat::Reset()
{
    ResetValue(value_);
}

int TPermaFloat::GetAsInteger() const
{
    // Rounded ties-to-even, and throws inside Converted outside int range.
    return Converted([&] { return RoundToInt(value_); });
}

QString TPermaFloat::GetAsString() const
{
    // General format with 15 significant digits; TPermaString::DoSetAsFloat uses the same format.
    return FloatToStrF(value_, TFloatFormat::ffGeneral, 15, 0);
}

void TPermaFloat::DoSetAsString(const QString& value)
{
    SetValue(Converted([&] { return StrToFloat(value); }));
}

void TPermaFloat::DoSetAsVariant(const QVariant& value)
{
    SetValue(FromVariant(value, VarToDouble));
}

void TPermaFloat::WriteValue(TPermaWriter* writer)
{
    writer->WriteFloat(value_);
}

void TPermaFloat::ReadValue(TPermaReader* reader)
{
    SetValue(reader->ReadFloat());
}

void TPermaFloat::WriteXmlValue(TPermaXMLProducer* producer)
{
    char text[kFloatXmlChars];
    // The XML text comes from FloatToXmlChars, not from the display form of GetAsString.
    producer->WriteAsciiData(QByteArrayView(text, FloatToXmlChars(value_, text)));
}

qsizetype TPermaFloat::PlainXmlValue(char (&out)[kPlainXmlValueChars]) const
{
    char text[kFloatXmlChars];
    // The size is never negative, so a float is always written inline when a tag is given.
    const qsizetype size = FloatToXmlChars(value_, text);
    std::memcpy(out, text, size_t(size));
    return size;
}

void TPermaFloat::ReadXmlValue(TPermaXMLObjectReader* reader)
{
    SetValue(XmlTextToFloat(reader->ReadText()));
}

// TPermaCurrency

void TPermaCurrency::SetValue(Currency value)
{
    StoreValue(value_, value);
}

void TPermaCurrency::Initialize()
{
    const QString text = MetadataDefault();
    if (text.isEmpty())
        return;
    value_ = Converted([&] { return XmlTextToCurrency(text); });
}

void TPermaCurrency::Reset()
{
    ResetValue(value_);
}

double TPermaCurrency::GetAsFloat() const
{
    return value_.ToDouble();
}

int TPermaCurrency::GetAsInteger() const
{
    // Goes through a double, so rounding is ties-to-even at whole units.
    return Converted([&] { return RoundToInt(value_.ToDouble()); });
}

QString TPermaCurrency::GetAsString() const
{
    return CurrToStr(value_);
}

QVariant TPermaCurrency::GetAsVariant() const
{
    return VarFromCurrency(value_);
}

bool TPermaCurrency::GetIsDefault() const
{
    const QString text = MetadataDefault();
    // With no default text, only a scaled value of exactly zero counts as default.
    if (text.isEmpty())
        return value_.Value == 0;
    try {
        // Compared as scaled integers, so there is no float tolerance.
        return value_ == XmlTextToCurrency(text);
    } catch (const EConvertError&) {
        return TPermaSimple::GetIsDefault();
    }
}

QString TPermaCurrency::GetDisplayText() const
{
    const QString mask = MetadataEditMask();
    return mask.isEmpty() ? GetAsString() : FormatCurr(mask, value_);
}

void TPermaCurrency::DoSetAsBoolean(bool value)
{
    // true becomes 1.0000, scaled as 10000.
    SetValue(Currency::FromScaled(value ? 10000 : 0));
}

void TPermaCurrency::DoSetAsDateTime(TDateTime value)
{
    // The date-time is taken as its float value and rounded to four decimals.
    DoSetAsFloat(value);
}

void TPermaCurrency::DoSetAsFloat(double value)
{
    SetValue(Converted([&] { return RoundToCurrency(value); }));
}

void TPermaCurrency::DoSetAsInteger(int value)
{
    // Widened to 64 bits before scaling, so the largest int times 10000 cannot overflow; 7 becomes
    // 70000.
    SetValue(Currency::FromScaled(qint64(value) * 10000));
}

void TPermaCurrency::DoSetAsString(const QString& value)
{
    SetValue(Converted([&] { return StrToCurr(value); }));
}

void TPermaCurrency::DoSetAsVariant(const QVariant& value)
{
    SetValue(FromVariant(value, VarToCurrency));
}

void TPermaCurrency::WriteValue(TPermaWriter* writer)
{
    writer->WriteCurrency(value_);
}

void TPermaCurrency::ReadValue(TPermaReader* reader)
{
    SetValue(reader->ReadCurrency());
}

void TPermaCurrency::WriteXmlValue(TPermaXMLProducer* producer)
{
    producer->WriteData(CurrencyToXmlText(value_));
}

void TPermaCurrency::ReadXmlValue(TPermaXMLObjectReader* reader)
{
    SetValue(XmlTextToCurrency(reader->ReadText()));
}

// TPermaBoolean

void TPermaBoolean::SetValue(bool value)
{
    StoreValue(value_, value);
}

void TPermaBoolean::Initialize()
{
    // Without metadata the value is left as it was. Only "TRUE", in any case, as the default makes
    // it true.
    if (Metadata())
        value_ = SameBooleanText(MetadataDefault(), QStringLiteral("TRUE"));
}

void TPermaBoolean::Reset()
{
    ResetValue(value_);
}

QString TPermaBoolean::GetAsString() const
{
    // The string form uses PermaTrueText/PermaFalseText, while the XML form uses TRUE/FALSE.
    return value_ ? PermaTrueText() : PermaFalseText();
}

bool TPermaBoolean::GetIsDefault() const
{
    // Without metadata a boolean never counts as default.
    return Metadata() && value_ == SameBooleanText(MetadataDefault(), QStringLiteral("TRUE"));
}

bool TPermaBoolean::GetIsNull() const
{
    return MetadataUseNull() && !value_;
}

void TPermaBoolean::DoSetAsFloat(double value)
{
    // Rounded first, so 0.4 and 0.5 give false (0.5 ties to 0) and 0.6 and 1.5 give true.
    SetValue(Converted([&] { return RoundToInt(value); }) != 0);
}

void TPermaBoolean::DoSetAsString(const QString& value)
{
    // Only the two boolean texts are accepted, without trimming; anything else raises a conversion
    // error.
    if (SameBooleanText(value, PermaTrueText()))
        SetValue(true);
    else if (SameBooleanText(value, PermaFalseText()))
        SetValue(false);
    else
        ConversionError(value);
}

void TPermaBoolean::DoSetAsVariant(const QVariant& value)
{
    SetValue(FromVariant(value, VarToBoolean));
}

void TPermaBoolean::WriteValue(TPermaWriter* writer)
{
    writer->WriteBoolean(value_);
}

void TPermaBoolean::ReadValue(TPermaReader* reader)
{
    SetValue(reader->ReadBoolean());
}

void TPermaBoolean::WriteXmlValue(TPermaXMLProducer* producer)
{
    producer->WriteAsciiData(value_ ? "TRUE" : "FALSE");
}

void TPermaBoolean::ReadXmlValue(TPermaXMLObjectReader* reader)
{
    SetValue(reader->ReadText().trimmed().compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0);
}

// TPermaString

void TPermaString::SetValue(const QString& value)
{
    // The object's XML form could not hold it, and UTF-8 loses an unpaired surrogate. The name
    // is asked for only when it is needed for the error.
    if (FindNonXmlChar(value) >= 0)
        CheckXmlValue(value, Name());
    // Validation runs after the XML check and before the value is stored, so a throw from either
    // leaves the old value.
    Validate(value);
    StoreValue(value_, value);
}

void TPermaString::Initialize()
{
    // The default is taken only when metadata is assigned.
    if (Metadata())
        value_ = MetadataDefault();
}

void TPermaString::Reset()
{
    ResetValue(value_);
}

bool TPermaString::GetAsBoolean() const
{
    // Uses the same texts as TPermaBoolean, so a boolean copied as a string reads back.
    if (SameBooleanText(value_, PermaTrueText()))
        return true;
    if (SameBooleanText(value_, PermaFalseText()))
        return false;
    ConversionError(value_);
}

TDateTime TPermaString::GetAsDateTime() const
{
    return Converted([&] { return StrToDateTime(value_); });
}

double TPermaString::GetAsFloat() const
{
    return Converted([&] { return StrToFloat(value_); });
}

int TPermaString::GetAsInteger() const
{
    return Converted([&] { return StrToInt(value_); });
}

void TPermaString::DoSetAsBoolean(bool value)
{
    SetValue(value ? PermaTrueText() : PermaFalseText());
}

void TPermaString::DoSetAsDateTime(TDateTime value)
{
    SetValue(DateTimeToStr(value));
}

void TPermaString::DoSetAsFloat(double value)
{
    // Uses the same format as TPermaFloat::GetAsString.
    SetValue(FloatToStrF(value, TFloatFormat::ffGeneral, 15, 0));
}

void TPermaString::DoSetAsInteger(int value)
{
    SetValue(QString::number(value));
}

void TPermaString::DoSetAsVariant(const QVariant& value)
{
    SetValue(FromVariant(value, VarToStr));
}

void TPermaString::WriteValue(TPermaWriter* writer)
{
    writer->WriteString(value_);
}

void TPermaString::ReadValue(TPermaReader* reader)
{
    SetValue(reader->ReadString());
}

void TPermaString::WriteXmlValue(TPermaXMLProducer* producer)
{
    // StreamedText is applied before escaping.
    producer->WriteEscapedData(StreamedText(value_));
}

// Returns -1 when the text is longer than the buffer or NarrowPlainXml refuses it, which sends
// WriteXmlContent to the escaped form written between tags.
qsizetype TPermaString::PlainXmlValue(char (&out)[kPlainXmlValueChars]) const
{
    // Plain text holds no surrogate, so the binary form gives it back as it is.
    return value_.size() <= kPlainXmlValueChars && NarrowPlainXml(out, value_) ? value_.size() : -1;
}

void TPermaString::ReadXmlValue(TPermaXMLObjectReader* reader)
{
    SetValue(reader->ReadText());
}

void RegisterPermaAttributeClasses()
{
    // Maps each attribute type to its class so the class information can report AttributeType.
    // atEnum goes to TPermaEnum, and the blob, element and container kinds register afterwards.
    RegisterPermaAttributeClass(atInteger, RegisterPermaClass<TPermaInteger>());
    RegisterPermaAttributeClass(atFloat, RegisterPermaClass<TPermaFloat>());
    RegisterPermaAttributeClass(atCurrency, RegisterPermaClass<TPermaCurrency>());
    RegisterPermaAttributeClass(atBoolean, RegisterPermaClass<TPermaBoolean>());
    RegisterPermaAttributeClass(atString, RegisterPermaClass<TPermaString>());
    RegisterPermaAttributeClass(atEnum, RegisterPermaClass<TPermaEnum>());
    RegisterPermaBlobAttributeClasses();
    RegisterPermaElementClasses();
    RegisterPermaContainerClasses();
}

}  // namespace corvix
