// The designer's main data module over a generated dictionary folder (1,000 classes of 30 fields
// by default), beside bare floors measured in the same run: opening the folder into the datasets
// against opening it through the dictionary folder alone, and walking the table list, whose every
// step gives the five detail datasets their table, against retrieving each table and walking its
// five part lists.
//
//     data_module [classes [fields]]

#include "BenchRatio.h"
#include "DCorvix.h"
#include "DesignerStartup.h"
#include "DictionaryFolder.h"
#include "DictionaryGenerator.h"
#include "DictionaryObjects.h"
#include "GeneratedDictionaryBench.h"
#include "MDictionary.h"
#include "PermaXMLBroker.h"
#include "VtMultiLanguage.h"
#include "VtPermaExposer.h"
#include "VtPermaSelector.h"
#include "WexgGlobal.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace corvix;

namespace corvix {
// data_module_units.cpp: the model units of the open dictionary.
void BenchUnitGeneration(TdmCorvix& dm, const QString& root);
}  // namespace corvix

namespace {

// Every part of every kind of a table, counted.
qint64 WalkParts(TDictTable* table)
{
    qint64 parts = 0;
    for (int i = 0; i < table->DictFieldCount(); ++i)
        parts += table->GetDictFields(i)->GetFldLgName().size();
    for (int i = 0; i < table->DictIndexeCount(); ++i)
        parts += table->GetDictIndexes(i)->GetKeyLgName().size();
    for (int i = 0; i < table->DictRelationCount(); ++i)
        parts += table->GetDictRelations(i)->GetRelName().size();
    for (int i = 0; i < table->DictTriggerCount(); ++i)
        parts += table->GetDictTriggers(i)->GetTrgName().size();
    for (int i = 0; i < table->DictLayoutCount(); ++i)
        parts += table->GetDictLayouts(i)->GetLayLgName().size();
    return parts;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    dictbench::GeneratedFolder dictionary(argc, argv);
    const int classes = dictionary.shape.Classes;
    const int fields = dictionary.shape.Fields;
    InitializeLibraryUnits();
    SetCurrentLanguage(mlEnglish);

    dictionary.Generate();
    const QTemporaryDir& root = dictionary.root;
    const test::GeneratedDictionary& generated = dictionary.generated;

    TdmCorvix dm;
    dm.SetDictionaryDir(root.path());
    auto folder = std::make_unique<TDictionaryFolder>();
    // A first opening of each reads the files into the page cache, as the program finds them.
    dm.OpenXMLRepository(root.path());
    dm.CloseXMLRepository();
    folder->Open(root.path());
    folder.reset();
    const benchratio::Pair open = benchratio::Compare(
        {[&] { dm.OpenXMLRepository(root.path()); }, [&] { dm.CloseXMLRepository(); }},
        {[&] { folder->Open(root.path()); }, [&] { folder = std::make_unique<TDictionaryFolder>(); }});
    folder.reset();

    // The walk: the module list shows every table, as with the module filter off.
    dm.OpenXMLRepository(root.path());
    qint64 walked = 0;
    qint64 retrieved = 0;
    const QStringList ids = generated.TableIds;
    const benchratio::Pair walk = benchratio::Compare(
        {[&] {
            TVtPermaSelector* tables = dm.tbTables();
            for (tables->First(); !tables->Eof(); tables->Next())
                walked += dm.tbFields()->RecordCount() + dm.tbIndex()->RecordCount() + dm.tbRelations()->RecordCount() +
                          dm.tbTriggers()->RecordCount() + dm.tbLayouts()->RecordCount();
        }},
        {[&] {
            for (const QString& id : ids)
                if (TPermaHolder<TDictTable> table = dictionary::RetrieveStored<TDictTable>(dm.icDictXML(), id))
                    retrieved += WalkParts(table.Get());
        }});
    std::fprintf(stderr, "%lld %lld %d\n", static_cast<long long>(walked), static_cast<long long>(retrieved),
                 dm.tbTables()->RecordCount());

    std::printf("%d classes of %d fields, %d files, %.1f MB (best of %d runs, path and floor in turn)\n", classes,
                fields, generated.Files, generated.Bytes / 1048576.0, benchratio::kRuns);
    benchratio::Report("open into the datasets / folder open", open, "1.3");
    benchratio::Report("table walk, details / retrieve+parts", walk, "3");
    BenchUnitGeneration(dm, root.path());
    return 0;
}
