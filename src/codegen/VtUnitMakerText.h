#pragma once

// The pieces the unit maker builds its texts from, shared by its source files.

#include "StringList.h"
#include "TextBytes.h"
#include "VtUnitMakerModel.h"

#include <QString>
#include <QStringList>

#include <algorithm>

namespace corvix {
class TVtUnitMaker;
}  // namespace corvix

namespace corvix::unitmaker {

inline const QString CRLF = QStringLiteral("\r\n");

// Nothing but blanks and control characters: what trimming leaves empty.
bool IsBlank(QStringView text);
inline bool IsBlank(QLatin1StringView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}
inline bool IsBlank(const QString& text)
{
    return IsBlank(QStringView(text));
}
inline bool IsBlank(const char* text)
{
    return IsBlank(QLatin1StringView(text));
}
inline bool IsBlank(char16_t c)
{
    return c <= u' ';
}

// Collects the bytes of one file, in Windows-1252: Line writes the pieces given (texts, ASCII
// literals, characters) as one line, and skips it when they are all blank after trimming (the
// text itself, which may hold several lines, is kept as given); Empty always writes.
class TLineWriter {
public:
    template <class... Pieces>
    void Line(const Pieces&... pieces)
    {
        if ((IsBlank(pieces) && ...))
            return;
        (text_ << ... << pieces) << "\r\n";
    }
    void Empty() { text_ << "\r\n"; }
    void Reserve(qsizetype bytes) { text_.Reserve(bytes); }
    QByteArray Take() { return text_.Take(); }

private:
    TTextBytes text_{TEncoding::ANSI};
};

// The banner of a generated model or resource unit, in Italian when the interface is.
void Banner(TLineWriter& writer, bool model);

// A Pascal string literal holding the text exactly: quotes doubled, control characters as
// "#code" outside the quotes ('a'#13#10'b'); '' for an empty text.
QString PascalString(const QString& text);
// The shortest decimal that reads back to the same double, with a point and no exponent.
QString FormatLimit(double value);
// The unit name of a file name: without a final ".pas" in any letter case.
QString UnitNameOf(const QString& name);
// The attribute is written: a nameless one is left out of every text.
bool IsWritten(const TVtPOAttribute& attribute);
// The written attributes of a class, in order.
QList<const TVtPOAttribute*> WrittenAttributes(const TVtPOClass& poClass);
// The attribute's name is "ID" in any letter case.
bool IsIdAttribute(const TVtPOAttribute& attribute);
// The value type of accessors and properties.
QString ValueType(const TVtPOAttribute& attribute);
// The master attribute of a translation: the name without its four-character prefix.
QString TranslatedName(const TVtPOAttribute& attribute);
// The attribute class of the kind has a DisplaySize.
bool HasDisplaySize(vtunitmaker_enums::TPOAttributeType type);

// Texts of one attribute for the class members.
QString CreationLine(const TVtPOAttribute& attribute);
QStringList SettingsLines(const TVtPOAttribute& attribute, int position);
QString ValidationLine(const TVtPOAttribute& attribute);
QString FieldDeclaration(const TVtPOAttribute& attribute);
QString PropertyDeclaration(const TVtPOAttribute& attribute);
QString CountPropertyDeclaration(const TVtPOAttribute& attribute);
// The attribute's metadata line for the given child prefix; empty for an inherited attribute.
QString MetadataLine(const TVtPOAttribute& attribute, const QString& childPrefix);

// Resource identifiers: K = the class name without its first character, in upper case.
QString ClassResourceId(const QString& className);
QString AttributeResourceId(const QString& className, const QString& attributeName,
                            vtunitmaker_enums::TDescPropertyType type);
// Where a class member names a text: its resource identifier in a master, else the quoted text.
QString ClassDescriptionText(const TVtPOClass& poClass);
QString AttributeCaptionText(const TVtPOAttribute& attribute, vtunitmaker_enums::TDescPropertyType type);

// The members of a class (Part of the class declaration and the implementation).
enum class TClassMember {
    BeforeCreateAttributes,
    BeforeDispose,
    AfterAssign,
    AfterCreateAttributes,
    CheckValues,
    BeforeContentChange,
    AfterContentChange,
    ReferenceToMasterCount,
    GetReferenceToMaster,
    DetailReferencesCount,
    ContainerCount,
    GetDetailReference,
    GetDetailContainer,
    GetClassDescription,
    GetPropHelpContext,
    GetDisplayLabel,
    GetEditCaption,
    GetColumnTitle,
    GetIDSize,
    isDictionarySystemClass,
    GetAttribute,
    HasMultiLanguageAttributes,
    HasDescriptionLocalized
};
// The member's declaration or implementation; empty when it is not generated.
QString ClassMemberText(const TVtPOClass& poClass, TClassMember member, bool isBody);

// The texts of the units.
// A size the unit's text is likely to stay within, from its classes and attributes.
qsizetype EstimatedSize(const TVtPOClasses& classes, qsizetype perAttribute);
QByteArray ModelUnitText(TVtUnitMaker& maker);
QByteArray ResourceUnitText(const TVtUnitMaker& maker);
// The uses clause entries: split at commas, trimmed, blanks and repeats dropped (letter case
// ignored), and those in `skip` left out.
QStringList UsesEntries(const TStrings& list, const QStringList& skip = {});
// Appends the units missing from the list (letter case ignored).
void AppendUnits(TStrings& list, const QStringList& units);
// Appends the seven units a master's interface uses.
void AppendMasterInterfaceUnits(TStrings& list);

// Every problem of the filling that would make a unit the compiler or the framework refuses,
// one line each, naming class and attribute; empty when there is none.
QStringList CheckFilling(const TVtUnitMaker& maker);

}  // namespace corvix::unitmaker
