/*
 * Extends the object-query selector with a command built from the object class and stored WHERE
 * and ORDER BY texts. It also adds a master link whose every change copies same-named master field
 * values into the parameters, a unidirectional fetch mode that drops objects already passed from
 * the query's list, and one run that stores all objects in a single connector transaction. Field
 * inclusion, field setup, posting, undo, scroll and cancel hooks are passed to rules_, before or
 * after the base class's own step. SetClauses and BuildCommand put back the old clauses, command
 * text and parameters when building throws.
 */
#include "VtPermaSelector.h"

#include "PermaBlobStream.h"
#include "PermaConnector.h"
#include "PermaObject.h"
#include "PermaQuery.h"
#include "Reflection.h"
#include "StringList.h"
#include "VtPermaMessages.h"
#include "VtPermaPersistence.h"
#include "db/DataSource.h"
#include "db/Fields.h"
#include "db/Params.h"

#include <QScopeGuard>

namespace corvix {

// The selector's master link: every change of the master, also while the selector is closed.
class TVtSelectorMasterLink : public TDetailDataLink {
public:
    // Keeps a plain pointer back to the selector; the selector owns the link through masterLink_
    // and releases it in its destructor.
    explicit TVtSelectorMasterLink(TVtPermaSelector* selector) : selector_(selector) {}
    TDataSet* DetailDataSet() const override { return selector_; }

protected:
    // A change of the master's active state or of its current record both lead to MasterChanged,
    // which refills the parameters and reopens if needed.
    void ActiveChanged() override { selector_->MasterChanged(); }
    void RecordChanged(TField*) override { selector_->MasterChanged(); }

private:
    TVtPermaSelector* selector_;
};

TVtPermaSelector::TVtPermaSelector(TComponent* owner) : TPermaSelector(owner), rules_(this)
{
    // Owned by a dataset field, the selector is a nested dataset: its reference stop level drops
    // to zero, and it takes the master exposer's field options without foRecurseNesting.
    if (auto* field = qobject_cast<TDataSetField*>(owner)) {
        rules_.IncludeFieldOptions()->SetReferenceStopLevel(0);
        if (auto* master = dynamic_cast<TPermaCustomExposer*>(field->DataSet()))
            SetFieldOptions(master->FieldOptions() & ~TPermaExposerFieldOptions(foRecurseNesting));
    }
    // Auto-apply and synchronized editing are the defaults of every selector.
    SetOptions(TPermaExposerOptions(eoAutoApply) | eoSyncEdit);
}

TVtPermaSelector::~TVtPermaSelector()
{
    // Destroying is called before Close, so the close runs with the selector already in its
    // destroying state.
    Destroying();
    Close();
    // Reset here, the link goes before rules_ and the clause strings, which as members would
    // otherwise be destroyed first.
    masterLink_.reset();
}

TDetailDataLink* TVtPermaSelector::MasterLink()
{
    // Made only on first need; DataSource reads null until then without creating the link.
    if (!masterLink_)
        masterLink_ = std::make_unique<TVtSelectorMasterLink>(this);
    return masterLink_.get();
}

TDataSource* TVtPermaSelector::DataSource() const
{
    return masterLink_ ? masterLink_->DataSource() : nullptr;
}

void TVtPermaSelector::SetDataSource(TDataSource* value)
{
    // Setting the current source again neither touches the link nor resets the selector.
    if (value == DataSource())
        return;
    MasterLink()->SetDataSource(value);
    Reset();
}

void TVtPermaSelector::MasterChanged()
{
    // No source, or a source without a dataset, leaves the selector untouched.
    TDataSet* master = DataSource() ? DataSource()->DataSet() : nullptr;
    if (!master)
        return;
    // The detail closes with its master, and its rows follow the master's current record.
    const bool reopen = master->Active() && Active();
    Close();
    // A master that went inactive leaves the detail closed.
    if (!master->Active())
        return;
    // Only parameters whose name matches a master field change: with parameters CustId and Year
    // and a master field CustId only, CustId takes the master's value and Year keeps its own.
    for (int i = 0; i < Params()->Count(); ++i) {
        TParam* param = Params()->Items(i);
        if (TField* field = master->FindField(param->Name())) {
            // The type is copied before the value, so the value is stored under the master field's
            // type.
            param->SetDataType(field->DataType());
            param->SetValue(field->Value());
        }
    }
    if (reopen)
        Open();
}

void TVtPermaSelector::SetGetDictionaryAttributes(bool value)
{
    if (value == rules_.GetDictionaryAttributes)
        return;
    rules_.GetDictionaryAttributes = value;
    // The new setting reaches the include options only through PassIncludeSettings.
    rules_.PassIncludeSettings();
}

QString TVtPermaSelector::VtClassName()
{
    return rules_.VtClassName(CurrentObject());
}

void TVtPermaSelector::SetUniDirectional(bool value)
{
    // Setting the current mode leaves an open selector open; a real change always closes it.
    if (value == IsUniDirectional())
        return;
    Close();
    TPermaSelector::SetUniDirectional(value);
}

void TVtPermaSelector::SetWhereCondition(const QString& value)
{
    // Changing one clause keeps the other one; an equal text builds nothing.
    if (value != whereCondition_)
        SetClauses(value, orderByClause_);
}

void TVtPermaSelector::SetOrderByClause(const QString& value)
{
    if (value != orderByClause_)
        SetClauses(whereCondition_, value);
}

void TVtPermaSelector::SetAutoCommand(const QString& whereCond, const QString& orderBy, const QString& contentDesc)
{
    // Unlike the two setters, this always rebuilds the command, even with unchanged clauses; an
    // empty description keeps the current one.
    SetClauses(whereCond, orderBy);
    if (!contentDesc.isEmpty())
        rules_.ContentDescription = contentDesc;
}

void TVtPermaSelector::SetClauses(QString whereCond, QString orderBy)
{
    // Clauses the query refuses are not kept. Taken by value: a caller passes the clause it keeps.
    const QString oldWhere = std::exchange(whereCondition_, std::move(whereCond));
    const QString oldOrderBy = std::exchange(orderByClause_, std::move(orderBy));
    // If BuildCommand throws, the old clauses come back; Dismiss keeps the new ones once it
    // returns.
    auto restore = Finally([&] {
        whereCondition_ = oldWhere;
        orderByClause_ = oldOrderBy;
    });
    BuildCommand();
    restore.Dismiss();
}

void TVtPermaSelector::BuildCommand()
{
    const QString className = ObjectClassName();
    // Without a class name nothing is built: the new clauses stay stored but the command text is
    // not changed.
    if (className.isEmpty())
        return;
    const QString lineBreak = QStringLiteral("\r\n");
    // Example: class TOrder, WHERE "Total > :Min", ORDER BY "Date DESC" in keys-first mode gives
    // "SELECT * FROM ANY TOrder", then " WHERE Total > :Min", then " ORDER BY Date DESC", each
    // ended by CRLF.
    QString text =
        (RequestedLoadMode() == lmKeysFirst ? QStringLiteral("SELECT * FROM ANY ") : QStringLiteral("SELECT * FROM ")) +
        className + lineBreak;
    if (!whereCondition_.isEmpty())
        text += QStringLiteral(" WHERE ") + whereCondition_ + lineBreak;
    if (!orderByClause_.isEmpty())
        text += QStringLiteral(" ORDER BY ") + orderByClause_ + lineBreak;
    // Read before Close, so the selector reopens only when it was open on entry.
    const bool wasActive = Active();
    // A command the query refuses leaves the selector on its old command, parameters and
    // records, and the error passes on.
    const QString oldText = Command()->Text();
    // A local copy, because SetCommandText and UpdateParamsFromClass rewrite Params().
    TParams oldParams;
    oldParams.Assign(Params());
    Close();
    auto restore = Finally([&] {
        SetCommandText(oldText);
        Params()->Assign(&oldParams);
        if (wasActive)
            Open();
    });
    SetCommandText(text);
    // Runs after the new text is set, so the class fills the parameters of the new command.
    UpdateParamsFromClass();
    // A failing Open also triggers the restore, which reopens on the old command.
    if (wasActive)
        Open();
    restore.Dismiss();
}

void TVtPermaSelector::UpdateParamsFromClass()
{
    // With no parameters, hiddenParams_ keeps its earlier text.
    if (Params()->Count() == 0)
        return;
    hiddenParams_.clear();
    // Only classes inheriting TVtPermaObject fill filter parameters; for others hiddenParams_
    // stays empty.
    if (TClass cls = ObjectClass(); cls && ClassInheritsFrom(cls, &TVtPermaObject::staticMetaObject))
        VtPermaObjectInfo(cls).SetFilterParams(Params(), hiddenParams_);
}

void TVtPermaSelector::UpdateParams()
{
    TPermaSelector::UpdateParams();
}

QString TVtPermaSelector::OrderPropName()
{
    QString name = orderByClause_;
    if (IsOrderDescending())
        name = name.left(name.indexOf(QLatin1String(" DESC")));
    TClass cls = ObjectClass();
    // Only a single published property name is returned: a clause such as "Name, Date" names no
    // property and gives an empty string.
    return cls && !name.isEmpty() && GetPropInfo(cls, name) ? name : QString();
}

bool TVtPermaSelector::IsOrderDescending() const
{
    // Case and the leading space matter: "Date desc" and "Date\tDESC" do not count as descending.
    return orderByClause_.contains(QLatin1String(" DESC"));
}

std::unique_ptr<TStream> TVtPermaSelector::CreateBlobStream(TField* field, TBlobStreamMode mode)
{
    return std::make_unique<TVtPermaBlobStream>(field, mode);
}

void TVtPermaSelector::StoreAllObjects()
{
    TPermaConnector* connector = ResolveConnector(Connector());
    // The objects that were changed: a failed run leaves each of them changed, so that the next
    // run stores them again.
    QList<TPermaObject*> changed;
    // Taken before any store, so the error path knows which objects to mark changed again.
    for (int i = 0; i < ObjectCount(); ++i)
        if (auto* object = dynamic_cast<TPermaObject*>(Objects(i)); object && object->IsChanged())
            changed << object;
    // The run is one transaction also on a connector whose single stores go without one (the XML
    // connector's default): its rollback puts back every file the run wrote.
    const bool usedTransactions = connector->UseTransactions();
    // Forced on for the run; the scope guard restores the connector's own setting on every exit,
    // throw included.
    connector->SetUseTransactions(true);
    const auto restoreSetting = qScopeGuard([&] { connector->SetUseTransactions(usedTransactions); });
    connector->StartTransaction();
    try {
        // Every persistent object is stored, not only the changed ones, in record order.
        for (int i = 0; i < ObjectCount(); ++i)
            if (auto* object = dynamic_cast<TPermaObject*>(Objects(i)))
                object->Store(caFail);
        connector->CommitTransaction();
    } catch (...) {
        // The first error is the one raised; a rollback that fails as well (a full disk) is
        // named beside it.
        QString rollbackError;
        // The rollback's own Exception is kept only as text, so the first error remains the one
        // that leaves.
        try {
            connector->RollbackTransaction();
        } catch (const Exception& e) {
            rollbackError = e.Message();
        }
        // Objects stored before the failure lost their changed flag; setting it again lets a later
        // run store them again.
        for (TPermaObject* object : changed)
            if (!object->IsChanged())
                object->SetIsChanged(true);
        if (rollbackError.isEmpty())
            throw;
        // Rethrowing inside a try recovers the active error as an Exception so its message can be
        // extended; an error of another type leaves unchanged.
        try {
            throw;
        } catch (Exception& e) {
            // The message names both the run's error and the rollback's error.
            e.SetMessage(VtPermaMessages::ERR_ROLLBACK_FAILED()(e.Message(), rollbackError));
            throw;
        }
    }
}

void TVtPermaSelector::DataEvent(TDataEvent event, qintptr info)
{
    // While the rules ignore data events, none reaches the base class.
    if (rules_.IgnoringDataEvents())
        return;
    TPermaSelector::DataEvent(event, info);
}

void TVtPermaSelector::CheckBiDirectional()
{
    if (IsUniDirectional())
        DatabaseError(VtPermaMessages::ERR_UNIDIR_DATASET(), this);
}

TGetResult TVtPermaSelector::InternalGetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck)
{
    // A bidirectional selector fetches through the base class with no list trimming.
    if (!IsUniDirectional())
        return TPermaSelector::InternalGetRecord(buffer, mode, doCheck);
    if (mode == gmPrior)
        CheckBiDirectional();
    // Only a forward step from a current persistent object trims the list; gmCurrent and other
    // modes keep every object.
    TObject* previous = mode == gmNext ? dynamic_cast<TPermaObject*>(CurrentObject()) : nullptr;
    const TGetResult result = TPermaSelector::InternalGetRecord(buffer, mode, doCheck);
    if (!previous || result == grEOF)
        return result;
    auto* record = static_cast<TPermaRecBuf*>(buffer);
    TObject* next = record->BM.Instance;
    // A fetch that stays on the same object, or has no object, removes nothing.
    if (!next || next == previous)
        return result;
    // The list keeps only the objects not yet passed.
    Query()->RemoveObject(previous);
    recNo_ = Query()->IndexOfObject(next) + 1;
    record->RecNo = recNo_;
    // The record number and bookmark are rewritten, since the old ones counted the removed object.
    record->BM = TPermaBookmark{recNo_, next};
    return result;
}

void TVtPermaSelector::DoIncludeField(const QString& fieldName, bool& include)
{
    // A user handler in OnIncludeField takes over fully; the rules decide only when none is set.
    if (OnIncludeField)
        TPermaSelector::DoIncludeField(fieldName, include);
    else
        rules_.IncludeField(fieldName, include);
}

bool TVtPermaSelector::DoAddClassFieldDef(const QString& fieldName)
{
    // The rules are asked only when the base class returns false.
    return TPermaSelector::DoAddClassFieldDef(fieldName) || rules_.BreakClassFieldDef(fieldName);
}

void TVtPermaSelector::InitFieldDef(TFieldDef* fieldDef)
{
    TPermaSelector::InitFieldDef(fieldDef);
    rules_.InitFieldDef(fieldDef);
}

void TVtPermaSelector::InitField(TField* field)
{
    TPermaSelector::InitField(field);
    rules_.InitField(field);
}

void TVtPermaSelector::InternalOpen()
{
    // The selector keeps the connector its query was made by.
    if (Query()->Connector() != Connector())
        DestroyQuery();
    // The selector then adopts whatever connector the query holds.
    if (TPermaConnector* connector = Query()->Connector())
        SetConnector(connector);
    // A first open that creates fields marks the dictionary attributes as not yet applied, so they
    // load for the new fields.
    const bool hadFields = FieldCount() > 0;
    TPermaSelector::InternalOpen();
    if (!hadFields)
        rules_.DictionaryAttrUpdated = false;
    if (rules_.GetDictionaryAttributes)
        LoadDictionaryAttributes();
}

void TVtPermaSelector::PostFieldValue(TField* field)
{
    TPermaSelector::PostFieldValue(field);
    // Reference handling follows the base post, using the selector's connector.
    rules_.PostReferenceField(field, Connector());
}

void TVtPermaSelector::WriteFieldValue(TField* field, TObject* object, const QVariant& value)
{
    // A field the rules skip is never written to the object.
    if (rules_.SkipsWrite(field))
        return;
    TPermaSelector::WriteFieldValue(field, object, value);
}

void TVtPermaSelector::RestoreRecordBuffer(TPermaRecordBuffer* buffer)
{
    // References are undone through the connector before the base class restores the buffer.
    rules_.UndoReferences(buffer, Connector());
    TPermaSelector::RestoreRecordBuffer(buffer);
}

void TVtPermaSelector::DoAfterPostField(TField* field)
{
    // The after-events run the rules before the base class; DoBeforePost runs the base class
    // first.
    rules_.AfterPostField(field);
    TPermaSelector::DoAfterPostField(field);
}

void TVtPermaSelector::DoAfterScroll()
{
    rules_.AfterScroll();
    TPermaSelector::DoAfterScroll();
}

void TVtPermaSelector::DoAfterCancel()
{
    rules_.AfterCancel();
    TPermaSelector::DoAfterCancel();
}

void TVtPermaSelector::DoBeforePost()
{
    TPermaSelector::DoBeforePost();
    rules_.BeforePost();
}

}  // namespace corvix
