#pragma once

// A fresh embedded Firebird database in a temporary folder, and a connection to it.

#include "TestUtils.h"
#include "dbx/SqlConnection.h"

#include <memory>

namespace corvix::test {

class TestDatabase {
public:
    // Creates "test.fdb" in a new temporary folder and a connection (not yet open) whose
    // parameters reach it embedded, through the driver name given.
    explicit TestDatabase(const QString& driverName = QStringLiteral("Interbase"));

    QString FileName() const { return folder_.File(QStringLiteral("test.fdb")); }
    TSQLConnection& Connection() { return *connection_; }
    // Runs statements one after the other (each autocommitted).
    void Exec(const QStringList& statements);
    const TempFolder& Folder() const { return folder_; }

private:
    TempFolder folder_;
    std::unique_ptr<TSQLConnection> connection_;
};

// What isql-fb answered for a script file run on a database file: embedded, as SYSDBA, stopping
// at the first failing statement unless told to go on.
struct IsqlResult {
    int ExitCode = -1;
    QString Output;
    QString Errors;
};
IsqlResult RunIsql(const QString& databaseFile, const QString& scriptFile, bool bail = true);

// Points Firebird's lock files at a folder of this user's, so that tests run by any user find
// them writable; called by TestDatabase.
void PrepareFirebirdEnvironment();

}  // namespace corvix::test
