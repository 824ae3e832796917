/*
 * Connects or disconnects only when the state changes, through the descendants' DoConnect and
 * DoDisconnect.
 */
#include "CustomConnection.h"

namespace corvix {

TCustomConnection::~TCustomConnection()
{
    Destroying();
}

void TCustomConnection::SetConnected(bool value)
{
    if (value == GetConnected())
        return;
    if (value)
        DoConnect();
    else
        DoDisconnect();
}

}  // namespace corvix
