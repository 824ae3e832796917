#include "SqlConnection.h"

#include "Currency.h"
#include "DateTime.h"
#include "IniFiles.h"
#include "SqlDataSet.h"
#include "db/Params.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace corvix {

namespace {

const char* const SConnectionClosed = "Cannot perform this operation on a closed connection";
const char* const STransactionActive = "A transaction is already active on this connection";

// What a driver name of the connection file reaches here.
struct TDriverInfo {
    QString QtDriver;  // empty: no driver on this system
    QString SystemName;
};

TDriverInfo FindDriver(const QString& driverName)
{
    struct Entry {
        const char* Patterns;  // parts of driver names, separated by ";"
        const char* QtDriver;
        const char* SystemName;
    };
    static const Entry entries[] = {
        {"firebird;interbase", "QIBASE", "Firebird"},
        {"mssql;sqlserver", "QODBC", "Microsoft SQL Server"},
        {"db2", "QODBC", "DB2"},
        {"oracle", "", "Oracle"},
        {"nexus", "", "NexusDB"},
    };
    for (const Entry& entry : entries)
        for (const QString& pattern : QString::fromLatin1(entry.Patterns).split(QLatin1Char(';')))
            if (driverName.contains(pattern, Qt::CaseInsensitive))
                return {QString::fromLatin1(entry.QtDriver), QString::fromLatin1(entry.SystemName)};
    return {{}, driverName};
}

// Connect options take plain words only, so that a parameter cannot add options of its own.
QString OptionWord(const QString& value)
{
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9_$]+$"));
    if (!word.match(value).hasMatch())
        DatabaseError(QStringLiteral("Invalid connection parameter value \"%1\"").arg(value));
    return value;
}

QAtomicInt connectionCounter;

}  // namespace

// ---- TDBXTransaction --------------------------------------------------------------------------

TDBXTransaction::TDBXTransaction(TSQLConnection* connection) : QObject(connection) {}

TSQLConnection* TDBXTransaction::Connection() const
{
    return static_cast<TSQLConnection*>(parent());
}

// ---- TSQLConnection ---------------------------------------------------------------------------

TSQLConnection::TSQLConnection(TComponent* owner)
    : TCustomConnection(owner),
      sqlConnectionName_(QStringLiteral("corvix-sql-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{}

TSQLConnection::~TSQLConnection()
{
    try {
        Close();
    } catch (...) {
    }
    for (const QPointer<TCustomSQLDataSet>& dataSet : QList<QPointer<TCustomSQLDataSet>>(dataSets_))
        if (dataSet)
            dataSet->SetSQLConnection(nullptr);
}

void TSQLConnection::SetConnectionName(const QString& value)
{
    if (value == connectionName_)
        return;
    Close();
    connectionName_ = value;
    paramsLoaded_ = false;
}

void TSQLConnection::SetDriverName(const QString& value)
{
    if (value == driverName_)
        return;
    Close();
    driverName_ = value;
    params_.Clear();
    paramsLoaded_ = false;
}

void TSQLConnection::LoadParamsFromIniFile(const QString& fileName)
{
    const TMemIniFile file(fileName.isEmpty() ? connectionFileName_ : fileName);
    const QStringList values = file.ReadSectionValues(connectionName_);
    params_.Clear();
    params_.AddStrings(values);
    const QString driver = params_.Values(QStringLiteral("DriverName"));
    if (!driver.isEmpty())
        driverName_ = driver;
    paramsLoaded_ = true;
}

void TSQLConnection::SetConnected(bool value)
{
    if (value == connected_)
        return;
    if (value) {
        if (BeforeConnect)
            BeforeConnect(this);
        DoConnect();
        if (AfterConnect)
            AfterConnect(this);
    } else {
        if (BeforeDisconnect)
            BeforeDisconnect(this);
        DoDisconnect();
        if (AfterDisconnect)
            AfterDisconnect(this);
    }
}

void TSQLConnection::CheckConnected() const
{
    if (!connected_)
        DatabaseError(QString::fromLatin1(SConnectionClosed), this);
}

void TSQLConnection::DoConnect()
{
    if (loadParamsOnConnect_)
        LoadParamsFromIniFile();
    const TDriverInfo driver = FindDriver(driverName_);
    if (driver.QtDriver.isEmpty() || !QSqlDatabase::isDriverAvailable(driver.QtDriver))
        DatabaseError(QStringLiteral("The driver \"%1\" is not available: %2 databases cannot be reached "
                                     "from this system")
                          .arg(driverName_, driver.SystemName),
                      this);
    auto removeUnopened = qScopeGuard([this] { QSqlDatabase::removeDatabase(sqlConnectionName_); });
    QString message;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver.QtDriver, sqlConnectionName_);
        ConfigureDatabase(db);
        if (db.open())
            connected_ = true;
        else
            message = db.lastError().text();
    }
    if (!connected_)
        DatabaseError(message);
    removeUnopened.dismiss();
}

void TSQLConnection::ConfigureDatabase(QSqlDatabase& db)
{
    QString userName = params_.Values(QStringLiteral("User_Name"));
    QString password = params_.Values(QStringLiteral("Password"));
    if (LoginPrompt())
        Login(userName, password);
    db.setUserName(userName);
    db.setPassword(password);
    QString database = params_.Values(QStringLiteral("Database"));
    if (!IsFirebird()) {
        db.setDatabaseName(database);
        db.setHostName(params_.Values(QStringLiteral("HostName")));
        return;
    }
    // "host[/port]:path"; a path alone (or a drive letter) opens the file in the process.
    const int colon = static_cast<int>(database.indexOf(QLatin1Char(':')));
    if (colon > 1 && !database.startsWith(QLatin1Char('/'))) {
        QString host = database.left(colon);
        database = database.mid(colon + 1);
        if (const int slash = static_cast<int>(host.indexOf(QLatin1Char('/'))); slash >= 0) {
            db.setPort(host.mid(slash + 1).toInt());
            host = host.left(slash);
        }
        db.setHostName(host);
    }
    db.setDatabaseName(database);
    const QString charSet = params_.Values(QStringLiteral("ServerCharSet"));
    QStringList options{QStringLiteral("ISC_DPB_LC_CTYPE=") +
                        OptionWord(charSet.isEmpty() ? QStringLiteral("UTF8") : charSet)};
    if (const QString role = params_.Values(QStringLiteral("RoleName")); !role.isEmpty())
        options << QStringLiteral("ISC_DPB_SQL_ROLE_NAME=") + OptionWord(role);
    db.setConnectOptions(options.join(QLatin1Char(';')));
}

void TSQLConnection::Login(QString& userName, QString& password)
{
    if (!OnLogin)
        return;
    TStringList loginParams;
    loginParams.SetValues(QStringLiteral("User_Name"), userName);
    loginParams.SetValues(QStringLiteral("Password"), password);
    OnLogin(this, loginParams);
    userName = loginParams.Values(QStringLiteral("User_Name"));
    password = loginParams.Values(QStringLiteral("Password"));
}

void TSQLConnection::DoDisconnect()
{
    CloseDataSets();
    {
        // What is left of a transaction is rolled back with the connection.
        QSqlDatabase db = QSqlDatabase::database(sqlConnectionName_, false);
        if (transaction_) {
            db.rollback();
            delete transaction_;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(sqlConnectionName_);
    connected_ = false;
}

void TSQLConnection::CloseDataSets()
{
    for (const QPointer<TCustomSQLDataSet>& dataSet : QList<QPointer<TCustomSQLDataSet>>(dataSets_))
        if (dataSet)
            dataSet->Close();
}

bool TSQLConnection::IsFirebird() const
{
    return FindDriver(driverName_).QtDriver == QLatin1String("QIBASE");
}

QSqlDatabase TSQLConnection::Database() const
{
    CheckConnected();
    return QSqlDatabase::database(sqlConnectionName_, false);
}

void TSQLConnection::RegisterDataSet(TCustomSQLDataSet* dataSet)
{
    if (!dataSets_.contains(dataSet))
        dataSets_ << dataSet;
}

void TSQLConnection::UnregisterDataSet(TCustomSQLDataSet* dataSet)
{
    dataSets_.removeAll(dataSet);
    dataSets_.removeAll(nullptr);
}

void TSQLConnection::DataSetClosed()
{
    if (keepConnection_ || !connected_)
        return;
    for (const QPointer<TCustomSQLDataSet>& dataSet : dataSets_)
        if (dataSet && dataSet->Active())
            return;
    Close();
}

// ---- transactions -----------------------------------------------------------------------------

TDBXTransaction* TSQLConnection::BeginTransaction()
{
    CheckConnected();
    if (transaction_)
        DatabaseError(QString::fromLatin1(STransactionActive), this);
    QSqlDatabase db = Database();
    if (!db.transaction())
        DatabaseError(db.lastError().text(), this);
    transaction_ = new TDBXTransaction(this);
    return transaction_;
}

void TSQLConnection::EndTransaction(TDBXTransaction*& transaction, bool commit)
{
    if (!transaction)
        return;
    if (transaction == transaction_) {
        QSqlDatabase db = Database();
        if (!(commit ? db.commit() : db.rollback()))
            DatabaseError(db.lastError().text(), this);
    }
    delete transaction;
    transaction = nullptr;
}

void TSQLConnection::CommitFreeAndNil(TDBXTransaction*& transaction)
{
    EndTransaction(transaction, true);
}

void TSQLConnection::RollbackFreeAndNil(TDBXTransaction*& transaction)
{
    EndTransaction(transaction, false);
}

bool TSQLConnection::InTransaction() const
{
    return connected_ && transaction_;
}

// ---- execution --------------------------------------------------------------------------------

int TSQLConnection::ExecuteDirect(const QString& sql)
{
    return Execute(sql, nullptr);
}

int TSQLConnection::Execute(const QString& sql, const TParams* params)
{
    if (!connected_)
        Open();
    QSqlQuery query(Database());
    if (params && params->Count() > 0) {
        // Values go by name, else by position.
        TParams parsed;
        const QString text = parsed.ParseSQL(sql, true);
        for (int i = 0; i < parsed.Count(); ++i) {
            const TParam* source = params->FindParam(parsed[i]->Name());
            if (!source && i < params->Count())
                source = params->Items(i);
            if (source)
                parsed[i]->Assign(source);
        }
        if (!query.prepare(text))
            DatabaseError(QueryErrorText(query));
        BindParams(query, parsed);
        ExecQuery(query);
    } else {
        ExecQuery(query, sql);
    }
    return RowsAffected(query, sql);
}

int RowsAffected(const QSqlQuery& query, const QString& sql)
{
    static const QRegularExpression changesRows(QStringLiteral("^\\s*(INSERT|UPDATE|DELETE|MERGE)\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
    return changesRows.match(sql).hasMatch() ? qMax(0, query.numRowsAffected()) : 0;
}

QString QueryErrorText(const QSqlQuery& query)
{
    return query.lastError().text();
}

void ExecQuery(QSqlQuery& query, const QString& sql)
{
    const bool done = sql.isEmpty() ? query.exec() : query.exec(sql);
    if (!done)
        DatabaseError(QueryErrorText(query));
}

namespace {

QMetaType ParamMetaType(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: return QMetaType::fromType<int>();
    case ftLargeint: return QMetaType::fromType<qlonglong>();
    case ftBoolean: return QMetaType::fromType<bool>();
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: return QMetaType::fromType<double>();
    case ftDate: return QMetaType::fromType<QDate>();
    case ftTime: return QMetaType::fromType<QTime>();
    case ftDateTime:
    case ftTimeStamp: return QMetaType::fromType<QDateTime>();
    case ftBlob:
    case ftGraphic:
    case ftBytes:
    case ftVarBytes: return QMetaType::fromType<QByteArray>();
    default: return QMetaType::fromType<QString>();
    }
}

QVariant ParamValue(const TParam& param)
{
    const QVariant& value = param.Value();
    if (value.isNull())
        return QVariant(ParamMetaType(param.DataType()));
    if (value.typeId() == qMetaTypeId<Currency>())
        return value.value<Currency>().ToDouble();
    const bool holdsDays = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int ||
                           value.typeId() == QMetaType::LongLong;
    switch (param.DataType()) {
    case ftDate: return holdsDays ? QVariant(DateTimeToQDate(value.toDouble())) : value;
    case ftTime: return holdsDays ? QVariant(DateTimeToQDateTime(value.toDouble()).time()) : value;
    case ftDateTime:
    case ftTimeStamp: return holdsDays ? QVariant(DateTimeToQDateTime(value.toDouble())) : value;
    default: return value;
    }
}

}  // namespace

void BindParams(QSqlQuery& query, const TParams& params)
{
    for (int i = 0; i < params.Count(); ++i)
        query.bindValue(i, ParamValue(*params[i]));
}

}  // namespace corvix
