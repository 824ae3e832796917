// The storage operations of the persistent object: retrieve, store, dispose, refresh, the
// update wrapper with its error actions and the saved state.

#include "PermaConnector.h"

namespace corvix {

namespace {

// Each storage operation that calls this raises EAbstractError; because it never returns, the ones
// returning a value, such as Retrieve, need no return statement.
[[noreturn]] void NotBuilt()
{
    throw EAbstractError(QStringLiteral("Abstract Error"));
}

}  // namespace

void TPermaObjectState::Assign(const TPersistent* source)
{
    // A state source copies its three fields (change flag, persistent Id and update count) and
    // returns; any other source falls through to TPersistent::Assign.
    if (auto* state = dynamic_cast<const TPermaObjectState*>(source)) {
        IsChanged = state->IsChanged;
        PersistentId = state->PersistentId;
        UpdateCount = state->UpdateCount;
        return;
    }
    TPersistent::Assign(source);
}

TPermaAbstractObject* TPermaObjectInfo::Retrieve(const QString&, bool, bool, TComponent*,
                                                 TPermaAbstractObjectData*) const
{
    NotBuilt();
}

void TPermaObjectInfo::RefreshAll(TPermaConnector*, const TPermaProgressEvent&) const { NotBuilt(); }

void TPermaObject::Store(TPermaConflictAction) { NotBuilt(); }
void TPermaObject::Dispose(TPermaConflictAction) { NotBuilt(); }
void TPermaObject::Refresh() { NotBuilt(); }
// An assigned OnError handler replaces the default handling entirely. Either one may change
// action, which is taken by reference, so the caller sees the chosen action after the call.
void TPermaObject::HandleError(TPermaOperationType operationType, const Exception& e, TPermaErrorAction& action)
{
    if (OnError)
        OnError(this, operationType, e, action);
    else
        DefaultHandleError(operationType, e, action);
}
// Saving, applying and restoring the state have empty bodies, so calling them in any order changes
// nothing.
void TPermaObject::SaveState() {}
void TPermaObject::ApplyState() {}
void TPermaObject::RestoreState() {}
void TPermaObject::DisposeOwnedObject(TPermaObject*, TPermaConflictAction) { NotBuilt(); }
void TPermaObject::RunGuardedUpdate(TPermaOperationType, TPermaConflictAction,
                                    void (TPermaObject::*)(TPermaConflictAction))
{
    NotBuilt();
}
void TPermaObject::DoStore(TPermaConflictAction) { NotBuilt(); }
void TPermaObject::DoDispose(TPermaConflictAction) { NotBuilt(); }
void TPermaObject::DoRefresh() { NotBuilt(); }

}  // namespace corvix
