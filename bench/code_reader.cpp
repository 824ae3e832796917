// The code reader over real Pascal units: each unit's UTF-16 bytes decoded and tokenised with
// comments skipped and every token's position kept, beside a bare loop that decodes the same
// bytes and makes the same tokens with their positions. Prints both times and their ratio.
//
//     code_reader [rounds]

#include "BareTokens.h"
#include "BenchRatio.h"
#include "FpcCorpus.h"
#include "PermaCodeReader.h"
#include "Streams.h"

#include <QtEndian>

#include <cstdio>

using namespace corvix;

using namespace baretokens;

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 4;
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
    // Each measure reads every unit `rounds` times.
    const benchratio::Pair pair = benchratio::Compare(
        {[&] {
            for (int round = 0; round < rounds; ++round)
                for (const QByteArray& bytes : units) {
                    auto* stream = new TStringStream(bytes, TEncoding::Unicode);
                    TPermaCodeReader tokens(stream, true);
                    for (QString token = tokens.ReadToken(); !token.isEmpty(); token = tokens.ReadToken()) {
                        const TPermaTextPos& pos = tokens.TokenPos();
                        reader.tokens += 1;
                        reader.check += token.size() + pos.Line + pos.Column + pos.Offset;
                    }
                }
        }},
        {[&] {
            for (int round = 0; round < rounds; ++round)
                for (const QByteArray& bytes : units)
                    BareTokens(bytes, bare);
        }});
    std::printf("units %lld, characters %lld, %d rounds a measure (best of %d runs, path and floor in turn)\n",
                static_cast<long long>(units.size()), static_cast<long long>(characters), rounds, benchratio::kRuns);
    std::printf("tokens: code reader %lld, bare loop %lld\n", static_cast<long long>(reader.tokens),
                static_cast<long long>(bare.tokens));
    benchratio::Report("code reader / bare loop", pair, "-", 1e3 / rounds, "ms");
    return 0;
}
