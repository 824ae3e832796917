/*
 * Decodes a little-endian UTF-16 byte buffer and scans it once as Pascal source, skipping blanks
 * and brace, paren-star and slash-slash comments. It cuts quoted strings, numbers, identifiers and
 * single characters into tokens, tracking line and column as it goes. Each token is copied into a
 * QString and folded into a TTally, and Seconds converts a QElapsedTimer reading into seconds.
 */
#pragma once

// The bare floor of the code benchmarks: decoding UTF-16 bytes and one pass making the tokens of
// Pascal text with their positions, as the code reader makes them.

#include <QElapsedTimer>
#include <QString>
#include <QtEndian>

namespace baretokens {

struct TTally {
    qint64 tokens = 0;
    // Sum of every token's length, line, column and offset, so that the tokens and positions made
    // feed a printed result.
    qint64 check = 0;
};

inline bool IsIdent(char16_t c)
{
    // '#' counts as an identifier character, so "#13" is cut as one token.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'#';
}

inline bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Digits, a point not before another and digits, an exponent: the longest number at i.
inline qsizetype NumberLength(const char16_t* s, qsizetype n, qsizetype i)
{
    qsizetype end = i;
    while (end < n && IsDigit(s[end]))
        ++end;
    bool digits = end > i;
    // A point followed by another is left out, so "1..5" gives a number of length 1, then the
    // points.
    if (end < n && s[end] == u'.' && !(end + 1 < n && s[end + 1] == u'.')) {
        qsizetype fraction = end + 1;
        while (fraction < n && IsDigit(s[fraction]))
            ++fraction;
        // A lone point with no digit on either side is no number: "." answers 0.
        if (digits || fraction > end + 1) {
            end = fraction;
            digits = true;
        }
    }
    if (!digits)
        return 0;
    if (end < n && (s[end] == u'e' || s[end] == u'E')) {
        qsizetype e = end + 1;
        if (e < n && (s[e] == u'+' || s[e] == u'-'))
            ++e;
        // The exponent is taken only when a digit follows, so "2e" has length 1.
        if (e < n && IsDigit(s[e])) {
            while (e < n && IsDigit(s[e]))
                ++e;
            end = e;
        }
    }
    return end - i;
}

// The floor: decode, then one pass making the tokens and their positions.
inline void BareTokens(const QByteArray& bytes, TTally& tally)
{
    // An odd trailing byte is dropped by the halving.
    QString text(bytes.size() / 2, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(bytes.constData(), text.size(), text.data());
    const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    qsizetype i = 0;
    int line = 1;
    int column = 1;
    const auto advance = [&](qsizetype to) {
        for (; i < to; ++i) {
            if (s[i] == u'\n') {
                ++line;
                column = 1;
            } else {
                // '\r' resets the column, so after a CRLF pair the column is 1 and the line has
                // grown by one.
                column = s[i] == u'\r' ? 1 : column + 1;
            }
        }
    };
    while (i < n) {
        const char16_t c = s[i];
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            advance(i + 1);
            continue;
        }
        const char16_t next = i + 1 < n ? s[i + 1] : 0;
        if (c == u'{' || (c == u'(' && next == u'*') || (c == u'/' && next == u'/')) {
            // For '{' end stops just past '}' (or at n + 1 when unclosed, clamped below); for "(*"
            // it stops on ')', hence the extra 1.
            qsizetype end = i + 2;
            if (c == u'{')
                while (end <= n && s[end - 1] != u'}')
                    ++end;
            else if (c == u'(')
                while (end < n && !(s[end - 1] == u'*' && s[end] == u')'))
                    ++end;
            else
                while (end < n && s[end] != u'\r' && s[end] != u'\n')
                    ++end;
            advance(qMin(end + (c == u'(' ? 1 : 0), n));
            continue;
        }
        // A character matching no rule becomes a one-character token.
        qsizetype end = i + 1;
        if (c == u'\'' || c == u'"') {
            for (;;) {
                while (end < n && s[end] != c)
                    ++end;
                end = qMin(end + 1, n);
                // A doubled quote continues the string, so 'it''s' is one token.
                if (end < n && s[end] == c)
                    ++end;
                else
                    break;
            }
        } else if (const qsizetype number = NumberLength(s, n, i)) {
            end = i + number;
        } else if (IsIdent(c)) {
            while (end < n && IsIdent(s[end]))
                ++end;
        }
        const QString token(reinterpret_cast<const QChar*>(s + i), end - i);
        tally.tokens += 1;
        tally.check += token.size() + line + column + i;
        advance(end);
    }
}

inline double Seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

}  // namespace baretokens
