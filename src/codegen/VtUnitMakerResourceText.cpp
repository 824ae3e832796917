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
    TDescPropertyType kind;
    const QString* first;  // the text in the first text language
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

// Appends the text's bytes, in upper case when asked.
void AppendBytes(std::string& out, QStringView text, bool upper)
{
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x80; })) {
        QByteArray bytes;
        AppendEncoded(bytes, upper ? QStringView(text.toString().toUpper()) : text, TEncoding::ANSI);
        out.append(bytes.constData(), size_t(bytes.size()));
        return;
    }
    const size_t start = out.size();
    out.resize(start + size_t(text.size()));
    char* p = out.data() + start;
    for (const QChar c : text) {
        const auto a = static_cast<char>(c.unicode());
        *p++ = upper && a >= 'a' && a <= 'z' ? char(a - 'a' + 'A') : a;
    }
}

// The bytes every entry of a class repeats, made once per class and pass: the identifiers of its
// entries, its name as a Pascal literal, each written attribute's name with its quotes doubled and
// its captions as Pascal literals (by the attribute's index in its list). All of them lie in one
// buffer, which the next class takes over. Its entries are gathered along.
class TClassBytes {
public:
    // Makes the bytes of the class: its identifiers and literal, and with `texts` its attributes'
    // quoted names and captions too.
    void Fill(const TVtPOClass& poClass, bool texts)
    {
        static const QLatin1StringView suffixes[] = {QLatin1StringView(""), QLatin1StringView("_EDIT"),
                                                     QLatin1StringView("_TITLE")};
        const QString& name = poClass.POClassName();
        const TVtPOAttributes& list = *poClass.AttributeList();
        const auto count = size_t(list.Count());
        bytes_.TakeBack(0);
        stem_.clear();
        AppendBytes(stem_, QStringView(name).mid(1), true);
        const QLatin1StringView stem(stem_.data(), qsizetype(stem_.size()));
        classId_ = Piece([&] { bytes_.Put(stem, "_CLASS_DESCRIPTION"); });
        literal_ = Piece([&] { WritePascalString(bytes_, name); });
        ids_.resize(3 * count);
        captions_.resize(6 * count);
        quoted_.resize(count);
        plain_.resize(count);
        entries_.clear();
        classDesc_ = poClass.POClassDesc();
        entries_.push_back(TEntry{poClass, nullptr, -1, dpDisplayLabel, &classDesc_});
        for (size_t i = 0; i < count; ++i) {
            const TVtPOAttribute& attribute = *list.Items(int(i));
            const QString& attributeName = attribute.AttributeName();
            const TPiece first = Piece([&] {
                bytes_.Put(stem, '_');
                WriteUpper(bytes_, attributeName);
            });
            // The other kinds' identifiers repeat the first one's bytes, which stay in place: room
            // for both is made first.
            bytes_.Reserve(bytes_.Size() + 2 * first.size + 16);
            ids_[3 * i] = first;
            for (size_t kind = 1; kind < std::size(suffixes); ++kind)
                ids_[3 * i + kind] = Piece([&] { bytes_.Put(View(first), suffixes[kind]); });
            if (texts)
                FillTexts(attribute, i);
            if (!IsWritten(attribute))
                continue;
            for (TDescPropertyType type : DescTypes)
                if (const QString& first = attribute.CaptionText(type, false); !first.isEmpty())
                    entries_.push_back(TEntry{poClass, &attribute, int(i), type, &first});
        }
    }

    // The class's entries: its description, then each written attribute's texts that are not
    // empty.
    const std::vector<TEntry>& Entries() const { return entries_; }
    // The identifier of an entry of the class.
    QLatin1StringView Identifier(const TEntry& entry) const
    {
        return View(entry.attribute ? ids_[3 * size_t(entry.index) + size_t(entry.kind)] : classId_);
    }
    QLatin1StringView Literal() const { return View(literal_); }
    // An attribute's caption of the kind (as CaptionText gives it) as a Pascal literal.
    QLatin1StringView CaptionLiteral(int index, TDescPropertyType kind, bool second) const
    {
        return View(captions_[6 * size_t(index) + 3 * size_t(second) + size_t(kind)]);
    }
    // The attribute's name with its quotes doubled, when it has no control character.
    std::optional<QLatin1StringView> Quoted(int index) const
    {
        return plain_[size_t(index)] ? std::optional(View(quoted_[size_t(index)])) : std::nullopt;
    }

private:
    // Where a piece lies in bytes_.
    struct TPiece {
        qsizetype start = 0;
        qsizetype size = 0;
    };
    // The piece `append` adds at the end of bytes_.
    template <class Append>
    TPiece Piece(Append append)
    {
        const qsizetype start = bytes_.Size();
        append();
        return {start, bytes_.Size() - start};
    }
    QLatin1StringView View(const TPiece& piece) const { return bytes_.WrittenSince(piece.start).first(piece.size); }
    // The attribute's quoted name and caption literals.
    void FillTexts(const TVtPOAttribute& attribute, size_t i)
    {
        const QString& attributeName = attribute.AttributeName();
        plain_[i] = std::none_of(attributeName.begin(), attributeName.end(), [](QChar c) { return c < u' '; });
        quoted_[i] = Piece([&] {
            if (!attributeName.contains(u'\'')) {
                bytes_ << attributeName;
                return;
            }
            for (const QStringView part : QStringView(attributeName).split(u'\''))
                bytes_ << part << "''";
            bytes_.TakeBack(bytes_.Size() - 2);
        });
        CaptionLiterals(attribute, &captions_[6 * i]);
    }
    // The literals of the attribute's captions, by language and kind: each caption is one of the
    // stored texts of its language, whose literal is made once.
    void CaptionLiterals(const TVtPOAttribute& attribute, TPiece* pieces)
    {
        for (const bool second : {false, true}) {
            TPiece stored[std::size(DescTypes)];
            bool made[std::size(DescTypes)] = {};
            for (TDescPropertyType kind : DescTypes) {
                const QString& text = attribute.CaptionText(kind, second);
                size_t from = 0;
                while (&attribute.StoredCaption(DescTypes[from], second) != &text)
                    ++from;
                if (!made[from]) {
                    stored[from] = Piece([&] { WritePascalString(bytes_, text); });
                    made[from] = true;
                }
                pieces[3 * size_t(second) + size_t(kind)] = stored[from];
            }
        }
    }

    TLineWriter bytes_;
    std::string stem_;
    TPiece classId_;
    TPiece literal_;
    std::vector<TPiece> ids_;  // three per attribute, by TDescPropertyType
    std::vector<TPiece> quoted_;
    std::vector<bool> plain_;
    std::vector<TPiece> captions_;  // six per attribute, by language and TDescPropertyType
    QString classDesc_;
    std::vector<TEntry> entries_;
};

// The line of the message function of an entry, with the Italian and English texts.
void MessageFunction(TLineWriter& out, const TVtUnitMaker& maker, const TClassBytes& bytes, const TEntry& entry)
{
    static const QLatin1StringView kinds[] = {QLatin1StringView("DisplayLabel"), QLatin1StringView("EditCaption"),
                                              QLatin1StringView("ColumnTitle")};
    const bool italianFirst = maker.AppDefaultLanguage() == mlItalian;
    const TVtPOAttribute* attribute = entry.attribute;
    const std::optional<QLatin1StringView> quoted = attribute ? bytes.Quoted(entry.index) : std::nullopt;
    if (quoted && !attribute->isTranslation()) {
        // The common entry: every piece made already, written in one run.
        const QLatin1StringView first = bytes.CaptionLiteral(entry.index, entry.kind, false);
        const QLatin1StringView second = bytes.CaptionLiteral(entry.index, entry.kind, true);
        out.Put("  function ", bytes.Identifier(entry), " : string; begin Result := GetMsgMultiLanguage(",
                bytes.Literal(), ",'", *quoted, '.', kinds[entry.kind], "',", italianFirst ? first : second, ',',
                italianFirst ? second : first, "); end;\r\n");
        return;
    }
    QString second = attribute ? attribute->CaptionText(entry.kind, true) : entry.poClass.POClassDesc2();
    QString first = *entry.first;
    if (attribute && attribute->isTranslation()) {
        const int language = attribute->AttributeTrxLang();
        const QLatin1StringView italian(AppLanguageNames[language]);
        const QLatin1StringView english(AppLanguageNames[language + AppLanguageCount]);
        first += QLatin1StringView(" (") + (italianFirst ? italian : english) + u')';
        second += QLatin1StringView(" (") + (italianFirst ? english : italian) + u')';
    }
    out << "  function " << bytes.Identifier(entry) << " : string; begin Result := GetMsgMultiLanguage("
        << bytes.Literal() << ',';
    if (quoted)
        out << '\'' << *quoted << '.' << kinds[entry.kind] << '\'';  // one quoted run, the kind in it
    else if (attribute)
        WritePascalString(out, attribute->AttributeName() + u'.' + kinds[entry.kind]);
    else
        out << "'_Class_description'";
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
    // One class's bytes at a time, in one room the classes share: what a pass does not write
    // (the quoted names and captions) is made only for the message functions.
    TClassBytes classBytes;
    const TClassBytes* bytes = &classBytes;
    bool withTexts = false;
    const auto fill = [&](int i) { classBytes.Fill(*classes.Items(i), withTexts); };
    const auto spillEach = [&](auto each) {
        for (int i = 0; i < classes.Count(); ++i) {
            fill(i);
            for (const TEntry& entry : bytes->Entries())
                each(entry);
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
                writer.Put("  ", bytes->Identifier(entry), " = ");
                WritePascalString(writer, *entry.first);
                writer << ";\r\n";
            });
    }
    if (messages)
        spillEach([&](const TEntry& entry) { writer.Put("  function ", bytes->Identifier(entry), " : string;\r\n"); });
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
        withTexts = true;
        spillEach([&](const TEntry& entry) { MessageFunction(writer, maker, *bytes, entry); });
        withTexts = false;
        writer.Empty();
        writer.Line("  procedure RegisterMessages;");
        writer.Line("  begin");
        for (int i = 0; i < classes.Count(); ++i) {
            fill(i);
            writer << "    StartMessagesRegistration(" << bytes->Literal() << ");\r\n    Try\r\n";
            for (const TEntry& entry : bytes->Entries())
                writer.Put("      ", bytes->Identifier(entry), ";\r\n");
            writer << "    Finally\r\n      EndMessagesRegistration(" << bytes->Literal() << ");\r\n    End;\r\n";
            writer.Spill();
        }
        writer.Line("  end;");
    }
    writer.Line("end.");
}

}  // namespace corvix::unitmaker
