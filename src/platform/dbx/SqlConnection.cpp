/*
 * Connects to a database in one of two ways. Firebird goes through the client library's own
 * attachment, and every other system goes through Qt Sql under a connection name unique to the
 * object. TSQLConnection tracks the datasets registered with it and can close itself when the last
 * active one closes. It holds at most one TDBXTransaction at a time. Statements run through
 * TSQLCommand objects that Prepare returns, with parameters bound by name or else by position.
 * Rollbacks and statements run through Qt Sql add to a process-wide counter that StatementsRun
 * reads.
 */
#include "SqlConnection.h"

#include "Bcd.h"
#include "Currency.h"
#include "DateTime.h"
#include "EventCount.h"
#include "FirebirdClient.h"
#include "IniFiles.h"
#include "SqlDataSet.h"
#include "db/Params.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace corvix {

namespace {

const char* const SConnectionClosed = "Cannot perform this operation on a closed connection";
const char* const STransactionActive = "A transaction is already active on this connection";

// What a driver name of the connection file reaches here.
struct TDriverInfo {
    // DoConnect raises an error naming SystemName when this is empty or Qt has no such driver
    // plugin.
    QString QtDriver;  // empty: no driver on this system
    QString SystemName;
};

// The first entry with a pattern contained in the driver name wins, ignoring case, so the table
// order decides ties; for example "DevartInterBase" contains "interbase" and gives QIBASE. An
// unknown name gives no Qt driver and itself as the system name.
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
    // At least one letter, digit, "_" or "$": an empty value fails too, which is why the caller
    // substitutes UTF8 for an empty character set and checks a role only when one is given.
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9_$]+$"));
    if (!word.match(value).hasMatch())
        DatabaseError(QStringLiteral("Invalid connection parameter value \"%1\"").arg(value));
    return value;
}

// fetchAndAddRelaxed returns the value before the increment, so the first connection is
// "corvix-sql-0" and no two objects share a Qt Sql connection name.
QAtomicInt connectionCounter;

}  // namespace

// ---- TDBXTransaction --------------------------------------------------------------------------

TDBXTransaction::TDBXTransaction(TSQLConnection* connection) : QObject(connection) {}

// The constructor passes the connection as the QObject parent, which this cast relies on.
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
    // Errors from closing are swallowed, since a destructor must not throw.
    try {
        Close();
    } catch (...) {
    }
    // Loops over a copy, so datasets leaving the list while they are detached do not disturb the
    // loop.
    for (const QPointer<TCustomSQLDataSet>& dataSet : QList<QPointer<TCustomSQLDataSet>>(dataSets_))
        if (dataSet)
            dataSet->SetSQLConnection(nullptr);
}

void TSQLConnection::SetConnectionName(const QString& value)
{
    // Setting the same name keeps an open connection open. Any other name closes it and makes the
    // parameters reload from the connection file.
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
    // The parameters belong to the old driver, so they are dropped along with it.
    params_.Clear();
    paramsLoaded_ = false;
}

void TSQLConnection::LoadParamsFromIniFile(const QString& fileName)
{
    // An empty file name falls back to connectionFileName_. The section read is the one named by
    // connectionName_.
    const TMemIniFile file(fileName.isEmpty() ? connectionFileName_ : fileName);
    const QStringList values = file.ReadSectionValues(connectionName_);
    params_.Clear();
    params_.AddStrings(values);
    const QString driver = params_.Values(QStringLiteral("DriverName"));
    // A DriverName in the section replaces the driver directly, without the Close and parameter
    // reset that SetDriverName does.
    if (!driver.isEmpty())
        driverName_ = driver;
    paramsLoaded_ = true;
}

void TSQLConnection::SetConnected(bool value)
{
    // DoConnect sets connected_ itself. If it raises, AfterConnect does not run and the state
    // stays closed.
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

void TSQLConnection::Reconnect()
{
    // On a closed connection this is a plain Open. On an open one it closes the datasets, rolls
    // back any transaction and fires both event pairs, but the attachment or Qt Sql connection
    // itself stays open.
    if (!connected_) {
        Open();
        return;
    }
    if (BeforeDisconnect)
        BeforeDisconnect(this);
    CloseDataSets();
    RollBackTransaction();
    if (AfterDisconnect)
        AfterDisconnect(this);
    if (BeforeConnect)
        BeforeConnect(this);
    if (AfterConnect)
        AfterConnect(this);
}

void TSQLConnection::CheckConnected() const
{
    if (!connected_)
        DatabaseError(QString::fromLatin1(SConnectionClosed), this);
}

void TSQLConnection::DoConnect()
{
    // With loadParamsOnConnect_ the parameters are reread from the file before every connect.
    if (loadParamsOnConnect_)
        LoadParamsFromIniFile();
    if (IsFirebird()) {
        ConnectFirebird();
        return;
    }
    const TDriverInfo driver = FindDriver(driverName_);
    // Raises both for systems with no Qt driver in the table and for drivers whose plugin is not
    // installed.
    if (driver.QtDriver.isEmpty() || !QSqlDatabase::isDriverAvailable(driver.QtDriver))
        DatabaseError(QStringLiteral("The driver \"%1\" is not available: %2 databases cannot be reached "
                                     "from this system")
                          .arg(driverName_, driver.SystemName),
                      this);
    // Removes the Qt Sql registration when opening fails. It is dismissed only after a successful
    // open.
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
    // A login prompt lets OnLogin replace the user name and password read from the parameters.
    if (LoginPrompt())
        Login(userName, password);
    db.setUserName(userName);
    db.setPassword(password);
    db.setDatabaseName(params_.Values(QStringLiteral("Database")));
    db.setHostName(params_.Values(QStringLiteral("HostName")));
}

void TSQLConnection::ConnectFirebird()
{
    QString userName = params_.Values(QStringLiteral("User_Name"));
    QString password = params_.Values(QStringLiteral("Password"));
    if (LoginPrompt())
        Login(userName, password);
    // "host[/port]:path" reaches a server; a path alone (or a drive letter) opens the file in the
    // process.
    const QString charSet = params_.Values(QStringLiteral("ServerCharSet"));
    const QString role = params_.Values(QStringLiteral("RoleName"));
    // The character set defaults to UTF8. connected_ is set only once the attachment has been
    // constructed, so a failed attach leaves the connection closed.
    firebird_ = std::make_unique<TFirebirdAttachment>(params_.Values(QStringLiteral("Database")), userName, password,
                                                      OptionWord(charSet.isEmpty() ? QStringLiteral("UTF8") : charSet),
                                                      role.isEmpty() ? QString() : OptionWord(role));
    connected_ = true;
}

void TSQLConnection::Login(QString& userName, QString& password)
{
    // With no handler the values from the parameters stay as they are. Otherwise the handler edits
    // a two-value list, and both values are read back from it.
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
    // Datasets close before the transaction and connection go away.
    CloseDataSets();
    if (firebird_) {
        // What is left of a transaction is rolled back with the attachment.
        delete transaction_;
        firebird_.reset();
        connected_ = false;
        return;
    }
    {
        // What is left of a transaction is rolled back with the connection.
        QSqlDatabase db = QSqlDatabase::database(sqlConnectionName_, false);
        if (transaction_) {
            // A pending transaction's rollback counts as a statement run, as in
            // RollBackTransaction.
            CountStatementRun();
            db.rollback();
            delete transaction_;
        }
        db.close();
    }
    // Only after the block, once its QSqlDatabase copy is gone.
    QSqlDatabase::removeDatabase(sqlConnectionName_);
    connected_ = false;
}

void TSQLConnection::CloseDataSets()
{
    // A copy again, since closing a dataset can lead to DataSetClosed and registration changes.
    for (const QPointer<TCustomSQLDataSet>& dataSet : QList<QPointer<TCustomSQLDataSet>>(dataSets_))
        if (dataSet)
            dataSet->Close();
}

void TSQLConnection::RollBackTransaction()
{
    if (!transaction_)
        return;
    // The transaction object is freed even when the rollback raises.
    const auto free = Finally([this] { delete transaction_; });
    if (!firebird_) {
        QSqlDatabase db = QSqlDatabase::database(sqlConnectionName_, false);
        CountStatementRun();
        if (!db.rollback())
            DatabaseError(db.lastError().text(), this);
    } else if (firebird_->InTransaction()) {
        firebird_->Rollback();
    }
}

bool TSQLConnection::IsFirebird() const
{
    // True for driver names containing "firebird" or "interbase", per the table in FindDriver.
    return FindDriver(driverName_).QtDriver == QLatin1String("QIBASE");
}

QSqlDatabase TSQLConnection::Database() const
{
    // Raises on a closed connection rather than returning an invalid handle.
    CheckConnected();
    return QSqlDatabase::database(sqlConnectionName_, false);
}

namespace {

// The field type of a result column of a driver other than Firebird's.
TFieldType GenericResultType(const QSqlField& field)
{
    switch (field.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort: return ftInteger;
    case QMetaType::LongLong:
    // UInt can exceed the int range, so it maps to the 64-bit type.
    case QMetaType::UInt: return ftLargeint;
    case QMetaType::Double:
    case QMetaType::Float: return ftFloat;
    case QMetaType::Bool: return ftBoolean;
    case QMetaType::QDate: return ftDate;
    case QMetaType::QTime: return ftTime;
    case QMetaType::QDateTime: return ftDateTime;
    case QMetaType::QByteArray: return ftBlob;
    // Any type not listed, including numerics returned as text under high precision, becomes a
    // string field.
    default: return ftString;
    }
}

QMetaType ParamMetaType(TFieldType type)
{
    // Only decides the type of a null value, so that the driver still knows the column type for a
    // bound null.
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

// A parameter value as Qt Sql binds it: money and exact numbers as their decimal text.
QVariant ParamValue(const TParam& param)
{
    const QVariant& value = param.Value();
    // A null is bound as a typed null, not an untyped QVariant.
    if (value.isNull())
        return QVariant(ParamMetaType(param.DataType()));
    // Money and BCD go as decimal text, keeping digits a double would lose.
    if (value.typeId() == qMetaTypeId<Currency>())
        return value.value<Currency>().ToString();
    if (value.typeId() == qMetaTypeId<TBcd>())
        return value.value<TBcd>().ToString();
    return ParamQtValue(param);
}

// A statement of a driver other than Firebird's, through Qt Sql.
class TQtSQLCommand : public TSQLCommand {
public:
    // Forward-only reading, with numerics kept at full precision rather than rounded to double; a
    // statement that fails to prepare raises at once.
    TQtSQLCommand(const QSqlDatabase& db, const QString& sql) : query_(db)
    {
        query_.setForwardOnly(true);
        query_.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!query_.prepare(sql))
            DatabaseError(query_.lastError().text());
    }
    void Execute(const TParams* params) override
    {
        CountStatementRun();
        // Binds strictly by position; name matching has already happened in Execute.
        for (int i = 0; params && i < params->Count(); ++i)
            query_.bindValue(i, ParamValue(*params->Items(i)));
        if (!query_.exec())
            DatabaseError(query_.lastError().text());
    }
    QList<TSQLColumn> Columns() const override
    {
        QList<TSQLColumn> columns;
        const QSqlRecord record = query_.record();
        for (int i = 0; i < record.count(); ++i) {
            const QSqlField field = record.field(i);
            const TFieldType type = GenericResultType(field);
            // String fields get a size of at least 1, since the driver can report 0 or -1 for an
            // unknown length.
            columns << TSQLColumn{field.name(), type, type == ftString ? qMax(1, field.length()) : 0, 0,
                                  field.requiredStatus() == QSqlField::Required};
        }
        return columns;
    }
    bool Next() override { return query_.next(); }
    QVariant Value(int index) const override { return query_.value(index); }
    // numRowsAffected gives -1 when the count is unknown, which reads as 0 here.
    int RowsAffected() const override { return qMax(0, query_.numRowsAffected()); }
    void Close() override { query_.finish(); }

private:
    QSqlQuery query_;
};

}  // namespace

QVariant ParamQtValue(const TParam& param)
{
    const QVariant& value = param.Value();
    // A number in a date or time parameter is taken as a day count and converted; for example an
    // Int with ftDate becomes a QDate. Other values and types pass through unchanged.
    const bool holdsDays = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int ||
                           value.typeId() == QMetaType::LongLong;
    if (!holdsDays)
        return value;
    switch (param.DataType()) {
    case ftDate: return DateTimeToQDate(value.toDouble());
    case ftTime: return DateTimeToQDateTime(value.toDouble()).time();
    case ftDateTime:
    case ftTimeStamp: return DateTimeToQDateTime(value.toDouble());
    default: return value;
    }
}

std::unique_ptr<TSQLCommand> TSQLConnection::Prepare(const QString& sql)
{
    // Unlike BeginTransaction, preparing opens a closed connection instead of raising.
    if (!connected_)
        Open();
    if (firebird_)
        return firebird_->Prepare(sql);
    return std::make_unique<TQtSQLCommand>(Database(), sql);
}

void TSQLConnection::RegisterDataSet(TCustomSQLDataSet* dataSet)
{
    if (!dataSets_.contains(dataSet))
        dataSets_ << dataSet;
}

void TSQLConnection::UnregisterDataSet(TCustomSQLDataSet* dataSet)
{
    dataSets_.removeAll(dataSet);
    // Also prunes entries whose dataset has been destroyed and nulled its QPointer.
    dataSets_.removeAll(nullptr);
}

void TSQLConnection::DataSetClosed()
{
    // With keepConnection_ the connection stays open after its datasets close. Otherwise it closes
    // once no registered dataset is active.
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
    // Only one transaction at a time: a second begin raises without touching the database.
    if (transaction_)
        DatabaseError(QString::fromLatin1(STransactionActive), this);
    if (firebird_) {
        firebird_->StartTransaction();
    } else {
        QSqlDatabase db = Database();
        if (!db.transaction())
            DatabaseError(db.lastError().text(), this);
    }
    transaction_ = new TDBXTransaction(this);
    return transaction_;
}

void TSQLConnection::EndTransaction(TDBXTransaction*& transaction, bool commit)
{
    if (!transaction)
        return;
    // The transaction is over however its end went.
    const auto free = qScopeGuard([&transaction] {
        delete transaction;
        transaction = nullptr;
    });
    // A transaction that is not the current one is only freed, with nothing sent to the database.
    if (transaction == transaction_ && firebird_) {
        if (commit) {
            // A failed commit ends the transaction too: it is rolled back.
            const auto rollBack = Finally([this] {
                if (firebird_->InTransaction())
                    firebird_->Rollback();
            });
            firebird_->Commit();
        } else {
            firebird_->Rollback();
        }
    } else if (transaction == transaction_) {
        QSqlDatabase db = Database();
        // Of the two ends, only a rollback adds to the statement counter here.
        if (!commit)
            CountStatementRun();
        if (!(commit ? db.commit() : db.rollback()))
            DatabaseError(db.lastError().text(), this);
    }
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
    // Values go by name, else by position.
    TParams parsed;
    // SQL text is parsed only when parameters are given. For example, with ":a" and ":id" in the
    // text, params named "id" and "a" match by name in any order; an unnamed one falls back to its
    // position, and a marker with neither stays unassigned.
    const QString text = params && params->Count() > 0 ? parsed.ParseSQL(sql, true) : sql;
    for (int i = 0; params && i < parsed.Count(); ++i) {
        const TParam* source = params->FindParam(parsed[i]->Name());
        if (!source && i < params->Count())
            source = params->Items(i);
        if (source)
            parsed[i]->Assign(source);
    }
    const std::unique_ptr<TSQLCommand> command = Prepare(text);
    command->Execute(&parsed);
    // Counted from the original text, since parsing replaces only the parameter markers.
    const int rows = RowsAffected(*command, sql);
    command->Close();
    return rows;
}

bool StartsWithWord(QStringView sql, std::initializer_list<QLatin1StringView> words)
{
    // Asked once for every row an import writes, so no pattern is matched.
    const auto isSpace = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    qsizetype at = 0;
    // Skips leading space and the ASCII controls from tab through carriage return.
    while (at < sql.size() && isSpace(sql[at].unicode()))
        ++at;
    for (const QLatin1StringView word : words) {
        if (sql.size() - at < word.size())
            continue;
        bool same = true;
        for (qsizetype i = 0; same && i < word.size(); ++i) {
            const char16_t c = sql[at + i].unicode();
            // Clearing bit 0x20 folds ASCII lower-case letters onto upper case, so the words must
            // be given in upper case. Non-ASCII characters never match.
            same = c < 0x80 && (c & ~char16_t(0x20)) == char16_t(word[i].unicode());
        }
        if (!same)
            continue;
        const qsizetype end = at + word.size();
        // The first word whose letters match decides. It must end the text or be followed by a
        // non-identifier character, so "update x" is true and "UPDATES" is false.
        if (end == sql.size())
            return true;
        const char16_t next = sql[end].unicode();
        return !(next == u'_' || (next >= u'0' && next <= u'9') || (next >= u'A' && next <= u'Z') ||
                 (next >= u'a' && next <= u'z'));
    }
    return false;
}

int RowsAffected(const TSQLCommand& command, const QString& sql)
{
    // Only data-changing statements report a row count. Every other statement gives 0, whatever
    // the driver says.
    return StartsWithWord(sql, {QLatin1StringView("INSERT"), QLatin1StringView("UPDATE"), QLatin1StringView("DELETE"),
                                QLatin1StringView("MERGE")})
               ? command.RowsAffected()
               : 0;
}

namespace {

// One counter for the whole process, shared by every connection.
TEventCount statementsRun;

}  // namespace

quint64 StatementsRun()
{
    return statementsRun.Value();
}

void CountStatementRun()
{
    statementsRun.Count();
}

}  // namespace corvix
