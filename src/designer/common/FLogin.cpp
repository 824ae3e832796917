/*
 * Modal login dialog with a user name and a masked password field. A connection's login event
 * calls DbExpressSQLLogin, which asks only when the connection's parameters lack a user name or a
 * password. It presets the fields with what is there and, on OK, writes the answers into both the
 * login parameters and the connection's own parameters.
 */
#include "FLogin.h"

#include "Exceptions.h"
#include "StringList.h"
#include "WindowKeys.h"
#include "dbx/SqlConnection.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace corvix {

namespace {

// The parameter keys read and written in both the connection's and the login's lists.
const QString kUserName = QStringLiteral("User_Name");
const QString kPassword = QStringLiteral("Password");

}  // namespace

TfmLoginDB::TfmLoginDB(QWidget* owner) : TfmTrxBase(owner, QStringLiteral("fmLoginDB"))
{
    setWindowTitle(QStringLiteral("Login database"));
    auto* layout = new QVBoxLayout(this);
    gbAccesso = new QGroupBox(QStringLiteral("Accesso al Database"), this);
    gbAccesso->setObjectName(QStringLiteral("gbAccesso"));
    auto* form = new QFormLayout(gbAccesso);
    edUserName = new QLineEdit(gbAccesso);
    edUserName->setObjectName(QStringLiteral("edUserName"));
    edPassword = new QLineEdit(gbAccesso);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    form->addRow(MakeBoundLabel(gbAccesso, QStringLiteral("Nome utente"), edUserName), edUserName);
    form->addRow(MakeBoundLabel(gbAccesso, QStringLiteral("Password"), edPassword), edPassword);
    layout->addWidget(gbAccesso);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    bbOK = new QPushButton(QStringLiteral("OK"), this);
    bbOK->setObjectName(QStringLiteral("bbOK"));
    bbOK->setDefault(true);
    bbCancel = new QPushButton(QStringLiteral("Annulla"), this);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    buttons->addWidget(bbOK);
    buttons->addWidget(bbCancel);
    layout->addLayout(buttons);
    SetButtonModalResult(bbOK, mrOk);
    SetButtonModalResult(bbCancel, mrCancel);
    CloseOnEscape(this);
    resize(320, 150);
    EndCreate();
}

// After the base show, focus goes to the user name when it is empty, else to the password, the
// field still missing.
void TfmLoginDB::showEvent(QShowEvent* event)
{
    TfmTrxBase::showEvent(event);
    (edUserName->text().isEmpty() ? edUserName : edPassword)->setFocus();
}

void TfmLoginDB::DbExpressSQLLogin(TSQLConnection* database, TStrings& loginParams)
{
    const QString userName = database->Params().Values(kUserName);
    const QString password = database->Params().Values(kPassword);
    // Both values present: the connection logs in with them and no dialog appears.
    if (!userName.isEmpty() && !password.isEmpty())
        return;
    edUserName->setText(userName);
    edPassword->setText(password);
    // The guard clears the password field however the call ends, abort included, so the dialog
    // keeps no password between logins.
    const auto clearPassword = qScopeGuard([this] { edPassword->clear(); });
    // Cancel, Esc or closing all give something other than mrOk and raise the silent abort, which
    // ends the connection attempt.
    if (ShowModal() != mrOk)
        throw EAbort();
    loginParams.SetValues(kUserName, edUserName->text());
    loginParams.SetValues(kPassword, edPassword->text());
    // Writing into the connection's own parameters lets a later login of the same connection pass
    // without asking.
    database->Params().SetValues(kUserName, edUserName->text());
    database->Params().SetValues(kPassword, edPassword->text());
}

}  // namespace corvix
