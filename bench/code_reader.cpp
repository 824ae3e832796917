// The code reader over real Pascal units: each unit's UTF-16 bytes decoded and tokenised with
// comments skipped and every token's position kept, beside a bare loop that decodes the same
// bytes and makes the same tokens with their positions. Prints both times and their ratio.
//
//     code_reader [rounds]

#include "FpcCorpus.h"
#include "PermaCodeReader.h"
#include "Streams.h"

#include <QElapsedTimer>
#include <QTextStream>
#include <QtEndian>

#include <cstdio>

using namespace corvix;

namespace {

struct TTally {
    qint64 tokens = 0;
    qint64 check = 0;
};

bool IsIdent(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'#';
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Digits, a point not before another and digits, an exponent: the longest number at i.
qsizetype NumberLength(const char16_t* s, qsizetype n, qsizetype i)
{
    qsizetype end = i;
    while (end < n && IsDigit(s[end]))
        ++end;
    bool digits = end > i;
    if (end < n && s[end] == u'.' && !(end + 1 < n && s[end + 1] == u'.')) {
        qsizetype fraction = end + 1;
        while (fraction < n && IsDigit(s[fraction]))
            ++fraction;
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
        if (e < n && IsDigit(s[e])) {
            while (e < n && IsDigit(s[e]))
                ++e;
            end = e;
        }
    }
    return end - i;
}

// The floor: decode, then one pass making the tokens and their positions.
void BareTokens(const QByteArray& bytes, TTally& tally)
{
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
        qsizetype end = i + 1;
        if (c == u'\'' || c == u'"') {
            for (;;) {
                while (end < n && s[end] != c)
                    ++end;
                end = qMin(end + 1, n);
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

double Seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20;
    QList<QByteArray> units;
    qint64 characters = 0;
    for (const QString& path : fpccorpus::UnitPaths()) {
        if (path.isEmpty()) {
            std::fprintf(stderr, "fpc-source-3.2.2 is not installed completely\n");
            return 1;
        }
        const QString text = fpccorpus::ReadUnit(path);
        QByteArray bytes(text.size() * 2, Qt::Uninitialized);
        qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data());
        units.append(bytes);
        characters += text.size();
    }

    TTally reader;
    TTally bare;
    QElapsedTimer timer;
    double readerTime = 0;
    double bareTime = 0;
    for (int round = 0; round < rounds; ++round) {
        timer.start();
        for (const QByteArray& bytes : units) {
            auto* stream = new TStringStream(bytes, TEncoding::Unicode);
            TPermaCodeReader tokens(stream, true);
            for (QString token = tokens.ReadToken(); !token.isEmpty(); token = tokens.ReadToken()) {
                const TPermaTextPos& pos = tokens.TokenPos();
                reader.tokens += 1;
                reader.check += token.size() + pos.Line + pos.Column + pos.Offset;
            }
        }
        readerTime += Seconds(timer);
        timer.start();
        for (const QByteArray& bytes : units)
            BareTokens(bytes, bare);
        bareTime += Seconds(timer);
    }
    QTextStream out(stdout);
    out << "units " << units.size() << ", characters " << characters << ", rounds " << rounds << '\n';
    out << "tokens per round: code reader " << reader.tokens / rounds << ", bare loop " << bare.tokens / rounds << '\n';
    out << "code reader " << readerTime / rounds * 1e3 << " ms/round, bare loop " << bareTime / rounds * 1e3
        << " ms/round, ratio " << readerTime / bareTime << '\n';
    return 0;
}
