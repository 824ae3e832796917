/*
 * Provides a test base that, in its constructor, creates a Firebird database file "test.fdb" in a
 * temporary folder, writes a connection file pointing to it, and gives the folder to the manager
 * as its dictionary location. Tests must call Open before Exec, Rows or Log can reach that
 * database. TListDBManager answers the manager's dictionary lookups from its public lists and from
 * dictDefinition. It also turns each view, procedure, relation and trigger step into a line in
 * calls, and returns a result the test sets. QueryRows flattens a query result into one string, so
 * a test can compare a whole result in one equality.
 */
#pragma once

// A database manager whose dictionary answers come from lists, on a fresh embedded database
// reached through the connection file of a temporary dictionary folder, with messages in
// English.

#include "DQxDbManager.h"
#include "Files.h"
#include "IniFiles.h"
#include "TestDatabase.h"
#include "VtDB.h"
#include "VtDBXpress.h"
#include "VtMultiLanguage.h"
#include "VtPathMacros.h"
#include "dbx/FirebirdDatabase.h"

#include <gtest/gtest.h>

#include <functional>

namespace corvix::test {

// The rows of a query, values joined by "|", rows by ";".
inline QString QueryRows(TSQLConnection* connection, const QString& sql)
{
    // The prepared command is held by a unique_ptr, so it is released when the function returns,
    // including when Execute or Next throws.
    const std::unique_ptr<TSQLCommand> command = connection->Prepare(sql);
    command->Execute(nullptr);
    QStringList rows;
    // Each value becomes text through toString, so a NULL shows as nothing between separators. For
    // example, a row 2 with no OLD gives "2|x|c2|".
    while (command->Next()) {
        QStringList values;
        // The column count is read again on every row; rows and values are joined only after the
        // loop, so an empty result gives an empty string.
        for (int i = 0; i < command->Columns().size(); ++i)
            values << command->Value(i).toString();
        rows << values.join(QLatin1Char('|'));
    }
    command->Close();
    return rows.join(QLatin1Char(';'));
}

// Knows the tables of dictTables; records every relation, trigger, view and procedure step.
class TListDBManager : public TdmQxDBManager {
public:
    using TdmQxDBManager::TdmQxDBManager;

    // Physical table names that IsDictTable accepts, compared without regard to case.
    QStringList dictTables;
    // One line per Compute* call, in call order. For example, ComputeViews(true, true) adds "drop
    // create views", and ComputeRelations(false, false) adds just "relations".
    QStringList calls;
    // Returned by every Compute* override, so a test can make any of those steps fail.
    bool computeResult = true;
    // Returned by CreateDB, which only logs and answers and never touches the database.
    bool createResult = true;
    QString createLogLine;  // logged by CreateDB when not empty

    // The dictionary's definition of a table, by physical name.
    std::function<void(const QString& physicalName, TFieldDefs& fieldDefs, TIndexDefs& indexDefs,
                       TStringList& defaultValues)>
        dictDefinition;

    using TdmQxDBManager::AddColumnSQL;
    using TdmQxDBManager::AlterTable;
    using TdmQxDBManager::ColumnSpec;
    using TdmQxDBManager::CopyColumnSQL;
    using TdmQxDBManager::DropColumnSQL;
    using TdmQxDBManager::ModifyNullSQL;
    using TdmQxDBManager::ModifyTypeSQL;
    using TdmQxDBManager::RenameColumnSQL;
    using TdmQxDBManager::SetNotNullSQL;
    using TdmQxDBManager::UpdateTable;
    using TdmQxDBManager::VerifyTable;

    using TdmQxDBManager::ComputeRelations;
    using TdmQxDBManager::ComputeStoredProc;
    using TdmQxDBManager::ComputeTriggers;
    using TdmQxDBManager::ComputeViews;
    using TdmQxDBManager::CreateDB;
    using TdmQxDBManager::LoadDictTableDefs;

    // The TDictTable pointer is neither read nor filled; only the name decides.
    bool IsDictTable(const QString& physicalName, TDictTable*) override
    {
        return dictTables.contains(physicalName, Qt::CaseInsensitive);
    }
    // Only the physical name reaches dictDefinition. The first name argument and the build options
    // are dropped, and dictDefinition fills the three output definitions.
    void LoadDictTableDefs(const QString&, const QString& physicalName, TFieldDefs& fieldDefs, TIndexDefs& indexDefs,
                           TStringList& defaultValues, const TDbBuildOptions&) override
    {
        dictDefinition(physicalName, fieldDefs, indexDefs, defaultValues);
    }
    // No view or stored procedure is ever reported as belonging to the dictionary.
    bool IsDictView(const QString&) override { return false; }
    bool IsDictStoredProc(const QString&) override { return false; }
    bool ComputeViews(bool dropView, bool createView, const TDbBuildOptions&) override
    {
        return Record(QStringLiteral("views"), dropView, createView);
    }
    bool ComputeStoredProc(bool dropSP, bool createSP, bool onlySysSP, const TDbBuildOptions&) override
    {
        // The onlySysSP flag picks the label, so system-only runs are told apart in calls.
        return Record(onlySysSP ? QStringLiteral("sys procedures") : QStringLiteral("procedures"), dropSP, createSP);
    }
    bool ComputeRelations(bool dropRelation, bool createRelation, const TDbBuildOptions&) override
    {
        return Record(QStringLiteral("relations"), dropRelation, createRelation);
    }
    bool ComputeTriggers(bool dropTrigger, bool createTrigger, const TDbBuildOptions&) override
    {
        return Record(QStringLiteral("triggers"), dropTrigger, createTrigger);
    }
    bool CreateDB(const TDbBuildOptions&) override
    {
        // AppendMsg writes to the manager's log, so a test can check how a CreateDB message
        // reaches the log.
        if (!createLogLine.isEmpty())
            AppendMsg(createLogLine);
        return createResult;
    }

private:
    // Builds the label from the flags in the order "drop", then "create", then the subject, and
    // appends it to calls.
    bool Record(const QString& what, bool drop, bool create)
    {
        calls << (drop ? QStringLiteral("drop ") : QString()) + (create ? QStringLiteral("create ") : QString()) + what;
        return computeResult;
    }
};

// A fresh database "test.fdb" in the folder, reached as the connection "Test", and a manager of
// the given class.
template <class Manager>
class DbManagerTestOf : public ::testing::Test {
protected:
    // The database file is created only after the Firebird environment is prepared. Its name,
    // test.fdb, matches the file named in the connection text below.
    DbManagerTestOf()
    {
        PrepareFirebirdEnvironment();
        CreateFirebirdDatabase(folder.File(QStringLiteral("test.fdb")));
        // The connection text has CRLF line ends and no password. The password is supplied by the
        // login hook in Open, and the Database entry uses the {DictionaryPath} macro instead of
        // the folder's own path.
        WriteConnectionFile(
            QStringLiteral("[Test]\r\nDriverName=Interbase\r\nDatabase={DictionaryPath}\\test.fdb\r\n"
                           "User_Name=SYSDBA\r\n"));
        manager.SetDictionaryParams(folder.Path(), QStringLiteral("dbxconnections.ini"), nullptr);
    }

    // Kept separate so a test can overwrite the connection file after construction; the text is
    // stored as UTF-8.
    void WriteConnectionFile(const QString& text) const
    {
        folder.Write(QStringLiteral("dbxconnections.ini"), text.toUtf8());
    }

    // Opens the connection "Test", the login hook answering.
    void Open()
    {
        // OpenDB takes these two flags by reference; their values afterwards are not checked here.
        bool blobXml = false;
        bool alterTable = false;
        manager.OpenDB(QStringLiteral("Test"), blobXml, alterTable, [this](TSQLConnection*, TStrings& loginParams) {
            // Counts each time the manager asks for login parameters, so tests can see how often
            // it connects.
            ++logins;
            loginParams.SetValues(QStringLiteral("Password"), QStringLiteral("answered"));
        });
    }

    // Statements run one by one, in list order, straight on the manager's metadata connection,
    // outside any manager step.
    void Exec(const QStringList& statements)
    {
        for (const QString& statement : statements)
            manager.SQLMetaData()->ExecuteDirect(statement);
    }

    QString Rows(const QString& sql) { return QueryRows(manager.SQLMetaData(), sql); }

    QStringList Log() const { return manager.GetLogResult()->ToStringList(); }

    // English is set so that the expected log texts in the tests match.
    Override<TAppLanguage> language{GetCurrentLanguage, SetCurrentLanguage, mlEnglish};
    Override<QString> dictionaryMacro{DictionaryPathMacro, SetDictionaryPathMacro};
    TempFolder folder;
    Manager manager;
    int logins = 0;
};

using DbManagerTest = DbManagerTestOf<TListDBManager>;

}  // namespace corvix::test
