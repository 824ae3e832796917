/*
 * Ties the SQL access components to the library's messages, transaction handling and field
 * classes. The connection builds its transaction object on first use and checks that it is
 * connected before each start, commit or rollback. It drops that object on disconnect. The
 * transaction object commits any transaction it still holds before starting another, and hands its
 * transaction to the connection's commit and rollback calls. The simple dataset collects reconcile
 * failures during ApplyUpdates and raises them as one error, names the table and key on a key
 * violation, and stores empty text as null. SqlOpenTableRows resets the dataset onto one table.
 */
#include "VtDBXpress.h"

#include "Formats.h"
#include "VtCommonMessages.h"
#include "VtFields.h"

namespace corvix {

// ---- TVtSQLConnection -------------------------------------------------------------------------

TVtSQLConnection::TVtSQLConnection(TComponent* owner) : TSQLConnection(owner) {}

// Close can raise, and an exception that leaves a destructor ends the program, so any failure here
// is swallowed.
TVtSQLConnection::~TVtSQLConnection()
{
    try {
        Close();
    } catch (...) {
    }
}

TVtDBXTransaction* TVtSQLConnection::Transaction()
{
    // Made on first use and kept until DoDisconnect resets it; until then InTransaction answers
    // false.
    if (!transaction_)
        transaction_ = std::make_unique<TVtDBX4Transaction>(this);
    return transaction_.get();
}

void TVtSQLConnection::StartTransaction()
{
    CheckConnected();
    Transaction()->Start();
}

void TVtSQLConnection::Commit()
{
    CheckConnected();
    Transaction()->Commit();
}

void TVtSQLConnection::Rollback()
{
    CheckConnected();
    Transaction()->Rollback();
}

bool TVtSQLConnection::InTransaction() const
{
    return transaction_ && transaction_->IsActive();
}

void TVtSQLConnection::DoConnect()
{
    try {
        TSQLConnection::DoConnect();
    } catch (const EAccessViolation& e) {
        // An access violation inside the driver gets its own message, and any other library
        // exception gets the connection message below; both keep the original as the inner
        // exception.
        EDatabaseError error(Format(VtCommonMessages::ERRORE_DBEXPRESS_AV(), {e.Message()}));
        error.CaptureInner(&e);
        throw error;
    } catch (const Exception& e) {
        EDatabaseError error(Format(VtCommonMessages::ERRORE_DBEXPRESS_CONNESSIONE(), {e.Message()}));
        error.CaptureInner(&e);
        throw error;
    }
}

void TVtSQLConnection::DoDisconnect()
{
    TSQLConnection::DoDisconnect();
    // Reset after the base disconnect, so the next connection starts with a new transaction object
    // rather than one tied to the closed session.
    transaction_.reset();
}

// ---- transactions -----------------------------------------------------------------------------

TVtDBXTransaction::TVtDBXTransaction(TVtSQLConnection* sqlConnection) : sqlConnection_(sqlConnection)
{
    Assert(sqlConnection != nullptr, QStringLiteral("Assertion failure"));
}

TVtDBX4Transaction::~TVtDBX4Transaction() = default;

void TVtDBX4Transaction::Start()
{
    if (transaction_)
        Commit();
    transaction_ = sqlConnection_->BeginTransaction();
}

void TVtDBX4Transaction::Commit()
{
    // The call receives a local copy, so it does not touch transaction_ itself; IsActive relies on
    // the QPointer turning null once the object it points at is destroyed.
    TDBXTransaction* transaction = transaction_;
    sqlConnection_->CommitFreeAndNil(transaction);
}

void TVtDBX4Transaction::Rollback()
{
    TDBXTransaction* transaction = transaction_;
    sqlConnection_->RollbackFreeAndNil(transaction);
}

// ---- TCbSimpleDataSet -------------------------------------------------------------------------

TCbSimpleDataSet::TCbSimpleDataSet(TComponent* owner) : TSimpleDataSet(owner)
{
    // Runs for each record that fails to apply. It strips the inner provider's name prefix, so
    // "P1: key violation" becomes "key violation", stores the text and answers raAbort.
    OnReconcileError = [this](TSimpleDataSet*, const QString& message, TUpdateKind) {
        // The user knows the table, not the dataset's inner provider.
        const QString inner = InternalProvider()->Name() + QStringLiteral(": ");
        errorList_.Add(message.startsWith(inner) ? message.mid(inner.size()) : message);
        return raAbort;
    };
}

int TCbSimpleDataSet::ApplyUpdates(int maxErrors)
{
    // Cleared first so the raised message lists only this call's failures; a count of one or more
    // becomes one EDatabaseError, with the failures joined by CRLF.
    errorList_.Clear();
    const int errors = TSimpleDataSet::ApplyUpdates(maxErrors);
    if (errors >= 1)
        throw EDatabaseError(
            Format(VtCommonMessages::ERR_UPDATE(), {errorList_.ToStringList().join(QLatin1String("\r\n"))}));
    return errors;
}

void TCbSimpleDataSet::InternalPost()
{
    try {
        TSimpleDataSet::InternalPost();
    } catch (const EKeyViolation&) {
        // The client dataset's own refusal, which names neither the table nor the key.
        QStringList key;
        // Collects each key field the dataset has, e.g. "ID = 7, CODE = A", and skips key names
        // with no matching field.
        for (const QString& name : DataSet()->PSGetKeyFields())
            if (const TField* field = FindField(name))
                key << name + QStringLiteral(" = ") + field->AsString();
        throw EDatabaseError(Format(VtCommonMessages::ERR_KEY_VIOLATION(),
                                    {CatalogueTableName(DataSet()->PSGetTableName()), key.join(QLatin1String(", "))}));
    }
}

void TCbSimpleDataSet::SetFieldData(TField* field, const QVariant& value)
{
    // Only an empty QString written to a string-type field becomes a null QVariant; other value
    // types and non-empty text pass unchanged.
    const bool emptyText =
        field && IsStringType(field->DataType()) && value.typeId() == QMetaType::QString && value.toString().isEmpty();
    TSimpleDataSet::SetFieldData(field, emptyText ? QVariant() : value);
}

TFieldClass TCbSimpleDataSet::GetFieldClass(TFieldType type) const
{
    return VtFieldClasses()[type];
}

void SqlOpenTableRows(TCbSimpleDataSet* rows, const QString& tableName, bool open)
{
    rows->Close();
    // Cleared so the fields and indexes of the table shown before are not reused for the new one.
    // An empty name leaves an empty command and the dataset closed.
    rows->DataSet()->FieldDefs().Clear();
    rows->DataSet()->IndexDefs().Clear();
    // Delimited as the standard writes it, which every system the connections reach reads.
    rows->SetCommandText(tableName.isEmpty() ? QString()
                                             : QStringLiteral("SELECT * FROM ") + QuotedIdentifier(tableName));
    if (open && !tableName.isEmpty())
        rows->Open();
}

}  // namespace corvix
