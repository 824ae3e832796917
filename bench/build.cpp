// The dictionary-driven database build over a generated dictionary (1,000 classes of 30 fields by
// default, shaped for a build), beside floors measured in the same run:
// - CreateDB into a new embedded database, against isql-fb running the script that very build
//   wrote on another new database;
// - opening the folder plus a script-only build, against a bare QXmlStreamReader walk of the
//   same files;
// - a second build of the tables alone with nothing to change, against reading every table's
//   definition through the metadata reader.
//
//     build [classes [fields [script [file]]]]
//
// With "script", only the opening plus the script-only build is measured (and the script written
// to the file, when one is named).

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
    StartDictionary();
    test::PrepareFirebirdEnvironment();

    QTemporaryDir root;
    const test::GeneratedDictionary generated = buildbench::GenerateBuildFolder(root.path(), classes, fields);
    QByteArray connections;
    for (const char* name : {"Build", "Script", "Floor"}) {
        connections += QByteArray("[") + name + "]\r\nDriverName=Interbase\r\nDatabase={DictionaryPath}\\" + name +
                       ".fdb\r\nUser_Name=SYSDBA\r\n";
        CreateFirebirdDatabase(root.filePath(QString::fromLatin1(name) + QStringLiteral(".fdb")));
    }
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
    const benchratio::Pair scriptOnly =
        benchratio::Compare({[&] {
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

    // The executed build, beside isql-fb running the script it wrote on another new database:
    // measured once each, as each needs a new database.
    TdmDBStructure built;
    OpenManager(built, root.path(), *folder, QStringLiteral("Build"));
    bool executed = false;
    benchratio::Pair build;
    build.Path = benchratio::Once([&] { executed = Build(built, true, true); });
    const int buildErrors = built.Errors();
    const int scriptLines = built.GetSQLScript()->Count();
    QFile script(root.filePath(QStringLiteral("build.sql")));
    script.open(QIODevice::WriteOnly);
    script.write(built.GetSQLScript()->Text().toUtf8());
    script.close();
    int isqlExit = -1;
    build.Floor = benchratio::Once([&] {
        isqlExit = test::RunIsql(root.filePath(QStringLiteral("Floor.fdb")), script.fileName(), false).ExitCode;
    });

    // A second build of the tables alone, beside reading every table's definition.
    int tables = 0;
    bool rebuilt = false;
    const benchratio::Pair secondBuild =
        benchratio::Compare({[&] { rebuilt = Build(built, false, true); }}, {[&] {
                                built.ReopenMetadata();
                                for (const QString& name : generated.PhNames) {
                                    bool isView = false;
                                    bool isSP = false;
                                    TStringList defaults;
                                    built.GetSQLTableDef(name, isView, isSP, &defaults);
                                    tables += built.VtSQLTable()->FieldDefs().Count() > 0 ? 1 : 0;
                                }
                            }},
                            3);
    if (built.Errors() > 0)
        std::fprintf(stderr, "%s\n", qPrintable(built.GetLogResult()->Text()));

    std::fprintf(stderr,
                 "walked %lld; script-only %d, built %d (%d errors), isql exit %d, %d tables read, rebuilt %d "
                 "(%d errors)\n",
                 static_cast<long long>(walked), scriptBuilt, executed, buildErrors, isqlExit, tables, rebuilt,
                 built.Errors());
    std::printf("%d classes of %d fields, %d files, %.1f MB, script of %d lines\n", classes, fields, generated.Files,
                generated.Bytes / 1048576.0, scriptLines);
    benchratio::Report("CreateDB / isql-fb on its script", build, "1.2x");
    benchratio::Report("open + script-only build / XML walk", scriptOnly, "2.5x");
    benchratio::Report("tables-only rebuild / reading definitions", secondBuild, "1.5x");
    return executed && scriptBuilt && rebuilt ? 0 : 1;
}
