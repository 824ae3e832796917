/*
 * Each entry point calls PrepareFirebirdEnvironment first, so the lock folder is set before
 * Firebird is used in this process and before an isql-fb child inherits the environment.
 * TestDatabase creates the file, then points a connection at it; RunIsql runs a script file
 * against a database file.
 */
#include "TestDatabase.h"

#include "dbx/FirebirdDatabase.h"

#include <QDir>
#include <QProcess>

namespace corvix::test {

void PrepareFirebirdEnvironment()
{
    // A lock folder already given in the environment is left alone.
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return;
    // Named after the home folder's name, so each user gets a folder of their own.
    const QString folder = QDir::temp().filePath(QStringLiteral("corvix-firebird-%1").arg(QDir::home().dirName()));
    QDir().mkpath(folder);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
}

TestDatabase::TestDatabase(const QString& driverName)
{
    PrepareFirebirdEnvironment();
    // The file exists before the connection's parameters name it.
    CreateFirebirdDatabase(FileName());
    connection_ = std::make_unique<TSQLConnection>();
    connection_->SetDriverName(driverName);
    connection_->Params().SetValues(QStringLiteral("Database"), FileName());
    connection_->Params().SetValues(QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
}

void TestDatabase::Exec(const QStringList& statements)
{
    for (const QString& statement : statements)
        connection_->ExecuteDirect(statement);
}

IsqlResult RunIsql(const QString& databaseFile, const QString& scriptFile, bool bail)
{
    PrepareFirebirdEnvironment();
    QStringList arguments = {
        QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-i"), scriptFile,
        databaseFile};
    if (bail)
        arguments.prepend(QStringLiteral("-b"));
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), arguments);
    IsqlResult result;
    // On a timeout the result keeps ExitCode -1 and empty texts.
    if (!isql.waitForFinished(600000))
        return result;
    result.ExitCode = isql.exitCode();
    result.Output = QString::fromUtf8(isql.readAllStandardOutput());
    result.Errors = QString::fromUtf8(isql.readAllStandardError());
    return result;
}

}  // namespace corvix::test
