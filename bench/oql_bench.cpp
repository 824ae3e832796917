// Parsing a one-line command of the object query language (TPermaOQLCommand::SetText) beside a
// bare tokenizer over the same text: words, numbers, quoted strings and single signs, each
// token a view into the text. Prints the time per command of each and their ratio.

#include "PermaOQL.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace corvix;

namespace {

constexpr int kCommands = 20000;
constexpr int kRuns = 5;  // the best of these runs counts

const QString kText = QStringLiteral("SELECT * FROM ANY TPerson WHERE Name LIKE 'A%' AND Age >= 18 ORDER BY Name DESC");

volatile qsizetype gSink = 0;

// The best time of the runs for one call, in seconds.
double Seconds(const std::function<void()>& work)
{
    double best = 1e100;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kCommands; ++i)
            work();
        best = std::min(best, timer.nsecsElapsed() / 1e9 / kCommands);
    }
    return best;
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
    const double parse = Seconds([] {
        TPermaOQLCommand command;
        command.SetText(kText);
        gSink = gSink + (command.Clause() ? 1 : 0);
    });
    std::vector<QStringView> tokens;
    const double floor = Seconds([&tokens] {
        Tokenize(kText, tokens);
        gSink = gSink + static_cast<qsizetype>(tokens.size());
    });
    std::printf("command: %s\n", qPrintable(kText));
    std::printf("SetText %10.2f us   bare tokenizer %8.3f us   ratio %8.1f\n", parse * 1e6, floor * 1e6, parse / floor);
    return 0;
}
