// The code reader over real Pascal units: each unit's UTF-16 bytes decoded and tokenised with
// comments skipped and every token's position kept, beside a bare loop that decodes the same
// bytes and makes the same tokens with their positions. Prints both times and their ratio.
//
//     code_reader [rounds]

#include "BareTokens.h"
#include "FpcCorpus.h"
#include "PermaCodeReader.h"
#include "Streams.h"

#include <QElapsedTimer>
#include <QTextStream>
#include <QtEndian>

#include <cstdio>

using namespace corvix;

using namespace baretokens;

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
