// The designer's main window over a generated dictionary folder (1,000 classes of 30 fields by
// default), offscreen, each path beside the dictionary folder's headless opening measured in the
// same run: opening the folder up to the painted table grid, one round over the five side-bar
// items and the ten pages, and a walk of the table grid over every class; then the walk with the
// module filter on, module by module, beside the walk with it off.
//
//     main_window [classes [fields [walk|filtered|round]]]    (the walk or the round alone, ten
//                                                              times, to profile it: "filtered"
//                                                              walks with the module filter on)

#include "BenchRatio.h"
#include "DCorvix.h"
#include "DesignerStartup.h"
#include "DictionaryFolder.h"
#include "DictionaryGenerator.h"
#include "FWexmoorEnt.h"
#include "GeneratedDictionaryBench.h"
#include "VtMultiLanguage.h"
#include "VtPermaExposer.h"
#include "VtPermaSelector.h"
#include "VtXDbGrid.h"
#include "WexgGlobal.h"

#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace corvix;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitializeLibraryUnits();
    InitializeDesignerUnits();
    SetCurrentLanguage(mlItalian);
    dictbench::GeneratedFolder dictionary(argc, argv);
    dictionary.Generate();
    const QString root = dictionary.root.path();

    TdmCorvix dm;
    TfmWexmoorEnt window(root);
    window.resize(1200, 800);
    window.show();
    QApplication::processEvents();
    // The folder as the first idle update opens it, up to the table grid painted.
    const auto open = [&] {
        window.CambiaDir(true);
        window.SelectSideBarItem(1);
        window.dgTables->grab();
    };
    const auto close = [&] {
        window.CloseDictionary();
        WexgGlobal::DictionaryDir().clear();
    };
    auto folder = std::make_unique<TDictionaryFolder>();
    // A first opening of each reads the files into the page cache, as the program finds them.
    open();
    close();
    folder->Open(root);
    const benchratio::Work headless{[&] { folder->Open(root); },
                                    [&] { folder = std::make_unique<TDictionaryFolder>(); }};
    const benchratio::Pair opening = benchratio::Compare({open, close}, headless);

    // One round: each side-bar item, then each page of the classes item, each painted.
    open();
    dm.SetModuleFilterEnabled(false);
    const auto round = [&] {
        for (int item = 0; item < 5; ++item) {
            window.SelectSideBarItem(item);
            window.pcMain->currentWidget()->grab();
        }
        window.SelectSideBarItem(1);
        for (QWidget* page : window.Pages()) {
            window.pcMain->setTabVisible(window.pcMain->indexOf(page), true);
            window.pcMain->setCurrentWidget(page);
            page->grab();
        }
    };
    const benchratio::Pair pages = benchratio::Compare({round}, headless);

    // The walk: the table grid from the first class to the last, every detail page following.
    qint64 walked = 0;
    const auto walk = [&] {
        TVtPermaSelector* tables = dm.tbTables();
        for (tables->First(); !tables->Eof(); tables->Next())
            walked += dm.tbFields()->RecordCount();
        window.dgTables->grab();
    };
    // Every class once, the list showing one module after the other.
    const auto walkByModule = [&] {
        TVtPermaSelector* modules = dm.tbModels();
        for (modules->First(); !modules->Eof(); modules->Next())
            walk();
    };
    if (const QString alone = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
        alone == QLatin1String("walk") || alone == QLatin1String("filtered") || alone == QLatin1String("round")) {
        open();
        const bool filtered = alone == QLatin1String("filtered");
        dm.SetModuleFilterEnabled(filtered);
        window.SelectSideBarItem(1);
        for (int run = 0; run < 10; ++run)
            alone == QLatin1String("round") ? round() : filtered ? walkByModule() : walk();
        std::printf("%lld\n", static_cast<long long>(walked));
        window.CloseDictionary();
        return 0;
    }
    window.SelectSideBarItem(1);
    window.pcMain->setCurrentWidget(window.tsTables);
    const benchratio::Pair walking = benchratio::Compare({walk}, headless);
    std::fprintf(stderr, "%lld fields walked over %d tables\n", static_cast<long long>(walked),
                 dm.tbTables()->RecordCount());
    const benchratio::Pair filtering = benchratio::Compare({walkByModule, [&] { dm.SetModuleFilterEnabled(true); }},
                                                           {walk, [&] { dm.SetModuleFilterEnabled(false); }});

    std::printf("%d classes of %d fields, %d files, %.1f MB (best of %d runs, path and floor in turn)\n",
                dictionary.shape.Classes, dictionary.shape.Fields, dictionary.generated.Files,
                dictionary.generated.Bytes / 1048576.0, benchratio::kRuns);
    benchratio::Report("open to the painted grid / folder open", opening, "1.5");
    benchratio::Report("side bar and pages round / folder open", pages, "0.1");
    benchratio::Report("table grid walk / folder open", walking, "1");
    benchratio::Report("table grid walk, module filter on / off", filtering, "1.5");
    window.CloseDictionary();
    return 0;
}
