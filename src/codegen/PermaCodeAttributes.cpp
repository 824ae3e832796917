/*
 * Reads and writes the attribute lines of a class's "{POMETADATA ...}" comment and keeps them in
 * step with the class metadata. TPermaCodeMetadataInfo is the comment itself: it reads the
 * persistence clause and one TPermaCodeAttribute per line, holds them in attributes_ beside its
 * children, and owns a class metadata whose attribute collection holds each attribute's metadata.
 * An attribute's metadata_ sits either in that collection or, when the attribute belongs to no
 * info, in its own ownMetadata_; DetachMetadata and AttachMetadata move it between the two.
 * Writing first checks every value through CheckWritable, then builds each line in one reused
 * buffer with TLineText, in the order the reader accepts. SingularOf derives the names of the
 * generated container methods, and TPermaCodeClassChangeInfo answers whether an attribute is new,
 * renamed or deleted.
 */
#include "PermaCodeAttributes.h"

#include "AsciiText.h"
#include "PermaCodeClasses.h"
#include "PermaCodeProject.h"
#include "PermaCodeTailor.h"
#include "PermaCodeTypeNames.h"
#include "PermaRegistry.h"
#include "TextBytes.h"

#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace corvix {

namespace {

// Only lower-case vowels count, so SingularOf keeps a "y"-ending rule for "ies" only after a
// lower-case consonant.
bool IsVowel(QChar ch)
{
    return QStringView(u"aeiou").contains(ch);
}

// A metadata value: the text between its quotes, a doubled quote read as one; empty, with
// nothing consumed, when no quoted string follows.
QString ReadValue(TPermaCodeReader& reader)
{
    const QString text = reader.ReadString();
    if (text.size() < 2)
        return {};
    const QString quote(text[0]);
    // Example: the token 'it''s' has the quote ' and the inner text it''s, which becomes it's; a
    // double-quoted token is handled the same way with its own quote character.
    return text.mid(1, text.size() - 2).replace(quote + quote, quote);
}

// A line's characters put in place, in a buffer kept from one line to the next and grown only
// for a longer line: appending costs no call into the string's code.
class TLineText {
public:
    // The whole current size of the buffer is usable, and size_ starts at 0, so each new line
    // overwrites the last one in place.
    explicit TLineText(TPermaCodeAttribute::TLineBuffer& buffer)
        : buffer_(buffer), data_(buffer.data()), capacity_(buffer.size())
    {}
    TLineText& operator+=(QChar c)
    {
        Room(1);
        data_[size_++] = c;
        return *this;
    }
    TLineText& operator+=(QStringView text)
    {
        append(text.data(), text.size());
        return *this;
    }
    // Each byte is widened to the QChar of the same Latin-1 code point.
    TLineText& operator+=(QLatin1StringView text)
    {
        Room(text.size());
        for (const char c : text)
            data_[size_++] = QChar(uchar(c));
        return *this;
    }
    void append(const QChar* chars, qsizetype count)
    {
        // count QChars take count * sizeof(QChar) bytes, which are copied straight after the
        // current end.
        Room(count);
        // Mostly a name or a keyword: copied in place, without a call.
        CopyShortBytes(reinterpret_cast<char*>(data_ + size_), reinterpret_cast<const char*>(chars),
                       size_t(count) * sizeof(QChar));
        size_ += count;
    }
    // The view points into the shared buffer, so it is only good until the buffer is used for the
    // next line or grows.
    QStringView View() const { return {data_, size_}; }

private:
    void Room(qsizetype count)
    {
        if (size_ + count <= capacity_)
            return;
        // The new size is the largest of the size needed, twice the old capacity and what the
        // buffer already reserved, so appending a character at a time grows the buffer only now
        // and then. Resizing may move the data, so data_ and capacity_ are read again.
        buffer_.resize(std::max<qsizetype>({size_ + count, 2 * capacity_, buffer_.capacity()}));
        data_ = buffer_.data();
        capacity_ = buffer_.size();
    }

    TPermaCodeAttribute::TLineBuffer& buffer_;
    QChar* data_;
    qsizetype capacity_;
    qsizetype size_ = 0;
};

// 'value', quotes doubled, appended to text.
template <typename Text>
void AppendQuoted(Text& text, QStringView value)
{
    text += u'\'';
    // Each quote found is copied, then followed by a second one. Example: it's gives at 0 a quote
    // at 2, so "it'" and "'" are appended, then the rest "s", making 'it''s'.
    for (qsizetype at = 0;;) {
        const qsizetype quote = value.indexOf(u'\'', at);
        if (quote < 0) {
            text += value.mid(at);
            break;
        }
        text += value.mid(at, quote + 1 - at);
        text += u'\'';
        at = quote + 1;
    }
    text += u'\'';
}

// " keyword 'value'", appended to text.
template <typename Text>
void AppendKeywordValue(Text& text, QLatin1StringView keyword, QStringView value)
{
    text += u' ';
    text += keyword;
    text += u' ';
    AppendQuoted(text, value);
}

// The decimal digits of value, appended to text without a string of their own.
template <typename Text>
void AppendNumber(Text& text, qint64 value)
{
    // 24 places hold the 19 digits of the largest 64-bit magnitude and a minus sign.
    char16_t digits[24];
    char16_t* end = digits + std::size(digits);
    char16_t* at = end;
    // The negation is done in unsigned arithmetic, so the smallest qint64 still gets its magnitude
    // 9223372036854775808.
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    // Digits are written from the end backwards, and the do-while writes "0" for zero. Example:
    // -305 stores 5, 0, 3, then '-', giving "-305".
    do {
        *--at = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--at = u'-';
    // Text must offer append(const QChar*, qsizetype), as QString and TLineText both do.
    text.append(reinterpret_cast<const QChar*>(at), end - at);
}

// The attribute's type as its line gives it: "String(20)", "Parts(TLine)".
template <typename Text>
void AppendTypeText(TPermaCodeAttribute& attribute, Text& text)
{
    TPermaAttributeMetadata* metadata = attribute.Metadata();
    const TPermaAttributeType type = metadata->AttributeType();
    // An unknown type appends nothing, not even a name.
    if (type == atUnknown)
        return;
    text += metadata->GetAttributeTypeName();
    const auto argument = [&](QStringView value) {
        text += u'(';
        text += value;
        text += u')';
    };
    // Complex types take their object class as the argument, for example "Parts(TLine)"; strings
    // and memos show their size only when it is at least 1, so a size of 0 gives a bare "String".
    if (attribute.IsComplex()) {
        argument(metadata->ObjectClassName());
    } else if ((type == atString || type == atMemo) && metadata->Size() >= 1) {
        text += u'(';
        AppendNumber(text, metadata->Size());
        text += u')';
    } else if (type == atEnum) {
        if (const QString name = metadata->EnumName(); !name.isEmpty())
            argument(name);
    }
}

// Values are written inside the brace comment, which the reader ends at '}', so a '}' or a control
// character (below 32, or 127) cannot be written.
bool IsWritableValue(QStringView value)
{
    for (const QChar ch : value)
        if (ch == u'}' || ch.unicode() < 32 || ch.unicode() == 127)
            return false;
    return true;
}

// Whether two metadatas of one name are the default container alike: their classes name the same
// one (mostly none), or neither has a class.
bool SameDefaultContainer(const TPermaAttributeMetadata* a, const TPermaAttributeMetadata* b)
{
    const TPermaClassMetadata* aClass = a->ClassMetadata();
    const TPermaClassMetadata* bClass = b->ClassMetadata();
    // Both missing counts as alike; only one missing counts as different.
    if (!aClass || !bClass)
        return aClass == bClass;
    const QStringView aName = aClass->DefaultContainerNameView();
    const QStringView bName = bClass->DefaultContainerNameView();
    return (aName.isEmpty() && bName.isEmpty()) || aName == bName;
}

// The owner's name is made only for the error.
template <typename TOwner>
void CheckValue(const TPermaCodeWriter& writer, const TOwner& owner, QLatin1StringView setting, QStringView value)
{
    // owner is a callable, so the name is only built when the check fails; the error is raised as
    // fatal at the writer's current position.
    if (!IsWritableValue(value))
        throw EPermaCodeError(
            QStringLiteral("%1: %2 cannot be written in the metadata comment: it holds '}' or a control character")
                .arg(owner(), setting),
            const_cast<TPermaCodeWriter&>(writer).Position(), esFatal);
}

}  // namespace

// Only a lower-case trailing 's' is handled; any other name is returned as it is.
QString SingularOf(const QString& name)
{
    const qsizetype n = name.size();
    if (!name.endsWith(u's'))
        return name;
    // Example: "Studies" ends in "ies" after the consonant 'd', so it becomes "Study". The length
    // check makes sure name[n - 4] exists.
    if (n > 3 && name.endsWith(u"ies") && !IsVowel(name[n - 4]))
        return name.left(n - 3) + u'y';
    // After 'h', 's' or 'x' the "es" goes: "Boxes" gives "Box" and "Matches" gives "Match". An 'h'
    // that does not follow 'c' or 's' drops only the final 's'.
    if (n > 3 && name.endsWith(u"es") && QStringView(u"hsx").contains(name[n - 3])) {
        if (name[n - 3] == u'h' && name[n - 4] != u'c' && name[n - 4] != u's')
            return name.left(n - 1);
        return name.left(n - 2);
    }
    // Otherwise only the 's' goes: "Lines" gives "Line".
    return name.left(n - 1);
}

// --- TPermaCodeAttribute ----------------------------------------------------------------

CORVIX_DEFINE_CODE_CLASS(TPermaCodeAttribute, "", &TPermaCodeAttribute::AttributeAtInstance)

TPermaCodeAttribute::TPermaCodeAttribute(TPermaCodeObject* owner) : TPermaCodeObject(owner)
{
    // An attribute made under a metadata info joins its list at once; under any other owner info_
    // stays null, and its metadata is later made and owned by the attribute itself.
    if ((info_ = dynamic_cast<TPermaCodeMetadataInfo*>(owner)))
        info_->attributes_.append(this);
}

TPermaCodeAttribute::~TPermaCodeAttribute()
{
    // The tailor, which was made over this attribute, is released before the attribute leaves its
    // info.
    tailor_.reset();
    if (info_)
        info_->attributes_.removeOne(this);
    // The metadata leaves the class metadata with the attribute.
    if (!ownMetadata_)
        delete metadata_;
}

TPermaCodeClass* TPermaCodeAttribute::HostClass() const
{
    const TPermaCodeMetadataInfo* info = MetadataInfo();
    return info ? info->HostClass() : nullptr;
}

// The metadata is made on first use: inside the info's class metadata collection when there is an
// info, otherwise owned here. A new one starts as atString and takes the attribute's current name.
TPermaAttributeMetadata* TPermaCodeAttribute::Metadata()
{
    if (metadata_)
        return metadata_;
    if (info_) {
        metadata_ = info_->Metadata()->AttributeMetadatas()->Add();
    } else {
        ownMetadata_ = std::make_unique<TPermaAttributeMetadata>();
        metadata_ = ownMetadata_.get();
    }
    metadata_->SetAttributeType(atString);
    metadata_->SetName(TPermaCodeObject::GetName());
    return metadata_;
}

void TPermaCodeAttribute::DetachMetadata()
{
    // Nothing happens when the metadata is already owned or has not been made yet.
    if (ownMetadata_ || !metadata_)
        return;
    // The metadata leaves the class collection and becomes owned here; metadata_ still points to
    // the same object.
    metadata_->SetCollection(nullptr);
    ownMetadata_.reset(metadata_);
}

void TPermaCodeAttribute::AttachMetadata()
{
    // release hands ownership back to the collection, so the unique_ptr no longer deletes it;
    // metadata_ is unchanged.
    if (ownMetadata_ && info_)
        ownMetadata_.release()->SetCollection(info_->Metadata()->AttributeMetadatas());
}

void TPermaCodeAttribute::ApplyContainerChange(bool wasContainer)
{
    const bool container = IsContainer();
    // Only a change between container and non-container moves the visibility, and only between
    // public and published. Example: a published String changed to Parts becomes public, and
    // changed back it becomes published; other visibilities stay as they are.
    if (container != wasContainer && (visibility_ == viPublic || visibility_ == viPublished))
        visibility_ = container ? viPublic : viPublished;
}

void TPermaCodeAttribute::SetAttributeType(TPermaAttributeType value)
{
    // Whether it was a container is read before the type changes, because that is what the new
    // state is compared with.
    const bool wasContainer = IsContainer();
    Metadata()->SetAttributeType(value);
    ApplyContainerChange(wasContainer);
}

void TPermaCodeAttribute::SetAttributeTypeName(const QString& value)
{
    const bool wasContainer = IsContainer();
    Metadata()->SetAttributeTypeName(value);
    ApplyContainerChange(wasContainer);
}

bool TPermaCodeAttribute::GetIsDefault()
{
    return Metadata()->GetIsDefault();
}

void TPermaCodeAttribute::DoSetIsDefault(bool value)
{
    Metadata()->SetIsDefault(value);
}

QString TPermaCodeAttribute::GetSingularName() const
{
    // An empty singularName_ means the singular is derived from the current name.
    return singularName_.isEmpty() ? SingularOf(Name()) : singularName_;
}

void TPermaCodeAttribute::SetSingularName(const QString& value)
{
    // A value equal to the derived singular is stored as empty, so it keeps following renames.
    // Example: for "Lines", setting "Line" stores nothing, and after a rename to "Points" the
    // singular becomes "Point".
    if (value != SingularName())
        singularName_ = value == SingularOf(Name()) ? QString() : value;
}

void TPermaCodeAttribute::IncludeMethodTypes(TPermaCodeContainerMethodTypes types, bool include)
{
    if (include)
        methodTypes_ |= types;
    else
        methodTypes_ &= ~types;
}

// The set is replaced by the kinds whose generated method name is found in the host class.
void TPermaCodeAttribute::DetectMethodTypes()
{
    TPermaCodeContainerMethodTypes found;
    for (const auto type : {mtAdd, mtClear, mtDelete, mtIndexOf, mtInsert, mtRemove})
        if (FindMethod(type))
            found |= type;
    methodTypes_ = found;
}

QString TPermaCodeAttribute::FieldName() const
{
    return AttributeFieldPrefix + Name();  // the field of the attribute in a model unit
}

// Example: for the name "Lines", mtAdd gives "AddLine" and mtClear gives "ClearLines"; only Clear
// uses the plural name. A value outside the switch gives an empty name.
QString TPermaCodeAttribute::MethodName(TPermaCodeContainerMethodType type) const
{
    switch (type) {
    case mtAdd: return QStringLiteral("Add") + SingularName();
    case mtClear: return QStringLiteral("Clear") + Name();
    case mtDelete: return QStringLiteral("Delete") + SingularName();
    case mtIndexOf: return QStringLiteral("IndexOf") + SingularName();
    case mtInsert: return QStringLiteral("Insert") + SingularName();
    case mtRemove: return QStringLiteral("Remove") + SingularName();
    }
    return {};
}

// The Pascal type of a simple attribute comes first, then the object class of a complex one, then
// the enum name; any other attribute gives an empty name.
QString TPermaCodeAttribute::PropTypeName()
{
    const QString pascal = AttributeTypeToPascalType(AttributeType());
    if (!pascal.isEmpty())
        return pascal;
    if (IsComplex())
        return ObjectClassName();
    if (IsEnum())
        return Metadata()->EnumName();
    return {};
}

void TPermaCodeAttribute::SetPropTypeName(const QString& value)
{
    // A Pascal name with no attribute type leaves the type unchanged.
    const TPermaAttributeType type = PascalTypeToAttributeType(value);
    if (type != atUnknown)
        SetAttributeType(type);
}

QString TPermaCodeAttribute::AttributeTypeText()
{
    QString text;
    AppendAttributeTypeText(text);
    return text;
}

void TPermaCodeAttribute::AppendAttributeTypeText(QString& text)
{
    AppendTypeText(*this, text);
}

void TPermaCodeAttribute::SetStorageName(const QString& value)
{
    // A storage name equal to the attribute's name is kept empty.
    Metadata()->SetStorageName(value == Name() ? QString() : value);
}

bool TPermaCodeAttribute::IsComplex()
{
    const TPermaAttributeType type = AttributeType();
    return type == atPart || type == atReference || type == atParts || type == atReferences;
}

bool TPermaCodeAttribute::IsContainer()
{
    const TPermaAttributeType type = AttributeType();
    return type == atParts || type == atReferences;
}

bool TPermaCodeAttribute::IsEnum()
{
    return AttributeType() == atEnum;
}

bool TPermaCodeAttribute::CanHaveStorageName()
{
    return StorageKind() == skEmbedded || AttributeType() == atPart;
}

// atReference is not included, so ReadKeywords rejects "external" and "virtual" for it as an
// unknown parameter.
bool TPermaCodeAttribute::CanBeExternal()
{
    const TPermaAttributeType type = AttributeType();
    return type == atPart || type == atParts || type == atReferences;
}

TPermaCodeMember* TPermaCodeAttribute::FindField() const
{
    // These lookups search the host class by the names the attribute generates; without a host
    // class they give nullptr.
    const TPermaCodeClass* host = HostClass();
    return host ? host->FindField(AttributeFieldPrefix, Name()) : nullptr;
}

TPermaCodeMember* TPermaCodeAttribute::FindValueProp() const
{
    const TPermaCodeClass* host = HostClass();
    return host ? host->FindProperty(ValuePropName()) : nullptr;
}

TPermaCodeMember* TPermaCodeAttribute::FindCountProp() const
{
    const TPermaCodeClass* host = HostClass();
    return host ? host->FindProperty(CountPropName()) : nullptr;
}

TPermaCodeMember* TPermaCodeAttribute::FindMethod(TPermaCodeContainerMethodType type) const
{
    const TPermaCodeClass* host = HostClass();
    return host ? host->FindMethod(MethodName(type)) : nullptr;
}

TPermaCodeAttributeTailor* TPermaCodeAttribute::Tailor()
{
    // The tailor is made on first use and lives until the attribute goes, or until
    // AssignAttributes resets it.
    if (!tailor_)
        tailor_ = std::make_unique<TPermaCodeAttributeTailor>(this);
    return tailor_.get();
}

void TPermaCodeAttribute::Realize()
{
    TPermaCodeAttributeTailor* tailor = Tailor();
    // Method types are handed over only when some are set; with none, the tailor keeps what it
    // had.
    tailor->SetIsArray(IsContainer());
    tailor->SetReadOnly(readOnly_);
    if (methodTypes_)
        tailor->SetMethodTypes(methodTypes_);
    tailor->Apply();
}

void TPermaCodeAttribute::Assign(const TPersistent* source)
{
    const auto* original = CodeCast<TPermaCodeAttribute>(source);
    // A source that is not an attribute is assigned as a plain code object.
    if (!original) {
        TPermaCodeObject::Assign(source);
        return;
    }
    auto* other = const_cast<TPermaCodeAttribute*>(original);
    // What TPermaCodeObject::Assign and DoSetName do, the attribute's name being the one it keeps:
    // the metadata takes its name with the other values.
    if (KeptName() != other->KeptName())
        TPermaCodeObject::DoSetName(other->KeptName());
    // The span is taken over as well, so the copy points at the source's text.
    SetSpan(other->StartPos(), other->EndPos());
    TPermaAttributeMetadata* metadata = Metadata();
    metadata->Assign(other->Metadata());
    // Only when the two metadatas do not share a default container is the source's flag set again
    // through SetIsDefault, and then only if it differs from this one's.
    if (!SameDefaultContainer(metadata, other->Metadata()))
        if (const bool isDefault = other->IsDefault(); isDefault != IsDefault())
            SetIsDefault(isDefault);
    readOnly_ = other->readOnly_;
    ShareText(singularName_, other->singularName_);
    visibility_ = other->visibility_;
    methodTypes_ = other->methodTypes_;
    ShareText(valueGetterCode_, other->valueGetterCode_);
    ShareText(valueSetterCode_, other->valueSetterCode_);
}

void TPermaCodeAttribute::Delete()
{
    // These are the host class members generated for the attribute: the field, the value and count
    // properties and the six container methods. Those not found are skipped, and each one found is
    // destroyed by its own owner; the attribute itself stays.
    TPermaCodeMember* members[] = {FindField(),           FindValueProp(),      FindCountProp(),
                                   FindMethod(mtAdd),     FindMethod(mtClear),  FindMethod(mtDelete),
                                   FindMethod(mtIndexOf), FindMethod(mtInsert), FindMethod(mtRemove)};
    for (TPermaCodeMember* member : members)
        if (member && member->Owner())
            member->Owner()->DestroyObject(member);
}

void TPermaCodeAttribute::DoSetName(const QString& value)
{
    // An unchanged name does nothing; any other name is also given to the metadata, so both stay
    // equal.
    if (value == Name())
        return;
    TPermaCodeObject::DoSetName(value);
    Metadata()->SetName(value);
}

bool TPermaCodeAttribute::AttributeAtInstance(const TPermaCodeObjectClass& self, TPermaCodeReader& reader,
                                              QString& name)
{
    name = reader.ReadToken();
    // A line is an attribute when its first token starts like an identifier and the next token is
    // ':'.
    return !name.isEmpty() && TPermaCodeReader::IsIdentChar(name[0]) && reader.ReadToken() == u':';
}

void TPermaCodeAttribute::InternalRead(TPermaCodeReader& reader)
{
    SetName(reader.ReadToken());
    // A missing colon is put back before it is reported, so the error points at it.
    if (reader.ReadToken() != u':') {
        reader.UnreadToken();
        reader.ErrorExpected(QStringLiteral(":"));
    }
    const QString keyword = reader.ReadToken();
    TTypeProcessor* processor = FindTypeProcessor(keyword);
    if (!processor)
        reader.ErrorMessage(QStringLiteral("Unknown type: ") + keyword);
    // The type is set before its processor reads the argument and before the keywords, because
    // CanBeExternal and IsContainer, which ReadKeywords relies on, depend on it.
    SetAttributeTypeName(keyword);
    processor->Read(reader, Metadata());
    ReadKeywords(reader);
}

void TPermaCodeAttribute::ReadKeywords(TPermaCodeReader& reader)
{
    TPermaAttributeMetadata* metadata = Metadata();
    for (;;) {
        // Reading stops at the end of the text or after a ';'; keywords are matched without regard
        // to case, in any order.
        if (reader.SkipSpace())
            return;
        if (reader.PeekChar() == u';') {
            reader.ReadChar();
            return;
        }
        const QString keyword = reader.ReadToken().toLower();
        if (keyword == u"stored") {
            metadata->SetStorageName(ReadValue(reader));
        } else if (keyword == u"default") {
            // With a string the default value; alone, on a container, the default container.
            const TPermaTextPos at = reader.Here();
            const QString value = ReadValue(reader);
            // A "default" with no quoted string leaves the reader where it was. Example: "Lines:
            // Parts(TLine) default;" marks the default container, while "Name: String default
            // 'x';" sets the default value x; a bare "default" on a non-container sets an empty
            // default value.
            if (reader.Here() == at && IsContainer())
                SetIsDefault(true);
            else
                metadata->SetDefaultValue(value);
        } else if (keyword == u"usenull") {
            metadata->SetUseNull(true);
        } else if (keyword == u"index") {
            // A bare "index" reads an empty name and still marks the attribute as indexed.
            metadata->SetIndexName(ReadValue(reader).trimmed());
            metadata->SetIsIndexed(true);
        } else if (keyword == u"required") {
            metadata->SetIsRequired(true);
        } else if (keyword == u"localized") {
            metadata->SetIsLocalized(true);
        } else if (keyword == u"unique") {
            metadata->SetIsUnique(true);
        } else if (keyword == u"mask") {
            metadata->SetEditMask(ReadValue(reader));
        } else if (keyword == u"valid") {
            metadata->SetValidCharsString(ReadValue(reader));
        } else if (keyword == u"width") {
            metadata->SetDisplayWidth(reader.ReadInteger());
        } else if (keyword == u"label") {
            metadata->SetDisplayLabel(ReadValue(reader));
        } else if ((keyword == u"external" || keyword == u"virtual") && CanBeExternal()) {
            metadata->SetStorageKind(keyword == u"external" ? skExternal : skVirtual);
            metadata->SetExternalStorageName(ReadValue(reader));
        } else {
            reader.ErrorMessage(QStringLiteral("Unknown parameter: ") + keyword);
        }
    }
}

void TPermaCodeAttribute::CheckWritable(const TPermaCodeWriter& writer)
{
    // The owner reads "Info.Attribute", or just the attribute name when there is no info.
    const auto owner = [&] { return (MetadataInfo() ? MetadataInfo()->Name() + u'.' : QString()) + Name(); };
    // The texts are read where the metadata keeps them; mostly they are empty.
    Metadata()->ForEachTextSetting([&](QLatin1StringView setting, const QString& value) {
        // Each non-empty text setting is checked in turn, and the first one that fails raises the
        // error.
        if (!value.isEmpty())
            CheckValue(writer, owner, setting, value);
    });
}

void TPermaCodeAttribute::InternalWrite(TPermaCodeWriter& writer)
{
    CheckWritable(writer);
    TLineBuffer buffer;
    // A fresh buffer is used for a single line; the info's writer instead shares one buffer across
    // all its lines.
    writer.Write(MakeLine(buffer));
}

// The value is not checked here, because the caller has checked every value already.
void TPermaCodeAttribute::WriteCheckedOnNextLine(TPermaCodeWriter& writer, TLineBuffer& buffer)
{
    // An attribute is never empty: its line starts where the margin ends.
    const QStringView line = MakeLine(buffer);
    // The attribute's span is set to the line just written, from where the line starts to where
    // the writer ends up.
    SetStartPos(writer.WriteOnNextLine(line));
    SetEndPos(writer.Here());
}

// The parts follow a fixed order: name, type, storage clause, default value, mask, valid chars,
// width, label, index, unique, required, localized, usenull and the default-container flag.
// Example: "Title: String(40) stored 'TITLE' required;".
QStringView TPermaCodeAttribute::MakeLine(TLineBuffer& buffer)
{
    TPermaAttributeMetadata* metadata = Metadata();
    // The line is made in one run of characters, written once.
    TLineText text(buffer);
    text += Name();
    text += u": ";
    AppendTypeText(*this, text);
    const auto keywordValue = [&](QLatin1StringView keyword, const QString& value) {
        if (!value.isEmpty())
            AppendKeywordValue(text, keyword, value);
    };
    const auto externalName = [&] {
        if (const QString name = metadata->ExternalStorageName(); !name.isEmpty()) {
            text += u' ';
            AppendQuoted(text, name);
        }
    };
    switch (metadata->StorageKind()) {
    // An external attribute writes a stored name only when it is a part, then "external" and its
    // quoted external name if it has one.
    case skExternal:
        if (metadata->AttributeType() == atPart)
            keywordValue(QLatin1StringView("stored"), metadata->StorageName());
        text += QLatin1StringView(" external");
        externalName();
        break;
    case skVirtual:
        text += QLatin1StringView(" virtual");
        externalName();
        break;
    case skEmbedded: keywordValue(QLatin1StringView("stored"), metadata->StorageName()); break;
    }
    // The default value appears only when it is non-empty and always quoted; the bare " default"
    // written near the end marks the default container, which the reader tells apart by the
    // missing string.
    keywordValue(QLatin1StringView("default"), metadata->DefaultValue());
    keywordValue(QLatin1StringView("mask"), metadata->EditMask());
    if (metadata->GetHasValidChars())
        AppendKeywordValue(text, QLatin1StringView("valid"), metadata->GetValidCharsString());
    // A width of 0 is left out; any other width is written as digits, which ReadInteger reads
    // back.
    if (metadata->DisplayWidth() != 0) {
        text += QLatin1StringView(" width ");
        AppendNumber(text, metadata->DisplayWidth());
    }
    if (metadata->GetHasDisplayLabel())
        AppendKeywordValue(text, QLatin1StringView("label"), metadata->DisplayLabel());
    if (metadata->IsIndexed()) {
        // Without a name only the bare keyword is written, and it reads back as indexed with an
        // empty name.
        if (metadata->GetHasIndexName())
            AppendKeywordValue(text, QLatin1StringView("index"), metadata->IndexName());
        else
            text += QLatin1StringView(" index");
    }
    if (metadata->IsUnique())
        text += QLatin1StringView(" unique");
    if (metadata->IsRequired())
        text += QLatin1StringView(" required");
    if (metadata->IsLocalized())
        text += QLatin1StringView(" localized");
    if (metadata->UseNull())
        text += QLatin1StringView(" usenull");
    if (IsDefault())
        text += QLatin1StringView(" default");
    text += u';';
    return text.View();
}

// --- TPermaCodeMetadataInfo -------------------------------------------------------------

CORVIX_DEFINE_CODE_CLASS(TPermaCodeMetadataInfo, "{", &TPermaCodeMetadataInfo::MetadataAtInstance)

TPermaCodeMetadataInfo::TPermaCodeMetadataInfo(TPermaCodeObject* owner) : TPermaCodeObject(owner) {}

TPermaCodeMetadataInfo::~TPermaCodeMetadataInfo()
{
    // The attributes take their metadata out of the class metadata while it is whole; those no
    // longer among the children keep theirs.
    FreeObjects();
    // The list is emptied before the loop; the attributes still in it are no longer children, so
    // they keep their metadata as their own and forget this info.
    for (TPermaCodeAttribute* attribute : std::exchange(attributes_, {})) {
        attribute->DetachMetadata();
        attribute->info_ = nullptr;
    }
}

// The class metadata is made on first use, by the project when the module belongs to one, and
// takes the host class's name and base class name.
TPermaClassMetadata* TPermaCodeMetadataInfo::Metadata()
{
    if (metadata_)
        return metadata_.get();
    // In the project's model when the class belongs to one.
    TPermaCodeModule* module = Module();
    TPermaCodeProject* project = module ? module->Project() : nullptr;
    metadata_.reset(project ? project->CreateClassMetadata() : new TPermaClassMetadata());
    if (TPermaCodeClass* host = HostClass()) {
        metadata_->SetName(host->Name());
        metadata_->SetParentName(host->BaseClassName());
    }
    return metadata_.get();
}

TPermaCodeClass* TPermaCodeMetadataInfo::HostClass() const
{
    return CodeCast<TPermaCodeClass>(Owner());
}

QString TPermaCodeMetadataInfo::StorageName()
{
    return IsStored() ? Metadata()->GetTableName() : QString();
}

QString TPermaCodeMetadataInfo::GetName() const
{
    // Reading the name does not create the metadata; with none the name is empty.
    return metadata_ ? metadata_->GetName() : QString();
}

void TPermaCodeMetadataInfo::DoSetName(const QString& value)
{
    Metadata()->SetName(value);
}

TPermaCodeAttribute* TPermaCodeMetadataInfo::AddAttribute()
{
    // The new attribute adds itself to attributes_ from its constructor.
    return new TPermaCodeAttribute(this);
}

void TPermaCodeMetadataInfo::InsertAttribute(TPermaCodeAttribute* attribute)
{
    // A null attribute, or one that is already in the list, is ignored.
    if (!attribute || attributes_.contains(attribute))
        return;
    // An attribute taken from another info gives up its place there first, so its metadata becomes
    // its own before it is attached here.
    if (attribute->info_)
        attribute->info_->RemoveAttribute(attribute);
    AddObject(attribute);
    attributes_.append(attribute);
    attribute->info_ = this;
    attribute->AttachMetadata();
}

void TPermaCodeMetadataInfo::RemoveAttribute(TPermaCodeAttribute* attribute)
{
    // An attribute that is not in the list is ignored; a removed one keeps its metadata as its
    // own.
    if (!attributes_.removeOne(attribute))
        return;
    attribute->DetachMetadata();
    attribute->info_ = nullptr;
}

TPermaCodeAttribute* TPermaCodeMetadataInfo::FindAttribute(const QString& name) const
{
    // The first attribute whose name matches without regard to ASCII case is returned.
    for (TPermaCodeAttribute* attribute : attributes_)
        if (SameTextAscii(attribute->Name(), name))
            return attribute;
    return nullptr;
}

void TPermaCodeMetadataInfo::AssignAttributes(const QList<TPermaCodeAttribute*>& list)
{
    // The own attributes take the list's in turn, as many as both have; the others go, or come
    // anew. Each ends as a copy made afresh: without tailor, among the children and with its
    // metadata at the end of the class metadata's collection in the list's order.
    const QList<TPermaCodeAttribute*> own = attributes_;
    // Example: with 3 own attributes and 5 in the list, the 3 are reassigned and 2 are added; with
    // 5 own and 3 in the list, the last 2 are deleted, and their destructors take them out of
    // attributes_.
    const qsizetype kept = qMin(own.size(), list.size());
    for (qsizetype i = 0; i < own.size(); ++i) {
        if (i < kept)
            own[i]->tailor_.reset();
        else
            delete own[i];
    }
    for (qsizetype i = 0; i < list.size(); ++i)
        (i < kept ? own[i] : AddAttribute())->Assign(list[i]);
    // With nothing kept, every attribute was just added in list order, so there is nothing to
    // reorder.
    if (kept == 0)
        return;
    // The children: the others first, then the attributes in their order.
    QList<TPermaCodeObject*>& children = ObjectList();
    // The reordering is skipped when the attributes already form the tail of the children.
    // Example: children [A, x, B] with attributes [A, B] give others 1 and the tail [x, B], so the
    // children are rebuilt as [x, A, B].
    const qsizetype others = children.size() - attributes_.size();
    if (others < 0 || !std::equal(attributes_.cbegin(), attributes_.cend(), children.cbegin() + others)) {
        QList<TPermaCodeObject*> placed;
        placed.reserve(children.size());
        for (TPermaCodeObject* child : std::as_const(children))
            if (!attributes_.contains(child))
                placed.append(child);
        for (TPermaCodeAttribute* attribute : std::as_const(attributes_))
            placed.append(attribute);
        children = std::move(placed);
    }
    TPermaAttributeMetadatas* metadatas = Metadata()->AttributeMetadatas();
    // first is where the attributes' metadatas must begin if they already sit at the end of the
    // collection in order.
    const int first = metadatas->Count() - int(attributes_.size());
    bool ordered = first >= 0;
    // Read through const: own shares the list, which a write would copy.
    for (qsizetype i = 0; ordered && i < attributes_.size(); ++i)
        ordered = metadatas->Items(first + int(i)) == attributes_.at(i)->metadata_;
    // Moving each one to the last place in turn leaves them at the end in list order. Example:
    // [m2, m1, m3] becomes [m2, m3, m1], then [m3, m1, m2], then [m1, m2, m3].
    if (!ordered)
        for (TPermaCodeAttribute* attribute : std::as_const(attributes_))
            if (attribute->metadata_->Collection() == metadatas)
                attribute->metadata_->SetIndex(metadatas->Count() - 1);
    // A metadata changed in place keeps the class metadata's maps, which an added one drops.
    Metadata()->DropCaches();
}

void TPermaCodeMetadataInfo::CloneAttributes(QList<TPermaCodeAttribute*>& list) const
{
    // The list is cleared, not freed; the copies belong to no info, so each owns its metadata, and
    // the caller owns the copies.
    list.clear();
    for (TPermaCodeAttribute* attribute : attributes_) {
        auto* copy = new TPermaCodeAttribute();
        copy->Assign(attribute);
        list.append(copy);
    }
}

void TPermaCodeMetadataInfo::AttachTo(TPermaCodeMetadataInfo* metadataInfo)
{
    // A null info clears the parent.
    Metadata()->SetParent(metadataInfo ? metadataInfo->Metadata() : nullptr);
}

bool TPermaCodeMetadataInfo::FindNearestAttributes(TPermaCodeAttribute* instance, TPermaCodeAttribute*& prior,
                                                   TPermaCodeAttribute*& next) const
{
    TPermaCodeObject* priorFound = nullptr;
    TPermaCodeObject* nextFound = nullptr;
    // The attribute list is widened to code objects for FindNearest, and its results are narrowed
    // back.
    const bool result = FindNearest(QList<TPermaCodeObject*>(attributes_.begin(), attributes_.end()), instance, {}, {},
                                    priorFound, nextFound);
    prior = static_cast<TPermaCodeAttribute*>(priorFound);
    next = static_cast<TPermaCodeAttribute*>(nextFound);
    return result;
}

void TPermaCodeMetadataInfo::Assign(const TPersistent* source)
{
    TPermaCodeObject::Assign(source);
    if (auto* original = const_cast<TPermaCodeMetadataInfo*>(CodeCast<TPermaCodeMetadataInfo>(source))) {
        // The base class assigns first, then persistence, storage name and attributes are taken
        // over.
        Metadata()->SetPersistence(original->Persistence());
        Metadata()->SetStorageName(original->Metadata()->StorageName());
        AssignAttributes(original->attributes_);
    }
}

void TPermaCodeMetadataInfo::Organize()
{
    TPermaCodeObject::Organize();
    Sort();
}

void TPermaCodeMetadataInfo::Sort()
{
    TPermaCodeObject::Sort();
    // The sort is stable on case-folded names, so attributes whose names differ only in case keep
    // their order.
    std::stable_sort(attributes_.begin(), attributes_.end(), [](TPermaCodeAttribute* a, TPermaCodeAttribute* b) {
        return FoldAsciiText(a->Name()) < FoldAsciiText(b->Name());
    });
}

bool TPermaCodeMetadataInfo::MetadataAtInstance(const TPermaCodeObjectClass& self, TPermaCodeReader& reader,
                                                QString& name)
{
    // The metadata comment is recognized by a comment whose text starts with POMETADATA.
    if (!reader.EnterComment())
        return false;
    return reader.ReadMatching(QStringLiteral("POMETADATA"));
}

void TPermaCodeMetadataInfo::InternalRead(TPermaCodeReader& reader)
{
    const TPermaTextPos start = reader.Here();
    // Comments are read as text only while the tag is matched, then skipped again for the body.
    reader.SetIgnoreComments(false);
    const bool tagged = reader.ReadMatching(QStringLiteral("{POMETADATA "));
    reader.SetIgnoreComments(true);
    if (!tagged)
        reader.ErrorMessage(QStringLiteral("Expected '{POMETADATA ' tag in ") + Name());
    // Persistence is embedded unless a "stored" clause says otherwise.
    SetPersistence(peEmbedded);
    const TPermaCodeErrorSeverity severity = reader.ErrorSeverity();
    // Every error in the body is fatal; the guard restores the earlier severity on every exit,
    // including an exception.
    const auto restore = qScopeGuard([&] { reader.SetErrorSeverity(severity); });
    reader.SetErrorSeverity(esFatal);
    while (!reader.SkipSpace()) {
        const TPermaTextPos at = reader.Here();
        const QString token = reader.ReadToken();
        if (SameTextAscii(token, u"embedded")) {
            SetPersistence(peEmbedded);
            reader.ReadEndOfStatement(true);
        } else if (SameTextAscii(token, u"stored")) {
            SetPersistence(peStored);
            Metadata()->SetTableName(ReadValue(reader));
            reader.ReadEndOfStatement(true);
        } else if (token == u'}') {
            return;
        } else {
            // Any other token starts an attribute line, so the reader goes back to it first.
            reader.Restore(at);
            std::unique_ptr<TPermaCodeAttribute> attribute(AddAttribute());
            attribute->Read(reader);
            // If Read throws, the unique_ptr deletes the half-read attribute, and its destructor
            // takes it out of attributes_.
            attribute.release();
        }
    }
    // Reaching the end of the text without '}' is reported at the start of the comment.
    reader.ErrorAt(QStringLiteral("Expected '}'"), start);
}

void TPermaCodeMetadataInfo::CheckWritable(const TPermaCodeWriter& writer)
{
    // The storage name is checked only when it will be written, that is, when the class is stored.
    if (Persistence() == peStored)
        CheckValue(
            writer, [&] { return Name(); }, QLatin1StringView("StorageName"), Metadata()->StorageName());
    for (TPermaCodeAttribute* attribute : attributes_)
        attribute->CheckWritable(writer);
}

void TPermaCodeMetadataInfo::InternalWrite(TPermaCodeWriter& writer)
{
    // All the values are checked before anything is written, then each attribute's line is
    // written without checking it again.
    CheckWritable(writer);
    writer.Write(QStringLiteral("{POMETADATA "));
    // The closing " }" is written on every way out of this method, including an exception.
    const auto close = Finally([&] { writer.Write(QStringLiteral(" }")); });
    bool clause = true;
    // One buffer holds each line in turn.
    TPermaCodeAttribute::TLineBuffer line;
    // A stored class writes "stored 'T';" (or a bare "stored;"), and an embedded class with no
    // attributes writes "embedded;". In both cases every attribute goes on its own indented line.
    // An embedded class with attributes writes no clause; its first attribute follows the tag
    // directly.
    if (Persistence() == peStored) {
        // Made in one run, as an attribute's line is.
        const QString storageName = Metadata()->StorageName();
        TLineText text(line);
        text += QLatin1StringView("stored");
        if (!storageName.isEmpty()) {
            text += u' ';
            AppendQuoted(text, storageName);
        }
        text += u';';
        writer.Write(text.View());
    } else if (attributes_.isEmpty()) {
        writer.Write(QStringLiteral("embedded;"));
    } else {
        clause = false;
    }
    int first = 0;
    if (!clause && !attributes_.isEmpty()) {
        attributes_.first()->WriteChecked(writer, line);
        first = 1;
    }
    // When no line is left, the method returns before indenting.
    if (first >= attributes_.size())
        return;
    // The lines after the first, indented.
    writer.Indent();
    const auto unindent = Finally([&] { writer.Unindent(); });
    for (qsizetype i = first; i < attributes_.size(); ++i)
        attributes_[i]->WriteCheckedOnNextLine(writer, line);
}

// --- TPermaCodeClassChangeInfo ----------------------------------------------------------

bool TPermaCodeClassChangeInfo::IsNewAttribute(TPermaCodeAttribute* attribute) const
{
    // The lookup is by pointer.
    return NewAttributes.contains(attribute);
}

bool TPermaCodeClassChangeInfo::IsChangedAttribute(TPermaCodeAttribute* attribute, QString& oldName) const
{
    // The first rename recorded for this attribute gives its old name; when there is none, oldName
    // is cleared.
    for (const auto& [changedName, changedAttribute] : ChangedAttributes)
        if (changedAttribute == attribute) {
            oldName = changedName;
            return true;
        }
    oldName.clear();
    return false;
}

bool TPermaCodeClassChangeInfo::IsDeletedAttribute(TPermaCodeAttribute* attribute, TPermaCodeAttribute* current) const
{
    // When the attribute now found under that name is new, the old one counts as deleted; without
    // a current attribute, the old one is deleted unless some renamed attribute had its name,
    // compared without regard to ASCII case.
    if (current)
        return IsNewAttribute(current);
    for (const auto& [oldName, changedAttribute] : ChangedAttributes)
        if (SameTextAscii(oldName, attribute->Name()))
            return false;
    return true;
}

}  // namespace corvix

// The meta-objects of this unit compile here, apart from other units that share enumerator names.
#include "moc_PermaCodeAttributes.cpp"
