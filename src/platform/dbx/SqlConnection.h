#pragma once

// TSQLConnection: a named connection to an SQL database whose parameters come from a section of
// the connection file.

#include "Component.h"
#include "StringList.h"

namespace corvix {

class TSQLConnection : public TComponent {
    Q_OBJECT
    CORVIX_QCLASS
    Q_PROPERTY(QString ConnectionName READ ConnectionName WRITE SetConnectionName)
    Q_PROPERTY(QString DriverName READ DriverName WRITE SetDriverName)
public:
    Q_INVOKABLE explicit TSQLConnection(corvix::TComponent* owner = nullptr);
    ~TSQLConnection() override;

    QString ConnectionName() const { return connectionName_; }
    void SetConnectionName(const QString& value);
    QString DriverName() const { return driverName_; }
    // Setting another driver clears the parameters.
    void SetDriverName(const QString& value);
    TStringList& Params() { return params_; }
    const TStringList& Params() const { return params_; }

private:
    QString connectionName_;
    QString driverName_;
    TStringList params_;
};

}  // namespace corvix
