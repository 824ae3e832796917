/*
 * Lets an exposer run an object query: a lazily built query is the dataset's subject, made from
 * the current connector with the stored command, count limit and load mode. It is dropped with the
 * accessor whenever the connector, the command or the active state changes, and rebuilt on next
 * use. Edits of the command list reach CommandChanged through its OnChange.
 */
#include "PermaSelector.h"

#include "PermaConnector.h"
#include "PermaMessages.h"
#include "PermaQuery.h"
#include "StringList.h"
#include "db/Params.h"

namespace corvix {

TPermaSelector::TPermaSelector(TComponent* owner) : TPermaCustomExposer(owner)
{
    SetMode(amContent);
}

TPermaSelector::~TPermaSelector()
{
    // SetConnector returns early when there was no own connector, so the query is dropped again
    // afterwards.
    Destroying();
    Close();
    SetConnector(nullptr);
    DestroyQuery();
}

TStringList* TPermaSelector::Command()
{
    if (!command_) {
        command_ = std::make_unique<TStringList>();
        // Every edit of the lines, from any caller, reaches CommandChanged.
        command_->OnChange = [this](TObject*) { CommandChanged(); };
    }
    return command_.get();
}

void TPermaSelector::SetCommand(const TStrings* value)
{
    // Equal text is skipped, so an unchanged assignment causes no reset.
    if (value && value->Text() != Command()->Text())
        Command()->Assign(value);
}

void TPermaSelector::SetCommandText(const QString& value)
{
    if (value != Command()->Text())
        Command()->SetText(value);
}

TPermaConnector* TPermaSelector::Connector() const
{
    return connector_ ? connector_ : GetDefaultConnector();
}

void TPermaSelector::SetConnector(TPermaConnector* value)
{
    if (value == connector_)
        return;
    // The free notification makes Notification run when the connector is destroyed.
    if (connector_)
        connector_->RemoveFreeNotification(this);
    connector_ = value;
    if (connector_)
        connector_->FreeNotification(this);
    // The query came from the former connector, so the next use rebuilds it from the new one.
    DestroyQuery();
}

void TPermaSelector::Notification(TComponent* component, TOperation operation)
{
    TPermaCustomExposer::Notification(component, operation);
    if (operation == TOperation::opRemove && component == connector_) {
        Close();
        connector_ = nullptr;
        DestroyQuery();
    }
}

void TPermaSelector::SetMaxCount(int value)
{
    maxCount_ = value;
    // Query() builds the query here if none exists.
    Query()->SetMaxCount(value);
}

TParams* TPermaSelector::Params()
{
    if (!params_)
        params_ = std::make_unique<TParams>();
    return params_.get();
}

void TPermaSelector::SetParams(const TParams* value)
{
    if (value)
        Params()->AssignValues(*value);
}

TPermaLoadMode TPermaSelector::ActualLoadMode()
{
    return Query()->ActualLoadMode();
}

TPermaQuery* TPermaSelector::Query()
{
    if (!query_) {
        TPermaConnector* connector = Connector();
        // Without any connector a bare query stands in; InternalOpen refuses to open it.
        query_ = connector ? connector->CreateQuery() : std::make_unique<TPermaQuery>(nullptr);
        query_->SetMaxCount(maxCount_);
        query_->SetRequestedLoadMode(requestedLoadMode_);
        query_->SetCommand(Command()->Text());
    }
    return query_.get();
}

TObject* TPermaSelector::GetSubject()
{
    return Query();
}

void TPermaSelector::DestroyQuery()
{
    // The accessor goes first, while the query it reads still exists.
    FreeAccessor();
    query_.reset();
}

void TPermaSelector::CommandChanged()
{
    // A command the query refuses ends in the close of the reset: no records outlive their text,
    // and the next opening makes the query anew from it (and meets the same error).
    auto closeOnError = Finally([this] {
        Close();
        DestroyQuery();
    });
    Query()->SetCommand(Command()->Text());
    if (paramCheck_)
        UpdateParams();
    GetAccessor()->ChangedClass();
    Reset();
    closeOnError.Dismiss();
}

void TPermaSelector::UpdateParams()
{
    TParams fresh;
    Query()->FetchParams(Command()->Text(), &fresh);
    // Old values are copied by name, so dropped or renamed parameters lose theirs and new ones
    // keep what FetchParams gave.
    fresh.AssignValues(*Params());
    Params()->Assign(&fresh);
}

void TPermaSelector::Loaded()
{
    if (Command()->Count() > 0)
        CommandChanged();
    if (autoOpen_ && Connector())
        Open();
}

void TPermaSelector::InternalOpen()
{
    // An exact class match: a connector's own query passes, while the bare placeholder is dropped
    // so Query() rebuilds it from the connector now present, or the open fails.
    if (Query()->metaObject() == &TPermaQuery::staticMetaObject) {
        if (!Connector())
            throw EPermaError(PermaMessage(permamsg::SConnectorNotAssigned));
        DestroyQuery();
    }
    Query()->SetParams(Params());
    Query()->Open();
    TPermaCustomExposer::InternalOpen();
}

void TPermaSelector::DoSetActive(bool value)
{
    TPermaCustomExposer::DoSetActive(value);
    // Every opening runs the query anew.
    if (!value)
        DestroyQuery();
}

void TPermaSelector::PSSetParams(const TParams* value)
{
    // An empty set leaves Params as it is; the close happens either way.
    if (value && value->Count() > 0)
        Params()->Assign(value);
    Close();
}

void TPermaSelector::PSSetCommandText(const QString& value)
{
    if (!value.isEmpty())
        SetCommandText(value);
}

bool TPermaSelector::PSInTransaction()
{
    // Transactions go to whatever Connector() gives, the default included; with none, nothing
    // happens.
    return Connector() && Connector()->InTransaction();
}

void TPermaSelector::PSStartTransaction()
{
    if (TPermaConnector* connector = Connector())
        connector->StartTransaction();
}

void TPermaSelector::PSEndTransaction(bool commit)
{
    TPermaConnector* connector = Connector();
    if (!connector)
        return;
    if (commit)
        connector->CommitTransaction();
    else
        connector->RollbackTransaction();
}

}  // namespace corvix
