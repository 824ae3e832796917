#include "TestDatabase.h"

#include "dbx/FirebirdDatabase.h"

#include <QDir>

namespace corvix::test {

void PrepareFirebirdEnvironment()
{
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return;
    const QString folder = QDir::temp().filePath(QStringLiteral("corvix-firebird-%1").arg(QDir::home().dirName()));
    QDir().mkpath(folder);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
}

TestDatabase::TestDatabase(const QString& driverName)
{
    PrepareFirebirdEnvironment();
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

}  // namespace corvix::test
