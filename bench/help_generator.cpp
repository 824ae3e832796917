// The data-model help of a generated dictionary (1,000 classes of 30 fields, 50 views, 50
// procedures by default): the folder opened, GenerateModelHelp and WriteHelpProject, beside a
// floor measured in the same run that opens the same folder and writes a project of the same
// topics through QFile and the Windows-1252 codec.
//
//     help_generator [classes]

#include "BenchRatio.h"
#include "CorvixHelpGen.h"
#include "DictionaryBench.h"
#include "DictionaryFolder.h"
#include "DictionaryGenerator.h"
#include "PermaXMLBroker.h"
#include "TextCodecs.h"
#include "VtHelpProject.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace corvix;

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int classes = argc > 1 ? std::atoi(argv[1]) : 1000;
    dictbench::StartDictionary();
    QTemporaryDir folder;
    const QString root = folder.filePath(QStringLiteral("dict"));
    QDir().mkpath(root);
    test::DictionaryShape shape;
    shape.Classes = classes;
    test::GenerateDictionary(root, shape);
    CorvixHelpGen::HelpContextPrefix() = QStringLiteral("Scribble");
    const QString fileName = folder.filePath(QStringLiteral("ModelHelp.hsc"));
    const QString floorName = folder.filePath(QStringLiteral("floor.hsc"));

    const auto generate = [&](bool write) {
        TDictionaryFolder dictionary;
        dictionary.Open(root + u'/');
        THelpPrjOptions project;
        if (!CorvixHelpGen::GenerateModelHelp(dictionary.Connector(), 1000, QStringLiteral("Bench"), {}, project))
            std::abort();
        if (write)
            WriteHelpProject(project, fileName);
        return project;
    };
    // The project's lines, once: what the floor writes.
    const QString text = HelpProjectText(generate(false));
    const qsizetype topics = text.count(QStringLiteral("\r\nWriting\r\n"));

    const benchratio::Pair pair = benchratio::Compare({[&] { generate(true); }}, {[&] {
                                                          TDictionaryFolder dictionary;
                                                          dictionary.Open(root + u'/');
                                                          QFile file(floorName);
                                                          file.open(QIODevice::WriteOnly);
                                                          file.write(EncodeText(text, TEncoding::ANSI));
                                                      }});
    std::printf("data-model help of %d classes: %lld topics, %lld bytes (best of %d runs, path and floor in turn)\n",
                classes, qint64(topics), qint64(QFile(fileName).size()), benchratio::kRuns);
    benchratio::Report("open + generate + write / open + write", pair, "2", 1, "s");
    return 0;
}
