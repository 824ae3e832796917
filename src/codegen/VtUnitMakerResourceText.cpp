// The resource unit of a master: the texts of its classes and attributes, as resource strings or
// as message functions.

#include "VtUnitMaker.h"
#include "VtUnitMakerText.h"

namespace corvix::unitmaker {

using namespace corvix::vtunitmaker_enums;

namespace {

constexpr TDescPropertyType DescTypes[] = {dpDisplayLabel, dpEditCaption, dpColumnTitle};

// One text of a class or attribute.
struct TEntry {
    const TVtPOClass& poClass;
    const TVtPOAttribute* attribute;  // null for the class description
    TDescPropertyType kind;
    QString first;  // the text in the first text language
};

QString Caption(const TVtPOAttribute& attribute, TDescPropertyType type, bool second)
{
    switch (type) {
    case dpEditCaption: return second ? attribute.AttributeEditCaption2() : attribute.AttributeEditCaption();
    case dpColumnTitle: return second ? attribute.AttributeColumnTitle2() : attribute.AttributeColumnTitle();
    default: return second ? attribute.AttributeDesc2() : attribute.AttributeDesc();
    }
}

// Calls `each` with the entries of one class: its description, then each written attribute's
// texts that are not empty.
template <class Each>
void ClassEntries(const TVtPOClass& poClass, Each each)
{
    each(TEntry{poClass, nullptr, dpDisplayLabel, poClass.POClassDesc()});
    const TVtPOAttributes& list = *poClass.AttributeList();
    for (int i = 0; i < list.Count(); ++i) {
        const TVtPOAttribute& attribute = *list.Items(i);
        if (!IsWritten(attribute))
            continue;
        for (TDescPropertyType type : DescTypes)
            if (QString first = Caption(attribute, type, false); !first.isEmpty())
                each(TEntry{poClass, &attribute, type, std::move(first)});
    }
}

template <class Each>
void Entries(const TVtUnitMaker& maker, Each each)
{
    const TVtPOClasses& classes = *maker.Classes();
    for (int i = 0; i < classes.Count(); ++i)
        ClassEntries(*classes.Items(i), each);
}

// The text in upper case; letters outside ASCII through QString's own rules.
template <class Out>
void WriteUpper(Out& out, QStringView text)
{
    if (!std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        out << text.toString().toUpper();
    else
        out.AsciiUpper(text);
}

// K = the class name without its first character, in upper case.
template <class Out>
void WriteClassResourceId(Out& out, const QString& className)
{
    WriteUpper(out, QStringView(className).mid(1));
    out << "_CLASS_DESCRIPTION";
}

template <class Out>
void WriteAttributeResourceId(Out& out, const QString& className, const QString& attributeName, TDescPropertyType type)
{
    static const char* const suffixes[] = {"", "_EDIT", "_TITLE"};
    WriteUpper(out, QStringView(className).mid(1));
    out << '_';
    WriteUpper(out, attributeName);
    out << QLatin1StringView(suffixes[type]);
}

template <class Out>
void WriteIdentifier(Out& out, const TEntry& entry)
{
    if (entry.attribute)
        WriteAttributeResourceId(out, entry.poClass.POClassName(), entry.attribute->AttributeName(), entry.kind);
    else
        WriteClassResourceId(out, entry.poClass.POClassName());
}

// The text with its quotes doubled.
void WriteQuoted(TLineWriter& out, QStringView text)
{
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u'\'') {
            out << text.sliced(run, i + 1 - run) << '\'';
            run = i + 1;
        }
    out << text.sliced(run);
}

// The line of the message function of an entry, with the Italian and English texts.
void MessageFunction(TLineWriter& out, const TVtUnitMaker& maker, const TEntry& entry)
{
    const bool italianFirst = maker.AppDefaultLanguage() == mlItalian;
    QString second = entry.attribute ? Caption(*entry.attribute, entry.kind, true) : entry.poClass.POClassDesc2();
    QString first = entry.first;
    if (entry.attribute && entry.attribute->isTranslation()) {
        const int language = entry.attribute->AttributeTrxLang();
        const QLatin1StringView italian(AppLanguageNames[language]);
        const QLatin1StringView english(AppLanguageNames[language + AppLanguageCount]);
        first += QLatin1StringView(" (") + (italianFirst ? italian : english) + u')';
        second += QLatin1StringView(" (") + (italianFirst ? english : italian) + u')';
    }
    out << "  function ";
    WriteIdentifier(out, entry);
    out << " : string; begin Result := GetMsgMultiLanguage(";
    WritePascalString(out, entry.poClass.POClassName());
    out << ',';
    if (entry.attribute) {
        static const char* const kinds[] = {"DisplayLabel", "EditCaption", "ColumnTitle"};
        const QString& name = entry.attribute->AttributeName();
        if (std::any_of(name.begin(), name.end(), [](QChar c) { return c < u' '; })) {
            WritePascalString(out, name + u'.' + QLatin1StringView(kinds[entry.kind]));
        } else {
            // A name with no control character is one quoted run, the kind inside it.
            out << '\'';
            WriteQuoted(out, name);
            out << '.' << QLatin1StringView(kinds[entry.kind]) << '\'';
        }
    } else {
        out << "'_Class_description'";
    }
    out << ',';
    WritePascalString(out, italianFirst ? first : second);
    out << ',';
    WritePascalString(out, italianFirst ? second : first);
    out << "); end;\r\n";
}

}  // namespace

QString ClassResourceId(const QString& className)
{
    TStringOut out;
    WriteClassResourceId(out, className);
    return out.Take();
}

QString AttributeResourceId(const QString& className, const QString& attributeName, TDescPropertyType type)
{
    TStringOut out;
    WriteAttributeResourceId(out, className, attributeName, type);
    return out.Take();
}

template <class Out>
void WriteClassDescriptionText(Out& out, const TVtPOClass& poClass)
{
    const TVtUnitMaker* maker = poClass.Maker();
    if (maker && maker->isMasterClass())
        WriteClassResourceId(out, poClass.POClassName());
    else
        WritePascalString(out, poClass.POClassDesc());
}

template <class Out>
void WriteAttributeCaptionText(Out& out, const TVtPOAttribute& attribute, TDescPropertyType type)
{
    const TVtPOClass* poClass = attribute.POClass();
    const TVtUnitMaker* maker = poClass ? poClass->Maker() : nullptr;
    if (maker && maker->isMasterClass())
        WriteAttributeResourceId(out, poClass->POClassName(), attribute.AttributeName(), type);
    else
        WritePascalString(out, Caption(attribute, type, false));
}

template void WriteClassDescriptionText(TLineWriter&, const TVtPOClass&);
template void WriteClassDescriptionText(TStringOut&, const TVtPOClass&);
template void WriteAttributeCaptionText(TLineWriter&, const TVtPOAttribute&, TDescPropertyType);
template void WriteAttributeCaptionText(TStringOut&, const TVtPOAttribute&, TDescPropertyType);

QString ClassDescriptionText(const TVtPOClass& poClass)
{
    TStringOut out;
    WriteClassDescriptionText(out, poClass);
    return out.Take();
}

QString AttributeCaptionText(const TVtPOAttribute& attribute, TDescPropertyType type)
{
    TStringOut out;
    WriteAttributeCaptionText(out, attribute, type);
    return out.Take();
}

void WriteResourceUnit(TLineWriter& writer, const TVtUnitMaker& maker)
{
    const TVtPOClasses& classes = *maker.Classes();
    const bool hasEntries = classes.Count() > 0;
    const bool messages = !maker.AppMultiLanguageUnit().isEmpty();
    const TStringList& resourceStrings = *maker.ResourceStrings();
    const bool ownStrings = !IsBlank(resourceStrings.Text());
    const auto spillEach = [&](auto each) {
        for (int i = 0; i < classes.Count(); ++i) {
            ClassEntries(*classes.Items(i), each);
            writer.Spill();
        }
    };
    writer.Line("unit ", maker.OutUnitName(), "Consts;");
    Banner(writer, false);
    writer.Empty();
    writer.Line("interface");
    writer.Empty();
    if (ownStrings || (!messages && hasEntries)) {
        writer.Line("resourcestring");
        for (int i = 0; i < resourceStrings.Count(); ++i)
            writer.Line("  ", resourceStrings.Strings(i));
        if (!messages)
            spillEach([&](const TEntry& entry) {
                writer << "  ";
                WriteIdentifier(writer, entry);
                writer << " = ";
                WritePascalString(writer, entry.first);
                writer << ";\r\n";
            });
    }
    if (messages)
        spillEach([&](const TEntry& entry) {
            writer << "  function ";
            WriteIdentifier(writer, entry);
            writer << " : string;\r\n";
        });
    writer.Empty();
    const bool registers = messages && hasEntries;
    if (registers) {
        writer.Line("  procedure RegisterMessages;");
        writer.Empty();
    }
    writer.Line("implementation");
    writer.Empty();
    if (registers) {
        writer.Line("uses ", maker.AppMultiLanguageUnit(), ';');
        writer.Empty();
        spillEach([&](const TEntry& entry) { MessageFunction(writer, maker, entry); });
        writer.Empty();
        writer.Line("  procedure RegisterMessages;");
        writer.Line("  begin");
        for (int i = 0; i < classes.Count(); ++i) {
            const TVtPOClass& poClass = *classes.Items(i);
            writer << "    StartMessagesRegistration(";
            WritePascalString(writer, poClass.POClassName());
            writer << ");\r\n    Try\r\n";
            ClassEntries(poClass, [&](const TEntry& entry) {
                writer << "      ";
                WriteIdentifier(writer, entry);
                writer << ";\r\n";
            });
            writer << "    Finally\r\n      EndMessagesRegistration(";
            WritePascalString(writer, poClass.POClassName());
            writer << ");\r\n    End;\r\n";
            writer.Spill();
        }
        writer.Line("  end;");
    }
    writer.Line("end.");
}

}  // namespace corvix::unitmaker
