// The class members that override the operations of the business-object base.

#include "VtUnitMaker.h"
#include "VtUnitMakerText.h"

#include "AsciiText.h"
#include "TextCodecs.h"

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace corvix::unitmaker {

using namespace corvix::vtunitmaker_enums;

namespace {

// Builds a Latin-1 view from a string literal using the length the compiler passes, so no strlen
// runs and the size is known at compile time.
constexpr QLatin1StringView operator""_l1(const char* text, std::size_t size)
{
    return QLatin1StringView(text, qsizetype(size));
}

// The head of a member from its literals: its kind, then "Class." in an implementation, then the
// rest; a second line for the heads that take two. A declaration ends with its directive, an
// implementation with "begin" on a line of its own.
template <std::size_t K, std::size_t R>
[[gnu::always_inline]] inline void Head(TLineWriter& out, const TNameBytes* className, const char (&kind)[K],
                                        const char (&rest)[R])
{
    // A null class name selects the declaration form. For example, "procedure " and "AfterAssign;"
    // give "procedure AfterAssign; override;", while the class name TFoo gives "procedure
    // TFoo.AfterAssign;" then "begin", each line ended by CR LF.
    if (!className)
        Emit(out, kind, rest, " override;");
    else
        Emit(out, kind, *className, '.', rest, "\r\nbegin\r\n");
}
// The two-line form: in a declaration the second literal is indented by four more spaces and
// carries the override directive; in an implementation it follows CR LF unchanged, and "begin"
// comes after it.
template <std::size_t K, std::size_t R, std::size_t S>
[[gnu::always_inline]] inline void Head(TLineWriter& out, const TNameBytes* className, const char (&kind)[K],
                                        const char (&rest)[R], const char (&second)[S])
{
    if (!className)
        Emit(out, kind, rest, "\r\n    ", second, " override;");
    else
        Emit(out, kind, *className, '.', rest, "\r\n", second, "\r\nbegin\r\n");
}

// Writes the member's head: its implementation's with the class name's bytes, else its declaration's.
void WriteHead(TLineWriter& out, TClassMember member, const TNameBytes* className)
{
    // Every member has a case and there is no default, so a value outside the enumeration writes
    // nothing.
    switch (member) {
    case TClassMember::BeforeCreateAttributes: return Head(out, className, "procedure ", "BeforeCreateAttributes;");
    case TClassMember::BeforeDispose: return Head(out, className, "procedure ", "BeforeDispose;");
    case TClassMember::AfterAssign: return Head(out, className, "procedure ", "AfterAssign;");
    case TClassMember::AfterCreateAttributes: return Head(out, className, "procedure ", "AfterCreateAttributes;");
    case TClassMember::CheckValues:
        return Head(out, className, "procedure ", "CheckValues( ErrorList : TStringList );");
    case TClassMember::BeforeContentChange:
        return Head(out, className, "procedure ", "BeforeContentChange( Container: TPermaContainer;",
                    "  ChangeType: TPermaContentChangeType; Index: Integer; AObject: TPermaObject);");
    case TClassMember::AfterContentChange:
        return Head(out, className, "procedure ", "AfterContentChange(Container: TPermaContainer;",
                    "  ChangeType: TPermaContentChangeType; Index: Integer; AObject: TPermaObject);");
    case TClassMember::ReferenceToMasterCount:
        return Head(out, className, "function ", "ReferenceToMasterCount : integer;");
    case TClassMember::GetReferenceToMaster:
        return Head(out, className, "procedure ", "GetReferenceToMaster(Index: integer;",
                    "  out MasterReference : TVtPermaReference; out MasterContainerName : string);");
    case TClassMember::DetailReferencesCount:
        return Head(out, className, "class function ", "DetailReferencesCount: integer;");
    case TClassMember::ContainerCount: return Head(out, className, "class function ", "ContainerCount: integer;");
    case TClassMember::GetDetailReference:
        return Head(out, className, "procedure ", "GetDetailReference(Index: integer;",
                    "  out References: TVtPermaReferences; out MasterAttribName: string);");
    case TClassMember::GetDetailContainer:
        return Head(out, className, "function ", "GetDetailContainer(Index: integer) : TPermaContainer;");
    case TClassMember::GetClassDescription:
        return Head(out, className, "class function ", "GetClassDescription : string;");
    case TClassMember::GetPropHelpContext:
        return Head(out, className, "class function ", "GetPropHelpContext(const PropertyName : string) : integer;");
    case TClassMember::GetDisplayLabel:
        return Head(out, className, "class function ", "GetDisplayLabel(const PropertyName: string): string;");
    case TClassMember::GetEditCaption:
        return Head(out, className, "class function ", "GetEditCaption(const PropertyName: string): string;");
    case TClassMember::GetColumnTitle:
        return Head(out, className, "class function ", "GetColumnTitle(const PropertyName: string): string;");
    case TClassMember::GetIDSize: return Head(out, className, "class function ", "GetIDSize : integer;");
    case TClassMember::isDictionarySystemClass:
        return Head(out, className, "class function ", "isDictionarySystemClass : boolean;");
    case TClassMember::GetAttribute:
        return Head(out, className, "function ", "GetAttribute(const PropertyName : string) : TPermaAttribute;");
    case TClassMember::HasMultiLanguageAttributes:
        return Head(out, className, "class function ", "HasMultiLanguageAttributes : boolean;");
    case TClassMember::HasDescriptionLocalized:
        return Head(out, className, "class function ", "HasDescriptionLocalized : boolean;");
    }
}

// Any member other than the two named here, including those that are not captions at all, maps to
// GetDisplayLabel.
QLatin1StringView CaptionMemberName(TClassMember member)
{
    switch (member) {
    case TClassMember::GetEditCaption: return "GetEditCaption"_l1;
    case TClassMember::GetColumnTitle: return "GetColumnTitle"_l1;
    default: return "GetDisplayLabel"_l1;
    }
}

// Falls back to dpDisplayLabel in the same way as CaptionMemberName, so the two stay paired for
// each caption member.
TDescPropertyType CaptionType(TClassMember member)
{
    switch (member) {
    case TClassMember::GetEditCaption: return dpEditCaption;
    case TClassMember::GetColumnTitle: return dpColumnTitle;
    default: return dpDisplayLabel;
    }
}

// The end of an attribute's resource identifier of the kind, with room to be read 16 bytes at a
// time.
TNameBytes CaptionSuffix(TDescPropertyType type)
{
    // Both suffixes share one array. "_EDIT" is its first five bytes and "_TITLE" the six after
    // them. The array is 32 bytes long, so a 16-byte read from either start stays inside it.
    static constexpr char suffixes[32] = "_EDIT_TITLE";
    switch (type) {
    case dpEditCaption: return {suffixes, 5};
    case dpColumnTitle: return {suffixes + 5, 6};
    // A display label gets an empty suffix, so its identifier is the resource identifier alone.
    default: return {suffixes, 0};
    }
}

// The attribute is stored as "ID": the first such written attribute gives GetIDSize its size.
bool IsStoredAsId(const TVtPOAttribute& attribute)
{
    const QString& storage = attribute.StorageName();
    // The comparison is exact and case-sensitive, so "Id" or "ID " does not match.
    return storage.size() == 2 && storage[0] == u'I' && storage[1] == u'D';
}

// The display size GetIDSize returns for the attribute stored as "ID"; 0 when the member is not
// generated.
int IdSize(const TVtPOAttribute& attribute)
{
    // Both a size of 32 and any size of 0 or below give 0, and with an idSize of 0 Generates
    // leaves GetIDSize out.
    const int displaySize = attribute.AttributeDisplaySize();
    // Only an explicit size overrides: 0 (no size given) would switch the class to generated ids.
    return displaySize <= 0 || displaySize == 32 ? 0 : displaySize;
}

// The kinds of attribute.
constexpr int kTypes = int(atEnum) + 1;

// Copies the ASCII text at `p`, which it moves past it; returns the bytes copied.
TNameBytes CopyBytes(char*& p, QLatin1StringView ascii)
{
    // An empty text copies nothing and returns a zero-size view at `p`, which is left where it
    // was.
    if (!ascii.isEmpty())
        std::memcpy(p, ascii.data(), size_t(ascii.size()));
    const TNameBytes copied{p, ascii.size()};
    p += ascii.size();
    return copied;
}

// The base value type and the type name of each kind, as bytes with room to be read 16 at a time.
struct TTypeBytes {
    // The texts are packed back to back in kind order: value type, then type name, for kind 0, 1
    // and so on. Each view points into `bytes`, so the object must outlive the views.
    TTypeBytes()
    {
        char* p = bytes;
        for (int type = 0; type < kTypes; ++type) {
            valueTypes[type] = CopyBytes(p, BaseValueType(TPOAttributeType(type)));
            typeNames[type] = CopyBytes(p, POAttributeTypeLatin1(TPOAttributeType(type)));
        }
    }

    // Allots 20 bytes per kind for both texts together. The extra 16 let a 16-byte read that
    // starts at the last text stay in bounds. The array is zero-filled, so the bytes past the
    // texts read as zeros.
    char bytes[kTypes * 20 + 16] = {};
    TNameBytes valueTypes[kTypes];
    TNameBytes typeNames[kTypes];
};

// Built on the first call and shared afterwards, because the texts do not depend on any class.
// Fill takes views into it for attributes of known kinds.
const TTypeBytes& TypeBytes()
{
    static const TTypeBytes bytes;
    return bytes;
}

// Writes the ASCII name in upper case at `out`, 16 bytes at a time (over room that bytes written
// later cover); returns the end of the name.
char* WriteUpper(char* out, TNameBytes name)
{
#if defined(__SSE2__) && defined(__x86_64__)
    // Works in whole 16-byte blocks, so it reads up to 15 bytes past the name and writes as many
    // past `out + name.size`. Both buffers need that slack.
    for (qsizetype at = 0; at < name.size; at += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name.data + at));
        // The signed compares leave bytes of 0x80 and above untouched, because they count as
        // negative and are never inside 'a'..'z'. Only lower-case ASCII letters lose 32.
        const __m128i lower =
            _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('z' + 1)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at),
                         _mm_sub_epi8(v, _mm_and_si128(lower, _mm_set1_epi8('a' - 'A'))));
    }
#else
    // The unsigned wrap folds both bounds into one test. For 'q', 'q' - 'a' is 16, below 26, so it
    // becomes 'Q'. For 'A', the difference -32 wraps to 224 and the byte is kept.
    for (qsizetype at = 0; at < name.size; ++at)
        out[at] = char(name.data[at] - (static_cast<unsigned char>(name.data[at] - 'a') < 26 ? 'a' - 'A' : 0));
#endif
    // Only the name's own length counts, so the next text written at the returned pointer
    // overwrites any extra bytes the block loop stored.
    return out + name.size;
}

// The body lines of a member, each ended by CR LF.
void Body(TLineWriter& out, const TVtPOClass& poClass, const TClassFacts& facts, TClassMember member)
{
    // The attribute list is read only for the master and reference writers. Every other case works
    // from the precomputed facts.
    const TVtPOAttributes& list = *poClass.AttributeList();
    switch (member) {
    case TClassMember::BeforeCreateAttributes:
        // Unlike every other member, here the generated lines come before the inherited call.
        WriteCreationLines(out, facts);
        out << "  inherited;\r\n";
        return;
    case TClassMember::BeforeDispose:
    case TClassMember::AfterAssign:
        out << "  inherited;\r\n";
        WriteMasterAttributes(out, list, member == TClassMember::BeforeDispose ? coDispose : coAssign);
        return;
    case TClassMember::AfterCreateAttributes:
        out << "  inherited;\r\n";
        WriteSettingsLines(out, facts);
        return;
    case TClassMember::CheckValues:
        out << "  inherited;\r\n";
        WriteValidationLines(out, facts);
        return;
    case TClassMember::BeforeContentChange:
    case TClassMember::AfterContentChange: {
        // Removal is handled before the change and addition after it. Each wraps the
        // master-attribute lines for that operation in one begin/end block.
        const bool before = member == TClassMember::BeforeContentChange;
        out << "  inherited;\r\n"
            << (before ? "  if ChangeType = ctRemove then\r\n" : "  if ChangeType = ctAdd then\r\n") << "  begin\r\n";
        WriteMasterAttributes(out, list, before ? coRemove : coAdd);
        out << "  end;\r\n";
        return;
    }
    // The counts come from Fill, and GetReferenceToMaster's case arms are written from the same
    // list, so the two are meant to agree.
    case TClassMember::ReferenceToMasterCount: out << "  Result := " << facts.referenceContainers << ";\r\n"; return;
    case TClassMember::GetReferenceToMaster:
        out << "  case Index of\r\n";
        WriteReferencesToMaster(out, list);
        // An index with no arm yields a nil reference and an empty container name instead of
        // leaving the out parameters unset.
        out << "  else begin MasterReference := nil; MasterContainerName := ''; end;\r\n  end;\r\n";
        return;
    case TClassMember::DetailReferencesCount: out << "  Result := " << facts.details << "\r\n"; return;
    case TClassMember::ContainerCount: out << "  Result := " << facts.containers << ";\r\n"; return;
    case TClassMember::GetDetailReference:
        out << "  case Index of\r\n";
        WriteDetailReferences(out, list);
        out << "  else References := nil\r\n  end;\r\n";
        return;
    // Numbers only the attributes with a container, the same test Fill uses to count `containers`.
    // The arms therefore run from 0 to ContainerCount - 1.
    case TClassMember::GetDetailContainer: {
        out << "  case Index of\r\n";
        // The written attributes that name a container, numbered from 0.
        int number = 0;
        // Each line: its literals, a number and the name, and 16 to spare.
        TRoom room(out, facts.written * 64 + facts.nameBytes);
        for (const TWrittenAttribute& each : facts.writtenAttributes)
            if (!each.attribute->AttributeContainer().isEmpty())
                Emit(room, "    ", TDecimal(number++), " : Result := _", each.name, ";\r\n");
        Emit(room, "  else Result := nil\r\n  end;\r\n");
        return;
    }
    case TClassMember::GetClassDescription:
        out << "  Result := ";
        WriteClassDescriptionText(out, poClass);
        out << ";\r\n";
        return;
    case TClassMember::GetPropHelpContext: {
        // This first Result line has no terminator. Each attribute appends an "else if" branch,
        // and the final ";" closes the whole if chain. With class help context 7 and one attribute
        // Name with context 12, the output ends "Result := 7", "else if SameText(PropertyName,
        // 'Name') then", "Result := 12;".
        out << "  Result := inherited GetPropHelpContext(PropertyName);\r\n  if PropertyName = '' then \r\n"
            << "    Result := " << poClass.HelpContext();
        // Each line: its literals, the name and a number, and 16 to spare.
        TRoom room(out, facts.written * 128 + facts.nameBytes);
        for (const TWrittenAttribute& each : facts.writtenAttributes)
            if (const int context = each.attribute->AttributeHelpContext(); context != 0)
                Emit(room, "\r\n  else if SameText(PropertyName, '", each.name,
                     "') then\r\n    Result := ", TDecimal(context));
        Emit(room, ";\r\n");
        return;
    }
    case TClassMember::GetDisplayLabel:
    case TClassMember::GetEditCaption:
    case TClassMember::GetColumnTitle: {
        const TDescPropertyType type = CaptionType(member);
        // The inherited call uses the member's own name, so each caption member defers to its base
        // counterpart first.
        out << "  Result := inherited " << CaptionMemberName(member) << "(PropertyName);\r\n";
        // Each line: its literals, the name, its resource identifier (the class name, the name and
        // a suffix), and 16 to spare.
        const qsizetype bytes = facts.written * (128 + facts.className.size) + 2 * facts.nameBytes;
        TRoom room(out, bytes);
        bool first = true;
        for (const TWrittenAttribute& each : facts.writtenAttributes) {
            const TVtPOAttribute& attribute = *each.attribute;
            // Skipped attributes leave `first` unchanged, so the first attribute actually written
            // opens with "if" rather than "else if".
            if (!attribute.isDescAvailable(type))
                continue;
            // A resource identifier is written as bytes. For class TOrder and attribute Date, the
            // stem is ORDER, so the edit caption becomes ORDER_DATE_EDIT and the display label
            // ORDER_DATE.
            if (!each.resourceId.isEmpty()) {
                // The resource identifier, its parts made once.
                if (first)
                    Emit(room, "  if SameText(PropertyName, '", each.name, "') then\r\n    Result := ", each.resourceId,
                         CaptionSuffix(type));
                else
                    Emit(room, "\r\n  else if SameText(PropertyName, '", each.name,
                         "') then\r\n    Result := ", each.resourceId, CaptionSuffix(type));
            } else {
                // The caption text has no bound in the reserved room, so it is written through
                // room.Writer(). Resume is called before room is used again.
                TLineWriter& writer = room.Writer();
                if (first)
                    Emit(writer, "  if SameText(PropertyName, '", each.name, "') then\r\n    Result := ");
                else
                    Emit(writer, "\r\n  else if SameText(PropertyName, '", each.name, "') then\r\n    Result := ");
                WriteAttributeCaptionText(writer, attribute, type, facts.masterClass);
                room.Resume();
            }
            first = false;
        }
        Emit(room, ";\r\n");
        return;
    }
    // Only reached when idSize is above 0, which Generates checks.
    case TClassMember::GetIDSize: out << "  Result := " << facts.idSize << ";\r\n"; return;
    case TClassMember::isDictionarySystemClass:
    case TClassMember::HasMultiLanguageAttributes:
    // The three flags are only ever generated as True; Generates decides whether they appear at
    // all.
    case TClassMember::HasDescriptionLocalized: out << "  Result := True;\r\n"; return;
    case TClassMember::GetAttribute: {
        out << "  Result := inherited GetAttribute(PropertyName);\r\n";
        // Each line: its literals, the name twice, and 16 to spare.
        TRoom room(out, facts.written * 96 + 2 * facts.nameBytes);
        bool first = true;
        for (const TWrittenAttribute& each : facts.writtenAttributes) {
            // Inherited attributes are left to the base class's GetAttribute, which the first line
            // already calls.
            if (each.attribute->AttributeInherited())
                continue;
            if (first)
                Emit(room, "  if SameText(PropertyName, '", each.name, "') then\r\n    Result := _", each.name);
            else
                Emit(room, "\r\n else if SameText(PropertyName, '", each.name, "') then\r\n    Result := _", each.name);
            first = false;
        }
        Emit(room, ";\r\n");
        return;
    }
    }
}

}  // namespace

char* TClassFacts::Grow(qsizetype bytes)
{
    // The old buffer is kept rather than freed, because views taken from it during the current
    // Fill still point into it. Fill clears these retired buffers only when it starts again.
    retired_.push_back(std::move(bytes_));
    // Grows at least twofold, and always by at least 4096 beyond the request. For example, size
    // 1000 and a request of 500 give max(2000, 4596) = 4596.
    size_ = std::max(2 * size_, bytes + 4096);
    // Zero-filled, so any 16-byte read past the written texts sees zeros rather than uninitialised
    // bytes.
    bytes_.reset(new char[size_]());
    return bytes_.get();
}

void TClassFacts::Fill(const TVtPOClass& poClass, bool resourceIds)
{
    // Fill starts over each time. Views from a previous Fill point into buffers that the
    // retired_.clear() below frees.
    masterClass = nullptr;
    containerAttributes.clear();
    retired_.clear();
    const TVtPOAttributes& list = *poClass.AttributeList();
    const QString& name = poClass.POClassName();
    // One byte per character, as the line writer encodes them, each text with room to be read (and
    // the upper-case names written) 16 bytes at a time.
    char* p = Room(bytes_.get(), 2 * name.size() + 32);
    bool ascii = true;
    // Every text takes one byte per character. NarrowAscii writes ASCII bytes and reports whether
    // the text was all ASCII. If not, WriteAnsiBytes writes the same span in the ANSI encoding.
    // `ascii` holds the result for the last text put.
    const auto put = [&p, &ascii ](const QString& text) __attribute__((always_inline))
    {
        ascii = NarrowAscii(p, text);
        if (!ascii)
            WriteAnsiBytes(p, text);
        const TNameBytes written{p, text.size()};
        p += text.size();
        return written;
    };
    className = put(name);
    const TVtUnitMaker* maker = poClass.Maker();
    // Of a master's class: the resource identifiers' beginning, the class name without its first
    // character in upper case, when ASCII.
    TNameBytes stem;
    // Resource identifiers are made only for the master's class and only when asked for. Any other
    // path clears `resourceIds`, so no attribute gets one.
    if (maker && maker->isMasterClass()) {
        masterClass = &poClass;
        // The first character is dropped before upper-casing. "TOrder" gives the stem "ORDER".
        const QStringView rest = QStringView(name).mid(1);
        if (resourceIds && IsAsciiText(rest)) {
            stem = {p, rest.size()};
            for (const QChar c : rest) {
                const auto a = static_cast<char>(c.unicode());
                *p++ = a >= 'a' && a <= 'z' ? char(a - 'a' + 'A') : a;
            }
            resourceIds = true;
        } else {
            resourceIds = false;
        }
    } else {
        resourceIds = false;
    }
    const TTypeBytes& known = TypeBytes();
    // An entry for every attribute, each overwritten in place (none cleared first), then cut to
    // those written. The counts are kept in locals, which the bytes written through `p` cannot
    // alias, and stored once.
    writtenAttributes.resize(size_t(list.Count()));
    qsizetype nameTotal = 0, typeNameTotal = 0;
    const TVtPOAttribute* idAttribute = nullptr;
    int count = 0, detailCount = 0, containerCount = 0, referenceContainerCount = 0, ownCount = 0, ownDetailCount = 0,
        validatedCount = 0;
    for (int i = 0; i < list.Count(); ++i) {
        const TVtPOAttribute& attribute = *list.Items(i);
        const QString& attributeName = attribute.AttributeName();
        // Attributes without a name get no entry, and `count` is not advanced for them.
        if (attributeName.isEmpty())  // not written, as IsWritten tells
            continue;
        TWrittenAttribute& each = writtenAttributes[size_t(count++)];
        each.attribute = &attribute;
        each.position = i;
        const QString& reference = attribute.ReferenceClass();
        // The name, its resource identifier, the reference class and a type's bytes, each read
        // 16 bytes at a time.
        p = Room(p, 2 * attributeName.size() + stem.size + reference.size() + 128);
        each.name = put(attributeName);
        nameTotal += each.name.size;
        // `ascii` here is the result of putting this attribute's name, because the upper-casing in
        // WriteUpper is right only for ASCII bytes.
        if (resourceIds && ascii) {
            char* id = p;
            // The identifier is stem, underscore, then the upper-case name. Bytes WriteUpper
            // stores past its end are overwritten by the reference class next.
            p = WriteUpper(emitted::Copy(emitted::Copy(p, stem), '_'), each.name);
            each.resourceId = {id, p - id};
        } else {
            each.resourceId = {};
        }
        // An empty reference is a zero-size view at `p`, so isEmpty on it tells that the attribute
        // has no reference class.
        each.reference = reference.isEmpty() ? TNameBytes{p, 0} : put(reference);
        const TPOAttributeType type = attribute.AttributeType();
        // Known kinds share the precomputed table. A kind outside it has its texts copied into
        // this class's own buffer.
        if (type >= 0 && type < kTypes) {
            // A reference class, when there is one, replaces the base value type as the
            // attribute's value type.
            each.valueType = each.reference.isEmpty() ? known.valueTypes[type] : each.reference;
            each.typeName = known.typeNames[type];
        } else {
            each.valueType = each.reference.isEmpty() ? CopyBytes(p, BaseValueType(type)) : each.reference;
            each.typeName = CopyBytes(p, POAttributeTypeLatin1(type));
        }
        typeNameTotal += each.typeName.size;
        if (attribute.isContainer())
            containerAttributes.push_back(&each);
        // Only the first attribute stored as "ID" counts; later ones are ignored.
        if (!idAttribute && IsStoredAsId(attribute))
            idAttribute = &attribute;
        const bool own = !attribute.AttributeInherited();
        const bool detail = !attribute.AttributeMasterAttr().isEmpty();
        // The bools add 0 or 1, so each counter tallies the attributes that meet its test.
        detailCount += detail;
        containerCount += !attribute.AttributeContainer().isEmpty();
        referenceContainerCount += !attribute.ReferenceContainer().isEmpty();
        ownCount += own;
        ownDetailCount += own && detail;
        // Only own attributes that are not translations are validated, and this count decides
        // whether CheckValues is generated.
        validatedCount += own && !attribute.isTranslation();
    }
    written = count;
    nameBytes = nameTotal;
    typeNameBytes = typeNameTotal;
    details = detailCount;
    containers = containerCount;
    referenceContainers = referenceContainerCount;
    ownAttributes = ownCount;
    ownDetails = ownDetailCount;
    validated = validatedCount;
    writtenAttributes.resize(size_t(written));
    // With no attribute stored as "ID", idSize is 0 and GetIDSize is not generated.
    idSize = idAttribute ? IdSize(*idAttribute) : 0;
}

bool TClassFacts::Generates(const TVtPOClass& poClass, TClassMember member) const
{
    switch (member) {
    case TClassMember::BeforeCreateAttributes:
    // Both members only deal with own attributes, so inherited ones alone are not enough to
    // generate them.
    case TClassMember::GetAttribute: return ownAttributes > 0;
    case TClassMember::BeforeDispose:
    case TClassMember::AfterAssign:
    case TClassMember::BeforeContentChange:
    case TClassMember::AfterContentChange: return details > 0 && ownDetails > 0;
    case TClassMember::AfterCreateAttributes:
    case TClassMember::GetClassDescription:
    case TClassMember::GetPropHelpContext:
    case TClassMember::GetDisplayLabel:
    case TClassMember::GetEditCaption:
    // These six members are always generated, whatever the attributes.
    case TClassMember::GetColumnTitle: return true;
    case TClassMember::CheckValues: return validated > 0;
    case TClassMember::ReferenceToMasterCount:
    case TClassMember::GetReferenceToMaster: return referenceContainers > 0;
    case TClassMember::DetailReferencesCount:
    case TClassMember::GetDetailReference: return details > 0;
    case TClassMember::ContainerCount:
    case TClassMember::GetDetailContainer: return containers > 0;
    case TClassMember::GetIDSize: return idSize > 0;
    case TClassMember::isDictionarySystemClass: return poClass.isSystemClass();
    case TClassMember::HasMultiLanguageAttributes: return poClass.HasMultiLangAttr();
    case TClassMember::HasDescriptionLocalized: return poClass.HasDescriptionLocalized();
    }
    // Reached only for a value outside the enumeration.
    return false;
}

bool WriteClassMember(TLineWriter& out, const TVtPOClass& poClass, const TClassFacts& facts, TClassMember member,
                      bool isBody)
{
    // A member that is not generated writes nothing in either form, and the false result tells the
    // caller so.
    if (!facts.Generates(poClass, member))
        return false;
    if (!isBody) {
        WriteHead(out, member, nullptr);
        return true;
    }
    // The implementation's head, body and closing "end;" are written in that order. No CR LF
    // follows "end;".
    WriteHead(out, member, &facts.className);
    Body(out, poClass, facts, member);
    out << "end;";
    return true;
}

QString ClassMemberText(const TVtPOClass& poClass, TClassMember member, bool isBody)
{
    TLineWriter out;
    // The facts are built for this call only, so producing members one at a time rebuilds them
    // each time.
    WriteClassMember(out, poClass, TClassFacts(poClass), member, isBody);
    // The writer holds one byte per character, ANSI-encoded where a text was not ASCII, so the
    // result is decoded back from ANSI.
    return DecodeText(out.Take(), TEncoding::ANSI);
}

}  // namespace corvix::unitmaker
