/*
 * Adds behaviour to the platform's dataset actions. The editing actions run their BeforeExecute
 * hook, when one is set, before doing the base work. The insert action can append instead of
 * inserting. The search action either locates with its stored key settings or first asks for them
 * in the search form.
 */
#include "VtXActnList.h"

#include "VtDbLib.h"
#include "VtDialogs.h"
#include "db/DataSet.h"

#include <memory>

namespace corvix {

void TVtDataSetSearch::UpdateTarget(QObject* target)
{
    TDataSet* dataSet = GetDataSet(target);
    // The action stays disabled while the dataset is in edit or insert state, not only when it is
    // closed.
    setEnabled(dataSet && dataSet->Active() && dataSet->State() == dsBrowse);
}

void TVtDataSetSearch::ExecuteTarget(QObject* target)
{
    TDataSet* dataSet = GetDataSet(target);
    if (!dataSet)
        return;
    // Without the dialog, a failed locate only leaves Found false; nothing is raised.
    if (!showParamDialog_) {
        Found = dataSet->Locate(KeyFields, KeyValues, Options);
        return;
    }
    auto form = std::make_unique<TfmRicerca>();
    form->DataSet = dataSet;
    form->VtDataSetSearch = this;
    // Closing the form with anything but OK leaves Found as it was from the previous search.
    if (form->ShowModal() != mrOk)
        return;
    // The form's Ricerca is given the dataset and this action's key settings, and the locate then
    // runs with them. A miss is raised as a data error rather than only reported in Found.
    form->Ricerca(dataSet, KeyFields, KeyValues);
    Found = dataSet->Locate(KeyFields, KeyValues, Options);
    if (!Found)
        RaiseDatabaseMessage(VtDbLib::ERR_RICERCA_FALLITA());
}

void TVtDataSetInsert::ExecuteTarget(QObject* target)
{
    // The hook runs first, so it can prepare or change the dataset before the action acts on it.
    if (BeforeExecute)
        BeforeExecute(this, target);
    if (appendRecord_)
        GetDataSet(target)->Append();
    else
        TDataSetInsert::ExecuteTarget(target);
}

void TVtDataSetDelete::ExecuteTarget(QObject* target)
{
    if (BeforeExecute)
        BeforeExecute(this, target);
    TDataSetDelete::ExecuteTarget(target);
}

void TVtDataSetEdit::ExecuteTarget(QObject* target)
{
    if (BeforeExecute)
        BeforeExecute(this, target);
    TDataSetEdit::ExecuteTarget(target);
}

void TVtDataSetPost::ExecuteTarget(QObject* target)
{
    if (BeforeExecute)
        BeforeExecute(this, target);
    TDataSetPost::ExecuteTarget(target);
}

void TVtDataSetCancel::ExecuteTarget(QObject* target)
{
    if (BeforeExecute)
        BeforeExecute(this, target);
    TDataSetCancel::ExecuteTarget(target);
}

}  // namespace corvix
