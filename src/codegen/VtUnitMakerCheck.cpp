// The check of a maker's filling before any file is touched: everything that would give a unit
// the compiler or the framework refuses, or a text that cannot be written as it stands.

#include "VtUnitMaker.h"
#include "VtUnitMakerMessages.h"
#include "VtUnitMakerText.h"

#include "Formats.h"
#include "PermaPrefixes.h"
#include "TextCodecs.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace corvix::unitmaker {

using namespace corvix::vtunitmaker_enums;

namespace {

using namespace VtUnitMakerMessages;

// Reserved words, and the names the generated code uses beside the attributes' own.
const QSet<QString>& ReservedNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const char* name :
             {"and", "array", "as", "asm", "begin", "case", "class", "const", "constructor", "destructor",
              "dispinterface", "div", "do", "downto", "else", "end", "except", "exports", "file", "finalization",
              "finally", "for", "function", "goto", "if", "implementation", "in", "inherited", "initialization",
              "inline", "interface", "is", "label", "library", "mod", "nil", "not", "object", "of", "operator", "or",
              "out", "packed", "procedure", "program", "property", "raise", "record", "repeat", "resourcestring", "set",
              "shl", "shr", "string", "then", "threadvar", "to", "try", "type", "unit", "until", "uses", "var", "while",
              "with", "xor", "private", "protected", "public", "published", "strict", "automated",
              // names of the templates
              "index", "result", "container", "value", "self", "changetype", "aobject", "errorlist", "propertyname",
              "masterreference", "mastercontainername", "references", "masterattribname", "format", "sametext",
              "getstrprop", "setstrprop", "poapplanguage", "podblanguage", "aapplanguageid", "disposereferences"})
            set.insert(QString::fromLatin1(name));
        return set;
    }();
    return names;
}

const char* const ClassMembers[] = {"BeforeCreateAttributes",
                                    "BeforeDispose",
                                    "AfterAssign",
                                    "AfterCreateAttributes",
                                    "CheckValues",
                                    "BeforeContentChange",
                                    "AfterContentChange",
                                    "ReferenceToMasterCount",
                                    "GetReferenceToMaster",
                                    "DetailReferencesCount",
                                    "ContainerCount",
                                    "GetDetailReference",
                                    "GetDetailContainer",
                                    "GetClassDescription",
                                    "GetPropHelpContext",
                                    "GetDisplayLabel",
                                    "GetEditCaption",
                                    "GetColumnTitle",
                                    "GetIDSize",
                                    "isDictionarySystemClass",
                                    "GetAttribute",
                                    "HasMultiLanguageAttributes",
                                    "HasDescriptionLocalized"};

bool IsAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool IsIdentifier(const QString& name)
{
    if (name.isEmpty() || !IsAsciiLetter(name[0]))
        return false;
    for (QChar c : name)
        if (!IsAsciiLetter(c) && !(c >= u'0' && c <= u'9'))
            return false;
    return true;
}

bool IsDottedIdentifier(const QString& name)
{
    const QStringList parts = name.split(u'.');
    return std::all_of(parts.begin(), parts.end(), IsIdentifier);
}

bool HasControl(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c < u' ' || c == QChar(0x7F); });
}

bool HasLimits(TPOAttributeType type)
{
    return type == atInteger || type == atFloat || type == atCurrency || type == atDateTime;
}

bool TakesLetterCase(TPOAttributeType type)
{
    return type == atString || type == atMemo;
}

bool TakesReferenceClass(TPOAttributeType type)
{
    return type == atPart || type == atReference || type == atParts || type == atReferences;
}

// Where a problem lies, as the problem's line names it: a unit, a class or a class's attribute.
// The text is made only when a problem is found.
struct TPlace {
    QString (*message)();
    QString first;
    QString second = {};

    QString Text() const { return second.isNull() ? Format(message(), {first}) : Format(message(), {first, second}); }
};

class TChecker {
public:
    explicit TChecker(const TVtUnitMaker& maker) : maker_(maker), master_(maker.isMasterClass()) {}

    QStringList Run()
    {
        CheckUnit();
        const TVtPOClasses& classes = *maker_.Classes();
        for (int i = 0; i < classes.Count(); ++i)
            CheckClass(*classes.Items(i));
        return problems_;
    }

private:
    void Add(const TPlace& place, const QString& problem) { problems_ << "  " + place.Text() + ": " + problem; }

    // A name written as an identifier; with `reserved`, no reserved word or template name either.
    bool Name(const TPlace& place, const char* property, const QString& value, bool reserved = true,
              bool dotted = false)
    {
        if (!(dotted ? IsDottedIdentifier(value) : IsIdentifier(value))) {
            Add(place, Format(ERR_NOT_IDENTIFIER(), {QString::fromLatin1(property), value}));
            return false;
        }
        if (reserved && ReservedNames().contains(value.toLower())) {
            Add(place, Format(ERR_RESERVED_NAME(), {QString::fromLatin1(property), value}));
            return false;
        }
        return true;
    }

    // A text written inside quotes of a comment: none of `forbidden`, no control character.
    void Quoted(const TPlace& place, const char* property, const QString& value, const QString& forbidden)
    {
        if (HasControl(value) ||
            std::any_of(forbidden.begin(), forbidden.end(), [&](QChar c) { return value.contains(c); }))
            Add(place, Format(ERR_CHARACTERS(), {QString::fromLatin1(property), value}));
    }

    void Encoding(const TPlace& place, const char* property, const QString& value)
    {
        if (!CanEncodeText(value, TEncoding::ANSI))
            Add(place, Format(ERR_ENCODING(), {QString::fromLatin1(property)}));
    }

    // Records a name in a set of names that must differ without regard to letter case.
    void Unique(QHash<QString, QString>& seen, const TPlace& place, const char* property, const QString& value)
    {
        const QString key = value.toUpper();
        if (const auto it = seen.constFind(key); it != seen.constEnd())
            Add(place, Format(ERR_DUPLICATE_NAME(), {QString::fromLatin1(property), value, it.value()}));
        else
            seen.insert(key, value);
    }

    void CheckUnit()
    {
        const TPlace place{STR_UNIT, maker_.OutUnitName()};
        Name(place, "OutUnitName", maker_.OutUnitName(), true, true);
        for (QChar c : maker_.ChildPrefix())
            if (!IsAsciiLetter(c) && !(c >= u'0' && c <= u'9')) {
                Add(place, Format(ERR_CHARACTERS(), {QStringLiteral("ChildPrefix"), maker_.ChildPrefix()}));
                break;
            }
        if (!maker_.AppMultiLanguageUnit().isEmpty())
            Name(place, "AppMultiLanguageUnit", maker_.AppMultiLanguageUnit(), true, true);
        for (const QString& unit : UsesEntries(*maker_.InterfaceUses()))
            Name(place, "InterfaceUses", unit, true, true);
        for (const QString& unit : UsesEntries(*maker_.ImplementationUses()))
            Name(place, "ImplementationUses", unit, true, true);
        for (int i = 0; i < maker_.InterfaceConsts()->Count(); ++i)
            Encoding(place, "InterfaceConsts", maker_.InterfaceConsts()->Strings(i));
        for (int i = 0; i < maker_.ResourceStrings()->Count(); ++i) {
            const QString line = maker_.ResourceStrings()->Strings(i);
            Encoding(place, "ResourceStrings", line);
            if (master_ && line.contains(u'='))
                Unique(resourceIds_, place, "ResourceStrings", line.left(line.indexOf(u'=')).trimmed());
        }
        if (master_ && !maker_.AppMultiLanguageUnit().isEmpty())
            resourceIds_.insert(QStringLiteral("REGISTERMESSAGES"), QStringLiteral("RegisterMessages"));
    }

    void CheckClass(const TVtPOClass& poClass)
    {
        const QString& c = poClass.POClassName();
        const TPlace place{STR_CLASS, c};
        if (Name(place, "POClassName", c))
            Unique(classNames_, place, "POClassName", c);
        Name(place, "BaseClass", poClass.BaseClass());
        Quoted(place, "StorageName", poClass.StorageName(), QStringLiteral("'};"));
        Encoding(place, "StorageName", poClass.StorageName());
        Encoding(place, "POClassDesc", poClass.POClassDesc());
        Encoding(place, "POClassDesc2", poClass.POClassDesc2());
        if (master_) {
            if (Name(place, "POClassName", ClassResourceId(c), false))
                Unique(resourceIds_, place, "POClassName", ClassResourceId(c));
            if (!poClass.ChildUnitPrefix().isEmpty()) {
                const QString child = InsertClassPrefix(c, maker_.ChildPrefix());
                if (IsIdentifier(child))
                    Unique(classNames_, place, "POClassName", child);
                CheckChildUnitName(place, poClass.ChildUnitName());
            }
        }
        static const QHash<QString, QString> classMembers = [] {
            QHash<QString, QString> names;
            for (const char* member : ClassMembers)
                names.insert(QString::fromLatin1(member).toUpper(), QString::fromLatin1(member));
            return names;
        }();
        QHash<QString, QString> members = classMembers;
        for (const TVtPOAttribute* attribute : WrittenAttributes(poClass))
            CheckAttribute(poClass, *attribute, members);
    }

    void CheckChildUnitName(const TPlace& place, const QString& name)
    {
        const QString unit = UnitNameOf(name);
        if (!Name(place, "ChildUnitName", unit, true, true))
            return;
        for (const QString& own : {maker_.OutUnitName(), maker_.OutUnitName() + "Consts"})
            if (unit.compare(own, Qt::CaseInsensitive) == 0)
                Add(place, Format(ERR_DUPLICATE_NAME(), {QStringLiteral("ChildUnitName"), unit, own}));
    }

    void CheckAttribute(const TVtPOClass& poClass, const TVtPOAttribute& attribute, QHash<QString, QString>& members)
    {
        const QString& n = attribute.AttributeName();
        const TPlace place{STR_ATTRIBUTE, poClass.POClassName(), n.isNull() ? QStringLiteral("") : n};
        const TPOAttributeType type = attribute.AttributeType();
        const QString typeName = POAttributeTypeName(type);
        if (Name(place, "AttributeName", n))
            CheckMembers(place, attribute, members);
        if (type == atUnknown)
            Add(place, ERR_UNKNOWN_TYPE());
        CheckKind(place, attribute, typeName);
        CheckLimits(place, attribute, typeName);
        if (attribute.isTranslation())
            CheckTranslation(place, poClass, attribute);
        Quoted(place, "StorageName", attribute.StorageName(), QStringLiteral("'};"));
        Quoted(place, "AttributeEditMask", attribute.AttributeEditMask(), QStringLiteral("'}"));
        Quoted(place, "AttributeValidChars", attribute.AttributeValidChars(), QStringLiteral("'};"));
        Quoted(place, "AttributeContainer", attribute.AttributeContainer(), QStringLiteral("'};"));
        Quoted(place, "AttributeMasterField", attribute.AttributeMasterField(), QStringLiteral("'};"));
        Quoted(place, "AttributeDefValue", attribute.AttributeDefValue(), QStringLiteral("\"}"));
        const std::pair<const char*, QString> texts[] = {{"StorageName", attribute.StorageName()},
                                                         {"AttributeDesc", attribute.AttributeDesc()},
                                                         {"AttributeDesc2", attribute.AttributeDesc2()},
                                                         {"AttributeEditCaption", attribute.AttributeEditCaption()},
                                                         {"AttributeEditCaption2", attribute.AttributeEditCaption2()},
                                                         {"AttributeColumnTitle", attribute.AttributeColumnTitle()},
                                                         {"AttributeColumnTitle2", attribute.AttributeColumnTitle2()},
                                                         {"AttributeEditMask", attribute.AttributeEditMask()},
                                                         {"AttributeValidChars", attribute.AttributeValidChars()},
                                                         {"AttributeDefValue", attribute.AttributeDefValue()},
                                                         {"AttributeContainer", attribute.AttributeContainer()},
                                                         {"AttributeMasterField", attribute.AttributeMasterField()}};
        for (const auto& [property, text] : texts)
            Encoding(place, property, text);
        if (master_ && IsIdentifier(n))
            for (TDescPropertyType kind : {dpDisplayLabel, dpEditCaption, dpColumnTitle}) {
                const bool entry = kind == dpDisplayLabel  ? !attribute.AttributeDesc().isEmpty()
                                   : kind == dpEditCaption ? !attribute.AttributeEditCaption().isEmpty()
                                                           : !attribute.AttributeColumnTitle().isEmpty();
                if (entry)
                    Unique(resourceIds_, place, "AttributeName", AttributeResourceId(poClass.POClassName(), n, kind));
            }
    }

    // The names the attribute's members take in the class.
    void CheckMembers(const TPlace& place, const TVtPOAttribute& attribute, QHash<QString, QString>& members)
    {
        const QString& n = attribute.AttributeName();
        QStringList names{n, AttributeFieldPrefix + n, "Get" + n, "Set" + n};
        if (attribute.isContainer())
            names << "Get" + n + "Count" << n + "Count"
                  << "Add" + n << "Clear" + n << "Delete" + n << "IndexOf" + n << "Insert" + n << "Remove" + n;
        for (const QString& name : names) {
            const QString key = name.toUpper();
            if (const auto it = members.constFind(key); it != members.constEnd()) {
                Add(place, Format(ERR_DUPLICATE_NAME(), {QStringLiteral("AttributeName"), name, it.value()}));
                return;
            }
        }
        for (const QString& name : names)
            members.insert(name.toUpper(), name);
    }

    void CheckKind(const TPlace& place, const TVtPOAttribute& attribute, const QString& typeName)
    {
        const TPOAttributeType type = attribute.AttributeType();
        const auto allowed = [&](const char* property, const QString& value, bool takes) {
            if (value.isEmpty())
                return false;
            if (!takes)
                Add(place, Format(ERR_NOT_ALLOWED(), {QString::fromLatin1(property), typeName}));
            return takes;
        };
        if (TakesReferenceClass(type) && attribute.ReferenceClass().isEmpty())
            Add(place, Format(ERR_MISSING(), {QStringLiteral("ReferenceClass"), typeName}));
        if (allowed("ReferenceClass", attribute.ReferenceClass(), TakesReferenceClass(type)))
            Name(place, "ReferenceClass", attribute.ReferenceClass());
        if (allowed("AttributeMasterAttr", attribute.AttributeMasterAttr(), type == atReferences))
            Name(place, "AttributeMasterAttr", attribute.AttributeMasterAttr());
        if (allowed("ReferenceContainer", attribute.ReferenceContainer(), type == atReference))
            Name(place, "ReferenceContainer", attribute.ReferenceContainer());
        allowed("AttributeContainer", attribute.AttributeContainer(), attribute.isContainer());
        const bool text = TakesLetterCase(type);
        if (attribute.AttributeCharCase() != ccNormal && !text)
            Add(place, Format(ERR_NOT_ALLOWED(), {QStringLiteral("AttributeCharCase"), typeName}));
        if (attribute.AttributeTranslate() != atNone && !text)
            Add(place, Format(ERR_NOT_ALLOWED(), {QStringLiteral("AttributeTranslate"), typeName}));
    }

    void CheckLimits(const TPlace& place, const TVtPOAttribute& attribute, const QString& typeName)
    {
        const TPOAttributeType type = attribute.AttributeType();
        const double min = attribute.AttributeMinValue();
        const double max = attribute.AttributeMaxValue();
        if (min == 0 && max == 0)
            return;
        if (!HasLimits(type)) {
            Add(place, Format(ERR_NOT_ALLOWED(), {QStringLiteral("AttributeMinValue, AttributeMaxValue"), typeName}));
            return;
        }
        for (double limit : {min, max}) {
            bool fits = std::isfinite(limit);
            if (fits && type == atInteger)
                fits = std::trunc(limit) == limit && limit >= -2147483648.0 && limit <= 2147483647.0;
            if (fits && type == atCurrency)
                fits = std::fabs(limit) <= 922337203685477.0;
            if (!fits)
                Add(place, Format(ERR_LIMIT(), {FormatLimit(limit), typeName}));
        }
    }

    void CheckTranslation(const TPlace& place, const TVtPOClass& poClass, const TVtPOAttribute& attribute)
    {
        const QString m = TranslatedName(attribute);
        for (const TVtPOAttribute* other : WrittenAttributes(poClass))
            if (other->AttributeName().compare(m, Qt::CaseInsensitive) == 0 && other->isLocalized() &&
                other->AttributeType() == attribute.AttributeType() && !m.isEmpty())
                return;
        Add(place, Format(ERR_TRANSLATION(), {m}));
    }

    const TVtUnitMaker& maker_;
    const bool master_;
    QStringList problems_;
    QHash<QString, QString> classNames_;
    QHash<QString, QString> resourceIds_;
};

}  // namespace

QStringList CheckFilling(const TVtUnitMaker& maker)
{
    return TChecker(maker).Run();
}

}  // namespace corvix::unitmaker
