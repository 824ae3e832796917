// "Creazione database" through the database structure window (offscreen, the progress window shown
// and stepped) over a generated dictionary (1,000 classes of 30 fields by default, shaped for a
// build), beside the manager's CreateDB with the same options and a progress callback that does
// nothing; each on a new embedded database, measured in turn, best of five.
//
//     structure_window [classes [fields [runs]]]

#include "ActionList.h"
#include "Application.h"
#include "BenchRatio.h"
#include "BuildFolder.h"
#include "DDBStructure.h"
#include "DesignerStartup.h"
#include "DictionaryFolder.h"
#include "DictionaryGenerator.h"
#include "FDBStructureEnt.h"
#include "FLogResult.h"
#include "FProgressForm.h"
#include "PermaXMLBroker.h"
#include "TestDatabase.h"
#include "VtDBXpress.h"
#include "dbx/FirebirdDatabase.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QFile>
#include <QListWidget>
#include <QMap>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace corvix;

namespace {

// The connection file of the two aliases, "Window" and "Floor". Each side's preparation gives its
// alias a new empty database of its own (the engine holds a file it had open for a while after
// the last connection closed), so that both sides start alike: right after a database was made.
// The databases are written without a disk flush at every commit, so that the shared disk's
// flushes do not swamp what is measured. The file before goes (closed, or let go of when its
// connection closes): at 1,000 classes each is some 64 MB, and ten runs' worth need not stay.
class TBenchDatabases {
public:
    explicit TBenchDatabases(const QString& root) : root_(root)
    {
        for (const char* alias : {"Window", "Floor"})
            New(QLatin1String(alias));
    }
    void New(const QString& alias)
    {
        QFile::remove(File(alias));
        const int generation = ++generation_[alias];
        const QString database = File(alias, generation);
        CreateFirebirdDatabase(database);
        QProcess::execute(QStringLiteral("gfix"), {QStringLiteral("-write"), QStringLiteral("async"),
                                                   QStringLiteral("-user"), QStringLiteral("SYSDBA"), database});
        QFile file(QDir(root_).filePath(QStringLiteral("dbxconnections.ini")));
        file.open(QIODevice::WriteOnly);
        for (auto it = generation_.cbegin(); it != generation_.cend(); ++it)
            file.write("[" + it.key().toLatin1() + "]\r\nDriverName=Interbase\r\nDatabase={DictionaryPath}\\" +
                       QFileInfo(File(it.key())).fileName().toLatin1() + "\r\nUser_Name=SYSDBA\r\nPassword=x\r\n");
    }
    // The alias's current database (or that of another generation).
    QString File(const QString& alias, int generation = -1) const
    {
        return QDir(root_).filePath(
            QStringLiteral("%1%2.fdb").arg(alias).arg(generation < 0 ? generation_.value(alias) : generation));
    }

private:
    QString root_;
    QMap<QString, int> generation_;
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    const int classes = argc > 1 ? std::max(10, std::atoi(argv[1])) : 1000;
    const int fields = argc > 2 ? std::max(8, std::atoi(argv[2])) : 30;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : benchratio::kRuns;
    InitializeLibraryUnits();
    test::PrepareFirebirdEnvironment();

    QTemporaryDir root;
    const test::GeneratedDictionary generated = buildbench::GenerateBuildFolder(root.path(), classes, fields);
    TBenchDatabases databases(root.path());

    TDictionaryFolder dictionary;
    dictionary.Open(root.path());

    // The window, answering its confirmation and its log at once.
    TfmProgressForm progress;
    TfmLogResult logResult;
    int logLines = 0;
    SetDialogRunner([&](QDialog* dialog) {
        if (auto* log = qobject_cast<TfmLogResult*>(dialog))
            logLines += int(log->LogResult.size());
        if (auto* modal = qobject_cast<TModalDialog*>(dialog))
            modal->SetModalResult(mrYes);
        return int(mrYes);
    });
    TfmDBStructureEnt window;
    window.ProgressWindow = &progress;
    window.LogWindow = &logResult;
    window.Host.DictionaryDir = [&] { return root.path() + QLatin1Char('/'); };
    window.Host.DictionaryConnector = [&]() -> TPermaConnector* { return dictionary.Connector(); };
    window.show();
    window.lbAlias->setCurrentItem(window.lbAlias->findItems(QStringLiteral("Window"), Qt::MatchExactly).value(0));

    TdmDBStructure manager;
    manager.SetDictionaryParams(root.path(), QStringLiteral("dbxconnections.ini"), dictionary.Connector());
    bool floorBuilt = true;
    int windowRuns = 0;
    const benchratio::Pair build = benchratio::Compare(
        {[&] {
             window.CreateDB->trigger();
             ++windowRuns;
         },
         [&] {
             window.CloseDB->trigger();
             databases.New(QStringLiteral("Window"));
             window.alStruttura->UpdateActions();
             window.OpenDB->trigger();
             window.alStruttura->UpdateActions();
         }},
        {[&] {
             floorBuilt =
                 manager.CreateDB(window.cbUseAlterTable->isChecked() ? umAlterTable : umTempTables,
                                  window.cbPO->isChecked(), window.cbMultiLanguage->isChecked(),
                                  window.cbBlobXml->isChecked(), window.cbUpdateViews->isChecked(),
                                  window.cbUpdateSP->isChecked(), window.cbUpdateRelations->isChecked(),
                                  window.cbUpdateTriggers->isChecked(), window.cbExecuteScripts->isChecked(), false,
                                  false, false, true, {}, {}, [](const QString&, int) { return true; }) &&
                 floorBuilt;
         },
         [&] {
             manager.SQLMetaData()->Close();
             databases.New(QStringLiteral("Floor"));
             bool blobXml = false;
             bool alterTable = false;
             manager.OpenDB(QStringLiteral("Floor"), blobXml, alterTable, [](TSQLConnection*, TStrings&) {});
         }},
        runs);
    const int windowErrors = window.dmQxDbManager()->Errors();
    window.CloseDB->trigger();
    manager.SQLMetaData()->Close();

    qint64 databaseBytes = 0;
    for (const QFileInfo& database : QDir(root.path()).entryInfoList({QStringLiteral("*.fdb")}, QDir::Files))
        databaseBytes = std::max(databaseBytes, database.size());
    std::fprintf(stderr,
                 "window runs %d (%d errors, %d log lines), floor built %d (%d errors), progress steps %d, "
                 "database %lld MB\n",
                 windowRuns, windowErrors, logLines, floorBuilt, manager.Errors(), progress.pb->value(),
                 databaseBytes >> 20);
    std::printf("%d classes of %d fields, %d files, %d runs\n", classes, fields, generated.Files, runs);
    benchratio::Report("window Creazione database / CreateDB", build, "1.1x");
    return floorBuilt && windowRuns == runs ? 0 : 1;
}
