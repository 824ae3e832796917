// Parsing a one-line command of the object query language (TPermaOQLCommand::SetText) beside a
// bare tokenizer over the same text: words, numbers, quoted strings and single signs, each
// token a view into the text. Prints the time per command of each and their ratio.

#include "BenchRatio.h"
#include "PermaOQL.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace corvix;

namespace {

constexpr int kCommands = 20000;

const QString kText = QStringLiteral("SELECT * FROM ANY TPerson WHERE Name LIKE 'A%' AND Age >= 18 ORDER BY Name DESC");

volatile qsizetype gSink = 0;

// The work done kCommands times.
std::function<void()> Repeated(const std::function<void()>& work)
{
    return [work] {
        for (int i = 0; i < kCommands; ++i)
            work();
    };
}

void Tokenize(QStringView text, std::vector<QStringView>& tokens)
{
    tokens.clear();
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        if (c == u'\'') {
            while (j < n && text[j] != u'\'')
                ++j;
            j = std::min(j + 1, n);
        } else if (c.isLetterOrNumber() || c == u'_' || c == u'#') {
            while (j < n && (text[j].isLetterOrNumber() || text[j] == u'_' || text[j] == u'#' || text[j] == u'.'))
                ++j;
        }
        tokens.push_back(text.mid(i, j - i));
        i = j;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<QStringView> tokens;
    const benchratio::Pair pair = benchratio::Compare({Repeated([] {
                                                          TPermaOQLCommand command;
                                                          command.SetText(kText);
                                                          gSink = gSink + (command.Clause() ? 1 : 0);
                                                      })},
                                                      {Repeated([&tokens] {
                                                          Tokenize(kText, tokens);
                                                          gSink = gSink + static_cast<qsizetype>(tokens.size());
                                                      })});
    std::printf("command: %s (best of %d runs, path and floor in turn)\n", qPrintable(kText), benchratio::kRuns);
    benchratio::Report("SetText / bare tokenizer", pair, "20x", 1e6 / kCommands, "us");
    return 0;
}
