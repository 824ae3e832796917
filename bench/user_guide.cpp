// The user guide over a function menu: CreaHelpMenu over generated dictionaries of 100 and 1,000
// classes of 30 fields, with one function per class in a catalogue of ten menus, beside a bare
// floor measured in the same run: every table retrieved from the open dictionary and its fields
// walked, and the same topics added to an empty project from rows made beforehand. The growth
// from 100 to 1,000 functions is printed beside the floor's.
//
//     user_guide

#include "BenchRatio.h"
#include "CorvixHelpGen.h"
#include "DCorvix.h"
#include "DPermaHelpFunzioniEnt.h"
#include "DesignerStartup.h"
#include "DictionaryGenerator.h"
#include "DictionaryObjects.h"
#include "MDictionary.h"
#include "PermaXMLBroker.h"
#include "PermaXMLFiles.h"
#include "QxModel.h"
#include "VtHelpProject.h"
#include "WexgGlobal.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace corvix;

namespace {

// Ten menus, each over a tenth of the classes, one function per class.
void WriteCatalogue(const QString& folder, const QStringList& classes)
{
    QDir().mkpath(folder);
    TXMLFilesAccessor accessor;
    accessor.SetRootFolder(folder);
    TPermaXMLConnector connector;
    connector.SetConnection(&accessor);
    connector.Connect();
    const int perMenu = std::max<int>(1, int(classes.size()) / 10);
    for (int menu = 0; menu * perMenu < classes.size(); ++menu) {
        auto root = NewPermaObject<TQxMenuItem>(&connector);
        root->SetId(QStringLiteral("MENU%1").arg(menu));
        root->SetDescription(QStringLiteral("Menu %1").arg(menu));
        root->SetRootIndex(menu + 1);
        for (int i = menu * perMenu; i < std::min<int>((menu + 1) * perMenu, int(classes.size())); ++i) {
            auto function = NewPermaObject<TQxFunction>(&connector);
            function->SetId(QStringLiteral("F%1").arg(i));
            function->SetPOClassName(classes[i]);
            function->Store();
            auto item = NewPermaObject<TQxMenuItem>(&connector);
            item->SetId(QStringLiteral("I%1").arg(i));
            item->SetDescription(QStringLiteral("Function %1").arg(i));
            item->SetID_Function(function.Get());
            item->Store();
            root->AddSubItems(item.Get());
        }
        root->Store();
    }
    connector.Disconnect();
}

// Every table retrieved and its fields' names walked.
qint64 WalkTables(TPermaConnector* connector, const QStringList& ids)
{
    qint64 walked = 0;
    for (const QString& id : ids)
        if (TPermaHolder<TDictTable> table = dictionary::RetrieveStored<TDictTable>(connector, id))
            for (int i = 0; i < table->DictFieldCount(); ++i)
                walked +=
                    table->GetDictFields(i)->GetFldPhName().size() + table->GetDictFields(i)->GetDescription().size();
    return walked;
}

struct Measure {
    benchratio::Pair Pair;
    int Topics = 0;
};

Measure MeasureGuide(int classes)
{
    QTemporaryDir root;
    const QString dict = root.path() + QStringLiteral("/Dict/");
    QDir().mkpath(dict);
    test::DictionaryShape shape;
    shape.Classes = classes;
    const test::GeneratedDictionary generated = test::GenerateDictionary(dict, shape);
    WriteCatalogue(root.path() + QStringLiteral("/Config"), generated.TableIds.mid(1));

    TdmCorvix dm;
    dm.OpenXMLRepository(dict);
    TdmPermaHelpFunzioni help;
    THelpPrjOptions project;
    THelpPrjOptions floorProject;
    const auto run = [&] {
        if (!help.CreaHelpMenu(dm.DictCacheList(), dm.icDictXML(), {}, project, QStringLiteral("Bench"), 1000, dict))
            std::fprintf(stderr, "interrupted\n");
    };
    // A first run makes the rows the floor adds, and reads the files into the page cache.
    InitHelpPrjOptions(project);
    run();
    const QList<THelpTopic> topics = project.Topics;
    qint64 floorWork = 0;
    Measure measure;
    measure.Topics = int(topics.size());
    measure.Pair = benchratio::Compare({run, [&] { InitHelpPrjOptions(project); }},
                                       {[&] {
                                            floorWork += WalkTables(dm.icDictXML(), generated.TableIds);
                                            for (const THelpTopic& topic : topics)
                                                AddHelpTopic(topic.ID, topic.Rows, floorProject, topic.Context,
                                                             topic.Title, topic.Keywords, QString(), QString());
                                        },
                                        [&] { InitHelpPrjOptions(floorProject); }});
    std::fprintf(stderr, "%lld\n", static_cast<long long>(floorWork));
    return measure;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitializeLibraryUnits();
    CorvixHelpGen::UserGuideHelp() = true;
    CorvixHelpGen::HelpContextPrefix() = QStringLiteral("Scribble");

    const Measure small = MeasureGuide(100);
    const Measure large = MeasureGuide(1000);
    std::printf("user guide, 30 fields a class (best of %d runs, path and floor in turn)\n", benchratio::kRuns);
    benchratio::Report(qPrintable(QStringLiteral("100 functions, %1 topics").arg(small.Topics)), small.Pair);
    benchratio::Report(qPrintable(QStringLiteral("1,000 functions, %1 topics").arg(large.Topics)), large.Pair);
    std::printf("growth 100 -> 1,000: cpu %.2f (floor %.2f)   wall %.2f (floor %.2f)   (aim: as the floor's)\n",
                large.Pair.Path.Cpu / std::max(small.Pair.Path.Cpu, 1e-9),
                large.Pair.Floor.Cpu / std::max(small.Pair.Floor.Cpu, 1e-9),
                large.Pair.Path.Wall / std::max(small.Pair.Path.Wall, 1e-9),
                large.Pair.Floor.Wall / std::max(small.Pair.Floor.Wall, 1e-9));
    return 0;
}
