// The resource unit of a master: the texts of its classes and attributes, as resource strings or
// as message functions.

#include "VtUnitMaker.h"
#include "VtUnitMakerResourceNames.h"
#include "VtUnitMakerText.h"

#include <optional>
#include <string>
#include <vector>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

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

// Writes the name in upper case at `out` when it is an identifier (ASCII letters, digits and "_",
// not beginning with a digit), and tells whether it is; any other name leaves some bytes written.
// Each character is checked, upper-cased and narrowed in its 16-bit lane, eight or four at a time,
// a last group overlapping the one before (upper-casing again leaves it as it is).
bool UpperIdentifier(char* out, QStringView name)
{
    const char16_t* chars = name.utf16();
    const qsizetype size = name.size();
    if (size == 0 || (chars[0] >= u'0' && chars[0] <= u'9'))
        return false;
#if defined(__SSE2__) && defined(__x86_64__)
    const auto upper = [](__m128i v) {
        const __m128i lower =
            _mm_and_si128(_mm_cmpgt_epi16(v, _mm_set1_epi16('a' - 1)), _mm_cmplt_epi16(v, _mm_set1_epi16('z' + 1)));
        return _mm_sub_epi16(v, _mm_and_si128(lower, _mm_set1_epi16('a' - 'A')));
    };
    // Lanes set where the upper-case character is a digit, a letter or "_" (a character past
    // 0x7FFF compares below all of them).
    const auto valid = [](__m128i u) {
        const __m128i digit =
            _mm_and_si128(_mm_cmpgt_epi16(u, _mm_set1_epi16('0' - 1)), _mm_cmplt_epi16(u, _mm_set1_epi16('9' + 1)));
        const __m128i letter =
            _mm_and_si128(_mm_cmpgt_epi16(u, _mm_set1_epi16('A' - 1)), _mm_cmplt_epi16(u, _mm_set1_epi16('Z' + 1)));
        return _mm_or_si128(_mm_or_si128(digit, letter), _mm_cmpeq_epi16(u, _mm_set1_epi16('_')));
    };
    if (size >= 8) {
        __m128i ok = _mm_cmpeq_epi16(_mm_setzero_si128(), _mm_setzero_si128());
        const auto block = [&](qsizetype at) {
            const __m128i u = upper(_mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + at)));
            ok = _mm_and_si128(ok, valid(u));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + at), _mm_packus_epi16(u, u));
        };
        for (qsizetype at = 0; at + 8 <= size; at += 8)
            block(at);
        if (size % 8 != 0)
            block(size - 8);
        return _mm_movemask_epi8(ok) == 0xFFFF;
    }
    if (size >= 4) {
        const __m128i u =
            upper(_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(chars)),
                                     _mm_loadl_epi64(reinterpret_cast<const __m128i*>(chars + size - 4))));
        const auto bytes = std::uint64_t(_mm_cvtsi128_si64(_mm_packus_epi16(u, u)));
        const auto first = std::uint32_t(bytes);
        const auto last = std::uint32_t(bytes >> 32);
        std::memcpy(out, &first, 4);
        std::memcpy(out + size - 4, &last, 4);
        return _mm_movemask_epi8(valid(u)) == 0xFFFF;
    }
#endif
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = chars[i];
        const char16_t u = c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
        if (!((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || u == u'_'))
            return false;
        out[i] = char(u);
    }
    return true;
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

// The class's entries in order: its description (null attribute), then each written attribute's
// texts that are not empty.
template <class Each>
void ForEachEntry(const TResourceNames& names, const TVtPOClass& poClass, int c, Each each)
{
    each(TEntry{poClass, nullptr, -1, 0, dpDisplayLabel});
    const TVtPOAttributes& list = *poClass.AttributeList();
    for (int i = 0; i < list.Count(); ++i) {
        const size_t a = names.First(c) + size_t(i);
        for (const quint8 kinds = names.Kinds(a); TDescPropertyType type : DescTypes)
            if (kinds >> type & 1)
                each(TEntry{poClass, list.Items(i), i, a, type});
    }
}

// An entry's identifier between `head` and `tail`, in one run.
template <std::size_t H, std::size_t T>
void PutEntry(TLineWriter& out, const TResourceNames& names, const char (&head)[H], int c, const TEntry& entry,
              const char (&tail)[T])
{
    static const QLatin1StringView suffixes[] = {QLatin1StringView(""), QLatin1StringView("_EDIT"),
                                                 QLatin1StringView("_TITLE")};
    if (entry.attribute)
        out.Put(head, names.Id(entry.name), suffixes[entry.kind], tail);
    else
        out.Put(head, names.ClassId(c), tail);
}

// The class's identifiers, each between `head` and `tail` (its entries' order, as ForEachEntry
// gives them).
template <std::size_t H, std::size_t T>
void PutEach(TLineWriter& out, const TResourceNames& names, int c, const char (&head)[H], const char (&tail)[T])
{
    out.Put(head, names.ClassId(c), tail);
    // An attribute's lines in one go.
    constexpr qsizetype lines = 3 * (H - 1 + T - 1) + 5 + 6;
    for (size_t a = names.First(c), end = names.End(c); a < end; ++a) {
        const quint8 kinds = names.Kinds(a);
        if (kinds == 0)
            continue;
        const QLatin1StringView id = names.Id(a);
        char* p = out.Space(lines + 3 * id.size());
        const auto line = [&]<std::size_t S>(const char(&suffix)[S]) {
            std::memcpy(p, head, H - 1);
            p += H - 1;
            CopyShortBytes(p, id.data(), size_t(id.size()));
            p += id.size();
            std::memcpy(p, suffix, S - 1);
            p += S - 1;
            std::memcpy(p, tail, T - 1);
            p += T - 1;
        };
        if (kinds >> dpDisplayLabel & 1)
            line("");
        if (kinds >> dpEditCaption & 1)
            line("_EDIT");
        if (kinds >> dpColumnTitle & 1)
            line("_TITLE");
        out.Advance(p);
    }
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

// A translation's language, named in the language of each text's own place: for the first
// language's text and the second's; none for any other attribute.
void TranslationLanguages(const TVtPOAttribute& attribute, bool italianFirst, const char* (&languages)[2])
{
    if (!attribute.isTranslation())
        return;
    const int language = attribute.AttributeTrxLang();
    const char* italian = AppLanguageNames[language];
    const char* english = AppLanguageNames[language + AppLanguageCount];
    languages[0] = italianFirst ? italian : english;
    languages[1] = italianFirst ? english : italian;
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
    const char* languages[2] = {};
    if (attribute)
        TranslationLanguages(*attribute, italianFirst, languages);
    const char* firstLanguage = languages[0];
    const char* secondLanguage = languages[1];
    PutEntry(out, names, "  function ", c, entry, " : string; begin Result := GetMsgMultiLanguage(");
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

// Copies `size` bytes from `from` to `to` (the two apart): up to 64 in a few overlapping 16-byte
// moves, for the pieces of a message line; longer ones through memcpy.
inline void CopyLineBytes(char* to, const char* from, qsizetype size)
{
#if defined(__SSE2__) && defined(__x86_64__)
    if (size > 16 && size <= 64) {
        const auto load = [&](qsizetype at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)); };
        const auto store = [&](qsizetype at, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), v); };
        const __m128i first = load(0);
        const __m128i last = load(size - 16);
        if (size > 32) {
            const __m128i second = load(16);
            const __m128i third = load(size - 32);
            store(16, second);
            store(size - 32, third);
        }
        store(0, first);
        store(size - 16, last);
        return;
    }
#endif
    CopyShortBytes(to, from, size_t(size));
}

// A caption as WritePascalString writes it. A text of 8 to 16 characters that stand as they are
// inside quotes (no control character, only Latin-1 letters past ASCII) is looked at in two
// overlapping blocks of eight, and its quotes are found among their bytes; any other goes through
// WritePascalString.
void WriteCaptionLiteral(TLineWriter& out, const QString& text)
{
#if defined(__SSE2__) && defined(__x86_64__)
    const qsizetype size = text.size();
    if (size >= 8 && size <= 16) {
        const auto* chars = reinterpret_cast<const char16_t*>(text.constData());
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars));
        const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + size - 8));
        const auto bad = [](__m128i v) {
            const __m128i control = _mm_set1_epi16(0x20);
            return _mm_or_si128(_mm_or_si128(_mm_subs_epu16(v, _mm_set1_epi16(0xFF)), _mm_subs_epu16(control, v)),
                                _mm_subs_epu16(control, _mm_sub_epi16(v, _mm_set1_epi16(short(0x80)))));
        };
        const __m128i zero = _mm_setzero_si128();
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_or_si128(bad(first), bad(last)), zero)) == 0xFFFF) {
            // The first eight characters' bytes, then the last eight's; the quotes of the last
            // eight that the first hold already are not counted again.
            const __m128i bytes = _mm_packus_epi16(first, last);
            unsigned quotes = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\''))));
            quotes &= ~(((1u << (16 - size)) - 1) << 8);
            qsizetype count = 0;
            for (unsigned q = quotes; q != 0; q &= q - 1)
                ++count;
            char* p = out.Space(size + count + 2);
            *p++ = '\'';
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p), bytes);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p + size - 8), _mm_unpackhi_epi64(bytes, bytes));
            // The quotes doubled in place, from the end; what lies before the first quote stays.
            char* from = p + size;
            char* to = from + count;
            while (to > from) {
                const char c = *--from;
                *--to = c;
                if (c == '\'')
                    *--to = c;
            }
            p[size + count] = '\'';
            out.Advance(p + size + count + 1);
            return;
        }
    }
#endif
    WritePascalString(out, text);
}

// The message functions of an attribute's entries, as MessageFunction writes them. What the lines
// share is written once and copied: the part from the identifier's end to the kind, and each
// caption literal (a caption is one of the stored texts of its language), or the line's whole
// end when its captions are those of the line before. A line whose end is copied is made in one
// go.
void AttributeMessages(TLineWriter& out, bool italianFirst, const TResourceNames& names, int c, const TEntry& entry)
{
    const TVtPOAttribute& attribute = *entry.attribute;
    const QString& name = attribute.AttributeName();
    // An identifier stands in the line as it is; any other name takes the general line.
    if (!names.Identifier(entry.name)) {
        for (const quint8 kinds = names.Kinds(entry.name); TDescPropertyType type : DescTypes)
            if (kinds >> type & 1)
                MessageFunction(out, italianFirst, names, c,
                                TEntry{entry.poClass, &attribute, entry.index, entry.name, type});
        return;
    }
    const char* languages[2] = {};
    TranslationLanguages(attribute, italianFirst, languages);
    // A caption literal written already, of the text it holds.
    struct TLiteral {
        const QString* text;
        qsizetype start;
        qsizetype size;
    };
    TPiece middle;                    // " : string; ..." to the "." before the kind
    TLiteral literals[2][3];          // by language, in the order written
    int literalCount[2] = {};         // how many of each
    TPiece end;                       // the last line's captions and end
    const QString* endTexts[2] = {};  // the texts of the last line's captions
    const QLatin1StringView id = names.Id(entry.name);
    const QLatin1StringView head = names.MessageHead(c);
    const auto line = [&]<std::size_t S, std::size_t K>(TDescPropertyType type, const char(&suffix)[S],
                                                        const char(&kind)[K]) {
        // Each caption is one of the stored texts of its language: the same object when two
        // kinds show the same text.
        const QString* texts[2] = {&attribute.CaptionText(type, false), &attribute.CaptionText(type, true)};
        const bool sameEnd = texts[0] == endTexts[0] && texts[1] == endTexts[1];
        const qsizetype start = out.Size();
        const qsizetype middleSize = middle.size != 0 ? middle.size : head.size() + name.size() + 1;
        char* const begin = out.Space(11 + id.size() + S - 1 + middleSize + K - 1 + (sameEnd ? end.size : 0));
        // The bytes written from `at` on, where they lie now: making room may have moved them.
        const auto written = [&](qsizetype at) { return begin - (start - at); };
        char* p = begin;
        std::memcpy(p, "  function ", 11);
        p += 11;
        CopyLineBytes(p, id.data(), id.size());
        p += id.size();
        std::memcpy(p, suffix, S - 1);
        p += S - 1;
        if (middle.size != 0) {
            CopyLineBytes(p, written(middle.start), middle.size);
        } else {
            middle = {start + (p - begin), middleSize};
            CopyLineBytes(p, head.data(), head.size());
            NarrowAscii(p + head.size(), name);
            p[middleSize - 1] = '.';
        }
        p += middleSize;
        std::memcpy(p, kind, K - 1);
        p += K - 1;
        if (sameEnd) {
            CopyLineBytes(p, written(end.start), end.size);
            out.Advance(p + end.size);
            return;
        }
        out.Advance(p);
        endTexts[0] = texts[0];
        endTexts[1] = texts[1];
        end = Piece(out, [&] {
            // The first language's caption and the second's, in the order the unit's language
            // puts them.
            const auto caption = [&](bool second) {
                TLiteral* literal = literals[second];
                TLiteral* const last = literal + literalCount[second];
                while (literal != last && literal->text != texts[second])
                    ++literal;
                if (literal != last) {
                    out.Repeat(literal->start, literal->size);
                } else {
                    const TPiece piece = Piece(out, [&] {
                        if (languages[second])
                            WriteCaption(out, *texts[second], languages[second]);
                        else
                            WriteCaptionLiteral(out, *texts[second]);
                    });
                    *literal = {texts[second], piece.start, piece.size};
                    ++literalCount[second];
                }
            };
            caption(!italianFirst);
            out << ',';
            caption(italianFirst);
            out << "); end;\r\n";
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

TResourceNames::TResourceNames(const TVtPOClasses& classes)
{
    qsizetype attributes = 0;
    for (int c = 0; c < classes.Count(); ++c)
        attributes += classes.Items(c)->AttributeList()->Count();
    Reserve(classes.Count(), attributes);
    for (int c = 0; c < classes.Count(); ++c) {
        const TVtPOClass& poClass = *classes.Items(c);
        AddClass(poClass);
        const TVtPOAttributes& list = *poClass.AttributeList();
        for (int i = 0; i < list.Count(); ++i)
            AddAttribute(*list.Items(i));
    }
}

void TResourceNames::Reserve(int classes, qsizetype attributes)
{
    classes_.reserve(size_t(classes));
    attributes_.reserve(size_t(attributes));
    bytes_.Reserve(classes * 100 + attributes * 20);
}

void TResourceNames::Clear()
{
    bytes_.TakeBack(0);
    classes_.clear();
    attributes_.clear();
}

void TResourceNames::AddClass(const TVtPOClass& poClass)
{
    const QString& name = poClass.POClassName();
    TClassNames& names = classes_.emplace_back();
    names.first = attributes_.size();
    const auto piece = [&](auto append) {
        const qsizetype start = bytes_.Size();
        append();
        return TPiece{start, bytes_.Size() - start};
    };
    names.stem = piece([&] { WriteUpper(bytes_, QStringView(name).mid(1)); });
    // The pieces below copy pieces of the same room: room for them first.
    bytes_.Reserve(bytes_.Size() + names.stem.size + 18 + 2 * (6 * name.size() + 2) + 52);
    names.id = piece([&] { bytes_.Put(View(names.stem), "_CLASS_DESCRIPTION"); });
    names.literal = piece([&] { WritePascalString(bytes_, name); });
    names.messageHead =
        piece([&] { bytes_.Put(" : string; begin Result := GetMsgMultiLanguage(", View(names.literal), ",'"); });
}

TResourceNames::TAdded TResourceNames::AddAttribute(const TVtPOAttribute& attribute)
{
    TAttributeNames& names = attributes_.emplace_back();
    const QString& name = attribute.AttributeName();
    if (name.isEmpty())  // not written
        return {bytes_.Size(), false};
    const auto kind = [&](TDescPropertyType type) {
        return quint8(quint8(!attribute.CaptionText(type, false).isEmpty()) << type);
    };
    names.kinds = kind(dpDisplayLabel) | kind(dpEditCaption) | kind(dpColumnTitle);
    const TPiece stem = classes_.back().stem;
    const qsizetype start = bytes_.Size();
    const qsizetype upper = start + stem.size + 1;
    // The stem's bytes stay in place while the name is added: room for both first.
    char* p = bytes_.Space(stem.size + 1 + name.size());
    CopyShortBytes(p, bytes_.WrittenSince(stem.start).data(), size_t(stem.size));
    p[stem.size] = '_';
    names.identifier = UpperIdentifier(p + stem.size + 1, name);
    if (names.identifier) {
        bytes_.Advance(p + stem.size + 1 + name.size());
    } else {
        bytes_.Advance(p + stem.size + 1);
        WriteUpper(bytes_, name);
    }
    names.id = {start, bytes_.Size() - start};
    return {upper, names.identifier};
}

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

void WriteClassDescriptionText(TLineWriter& out, const TVtPOClass& poClass)
{
    const TVtUnitMaker* maker = poClass.Maker();
    if (maker && maker->isMasterClass())
        WriteClassResourceId(out, poClass.POClassName());
    else
        WritePascalString(out, poClass.POClassDesc());
}

void WriteAttributeCaptionText(TLineWriter& out, const TVtPOAttribute& attribute, TDescPropertyType type,
                               const TVtPOClass* masterClass)
{
    if (masterClass)
        WriteAttributeResourceId(out, masterClass->POClassName(), attribute.AttributeName(), type);
    else
        WritePascalString(out, attribute.CaptionText(type, false));
}

void WriteResourceUnit(TLineWriter& writer, const TVtUnitMaker& maker, const TResourceNames* gathered)
{
    const TVtPOClasses& classes = *maker.Classes();
    const bool hasEntries = classes.Count() > 0;
    const bool messages = !maker.AppMultiLanguageUnit().isEmpty();
    const TStringList& resourceStrings = *maker.ResourceStrings();
    const bool ownStrings = !IsBlank(resourceStrings.Text());
    // The identifiers' pieces once for every pass; the message functions' texts one class at a
    // time, in one room the classes share.
    std::optional<TResourceNames> own;
    if (!gathered || gathered->Classes() != classes.Count())
        own.emplace(classes);
    const TResourceNames& names = own ? *own : *gathered;
    const auto spillEach = [&](auto each) {
        for (int c = 0; c < classes.Count(); ++c) {
            ForEachEntry(names, *classes.Items(c), c, [&](const TEntry& entry) { each(c, entry); });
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
                PutEntry(writer, names, "  ", c, entry, " = ");
                WritePascalString(writer, entry.attribute ? entry.attribute->CaptionText(entry.kind, false)
                                                          : entry.poClass.POClassDesc());
                writer << ";\r\n";
            });
    }
    if (messages)
        for (int c = 0; c < classes.Count(); ++c) {
            PutEach(writer, names, c, "  function ", " : string;\r\n");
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
            PutEach(writer, names, c, "      ", ";\r\n");
            writer << "    Finally\r\n      EndMessagesRegistration(" << names.Literal(c) << ");\r\n    End;\r\n";
            writer.Spill();
        }
        writer.Line("  end;");
    }
    writer.Line("end.");
}

}  // namespace corvix::unitmaker
