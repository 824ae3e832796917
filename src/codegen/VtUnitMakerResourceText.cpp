// The resource unit of a master: the texts of its classes and attributes, as resource strings or
// as message functions.

#include "VtUnitMaker.h"
#include "VtUnitMakerText.h"

#include <optional>
#include <string>
#include <vector>

namespace corvix::unitmaker {

using namespace corvix::vtunitmaker_enums;

namespace {

constexpr TDescPropertyType DescTypes[] = {dpDisplayLabel, dpEditCaption, dpColumnTitle};

// One text of a class or attribute.
struct TEntry {
    const TVtPOClass& poClass;
    const TVtPOAttribute* attribute;  // null for the class description
    int index;                        // the attribute's in its list
    size_t name;                      // the attribute's among all classes' (TResourceNames)
    TDescPropertyType kind;
};

// The text in upper case; letters outside ASCII through QString's own rules.
template <class Out>
void WriteUpper(Out& out, QStringView text)
{
    if constexpr (std::is_same_v<Out, TLineWriter>) {
        if (!out.TryAsciiUpper(text))
            out << text.toString().toUpper();
        return;
    }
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

// Where a piece lies in a writer with no sink.
struct TPiece {
    qsizetype start = 0;
    qsizetype size = 0;
};

// The piece `append` adds at the end of the writer.
template <class Append>
TPiece Piece(TLineWriter& bytes, Append append)
{
    const qsizetype start = bytes.Size();
    append();
    return {start, bytes.Size() - start};
}

QLatin1StringView View(const TLineWriter& bytes, const TPiece& piece)
{
    return bytes.WrittenSince(piece.start).first(piece.size);
}

// The pieces the resource identifiers of every class are put together from, made once for the
// three passes that write them: each class's name as a Pascal literal and the identifier of its
// text, each attribute's identifier without the kind's suffix, and which of its texts the unit
// writes. The identifier is the class's stem (its name without the first letter, in upper case),
// "_" and the name in upper case; the kind's suffix ends it.
class TResourceNames {
public:
    explicit TResourceNames(const TVtPOClasses& classes)
    {
        qsizetype attributes = 0;
        for (int c = 0; c < classes.Count(); ++c)
            attributes += classes.Items(c)->AttributeList()->Count();
        classes_.resize(size_t(classes.Count()));
        names_.resize(size_t(attributes));
        kinds_.resize(size_t(attributes));
        size_t a = 0;
        for (int c = 0; c < classes.Count(); ++c) {
            const TVtPOClass& poClass = *classes.Items(c);
            const QString& name = poClass.POClassName();
            TClassNames& names = classes_[size_t(c)];
            const TPiece stem = Piece(bytes_, [&] { WriteUpper(bytes_, QStringView(name).mid(1)); });
            names.id = Piece(bytes_, [&] { bytes_.Put(View(bytes_, stem), "_CLASS_DESCRIPTION"); });
            names.literal = Piece(bytes_, [&] { WritePascalString(bytes_, name); });
            names.first = a;
            const TVtPOAttributes& list = *poClass.AttributeList();
            for (int i = 0; i < list.Count(); ++i, ++a) {
                const TVtPOAttribute& attribute = *list.Items(i);
                quint8 kinds = 0;
                if (IsWritten(attribute))
                    for (TDescPropertyType type : DescTypes)
                        kinds |= quint8(!attribute.CaptionText(type, false).isEmpty()) << type;
                kinds_[a] = kinds;
                if (kinds != 0) {
                    // The stem's bytes stay in place while the name is added: room for both first.
                    bytes_.Reserve(bytes_.Size() + stem.size + 2 * attribute.AttributeName().size() + 16);
                    names_[a] = Piece(bytes_, [&] {
                        bytes_.Put(View(bytes_, stem), '_');
                        WriteUpper(bytes_, attribute.AttributeName());
                    });
                }
            }
        }
    }

    QLatin1StringView Literal(int c) const { return View(bytes_, classes_[size_t(c)].literal); }
    // Bit k set when the unit writes the attribute's text of kind k; `first` is the index of the
    // class's first attribute among all classes'.
    quint8 Kinds(size_t a) const { return kinds_[a]; }
    size_t First(int c) const { return classes_[size_t(c)].first; }
    // The class's entries in order: its description (null attribute), then each written
    // attribute's texts that are not empty.
    template <class Each>
    void ForEachEntry(const TVtPOClass& poClass, int c, Each each) const
    {
        each(TEntry{poClass, nullptr, -1, 0, dpDisplayLabel});
        const TVtPOAttributes& list = *poClass.AttributeList();
        for (int i = 0; i < list.Count(); ++i) {
            const size_t a = classes_[size_t(c)].first + size_t(i);
            for (const quint8 kinds = kinds_[a]; TDescPropertyType type : DescTypes)
                if (kinds >> type & 1)
                    each(TEntry{poClass, list.Items(i), i, a, type});
        }
    }
    // An entry's identifier between `head` and `tail`, in one run.
    template <std::size_t H, std::size_t T>
    void Put(TLineWriter& out, const char (&head)[H], int c, const TEntry& entry, const char (&tail)[T]) const
    {
        static const QLatin1StringView suffixes[] = {QLatin1StringView(""), QLatin1StringView("_EDIT"),
                                                     QLatin1StringView("_TITLE")};
        if (entry.attribute)
            out.Put(head, View(bytes_, names_[entry.name]), suffixes[entry.kind], tail);
        else
            out.Put(head, View(bytes_, classes_[size_t(c)].id), tail);
    }

    // An attribute's identifier without the kind's suffix.
    QLatin1StringView Id(size_t a) const { return View(bytes_, names_[a]); }
    // The class's identifiers, each between `head` and `tail` (its entries' order, as ForEachEntry
    // gives them).
    template <std::size_t H, std::size_t T>
    void PutEach(TLineWriter& out, int c, const char (&head)[H], const char (&tail)[T]) const
    {
        const TClassNames& names = classes_[size_t(c)];
        out.Put(head, View(bytes_, names.id), tail);
        const size_t end = size_t(c) + 1 < classes_.size() ? classes_[size_t(c) + 1].first : kinds_.size();
        for (size_t a = names.first; a < end; ++a) {
            const quint8 kinds = kinds_[a];
            if (kinds == 0)
                continue;
            const QLatin1StringView id = View(bytes_, names_[a]);
            if (kinds >> dpDisplayLabel & 1)
                out.Put(head, id, tail);
            if (kinds >> dpEditCaption & 1)
                out.Put(head, id, "_EDIT", tail);
            if (kinds >> dpColumnTitle & 1)
                out.Put(head, id, "_TITLE", tail);
        }
    }

private:
    struct TClassNames {
        TPiece id;
        TPiece literal;
        size_t first = 0;  // its first attribute's in names_ and kinds_
    };

    TLineWriter bytes_;
    std::vector<TClassNames> classes_;
    std::vector<TPiece> names_;  // by attribute, the classes' one after another
    std::vector<quint8> kinds_;  // by attribute: bit k set when the unit writes its text of kind k
};

const QLatin1StringView MessageKinds[] = {QLatin1StringView("DisplayLabel"), QLatin1StringView("EditCaption"),
                                          QLatin1StringView("ColumnTitle")};

// A caption as a Pascal literal; with a language, " (language)" added to it.
void WriteCaption(TLineWriter& out, const QString& text, const char* language)
{
    WritePascalString(out, text);
    if (!language)
        return;
    // A language's name is plain ASCII: it goes on in the literal's last quoted run, or opens one
    // after a control character.
    if (out.WrittenSince(out.Size() - 1)[0] == '\'') {
        out.TakeBack(out.Size() - 1);
        out.Put(" (", QLatin1StringView(language), ")'");
    } else {
        out.Put("' (", QLatin1StringView(language), ")'");
    }
}

// The line of the message function of an entry, with the Italian and English texts; a
// translation's texts name its language.
void MessageFunction(TLineWriter& out, bool italianFirst, const TResourceNames& names, int c, const TEntry& entry)
{
    const TVtPOAttribute* attribute = entry.attribute;
    const QString* name = attribute ? &attribute->AttributeName() : nullptr;
    const bool quoted = name && std::none_of(name->begin(), name->end(), [](QChar ch) { return ch < u' '; });
    const QString& first = attribute ? attribute->CaptionText(entry.kind, false) : entry.poClass.POClassDesc();
    const QString& second = attribute ? attribute->CaptionText(entry.kind, true) : entry.poClass.POClassDesc2();
    // A translation's language, named in the language of each text's own place.
    const char* firstLanguage = nullptr;
    const char* secondLanguage = nullptr;
    if (attribute && attribute->isTranslation()) {
        const int language = attribute->AttributeTrxLang();
        const char* italian = AppLanguageNames[language];
        const char* english = AppLanguageNames[language + AppLanguageCount];
        firstLanguage = italianFirst ? italian : english;
        secondLanguage = italianFirst ? english : italian;
    }
    names.Put(out, "  function ", c, entry, " : string; begin Result := GetMsgMultiLanguage(");
    out << names.Literal(c) << ',';
    if (quoted) {
        // One quoted run, the name's quotes doubled and the kind in it.
        out << '\'';
        qsizetype run = 0;
        for (qsizetype at = name->indexOf(u'\''); at >= 0; at = name->indexOf(u'\'', at + 1)) {
            out << QStringView(*name).sliced(run, at + 1 - run) << '\'';
            run = at + 1;
        }
        out << QStringView(*name).sliced(run) << '.' << MessageKinds[entry.kind] << '\'';
    } else if (attribute) {
        WritePascalString(out, *name + u'.' + MessageKinds[entry.kind]);
    } else {
        out << "'_Class_description'";
    }
    out << ',';
    WriteCaption(out, italianFirst ? first : second, italianFirst ? firstLanguage : secondLanguage);
    out << ',';
    WriteCaption(out, italianFirst ? second : first, italianFirst ? secondLanguage : firstLanguage);
    out << "); end;\r\n";
}

// The message functions of an attribute's entries, as MessageFunction writes them. What the lines
// share is written once and copied: the part from the identifier's end to the kind, and each
// caption literal (a caption is one of the stored texts of its language), or the line's whole
// end when its captions are those of the line before.
void AttributeMessages(TLineWriter& out, bool italianFirst, const TResourceNames& names, int c, const TEntry& entry)
{
    const TVtPOAttribute& attribute = *entry.attribute;
    const QString& name = attribute.AttributeName();
    // Whether the name holds a control character (written outside quotes) or a quote, in one look.
    bool control = false;
    bool quote = false;
    for (const QChar ch : name) {
        control |= ch < u' ';
        quote |= ch == u'\'';
    }
    if (attribute.isTranslation() || control) {
        for (const quint8 kinds = names.Kinds(entry.name); TDescPropertyType type : DescTypes)
            if (kinds >> type & 1)
                MessageFunction(out, italianFirst, names, c,
                                TEntry{entry.poClass, &attribute, entry.index, entry.name, type});
        return;
    }
    // A literal written already, of the text it holds.
    struct TLiteral {
        const QString* text = nullptr;
        TPiece piece;
    };
    TPiece middle;                    // " : string; ..." to the "." before the kind
    TLiteral literals[2][3];          // by language, in the order written
    TPiece end;                       // the last line's captions and end
    const QString* endTexts[2] = {};  // the texts of the last line's captions
    const QLatin1StringView id = names.Id(entry.name);
    const auto line = [&](TDescPropertyType type, const auto& suffix, const auto& kind) {
        out.Put("  function ", id, suffix);
        if (middle.size == 0) {
            middle = Piece(out, [&] {
                out.Put(" : string; begin Result := GetMsgMultiLanguage(", names.Literal(c), ",'");
                if (!quote) {
                    out << name;
                } else {
                    for (const QStringView part : QStringView(name).split(u'\''))
                        out << part << "''";
                    out.TakeBack(out.Size() - 2);
                }
                out << '.';
            });
        } else {
            out.Repeat(middle.start, middle.size);
        }
        out << kind;
        // Each caption is one of the stored texts of its language: the same object when two
        // kinds show the same text.
        const QString* texts[2] = {&attribute.CaptionText(type, false), &attribute.CaptionText(type, true)};
        if (texts[0] == endTexts[0] && texts[1] == endTexts[1]) {
            out.Repeat(end.start, end.size);
            return;
        }
        endTexts[0] = texts[0];
        endTexts[1] = texts[1];
        end = Piece(out, [&] {
            for (const bool second : {!italianFirst, italianFirst}) {
                TLiteral* literal = literals[second];
                while (literal->text && literal->text != texts[second])
                    ++literal;
                if (!literal->text)
                    *literal = {texts[second], Piece(out, [&] { WritePascalString(out, *texts[second]); })};
                else
                    out.Repeat(literal->piece.start, literal->piece.size);
                out << (second == italianFirst ? "); end;\r\n" : ",");
            }
        });
    };
    const quint8 kinds = names.Kinds(entry.name);
    if (kinds >> dpDisplayLabel & 1)
        line(dpDisplayLabel, "", "DisplayLabel',");
    if (kinds >> dpEditCaption & 1)
        line(dpEditCaption, "_EDIT", "EditCaption',");
    if (kinds >> dpColumnTitle & 1)
        line(dpColumnTitle, "_TITLE", "ColumnTitle',");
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
void WriteAttributeCaptionText(Out& out, const TVtPOAttribute& attribute, TDescPropertyType type,
                               const TVtPOClass* masterClass)
{
    if (masterClass)
        WriteAttributeResourceId(out, masterClass->POClassName(), attribute.AttributeName(), type);
    else
        WritePascalString(out, attribute.CaptionText(type, false));
}

template <class Out>
void WriteAttributeCaptionText(Out& out, const TVtPOAttribute& attribute, TDescPropertyType type)
{
    const TVtPOClass* poClass = attribute.POClass();
    const TVtUnitMaker* maker = poClass ? poClass->Maker() : nullptr;
    WriteAttributeCaptionText(out, attribute, type, maker && maker->isMasterClass() ? poClass : nullptr);
}

template void WriteClassDescriptionText(TLineWriter&, const TVtPOClass&);
template void WriteClassDescriptionText(TStringOut&, const TVtPOClass&);
template void WriteAttributeCaptionText(TLineWriter&, const TVtPOAttribute&, TDescPropertyType);
template void WriteAttributeCaptionText(TLineWriter&, const TVtPOAttribute&, TDescPropertyType, const TVtPOClass*);
template void WriteAttributeCaptionText(TStringOut&, const TVtPOAttribute&, TDescPropertyType, const TVtPOClass*);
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
    // The identifiers' pieces once for every pass; the message functions' texts one class at a
    // time, in one room the classes share.
    const TResourceNames names(classes);
    const auto spillEach = [&](auto each) {
        for (int c = 0; c < classes.Count(); ++c) {
            names.ForEachEntry(*classes.Items(c), c, [&](const TEntry& entry) { each(c, entry); });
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
            spillEach([&](int c, const TEntry& entry) {
                names.Put(writer, "  ", c, entry, " = ");
                WritePascalString(writer, entry.attribute ? entry.attribute->CaptionText(entry.kind, false)
                                                          : entry.poClass.POClassDesc());
                writer << ";\r\n";
            });
    }
    if (messages)
        for (int c = 0; c < classes.Count(); ++c) {
            names.PutEach(writer, c, "  function ", " : string;\r\n");
            writer.Spill();
        }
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
        const bool italianFirst = maker.AppDefaultLanguage() == mlItalian;
        for (int c = 0; c < classes.Count(); ++c) {
            const TVtPOClass& poClass = *classes.Items(c);
            MessageFunction(writer, italianFirst, names, c, TEntry{poClass, nullptr, -1, 0, dpDisplayLabel});
            const TVtPOAttributes& list = *poClass.AttributeList();
            for (int i = 0; i < list.Count(); ++i)
                if (const size_t a = names.First(c) + size_t(i); names.Kinds(a) != 0)
                    AttributeMessages(writer, italianFirst, names, c,
                                      TEntry{poClass, list.Items(i), i, a, dpDisplayLabel});
            writer.Spill();
        }
        writer.Empty();
        writer.Line("  procedure RegisterMessages;");
        writer.Line("  begin");
        for (int c = 0; c < classes.Count(); ++c) {
            writer << "    StartMessagesRegistration(" << names.Literal(c) << ");\r\n    Try\r\n";
            names.PutEach(writer, c, "      ", ";\r\n");
            writer << "    Finally\r\n      EndMessagesRegistration(" << names.Literal(c) << ");\r\n    End;\r\n";
            writer.Spill();
        }
        writer.Line("  end;");
    }
    writer.Line("end.");
}

}  // namespace corvix::unitmaker
