#include "SqlConnection.h"

namespace corvix {

TSQLConnection::TSQLConnection(TComponent* owner) : TComponent(owner) {}

TSQLConnection::~TSQLConnection() = default;

void TSQLConnection::SetConnectionName(const QString& value)
{
    connectionName_ = value;
}

void TSQLConnection::SetDriverName(const QString& value)
{
    if (value == driverName_)
        return;
    driverName_ = value;
    params_.Clear();
}

}  // namespace corvix
