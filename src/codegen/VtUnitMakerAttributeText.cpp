// The texts of one attribute: accessors, container operations, field, property and the lines
// it adds to the class members. Each is written straight into its output, bytes of a unit or a
// QString for the callers that ask for one text.

#include "VtUnitMaker.h"
#include "VtUnitMakerText.h"

#include "PermaPrefixes.h"
#include "TextCodecs.h"

namespace corvix {

using namespace corvix::vtunitmaker_enums;

using namespace unitmaker;

namespace {

// The names the generated code uses for the languages, read with the TAppLanguage value as index,
// so their order follows that enum's.
const char* const LanguageEnumNames[] = {"mlItalian", "mlEnglish", "mlGerman", "mlSpanish", "mlFrench", "mlPortuguese"};

QLatin1StringView LanguageEnumName(TAppLanguage language)
{
    // Wraps the array's characters without copying; the names are plain ASCII, so the Latin-1 view
    // spells them as written.
    return QLatin1StringView(LanguageEnumNames[language]);
}

// These are the types BaseValueType maps to "string": their setters take "const Value: string",
// and every other non-container type takes a plain value parameter.
bool IsConstParameter(TPOAttributeType type)
{
    return type == atString || type == atBlob || type == atMemo || type == atGraphic;
}

bool IsDetailDescription(const TVtPOAttribute& attribute)
{
    // The size test rejects most names before the case-insensitive compare, so "detaildescription"
    // and "DETAILDESCRIPTION" both match; such an attribute's getter overrides and falls back to
    // Id when empty.
    const QString& name = attribute.AttributeName();
    return name.size() == 17 && name.compare(QLatin1StringView("DetailDescription"), Qt::CaseInsensitive) == 0;
}

// An inherited attribute keeps its base class's accessors unless it is localized, where getter and
// setter are overridden to add the language switch; every own attribute gets them.
bool HasGetter(const TVtPOAttribute& attribute)
{
    return !attribute.AttributeInherited() || attribute.isLocalized();
}

// A member's head up to its name: the keyword, "Class." in its implementation (`className`
// set), the verb and the attribute's name.
template <class Out, std::size_t K, std::size_t V>
void Head(Out& out, const char (&keyword)[K], const QString* className, const char (&verb)[V], const QString& name)
{
    // Without a class name the head is a declaration's, "function GetTitle"; with className
    // "TOrder" it is an implementation's, "function TOrder.GetTitle".
    if (className)
        out.Put(keyword, *className, '.', verb, name);
    else
        out.Put(keyword, verb, name);
}

// The lines between the head of an implementation and its end.
template <class Out>
void GetterBody(Out& out, const TVtPOAttribute& attribute)
{
    const QString& n = attribute.AttributeName();
    const QString& r = attribute.ReferenceClass();
    // A container's getter returns the item at Index cast to the reference class; it and a lookup
    // return before the detail-description fallback at the end.
    if (attribute.isContainer()) {
        out.Put("  Result := _", n, "[Index] as ", r, ";\r\n");
        return;
    }
    if (attribute.isLookup()) {
        out.Put("  Result := _", n, ".Value as ", r, ";\r\n");
        return;
    }
    // Outside the database language the value comes from the published string property named by
    // the language's ID, "_" and the name; in the database language it is the base value.
    if (attribute.isLocalized()) {
        // The base value: the inherited getter for an inherited attribute, else the field's Value
        // (the field being AttributeFieldPrefix plus the name).
        const auto x = [&] {
            if (attribute.AttributeInherited())
                out << "inherited Get" << n;
            else
                out << AttributeFieldPrefix << n << ".Value";
        };
        out << "  if POAppLanguage <> PODbLanguage then\r\n  begin\r\n"
            << "    Result := GetStrProp(self, AAppLanguageID[POAppLanguage]+'_" << n << "');\r\n";
        // With a default translation an empty translation shows the base value in brackets, so
        // "Rome" reads "[Rome]"; an empty base gives "[]", which is turned back into ''.
        if (attribute.AttributeDefaultTrx()) {
            out << "    if Result = '' then Result := Format('[%s]',[";
            x();
            out << "]);\r\n    if Result = '[]' then Result := '';\r\n";
        }
        out << "  end\r\n  else begin\r\n    Result := ";
        x();
        out << ";\r\n  end;\r\n";
    } else {
        out.Put("  Result := _", n, ".Value;\r\n");
    }
    // Reached after a plain or localized body only, so an empty detail description reads as the
    // object's Id.
    if (IsDetailDescription(attribute))
        out << "  if Result = '' then\r\n    Result := Id;\r\n";
}

template <class Out>
void SetterBody(Out& out, const TVtPOAttribute& attribute)
{
    const QString& n = attribute.AttributeName();
    // A container's setter stores Value at Index and nothing else.
    if (attribute.isContainer()) {
        out.Put("  _", n, "[Index] := Value;\r\n");
        return;
    }
    // In the database language the value goes to the base (inherited setter or field); otherwise
    // an empty required base is filled with the bracketed value, "[Rome]" for "Rome". The first
    // two branches have no ';' before "else", so they form one if statement and SetStrProp always
    // runs, storing the value under the current language too.
    if (attribute.isLocalized()) {
        const bool inherited = attribute.AttributeInherited();
        out << "  if (POAppLanguage = PODbLanguage) then\r\n";
        if (inherited)
            out << "    inherited\r\n";
        else
            out << "    _" << n << ".Value := Value\r\n";
        out << "  else if _" << n << ".Required and (_" << n << ".Value = '') then\r\n";
        if (inherited)
            out << "    inherited Set" << n << "(Format('[%s]',[Value]));\r\n";
        else
            out << "    _" << n << ".Value := Format('[%s]',[Value]);\r\n";
        out << "  SetStrProp(self, AAppLanguageID[POAppLanguage]+'_" << n << "', Value);\r\n";
        return;
    }
    out.Put("  _", n, ".Value := Value;\r\n");
    // A translation mirrors its value into the attribute named by its name without the first four
    // characters ("abcdTitle" gives "Title"), only while the database language is the
    // translation's and the two values differ.
    if (attribute.isTranslation()) {
        const QStringView m = QStringView(n).mid(4);
        out << "  if (PODbLanguage = " << LanguageEnumName(attribute.AttributeTrxLang()) << ") and (_" << m
            << ".Value <> Value) then\r\n"
            << "    _" << m << ".Value := Value;\r\n";
    }
}

// The container operation's head; its body line; whether the declaration is virtual.
template <class Out>
bool ContainerOperation(Out& out, const TVtPOAttribute& attribute, TAttributeMethod method, const QString* className)
{
    // className doubles as the body switch: null writes the declaration ending " virtual;" (none
    // for IndexOf), set writes the head, "begin", the body and "end;".
    const bool isBody = className != nullptr;
    const QString& n = attribute.AttributeName();
    const QString& r = attribute.ReferenceClass();
    bool virtualDirective = true;
    switch (method) {
    case amAddMethod:
        Head(out, "function ", className, "Add", n);
        out.Put('(', n, ": ", r, "): Integer;");
        if (isBody)
            out.Put("\r\nbegin\r\n  Result := _", n, ".Add(", n, ");\r\n");
        break;
    case amClearMethod:
        Head(out, "procedure ", className, "Clear", n);
        out << ';';
        if (isBody)
            out.Put("\r\nbegin\r\n  _", n, ".Clear;\r\n");
        break;
    case amDeleteMethod:
        Head(out, "procedure ", className, "Delete", n);
        out << "(Index: Integer);";
        if (isBody)
            out.Put("\r\nbegin\r\n  _", n, ".Delete(Index);\r\n");
        break;
    case amIndexOfMethod:
        Head(out, "function ", className, "IndexOf", n);
        out.Put('(', n, ": ", r, "): Integer;");
        if (isBody)
            out.Put("\r\nbegin\r\n  Result := _", n, ".IndexOf(", n, ");\r\n");
        virtualDirective = false;
        break;
    case amInsertMethod:
        Head(out, "procedure ", className, "Insert", n);
        out.Put("(Index: Integer; ", n, ": ", r, ");");
        if (isBody)
            out.Put("\r\nbegin\r\n  _", n, ".Insert(Index, ", n, ");\r\n");
        break;
    case amRemoveMethod:
        Head(out, "function ", className, "Remove", n);
        out.Put("(Value : ", r, "): Integer;");
        if (isBody)
            out.Put("\r\nbegin\r\n  Result := _", n, ".Remove(Value);\r\n");
        break;
    // Read, count and write methods are no container operations: nothing is written and the caller
    // gets false.
    default: return false;
    }
    if (isBody)
        out << "end;";
    else if (virtualDirective)
        out << " virtual;";
    return true;
}

// What follows an accessor's head: "begin", its body and "end;" in an implementation, else the
// declaration's directive.
template <class Out, class Body>
void AccessorTail(Out& out, bool isBody, Body body, const char* directive)
{
    // A declaration ends with the directive right after the head's ';'; an implementation puts the
    // body between "begin" and "end;", each on its own line.
    if (isBody) {
        out << "\r\nbegin\r\n";
        body();
        out << "end;";
    } else {
        out << directive;
    }
}

// The case branches of the attributes that have one, numbered from 0 (inherited ones too).
template <class Out, class Branch>
void CaseBranches(Out& out, const TVtPOAttributes& list, Branch branch)
{
    // Each branch is called twice, first with no output only to ask whether the attribute has one,
    // then with the output to write it, so the numbers run 0, 1, 2 without gaps over the
    // attributes that have a branch.
    int number = 0;
    for (int i = 0; i < list.Count(); ++i) {
        const TVtPOAttribute& attribute = *list.Items(i);
        if (!IsWritten(attribute) || !branch(attribute, nullptr))
            continue;
        out << "    " << number++ << " : ";
        branch(attribute, &out);
        out << "\r\n";
    }
}

// Collects what `write` puts into a text writer and hands back the finished string.
template <class Write>
QString Text(Write write)
{
    TStringOut out;
    write(out);
    return out.Take();
}

// A whole number within an int (no -0): its digits are those WriteLimit gives it.
bool IsWholeInt(double value)
{
    // The bound keeps int(value) defined; then 12.0 passes, 12.5 fails because int gives 12, -0.0
    // fails on its sign bit and 3e9 fails the bound.
    return std::fabs(value) < 2147483648.0 && double(int(value)) == value && (value != 0 || !std::signbit(value));
}

// A limit as WriteLimit writes it, into the room.
void WriteLimit(TRoom& room, double value)
{
    // A whole number goes straight into the room as decimal bytes; anything else is written
    // through the room's own writer by the other overload, and the room is resumed before it takes
    // bytes again.
    if (IsWholeInt(value)) {
        Emit(room, TDecimal(int(value)));
    } else {
        WriteLimit(room.Writer(), value);
        room.Resume();
    }
}

// The settings lines of an attribute, its name given as the output takes it (the text, or its
// bytes written into room for a unit).
template <class Out, class Name>
void WriteSettings(Out& out, const TVtPOAttribute& attribute, const Name& n, int position)
{
    // The form is chosen at compile time from the name's type: a TNameBytes name sends raw bytes
    // into a room through Emit, any other name goes through the writer's Put and operator<<.
    constexpr bool bytes = std::is_same_v<Name, TNameBytes>;
    const auto put = [&out](const auto&... pieces) {
        if constexpr (bytes)
            Emit(out, pieces...);
        else
            out.Put(pieces...);
    };
    const bool isId = IsIdAttribute(attribute);
    // The ID attribute gets no Position, DisplaySize or Visible line.
    if (!isId) {
        if constexpr (bytes) {
            Emit(out, "  _", n, ".Position := ", TDecimal(position), ";\r\n");
        } else {
            put("  _", n, ".Position := ");
            out << position << ";\r\n";
        }
    }
    // Required is set only for an own attribute; an inherited one keeps what its base class sets.
    if (!attribute.AttributeInherited() && attribute.AttributeRequired())
        put("  _", n, ".Required := True;\r\n");
    // The limits go out as a pair, only when either is nonzero: min 0 and max 100 give "MinValue
    // := 0" and "MaxValue := 100".
    if (const double min = attribute.AttributeMinValue(), max = attribute.AttributeMaxValue(); min != 0 || max != 0) {
        put("  _", n, ".MinValue := ");
        WriteLimit(out, min);
        put(";\r\n  _", n, ".MaxValue := ");
        WriteLimit(out, max);
        put(";\r\n");
    }
    // Only the types HasDisplaySize accepts get this line, and only for a nonzero size.
    if (!isId && attribute.AttributeDisplaySize() != 0 && HasDisplaySize(attribute.AttributeType())) {
        if constexpr (bytes) {
            Emit(out, "  _", n, ".DisplaySize := ", TDecimal(attribute.AttributeDisplaySize()), ";\r\n");
        } else {
            put("  _", n, ".DisplaySize := ");
            out << attribute.AttributeDisplaySize() << ";\r\n";
        }
    }
    if (!isId && attribute.AttributeHidden())
        put("  _", n, ".Visible := False;\r\n");
    if (attribute.AttributeCharCase() == ccUpperCase)
        put("  _", n, ".CharCase := ccUpperCase;\r\n");
    else if (attribute.AttributeCharCase() == ccLowerCase)
        put("  _", n, ".CharCase := ccLowerCase;\r\n");
    if (attribute.isLocalized())
        put("  _", n, ".IsMultiLanguage := True;\r\n");
    // The master name drops the first four characters; both forms give an empty name for four or
    // fewer, the byte form by pointing at the name's end.
    if (attribute.isTranslation()) {
        const auto m = [&] {
            if constexpr (bytes)
                return n.size > 4 ? TNameBytes{n.data + 4, n.size - 4} : TNameBytes{n.data + n.size, 0};
            else
                return QStringView(n).mid(4);
        }();
        // Links both ways: the translation names its owner, and the owner's slot for the
        // translation's language names the translation.
        put("  _", n, ".IsTranslation := True;\r\n  _", n, ".OwnerMultiLangAttr := _", m, ";\r\n  _", m,
            ".MultiLangTrxAttributes[", LanguageEnumName(attribute.AttributeTrxLang()), "] := _", n, ";\r\n");
    }
}

// The reference class is one of the framework's bases, which take no child prefix.
bool IsFrameworkBase(const QString& reference)
{
    // The size test skips names that cannot match; letter case is ignored, so "tvtpermaobject"
    // counts as a base.
    return (reference.size() == 14 &&
            reference.compare(QLatin1StringView("TVtPermaObject"), Qt::CaseInsensitive) == 0) ||
           (reference.size() == 15 &&
            reference.compare(QLatin1StringView("TVtSelectObject"), Qt::CaseInsensitive) == 0);
}

// The clauses of a metadata line after the type and the reference class, and its ';'.
template <class Out>
void MetadataClauses(Out& out, const TVtPOAttribute& attribute)
{
    // The size clause is only for strings and memos, "(40)" for size 40.
    const TPOAttributeType type = attribute.AttributeType();
    if (attribute.AttributeSize() != 0 && (type == atString || type == atMemo))
        out << '(' << attribute.AttributeSize() << ')';
    // A get-only references attribute is virtual instead of stored: container "Items" and master
    // field "Owner" give " virtual 'Items;OwnerCLASS;OwnerID'", and any storage name is then left
    // out.
    if (type == atReferences && attribute.AttributeGetOnly())
        out << " virtual '" << attribute.AttributeContainer() << ';' << attribute.AttributeMasterField() << "CLASS;"
            << attribute.AttributeMasterField() << "ID'";
    else if (!attribute.StorageName().isEmpty())
        out.Put(" stored '", attribute.StorageName(), '\'');
    if (!attribute.AttributeEditMask().isEmpty())
        out.Put(" mask '", attribute.AttributeEditMask(), '\'');
    if (!attribute.AttributeValidChars().isEmpty())
        out << " valid '" << attribute.AttributeValidChars() << '\'';
    // Unlike the DisplaySize setting, the width clause is written for any type.
    if (attribute.AttributeDisplaySize() != 0)
        out << " width " << attribute.AttributeDisplaySize();
    if (!attribute.AttributeDefValue().isEmpty())
        out << " default \"" << attribute.AttributeDefValue() << '"';
    if (attribute.AttributeRequired())
        out << " required";
    if (attribute.AttributeUseNull())
        out << " usenull";
    if (attribute.isLocalized())
        out << " localized";
    out << ';';
}

// A text's bytes at `p`, encoded as the line writer encodes it (one byte per character at most);
// returns their end.
char* PutText(char* p, QStringView text)
{
    // Pure ASCII text is narrowed one byte per character, anything else goes through the ANSI
    // encoder; either way there are no more bytes than characters, which the reservations below
    // count on.
    if (NarrowAscii(p, text))
        return p + text.size();
    return WriteAnsiBytes(p, text);
}

// The clauses as MetadataClauses writes them, in one go for every attribute but a get-only
// references container.
void MetadataClauseBytes(TLineWriter& out, const TVtPOAttribute& attribute)
{
    const TPOAttributeType type = attribute.AttributeType();
    // The virtual clause holds the container and master field names, which the reservation below
    // does not count, so this case goes through the writer.
    if (type == atReferences && attribute.AttributeGetOnly()) {
        MetadataClauses(out, attribute);
        return;
    }
    const QString& storage = attribute.StorageName();
    const QString& mask = attribute.AttributeEditMask();
    const QString& valid = attribute.AttributeValidChars();
    const QString& defValue = attribute.AttributeDefValue();
    using emitted::Copy;
    // Each text takes at most one byte per character; the fixed words and the two numbers need at
    // most 97 bytes (" width " with eleven digits alone is 18), so 128 leaves room.
    char* p = out.Space(storage.size() + mask.size() + valid.size() + defValue.size() + 128);
    if (attribute.AttributeSize() != 0 && (type == atString || type == atMemo))
        p = Copy(Copy(Copy(p, '('), TDecimal(attribute.AttributeSize())), ')');
    if (!storage.isEmpty())
        p = Copy(PutText(Copy(p, " stored '"), storage), '\'');
    if (!mask.isEmpty())
        p = Copy(PutText(Copy(p, " mask '"), mask), '\'');
    if (!valid.isEmpty())
        p = Copy(PutText(Copy(p, " valid '"), valid), '\'');
    if (attribute.AttributeDisplaySize() != 0)
        p = Copy(Copy(p, " width "), TDecimal(attribute.AttributeDisplaySize()));
    if (!defValue.isEmpty())
        p = Copy(PutText(Copy(p, " default \""), defValue), '"');
    if (attribute.AttributeRequired())
        p = Copy(p, " required");
    if (attribute.AttributeUseNull())
        p = Copy(p, " usenull");
    if (attribute.isLocalized())
        p = Copy(p, " localized");
    // Commits the bytes written into the reserved space, up to and including the closing ';'.
    out.Advance(Copy(p, ';'));
}

}  // namespace

namespace unitmaker {

// The attribute a translation belongs to, as the setters and settings name it: the name without
// its first four characters, empty when it has four or fewer.
QString TranslatedName(const TVtPOAttribute& attribute)
{
    return attribute.AttributeName().mid(4);
}

bool IsIdAttribute(const TVtPOAttribute& attribute)
{
    const QString& name = attribute.AttributeName();
    return name.size() == 2 && name.compare(QLatin1StringView("ID"), Qt::CaseInsensitive) == 0;
}

// The types whose DisplaySize setting is written; currency, blob and graphic are among those
// without it.
bool HasDisplaySize(TPOAttributeType type)
{
    switch (type) {
    case atInteger:
    case atFloat:
    case atBoolean:
    case atString:
    case atDateTime:
    case atMemo:
    case atReference: return true;
    default: return false;
    }
}

// The Pascal type of a plain value, every text-like type being "string"; any other type gives an
// empty name.
QLatin1StringView BaseValueType(TPOAttributeType type)
{
    switch (type) {
    case atInteger: return QLatin1StringView("Integer");
    case atFloat: return QLatin1StringView("Double");
    case atCurrency: return QLatin1StringView("Currency");
    case atBoolean: return QLatin1StringView("Boolean");
    case atString:
    case atBlob:
    case atMemo:
    case atGraphic: return QLatin1StringView("string");
    case atDateTime: return QLatin1StringView("TDateTime");
    default: return {};
    }
}

template <class Out>
void WriteValueType(Out& out, const TVtPOAttribute& attribute)
{
    // A reference class, when set, wins over the attribute type.
    if (!attribute.ReferenceClass().isEmpty())
        out << attribute.ReferenceClass();
    else
        out << BaseValueType(attribute.AttributeType());
}

template <class Out>
bool WriteMetadataLine(Out& out, const TVtPOAttribute& attribute, QStringView childPrefix)
{
    if (attribute.AttributeInherited() || !IsWritten(attribute))
        return false;
    const TPOAttributeType type = attribute.AttributeType();
    out.Put(attribute.AttributeName(), ": ", POAttributeTypeLatin1(type));
    const QString& reference = attribute.ReferenceClass();
    if (!reference.isEmpty()) {
        out << '(';
        // A child unit's classes carry the prefix after their first character, so reference
        // "TOrder" with prefix "X" becomes "TXOrder"; the framework bases keep their names.
        if (!childPrefix.isEmpty() && !IsFrameworkBase(reference))
            out.Put(QStringView(reference).left(1), childPrefix, QStringView(reference).mid(1));
        else
            out << reference;
        out << ')';
    }
    MetadataClauses(out, attribute);
    return true;
}

template <class Out>
bool WriteMethod(Out& out, const TVtPOAttribute& attribute, TAttributeMethod method, const QString* className)
{
    if (!IsWritten(attribute))
        return false;
    const bool isBody = className != nullptr;
    const QString& n = attribute.AttributeName();
    const bool inherited = attribute.AttributeInherited();
    switch (method) {
    case amReadMethod: {
        if (!HasGetter(attribute))
            return false;
        Head(out, "function ", className, "Get", n);
        if (attribute.isContainer())
            out << "(Index: Integer)";
        out << ": ";
        WriteValueType(out, attribute);
        out << ';';
        // An inherited attribute's getter and the detail description's override; every other
        // getter is declared virtual.
        AccessorTail(
            out, isBody, [&] { GetterBody(out, attribute); },
            inherited || IsDetailDescription(attribute) ? " override;" : " virtual;");
        return true;
    }
    case amReadCountMethod:
        // Only an own container has a count getter, and it is declared without a directive.
        if (inherited || !attribute.isContainer())
            return false;
        Head(out, "function ", className, "Get", n);
        out << "Count: Integer;";
        if (isBody)
            out.Put("\r\nbegin\r\n  Result := _", n, ".Count;\r\nend;");
        return true;
    case amWriteMethod: {
        // A get-only attribute has no setter, and one without a getter has neither.
        if (!HasGetter(attribute) || attribute.AttributeGetOnly())
            return false;
        Head(out, "procedure ", className, "Set", n);
        out << '(';
        if (IsConstParameter(attribute.AttributeType()))
            out << "const ";
        if (attribute.isContainer())
            out << "Index: Integer; ";
        out << "Value: ";
        WriteValueType(out, attribute);
        out << ");";
        AccessorTail(
            out, isBody, [&] { SetterBody(out, attribute); }, inherited ? " override;" : " virtual;");
        return true;
    }
    default:
        // The container operations are written only for own containers.
        if (inherited || !attribute.isContainer())
            return false;
        return ContainerOperation(out, attribute, method, className);
    }
}

template <class Out>
void WriteMasterAttributes(Out& out, const TVtPOAttributes& list, TContentOperation operation)
{
    // Only own written attributes naming a master attribute are handled; the lines use Container,
    // Index and Self from the method they are pasted into.
    for (int i = 0; i < list.Count(); ++i) {
        const TVtPOAttribute& attribute = *list.Items(i);
        if (!IsWritten(attribute) || attribute.AttributeInherited() || attribute.AttributeMasterAttr().isEmpty())
            continue;
        const QString& n = attribute.AttributeName();
        const QString& p = attribute.AttributeMasterAttr();
        switch (operation) {
        // Adding an item points its master attribute back at this object when it is unset;
        // removing clears it only when it points here.
        case coAdd:
            out << "    if (Container = _" << n << ") and (" << n << "[Index] <> nil) and (" << n << "[Index]." << p
                << "=nil) then\r\n    begin\r\n      " << n << "[Index]." << p << " := Self;\r\n    end;\r\n";
            break;
        case coRemove:
            out << "    if (Container = _" << n << ") and (" << n << "[Index] <> nil) and (" << n << "[Index]." << p
                << "=Self) then\r\n    begin\r\n      " << n << "[Index]." << p << " := nil;\r\n    end;\r\n";
            break;
        // Disposal frees the references held by the field, and assignment only empties it.
        case coDispose: out << "  DisposeReferences(_" << n << ");\r\n"; break;
        case coAssign: out << "  _" << n << ".Clear;\r\n"; break;
        }
    }
}

// One branch per attribute with a reference container, setting MasterReference to its field and
// MasterContainerName to the container's name.
template <class Out>
void WriteReferencesToMaster(Out& out, const TVtPOAttributes& list)
{
    CaseBranches(out, list, [](const TVtPOAttribute& a, Out* to) {
        if (to)
            *to << "begin MasterReference := _" << a.AttributeName() << "; MasterContainerName := '"
                << a.ReferenceContainer() << "' end;";
        return !a.ReferenceContainer().isEmpty();
    });
}

// One branch per attribute naming a master attribute, setting References to its field and
// MasterAttribName to that name.
template <class Out>
void WriteDetailReferences(Out& out, const TVtPOAttributes& list)
{
    CaseBranches(out, list, [](const TVtPOAttribute& a, Out* to) {
        if (to)
            *to << "begin References := _" << a.AttributeName() << "; MasterAttribName := '" << a.AttributeMasterAttr()
                << "' end;";
        return !a.AttributeMasterAttr().isEmpty();
    });
}

// The templates' bodies are only in this file, so their line-writer forms are instantiated here
// for callers elsewhere.
template void WriteMasterAttributes(TLineWriter&, const TVtPOAttributes&, TContentOperation);
template void WriteReferencesToMaster(TLineWriter&, const TVtPOAttributes&);
template void WriteDetailReferences(TLineWriter&, const TVtPOAttributes&);

namespace {

// An implementation's head from bytes, in one go: the keyword, "Class.", the verb and the rest.
template <std::size_t K, std::size_t V, class... Rest>
void HeadLine(TLineWriter& out, const TNameBytes* className, const char (&keyword)[K], const char (&verb)[V],
              const Rest&... rest)
{
    // The class name is dereferenced, so this serves implementations only; all pieces go out in
    // one Emit.
    Emit(out, keyword, *className, '.', verb, rest...);
}

// A container operation's whole implementation, from bytes.
bool ContainerOperationLines(TLineWriter& out, const TWrittenAttribute& attribute, TAttributeMethod method,
                             const TNameBytes* className)
{
    // Each case writes the same text ContainerOperation writes for a body, followed by CR LF.
    const TNameBytes n = attribute.name;
    const TNameBytes r = attribute.reference;
    switch (method) {
    case amAddMethod:
        HeadLine(out, className, "function ", "Add", n, '(', n, ": ", r, "): Integer;\r\nbegin\r\n  Result := _", n,
                 ".Add(", n, ");\r\nend;\r\n");
        return true;
    case amClearMethod:
        HeadLine(out, className, "procedure ", "Clear", n, ";\r\nbegin\r\n  _", n, ".Clear;\r\nend;\r\n");
        return true;
    case amDeleteMethod:
        HeadLine(out, className, "procedure ", "Delete", n, "(Index: Integer);\r\nbegin\r\n  _", n,
                 ".Delete(Index);\r\nend;\r\n");
        return true;
    case amIndexOfMethod:
        HeadLine(out, className, "function ", "IndexOf", n, '(', n, ": ", r, "): Integer;\r\nbegin\r\n  Result := _", n,
                 ".IndexOf(", n, ");\r\nend;\r\n");
        return true;
    case amInsertMethod:
        HeadLine(out, className, "procedure ", "Insert", n, "(Index: Integer; ", n, ": ", r, ");\r\nbegin\r\n  _", n,
                 ".Insert(Index, ", n, ");\r\nend;\r\n");
        return true;
    case amRemoveMethod:
        HeadLine(out, className, "function ", "Remove", n, "(Value : ", r, "): Integer;\r\nbegin\r\n  Result := _", n,
                 ".Remove(Value);\r\nend;\r\n");
        return true;
    default: return false;
    }
}

}  // namespace

namespace {

// An accessor's or container operation's implementation as WriteMethod writes it, from the
// attribute's bytes, ended by CR LF; false, and nothing written, when the attribute has none.
template <TAttributeMethod method>
bool MethodLines(TLineWriter& out, const TWrittenAttribute& written, const QString& className,
                 TNameBytes classNameBytes)
{
    // The method is a template parameter, so each instance keeps just its own case of the switch.
    const TVtPOAttribute& attribute = *written.attribute;
    const TNameBytes* head = &classNameBytes;
    const TNameBytes n = written.name;
    const TNameBytes v = written.valueType;
    const bool inherited = attribute.AttributeInherited();
    // The bodies of an inherited attribute's accessors and of the detail description's getter take
    // the text writer.
    const auto general = [&] {
        // The size taken before lets a refused method leave the output as it was; a written one
        // gets the CR LF that the byte forms end with.
        const qsizetype before = out.Size();
        if (!WriteMethod(out, attribute, method, &className)) {
            out.TakeBack(before);
            return false;
        }
        out << "\r\n";
        return true;
    };
    switch (method) {
    case amReadMethod: {
        if (!HasGetter(attribute))
            return false;
        const bool detailDescription = IsDetailDescription(attribute);
        // The bodies of an inherited attribute's getter and the detail description's take the text
        // writer.
        if (inherited || detailDescription)
            return general();
        // These branches spell out GetterBody for an own attribute other than the detail
        // description, whose base value is always the field, "_Name.Value".
        if (attribute.isContainer()) {
            HeadLine(out, head, "function ", "Get", n, "(Index: Integer): ", v, ";\r\nbegin\r\n  Result := _", n,
                     "[Index] as ", written.reference, ";\r\nend;\r\n");
        } else if (attribute.isLookup()) {
            HeadLine(out, head, "function ", "Get", n, ": ", v, ";\r\nbegin\r\n  Result := _", n, ".Value as ",
                     written.reference, ";\r\nend;\r\n");
        } else if (!attribute.isLocalized()) {
            HeadLine(out, head, "function ", "Get", n, ": ", v, ";\r\nbegin\r\n  Result := _", n,
                     ".Value;\r\nend;\r\n");
        } else if (attribute.AttributeDefaultTrx()) {
            // GetterBody's default-translation text with the field as base value, so "[]" is again
            // turned back into ''.
            HeadLine(out, head, "function ", "Get", n, ": ", v,
                     ";\r\nbegin\r\n  if POAppLanguage <> PODbLanguage then\r\n  begin\r\n    Result := "
                     "GetStrProp(self, AAppLanguageID[POAppLanguage]+'_",
                     n, "');\r\n    if Result = '' then Result := Format('[%s]',[_", n,
                     ".Value]);\r\n    if Result = '[]' then Result := '';\r\n  end\r\n  else begin\r\n    Result := _",
                     n, ".Value;\r\n  end;\r\nend;\r\n");
        } else {
            HeadLine(out, head, "function ", "Get", n, ": ", v,
                     ";\r\nbegin\r\n  if POAppLanguage <> PODbLanguage then\r\n  begin\r\n    Result := "
                     "GetStrProp(self, AAppLanguageID[POAppLanguage]+'_",
                     n, "');\r\n  end\r\n  else begin\r\n    Result := _", n, ".Value;\r\n  end;\r\nend;\r\n");
        }
        return true;
    }
    case amReadCountMethod:
        if (inherited || !attribute.isContainer())
            return false;
        HeadLine(out, head, "function ", "Get", n, "Count: Integer;\r\nbegin\r\n  Result := _", n,
                 ".Count;\r\nend;\r\n");
        return true;
    case amWriteMethod: {
        if (!HasGetter(attribute) || attribute.AttributeGetOnly())
            return false;
        // A container's value is no text, so a parameter is either indexed or constant or neither.
        const bool indexed = attribute.isContainer();
        // A setter's parameter takes one of three forms, indexed, const or plain, and never
        // indexed and const at once.
        const bool constant = !indexed && IsConstParameter(attribute.AttributeType());
        // An inherited attribute's setter body takes the text writer.
        if (inherited)
            return general();
        // The head up to "begin" and its line end, then the body's lines.
        const auto implementation = [&](const auto&... lines) {
            // One head per parameter form, so each stays a single Emit with the body lines between
            // "begin" and "end;".
            if (indexed)
                HeadLine(out, head, "procedure ", "Set", n, "(Index: Integer; Value: ", v, ");\r\nbegin\r\n", lines...,
                         "end;\r\n");
            else if (constant)
                HeadLine(out, head, "procedure ", "Set", n, "(const Value: ", v, ");\r\nbegin\r\n", lines...,
                         "end;\r\n");
            else
                HeadLine(out, head, "procedure ", "Set", n, "(Value: ", v, ");\r\nbegin\r\n", lines..., "end;\r\n");
        };
        if (indexed) {
            implementation("  _", n, "[Index] := Value;\r\n");
        } else if (attribute.isLocalized()) {
            // SetterBody's localized text for an own attribute, the first branch assigning the
            // field, with SetStrProp again after the whole if statement.
            implementation("  if (POAppLanguage = PODbLanguage) then\r\n    _", n, ".Value := Value\r\n  else if _", n,
                           ".Required and (_", n, ".Value = '') then\r\n    _", n,
                           ".Value := Format('[%s]',[Value]);\r\n  SetStrProp(self, AAppLanguageID[POAppLanguage]+'_",
                           n, "', Value);\r\n");
        } else if (attribute.isTranslation()) {
            // The master attribute: the name without its four-character prefix.
            const TNameBytes m = n.size > 4 ? TNameBytes{n.data + 4, n.size - 4} : TNameBytes{n.data + n.size, 0};
            // As in WriteSettings, a name of four or fewer bytes gives an empty master name
            // pointing at its end.
            implementation("  _", n,
                           ".Value := Value;\r\n  if (PODbLanguage = ", LanguageEnumName(attribute.AttributeTrxLang()),
                           ") and (_", m, ".Value <> Value) then\r\n    _", m, ".Value := Value;\r\n");
        } else {
            implementation("  _", n, ".Value := Value;\r\n");
        }
        return true;
    }
    default:
        if (inherited || !attribute.isContainer())
            return false;
        return ContainerOperationLines(out, written, method, head);
    }
}

}  // namespace

namespace {

template <TAttributeMethod method>
void ContainerLines(TLineWriter& out, const TClassFacts& facts, const QString& className)
{
    // containerAttributes may hold inherited containers; MethodLines writes nothing for them.
    for (const TWrittenAttribute* attribute : facts.containerAttributes)
        MethodLines<method>(out, *attribute, className, facts.className);
}

}  // namespace

// The implementation section's order: every container's Add, then every Clear, then every Delete;
// each attribute's getter with a container's count getter after it; IndexOf, Insert and Remove per
// container; then every setter.
void WriteMethodImplementations(TLineWriter& out, const TClassFacts& facts, const QString& className)
{
    ContainerLines<amAddMethod>(out, facts, className);
    ContainerLines<amClearMethod>(out, facts, className);
    ContainerLines<amDeleteMethod>(out, facts, className);
    for (const TWrittenAttribute& attribute : facts.writtenAttributes) {
        MethodLines<amReadMethod>(out, attribute, className, facts.className);
        if (attribute.attribute->isContainer())
            MethodLines<amReadCountMethod>(out, attribute, className, facts.className);
    }
    ContainerLines<amIndexOfMethod>(out, facts, className);
    ContainerLines<amInsertMethod>(out, facts, className);
    ContainerLines<amRemoveMethod>(out, facts, className);
    for (const TWrittenAttribute& attribute : facts.writtenAttributes)
        MethodLines<amWriteMethod>(out, attribute, className, facts.className);
}

namespace {

// The lines of one attribute, from its bytes.
bool WriteMetadataLine(TLineWriter& out, const TWrittenAttribute& attribute, bool newLine, TNameBytes childPrefix)
{
    const TVtPOAttribute& a = *attribute.attribute;
    if (a.AttributeInherited())
        return false;
    const auto line = [&](const auto&... rest) {
        // With newLine each attribute starts its own line indented four spaces; otherwise it
        // follows the current line after a space.
        if (newLine)
            Emit(out, "\r\n    ", attribute.name, ": ", attribute.typeName, rest...);
        else
            Emit(out, ' ', attribute.name, ": ", attribute.typeName, rest...);
    };
    const TNameBytes r = attribute.reference;
    // With a prefix, it goes after the reference's first byte, matching the text form that puts it
    // after the first character.
    if (r.isEmpty())
        line();
    else if (childPrefix.isEmpty() || IsFrameworkBase(a.ReferenceClass()))
        line('(', r, ')');
    else
        line('(', r.data[0], childPrefix, TNameBytes{r.data + 1, r.size - 1}, ')');
    MetadataClauseBytes(out, a);
    return true;
}

// A name of under 16 bytes, moved 16 bytes at a time without a look at its size.
struct TShortName {
    const char* data;
    qsizetype size;
};

// A name's bytes as a class declaration's lines take them: a short name where all the names in
// them are short.
template <bool shortNames>
[[gnu::always_inline]] inline auto Name(TNameBytes name)
{
    if constexpr (shortNames)
        return TShortName{name.data, name.size};
    else
        return name;
}

template <class Piece>
[[gnu::always_inline]] inline char* CopyPiece(char* p, const Piece& piece)
{
    return emitted::Copy(p, piece);
}
[[gnu::always_inline]] inline char* CopyPiece(char* p, TShortName name)
{
    // A fixed 16-byte copy needs no size test; the bytes past the name are overwritten by the next
    // piece or fall in the spare room after the end returned.
    std::memcpy(p, name.data, 16);
    return p + name.size;
}

// The pieces, as Emit takes them or short names, copied at `p`; returns their end.
template <class... Pieces>
[[gnu::always_inline]] inline char* Put(char* p, const Pieces&... pieces)
{
    ((p = CopyPiece(p, pieces)), ...);
    return p;
}

// The writers below put an attribute's lines of a class declaration from its bytes at `p`, each
// line indented and ended by CR LF, and return the end of what they wrote (`p` when the attribute
// has no such line). A line is at most 60 bytes besides the names it holds; an attribute has at
// most eight lines in either run of the declaration (a container's six operations and two
// properties), which hold its names 14 times at most. The names are moved 16 bytes at a time, so
// the room takes 16 more at the end of a run, which fits in the 64 kept for the run's own lines.
constexpr qsizetype kLineRoom = 60;

qsizetype NameRoom(const TWrittenAttribute& attribute)
{
    return attribute.name.size + attribute.reference.size + attribute.valueType.size + attribute.typeName.size;
}

}  // namespace

// Three attributes whose names total 40 bytes reserve 3*8*60 + 14*40 + 64 = 2064 bytes.
TDeclarationRoom DeclarationRoom(const TClassFacts& facts)
{
    qsizetype names = 0;
    // The bits of every size, under 16 only when each size is.
    qsizetype sizeBits = 0;
    for (const TWrittenAttribute& attribute : facts.writtenAttributes) {
        names += NameRoom(attribute);
        // Or-ing sets bit 4 or higher as soon as any size reaches 16: sizes 9 and 12 give 13,
        // short; a size of 16 gives at least 16, not short.
        sizeBits |= attribute.name.size | attribute.reference.size | attribute.valueType.size | attribute.typeName.size;
    }
    return {qsizetype(facts.writtenAttributes.size()) * 8 * kLineRoom + 14 * names + 64, sizeBits < 16};
}

namespace {

template <bool shortNames>
[[gnu::always_inline]] inline char* FieldLine(char* p, const TWrittenAttribute& attribute)
{
    // An inherited attribute's field is its base class's; an own one gets "_Name: TVtPerma"
    // followed by its type name.
    if (attribute.attribute->AttributeInherited())
        return p;
    return Put(p, "    _", Name<shortNames>(attribute.name), ": TVtPerma", Name<shortNames>(attribute.typeName),
               ";\r\n");
}

// The getter's declaration, and a container's count getter's, as WriteMethod writes them.
template <bool shortNames>
[[gnu::always_inline]] inline char* GetterLines(char* p, const TWrittenAttribute& written)
{
    const TVtPOAttribute& attribute = *written.attribute;
    if (!HasGetter(attribute))
        return p;
    const auto n = Name<shortNames>(written.name);
    const auto v = Name<shortNames>(written.valueType);
    const bool inherited = attribute.AttributeInherited();
    const bool container = attribute.isContainer();
    // Only an inherited attribute's getter and the detail description's override.
    const auto declaration = [&](const auto& directive) {
        if (container)
            return Put(p, "    function Get", n, "(Index: Integer): ", v, directive);
        return Put(p, "    function Get", n, ": ", v, directive);
    };
    p = inherited || IsDetailDescription(attribute) ? declaration("; override;\r\n") : declaration("; virtual;\r\n");
    // Only an own container declares a count getter, without directive, right after its getter.
    if (container && !inherited)
        p = Put(p, "    function Get", n, "Count: Integer;\r\n");
    return p;
}

// The setter's declaration as WriteMethod writes it.
template <bool shortNames>
[[gnu::always_inline]] inline char* SetterLine(char* p, const TWrittenAttribute& written)
{
    const TVtPOAttribute& attribute = *written.attribute;
    if (!HasGetter(attribute) || attribute.AttributeGetOnly())
        return p;
    const auto n = Name<shortNames>(written.name);
    const auto v = Name<shortNames>(written.valueType);
    // A container's value is no text, so a parameter is either indexed or constant or neither.
    const bool indexed = attribute.isContainer();
    const bool constant = !indexed && IsConstParameter(attribute.AttributeType());
    // Only an inherited attribute's setter overrides.
    const auto declaration = [&](const auto& directive) {
        if (indexed)
            return Put(p, "    procedure Set", n, "(Index: Integer; Value: ", v, directive);
        if (constant)
            return Put(p, "    procedure Set", n, "(const Value: ", v, directive);
        return Put(p, "    procedure Set", n, "(Value: ", v, directive);
    };
    // The directive's ')' is part of the tail, so each parameter form closes its list there.
    return attribute.AttributeInherited() ? declaration("); override;\r\n") : declaration("); virtual;\r\n");
}

template <bool shortNames>
[[gnu::always_inline]] inline char* PropertyLine(char* p, const TWrittenAttribute& attribute)
{
    const TVtPOAttribute& a = *attribute.attribute;
    if (a.AttributeInherited())
        return p;
    const auto n = Name<shortNames>(attribute.name);
    const auto v = Name<shortNames>(attribute.valueType);
    // A container's property is indexed; a get-only property has no write clause.
    if (a.isContainer()) {
        if (a.AttributeGetOnly())
            return Put(p, "    property ", n, " [Index: Integer]: ", v, " read Get", n, ";\r\n");
        return Put(p, "    property ", n, " [Index: Integer]: ", v, " read Get", n, " write Set", n, ";\r\n");
    }
    if (a.AttributeGetOnly())
        return Put(p, "    property ", n, ": ", v, " read Get", n, ";\r\n");
    return Put(p, "    property ", n, ": ", v, " read Get", n, " write Set", n, ";\r\n");
}

template <bool shortNames>
char* CountPropertyLine(char* p, const TWrittenAttribute& attribute)
{
    // Only own containers get a count property, read through the count getter.
    if (attribute.attribute->AttributeInherited() || !attribute.attribute->isContainer())
        return p;
    const auto n = Name<shortNames>(attribute.name);
    return Put(p, "    property ", n, "Count: Integer read Get", n, "Count;\r\n");
}

// The operations of the class's containers, each operation's declarations in turn (as WriteMethod
// writes them), those of an inherited container left out.
template <bool shortNames>
char* ContainerOperationLines(char* p, const TClassFacts& facts)
{
    // The operation's line of each container, from where to write it, the name and the reference class.
    const auto each = [&](const auto& line) {
        // One pass per operation, so all Add lines come first, then all Clear lines and so on, as
        // the implementations are ordered; IndexOf alone is not virtual.
        for (const TWrittenAttribute* attribute : facts.containerAttributes)
            if (!attribute->attribute->AttributeInherited())
                p = line(p, Name<shortNames>(attribute->name), Name<shortNames>(attribute->reference));
    };
    each([](char* at, auto n, auto r) {
        return Put(at, "    function Add", n, '(', n, ": ", r, "): Integer; virtual;\r\n");
    });
    each([](char* at, auto n, auto) { return Put(at, "    procedure Clear", n, "; virtual;\r\n"); });
    each([](char* at, auto n, auto) { return Put(at, "    procedure Delete", n, "(Index: Integer); virtual;\r\n"); });
    each([](char* at, auto n, auto r) {
        return Put(at, "    function IndexOf", n, '(', n, ": ", r, "): Integer;\r\n");
    });
    each([](char* at, auto n, auto r) {
        return Put(at, "    procedure Insert", n, "(Index: Integer; ", n, ": ", r, "); virtual;\r\n");
    });
    each([](char* at, auto n, auto r) {
        return Put(at, "    function Remove", n, "(Value : ", r, "): Integer; virtual;\r\n");
    });
    return p;
}

// One of the lines above for the attribute alone, written into `out`; false when it has none.
template <class Line>
bool WriteAttributeLine(TLineWriter& out, const TWrittenAttribute& attribute, Line line)
{
    // One attribute's room: the longest line's literals, its names 14 times and the 16 bytes a
    // short-name move may run over.
    return TRoom(out, kLineRoom + 14 * NameRoom(attribute) + 16).Through([&](char* p) { return line(p, attribute); });
}

template <class Out>
[[gnu::always_inline]] inline bool WriteCreationLine(Out& out, const TWrittenAttribute& attribute)
{
    if (attribute.attribute->AttributeInherited())
        return false;
    Emit(out, "  _", attribute.name, " := TVtPerma", attribute.typeName, ".Create(self);\r\n");
    return true;
}

template <class Out>
[[gnu::always_inline]] inline bool WriteValidationLine(Out& out, const TWrittenAttribute& attribute)
{
    // Translations and inherited attributes get no CheckValid line.
    if (const TVtPOAttribute& a = *attribute.attribute; a.AttributeInherited() || a.isTranslation())
        return false;
    Emit(out, "  _", attribute.name, ".CheckValid(ErrorList, GetDisplayLabel('", attribute.name, "'));\r\n");
    return true;
}

// The line the unit writes for the attribute through `write`, read back as text without its line
// end, and without the four blanks of a declaration when `declaration`; empty when it writes none.
template <class Write>
QString UnitLine(const TVtPOAttribute& attribute, bool declaration, Write write)
{
    // The line is written from the facts of the attribute's whole class, so it is the very text
    // the unit holds; an attribute with no class, or absent from the class's written attributes,
    // gives an empty string.
    const TVtPOClass* poClass = attribute.POClass();
    if (!poClass)
        return {};
    const TClassFacts facts(*poClass);
    for (const TWrittenAttribute& each : facts.writtenAttributes) {
        if (each.attribute != &attribute)
            continue;
        TLineWriter out;
        if (!write(out, each))
            return {};
        // The bytes are decoded as ANSI, the encoding they were written in; chop(2) drops the CR
        // LF and mid(4) the declaration's four-space indent.
        QString line = DecodeText(out.Take(), TEncoding::ANSI);
        line.chop(2);
        return declaration ? line.mid(4) : line;
    }
    return {};
}

}  // namespace

bool WriteMetadataLines(TLineWriter& out, const TClassFacts& facts, bool appended, TNameBytes childPrefix)
{
    // appended carries over: true from the caller or from an earlier attribute starts the next
    // line on a new line; the result says whether any line is now written.
    for (const TWrittenAttribute& attribute : facts.writtenAttributes)
        appended |= WriteMetadataLine(out, attribute, appended, childPrefix);
    return appended;
}

namespace {

template <bool shortNames>
char* FieldsAndAccessors(char* p, const TClassFacts& facts)
{
    for (const TWrittenAttribute& attribute : facts.writtenAttributes)
        p = FieldLine<shortNames>(p, attribute);
    // The private section stays empty; getters and setters are declared protected after the
    // fields.
    p = Put(p, "  private\r\n  protected\r\n");
    for (const TWrittenAttribute& attribute : facts.writtenAttributes)
        p = GetterLines<shortNames>(p, attribute);
    for (const TWrittenAttribute& attribute : facts.writtenAttributes)
        p = SetterLine<shortNames>(p, attribute);
    return p;
}

template <bool shortNames>
char* OperationsAndProperties(char* p, const TClassFacts& facts)
{
    // Container operations and properties come before the published section, which holds the other
    // attributes' properties; each container property is followed by its count property.
    p = ContainerOperationLines<shortNames>(p, facts);
    for (const TWrittenAttribute* attribute : facts.containerAttributes)
        p = CountPropertyLine<shortNames>(PropertyLine<shortNames>(p, *attribute), *attribute);
    p = Put(p, "  published\r\n");
    for (const TWrittenAttribute& attribute : facts.writtenAttributes)
        if (!attribute.attribute->isContainer())
            p = PropertyLine<shortNames>(p, attribute);
    return p;
}

}  // namespace

void WriteFieldsAndAccessors(TLineWriter& out, const TClassFacts& facts, TDeclarationRoom room)
{
    // The 16-byte name moves are used only when DeclarationRoom found every name short.
    TRoom(out, room.bytes).Through([&](char* p) {
        return room.shortNames ? FieldsAndAccessors<true>(p, facts) : FieldsAndAccessors<false>(p, facts);
    });
}

void WriteOperationsAndProperties(TLineWriter& out, const TClassFacts& facts, TDeclarationRoom room)
{
    TRoom(out, room.bytes).Through([&](char* p) {
        return room.shortNames ? OperationsAndProperties<true>(p, facts) : OperationsAndProperties<false>(p, facts);
    });
}

// A creation line's literals ("  _", " := TVtPerma" and ".Create(self);" with CR LF) are 31 bytes,
// so with 16 spare they fit in 64.
void WriteCreationLines(TLineWriter& out, const TClassFacts& facts)
{
    // Each line: its literals, the name and the type name, and 16 to spare.
    TRoom room(out, facts.written * 64 + facts.nameBytes + facts.typeNameBytes);
    for (const TWrittenAttribute& attribute : facts.writtenAttributes)
        WriteCreationLine(room, attribute);
}

// The 512 bytes per attribute cover the literals of its eight lines and two numbers; the name is
// counted 16 times, above its 12 uses.
void WriteSettingsLines(TLineWriter& out, const TClassFacts& facts)
{
    // Each attribute's lines: at most eight, of their literals, at most 12 copies of the name and
    // two numbers, and 16 to spare.
    TRoom room(out, facts.written * 512 + 16 * facts.nameBytes);
    for (const TWrittenAttribute& attribute : facts.writtenAttributes)
        WriteSettings(room, *attribute.attribute, attribute.name, attribute.position);
}

// A validation line's literals ("  _", ".CheckValid(ErrorList, GetDisplayLabel('" and "'));" with
// CR LF) are 49 bytes, so 96 holds them with the 16 spare.
void WriteValidationLines(TLineWriter& out, const TClassFacts& facts)
{
    // Each line: its literals, the name twice, and 16 to spare.
    TRoom room(out, facts.written * 96 + 2 * facts.nameBytes);
    for (const TWrittenAttribute& attribute : facts.writtenAttributes)
        WriteValidationLine(room, attribute);
}

QString FieldDeclaration(const TVtPOAttribute& attribute)
{
    // These single lines use the sized name copies, so only the exact name bytes are read.
    return UnitLine(attribute, true, [](TLineWriter& out, const TWrittenAttribute& each) {
        return WriteAttributeLine(out, each, FieldLine<false>);
    });
}

QString PropertyDeclaration(const TVtPOAttribute& attribute)
{
    return UnitLine(attribute, true, [](TLineWriter& out, const TWrittenAttribute& each) {
        return WriteAttributeLine(out, each, PropertyLine<false>);
    });
}

QString CountPropertyDeclaration(const TVtPOAttribute& attribute)
{
    return UnitLine(attribute, true, [](TLineWriter& out, const TWrittenAttribute& each) {
        return WriteAttributeLine(out, each, CountPropertyLine<false>);
    });
}

QString CreationLine(const TVtPOAttribute& attribute)
{
    return UnitLine(attribute, false,
                    [](TLineWriter& out, const TWrittenAttribute& each) { return WriteCreationLine(out, each); });
}

QStringList SettingsLines(const TVtPOAttribute& attribute, int position)
{
    // The split on CR LF leaves an empty piece after the last line end, which is removed, so an
    // attribute with no settings gives an empty list.
    QStringList lines =
        Text([&](TStringOut& out) { WriteSettings(out, attribute, attribute.AttributeName(), position); }).split(CRLF);
    lines.removeLast();
    return lines;
}

QString ValidationLine(const TVtPOAttribute& attribute)
{
    return UnitLine(attribute, false,
                    [](TLineWriter& out, const TWrittenAttribute& each) { return WriteValidationLine(out, each); });
}

QString MetadataLine(const TVtPOAttribute& attribute, const QString& childPrefix)
{
    // Empty for an inherited or unwritten attribute, since WriteMetadataLine then writes nothing.
    return Text([&](TStringOut& out) { WriteMetadataLine(out, attribute, childPrefix); });
}

}  // namespace unitmaker

// An attribute shows as its metadata line in the collection's lists.
QString TVtPOAttribute::GetDisplayName() const
{
    const QString line = MetadataLine(*this, {});
    // An attribute without a metadata line shows the collection item's default name.
    return line.isEmpty() ? TCollectionItem::GetDisplayName() : line;
}

QString TVtPOAttribute::GetMethod(TAttributeMethod method, bool isBody) const
{
    // The class name is looked up only for a body; a declaration's head has no class part.
    const TVtPOClass* poClass = isBody ? POClass() : nullptr;
    const QString className = poClass ? poClass->POClassName() : QString();
    return Text([&](TStringOut& out) { WriteMethod(out, *this, method, isBody ? &className : nullptr); });
}

int TVtPOAttributes::AttributeDetailsCount() const
{
    int count = 0;
    // Each bool adds 1, so the count is the written attributes that name a master attribute.
    for (int i = 0; i < Count(); ++i)
        count += IsWritten(*Items(i)) && !Items(i)->AttributeMasterAttr().isEmpty();
    return count;
}

int TVtPOAttributes::AttributeContainerCount() const
{
    int count = 0;
    for (int i = 0; i < Count(); ++i)
        count += IsWritten(*Items(i)) && !Items(i)->AttributeContainer().isEmpty();
    return count;
}

int TVtPOAttributes::ReferenceContainerCount() const
{
    int count = 0;
    for (int i = 0; i < Count(); ++i)
        count += IsWritten(*Items(i)) && !Items(i)->ReferenceContainer().isEmpty();
    return count;
}

QString TVtPOAttributes::GetMasterAttributes(TContentOperation operation) const
{
    return Text([&](TStringOut& out) { WriteMasterAttributes(out, *this, operation); });
}

QString TVtPOAttributes::GetReferencesToMaster() const
{
    return Text([&](TStringOut& out) { WriteReferencesToMaster(out, *this); });
}

QString TVtPOAttributes::GetDetailReferences() const
{
    return Text([&](TStringOut& out) { WriteDetailReferences(out, *this); });
}

QString TVtPOAttributes::GetDetailContainers() const
{
    return Text([&](TStringOut& out) {
        // One numbered branch per attribute with a container, "Result := _Name;" for each.
        CaseBranches(out, *this, [](const TVtPOAttribute& a, TStringOut* to) {
            if (to)
                *to << "Result := _" << a.AttributeName() << ';';
            return !a.AttributeContainer().isEmpty();
        });
    });
}

}  // namespace corvix
