// Shared pieces of the unit maker's texts.

#include "VtUnitMakerText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace corvix::unitmaker {

using namespace corvix::vtunitmaker_enums;

void TLineWriter::Grow(qsizetype bytes)
{
    const qsizetype capacity = std::max(used_ + bytes, std::max<qsizetype>(capacity_ * 2, 4096));
    auto data = std::make_unique_for_overwrite<char[]>(size_t(capacity));
    if (used_ > 0)
        std::memcpy(data.get(), data_.get(), size_t(used_));
    data_ = std::move(data);
    capacity_ = capacity;
}

TLineWriter& TLineWriter::Encoded(QStringView text)
{
    used_ = WriteAnsiBytes(Room(text.size()), text) - data_.get();
    return *this;
}

namespace {

// Writes the characters of a text of eight or more as bytes at `out` when each stands as it is
// inside quotes, a quote doubled: no control character and only Latin-1 letters past ASCII;
// returns the number of bytes written, or -1 (with some bytes written) for any other text. `out`
// has room for twice the text.
qsizetype NarrowQuotable(char* out, QStringView text)
{
#if defined(__SSE2__) && defined(__x86_64__)
    const char16_t* chars = text.utf16();
    const qsizetype size = text.size();
    const __m128i high = _mm_set1_epi16(0xFF);
    const __m128i control = _mm_set1_epi16(0x20);
    const __m128i unassigned = _mm_set1_epi16(short(0x80));
    const __m128i quote = _mm_set1_epi16(u'\'');
    const __m128i zero = _mm_setzero_si128();
    __m128i bad = zero;
    // The quotes counted in the vector: each block's quotes as ones, summed into two halves.
    __m128i quotes = zero;
    // A block of eight at `at`; only the quotes in the lanes `unseen` marks are counted, the others
    // were looked at already.
    const auto block = [&](qsizetype at, const __m128i& unseen) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + at));
        bad = _mm_or_si128(bad, _mm_or_si128(_mm_subs_epu16(v, high), _mm_subs_epu16(control, v)));
        bad = _mm_or_si128(bad, _mm_subs_epu16(control, _mm_sub_epi16(v, unassigned)));
        const __m128i ones = _mm_srli_epi16(_mm_and_si128(_mm_cmpeq_epi16(v, quote), unseen), 15);
        quotes = _mm_add_epi64(quotes, _mm_sad_epu8(ones, zero));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + at), _mm_packus_epi16(v, v));
    };
    const __m128i all = _mm_cmpeq_epi16(zero, zero);
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8)
        block(i, all);
    if (i < size) {
        const auto seen = short(i - (size - 8));
        block(size - 8, _mm_cmpgt_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), _mm_set1_epi16(short(seen - 1))));
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(bad, zero)) != 0xFFFF)
        return -1;
    const qsizetype count = _mm_cvtsi128_si64(quotes) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(quotes, quotes));
    // The quotes doubled in place, from the end; what lies before the first quote stays.
    char* from = out + size;
    char* to = from + count;
    while (to > from) {
        const char c = *--from;
        *--to = c;
        if (c == '\'')
            *--to = c;
    }
    return size + count;
#else
    (void)out;
    (void)text;
    return -1;
#endif
}

}  // namespace

bool TLineWriter::TryQuoted(QStringView text)
{
    char* p = Room(2 * text.size() + 2);
    *p++ = '\'';
    if (const qsizetype written = text.size() >= 8 ? NarrowQuotable(p, text) : -1; written >= 0) {
        p[written] = '\'';
        used_ = p + written + 1 - data_.get();
        return true;
    }
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // A control character goes outside quotes, a letter beyond Latin-1 through the encoder:
        // both are left to the caller.
        if (c < u' ' || (c >= 0x80 && (c < 0xA0 || c > 0xFF)))
            return false;
        if (c == u'\'')
            *p++ = '\'';
        *p++ = static_cast<char>(c);
    }
    *p++ = '\'';
    used_ = p - data_.get();
    return true;
}

bool TLineWriter::TryAsciiUpper(QStringView text)
{
    const char16_t* chars = text.utf16();
    const qsizetype size = text.size();
    char* p = Room(size);
#if defined(__SSE2__) && defined(__x86_64__)
    // Each character checked, upper-cased and narrowed in its 16-bit lane, eight or four at a time;
    // a last group overlaps the one before, which upper-casing again leaves as it is.
    const auto upper = [](__m128i v) {
        const __m128i lower =
            _mm_and_si128(_mm_cmpgt_epi16(v, _mm_set1_epi16('a' - 1)), _mm_cmplt_epi16(v, _mm_set1_epi16('z' + 1)));
        return _mm_packus_epi16(_mm_sub_epi16(v, _mm_and_si128(lower, _mm_set1_epi16('a' - 'A'))), v);
    };
    const auto ascii = [](__m128i all) {
        return _mm_movemask_epi8(
                   _mm_cmpeq_epi16(_mm_and_si128(all, _mm_set1_epi16(short(0xFF80))), _mm_setzero_si128())) == 0xFFFF;
    };
    if (size >= 8) {
        __m128i all = _mm_setzero_si128();
        const auto block = [&](qsizetype at) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + at));
            all = _mm_or_si128(all, v);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p + at), upper(v));
        };
        for (qsizetype at = 0; at + 8 <= size; at += 8)
            block(at);
        if (size % 8 != 0)
            block(size - 8);
        if (!ascii(all))
            return false;
        used_ += size;
        return true;
    }
    if (size >= 4) {
        const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(chars));
        const __m128i last = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(chars + size - 4));
        if (!ascii(_mm_or_si128(first, last)))
            return false;
        const auto firstBytes = _mm_cvtsi128_si32(upper(first));
        const auto lastBytes = _mm_cvtsi128_si32(upper(last));
        std::memcpy(p, &firstBytes, 4);
        std::memcpy(p + size - 4, &lastBytes, 4);
        used_ += size;
        return true;
    }
#endif
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = chars[i];
        if (c >= 0x80)
            return false;
        p[i] = char(c - (static_cast<unsigned>(c - u'a') < 26 ? 'a' - 'A' : 0));
    }
    used_ += size;
    return true;
}

TLineWriter& TLineWriter::operator<<(int number)
{
    char* p = Room(12);
    used_ = std::to_chars(p, p + 12, number).ptr - data_.get();
    return *this;
}

void TLineWriter::Flush()
{
    if (sink_ && used_ > 0) {
        sink_(data_.get(), used_);
        spilled_ += used_;
        used_ = 0;
    }
}

void TLineWriter::SpillBlocks()
{
    const qsizetype spilled = used_ - used_ % kBlock;
    sink_(data_.get(), spilled);
    spilled_ += spilled;
    used_ -= spilled;
    std::memmove(data_.get(), data_.get() + spilled, size_t(used_));
}

bool IsBlank(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c <= u' '; });
}

template <class Out>
void WritePascalString(Out& out, QStringView text)
{
    if (text.isEmpty()) {
        out << "''";
        return;
    }
    if constexpr (std::is_same_v<Out, TLineWriter>)
        if (out.TryQuoted(text))
            return;
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c < u' '; })) {
        // The common case: one quoted run, its quotes doubled.
        out << '\'';
        qsizetype run = 0;
        for (qsizetype at = text.indexOf(u'\''); at >= 0; at = text.indexOf(u'\'', at + 1)) {
            out << text.sliced(run, at + 1 - run) << '\'';
            run = at + 1;
        }
        out << text.sliced(run) << '\'';
        return;
    }
    bool quoted = false;
    qsizetype run = 0;  // start of the characters not yet written
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < u' ') {
            out << text.sliced(run, i - run);
            if (quoted)
                out << '\'';
            quoted = false;
            out << '#' << int(c.unicode());
            run = i + 1;
            continue;
        }
        if (!quoted) {
            out << text.sliced(run, i - run) << '\'';
            run = i;
        }
        quoted = true;
        if (c == u'\'') {
            out << text.sliced(run, i + 1 - run) << '\'';
            run = i + 1;
        }
    }
    out << text.sliced(run);
    if (quoted)
        out << '\'';
}

template void WritePascalString(TLineWriter&, QStringView);
template void WritePascalString(TStringOut&, QStringView);

QString PascalString(const QString& text)
{
    TStringOut out;
    WritePascalString(out, text);
    return out.Take();
}

QString FormatLimit(double value)
{
    TStringOut out;
    WriteLimit(out, value);
    return out.Take();
}

QString UnitNameOf(const QString& name)
{
    return name.endsWith(u".pas", Qt::CaseInsensitive) ? name.chopped(4) : name;
}

bool IsWritten(const TVtPOAttribute& attribute)
{
    return !attribute.AttributeName().isEmpty();
}

}  // namespace corvix::unitmaker
