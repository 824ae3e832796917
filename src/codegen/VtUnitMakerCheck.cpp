// The check of a maker's filling before any file is touched: everything that would give a unit
// the compiler or the framework refuses, or a text that cannot be written as it stands.

#include "VtUnitMaker.h"
#include "VtUnitMakerMessages.h"
#include "VtUnitMakerResourceNames.h"
#include "VtUnitMakerText.h"

#include "AsciiText.h"
#include "Formats.h"
#include "PermaPrefixes.h"
#include "TextCodecs.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace corvix::unitmaker {

using namespace corvix::vtunitmaker_enums;

namespace {

using namespace VtUnitMakerMessages;

// Reserved words, and the names the generated code uses beside the attributes' own, in lower case.
constexpr std::string_view ReservedWords[] = {
    "and", "array", "as", "asm", "begin", "case", "class", "const", "constructor", "destructor", "dispinterface", "div",
    "do", "downto", "else", "end", "except", "exports", "file", "finalization", "finally", "for", "function", "goto",
    "if", "implementation", "in", "inherited", "initialization", "inline", "interface", "is", "label", "library", "mod",
    "nil", "not", "object", "of", "operator", "or", "out", "packed", "procedure", "program", "property", "raise",
    "record", "repeat", "resourcestring", "set", "shl", "shr", "string", "then", "threadvar", "to", "try", "type",
    "unit", "until", "uses", "var", "while", "with", "xor", "private", "protected", "public", "published", "strict",
    "automated",
    // names of the templates
    "index", "result", "container", "value", "self", "changetype", "aobject", "errorlist", "propertyname",
    "masterreference", "mastercontainername", "references", "masterattribname", "format", "sametext", "getstrprop",
    "setstrprop", "poapplanguage", "podblanguage", "aapplanguageid", "disposereferences"};

const std::unordered_set<std::string_view>& ReservedNames()
{
    static const std::unordered_set<std::string_view> names(std::begin(ReservedWords), std::end(ReservedWords));
    return names;
}

// The longest reserved name is shorter.
constexpr qsizetype MaxReservedSize = 32;

// The second letters of the reserved names by length and first letter: most identifiers are told
// apart here. (Every reserved name has two letters at least.)
constexpr auto ReservedSecondLetters = [] {
    std::array<std::array<quint32, 26>, MaxReservedSize + 1> letters{};
    for (std::string_view name : ReservedWords)
        letters[name.size()][size_t(name[0] - 'a')] |= 1u << (name[1] - 'a');
    return letters;
}();

// Whether the identifier (ASCII only, of two to MaxReservedSize characters) is a reserved name.
Q_NEVER_INLINE bool IsReservedName(QStringView identifier)
{
    char lower[MaxReservedSize];
    for (qsizetype i = 0; i < identifier.size(); ++i) {
        const char c = static_cast<char>(identifier[i].unicode());
        lower[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
    return ReservedNames().contains(std::string_view(lower, size_t(identifier.size())));
}

// An identifier (ASCII only) is reserved in any letter case.
Q_ALWAYS_INLINE bool IsReserved(QStringView identifier)
{
    const qsizetype size = identifier.size();
    if (size < 2 || size > MaxReservedSize)
        return false;
    const unsigned first = (identifier[0].unicode() | 0x20u) - u'a';
    const unsigned second = (identifier[1].unicode() | 0x20u) - u'a';
    return first < 26 && second < 26 && (ReservedSecondLetters[size_t(size)][first] >> second & 1) &&
           IsReservedName(identifier);
}

// Names that must differ without regard to letter case, in one flat table: each is kept in upper
// case and as given, in two character buffers, and found by the hash of its upper case. Adding a
// name costs no allocation of its own.
class TNameSet {
public:
    // Adds the name; when one that differs only in letter case is there already, adds nothing
    // and returns that one as it was given.
    std::optional<QString> Add(QStringView upper, QStringView given)
    {
        const quint32 hash = Hash(upper);
        TSlot& slot = Lookup(upper, hash);
        if (!Free(slot))
            return Given(slot);
        Store(slot, upper, given, hash);
        return std::nullopt;
    }
    // The name as given that differs only in letter case, if there is one; `hash` is Hash(upper).
    std::optional<QString> Find(QStringView upper, quint32 hash)
    {
        const TSlot& slot = Lookup(upper, hash);
        return !Free(slot) ? std::optional<QString>(Given(slot)) : std::nullopt;
    }
    // Adds the name, or replaces the one that differs only in letter case.
    void Put(QStringView upper, QStringView given, quint32 hash) { Store(Lookup(upper, hash), upper, given, hash); }
    // Empties the set, keeping its room: the slots of an older generation count as free.
    void Clear()
    {
        ++generation_;
        chars_.clear();
        count_ = 0;
    }
    // Makes room for `names` more names, and for about `characters` characters of them.
    void Reserve(qsizetype names, qsizetype characters)
    {
        size_t size = std::max<size_t>(64, slots_.size());
        while (size < size_t(count_ + names) * 2)
            size *= 2;
        if (size > slots_.size())
            Rehash(size);
        chars_.reserve(chars_.size() + size_t(characters));
    }

private:
    // Offsets into chars_; a slot of another generation is free.
    struct TSlot {
        quint32 upper = 0;
        quint32 given = 0;
        quint32 upperSize = 0;
        quint32 givenSize = 0;
        quint32 hash = 0;
        quint32 generation = 0;
    };

public:
    // FNV-1a over four characters at a time, its bits mixed at the end so that the low ones,
    // which pick the slot, depend on every character.
    static quint32 Hash(QStringView text)
    {
        const char16_t* chars = text.utf16();
        const qsizetype size = text.size();
        quint64 hash = 14695981039346656037ull ^ quint64(size);
        qsizetype i = 0;
        for (; i + 4 <= size; i += 4) {
            quint64 word;
            std::memcpy(&word, chars + i, sizeof word);
            hash = (hash ^ word) * 1099511628211ull;
            hash ^= hash >> 29;
        }
        for (; i < size; ++i)
            hash = (hash ^ chars[i]) * 1099511628211ull;
        hash ^= hash >> 33;
        hash *= 0xff51afd7ed558ccdull;
        return quint32(hash ^ (hash >> 33));
    }

private:
    bool Free(const TSlot& slot) const { return slot.generation != generation_; }

    TSlot& Lookup(QStringView upper, quint32 hash)
    {
        if ((count_ + 1) * 2 > qsizetype(slots_.size()))
            Rehash(std::max<size_t>(64, slots_.size() * 2));
        const size_t mask = slots_.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            TSlot& slot = slots_[i];
            if (Free(slot) || (slot.hash == hash && slot.upperSize == quint32(upper.size()) &&
                               std::equal(upper.utf16(), upper.utf16() + upper.size(), chars_.data() + slot.upper)))
                return slot;
        }
    }
    void Store(TSlot& slot, QStringView upper, QStringView given, quint32 hash)
    {
        count_ += Free(slot);
        const auto start = quint32(chars_.size());
        // A name given in upper case is kept once.
        const bool same = given.utf16() == upper.utf16() && given.size() == upper.size();
        chars_.resize(start + size_t(upper.size()) + (same ? 0 : size_t(given.size())));
        std::memcpy(chars_.data() + start, upper.utf16(), size_t(upper.size()) * sizeof(char16_t));
        if (!same)
            std::memcpy(chars_.data() + start + upper.size(), given.utf16(), size_t(given.size()) * sizeof(char16_t));
        slot = {start,
                same ? start : start + quint32(upper.size()),
                quint32(upper.size()),
                quint32(given.size()),
                hash,
                generation_};
    }
    QString Given(const TSlot& slot) const
    {
        return QStringView(chars_.data() + slot.given, qsizetype(slot.givenSize)).toString();
    }
    void Rehash(size_t size)
    {
        std::vector<TSlot> old(size);
        old.swap(slots_);
        for (const TSlot& slot : old)
            if (!Free(slot))
                for (size_t i = slot.hash & (size - 1);; i = (i + 1) & (size - 1))
                    if (Free(slots_[i])) {
                        slots_[i] = slot;
                        break;
                    }
    }

    std::vector<char16_t> chars_;
    std::vector<TSlot> slots_;
    qsizetype count_ = 0;
    quint32 generation_ = 1;
};

// An ASCII name put together from pieces, as given and in upper case.
class TNameBuilder {
public:
    TNameBuilder& operator<<(QStringView ascii)
    {
        QChar* given = Room(ascii.size());
        QChar* upper = upper_.data() + size_;
        for (qsizetype i = 0; i < ascii.size(); ++i) {
            const char16_t c = ascii[i].unicode();
            Q_ASSERT(c < 0x80);
            given[i] = QChar(c);
            upper[i] = QChar(c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c);
        }
        size_ += ascii.size();
        return *this;
    }
    TNameBuilder& operator<<(const char* ascii) { return *this << std::string_view(ascii); }
    TNameBuilder& operator<<(std::string_view ascii)
    {
        const auto size = qsizetype(ascii.size());
        QChar* given = Room(size);
        QChar* upper = upper_.data() + size_;
        for (qsizetype i = 0; i < size; ++i) {
            const char c = ascii[i];
            given[i] = QChar::fromLatin1(c);
            upper[i] = QChar::fromLatin1(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
        }
        size_ += size;
        return *this;
    }
    void Clear() { size_ = 0; }
    // Keeps the first `size` characters.
    void Truncate(qsizetype size) { size_ = std::min(size_, size); }
    QStringView Given() const { return QStringView(given_.data(), size_); }
    QStringView Upper() const { return QStringView(upper_.data(), size_); }

private:
    QChar* Room(qsizetype size)
    {
        if (size_ + size > qsizetype(given_.size())) {
            given_.resize(size_t(std::max<qsizetype>(64, 2 * (size_ + size))));
            upper_.resize(given_.size());
        }
        return given_.data() + size_;
    }

    std::vector<QChar> given_;
    std::vector<QChar> upper_;
    qsizetype size_ = 0;
};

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

bool IsIdentifier(QStringView name)
{
    // By character below 128: 1 for a letter or "_", 2 for a digit.
    static constexpr auto kinds = [] {
        std::array<quint8, 128> table{};
        for (int c = 0; c < 128; ++c)
            table[size_t(c)] = quint8((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ? 1
                                      : c >= '0' && c <= '9'                                       ? 2
                                                                                                   : 0);
        return table;
    }();
    const char16_t* chars = name.utf16();
    const qsizetype size = name.size();
    if (size == 0 || chars[0] >= 128 || kinds[chars[0]] != 1)
        return false;
    for (qsizetype i = 1; i < size; ++i)
        if (chars[i] >= 128 || kinds[chars[i]] == 0)
            return false;
    return true;
}

// Identifiers joined by dots; no part may be empty.
bool IsDottedIdentifier(QStringView name)
{
    for (qsizetype start = 0;;) {
        const qsizetype dot = name.indexOf(u'.', start);
        if (!IsIdentifier(name.sliced(start, (dot < 0 ? name.size() : dot) - start)))
            return false;
        if (dot < 0)
            return true;
        start = dot + 1;
    }
}

// Whether the texts are the same in any letter case; ASCII ones are told in place.
bool SameText(QStringView a, QStringView b)
{
    if (!IsAsciiText(a) || !IsAsciiText(b))
        return a.compare(b, Qt::CaseInsensitive) == 0;
    return SameTextAscii(a, b);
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
    const QString* first;
    const QString* second = nullptr;

    QString Text() const { return second ? Format(message(), {*first, *second}) : Format(message(), {*first}); }
};

// The forms of an attribute's member names: before and after the name. The first four every
// attribute takes, the rest a container.
constexpr std::pair<std::string_view, std::string_view> MemberForms[] = {
    {"", ""},    {"_", ""},     {"Get", ""},    {"Set", ""},     {"Get", "Count"}, {"", "Count"},
    {"Add", ""}, {"Clear", ""}, {"Delete", ""}, {"IndexOf", ""}, {"Insert", ""},   {"Remove", ""}};

bool StartsWithUpper(std::string_view upper, std::string_view part)
{
    if (upper.size() < part.size())
        return false;
    for (size_t i = 0; i < part.size(); ++i)
        if (upper[i] != (part[i] >= 'a' && part[i] <= 'z' ? char(part[i] - 'a' + 'A') : part[i]))
            return false;
    return true;
}

bool EndsWithUpper(std::string_view upper, std::string_view part)
{
    return upper.size() >= part.size() && StartsWithUpper(upper.substr(upper.size() - part.size()), part);
}

// The attribute names (upper case) one of whose member names is a class member's.
const std::unordered_set<std::string_view>& NamesOfClassMembers()
{
    static const std::vector<std::string> storage = [] {
        std::vector<std::string> result;
        for (const char* member : ClassMembers) {
            std::string upper(member);
            for (char& c : upper)
                c = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
            for (const auto& [before, after] : MemberForms)
                if (upper.size() > before.size() + after.size() && StartsWithUpper(upper, before) &&
                    EndsWithUpper(upper, after))
                    result.push_back(upper.substr(before.size(), upper.size() - before.size() - after.size()));
        }
        return result;
    }();
    static const std::unordered_set<std::string_view> names(storage.begin(), storage.end());
    return names;
}

// The attribute's member names can meet another's only when the name (an identifier, in upper
// case) starts with a form's prefix, ends with its suffix or gives a class member's name: two
// prefixes differ within the shorter one, so any other pair of names whose forms meet are the
// same name.
bool MayMeetOtherMembers(std::string_view upper)
{
    static constexpr std::string_view prefixes[] = {"_",      "GET",     "SET",    "ADD",   "CLEAR",
                                                    "DELETE", "INDEXOF", "INSERT", "REMOVE"};
    if (upper.empty())
        return false;
    // By first letter, the prefixes that begin with it (a bit each): most names meet one at most.
    static constexpr auto byFirst = [] {
        std::array<quint16, 128> first{};
        for (size_t i = 0; i < std::size(prefixes); ++i)
            first[size_t(prefixes[i][0])] |= quint16(1u << i);
        return first;
    }();
    // A prefix's letters compared one by one: most names differ at the second.
    const auto startsWith = [&](std::string_view prefix) {
        if (upper.size() < prefix.size())
            return false;
        for (size_t i = 1; i < prefix.size(); ++i)
            if (upper[i] != prefix[i])
                return false;
        return true;
    };
    if (static_cast<unsigned char>(upper[0]) < 128)
        for (unsigned bits = byFirst[size_t(upper[0])]; bits != 0; bits &= bits - 1)
            if (startsWith(prefixes[std::countr_zero(bits)]))
                return true;
    if (upper.ends_with("COUNT"))
        return true;
    // The first letters of the names of NamesOfClassMembers by length: most names are told apart here.
    static const std::array<quint32, 64> firstLetters = [] {
        std::array<quint32, 64> letters{};
        for (std::string_view name : NamesOfClassMembers())
            if (name.size() < letters.size() && name[0] >= 'A' && name[0] <= 'Z')
                letters[name.size()] |= 1u << (name[0] - 'A');
            else
                letters.fill(~0u);  // a name this table cannot hold: every name is looked up
        return letters;
    }();
    if (upper.size() < firstLetters.size() && upper[0] >= 'A' && upper[0] <= 'Z' &&
        !(firstLetters[upper.size()] >> (upper[0] - 'A') & 1))
        return false;
    return NamesOfClassMembers().contains(upper);
}

// Whether texts are plain: every one of their characters is written as it stands, a Latin-1
// character the code page keeps at its own code and, in a `quoted` text, no control character and
// none of the characters that end a quoted text of a comment. The texts are looked at one after
// another, and what was found is read once at the end.
class TPlainLook {
public:
    template <bool quoted>
    Q_ALWAYS_INLINE void Look(const QString& text)
    {
        // Most texts are empty: told by their size alone.
        const qsizetype size = text.size();
        if (size == 0)
            return;
        const char16_t* chars = text.data_ptr().data();
#if defined(__SSE2__) && defined(__x86_64__)
        // Eight characters at a time, the last eight first; a text of four to seven in its first
        // and last four, a shorter one in its first, middle and last.
        const auto load = [&](qsizetype at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + at)); };
        if (size >= 8) {
            Look<quoted>(load(size - 8));
            for (qsizetype i = 0; i + 8 < size; i += 8)
                Look<quoted>(load(i));
        } else if (size >= 4) {
            Look<quoted>(LoadFirstAndLastFour(chars, size));
        } else {
            __m128i v = _mm_set1_epi16(short(chars[0]));
            v = _mm_insert_epi16(v, chars[size / 2], 1);
            Look<quoted>(_mm_insert_epi16(v, chars[size - 1], 2));
        }
#else
        // By character below 256: 1 when no text takes it as it stands, 2 when a quoted one does not.
        static constexpr auto kinds = [] {
            std::array<quint8, 256> table{};
            for (int c = 0; c < 256; ++c)
                table[size_t(c)] = quint8(c >= 0x7F && c < 0xA0 ? 1 : 0) |
                                   quint8(c < 0x20 || c == '\'' || c == '}' || c == ';' || c == '"' ? 2 : 0);
            return table;
        }();
        constexpr quint8 odd = quoted ? 3 : 1;
        for (qsizetype i = 0; i < size; ++i)
            found_ |= (chars[i] > 0xFF ? odd : kinds[chars[i]]) & odd;
#endif
    }

    bool Plain() const
    {
#if defined(__SSE2__) && defined(__x86_64__)
        return _mm_movemask_epi8(_mm_cmpeq_epi16(bad_, _mm_setzero_si128())) == 0xFFFF;
#else
        return found_ == 0;
#endif
    }

private:
#if defined(__SSE2__) && defined(__x86_64__)
    // Eight characters: beyond Latin-1, in 0x7F-0x9F, and for a quoted text below 0x20 or one of
    // the characters that end it, leave a lane not zero.
    template <bool quoted>
    Q_ALWAYS_INLINE void Look(__m128i v)
    {
        bad_ = _mm_or_si128(bad_, _mm_subs_epu16(v, _mm_set1_epi16(0xFF)));
        bad_ = _mm_or_si128(bad_, _mm_subs_epu16(_mm_set1_epi16(0x21), _mm_sub_epi16(v, _mm_set1_epi16(0x7F))));
        if constexpr (quoted) {
            bad_ = _mm_or_si128(bad_, _mm_subs_epu16(_mm_set1_epi16(0x20), v));
            const auto is = [&](char16_t c) { return _mm_cmpeq_epi16(v, _mm_set1_epi16(short(c))); };
            bad_ =
                _mm_or_si128(bad_, _mm_or_si128(_mm_or_si128(is(u'\''), is(u'}')), _mm_or_si128(is(u';'), is(u'"'))));
        }
    }

    __m128i bad_ = _mm_setzero_si128();
#else
    quint8 found_ = 0;
#endif
};

class TChecker {
public:
    TChecker(const TVtUnitMaker& maker, TResourceNames& names)
        : maker_(maker), master_(maker.isMasterClass()), constsUnit_(maker.OutUnitName() + "Consts"), names_(names)
    {}

    QStringList Run()
    {
        const TVtPOClasses& classes = *maker_.Classes();
        classNames_.Reserve(2 * classes.Count(), 2 * classes.Count() * 24);
        CheckUnit();
        names_.Clear();
        if (master_) {
            qsizetype attributes = 0;
            for (int i = 0; i < classes.Count(); ++i)
                attributes += classes.Items(i)->AttributeList()->Count();
            names_.Reserve(classes.Count(), attributes);
            FindHeads();
            // A master names one text per class and up to three per attribute; those of a class
            // apart are not gathered, and the others' make room as they come.
            resourceIds_.Reserve(classes.Count(), classes.Count() * 24);
        }
        for (int i = 0; i < classes.Count(); ++i)
            CheckClass(i, *classes.Items(i));
        return problems_;
    }

private:
    void Add(const TPlace& place, const QString& problem) { problems_ << "  " + place.Text() + ": " + problem; }

    // A name written as an identifier; with `reserved`, no reserved word or template name either.
    bool Name(const TPlace& place, const char* property, QStringView value, bool reserved = true, bool dotted = false)
    {
        return KnownName(place, property, value, dotted ? IsDottedIdentifier(value) : IsIdentifier(value), reserved);
    }
    // The same, whether the value is an identifier known already.
    bool KnownName(const TPlace& place, const char* property, QStringView value, bool identifier, bool reserved)
    {
        if (!identifier)
            return Refuse(place, ERR_NOT_IDENTIFIER, property, value);
        if (reserved && IsReserved(value))
            return Refuse(place, ERR_RESERVED_NAME, property, value);
        return true;
    }
    // Adds the problem of a name (kept apart from the look at the name, which most names pass);
    // false.
    Q_NEVER_INLINE bool Refuse(const TPlace& place, QString (*message)(), const char* property, QStringView value)
    {
        Add(place, Format(message(), {QString::fromLatin1(property), value.toString()}));
        return false;
    }

    // A text written inside quotes of a comment: none of `forbidden`, no control character.
    void Quoted(const TPlace& place, const char* property, const QString& value, QLatin1StringView forbidden)
    {
        if (std::any_of(value.begin(), value.end(), [&](QChar c) {
                return c < u' ' || c == QChar(0x7F) ||
                       std::any_of(forbidden.begin(), forbidden.end(), [&](char f) { return c == QLatin1Char(f); });
            }))
            Add(place, Format(ERR_CHARACTERS(), {QString::fromLatin1(property), value}));
    }

    void Encoding(const TPlace& place, const char* property, const QString& value)
    {
        // ASCII, as most texts are, and the Latin-1 letters, which the code page keeps at their
        // own codes, encode as they stand.
        bool latin1 = true;
        for (const QChar c : value)
            latin1 &= c.unicode() < 0x80 || (c.unicode() >= 0xA0 && c.unicode() <= 0xFF);
        if (!latin1 && !CanEncodeText(value, TEncoding::ANSI))
            Add(place, Format(ERR_ENCODING(), {QString::fromLatin1(property)}));
    }

    // Records a name in a set of names that must differ without regard to letter case.
    void Unique(TNameSet& seen, const TPlace& place, const char* property, const QString& value)
    {
        Unique(seen, place, property, value.toUpper(), value);
    }
    void Unique(TNameSet& seen, const TPlace& place, const char* property, QStringView upper, QStringView given)
    {
        if (const std::optional<QString> existing = seen.Add(upper, given))
            Add(place, Format(ERR_DUPLICATE_NAME(), {QString::fromLatin1(property), given.toString(), *existing}));
    }

    void CheckUnit()
    {
        const TPlace place{STR_UNIT, &maker_.OutUnitName()};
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
            resourceIds_.Add(u"REGISTERMESSAGES", u"RegisterMessages");
    }

    // Every resource identifier of a class begins with its stem (its name without the first
    // letter, in upper case), and the part of an identifier before its first "_" is its head. A
    // class is apart when its stem holds no "_" and is no other class's head nor a resource
    // string's: then its identifiers can meet only each other. They cannot either when its
    // attributes' names differ (in any letter case), none is another's with a kind's suffix and
    // none gives the class text's identifier. The identifiers of a class apart are not gathered.
    // FindHeads counts the heads of every class and resource string; ApartClass tells a class.
    void FindHeads()
    {
        const TVtPOClasses& classes = *maker_.Classes();
        heads_.clear();
        heads_.reserve(size_t(classes.Count() + maker_.ResourceStrings()->Count()));
        stemHeads_.resize(size_t(classes.Count()));
        for (int i = 0; i < classes.Count(); ++i) {
            const QString& name = classes.Items(i)->POClassName();
            const QStringView stem = QStringView(name).mid(1);
            // An ASCII stem is its identifier's beginning in upper case.
            stemHeads_[size_t(i)] = IsAsciiText(stem) ? HeadHash(stem) : HeadHash(ClassResourceId(name));
            heads_.push_back(stemHeads_[size_t(i)]);
        }
        for (int i = 0; i < maker_.ResourceStrings()->Count(); ++i) {
            const QString line = maker_.ResourceStrings()->Strings(i);
            if (line.contains(u'='))
                heads_.push_back(HeadHash(line.left(line.indexOf(u'=')).trimmed().toUpper()));
        }
        std::sort(heads_.begin(), heads_.end());
    }

    // The hash of a head: of the text's characters before its first "_", ASCII letters in upper
    // case. Equal heads give equal hashes; different heads of equal hashes only make a class
    // look less apart than it is.
    static quint64 HeadHash(QStringView text)
    {
        quint64 hash = 14695981039346656037ull;
        for (const QChar c : text) {
            char16_t u = c.unicode();
            if (u == u'_')
                break;
            if (u >= u'a' && u <= u'z')
                u = char16_t(u - (u'a' - u'A'));
            hash = (hash ^ u) * 1099511628211ull;
        }
        return hash;
    }

    bool ApartClass(int i, const TVtPOClass& poClass)
    {
        const QStringView stem = QStringView(poClass.POClassName()).mid(1);
        if (!std::all_of(stem.begin(), stem.end(), [](QChar c) { return c.unicode() < 0x80 && c != u'_'; }))
            return false;
        if (const auto [first, last] = std::equal_range(heads_.begin(), heads_.end(), stemHeads_[size_t(i)]);
            last - first != 1)
            return false;
        // The hashes of the names in a table twice their number at least: equal names give equal
        // hashes, and equal hashes of different names only cost the gathering.
        size_t tableSize = 16;
        while (tableSize < 2 * facts_.size())
            tableSize *= 2;
        hashes_.assign(tableSize, 0);
        stripped_.clear();
        // The hash's slot, or the free one where it goes.
        const auto slot = [&](quint64 hash) -> quint64& {
            size_t i = hash & (tableSize - 1);
            while (hashes_[i] != 0 && hashes_[i] != hash)
                i = (i + 1) & (tableSize - 1);
            return hashes_[i];
        };
        for (const TNameFacts& facts : facts_) {
            if (!facts.identifier)
                continue;  // no identifiers
            const std::string_view name = Upper(facts);
            if (name == "CLASS_DESCRIPTION")
                return false;
            // The hash of the name, and of the name without "_EDIT" or "_TITLE" when it ends so.
            if (name.ends_with("_EDIT"))
                stripped_.push_back(NameHash(name.substr(0, name.size() - 5)));
            else if (name.ends_with("_TITLE"))
                stripped_.push_back(NameHash(name.substr(0, name.size() - 6)));
            const quint64 hash = NameHash(name);
            quint64& at = slot(hash);
            if (at == hash)
                return false;
            at = hash;
        }
        return std::none_of(stripped_.begin(), stripped_.end(), [&](quint64 hash) { return slot(hash) == hash; });
    }

    // A hash of an identifier's upper case, eight bytes at a time (the last eight, or a shorter
    // name's first four and last four, over bytes taken already); never 0.
    static quint64 NameHash(std::string_view name)
    {
        const char* bytes = name.data();
        const size_t size = name.size();
        quint64 hash = 14695981039346656037ull ^ size;
        const auto mix = [&](quint64 word) {
            hash = (hash ^ word) * 1099511628211ull;
            hash ^= hash >> 29;
        };
        if (size >= 8) {
            quint64 word;
            size_t i = 0;
            for (; i + 8 <= size; i += 8) {
                std::memcpy(&word, bytes + i, sizeof word);
                mix(word);
            }
            if (i < size) {
                std::memcpy(&word, bytes + size - 8, sizeof word);
                mix(word);
            }
        } else if (size >= 4) {
            quint32 first;
            quint32 last;
            std::memcpy(&first, bytes, sizeof first);
            std::memcpy(&last, bytes + size - 4, sizeof last);
            mix(quint64(first) | quint64(last) << 32);
        } else {
            for (size_t i = 0; i < size; ++i)
                mix(quint8(bytes[i]));
        }
        // Its bits mixed at the end, so that the low ones, which pick the slot, depend on every byte.
        hash ^= hash >> 33;
        hash *= 0xff51afd7ed558ccdull;
        hash ^= hash >> 33;
        return hash | (hash == 0);
    }

    // The names of the class's attributes, looked at once: whether each is an identifier, and an
    // identifier's upper case. They go with the class's names for the resource unit, which a
    // master keeps for every class and any other maker for the class being checked.
    void FindNames(const TVtPOClass& poClass)
    {
        if (!master_)
            names_.Clear();
        names_.AddClass(poClass);
        const TVtPOAttributes& list = *poClass.AttributeList();
        facts_.resize(size_t(list.Count()));
        for (int i = 0; i < list.Count(); ++i) {
            const TVtPOAttribute& attribute = *list.Items(i);
            TNameFacts& facts = facts_[size_t(i)];
            const TResourceNames::TAdded added = names_.AddAttribute(attribute);
            facts.identifier = added.identifier;
            facts.upper = added.upper;
            facts.size = attribute.AttributeName().size();
        }
    }
    struct TNameFacts {
        bool identifier = false;
        qsizetype upper = 0;  // where an identifier's upper case lies among names_'s bytes
        qsizetype size = 0;
    };
    std::string_view Upper(const TNameFacts& facts) const { return names_.Bytes(facts.upper, facts.size); }

    void CheckClass(int index, const TVtPOClass& poClass)
    {
        const QString& c = poClass.POClassName();
        const TPlace place{STR_CLASS, &c};
        // The stem of the resource identifiers, when ASCII lets them be put together in place.
        const bool asciiClass = std::all_of(c.begin(), c.end(), [](QChar ch) { return ch.unicode() < 0x80; });
        if (Name(place, "POClassName", c)) {
            // An identifier is ASCII: its upper case is put together in place.
            name_.Clear();
            name_ << c;
            Unique(classNames_, place, "POClassName", name_.Upper(), name_.Given());
        }
        Name(place, "BaseClass", poClass.BaseClass());
        const QString desc = poClass.POClassDesc();
        const QString desc2 = poClass.POClassDesc2();
        // Plain texts give no problem; any other is looked at for each.
        TPlainLook look;
        look.Look<true>(poClass.StorageName());
        look.Look<false>(desc);
        look.Look<false>(desc2);
        if (!look.Plain()) {
            Quoted(place, "StorageName", poClass.StorageName(), QLatin1StringView("'};"));
            Encoding(place, "StorageName", poClass.StorageName());
            Encoding(place, "POClassDesc", desc);
            Encoding(place, "POClassDesc2", desc2);
        }
        if (master_) {
            if (asciiClass) {
                // The identifier is upper case already: as given and as compared, it is the same.
                name_.Clear();
                name_ << QStringView(c).mid(1) << std::string_view("_CLASS_DESCRIPTION");
                if (KnownName(place, "POClassName", name_.Upper(), IsIdentifier(name_.Upper()), false))
                    Unique(resourceIds_, place, "POClassName", name_.Upper(), name_.Upper());
            } else if (const QString id = ClassResourceId(c); Name(place, "POClassName", id, false)) {
                Unique(resourceIds_, place, "POClassName", id);
            }
            if (!poClass.ChildUnitPrefix().isEmpty()) {
                // The child class: the prefix after the name's first letter.
                const QString& prefix = maker_.ChildPrefix();
                if (asciiClass &&
                    std::all_of(prefix.begin(), prefix.end(), [](QChar ch) { return ch.unicode() < 0x80; })) {
                    name_.Clear();
                    name_ << QStringView(c).left(1) << QStringView(prefix) << QStringView(c).mid(1);
                    if (IsIdentifier(name_.Given()))
                        Unique(classNames_, place, "POClassName", name_.Upper(), name_.Given());
                } else if (const QString child = InsertClassPrefix(c, prefix); IsIdentifier(child)) {
                    Unique(classNames_, place, "POClassName", child);
                }
                CheckChildUnitName(place, poClass.ChildUnitName());
            }
        }
        const TVtPOAttributes& list = *poClass.AttributeList();
        FindNames(poClass);
        apartClass_ = master_ && ApartClass(index, poClass);
        // Most classes' attributes have names no other member name can meet but the same name:
        // then the names alone are compared. (A nameless attribute is no identifier.)
        allMembers_ = std::any_of(facts_.begin(), facts_.end(), [&](const TNameFacts& facts) {
            return facts.identifier && MayMeetOtherMembers(Upper(facts));
        });
        members_.Clear();
        if (allMembers_)
            for (const char* member : ClassMembers) {
                name_.Clear();
                name_ << member;
                members_.Add(name_.Upper(), name_.Given());
            }
        for (int i = 0; i < list.Count(); ++i)
            if (const TVtPOAttribute& attribute = *list.Items(i); IsWritten(attribute))
                CheckAttribute(poClass, attribute, facts_[size_t(i)].identifier, asciiClass);
    }

    void CheckChildUnitName(const TPlace& place, const QString& name)
    {
        const QString unit = UnitNameOf(name);
        if (!Name(place, "ChildUnitName", unit, true, true))
            return;
        for (const QString& own : {std::cref(maker_.OutUnitName()), std::cref(constsUnit_)})
            if (SameText(unit, own))
                Add(place, Format(ERR_DUPLICATE_NAME(), {QStringLiteral("ChildUnitName"), unit, own}));
    }

    void CheckAttribute(const TVtPOClass& poClass, const TVtPOAttribute& attribute, bool identifier, bool asciiClass)
    {
        const QString& n = attribute.AttributeName();
        static const QString noName = QStringLiteral("");
        const TPlace place{STR_ATTRIBUTE, &poClass.POClassName(), n.isNull() ? &noName : &n};
        const TPOAttributeType type = attribute.AttributeType();
        // The member names of a class apart differ (as ApartClass found): only the others are looked at.
        if (KnownName(place, "AttributeName", n, identifier, true) && (allMembers_ || !apartClass_))
            CheckMembers(place, attribute);
        if (type == atUnknown)
            Add(place, ERR_UNKNOWN_TYPE());
        CheckKind(place, attribute);
        CheckLimits(place, attribute);
        if (attribute.isTranslation())
            CheckTranslation(place, poClass, attribute);
        if (!PlainTexts(attribute))
            CheckTexts(place, attribute);
        if (master_ && !apartClass_ && identifier)
            CheckResourceIds(place, poClass, attribute, asciiClass);
    }

    // The resource identifiers of the attribute's captions, among those of every class.
    Q_NEVER_INLINE void CheckResourceIds(const TPlace& place, const TVtPOClass& poClass,
                                         const TVtPOAttribute& attribute, bool asciiClass)
    {
        const QString& n = attribute.AttributeName();
        // The identifiers of an ASCII class share their stem and the name; each kind adds its
        // suffix.
        qsizetype stem = 0;
        if (asciiClass) {
            name_.Clear();
            name_ << QStringView(poClass.POClassName()).mid(1) << std::string_view("_") << QStringView(n);
            stem = name_.Upper().size();
        }
        for (TDescPropertyType kind : {dpDisplayLabel, dpEditCaption, dpColumnTitle}) {
            if (attribute.CaptionText(kind, false).isEmpty())
                continue;
            if (!asciiClass) {
                Unique(resourceIds_, place, "AttributeName", AttributeResourceId(poClass.POClassName(), n, kind));
                continue;
            }
            // The identifier is upper case already: as given and as compared, it is the same.
            static constexpr std::string_view suffixes[] = {"", "_EDIT", "_TITLE"};
            name_.Truncate(stem);
            name_ << suffixes[kind];
            Unique(resourceIds_, place, "AttributeName", name_.Upper(), name_.Upper());
        }
    }

    // No text of the attribute can give a problem: each is plain (the captions fall back on the
    // descriptions, so these cover them).
    static bool PlainTexts(const TVtPOAttribute& attribute)
    {
        // A caption is one of the stored texts of its language, each looked at once.
        TPlainLook look;
        look.Look<true>(attribute.StorageName());
        look.Look<true>(attribute.AttributeEditMask());
        look.Look<true>(attribute.AttributeValidChars());
        look.Look<true>(attribute.AttributeContainer());
        look.Look<true>(attribute.AttributeMasterField());
        look.Look<true>(attribute.AttributeDefValue());
        look.Look<false>(attribute.StoredCaption(dpDisplayLabel, false));
        look.Look<false>(attribute.StoredCaption(dpEditCaption, false));
        look.Look<false>(attribute.StoredCaption(dpColumnTitle, false));
        look.Look<false>(attribute.StoredCaption(dpDisplayLabel, true));
        look.Look<false>(attribute.StoredCaption(dpEditCaption, true));
        look.Look<false>(attribute.StoredCaption(dpColumnTitle, true));
        return look.Plain();
    }

    Q_NEVER_INLINE void CheckTexts(const TPlace& place, const TVtPOAttribute& attribute)
    {
        Quoted(place, "StorageName", attribute.StorageName(), QLatin1StringView("'};"));
        Quoted(place, "AttributeEditMask", attribute.AttributeEditMask(), QLatin1StringView("'}"));
        Quoted(place, "AttributeValidChars", attribute.AttributeValidChars(), QLatin1StringView("'};"));
        Quoted(place, "AttributeContainer", attribute.AttributeContainer(), QLatin1StringView("'};"));
        Quoted(place, "AttributeMasterField", attribute.AttributeMasterField(), QLatin1StringView("'};"));
        Quoted(place, "AttributeDefValue", attribute.AttributeDefValue(), QLatin1StringView("\"}"));
        Encoding(place, "StorageName", attribute.StorageName());
        Encoding(place, "AttributeDesc", attribute.AttributeDesc());
        Encoding(place, "AttributeDesc2", attribute.AttributeDesc2());
        Encoding(place, "AttributeEditCaption", attribute.AttributeEditCaption());
        Encoding(place, "AttributeEditCaption2", attribute.AttributeEditCaption2());
        Encoding(place, "AttributeColumnTitle", attribute.AttributeColumnTitle());
        Encoding(place, "AttributeColumnTitle2", attribute.AttributeColumnTitle2());
        Encoding(place, "AttributeEditMask", attribute.AttributeEditMask());
        Encoding(place, "AttributeValidChars", attribute.AttributeValidChars());
        Encoding(place, "AttributeDefValue", attribute.AttributeDefValue());
        Encoding(place, "AttributeContainer", attribute.AttributeContainer());
        Encoding(place, "AttributeMasterField", attribute.AttributeMasterField());
    }

    // The names the attribute's members take in the class.
    Q_NEVER_INLINE void CheckMembers(const TPlace& place, const TVtPOAttribute& attribute)
    {
        const QString& n = attribute.AttributeName();
        if (!allMembers_) {
            if (apartClass_)
                return;  // its names differ, as ApartClass found
            name_.Clear();
            name_ << n;
            if (const std::optional<QString> existing = members_.Add(name_.Upper(), name_.Given()))
                Add(place, Format(ERR_DUPLICATE_NAME(), {QStringLiteral("AttributeName"), n, *existing}));
            return;
        }
        const qsizetype count = attribute.isContainer() ? qsizetype(std::size(MemberForms)) : 4;
        // The names one after another in the builder; ends[i] is where the i-th stops.
        qsizetype ends[std::size(MemberForms) + 1] = {0};
        name_.Clear();
        for (qsizetype i = 0; i < count; ++i) {
            name_ << MemberForms[i].first << n << MemberForms[i].second;
            ends[i + 1] = name_.Given().size();
        }
        const auto upper = [&](qsizetype i) { return name_.Upper().sliced(ends[i], ends[i + 1] - ends[i]); };
        const auto given = [&](qsizetype i) { return name_.Given().sliced(ends[i], ends[i + 1] - ends[i]); };
        // The names are checked against the class's before any is added: a clash among the
        // attribute's own names ("Count" forms) is not one. Each name is hashed once for both.
        quint32 hashes[std::size(MemberForms)];
        for (qsizetype i = 0; i < count; ++i) {
            hashes[i] = TNameSet::Hash(upper(i));
            if (const std::optional<QString> existing = members_.Find(upper(i), hashes[i])) {
                Add(place,
                    Format(ERR_DUPLICATE_NAME(), {QStringLiteral("AttributeName"), given(i).toString(), *existing}));
                return;
            }
        }
        for (qsizetype i = 0; i < count; ++i)
            members_.Put(upper(i), given(i), hashes[i]);
    }

    // The name of the attribute's type, for a problem's text.
    static QString TypeName(const TVtPOAttribute& attribute)
    {
        return QString(POAttributeTypeLatin1(attribute.AttributeType()));
    }

    void CheckKind(const TPlace& place, const TVtPOAttribute& attribute)
    {
        const TPOAttributeType type = attribute.AttributeType();
        const auto allowed = [&](const char* property, const QString& value, bool takes) __attribute__((always_inline))
        {
            if (value.isEmpty())
                return false;
            if (!takes)
                Add(place, Format(ERR_NOT_ALLOWED(), {QString::fromLatin1(property), TypeName(attribute)}));
            return takes;
        };
        if (TakesReferenceClass(type) && attribute.ReferenceClass().isEmpty())
            Add(place, Format(ERR_MISSING(), {QStringLiteral("ReferenceClass"), TypeName(attribute)}));
        if (allowed("ReferenceClass", attribute.ReferenceClass(), TakesReferenceClass(type)))
            Name(place, "ReferenceClass", attribute.ReferenceClass());
        if (allowed("AttributeMasterAttr", attribute.AttributeMasterAttr(), type == atReferences))
            Name(place, "AttributeMasterAttr", attribute.AttributeMasterAttr());
        if (allowed("ReferenceContainer", attribute.ReferenceContainer(), type == atReference))
            Name(place, "ReferenceContainer", attribute.ReferenceContainer());
        allowed("AttributeContainer", attribute.AttributeContainer(), attribute.isContainer());
        const bool text = TakesLetterCase(type);
        if (attribute.AttributeCharCase() != ccNormal && !text)
            Add(place, Format(ERR_NOT_ALLOWED(), {QStringLiteral("AttributeCharCase"), TypeName(attribute)}));
        if (attribute.AttributeTranslate() != atNone && !text)
            Add(place, Format(ERR_NOT_ALLOWED(), {QStringLiteral("AttributeTranslate"), TypeName(attribute)}));
    }

    void CheckLimits(const TPlace& place, const TVtPOAttribute& attribute)
    {
        const TPOAttributeType type = attribute.AttributeType();
        const double min = attribute.AttributeMinValue();
        const double max = attribute.AttributeMaxValue();
        if (min == 0 && max == 0)
            return;
        if (!HasLimits(type)) {
            Add(place, Format(ERR_NOT_ALLOWED(),
                              {QStringLiteral("AttributeMinValue, AttributeMaxValue"), TypeName(attribute)}));
            return;
        }
        for (double limit : {min, max}) {
            bool fits = std::isfinite(limit);
            if (fits && type == atInteger)
                fits = std::trunc(limit) == limit && limit >= -2147483648.0 && limit <= 2147483647.0;
            if (fits && type == atCurrency)
                fits = std::fabs(limit) <= 922337203685477.0;
            if (!fits)
                Add(place, Format(ERR_LIMIT(), {FormatLimit(limit), TypeName(attribute)}));
        }
    }

    Q_NEVER_INLINE void CheckTranslation(const TPlace& place, const TVtPOClass& poClass,
                                         const TVtPOAttribute& attribute)
    {
        // The name without its language's prefix, as TranslatedName gives it.
        const QStringView m = QStringView(attribute.AttributeName()).mid(4);
        const TVtPOAttributes& list = *poClass.AttributeList();
        for (int i = 0; i < list.Count(); ++i)
            if (const TVtPOAttribute* other = list.Items(i);
                other->isLocalized() && other->AttributeType() == attribute.AttributeType() && !m.isEmpty() &&
                IsWritten(*other) && SameText(other->AttributeName(), m))
                return;
        Add(place, Format(ERR_TRANSLATION(), {TranslatedName(attribute)}));
    }

    const TVtUnitMaker& maker_;
    const bool master_;
    const QString constsUnit_;  // the resource unit's name
    QStringList problems_;
    TNameSet classNames_;
    TNameSet resourceIds_;
    TNameSet members_;                // of the class being checked
    bool allMembers_ = false;         // every member name of the class is in members_, else the attributes' names
    std::vector<quint64> heads_;      // the heads' hashes of every class and resource string, sorted (FindHeads)
    std::vector<quint64> stemHeads_;  // by class, in a master: its stem's head's hash (FindHeads)
    TResourceNames& names_;           // the names of the classes checked (FindNames)
    std::vector<TNameFacts> facts_;   // by attribute of the class being checked (FindNames)
    std::vector<quint64> hashes_;     // of its identifiers, a table with 0 for free (ApartClass)
    std::vector<quint64> stripped_;   // of those that end with a kind's suffix, without it
    bool apartClass_ = false;         // of the class being checked
    TNameBuilder name_;               // the name being put together
};

}  // namespace

QStringList CheckFilling(const TVtUnitMaker& maker, TResourceNames* names)
{
    TResourceNames own;
    return TChecker(maker, names ? *names : own).Run();
}

}  // namespace corvix::unitmaker
