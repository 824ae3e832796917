// The dictionary-driven database build over a generated dictionary (1,000 classes of 30 fields by
// default, shaped for a build), beside floors measured in the same run:
// - CreateDB into a new embedded database, against isql-fb running the script that very build
//   wrote on another new database (in turn, three runs of each);
// - opening the folder plus a script-only build, against a bare QXmlStreamReader walk of the
//   same files;
// - a second build of the tables alone with nothing to change, against reading every table's
//   definition through the metadata reader.
//
//     build [classes [fields [script [file] | create]]]
//
// With "script", only the opening plus the script-only build is measured (and the script written
// to the file, when one is named). With "create", only CreateDB and its floor are measured: the
// folder is opened once, untimed.

#include "BaseLibrary.h"
#include "BenchRatio.h"
#include "BuildFolder.h"
#include "DDBStructure.h"
#include "DictionaryBench.h"
#include "DictionaryFolder.h"
#include "DictionaryGenerator.h"
#include "MDictionary.h"
#include "PermaXMLBroker.h"
#include "TestDatabase.h"
#include "VtDBXpress.h"
#include "VtMultiLanguage.h"
#include "dbx/FirebirdDatabase.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstdio>
#include <functional>
#include <memory>

using namespace corvix;

namespace {

using dictbench::StartDictionary;
using dictbench::WalkFiles;

// The executed build and its floor each need a new database for every run.
constexpr int kBuildRuns = 3;

void OpenManager(TdmDBStructure& manager, const QString& root, TDictionaryFolder& folder, const QString& connection)
{
    manager.SetDictionaryParams(root, QStringLiteral("dbxconnections.ini"), folder.Connector());
    bool blobXml = false;
    bool alterTable = false;
    manager.OpenDB(connection, blobXml, alterTable, [](TSQLConnection*, TStrings&) {});
}

bool Build(TdmDBStructure& manager, bool everything, bool execute)
{
    return manager.CreateDB(umTempTables, true, true, false, everything, everything, everything, everything, everything,
                            false, false, false, execute, {}, {}, {});
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int classes = argc > 1 ? std::max(10, QString::fromLocal8Bit(argv[1]).toInt()) : 1000;
    const int fields = argc > 2 ? std::max(8, QString::fromLocal8Bit(argv[2]).toInt()) : 30;
    const bool scriptOnlyRun = argc > 3 && QByteArray(argv[3]) == "script";
    const bool createOnlyRun = argc > 3 && QByteArray(argv[3]) == "create";
    StartDictionary();
    test::PrepareFirebirdEnvironment();

    QTemporaryDir root;
    const test::GeneratedDictionary generated = buildbench::GenerateBuildFolder(root.path(), classes, fields);
    QByteArray connections;
    QList<QByteArray> names = {"Script"};
    for (int run = 0; run < kBuildRuns; ++run)
        names << "Build" + QByteArray::number(run);
    for (const QByteArray& name : names)
        connections += "[" + name + "]\r\nDriverName=Interbase\r\nDatabase={DictionaryPath}\\" + name +
                       ".fdb\r\nUser_Name=SYSDBA\r\n";
    CreateFirebirdDatabase(root.filePath(QStringLiteral("Script.fdb")));
    QFile file(root.filePath(QStringLiteral("dbxconnections.ini")));
    file.open(QIODevice::WriteOnly);
    file.write(connections);
    file.close();

    // Opening plus a script-only build, beside the bare walk (after a first walk that reads the
    // files into the page cache, as the opening finds them).
    qint64 walked = WalkFiles(root.path());
    std::unique_ptr<TDictionaryFolder> folder;
    std::unique_ptr<TdmDBStructure> scripted;
    bool scriptBuilt = false;
    if (createOnlyRun) {
        folder = std::make_unique<TDictionaryFolder>();
        folder->Open(root.path());
    }
    const benchratio::Pair scriptOnly =
        createOnlyRun ? benchratio::Pair{}
                      : benchratio::Compare({[&] {
                                                 folder->Open(root.path());
                                                 OpenManager(*scripted, root.path(), *folder, QStringLiteral("Script"));
                                                 scriptBuilt = Build(*scripted, true, false);
                                             },
                                             [&] {
                                                 scripted.reset();
                                                 folder = std::make_unique<TDictionaryFolder>();
                                                 scripted = std::make_unique<TdmDBStructure>();
                                             }},
                                            {[&] { walked += WalkFiles(root.path()); }});

    if (scriptOnlyRun) {
        if (argc > 4) {
            QFile written(QString::fromLocal8Bit(argv[4]));
            written.open(QIODevice::WriteOnly);
            written.write(scripted->GetSQLScript()->Text().toUtf8());
        }
        std::fprintf(stderr, "walked %lld; script-only %d\n", static_cast<long long>(walked), scriptBuilt);
        std::printf("%d classes of %d fields, %d files, %.1f MB, script of %d lines\n", classes, fields,
                    generated.Files, generated.Bytes / 1048576.0, scripted->GetSQLScript()->Count());
        benchratio::Report("open + script-only build / XML walk", scriptOnly, "2.5x");
        return scriptBuilt ? 0 : 1;
    }

    // The executed build, beside isql-fb running the script it wrote: in turn, each run of either on
    // a new database, the best of kBuildRuns of each. The build's CPU is its process's (the engine runs
    // in it), isql-fb's its own as a program waited for.
    const auto newDatabase = [&](const QString& name) {
        const QString path = root.filePath(name + QStringLiteral(".fdb"));
        QFile::remove(path);
        CreateFirebirdDatabase(path);
        return path;
    };
    std::unique_ptr<TdmDBStructure> built;
    int buildRuns = 0;
    bool executed = true;
    int buildErrors = 0;
    QFile script(root.filePath(QStringLiteral("build.sql")));
    QString floorDatabase;
    int isqlExit = 0;
    const benchratio::Pair build =
        benchratio::Compare({[&] { executed = Build(*built, true, true) && executed; },
                             [&] {
                                 built.reset();
                                 if (buildRuns > 0)
                                     QFile::remove(root.filePath(QStringLiteral("Build%1.fdb").arg(buildRuns - 1)));
                                 const QString name = QStringLiteral("Build%1").arg(buildRuns++);
                                 newDatabase(name);
                                 built = std::make_unique<TdmDBStructure>();
                                 OpenManager(*built, root.path(), *folder, name);
                             },
                             benchratio::Counted::Process},
                            {[&] {
                                 const int exitCode = test::RunIsql(floorDatabase, script.fileName(), false).ExitCode;
                                 isqlExit = exitCode != 0 ? exitCode : isqlExit;
                             },
                             [&] {
                                 buildErrors = std::max(buildErrors, built->Errors());
                                 script.open(QIODevice::WriteOnly);
                                 script.write(built->GetSQLScript()->Text().toUtf8());
                                 script.close();
                                 floorDatabase = newDatabase(QStringLiteral("Floor"));
                             },
                             benchratio::Counted::Children},
                            kBuildRuns);
    const int scriptLines = built->GetSQLScript()->Count();
    if (createOnlyRun) {
        if (built->Errors() > 0)
            std::fprintf(stderr, "%s\n", qPrintable(built->GetLogResult()->Text()));
        // How many transactions each side's last database went through (each writes the header
        // page), read once both are closed.
        built.reset();
        QFile query(root.filePath(QStringLiteral("transactions.sql")));
        query.open(QIODevice::WriteOnly);
        query.write("SELECT 'NEXT=' || MON$NEXT_TRANSACTION FROM MON$DATABASE;\n");
        query.close();
        const auto transactions = [&](const QString& database) {
            const QString output = test::RunIsql(database, query.fileName()).Output;
            const qsizetype at = output.indexOf(QStringLiteral("NEXT="));
            return at < 0 ? -1 : output.mid(at + 5).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
        };
        std::fprintf(stderr, "built %d in %d runs (%d errors), isql exit %d, transactions %d / %d\n", executed,
                     buildRuns, buildErrors, isqlExit,
                     transactions(root.filePath(QStringLiteral("Build%1.fdb").arg(buildRuns - 1))),
                     transactions(floorDatabase));
        std::printf("%d classes of %d fields, %d files, %.1f MB, script of %d lines\n", classes, fields,
                    generated.Files, generated.Bytes / 1048576.0, scriptLines);
        benchratio::Report("CreateDB / isql-fb on its script", build, "1.2x");
        return executed ? 0 : 1;
    }

    // A second build of the tables alone, beside reading every table's definition.
    int tables = 0;
    bool rebuilt = false;
    const benchratio::Pair secondBuild =
        benchratio::Compare({[&] { rebuilt = Build(*built, false, true); }}, {[&] {
                                built->ReopenMetadata();
                                for (const QString& name : generated.PhNames) {
                                    bool isView = false;
                                    bool isSP = false;
                                    TStringList defaults;
                                    built->GetSQLTableDef(name, isView, isSP, &defaults);
                                    tables += built->VtSQLTable()->FieldDefs().Count() > 0 ? 1 : 0;
                                }
                            }},
                            3);
    if (built->Errors() > 0)
        std::fprintf(stderr, "%s\n", qPrintable(built->GetLogResult()->Text()));

    std::fprintf(
        stderr,
        "walked %lld; script-only %d, built %d in %d runs (%d errors), isql exit %d, %d tables read, rebuilt %d "
        "(%d errors)\n",
        static_cast<long long>(walked), scriptBuilt, executed, buildRuns, buildErrors, isqlExit, tables, rebuilt,
        built->Errors());
    std::printf("%d classes of %d fields, %d files, %.1f MB, script of %d lines\n", classes, fields, generated.Files,
                generated.Bytes / 1048576.0, scriptLines);
    benchratio::Report("CreateDB / isql-fb on its script", build, "1.2x");
    benchratio::Report("open + script-only build / XML walk", scriptOnly, "2.5x");
    benchratio::Report("tables-only rebuild / reading definitions", secondBuild, "1.5x");
    return executed && scriptBuilt && rebuilt ? 0 : 1;
}
