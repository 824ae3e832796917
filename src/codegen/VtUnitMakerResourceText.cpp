// The resource unit of a master: the texts of its classes and attributes, as resource strings or
// as message functions.

#include "VtUnitMaker.h"
#include "VtUnitMakerResourceNames.h"
#include "VtUnitMakerText.h"

#include "AsciiText.h"

#include <optional>
#include <string>
#include <utility>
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
    if (!IsAsciiText(text))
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

// What a line of each kind holds after the identifier and, in a message line, after the
// attribute's name, each padded for a copy of fixed size.
struct TKindPieces {
    char suffix[8];
    qsizetype suffixSize;
    char kind[16];
    qsizetype kindSize;
};
constexpr TKindPieces KindPieces[] = {
    {"", 0, "DisplayLabel',", 14}, {"_EDIT", 5, "EditCaption',", 13}, {"_TITLE", 6, "ColumnTitle',", 13}};

// The class's identifiers, each between `head` and `tail` (its entries' order, as ForEachEntry
// gives them).
template <std::size_t H, std::size_t T>
void PutEach(TLineWriter& out, const TResourceNames& names, int c, const char (&head)[H], const char (&tail)[T])
{
    static_assert(H <= 17 && T <= 17);
    out.Put(head, names.ClassId(c), tail);
    // An attribute's lines in one go, in moves of fixed size, each over the end of the one before:
    // the head and the tail padded, an identifier of up to 32 bytes with the bytes after it.
    char heads[16] = {};
    std::memcpy(heads, head, H - 1);
    char tails[16] = {};
    std::memcpy(tails, tail, T - 1);
    constexpr qsizetype lines = 3 * (H - 1 + T - 1) + 5 + 6 + 48;
    for (size_t a = names.First(c), end = names.End(c); a < end; ++a) {
        const quint8 kinds = names.Kinds(a);
        if (kinds == 0)
            continue;
        const QLatin1StringView id = names.Id(a);
        const qsizetype size = id.size();
        char* p = out.Space(lines + 3 * size);
        char ids[TResourceNames::kIdSlack];
        std::memcpy(ids, id.data(), sizeof ids);
        const auto line = [&](const TKindPieces& pieces) {
            std::memcpy(p, heads, 16);
            p += H - 1;
            if (size <= qsizetype(sizeof ids))
                std::memcpy(p, ids, sizeof ids);
            else
                std::memcpy(p, id.data(), size_t(size));
            p += size;
            std::memcpy(p, pieces.suffix, 8);
            p += pieces.suffixSize;
            std::memcpy(p, tails, 16);
            p += T - 1;
        };
        if (kinds >> dpDisplayLabel & 1)
            line(KindPieces[dpDisplayLabel]);
        if (kinds >> dpEditCaption & 1)
            line(KindPieces[dpEditCaption]);
        if (kinds >> dpColumnTitle & 1)
            line(KindPieces[dpColumnTitle]);
        out.Advance(p);
    }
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

// Writes at `p` a text's literal without its closing quote when each character stands as it is
// inside quotes (no control character, only Latin-1 letters past ASCII): the opening quote and the
// bytes, each quote doubled. Returns the end, or null (with some bytes written) for any other
// text. `p` has room for twice the text, and 16 bytes more.
char* PutOpenLiteral(char* p, QStringView text)
{
    *p++ = '\'';
    const char16_t* chars = text.utf16();
    const qsizetype size = text.size();
#if defined(__SSE2__) && defined(__x86_64__)
    if (size >= 4) {
        // Sixteen characters at a time, narrowed to their bytes (two groups of eight, or of four),
        // groups at the end overlapping those before. A character stands as it is when its high
        // byte is zero and its byte without the top bit is at least a blank (below it lie the
        // control characters and the letters Windows-1252 gives other places); the quotes among
        // bytes seen already are not counted again.
        const __m128i zero = _mm_setzero_si128();
        __m128i high = zero;
        __m128i low = _mm_set1_epi8(0x7F);
        qsizetype quotes = 0;
        const auto look = [&](__m128i first, __m128i second, unsigned unseen) {
            high = _mm_or_si128(high, _mm_or_si128(first, second));
            const __m128i bytes = _mm_packus_epi16(first, second);
            low = _mm_min_epu8(low, _mm_and_si128(bytes, _mm_set1_epi8(0x7F)));
            for (unsigned q = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\'')))) & unseen; q != 0;
                 q &= q - 1)
                ++quotes;
            return bytes;
        };
        const auto load = [&](qsizetype at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + at)); };
        if (size >= 16) {
            qsizetype at = 0;
            for (; at + 16 <= size; at += 16)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p + at), look(load(at), load(at + 8), 0xFFFF));
            if (at < size)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p + size - 16),
                                 look(load(size - 16), load(size - 8), 0xFFFFu << (at - (size - 16)) & 0xFFFF));
        } else if (size >= 8) {
            const __m128i bytes = look(load(0), load(size - 8), 0xFFu | (0xFF00u << (16 - size) & 0xFF00));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p), bytes);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p + size - 8), _mm_unpackhi_epi64(bytes, bytes));
        } else {
            const __m128i four = LoadFirstAndLastFour(chars, size);
            const __m128i bytes = look(four, four, 0x0Fu | (0xF0u << (8 - size) & 0xF0));
            const auto both = std::uint64_t(_mm_cvtsi128_si64(bytes));
            const auto first = std::uint32_t(both);
            const auto last = std::uint32_t(both >> 32);
            std::memcpy(p, &first, 4);
            std::memcpy(p + size - 4, &last, 4);
        }
        const __m128i wrong = _mm_or_si128(_mm_srli_epi16(high, 8), _mm_subs_epu8(_mm_set1_epi8(0x20), low));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(wrong, zero)) != 0xFFFF)
            return nullptr;
        // The quotes doubled in place, from the end; what lies before the first quote stays.
        char* from = p + size;
        char* to = from + quotes;
        while (to > from) {
            const char c = *--from;
            *--to = c;
            if (c == '\'')
                *--to = c;
        }
        return p + size + quotes;
    }
#endif
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = chars[i];
        if (c < u' ' || (c >= 0x80 && (c < 0xA0 || c > 0xFF)))
            return nullptr;
        if (c == u'\'')
            *p++ = '\'';
        *p++ = char(c);
    }
    return p;
}

// Copies `size` bytes from `from` to `to`, which lies at least `size` bytes past it, in moves of
// 16 bytes: N / 16 of them up to N. Up to N - 1 bytes past each end are read or written over.
template <qsizetype N>
char* CopyPiece(char* to, const char* from, qsizetype size)
{
    if (size <= N) {
        [&]<std::size_t... I>(std::index_sequence<I...>)
        {
            (std::memcpy(to + 16 * I, from + 16 * I, 16), ...);
        }
        (std::make_index_sequence<N / 16>());
    } else {
        for (qsizetype at = 0; at < size; at += 16)
            std::memcpy(to + at, from + at, 16);
    }
    return to + size;
}

// The end of a message line at `p`: two captions, each naming its language when given, and the
// line's end; null when a caption does not stand as it is inside quotes.
inline char* PutCaptions(char* p, const QString& first, const char* firstLanguage, const QString& second,
                         const char* secondLanguage)
{
    const auto caption = [&p](const QString& text, const char* language) {
        p = PutOpenLiteral(p, text);
        if (!p)
            return false;
        if (language) {
            *p++ = ' ';
            *p++ = '(';
            for (; *language; ++language)
                *p++ = *language;
            *p++ = ')';
        }
        *p++ = '\'';
        return true;
    };
    if (!caption(first, firstLanguage))
        return nullptr;
    *p++ = ',';
    if (!caption(second, secondLanguage))
        return nullptr;
    std::memcpy(p, "); end;\r\n", 9);
    return p + 9;
}

// The message functions of an attribute whose name is an identifier, as MessageFunction writes
// them, when each caption stands as it is inside quotes: the lines made in one room, the first in
// full and the others from its pieces (the identifier, the part from the identifier's end to the
// kind, and the captions and end when they show the texts of the line before). False, and nothing
// written, for any other.
bool PutAttributeMessages(TLineWriter& out, bool italianFirst, const TResourceNames& names, int c, size_t a,
                          const TVtPOAttribute& attribute)
{
    // The kinds written and their texts, in order.
    const quint8 kinds = names.Kinds(a);
    TDescPropertyType types[3];
    const QString* texts[3][2];
    int count = 0;
    qsizetype longest = 0;
    const auto add = [&](TDescPropertyType type) {
        if (!(kinds >> type & 1))
            return;
        types[count] = type;
        texts[count][0] = &attribute.CaptionText(type, false);
        texts[count][1] = &attribute.CaptionText(type, true);
        longest = std::max({longest, texts[count][0]->size(), texts[count][1]->size()});
        ++count;
    };
    add(dpDisplayLabel);
    add(dpEditCaption);
    add(dpColumnTitle);
    const char* languages[2] = {};
    TranslationLanguages(attribute, italianFirst, languages);
    const QLatin1StringView id = names.Id(a);
    const QLatin1StringView head = names.MessageHead(c);
    const QString& name = attribute.AttributeName();
    const qsizetype prefixSize = 11 + id.size();
    const qsizetype middleSize = head.size() + name.size() + 1;
    // A language's name is under 16 bytes.
    const qsizetype line = prefixSize + 6 + middleSize + 14 + 2 * (2 * longest + 2 + 19) + 8;
    char* const begin = out.Space(count * line + 80);
    char* p = begin;
    std::memcpy(p, "  function ", 11);
    CopyShortBytes(p + 11, id.data(), size_t(id.size()));
    p += prefixSize;
    std::memcpy(p, KindPieces[types[0]].suffix, 8);
    p += KindPieces[types[0]].suffixSize;
    const char* const middle = p;
    CopyPiece<64>(p, head.data(), head.size());
    NarrowAscii(p + head.size(), name);
    p += middleSize;
    p[-1] = '.';
    std::memcpy(p, KindPieces[types[0]].kind, 16);
    p += KindPieces[types[0]].kindSize;
    const char* end = p;
    // The first language's caption and the second's, in the order the unit's language puts them.
    const int before = italianFirst ? 0 : 1;
    const auto captions = [&](const QString* const(&pair)[2]) {
        return PutCaptions(p, *pair[before], languages[before], *pair[1 - before], languages[1 - before]);
    };
    p = captions(texts[0]);
    if (!p)
        return false;
    qsizetype endSize = p - end;
    for (int i = 1; i < count; ++i) {
        const TKindPieces& pieces = KindPieces[types[i]];
        p = CopyPiece<32>(p, begin, prefixSize);
        std::memcpy(p, pieces.suffix, 8);
        p = CopyPiece<80>(p + pieces.suffixSize, middle, middleSize);
        std::memcpy(p, pieces.kind, 16);
        p += pieces.kindSize;
        if (texts[i][0] == texts[i - 1][0] && texts[i][1] == texts[i - 1][1]) {
            p = CopyPiece<48>(p, end, endSize);
            continue;
        }
        end = p;
        p = captions(texts[i]);
        if (!p)
            return false;
        endSize = p - end;
    }
    out.Advance(p);
    return true;
}

// The message functions of an attribute's entries, as MessageFunction writes them.
void AttributeMessages(TLineWriter& out, bool italianFirst, const TResourceNames& names, int c, const TEntry& entry)
{
    const TVtPOAttribute& attribute = *entry.attribute;
    // An identifier stands in the lines as it is; any other name, or a caption that does not
    // stand as it is inside quotes, takes the general line.
    if (names.Identifier(entry.name) && PutAttributeMessages(out, italianFirst, names, c, entry.name, attribute))
        return;
    for (const quint8 kinds = names.Kinds(entry.name); TDescPropertyType type : DescTypes)
        if (kinds >> type & 1)
            MessageFunction(out, italianFirst, names, c,
                            TEntry{entry.poClass, &attribute, entry.index, entry.name, type});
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
    bytes_.Reserve(bytes_.Size() + kHeadSlack);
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
    char* p = bytes_.Space(stem.size + 1 + name.size() + kIdSlack);
    CopyShortBytes(p, bytes_.WrittenSince(stem.start).data(), size_t(stem.size));
    p[stem.size] = '_';
    names.identifier = UpperIdentifier(p + stem.size + 1, name);
    if (names.identifier) {
        bytes_.Advance(p + stem.size + 1 + name.size());
    } else {
        bytes_.Advance(p + stem.size + 1);
        WriteUpper(bytes_, name);
        bytes_.Reserve(bytes_.Size() + kIdSlack);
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
