// The storage operations of the persistent object: retrieve, store, dispose, refresh, the
// update wrapper with its error actions and the saved state.

#include "PermaConnector.h"
#include "PermaElements.h"
#include "PermaMessages.h"

#include <vector>

namespace corvix {

namespace {

// How often an operation runs at most when its error handler keeps asking for another attempt.
constexpr int MaxOperationAttempts = 10;

// Whether an operation goes on after VerifyOperation answered verdict: 0 goes on, 1 skips it,
// 2 aborts silently and 3 raises the refusal made from format and args.
bool GoOn(int verdict, TPermaMessageText<QString, QString> refusal, const QString& className, const QString& id)
{
    switch (verdict) {
    case 0: return true;
    case 2: Abort();
    case 3: throw EPermaError(PermaMessage(refusal, className, id));
    default: return false;
    }
}

// An object stored by itself is in storage; a part is when the object it is stored in is, having
// no Id of its own in storage: it leaves with its owner's next store.
bool IsInStorage(const TPermaObject* object)
{
    while (object->Owner())
        object = object->Owner();
    return object->IsPersistent();
}

}  // namespace

bool IsPassingError(const Exception& e)
{
    return e.InheritsFrom("EPermaError") || e.InheritsFrom("EAbort");
}

void TPermaObjectState::Assign(const TPersistent* source)
{
    if (auto* state = dynamic_cast<const TPermaObjectState*>(source)) {
        IsChanged = state->IsChanged;
        PersistentId = state->PersistentId;
        UpdateCount = state->UpdateCount;
        return;
    }
    TPersistent::Assign(source);
}

// Retrieve and RefreshAll

TPermaAbstractObject* TPermaObjectInfo::Retrieve(const QString& objectId, bool createIfMissing, bool refresh,
                                                 TComponent* connector, TPermaAbstractObjectData* objectData) const
{
    // An object in memory is found before any instance is made: a new one would go again at
    // once, without any hook.
    TPermaConnector* resolved = ResolveObjectConnector(connector);
    TPermaObjectStore* store = resolved->EnsureObjectStore(ClassType());
    TPermaObject* inMemory = store->Find(ReformatID(objectId));
    if (!inMemory && createIfMissing)
        inMemory = store->FindCreated(objectId);
    if (inMemory) {
        auto held = TPermaHolder<TPermaObject>::Share(inMemory);
        if (refresh)
            inMemory->Refresh();
        return held.Release();
    }
    TPermaObject* object = NewInstanceOn(resolved);
    // The store hears of the object's end, found or made.
    object->objectStore_ = store;
    // Until prepared, the bare instance goes without any hook.
    auto undo = qScopeGuard([object] { delete object; });
    object->PrepareInstance();
    undo.dismiss();
    TPermaHolder<TPermaObject> held(object);
    const bool found = store->RetrieveObject(objectId, object, objectData);
    if (!GoOn(object->VerifyOperation(otRetrieve), permamsg::SRetrieveRefused, ClassName(), objectId))
        return nullptr;
    if (found) {
        object->DoAfterRetrieve();
        return held.Release();
    }
    if (!createIfMissing)
        return nullptr;
    object->SetId(objectId);
    store->AddCreated(object);
    object->DoAfterCreate();
    return held.Release();
}

void TPermaObjectInfo::RefreshAll(TPermaConnector* connector, const TPermaProgressEvent& progress) const
{
    TPermaObjectStore* store = ResolveConnector(connector)->EnsureObjectStore(ClassType());
    // The objects cached at the start; a refresh may take one out of the cache.
    std::vector<TPermaObject*> objects;
    objects.reserve(store->Count());
    store->Cache()->ForEach([&](TPermaObject* object) { objects.push_back(object); });
    const int total = static_cast<int>(objects.size());
    for (int done = 1; done <= total; ++done) {
        objects[done - 1]->Refresh();
        if (!progress)
            continue;
        bool continueOn = true;
        progress(store, done * 100 / total, continueOn);
        if (!continueOn)
            return;
    }
}

// Store, Dispose and their update wrapper

void TPermaObject::Store(TPermaConflictAction conflictAction)
{
    RunGuardedUpdate(otStore, conflictAction, &TPermaObject::DoStore);
}

void TPermaObject::Dispose(TPermaConflictAction conflictAction)
{
    RunGuardedUpdate(otDispose, conflictAction, &TPermaObject::DoDispose);
}

namespace {

enum class TNextStep { Done, Again, Raise };

// Runs attempt, which restores what it changed when it fails, until it succeeds. After an error
// (the silent abort passes on at once) the object's error handler chooses an action, and next
// tells from it whether the operation is done, runs again or lets the error pass on; it runs
// again at most MaxOperationAttempts times in all.
template <class Attempt, class Next>
void RunWithErrorActions(TPermaObject* object, TPermaOperationType operationType, Attempt&& attempt, Next&& next)
{
    for (int count = 1;; ++count) {
        try {
            attempt();
            return;
        } catch (const Exception& e) {
            if (e.InheritsFrom("EAbort"))
                throw;
            TPermaErrorAction action = eaError;
            object->HandleError(operationType, e, action);
            const TNextStep step = next(action);
            if (step == TNextStep::Done)
                return;
            if (step == TNextStep::Raise || count >= MaxOperationAttempts)
                throw;
        }
    }
}

}  // namespace

void TPermaObject::RunGuardedUpdate(TPermaOperationType operationType, TPermaConflictAction conflictAction,
                                    void (TPermaObject::*operation)(TPermaConflictAction))
{
    auto attempt = [&] {
        TPermaConnector* connector = Connector();
        const bool started = connector && !connector->InTransaction();
        if (started)
            connector->StartTransaction();
        const int level = saveStateLevel_;
        SaveState();
        try {
            (this->*operation)(conflictAction);
            if (started)
                connector->CommitTransaction();
            ApplyState();
        } catch (...) {
            // Restoring may raise itself, so it runs here rather than in a guard; a failed commit
            // leaves the object to nobody, so its state is restored here too.
            RestoreState();
            if (started) {
                connector->RollbackTransaction();
                while (saveStateLevel_ > level)
                    RestoreState();
            }
            throw;
        }
    };
    RunWithErrorActions(this, operationType, attempt, [&](TPermaErrorAction action) {
        switch (action) {
        case eaRetry: return TNextStep::Again;
        case eaIgnore:
            // Ignoring an error means ignoring the storage's conflict on the next attempt.
            conflictAction = caIgnore;
            return TNextStep::Again;
        case eaRevert: Refresh(); return TNextStep::Done;
        case eaCancel: return TNextStep::Done;
        default: return TNextStep::Raise;
        }
    });
}

void TPermaObject::DoStore(TPermaConflictAction conflictAction)
{
    if (IsPersistent() && !IsChanged())
        return;
    if (IsAbandoned())
        throw EPermaError(PermaMessage(permamsg::SStoreWithoutConnector, ClassName(), GetId()));
    if (!GoOn(VerifyOperation(otStore), permamsg::SStoreRefused, ClassName(), GetId()))
        return;
    BeforeStore();
    if (!IsOwned()) {
        CheckId();
        WithChangesDisabled(this, [&] { GetObjectStore()->StoreObject(this, conflictAction); });
        Unchanged();
        changeCount_ = 0;
    }
    DoAfterStore();
}

void TPermaObject::DoDispose(TPermaConflictAction conflictAction)
{
    if (!IsInStorage(this) || IsAbandoned())
        return;
    if (!GoOn(VerifyOperation(otDispose), permamsg::SDisposeRefused, ClassName(), GetId()))
        return;
    DoBeforeDispose();
    if (IsOwned())
        owner_->DisposeOwnedObject(this, conflictAction);
    else
        WithChangesDisabled(this, [&] { GetObjectStore()->DisposeObject(this, conflictAction); });
    DoAfterDispose();
}

void TPermaObject::DisposeOwnedObject(TPermaObject* object, TPermaConflictAction conflictAction)
{
    if (!object || object->Owner() != this || !object->OwnerAttribute())
        return;
    if (object->OwnerAttribute()->DetachObject(object) && IsPersistent())
        Store(conflictAction);
}

// Refresh

void TPermaObject::Refresh()
{
    if (IsOwned()) {
        owner_->Refresh();
        return;
    }
    auto attempt = [this] {
        SaveState();
        try {
            DoRefresh();
            ApplyState();
        } catch (...) {
            RestoreState();
            throw;
        }
    };
    RunWithErrorActions(this, otRefresh, attempt, [](TPermaErrorAction action) {
        switch (action) {
        case eaRetry:
        case eaRevert: return TNextStep::Again;
        case eaIgnore:
        case eaCancel: return TNextStep::Done;
        default: return TNextStep::Raise;
        }
    });
}

void TPermaObject::DoRefresh()
{
    if (!IsPersistent() || IsAbandoned())
        return;
    if (!GoOn(VerifyOperation(otRefresh), permamsg::SRefreshRefused, ClassName(), GetId()))
        return;
    BeforeRefresh();
    WithChangesDisabled(this, [&] { GetObjectStore()->RefreshObject(this); });
    Unchanged();
    DoAfterRefresh();
}

void TPermaObject::HandleError(TPermaOperationType operationType, const Exception& e, TPermaErrorAction& action)
{
    if (OnError)
        OnError(this, operationType, e, action);
    else
        DefaultHandleError(operationType, e, action);
}

// Saved state

namespace {

void CopyState(TPermaObject* object, TPermaObjectState* to, const TPermaObjectState* from)
{
    try {
        to->Assign(from);
    } catch (const Exception& e) {
        throw EPermaError(
            PermaMessage(permamsg::SUnrecoverableError, object->ClassName(), object->GetId(), e.Message()));
    }
}

}  // namespace

void TPermaObject::SaveState()
{
    if (saveStateLevel_ == 0) {
        CopyState(this, SavedState(), State());
        if (!IsAbandoned() && Connector()->InTransaction()) {
            Connector()->AddTransactedObject(this);
            ++saveStateLevel_;
        }
    }
    ++saveStateLevel_;
}

void TPermaObject::ApplyState()
{
    if (saveStateLevel_ == 0)
        return;
    if (saveStateLevel_ == 1)
        CopyState(this, SavedState(), State());
    --saveStateLevel_;
}

void TPermaObject::RestoreState()
{
    if (saveStateLevel_ == 0)
        return;
    if (saveStateLevel_ == 1) {
        TPermaObjectStore* store = IsAbandoned() ? nullptr : GetObjectStore();
        if (store)
            store->RemoveFromCache(this);
        CopyState(this, State(), SavedState());
        // Back in the cache under the restored Id, unless that Id went to another instance.
        if (store && IsPersistent() && !store->Find(PersistentId()))
            store->AddToCache(this);
    }
    --saveStateLevel_;
}

}  // namespace corvix
