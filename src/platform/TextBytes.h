#pragma once

#include "TextCodecs.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace corvix {

// to takes from's value, left as it is when it holds it already (the same characters shared, both
// null or both not): copies from one original mostly find that, and skip the call of a copy.
inline void ShareText(QString& to, const QString& from)
{
    if (to.constData() != from.constData() || to.size() != from.size() || to.isNull() != from.isNull())
        to = from;
}

// Copies `size` bytes from `from` to `to` (the two apart) with a few overlapping moves instead of
// a call, for the short pieces texts are built from; long ones go to memcpy.
inline void CopyShortBytes(char* to, const char* from, std::size_t size)
{
    if (size >= 8) {
        if (size > 32) {
            std::memcpy(to, from, size);
            return;
        }
        std::uint64_t a, b;
        if (size > 16) {
            std::uint64_t c, d;
            std::memcpy(&a, from, 8);
            std::memcpy(&b, from + 8, 8);
            std::memcpy(&c, from + size - 16, 8);
            std::memcpy(&d, from + size - 8, 8);
            std::memcpy(to, &a, 8);
            std::memcpy(to + 8, &b, 8);
            std::memcpy(to + size - 16, &c, 8);
            std::memcpy(to + size - 8, &d, 8);
            return;
        }
        std::memcpy(&a, from, 8);
        std::memcpy(&b, from + size - 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + size - 8, &b, 8);
    } else if (size >= 4) {
        std::uint32_t a, b;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + size - 4, 4);
        std::memcpy(to, &a, 4);
        std::memcpy(to + size - 4, &b, 4);
    } else if (size > 0) {
        to[0] = from[0];
        to[size / 2] = from[size / 2];
        to[size - 1] = from[size - 1];
    }
}

// Room that many short strings share: each string put in it is followed by a null, as in a block
// of its own, and holds the room, which goes with the last string of it. Strings made many at a
// time (names read, names renamed) are then one allocation, and no free each when they go.
class TSharedTexts {
public:
    TSharedTexts() = default;
    explicit TSharedTexts(qsizetype room)
    {
        auto [block, chars] = QTypedArrayData<char16_t>::allocate(room);
        Q_CHECK_PTR(chars);
        block_ = QStringPrivate(block, chars, 0);
        at_ = chars;
        room_ = room;
    }
    // The characters left for strings, each with its null.
    qsizetype Room() const { return room_; }
    // Where the next string's characters are written; Room() must hold them and a null.
    char16_t* Next() const { return at_; }
    // The size characters written at Next() as a string of the room, a null put after them.
    QString Made(qsizetype size)
    {
        char16_t* const first = at_;
        first[size] = u'\0';
        at_ += size + 1;
        room_ -= size + 1;
        block_.d_ptr()->ref();
        return QString(QStringPrivate(block_.d_ptr(), first, size));
    }

private:
    QStringPrivate block_;
    char16_t* at_ = nullptr;
    qsizetype room_ = 0;
};

#if defined(__SSE2__) && defined(__x86_64__)
// The first four and the last four of count (4 to 8) characters in one register, which overlap
// when count is under 8: together they hold every one of them.
Q_ALWAYS_INLINE __m128i LoadFirstAndLastFour(const char16_t* text, qsizetype count)
{
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(text)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text + count - 4)));
}
#endif

// How many of the count characters come before the first line end: all of them without one.
Q_ALWAYS_INLINE qsizetype RunBeforeLineEnd(const QChar* chars, qsizetype count)
{
    const auto* text = reinterpret_cast<const char16_t*>(chars);
    qsizetype at = 0;
#if defined(__SSE2__) && defined(__x86_64__)
    // Eight characters at a time.
    const __m128i carriageReturn = _mm_set1_epi16(short(u'\r'));
    const __m128i lineFeed = _mm_set1_epi16(short(u'\n'));
    const auto ends = [&](__m128i v) {
        return unsigned(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, carriageReturn), _mm_cmpeq_epi16(v, lineFeed))));
    };
    const auto load = [&](qsizetype from) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + from)); };
    if (count >= 8) {
        for (; at + 8 <= count; at += 8)
            if (const unsigned mask = ends(load(at)))
                return at + std::countr_zero(mask) / 2;
        if (at == count)
            return count;
        // The last eight, over some looked at already, which hold no line end.
        const unsigned mask = ends(load(count - 8));
        return mask ? count - 8 + std::countr_zero(mask) / 2 : count;
    }
    if (count >= 4) {
        // The first found is the first there is.
        const unsigned mask = ends(LoadFirstAndLastFour(text, count));
        if (!mask)
            return count;
        const int lane = std::countr_zero(mask) / 2;
        return lane < 4 ? lane : count - 8 + lane;
    }
#endif
    // A character above carriage return is no line end, which one comparison tells.
    for (; at < count; ++at)
        if (text[at] <= u'\r' && (text[at] == u'\r' || text[at] == u'\n'))
            return at;
    return count;
}

// Writes each character's low byte at `out`; true when every character is ASCII, and then the
// bytes are the text's in every encoding this file writes. Eight characters go at a time.
inline bool NarrowAscii(char* out, QStringView text)
{
    const char16_t* chars = text.utf16();
    const qsizetype size = text.size();
#if defined(__SSE2__) && defined(__x86_64__)
    const auto load = [&](qsizetype at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + at)); };
    const auto isAscii = [](__m128i all) {
        return _mm_movemask_epi8(
                   _mm_cmpeq_epi16(_mm_and_si128(all, _mm_set1_epi16(short(0xFF80))), _mm_setzero_si128())) == 0xFFFF;
    };
    if (size >= 8) {
        __m128i all = _mm_setzero_si128();
        qsizetype i = 0;
        for (; i + 8 <= size; i += 8) {
            const __m128i v = load(i);
            all = _mm_or_si128(all, v);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(v, v));
        }
        if (i < size) {  // the last eight, over some written already
            const __m128i v = load(size - 8);
            all = _mm_or_si128(all, v);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + size - 8), _mm_packus_epi16(v, v));
        }
        return isAscii(all);
    }
    if (size >= 4) {  // the first four and the last four
        const __m128i v = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(chars)),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(chars + size - 4)));
        const __m128i bytes = _mm_packus_epi16(v, v);
        const auto low = std::uint64_t(_mm_cvtsi128_si64(bytes));
        const auto first = std::uint32_t(low);
        const auto last = std::uint32_t(low >> 32);
        std::memcpy(out, &first, 4);
        std::memcpy(out + size - 4, &last, 4);
        return isAscii(v);
    }
#endif
    char16_t all = 0;
    for (qsizetype i = 0; i < size; ++i) {
        all |= chars[i];
        out[i] = static_cast<char>(chars[i]);
    }
    return all < 0x80;
}

// Appends the text's bytes in the encoding to `out`, as EncodeText writes them.
void AppendEncoded(QByteArray& out, QStringView text, TEncoding encoding);
// Writes the text's Windows-1252 bytes at `out`, one per character ("?" for a character the code
// page has not), as AppendEncoded writes them for ANSI; returns the end of what it wrote.
char* WriteAnsiBytes(char* out, QStringView text);

// The bytes of a text file built in one growing buffer: each piece is encoded as it is added,
// so the whole text never exists as a QString. Windows-1252 (ANSI, Default), ASCII and UTF-8;
// ASCII literals are copied as they stand, which every one of these encodings writes alike.
class TTextBytes {
public:
    explicit TTextBytes(TEncoding encoding = TEncoding::ANSI);

    void Reserve(qsizetype bytes) { bytes_.reserve(bytes); }
    TTextBytes& operator<<(QStringView text)
    {
        AppendEncoded(bytes_, text, encoding_);
        return *this;
    }
    TTextBytes& operator<<(const QString& text) { return *this << QStringView(text); }
    TTextBytes& operator<<(QLatin1StringView ascii)
    {
        bytes_.append(ascii.data(), ascii.size());
        return *this;
    }
    TTextBytes& operator<<(const char* ascii) { return *this << QLatin1StringView(ascii); }
    TTextBytes& operator<<(char ascii)
    {
        bytes_.append(ascii);
        return *this;
    }
    TTextBytes& operator<<(QChar c) { return *this << QStringView(&c, 1); }
    TTextBytes& operator<<(char16_t c) { return *this << QChar(c); }
    // The decimal digits of a number.
    TTextBytes& operator<<(qint64 number);
    TTextBytes& operator<<(int number) { return *this << qint64(number); }

    qsizetype Size() const { return bytes_.size(); }
    const QByteArray& Bytes() const { return bytes_; }
    QByteArray Take() { return std::move(bytes_); }

private:
    TEncoding encoding_;
    QByteArray bytes_;
};

}  // namespace corvix
