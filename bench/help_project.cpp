// Reading and writing a help project of 10,000 topics of 20 RTF rows, beside a bare floor that
// reads and writes the same lines through QFile and the Windows-1252 codec; and AddHelpTopic
// replacing topics of a project of 1,000 and of 10,000 topics (its growth shows whether it scans
// the topic list). Prints each time, its ratio to the floor and the growth.

#include "BenchRatio.h"
#include "TextCodecs.h"
#include "VtHelpProject.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace corvix;

namespace {

THelpPrjOptions Project(int topics, int rows)
{
    THelpPrjOptions project;
    project.Title = QStringLiteral("Bench");
    QStringList lines;
    for (int r = 0; r < rows; ++r)
        lines << RtfFmtNormal + QStringLiteral(" row %1 of a topic with some text, è \\par").arg(r);
    lines << QStringLiteral("}");
    for (int t = topics; t > 0; --t)
        AddHelpTopic(t, lines, project, QStringLiteral("IDH_"), QStringLiteral("Topic %1").arg(t), QString(), QString(),
                     QString());
    return project;
}

}  // namespace

int main(int argc, char** argv)
{
    const int topics = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("bench.hsc"));
    const QString floorName = folder.filePath(QStringLiteral("floor.hsc"));
    const THelpPrjOptions project = Project(topics, 20);
    const QString text = HelpProjectText(project);
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.removeLast();  // the text ends in a line break

    const benchratio::Pair write = benchratio::Compare({[&] {
                                                           THelpPrjOptions copy = project;
                                                           WriteHelpProject(copy, fileName);
                                                       }},
                                                       {[&] {
                                                           QFile file(floorName);
                                                           file.open(QIODevice::WriteOnly);
                                                           QString all;
                                                           for (const QString& line : lines)
                                                               all += line + QStringLiteral("\r\n");
                                                           file.write(EncodeText(all, TEncoding::ANSI));
                                                       }});
    const benchratio::Pair read = benchratio::Compare(
        {[&] {
            THelpPrjOptions loaded;
            ReadHelpProject(loaded, fileName);
        }},
        {[&] {
            QFile file(floorName);
            file.open(QIODevice::ReadOnly);
            const QStringList back = DecodeText(file.readAll(), TEncoding::ANSI).split(QStringLiteral("\r\n"));
            if (back.size() != lines.size() + 1)
                std::abort();
        }});
    std::printf("help project of %d topics x 20 rows (%lld bytes; best of %d runs, path and floor in turn)\n", topics,
                qint64(QFile(fileName).size()), benchratio::kRuns);
    benchratio::Report("write / QFile + codec", write, "-", 1e3, "ms");
    benchratio::Report("read / QFile + codec", read, "-", 1e3, "ms");

    // Replacing topics: 1,000 calls on projects of 1,000 and 10,000 topics.
    double perCall[2] = {};
    const int sizes[2] = {1000, 10000};
    for (int i = 0; i < 2; ++i) {
        THelpPrjOptions sized = Project(sizes[i], 2);
        const QStringList rows = {QStringLiteral("{\\rtf1 replaced}")};
        // 1,000 calls: their milliseconds are microseconds per call.
        perCall[i] = benchratio::Best({[&] {
                         for (int k = 0; k < 1000; ++k)
                             AddHelpTopic(sizes[i] - k, rows, sized, QStringLiteral("IDH_"), QString(), QString(),
                                          QString(), QString());
                     }}).Cpu *
                     1e3;
        std::printf("AddHelpTopic on an existing ID, %5d topics: %8.1f us of CPU per call\n", sizes[i], perCall[i]);
    }
    std::printf("growth from 1,000 to 10,000 topics: %.2f\n", perCall[1] / perCall[0]);
    return 0;
}
