#pragma once

#include <QHashFunctions>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <bit>
#include <cstring>

namespace corvix {

// Names of the framework (classes, properties, collections, keywords) compare folding only the
// letters A to Z.
inline QChar FoldAscii(QChar c)
{
    return c.unicode() >= 'A' && c.unicode() <= 'Z' ? QChar(c.unicode() + ('a' - 'A')) : c;
}

inline QString FoldAsciiText(QString text)
{
    for (QChar& c : text)
        c = FoldAscii(c);
    return text;
}

// Whether every character of the text is ASCII.
inline bool IsAsciiText(QStringView text)
{
    // The characters' bits gathered, without a branch a character.
    char16_t bits = 0;
    for (const QChar c : text)
        bits |= c.unicode();
    return bits < 0x80;
}

// How many of the first `size` characters of a and b are spelled alike, case included: names
// share long heads, passed over four characters at a time.
inline qsizetype SameHeadLength(QStringView a, QStringView b, qsizetype size)
{
    qsizetype i = 0;
    for (quint64 p, q; i + 4 <= size; i += 4) {
        std::memcpy(&p, a.data() + i, sizeof p);
        std::memcpy(&q, b.data() + i, sizeof q);
        if (p != q) {
            if constexpr (std::endian::native == std::endian::little)
                i += std::countr_zero(p ^ q) / 16;
            break;
        }
    }
    return i;
}

Q_ALWAYS_INLINE bool SameTextAscii(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = SameHeadLength(a, b, a.size()); i < a.size(); ++i)
        if (a[i] != b[i] && FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

inline bool SameTextAscii(QStringView a, QLatin1StringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(QChar(b[i])))
            return false;
    return true;
}

// The order of FoldAsciiText(a) and FoldAsciiText(b), without folded copies: < 0, 0 or > 0.
inline int CompareTextAscii(QStringView a, QStringView b)
{
    const qsizetype size = qMin(a.size(), b.size());
    for (qsizetype i = SameHeadLength(a, b, size); i < size; ++i) {
        if (a[i] == b[i])
            continue;
        const char16_t p = FoldAscii(a[i]).unicode();
        const char16_t q = FoldAscii(b[i]).unicode();
        if (p != q)
            return p < q ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// A hash of the text that SameTextAscii texts share.
inline size_t HashTextAscii(QStringView text, size_t seed = 0) noexcept
{
    size_t hash = seed ^ size_t(text.size());
    for (const QChar c : text)
        hash = (hash ^ FoldAscii(c).unicode()) * size_t(0x100000001b3ULL);
    return hash;
}

// A name as a hash key that matches its spellings in any case of A-Z, hashed and compared without a
// folded copy (the name's text is shared, not copied).
struct TAnyCaseName {
    QString Name;
    friend bool operator==(const TAnyCaseName& a, const TAnyCaseName& b) { return SameTextAscii(a.Name, b.Name); }
    friend size_t qHash(const TAnyCaseName& key, size_t seed = 0) noexcept { return HashTextAscii(key.Name, seed); }
};

}  // namespace corvix
