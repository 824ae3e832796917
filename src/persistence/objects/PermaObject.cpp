/*
 * Creates, clones and describes persistent objects, and carries each object from construction
 * through change tracking, streaming and teardown. TPermaObjectInfo makes instances on a
 * connector, finds the class metadata and the attribute field of a member name (remembered per
 * thread and per class table), and converts an object's binary stream to XML and back. A
 * TPermaObject is made by PrepareInstance and DoAfterCreate, builds its attributes from the member
 * map (placed in one block when it can), and frees them in TearDown when its reference count drops
 * to zero. Changes, creation, retrieval, storing, refreshing and disposal are reported to the
 * owner, to the object's own events and to the process-wide notifier list. XML elements the class
 * does not know are kept per object in a static table and written back in their place.
 */
#include "PermaObject.h"

#include "AsciiText.h"
#include "Formats.h"
#include "PermaConnector.h"
#include "PermaContainers.h"
#include "PermaMessages.h"
#include "PermaNotifiers.h"
#include "PermaObjectClasses.h"
#include "PermaRegistry.h"
#include "PermaUtils.h"
#include "PermaXml.h"
#include "db/Params.h"

#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <array>

namespace corvix {

namespace {

// Thrown from the default branch of BinaryToXmlValue; being noreturn, it lets that branch end
// without a break.
[[noreturn]] void InvalidValueType(const QString& what)
{
    throw EPermaStreamError(PermaMessage(permamsg::SInvalidValueType, what));
}

// Two uppercase hex digits per byte, so the bytes 0x0A 0xFF become "0AFF"; XmlToBinaryContent
// turns such text back into bytes.
QString BytesToHex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

}  // namespace

// Attribute fields

void TPermaAttributeFieldTable::Add(const QString& attributeName, TPermaAttributeField field)
{
    // QHash::insert replaces the field already held under an equal key, so the last field added
    // for a name wins.
    fields_.insert(TAnyCaseName{attributeName}, std::move(field));
}

// The pointer points into the hash, so it holds only while the table is not changed.
const TPermaAttributeField* TPermaAttributeFieldTable::Find(const QString& attributeName) const
{
    auto it = fields_.constFind(TAnyCaseName{attributeName});
    return it == fields_.constEnd() ? nullptr : &it.value();
}

// A null attribute clears the field unchecked; any other must inherit from the field's class or
// EInvalidCast is thrown before anything is stored.
void TPermaAttributeFieldRef::Set(TPermaAttribute* attribute) const
{
    if (attribute && !attribute->InheritsFrom(field_->FieldClass))
        throw EInvalidCast(PermaMessage(permamsg::SInvalidCast));
    field_->Set(object_, attribute);
}

// TPermaObjectInfo

TPermaObjectInfo::TPermaObjectInfo(TClass cls) : TPermaAbstractObjectInfo(cls) {}

// The argument is read as a component: null makes an object without a connector, and a component
// that is not a TPermaConnector throws instead of being ignored.
TPersistent* TPermaObjectInfo::MakeInstance(void* arg) const
{
    auto* component = static_cast<TComponent*>(arg);
    auto* connector = dynamic_cast<TPermaConnector*>(component);
    if (component && !connector)
        throw EPermaError(
            PermaMessage(permamsg::SInvalidConstructorArgument, ClassName(), QStringLiteral("TPermaConnector")));
    return Create(connector);
}

TPermaConnector* TPermaObjectInfo::ResolveObjectConnector(TComponent* connector)
{
    return ResolveConnector(CheckedCast<TPermaConnector>(connector, true));
}

// The connector is resolved before the instance is made, so a failed resolution leaves nothing to
// free; a class that yields no instance raises EAbstractError.
TPermaObject* TPermaObjectInfo::NewInstanceOn(TComponent* connector) const
{
    TPermaConnector* resolved = ResolveObjectConnector(connector);
    TPermaObject* object = NewInstance();
    if (!object)
        throw EAbstractError(PermaMessage(permamsg::SAbstractError));
    object->SetConnector(resolved);
    return object;
}

// Until PrepareInstance returns, a failure deletes the bare object through the scope guard;
// afterwards DoAfterCreate runs with the object in a TPermaHolder, and Release hands it to the
// caller.
TPermaObject* TPermaObjectInfo::Create(TPermaConnector* connector) const
{
    TPermaObject* object = NewInstanceOn(connector);
    auto undo = qScopeGuard([object] { delete object; });
    object->PrepareInstance();
    undo.dismiss();
    TPermaHolder<TPermaObject> holder(object);
    object->DoAfterCreate();
    return holder.Release();
}

// A null source gives a fresh object. Attributes come over through Assign; the Id is copied only
// from an object that is not owned, so a cloned part object keeps the Id it was made with.
TPermaObject* TPermaObjectInfo::Clone(TPermaObject* source, TPermaConnector* connector) const
{
    TPermaHolder<TPermaObject> clone(Create(connector));
    if (source) {
        clone->Assign(source);
        if (!source->IsOwned())
            clone->SetId(source->Id());
    }
    return clone.Release();
}

// The cached pointer holds while the metadata list's Version is unchanged: cached at version 3, a
// list now at 4 is searched again by class name. A class the list lacks gets a new entry named
// after it, deleted again if naming fails.
TPermaClassMetadata* TPermaObjectInfo::Metadata() const
{
    TPermaClassMetadatas* list = GetClassModel()->ClassMetadatas();
    if (metadata_ && metadataVersion_ == list->Version())
        return metadata_;
    TPermaClassMetadata* metadata = list->Find(ClassName());
    if (!metadata) {
        metadata = list->Add();
        auto undo = qScopeGuard([metadata] { delete metadata; });
        metadata->SetName(ClassName());
        undo.dismiss();
    }
    metadata_ = metadata;
    metadataVersion_ = list->Version();
    return metadata;
}

namespace {

// One answer of FindAttributeField, remembered by the info and the name's text.
struct TAttributeFieldSlot {
    const TPermaObjectInfo* Info = nullptr;
    // The address of the name's characters, not its text: a later question matches only through
    // the same buffer.
    const QChar* Text = nullptr;
    // The name asked for: sharing the caller's text when it owns it (so that text stays alive and
    // unchanged while remembered here), else a copy of it.
    QString Name;
    // True when Name shares the caller's data, so equal address and size mean equal text without
    // comparing.
    bool Shared = false;
    const TPermaAttributeField* Field = nullptr;
    // Registry generation at which Field was found; a later registration invalidates the slot.
    unsigned Generation = 0;
};

}  // namespace

// Walks from this class up its ancestors, taking the nearest registered info of each superclass,
// and stops at the first table that has the name, so a derived class's field hides a base field of
// the same name. The walk ends at a class that does not derive from TPermaObject or has no
// superclass.
const TPermaAttributeField* TPermaObjectInfo::LookUpAttributeField(const QString& attributeName) const
{
    const TPermaAttributeField* found = nullptr;
    for (const TPermaObjectInfo* info = this; info && !found;) {
        const TClass cls = info->ClassType();
        if (!ClassInheritsFrom(cls, &TPermaObject::staticMetaObject))
            break;
        found = info->fields_.Find(attributeName);
        info = cls->superClass() ? FindNearestPermaClassInfo<TPermaObjectInfo>(cls->superClass()) : nullptr;
    }
    return found;
}

// The table is shared through an atomic pointer: a reader reuses it when it was built in the
// current registry generation and has one entry per member, and otherwise builds a new one and
// publishes it. Two threads may both build; each keeps the table it holds and the last store
// stays.
std::shared_ptr<const TPermaObjectInfo::TMemberFields> TPermaObjectInfo::MemberFields(TPermaAttributeMap* members,
                                                                                      bool remake) const
{
    const unsigned generation = PermaClassRegistryGeneration();
    if (!remake) {
        std::shared_ptr<const TMemberFields> fields = memberFields_.load(std::memory_order_acquire);
        if (fields && fields->Generation == generation && fields->Entries.size() == size_t(members->Count()))
            return fields;
    }
    auto made = std::make_shared<TMemberFields>();
    made->Generation = generation;
    made->Entries.reserve(size_t(members->Count()));
    for (int i = 0; i < members->Count(); ++i) {
        const QString name = members->Items(i)->GetName();
        // A name without data of its own (a literal or raw data) is copied, so the entry never
        // refers to characters the member map does not keep alive.
        made->Entries.push_back({name.data_ptr().isMutable() ? name : QString(name.constData(), name.size()),
                                 LookUpAttributeField(name), TPermaAttribute::AsciiXmlTag(name)});
        // Only members that have a field add their placed room, since only those are made by
        // CreateAttributes; the sum sizes the object's attribute block.
        if (made->Entries.back().Field)
            made->PlacedRoom += TPermaObject::PlacedRoomOf(members->Items(i));
    }
    std::shared_ptr<const TMemberFields> fields = std::move(made);
    memberFields_.store(fields, std::memory_order_release);
    return fields;
}

const TPermaAttributeField* TPermaObjectInfo::FindAttributeField(const QString& attributeName) const
{
    // Asked for every member of every object made, read, marked unchanged and freed, nearly always
    // with the member metadata's own name: each thread keeps its last answers by the name's text,
    // so a repeated question hashes no name and walks no ancestor. An answer holds until the next
    // registration.
    static thread_local std::array<TAttributeFieldSlot, 512> remembered;
    // The slot is chosen by addresses only, so no hash of the text is computed.
    const QChar* text = attributeName.constData();
    // Mixes the info address and the text address: with this at 0x1000 and text at 0x2008, (0x100
    // * 31) ^ 0x401 is 6913, and 6913 % 512 picks slot 257. A different question landing on the
    // same slot simply replaces it.
    const auto slotIndex =
        ((reinterpret_cast<quintptr>(this) >> 4) * 31 ^ (reinterpret_cast<quintptr>(text) >> 3)) % remembered.size();
    TAttributeFieldSlot& slot = remembered[slotIndex];
    const unsigned generation = PermaClassRegistryGeneration();
    // A hit needs the same info, buffer, generation and length; a shared name cannot have changed
    // while the slot holds it, while a copied one is compared in full.
    if (slot.Info == this && slot.Text == text && slot.Generation == generation &&
        slot.Name.size() == attributeName.size() && (slot.Shared || slot.Name == attributeName))
        return slot.Field;

    const TPermaAttributeField* found = LookUpAttributeField(attributeName);
    const bool shared = attributeName.data_ptr().isMutable();
    // Empty answers are remembered too, so a name without a field is not looked up again until the
    // next registration.
    slot = {this, text, shared ? attributeName : QString(text, attributeName.size()), shared, found, generation};
    return found;
}

// Reads one tagged value and writes its XML text: every integer width as a 64-bit number, every
// float kind through FloatToXmlText, strings escaped, booleans as TRUE or FALSE, binary data as
// hex. A nested object or a collection is handed back to the converter, and any other marker
// throws.
void TPermaObjectInfo::BinaryToXmlValue(TPermaBinaryToTextConverter* converter)
{
    TPermaReader* reader = converter->Reader();
    TPermaXMLProducer* producer = converter->Producer();
    switch (const TValueType type = reader->NextValue()) {
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64: producer->WriteData(QString::number(reader->ReadInt64())); break;
    case vaExtended:
    case vaDouble:
    case vaSingle: producer->WriteData(FloatToXmlText(reader->ReadFloat())); break;
    case vaString:
    case vaLString:
    case vaWString:
    case vaUTF8String: producer->WriteEscapedData(reader->ReadString()); break;
    case vaIdent:
        // The identifier is read and dropped; the converter then writes the nested object itself.
        reader->ReadIdent();
        converter->Convert();
        break;
    case vaFalse:
    case vaTrue:
        // The marker alone holds a boolean, so ReadValue consumes it before the text is written.
        reader->ReadValue();
        producer->WriteData(type == vaTrue ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        break;
    case vaBinary:
        reader->ReadBinary(
            [producer](TStream* data) { producer->WriteData(BytesToHex(data->ReadBytes(data->Size()))); });
        break;
    case vaCollection:
        // After the collection marker, each item is converted until the list end, which is then
        // consumed.
        reader->ReadValue();
        while (!reader->EndOfList())
            converter->Convert();
        reader->ReadListEnd();
        break;
    case vaCurrency: producer->WriteData(CurrencyToXmlText(reader->ReadCurrency())); break;
    case vaDate: producer->WriteData(DateTimeToCompactText(reader->ReadDate())); break;
    default: InvalidValueType(ValueTypeName(type));
    }
}

// The binary content is the Id string followed by name and value pairs up to a list end; an empty
// Id writes no Id element, matching XmlToBinaryContent, which writes an empty Id when the element
// is absent.
void TPermaObjectInfo::BinaryToXmlContent(TPermaBinaryToTextConverter* converter) const
{
    TPermaReader* reader = converter->Reader();
    TPermaXMLProducer* producer = converter->Producer();
    const QString id = reader->ReadStr();
    if (!id.isEmpty()) {
        producer->WriteStartTag(QStringLiteral("Id"));
        producer->WriteEscapedData(id);
        producer->WriteEndTag();
    }
    while (!reader->EndOfList()) {
        producer->WriteStartTag(reader->ReadStr());
        BinaryToXmlValue(converter);
        producer->WriteEndTag();
    }
    reader->ReadListEnd();
}

// Only TPermaObject instances are written as XML through this class info.
bool TPermaObjectInfo::WritesXml(TPersistent* obj) const
{
    return dynamic_cast<TPermaObject*>(obj) != nullptr;
}

void TPermaObjectInfo::WriteXmlContent(TPermaXMLProducer* producer, TPersistent* obj) const
{
    static_cast<TPermaObject*>(obj)->WriteXmlContent(producer);
}

// The inverse of BinaryToXmlContent: elements are read until the class's end tag, which is left
// for the caller. Names are resolved case-insensitively through this class's member map, and the
// member's own spelling of the name is written, not the tag's.
void TPermaObjectInfo::XmlToBinaryContent(TPermaTextToBinaryConverter* converter) const
{
    TPermaXMLProcessor* processor = converter->Processor();
    TPermaWriter* writer = converter->Writer();
    const QString endTag = EndTagText(ClassName());
    QString id;
    if (processor->PeekTagName().compare(QStringLiteral("Id"), Qt::CaseInsensitive) == 0) {
        processor->ReadTagName();
        id = processor->ReadData();
        processor->ReadTag();
    }
    writer->WriteStr(id);
    TPermaAttributeMap* members = Metadata()->MemberMap();
    while (processor->PeekTag().compare(endTag, Qt::CaseInsensitive) != 0) {
        const QString name = processor->PeekTagName();
        // A closing tag of some other element is never a member and is skipped.
        TPermaAttributeMetadata* attribute = name.startsWith(QLatin1Char('/')) ? nullptr : members->Find(name);
        // An attribute of unknown type has no value the binary form could hold.
        if (!attribute || attribute->AttributeType() == atUnknown) {
            processor->Skip();
            continue;
        }
        processor->ReadTagName();
        writer->WriteStr(attribute->GetName());
        // An element without a data token (an empty element) reads as an empty string.
        const auto readText = [processor] { return processor->Token() == xtData ? processor->ReadData() : QString(); };
        switch (attribute->AttributeType()) {
        case atInteger:
        case atEnum: writer->WriteInteger(StrToInt(readText().trimmed())); break;
        case atFloat: writer->WriteFloat(XmlTextToFloat(readText())); break;
        case atCurrency: writer->WriteCurrency(XmlTextToCurrency(readText())); break;
        case atBoolean:
            writer->WriteBoolean(readText().trimmed().compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0);
            break;
        case atString:
        case atMemo: writer->WriteString(readText()); break;
        case atBlob:
        case atGraphic: {
            // Hex text is written as a binary value: the marker, a 4-byte little-endian length,
            // then the bytes; "0AFF" gives the length 02 00 00 00 and two bytes.
            const QByteArray bytes = QByteArray::fromHex(readText().trimmed().toLatin1());
            writer->WriteValue(vaBinary);
            const quint32 length = qToLittleEndian(quint32(bytes.size()));
            writer->Write(&length, 4);
            writer->Write(bytes);
            break;
        }
        case atPart:
        case atReference:
            // An empty identifier marks the nested object, which the converter then writes from
            // the element's content.
            writer->WriteIdent(QString());
            converter->Convert();
            break;
        case atParts:
        case atReferences: {
            writer->WriteValue(vaCollection);
            // Items are converted until this member's own end tag, so nested elements of the same
            // kind do not end the collection early.
            const QString elementEnd = EndTagText(name);
            while (processor->PeekTag().compare(elementEnd, Qt::CaseInsensitive) != 0)
                converter->Convert();
            writer->WriteListEnd();
            break;
        }
        case atDateTime:
        case atDate:
        case atTime: writer->WriteDate(CompactTextToDateTime(readText().trimmed())); break;
        case atUnknown: break;
        }
        // Consumes the member's closing tag, which the value branches leave in place.
        processor->ReadTag();
    }
    // Closes the attribute list; the class end tag stays for the caller.
    writer->WriteListEnd();
}

void TPermaObjectInfo::ReadXmlContent(TPermaXMLObjectReader* reader, TPersistent* obj) const
{
    // Anything but a TPermaObject is rejected with its class name before any content is read.
    auto* object = dynamic_cast<TPermaObject*>(obj);
    if (!object)
        throw EPermaStreamError(PermaMessage(permamsg::SClassNotStreamable, obj->ClassName()));
    object->ReadXmlContent(reader, *this);
}

// Unlike LookUpAttributeField, only the info registered for each exact class counts; true as soon
// as any class up to the first that does not derive from TPermaObject has a field.
bool TPermaObjectInfo::HasAttributeFields() const
{
    for (TClass cls = ClassType(); cls && ClassInheritsFrom(cls, &TPermaObject::staticMetaObject);
         cls = cls->superClass())
        if (auto* info = dynamic_cast<const TPermaObjectInfo*>(FindPermaClassInfo(cls)))
            if (!info->fields_.IsEmpty())
                return true;
    return false;
}

const TPermaObjectInfo& PermaObjectInfo(TPermaObjectClass cls)
{
    return NearestPermaClassInfo<TPermaObjectInfo>(cls);
}

// TPermaObject: construction and identity

TPermaObject::TPermaObject() = default;

// Attributes still owned at this point are destroyed here; the normal release path has already run
// TearDown.
TPermaObject::~TPermaObject()
{
    FreeOwnedAttributes();
}

TPermaObject* TPermaObject::Create(TPermaObjectClass cls, TPermaConnector* connector)
{
    return PermaObjectInfo(cls).Create(connector);
}

// Without a connector the clone is made on this object's connector.
TPermaObject* TPermaObject::Clone(TPermaConnector* connector)
{
    return ClassInfo().Clone(this, connector ? connector : Connector());
}

const TPermaObjectInfo& TPermaObject::ClassInfo() const
{
    return PermaObjectInfo(ClassType());
}

TPermaClassMetadata* TPermaObject::Metadata() const
{
    return ClassInfo().Metadata();
}

QString TPermaObject::ReformatID(const QString& id) const
{
    return ClassInfo().ReformatID(id);
}

// An equal value changes nothing; otherwise OnIdChanged sees the new Id already stored, and
// Changed follows.
void TPermaObject::SetId(const QString& value)
{
    if (value == id_)
        return;
    id_ = value;
    if (OnIdChanged)
        OnIdChanged(this, value);
    Changed();
}

QString TPermaObject::GetPersistentId() const
{
    // Without a state the object has no persistent Id and an update count of 0.
    return state_ ? state_->PersistentId : QString();
}

int TPermaObject::UpdateCount() const
{
    return state_ ? state_->UpdateCount : 0;
}

// An empty Id is replaced by a generated one; a non-empty Id that IsNonBlankId rejects is kept and
// throws, as does a generated one that fails. id_ is set directly, so neither OnIdChanged nor
// Changed runs.
void TPermaObject::CheckId()
{
    if (IsNonBlankId(GetId()))
        return;
    if (GetId().isEmpty())
        id_ = GenerateId();
    if (!IsNonBlankId(GetId()))
        throw EPermaError(PermaMessage(permamsg::SInvalidId, GetId(), ClassName()));
}

QString TPermaObject::GenerateId()
{
    // An abandoned object gets a new GUID-based Id; any other asks its connector.
    return IsAbandoned() ? NewObjectGuidId() : Connector()->GenerateId(this);
}

QString TPermaObject::GetNamePath() const
{
    return QStringLiteral("%1.%2").arg(ClassName(), GetId());
}

bool TPermaObject::EqualsSignature(const QString& objectClassName, const QString& objectId) const
{
    // Both parts compare case-sensitively with QString equality.
    return ClassName() == objectClassName && GetId() == objectId;
}

bool TPermaObject::EqualsPersistentSignature(const QString& objectClassName, const QString& objectId) const
{
    // An object not yet persistent never matches, whatever its persistent Id.
    return IsPersistent() && ClassName() == objectClassName && GetPersistentId() == objectId;
}

// A non-empty Id makes the object non-default; members without an attribute are passed over. The
// const_cast is needed because FindAttribute is not const.
bool TPermaObject::IsDefault() const
{
    if (!GetId().isEmpty())
        return false;
    auto* self = const_cast<TPermaObject*>(this);
    TPermaAttributeMap* members = Metadata()->MemberMap();
    for (int i = 0; i < members->Count(); ++i)
        if (TPermaAttribute* attribute = self->FindAttribute(members->Items(i)->GetName()))
            if (!attribute->IsDefault())
                return false;
    return true;
}

TPermaConnector* TPermaObject::GetConnector() const
{
    // Asked many times for each object stored: told by the class description, which every
    // connector class carries, at a fraction of a cast's cost.
    TComponent* connector = TPermaAbstractObject::Connector();
    // A null connector gives null; a connector of another class throws EInvalidCast.
    auto* typed = qobject_cast<TPermaConnector*>(connector);
    if (!typed && connector)
        throw EInvalidCast(PermaMessage(permamsg::SInvalidCast));
    return typed;
}

namespace {

// The store of the class on the connector when there is one, without making one.
TPermaObjectStore* KnownStore(TPermaConnector* connector, TPermaObjectStore* known, TPermaObjectClass cls)
{
    // The cached store is tried first; the caller must pass a connector.
    return known ? known : connector->ObjectStores()->FindObjectStore(cls);
}

}  // namespace

// Moving to another connector first tells the old connector's store and drops the object from the
// old transaction; setting the same connector skips that. The cached store is always cleared, so
// the next GetObjectStore looks on the connector now set.
void TPermaObject::SetConnector(TComponent* connector)
{
    // An object that leaves its connector leaves that connector's store too.
    TPermaConnector* old = Connector();
    if (old && connector != old) {
        if (TPermaObjectStore* store = KnownStore(old, objectStore_, ClassType()))
            store->ObjectLeft(this);
        if (old->InTransaction())
            old->RemoveTransactedObject(this);
    }
    TPermaAbstractObject::SetConnector(connector);
    objectStore_ = nullptr;
}

// Made on the connector when first asked and cached until the connector changes; an abandoned
// object has none.
TPermaObjectStore* TPermaObject::GetObjectStore()
{
    if (IsAbandoned())
        return nullptr;
    if (!objectStore_)
        objectStore_ = Connector()->EnsureObjectStore(ClassType());
    return objectStore_;
}

// Reference counting and destruction

int TPermaObject::AddRef()
{
    // AfterAddRef sees the count already raised; the new count is returned.
    ++refCount_;
    AfterAddRef();
    return refCount_;
}

// At zero nothing happens and 0 is returned; otherwise BeforeRelease runs before the decrement, so
// it still sees the old count: from 1, BeforeRelease runs, the count becomes 0, and the caller
// destroys the object.
int TPermaObject::DoRelease()
{
    if (refCount_ > 0) {
        BeforeRelease();
        --refCount_;
    }
    return refCount_;
}

void TPermaObject::Free()
{
    FreeInstance();
}

void TPermaObject::FreeInstance()
{
    // Each Free is one release; only the release that leaves zero destroys the object.
    if (DoRelease() == 0)
        Destroy();
}

int TPermaObject::IntfRelease()
{
    // Same as FreeInstance, but the count left is returned, as an interface release reports it.
    const int count = DoRelease();
    if (count == 0)
        Destroy();
    return count;
}

void TPermaObject::Destroy()
{
    // The memory goes also when a hook fails; the failure passes on afterwards.
    std::unique_ptr<TPermaObject, void (*)(TPermaObject*)> doomed(this, [](TPermaObject* o) { delete o; });
    TearDown();
}

namespace {

// An element of an object's XML form that its class does not know (written by another version of
// the program), kept to be written back: the element it followed (empty after the Id) and its text.
struct TKeptElement {
    // Name of the known element written just before this one; empty when it came right after the
    // Id.
    QString After;
    // The element's text as read, written back unchanged.
    QString Xml;
};

// By object; only objects read from such a form are in it.
QHash<const TPermaObject*, QList<TKeptElement>>& KeptElements()
{
    static QHash<const TPermaObject*, QList<TKeptElement>> kept;
    return kept;
}

void ForgetKeptElements(const TPermaObject* object)
{
    // Most programs never keep elements, so the empty table is not searched.
    if (!KeptElements().isEmpty())
        KeptElements().remove(object);
}

}  // namespace

// Finalize, and FinalizeUnstored for an object never stored, run first; the Finally block then
// runs even when they fail, leaving the transaction, telling the store, and freeing attributes,
// the referrers list and both states. Errors that are not passed on unchanged are wrapped with
// class, Id and message.
void TPermaObject::TearDown()
{
    ForgetKeptElements(this);
    auto leave = Finally([this] {
        if (!IsAbandoned()) {
            if (Connector()->InTransaction())
                Connector()->RemoveTransactedObject(this);
            // A new object made by Retrieve is known to its store too, however it came there.
            if (TPermaObjectStore* store =
                    IsPersistent() ? GetObjectStore() : KnownStore(Connector(), objectStore_, ClassType()))
                store->ObjectDestroyed(this);
        }
        DestroyAttributes();
        refBy_.reset();
        state_.reset();
        savedState_.reset();
    });
    try {
        Finalize();
        if (!IsPersistent())
            FinalizeUnstored();
    } catch (const Exception& e) {
        if (IsPassingError(e))
            throw;
        throw EPermaError(PermaMessage(permamsg::SFinalizationFailed, ClassName(), GetId(), e.Message()), &e);
    }
}

// Attributes

void TPermaObject::PrepareInstance()
{
    // The creator holds the first reference, so a single Free destroys the object.
    refCount_ = 1;
    BeforeCreateAttributes();
    CreateAttributes();
    AfterCreateAttributes();
    // Initialize runs with changes disabled, so initial values do not mark the object changed; its
    // failures are wrapped like TearDown's.
    WithChangesDisabled(this, [this] {
        try {
            Initialize();
        } catch (const Exception& e) {
            if (IsPassingError(e))
                throw;
            throw EPermaError(PermaMessage(permamsg::SInitializationFailed, ClassName(), e.Message()), &e);
        }
    });
}

template <class Visit>
void TPermaObject::ForEachMemberField(const TPermaObjectInfo& info, TPermaAttributeMap* members, Visit&& visit)
{
    // Every object made, written, marked unchanged and freed walks its members: their fields are
    // the class info's, checked against each member's name. A visit may walk another object's
    // members and make the table again; this walk keeps the one it holds.
    // A member renamed since the table was made makes it again, once a walk: one renamed while
    // it goes on is looked up by its name.
    std::shared_ptr<const TPermaObjectInfo::TMemberFields> fields = info.MemberFields(members, false);
    bool remade = false;
    // An entry serves only when the table has that index and the entry is for the member's current
    // name.
    const auto holds = [&](size_t i, const QString& name) {
        return i < fields->Entries.size() && fields->Entries[i].IsFor(name);
    };
    for (int i = 0; i < members->Count(); ++i) {
        TPermaAttributeMetadata* metadata = members->Items(i);
        const QString name = metadata->GetName();
        // At most one remake per walk; a name still unmatched after it is looked up through
        // FindAttributeField instead.
        if (!holds(size_t(i), name) && !remade) {
            fields = info.MemberFields(members, true);
            remade = true;
        }
        const TPermaObjectInfo::TMemberField* entry = holds(size_t(i), name) ? &fields->Entries[size_t(i)] : nullptr;
        const TPermaAttributeField* field = entry ? entry->Field : info.FindAttributeField(name);
        // Chosen at compile time: a visitor taking three arguments also receives the table entry,
        // which may be null.
        if constexpr (std::is_invocable_v<Visit&, TPermaAttributeMetadata*, const TPermaAttributeField*,
                                          const TPermaObjectInfo::TMemberField*>)
            visit(metadata, field, entry);
        else
            visit(metadata, field);
    }
}

// For each member with a field: an attribute already in the field is adopted (metadata, owner, and
// listed when it is owned here but not yet owned); otherwise it is made in the object's block when
// room allows, else on the heap through the member metadata.
void TPermaObject::CreateAttributes()
{
    const TPermaObjectInfo& info = ClassInfo();
    TPermaAttributeMap* members = info.Metadata()->MemberMap();
    // The attributes made here of a class that can be made in place go in one block of room, when
    // the object has none yet: as many allocations fewer for each object. The room is the class's,
    // found with its members' fields: a field the object has set already leaves its room unused,
    // and an attribute that finds no room (its type changed since) is made on the heap.
    if (!attributeBlock_)
        ReserveAttributeBlock(info.MemberFields(members, false)->PlacedRoom);
    // Counts visited members so the reserve below can cover all those still to come.
    int i = -1;
    ForEachMemberField(info, members, [&](TPermaAttributeMetadata* metadata, const TPermaAttributeField* found) {
        ++i;
        const TPermaAttributeFieldRef field(this, found);
        if (!field)
            return;
        if (TPermaAttribute* attribute = field.Get()) {
            if (!attribute->Metadata())
                attribute->SetMetadata(metadata);
            if (!attribute->Owner())
                attribute->SetOwner(this);
            if (attribute->Owner() == this && !OwnsAttribute(attribute))
                attributes_.emplace_back(attribute);
            return;
        }
        if (MakePlacedAttribute(metadata, field))
            return;
        std::unique_ptr<TPermaAbstractAttribute> made = metadata->CreateAttribute(this);
        // Told by the class description, as a cast would: an attribute class's follows its bases.
        if (!ClassInheritsFrom(made->ClassType(), &TPermaAttribute::staticMetaObject))
            throw EInvalidCast(PermaMessage(permamsg::SInvalidCast));
        auto* attribute = static_cast<TPermaAttribute*>(made.get());
        // A full list grows once for every member left: with 10 members and the list full at
        // member 3, room for 7 more is reserved.
        if (attributes_.capacity() == attributes_.size())
            attributes_.reserve(attributes_.size() + members->Count() - i);
        // The field is set while the unique_ptr still owns the attribute, so a failing Set frees
        // it; only then does the list take ownership.
        field.Set(attribute);
        made.release();
        attributes_.emplace_back(attribute);
    });
}

std::size_t TPermaObject::PlacedRoomOf(TPermaAttributeMetadata* metadata)
{
    // A type that cannot be made raises its error when the attribute is made, in the members' order.
    try {
        // An error here leaves room 0 so building the table never throws; the same error comes
        // again when the attribute itself is made.
        return metadata->AttributeInfo().PlacedRoom();
    } catch (const EPermaError&) {
        return 0;
    }
}

// False sends the caller to the heap: no block, a type with room 0, or too little room left. The
// attribute records its room and offset so FreeOwnedAttributes can walk the block and run its
// destructor in place.
bool TPermaObject::MakePlacedAttribute(TPermaAttributeMetadata* metadata, const TPermaAttributeFieldRef& field)
{
    if (!attributeBlock_)
        return false;
    const TPermaAbstractAttributeInfo& info = metadata->AttributeInfo();
    const std::size_t room = info.PlacedRoom();
    void* place = room ? TakeAttributeRoom(room) : nullptr;
    if (!place)
        return false;
    // Made as the class information's Create makes one, and given back whole on an error: it is
    // the last of the block.
    TPermaAttribute* attribute = nullptr;
    try {
        attribute = static_cast<TPermaAttribute*>(info.MakePlaced(place));
        attribute->MarkInObjectBlock(room, static_cast<std::byte*>(place) - attributeBlock_.get());
        attribute->SetOwner(this);
        static_cast<TPermaAbstractAttribute*>(attribute)->SetMetadata(metadata);  // as Create gives it
        field.Set(attribute);
    } catch (...) {
        if (attribute)
            attribute->~TPermaAttribute();
        // Giving the room back is possible only because this attribute took the last room of the
        // block.
        attributeBlockUsed_ -= static_cast<std::uint32_t>(room);
        throw;
    }
    return true;
}

void TPermaObject::ReserveAttributeBlock()
{
    // Sized by AttributeBlockSize; the overload below does nothing once a block exists.
    ReserveAttributeBlock(AttributeBlockSize());
}

// Nothing is done when a block exists or no room is asked. The block holds the head and then the
// attributes, capped so no attribute starts past MaxBlockPlace; a larger request gets HeadRoom
// plus MaxBlockPlace and the rest is made on the heap.
void TPermaObject::ReserveAttributeBlock(std::size_t attributes)
{
    if (attributeBlock_)
        return;
    if (attributes == 0)
        return;
    // The attributes past the farthest place one can be made at go to the heap.
    const std::size_t size = std::min(HeadRoom + attributes, TPermaAttribute::MaxBlockPlace + HeadRoom);
    attributeBlock_.reset(static_cast<std::byte*>(::operator new(size)));
    // The head is built in place at the start of the block with this object and a null second
    // member, and used room starts just past it.
    new (attributeBlock_.get()) TPermaAttributeBlockHead{this, nullptr};
    attributeBlockSize_ = static_cast<std::uint32_t>(size);
    attributeBlockUsed_ = HeadRoom;
}

// A bump allocator: room is handed out from the end of the used part and never given back singly.
// With 100 bytes asked and 20 left, null is returned; a start offset beyond MaxBlockPlace is
// refused too.
void* TPermaObject::TakeAttributeRoom(std::size_t size)
{
    if (!attributeBlock_ || attributeBlockSize_ - attributeBlockUsed_ < size ||
        attributeBlockUsed_ > TPermaAttribute::MaxBlockPlace)
        return nullptr;
    void* place = attributeBlock_.get() + attributeBlockUsed_;
    attributeBlockUsed_ += static_cast<std::uint32_t>(size);
    return place;
}

// Frees the heap attributes held by attributes_; block attributes are never in that list.
void TPermaObject::TAttributeDelete::operator()(TPermaAttribute* attribute) const
{
    delete attribute;
}

// std::less and std::less_equal give a total order on any pointers, so an attribute elsewhere on
// the heap is compared without undefined behaviour; only the used part of the block counts.
bool TPermaObject::InAttributeBlock(const TPermaAttribute* attribute) const
{
    const auto* at = reinterpret_cast<const std::byte*>(attribute);
    const std::byte* block = attributeBlock_.get();
    return block && std::less_equal<>()(block, at) && std::less<>()(at, block + attributeBlockUsed_);
}

bool TPermaObject::OwnsAttribute(TPermaAttribute* attribute) const
{
    if (InAttributeBlock(attribute))
        return true;
    for (const auto& owned : attributes_)
        if (owned.get() == attribute)
            return true;
    return false;
}

void TPermaObject::FreeOwnedAttributes()
{
    // Each attribute's BlockRoom is read before its destructor runs, since it gives the step to
    // the next one.
    std::byte* block = attributeBlock_.get();
    for (std::size_t at = HeadRoom; at < attributeBlockUsed_;) {
        auto* attribute = reinterpret_cast<TPermaAttribute*>(block + at);
        at += attribute->BlockRoom();
        attribute->~TPermaAttribute();
    }
    if (block)
        FreeSideRecords(*std::launder(reinterpret_cast<TPermaAttributeBlockHead*>(block)));
    // The block memory stays with the object; only its used part is reset, so the walk finds
    // nothing on a second call.
    attributeBlockUsed_ = block ? HeadRoom : 0;
    attributes_.clear();
}

// Fields that point to attributes this object owns are cleared before those attributes are freed,
// so no field is left pointing at freed memory; fields holding attributes owned elsewhere are left
// set. Nothing is walked when nothing is owned.
void TPermaObject::DestroyAttributes()
{
    if (attributes_.empty() && attributeBlockUsed_ <= HeadRoom)
        return;
    const TPermaObjectInfo& info = ClassInfo();
    // The attributes taken over were listed in the members' order as a rule: each is looked for
    // first where the last one was found.
    std::size_t next = 0;
    // With attributes_ in member order [a, b, c], each is found by one comparison at next; any
    // other, block attributes included, goes through OwnsAttribute.
    const auto owns = [&](TPermaAttribute* attribute) {
        if (next < attributes_.size() && attributes_[next].get() == attribute) {
            ++next;
            return true;
        }
        return OwnsAttribute(attribute);
    };
    ForEachMemberField(info, info.Metadata()->MemberMap(),
                       [&](TPermaAttributeMetadata*, const TPermaAttributeField* found) {
                           const TPermaAttributeFieldRef field(this, found);
                           if (field && owns(field.Get()))
                               field.Set(nullptr);
                       });
    FreeOwnedAttributes();
}

TPermaAttributeFieldRef TPermaObject::AttributeFieldAddress(const QString& attributeName)
{
    // The reference is empty when the class has no field of that name.
    return TPermaAttributeFieldRef(this, ClassInfo().FindAttributeField(attributeName));
}

TPermaAttribute* TPermaObject::FindAttribute(const QString& attributeName)
{
    return AttributeOf(ClassInfo(), attributeName);
}

TPermaAttribute* TPermaObject::AttributeOf(const TPermaObjectInfo& info, const QString& attributeName)
{
    const TPermaAttributeField* field = info.FindAttributeField(attributeName);
    // Null both when the class has no such field and when the field holds no attribute.
    return field ? field->Get(this) : nullptr;
}

TPermaAttribute* TPermaObject::AttributeByName(const QString& attributeName)
{
    if (TPermaAttribute* attribute = FindAttribute(attributeName))
        return attribute;
    // Unlike FindAttribute, a missing attribute throws with the attribute and class names.
    throw EPermaError(PermaMessage(permamsg::SAttributeNotFound, attributeName, ClassName()));
}

void TPermaObject::ResetAttributes()
{
    // Members without an attribute are passed over.
    TPermaAttributeMap* members = Metadata()->MemberMap();
    for (int i = 0; i < members->Count(); ++i)
        if (TPermaAttribute* attribute = FindAttribute(members->Items(i)->GetName()))
            attribute->Reset();
}

void TPermaObject::ForEachAttribute(const TPermaAttributeProc& proc)
{
    if (!proc)
        return;
    // Walks the class's own attribute metadatas, not the full member map.
    TPermaAttributeMetadatas* own = Metadata()->AttributeMetadatas();
    for (int i = 0; i < own->Count(); ++i) {
        TPermaAttribute* attribute = FindAttribute(own->Items(i)->GetName());
        if (!attribute)
            continue;
        if (auto* container = dynamic_cast<TPermaContainer*>(attribute)) {
            // A container is reported with itself and index 0; each item's attributes, nested ones
            // too, are reported against this outermost container with the item's index plus one,
            // so item 0 gives index 1.
            proc(container, container, 0);
            for (int j = 0; j < container->Count(); ++j)
                if (TPermaObject* item = container->Items(j))
                    item->ForEachAttribute([&proc, container, j](TPermaAttribute* a, TPermaContainer*, int) {
                        proc(a, container, j + 1);
                    });
            continue;
        }
        proc(attribute, nullptr, 0);
        // An element's target object is walked with the same callback, so its attributes are
        // reported with their own container information.
        if (auto* element = dynamic_cast<TPermaElement*>(attribute))
            if (TPermaObject* value = element->Value())
                value->ForEachAttribute(proc);
    }
}

QString TPermaObject::Invoke(const QString& methodName, TParams* params)
{
    const TClass cls = ClassType();
    // The first method of the class with exactly this name (case-sensitive) and one parameter is
    // called with the parameters and its string result returned; with none, the message text is
    // returned instead of an exception.
    for (int i = 0; i < cls->methodCount(); ++i) {
        const QMetaMethod method = cls->method(i);
        if (QString::fromLatin1(method.name()) != methodName || method.parameterCount() != 1)
            continue;
        QString result;
        method.invokeOnGadget(PropertyTarget(), Q_RETURN_ARG(QString, result), Q_ARG(corvix::TParams*, params));
        return result;
    }
    return PermaMessage(permamsg::SMethodNotFound, methodName, ClassName());
}

// Containers

TPermaContainer* TPermaObject::FindContainer(const QString& containerName)
{
    // An empty name means the default container, which may be null.
    if (containerName.isEmpty())
        return FindDefaultContainer();
    TPermaAttribute* attribute = FindAttribute(containerName);
    if (!attribute)
        return nullptr;
    return CheckedCast<TPermaContainer>(attribute);
}

TPermaContainer* TPermaObject::ContainerByName(const QString& containerName)
{
    if (TPermaContainer* container = FindContainer(containerName))
        return container;
    if (containerName.isEmpty())
        throw EPermaError(PermaMessage(permamsg::SDefaultContainerNotFound, ClassName()));
    throw EPermaError(PermaMessage(permamsg::SContainerNotFound, containerName, ClassName()));
}

TPermaContainer* TPermaObject::FindDefaultContainer()
{
    // From the object's class upward, stopping before TPermaObject itself; the first class whose
    // model metadata names a default container decides, and a named attribute that is missing
    // throws.
    for (TClass cls = ClassType(); cls && cls != &TPermaObject::staticMetaObject; cls = cls->superClass()) {
        TPermaClassMetadata* metadata = FindModelClassMetadata(ClassNameOf(cls));
        if (!metadata || metadata->DefaultContainerName().isEmpty())
            continue;
        return CheckedCast<TPermaContainer>(AttributeByName(metadata->DefaultContainerName()));
    }
    return nullptr;
}

TPermaContainer* TPermaObject::GetDefaultContainer()
{
    // Cached after the first success; a failed lookup is tried again on the next call.
    if (!defaultContainer_)
        defaultContainer_ = FindDefaultContainer();
    if (!defaultContainer_)
        throw EPermaError(PermaMessage(permamsg::SDefaultContainerNotSpecified, ClassName()));
    return defaultContainer_;
}

int TPermaObject::AddObject(TPermaObject* object)
{
    // This and the delegating methods below all throw through GetDefaultContainer when the class
    // names no default container.
    return GetDefaultContainer()->Add(object);
}
void TPermaObject::ClearObjects()
{
    GetDefaultContainer()->Clear();
}
void TPermaObject::DeleteObject(int index)
{
    GetDefaultContainer()->Delete(index);
}
int TPermaObject::IndexOfObject(TPermaObject* object)
{
    return GetDefaultContainer()->IndexOf(object);
}
void TPermaObject::InsertObject(int index, TPermaObject* object)
{
    GetDefaultContainer()->Insert(index, object);
}
int TPermaObject::RemoveObject(TPermaObject* object)
{
    return GetDefaultContainer()->Remove(object);
}
TPermaObject* TPermaObject::Objects(int index)
{
    return GetDefaultContainer()->Items(index);
}
void TPermaObject::SetObjects(int index, TPermaObject* object)
{
    GetDefaultContainer()->SetItems(index, object);
}
int TPermaObject::ObjectCount()
{
    return GetDefaultContainer()->Count();
}
int TPermaObject::ObjectChangeCount()
{
    return GetDefaultContainer()->ChangeCount();
}

TPermaObjectClass TPermaObject::GetObjectClass()
{
    return GetDefaultContainer()->RequiredClass();
}

// Details are numbered and ordered by UpdateCount; the first argument is left untouched.
void TPermaObject::GetDetailsStatementValues(QString&, QString& sequenceNoFieldName, QString& orderByClause)
{
    sequenceNoFieldName = QStringLiteral("UpdateCount");
    orderByClause = QStringLiteral("UpdateCount");
}

// Change tracking

void TPermaObject::EnableChanges()
{
    // Surplus calls never take the count below zero.
    if (changesDisabledCount_ > 0)
        --changesDisabledCount_;
}

bool TPermaObject::GetIsChanged() const
{
    return state_ && state_->IsChanged;
}

void TPermaObject::SetIsChanged(bool value)
{
    // An equal value does nothing; otherwise Changed or Unchanged runs, with whatever hooks they
    // call.
    if (value == GetIsChanged())
        return;
    if (value)
        Changed();
    else
        Unchanged();
}

// While changes are disabled nothing happens. Otherwise the state (made if missing) is marked
// changed, the change count rises, the owner hears first, then OnChange, then the process-wide
// notifiers.
void TPermaObject::DoChange()
{
    if (ChangesDisabled())
        return;
    State()->IsChanged = true;
    ++changeCount_;
    if (owner_)
        owner_->DoOwnedObjectChanged(this);
    if (OnChange)
        OnChange(this);
    NotifyObject(onChanged);
}

void TPermaObject::DoUnchanged()
{
    // A state left with nothing but the defaults goes; State() makes a new one when asked.
    if (state_ && state_->PersistentId.isEmpty() && state_->UpdateCount == 0)
        state_.reset();
    else if (state_)
        state_->IsChanged = false;
    const TPermaObjectInfo& info = ClassInfo();
    // Every attribute the object holds is marked unchanged as well.
    ForEachMemberField(info, info.Metadata()->MemberMap(),
                       [this](TPermaAttributeMetadata*, const TPermaAttributeField* field) {
                           if (TPermaAttribute* attribute = field ? field->Get(this) : nullptr)
                               attribute->Unchanged();
                       });
}

void TPermaObject::DoAttributeChanged(TPermaAttribute* attribute)
{
    if (ChangesDisabled())
        return;
    AttributeChanged(attribute);
    if (OnAttributeChanged)
        OnAttributeChanged(this, attribute);
    // Most attributes are no container: told by the class description, without a failed cast.
    const bool container = ClassInheritsFrom(attribute->ClassType(), &TPermaContainer::staticMetaObject);
    // A virtual container's change does not mark the object changed; every other attribute change
    // does.
    if (!container || !static_cast<TPermaContainer*>(attribute)->isVirtual())
        Changed();
}

void TPermaObject::DoBeforeContentChange(TPermaContainer* container, TPermaContentChangeType changeType, int index,
                                         TPermaObject* object)
{
    // Hook first, then event; both are skipped while changes are disabled.
    if (ChangesDisabled())
        return;
    BeforeContentChange(container, changeType, index, object);
    if (OnBeforeContentChange)
        OnBeforeContentChange(this, container, changeType, index, object);
}

void TPermaObject::DoAfterContentChange(TPermaContainer* container, TPermaContentChangeType changeType, int index,
                                        TPermaObject* object)
{
    // Hook first, then event; both are skipped while changes are disabled.
    if (ChangesDisabled())
        return;
    AfterContentChange(container, changeType, index, object);
    if (OnAfterContentChange)
        OnAfterContentChange(this, container, changeType, index, object);
}

void TPermaObject::DoOwnedObjectChanged(TPermaObject* object)
{
    if (ChangesDisabled())
        return;
    // A changed part object makes its owner changed before the owner's OwnedObjectChanged hook
    // runs.
    Changed();
    OwnedObjectChanged(object);
}

void TPermaObject::NotifyObject(TPermaObjectNotification notification)
{
    // Every notification goes to the process-wide list.
    PermaObjectNotifiers()->Notify(this, notification);
}

void TPermaObject::DoAfterCreate()
{
    // The After hooks here and below run before the notifiers, so notifiers see what the hook did.
    AfterCreate();
    NotifyObject(onCreated);
}

void TPermaObject::DoAfterRetrieve()
{
    AfterRetrieve();
    NotifyObject(onRetrieved);
}

void TPermaObject::DoAfterStore()
{
    AfterStore();
    NotifyObject(onStored);
}

void TPermaObject::DoAfterDispose()
{
    AfterDispose();
    NotifyObject(onDisposed);
}

void TPermaObject::DoAfterRefresh()
{
    AfterRefresh();
    NotifyObject(onRefreshed);
}

void TPermaObject::DoBeforeDispose()
{
    // Only the object's own hook and event hear this; the notifiers are not told.
    BeforeDispose();
    if (OnBeforeDispose)
        OnBeforeDispose(this);
}

// Owner and referring attributes

void TPermaObject::SetOwnerLink(TPermaObject* owner, TPermaComplex* ownerAttribute)
{
    // Nothing happens when both owner and attribute are unchanged; OwnerChanged receives the old
    // values after the new ones are stored.
    if (owner == owner_ && ownerAttribute == ownerAttribute_)
        return;
    TPermaObject* oldOwner = owner_;
    TPermaComplex* oldAttribute = ownerAttribute_;
    owner_ = owner;
    ownerAttribute_ = ownerAttribute;
    OwnerChanged(oldOwner, oldAttribute);
}

TList* TPermaObject::GetRefByList()
{
    // Made on first use; RefByCount does not make it and reads 0 without it.
    if (!refBy_)
        refBy_ = std::make_unique<TList>();
    return refBy_.get();
}

TPermaComplex* TPermaObject::RefBy(int index)
{
    return static_cast<TPermaComplex*>(GetRefByList()->Items(index));
}

int TPermaObject::RefByCount() const
{
    return refBy_ ? refBy_->Count() : 0;
}

bool TPermaObject::CanDispose()
{
    // A part object can be disposed only as far as its owner chain allows; a top-level object asks
    // CanStore.
    return owner_ ? owner_->CanDispose() : CanStore();
}

// State

TPermaObjectState* TPermaObject::State()
{
    // Made on first change or first stored value; DoUnchanged may drop it again.
    if (!state_)
        state_ = std::make_unique<TPermaObjectState>();
    return state_.get();
}

TPermaObjectState* TPermaObject::SavedState()
{
    if (!savedState_)
        savedState_ = std::make_unique<TPermaObjectState>();
    return savedState_.get();
}

void TPermaObject::SetPersistentId(const QString& value)
{
    // A non-empty persistent Id becomes the Id too, with changes disabled so loading does not mark
    // the object changed; an empty one leaves the Id as it is.
    State()->PersistentId = value;
    if (!value.isEmpty())
        WithChangesDisabled(this, [&] { SetId(value); });
}

void TPermaObject::SetUpdateCount(int value)
{
    State()->UpdateCount = value;
}

// Streams

void TPermaObject::Assign(const TPersistent* source)
{
    // BeforeAssign and AfterAssign always run. A non-streamable source goes to the base Assign; a
    // TPermaObject of this class or a descendant is copied member by member through its own member
    // map; any other streamable source copies nothing.
    BeforeAssign();
    auto* object = dynamic_cast<const TPermaObject*>(source);
    if (!dynamic_cast<const TPermaStreamable*>(source)) {
        TPermaAbstractObject::Assign(source);
    } else if (object && object->InheritsFrom(ClassType())) {
        auto* from = const_cast<TPermaObject*>(object);
        TPermaAttributeMap* members = from->Metadata()->MemberMap();
        for (int i = 0; i < members->Count(); ++i) {
            const QString name = members->Items(i)->GetName();
            // Members this object lacks are passed over; a member without an attribute on the
            // source throws from AttributeByName.
            if (TPermaAttribute* target = FindAttribute(name))
                target->Assign(from->AttributeByName(name));
        }
        // The source's kept XML elements are copied, so the copy writes them back too; without
        // any, this object's own are dropped.
        if (const auto kept = KeptElements().constFind(from); kept != KeptElements().constEnd())
            KeptElements().insert(this, QList<TKeptElement>(*kept));
        else
            ForgetKeptElements(this);
    }
    AfterAssign();
}

void TPermaObject::WriteContent(TPermaWriter* writer)
{
    // Id first, then the attributes; ReadContent reads them back in this order.
    writer->WriteStr(GetId());
    WriteAttributes(writer);
}

// Only mandatory attributes and those not at their default are written. The table's tag bytes are
// passed only when the attribute still carries the member's own metadata, else an empty view.
template <class Write>
void TPermaObject::ForEachWrittenAttribute(Write&& write)
{
    const TPermaObjectInfo& info = ClassInfo();
    TPermaAttributeMap* members = info.Metadata()->MemberMap();
    // Without its class model a class with attribute fields would be written without them.
    if (members->Count() == 0 && info.HasAttributeFields())
        throw EPermaError(PermaMessage(permamsg::SModelMetadataNotFound, ClassName()));
    // The member's element name as bytes serves its attribute when the attribute is the member's.
    ForEachMemberField(info, members,
                       [this, &write](TPermaAttributeMetadata* metadata, const TPermaAttributeField* field,
                                      const TPermaObjectInfo::TMemberField* entry) {
                           TPermaAttribute* attribute = field ? field->Get(this) : nullptr;
                           if (attribute && (attribute->IsMandatory() || !attribute->IsDefault()))
                               write(attribute, entry && attribute->Metadata() == metadata
                                                    ? QByteArrayView(entry->XmlTag)
                                                    : QByteArrayView());
                       });
}

void TPermaObject::WriteAttributes(TPermaWriter* writer)
{
    ForEachWrittenAttribute([writer](TPermaAttribute* attribute, QByteArrayView) { attribute->WriteContent(writer); });
    // The list end lets ReadAttributes stop and BinaryToXmlContent close the content.
    writer->WriteListEnd();
}

void TPermaObject::WriteXmlContent(TPermaXMLProducer* producer)
{
    const QString id = GetId();
    if (!id.isEmpty()) {
        producer->WriteStartTag(QStringLiteral("Id"));
        // The Id goes through StreamedName before escaping; an empty Id writes no element.
        producer->WriteEscapedData(StreamedName(id));
        producer->WriteEndTag();
    }
    // The common case of no kept elements skips the lookup and writes the attributes alone.
    const auto kept = KeptElements().isEmpty() ? KeptElements().constEnd() : KeptElements().constFind(this);
    if (kept == KeptElements().constEnd()) {
        ForEachWrittenAttribute(
            [producer](TPermaAttribute* attribute, QByteArrayView tag) { attribute->WriteXmlContent(producer, tag); });
        return;
    }
    // The elements this class does not know go back where they stood: each after the element it
    // followed, or at the end when that one is not written.
    QList<bool> written(kept->size(), false);
    const auto writeAfter = [&](const QString& name) {
        for (qsizetype i = 0; i < kept->size(); ++i)
            if (!written[i] && kept->at(i).After.compare(name, Qt::CaseInsensitive) == 0) {
                producer->WriteKeptElement(kept->at(i).Xml);
                written[i] = true;
            }
    };
    // With kept elements [("", x), ("Name", y), ("Gone", z)], x is written right after the Id, y
    // after the Name element, and z at the end if Gone is not written.
    writeAfter(QString());
    ForEachWrittenAttribute([&](TPermaAttribute* attribute, QByteArrayView tag) {
        attribute->WriteXmlContent(producer, tag);
        writeAfter(attribute->Metadata()->GetName());
    });
    // Kept elements whose predecessor was not written go last, in the order they were read.
    for (qsizetype i = 0; i < kept->size(); ++i)
        if (!written[i])
            producer->WriteKeptElement(kept->at(i).Xml);
}

void TPermaObject::ReadContent(TPermaReader* reader)
{
    // Reading runs with changes disabled, so a loaded object is not marked changed.
    WithChangesDisabled(this, [&] {
        SetId(reader->ReadStr());
        ReadAttributes(reader);
    });
}

void TPermaObject::ReadAttributes(TPermaReader* reader)
{
    while (!reader->EndOfList()) {
        // The name is read only to find the attribute; the position is restored so the attribute
        // reads its own name and value. An unknown name's value is skipped, as the name is already
        // read.
        const qint64 position = reader->Position();
        TPermaAttribute* attribute = FindAttribute(reader->ReadStr());
        if (attribute) {
            reader->SetPosition(position);
            attribute->ReadContent(reader);
        } else {
            reader->SkipValue();
        }
    }
    reader->ReadListEnd();
}

// The members come from the metadata of the given info, which may differ from the object's class,
// but fields come from the object's own class info. A missing Id element sets an empty Id.
void TPermaObject::ReadXmlContent(TPermaXMLObjectReader* reader, const TPermaObjectInfo& info)
{
    TPermaXMLProcessor* processor = reader->Processor();
    WithChangesDisabled(this, [&] {
        QString id;
        if (processor->PeekTagNameView().compare(QLatin1String("Id"), Qt::CaseInsensitive) == 0) {
            processor->SkipTag();
            id = processor->ReadData();
            processor->SkipTag();
        }
        SetId(id);
        // The elements the class's metadata knows, as the binary form would hold them; the others
        // and those of attributes the object lacks are passed over.
        TPermaAttributeMap* members = info.Metadata()->MemberMap();
        const TPermaObjectInfo& own = ClassInfo();
        const int count = members->Count();
        // The elements come in the order of the members, so the search starts after the last found.
        int next = 0;
        // Searched forward from just after the last match, then across the whole map: with members
        // [A, B, C], reading B sets next to 2, and a later A fails the forward search and is found
        // by Find.
        const auto find = [&](QStringView name) -> TPermaAttributeMetadata* {
            for (int i = next; i < count; ++i) {
                TPermaAttributeMetadata* item = members->Items(i);
                if (item && SameTextAscii(item->GetName(), name)) {
                    next = i + 1;
                    return item;
                }
            }
            return members->Find(name.toString());
        };
        const QString className = info.ClassName();
        ForgetKeptElements(this);
        // An element the class does not know is kept, after the element it followed; one of an
        // attribute the object lacks is passed over.
        QString after;
        // Runs until the class's end tag, which is left for the caller.
        while (!processor->AtEndTagOf(className)) {
            const QStringView name = processor->PeekTagNameView();
            TPermaAttributeMetadata* metadata = name.startsWith(u'/') ? nullptr : find(name);
            const TPermaAttributeField* field = metadata && metadata->AttributeType() != atUnknown
                                                    ? own.FindAttributeField(metadata->GetName())
                                                    : nullptr;
            TPermaAttribute* attribute = field ? field->Get(this) : nullptr;
            if (!attribute) {
                // Closing tags, processing instructions, declarations and comments, and known
                // members the object has no attribute for, are skipped; any other unknown element
                // is kept with the name of the last known element read.
                if (metadata || name.startsWith(u'/') || name.startsWith(u'?') || name.startsWith(u'!'))
                    processor->Skip();
                else if (QString xml = processor->SkipKept(); !xml.isEmpty())
                    KeptElements()[this].append({after, std::move(xml)});
                continue;
            }
            // Remembered so unknown elements that follow are written back after this one.
            after = metadata->GetName();
            // The opening tag is skipped, the attribute reads its content, and the closing tag is
            // skipped.
            processor->SkipTag();
            attribute->ReadXmlContent(reader);
            processor->SkipTag();
        }
    });
}

void RegisterPermaObjectClasses()
{
    // Registers TPermaObject's class info for the streaming and class lookups above.
    PermaRegisterClassOf<TPermaObject>();
}

}  // namespace corvix
