#pragma once

// TSQLConnection: a named connection to an SQL database whose parameters come from a section of
// the connection file ("dbxconnections.ini"), with transactions and direct execution, over Qt
// Sql. Firebird and InterBase drivers open the database through QIBASE: a "Database" without a
// host is opened embedded in the process, "host[/port]:path" through a server.

#include "Component.h"
#include "Exceptions.h"
#include "StringList.h"
#include "db/CustomConnection.h"
#include "db/DB.h"

#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>

namespace corvix {

class TCustomSQLDataSet;
class TFirebirdAttachment;
class TParam;
class TParams;
class TSQLConnection;

// One result column of a statement, as a field definition.
struct TSQLColumn {
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    int Precision = 0;
    bool Required = false;
};

// A prepared statement of a connection. Firebird's run through the client library, and read
// NUMERIC and DECIMAL values as TBcd and write TBcd and Currency parameters exactly; other
// drivers' through Qt Sql.
class TSQLCommand {
public:
    virtual ~TSQLCommand() = default;
    // Binds the values in order (missing ones are null) and runs the statement; a select opens
    // its cursor.
    virtual void Execute(const TParams* params) = 0;
    virtual QList<TSQLColumn> Columns() const = 0;
    // Moves to the next row; false past the last.
    virtual bool Next() = 0;
    virtual QVariant Value(int index) const = 0;
    // The rows the last execution inserted, updated or deleted.
    virtual int RowsAffected() const = 0;
    // Closes the cursor; a statement outside the connection's transaction commits its own.
    virtual void Close() = 0;
};

// One transaction of a connection, made by BeginTransaction and ended (and freed) by
// CommitFreeAndNil or RollbackFreeAndNil. The connection rolls back and frees what is left when
// it closes; holders keep it in a QPointer.
class TDBXTransaction : public QObject {
    Q_OBJECT
public:
    TSQLConnection* Connection() const;

private:
    friend class TSQLConnection;
    explicit TDBXTransaction(TSQLConnection* connection);
};

using TConnectionNotifyEvent = std::function<void(TSQLConnection* connection)>;
// Asked for the login data when the login prompt is on; loginParams holds User_Name and
// Password and takes the answers.
using TSQLConnectionLoginEvent = std::function<void(TSQLConnection* connection, TStrings& loginParams)>;

class TSQLConnection : public TCustomConnection {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED(QString, ConnectionName)
    CORVIX_PUBLISHED(QString, DriverName)
    CORVIX_PUBLISHED_DEFAULT(bool, LoadParamsOnConnect, "False")
    CORVIX_PUBLISHED_DEFAULT(bool, KeepConnection, "True")
    CORVIX_PUBLISHED_DEFAULT(bool, Connected, "False")
    CORVIX_PUBLISHED_READONLY(bool, InTransaction)
public:
    Q_INVOKABLE explicit TSQLConnection(corvix::TComponent* owner = nullptr);
    ~TSQLConnection() override;

    QString ConnectionName() const { return connectionName_; }
    // Another name closes the connection and marks the parameters as not loaded.
    void SetConnectionName(const QString& value);
    QString DriverName() const { return driverName_; }
    // Setting another driver clears the parameters.
    void SetDriverName(const QString& value);
    TStringList& Params() { return params_; }
    const TStringList& Params() const { return params_; }
    bool ParamsLoaded() const { return paramsLoaded_; }
    void SetParamsLoaded(bool value) { paramsLoaded_ = value; }
    // The connection file read by LoadParamsOnConnect ("dbxconnections.ini" in the current
    // folder unless set).
    QString ConnectionFileName() const { return connectionFileName_; }
    void SetConnectionFileName(const QString& value) { connectionFileName_ = value; }
    // Replaces the parameters by the section ConnectionName of the file (ConnectionFileName when
    // empty) and takes DriverName from them; a missing file or section leaves no parameters.
    void LoadParamsFromIniFile(const QString& fileName = {});
    bool LoadParamsOnConnect() const { return loadParamsOnConnect_; }
    void SetLoadParamsOnConnect(bool value) { loadParamsOnConnect_ = value; }
    // Without it, the connection closes when its last open dataset closes.
    bool KeepConnection() const { return keepConnection_; }
    void SetKeepConnection(bool value) { keepConnection_ = value; }

    // With the Before and After events around the step.
    void SetConnected(bool value) override;
    // Closes and opens again without leaving the database: the disconnect and connect events
    // run, the datasets close and an open transaction is rolled back as by Close, and later
    // statements run in fresh transactions; the login and the connection file are not read
    // again. A closed connection just opens.
    void Reconnect();
    // Raises "Cannot perform this operation on a closed connection" unless connected.
    void CheckConnected() const;

    // Transactions: one at a time on a connection.
    TDBXTransaction* BeginTransaction();
    void CommitFreeAndNil(TDBXTransaction*& transaction);
    void RollbackFreeAndNil(TDBXTransaction*& transaction);
    virtual bool InTransaction() const;

    // Runs a statement that returns no rows; answers the rows affected.
    int ExecuteDirect(const QString& sql);
    // The same with parameters (":Name" placeholders, values taken in order).
    int Execute(const QString& sql, const TParams* params);

    // The version of the schema datasets' layout: "3.0" (column names such as "TABLE_NAME").
    QString MetaDataVersion() const { return QStringLiteral("3.0"); }
    // True when the driver reaches a Firebird or InterBase database.
    bool IsFirebird() const;

    // A prepared statement on the open connection (opened first when closed).
    std::unique_ptr<TSQLCommand> Prepare(const QString& sql);
    // The open Qt database of a connection whose driver is not Firebird's.
    QSqlDatabase Database() const;
    // Datasets on the connection register themselves; closing the connection closes them.
    void RegisterDataSet(TCustomSQLDataSet* dataSet);
    void UnregisterDataSet(TCustomSQLDataSet* dataSet);
    // Called by a dataset that has closed: without KeepConnection the last one closes the
    // connection.
    void DataSetClosed();

    TConnectionNotifyEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;
    TSQLConnectionLoginEvent OnLogin;

protected:
    bool GetConnected() const override { return connected_; }
    void DoConnect() override;
    void DoDisconnect() override;

private:
    void ConfigureDatabase(QSqlDatabase& db);
    void ConnectFirebird();
    void Login(QString& userName, QString& password);
    void EndTransaction(TDBXTransaction*& transaction, bool commit);
    void CloseDataSets();
    void RollBackTransaction();

    QString connectionName_;
    QString driverName_;
    QString connectionFileName_ = QStringLiteral("dbxconnections.ini");
    QString sqlConnectionName_;  // the name of the QSqlDatabase connection
    TStringList params_;
    bool paramsLoaded_ = false;
    bool loadParamsOnConnect_ = false;
    bool keepConnection_ = true;
    bool connected_ = false;
    QPointer<TDBXTransaction> transaction_;
    std::unique_ptr<TFirebirdAttachment> firebird_;
    QList<QPointer<TCustomSQLDataSet>> dataSets_;
};

// The statements run and the transactions rolled back through every connection of this process,
// counted. What a reader kept of a database after its own read still holds while the count stays
// where the read left it (changes of other programs aside).
quint64 StatementsRun();
// Counts one statement run or one transaction rolled back; the commands and connections call it.
void CountStatementRun();

// A parameter's value, a date, time or timestamp given as days made the Qt value of its type.
QVariant ParamQtValue(const TParam& param);
// Whether the statement's first word, after white space, is one of the words (upper case; any case
// matches).
bool StartsWithWord(QStringView sql, std::initializer_list<QLatin1StringView> words);
// The rows an executed statement changed: 0 for statements that change no rows (DDL).
int RowsAffected(const TSQLCommand& command, const QString& sql);

// An error of the driver layer, with its error code.
class TDBXError : public EDatabaseError {
public:
    TDBXError(int errorCode, const QString& message) : EDatabaseError(message), errorCode_(errorCode) {}
    int ErrorCode() const { return errorCode_; }
    const char* ClassName() const override { return "TDBXError"; }
    bool InheritsFrom(const char* name) const override
    {
        return qstrcmp(name, "TDBXError") == 0 || EDatabaseError::InheritsFrom(name);
    }
    [[noreturn]] void Raise() const override { throw *this; }
    std::unique_ptr<Exception> Clone() const override { return std::make_unique<TDBXError>(*this); }

private:
    int errorCode_;
};

}  // namespace corvix
