#pragma once

// The database login dialog: asked by a connection that opens without both a user name and a
// password. The password entered is kept only in the connection's parameters while the program
// runs; it is never written to the connection file, logged or shown.

#include "FTrxBase.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace corvix {

class TSQLConnection;
class TStrings;

class TfmLoginDB : public TfmTrxBase {
    Q_OBJECT
public:
    explicit TfmLoginDB(QWidget* owner = nullptr);

    // The login event of a connection (its OnLogin): nothing when both values are set; else the
    // dialog, preset with them; anything but OK raises the silent abort. On OK the answers go
    // into the login parameters and the connection's own parameters.
    void DbExpressSQLLogin(TSQLConnection* database, TStrings& loginParams);

    QGroupBox* gbAccesso = nullptr;
    QLineEdit* edUserName = nullptr;
    QLineEdit* edPassword = nullptr;
    QPushButton* bbOK = nullptr;
    QPushButton* bbCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace corvix
