// The resource unit of a master: the texts of its classes and attributes, as resource strings or
// as message functions.

#include "VtUnitMaker.h"
#include "VtUnitMakerText.h"

namespace corvix::unitmaker {

using namespace corvix::vtunitmaker_enums;

namespace {

// One text of a class or attribute, in both text languages.
struct TEntry {
    const TVtPOClass* poClass;
    const TVtPOAttribute* attribute;  // null for the class description
    TDescPropertyType kind;
    QString identifier;
    QString first;
    QString second;
};

QString Stem(const QString& className)
{
    return className.mid(1).toUpper();
}

QString Caption(const TVtPOAttribute& attribute, TDescPropertyType type, bool second)
{
    switch (type) {
    case dpEditCaption: return second ? attribute.AttributeEditCaption2() : attribute.AttributeEditCaption();
    case dpColumnTitle: return second ? attribute.AttributeColumnTitle2() : attribute.AttributeColumnTitle();
    default: return second ? attribute.AttributeDesc2() : attribute.AttributeDesc();
    }
}

QList<TEntry> Entries(const TVtUnitMaker& maker)
{
    QList<TEntry> entries;
    const TVtPOClasses& classes = *maker.Classes();
    for (int i = 0; i < classes.Count(); ++i) {
        const TVtPOClass& poClass = *classes.Items(i);
        const QString& c = poClass.POClassName();
        entries.append(
            {&poClass, nullptr, dpDisplayLabel, ClassResourceId(c), poClass.POClassDesc(), poClass.POClassDesc2()});
        for (const TVtPOAttribute* attribute : WrittenAttributes(poClass))
            for (TDescPropertyType type : {dpDisplayLabel, dpEditCaption, dpColumnTitle})
                if (const QString first = Caption(*attribute, type, false); !first.isEmpty())
                    entries.append({&poClass, attribute, type, AttributeResourceId(c, attribute->AttributeName(), type),
                                    first, Caption(*attribute, type, true)});
    }
    return entries;
}

QString MessageKey(const TEntry& entry)
{
    if (!entry.attribute)
        return QStringLiteral("_Class_description");
    static const char* const kinds[] = {"DisplayLabel", "EditCaption", "ColumnTitle"};
    return entry.attribute->AttributeName() + u'.' + QString::fromLatin1(kinds[entry.kind]);
}

// The line of the message function of an entry, with the Italian and English texts.
QString MessageFunction(const TVtUnitMaker& maker, const TEntry& entry)
{
    const bool italianFirst = maker.AppDefaultLanguage() == mlItalian;
    QString first = entry.first;
    QString second = entry.second;
    if (entry.attribute && entry.attribute->isTranslation()) {
        const int language = entry.attribute->AttributeTrxLang();
        const QString italian = AppLanguageNames[language];
        const QString english = AppLanguageNames[language + AppLanguageCount];
        first += " (" + (italianFirst ? italian : english) + u')';
        second += " (" + (italianFirst ? english : italian) + u')';
    }
    const QString& italianText = italianFirst ? first : second;
    const QString& englishText = italianFirst ? second : first;
    return "  function " + entry.identifier + " : string; begin Result := GetMsgMultiLanguage(" +
           PascalString(entry.poClass->POClassName()) + u',' + PascalString(MessageKey(entry)) + u',' +
           PascalString(italianText) + u',' + PascalString(englishText) + "); end;";
}

}  // namespace

QString ClassResourceId(const QString& className)
{
    return Stem(className) + "_CLASS_DESCRIPTION";
}

QString AttributeResourceId(const QString& className, const QString& attributeName, TDescPropertyType type)
{
    static const char* const suffixes[] = {"", "_EDIT", "_TITLE"};
    return (Stem(className) + u'_' + attributeName).toUpper() + QString::fromLatin1(suffixes[type]);
}

QString ClassDescriptionText(const TVtPOClass& poClass)
{
    const TVtUnitMaker* maker = poClass.Maker();
    if (maker && maker->isMasterClass())
        return ClassResourceId(poClass.POClassName());
    return PascalString(poClass.POClassDesc());
}

QString AttributeCaptionText(const TVtPOAttribute& attribute, TDescPropertyType type)
{
    const TVtPOClass* poClass = attribute.POClass();
    const TVtUnitMaker* maker = poClass ? poClass->Maker() : nullptr;
    if (maker && maker->isMasterClass())
        return AttributeResourceId(poClass->POClassName(), attribute.AttributeName(), type);
    return PascalString(Caption(attribute, type, false));
}

QByteArray ResourceUnitText(const TVtUnitMaker& maker)
{
    const QList<TEntry> entries = Entries(maker);
    const bool messages = !maker.AppMultiLanguageUnit().isEmpty();
    const TStringList& resourceStrings = *maker.ResourceStrings();
    const bool ownStrings = !IsBlank(resourceStrings.Text());
    TLineWriter writer;
    writer.Reserve(EstimatedSize(*maker.Classes(), 600));
    writer.Line("unit " + maker.OutUnitName() + "Consts;");
    Banner(writer, false);
    writer.Empty();
    writer.Line(QStringLiteral("interface"));
    writer.Empty();
    if (ownStrings || (!messages && !entries.isEmpty())) {
        writer.Line(QStringLiteral("resourcestring"));
        for (int i = 0; i < resourceStrings.Count(); ++i)
            writer.Line("  " + resourceStrings.Strings(i));
        if (!messages)
            for (const TEntry& entry : entries)
                writer.Line("  " + entry.identifier + " = " + PascalString(entry.first) + u';');
    }
    if (messages)
        for (const TEntry& entry : entries)
            writer.Line("  function " + entry.identifier + " : string;");
    writer.Empty();
    const bool registers = messages && !entries.isEmpty();
    if (registers) {
        writer.Line(QStringLiteral("  procedure RegisterMessages;"));
        writer.Empty();
    }
    writer.Line(QStringLiteral("implementation"));
    writer.Empty();
    if (registers) {
        writer.Line("uses " + maker.AppMultiLanguageUnit() + u';');
        writer.Empty();
        for (const TEntry& entry : entries)
            writer.Line(MessageFunction(maker, entry));
        writer.Empty();
        writer.Line(QStringLiteral("  procedure RegisterMessages;"));
        writer.Line(QStringLiteral("  begin"));
        const TVtPOClasses& classes = *maker.Classes();
        qsizetype next = 0;  // entries come class by class, in class order
        for (int i = 0; i < classes.Count(); ++i) {
            const QString literal = PascalString(classes.Items(i)->POClassName());
            writer.Line("    StartMessagesRegistration(" + literal + ");");
            writer.Line(QStringLiteral("    Try"));
            for (; next < entries.size() && entries[next].poClass == classes.Items(i); ++next)
                writer.Line("      " + entries[next].identifier + u';');
            writer.Line(QStringLiteral("    Finally"));
            writer.Line("      EndMessagesRegistration(" + literal + ");");
            writer.Line(QStringLiteral("    End;"));
        }
        writer.Line(QStringLiteral("  end;"));
    }
    writer.Line(QStringLiteral("end."));
    return writer.Take();
}

}  // namespace corvix::unitmaker
