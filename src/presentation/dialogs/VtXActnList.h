#pragma once

// The library's action list and its dataset actions: the navigation actions as the platform has
// them, the editing actions with a hook that runs before they act (and an insert that may append),
// and a search action that asks for its key with the search dialog and locates the record.

#include "ActionList.h"
#include "DBActions.h"
#include "FVtXRicercaVCL.h"
#include "VtAction.h"

#include <functional>

namespace corvix {

class TVtXActionList : public TActionList {
    Q_OBJECT
public:
    using TActionList::TActionList;
};

// A hook before a dataset action acts: the action and the data source it works on.
using TTargetNotifyEvent = std::function<void(QObject* sender, QObject* target)>;

class TVtDataSetSearch : public TDataSetAction, public TVtSearchSettings {
    Q_OBJECT
    CORVIX_PUBLISHED(bool, ShowParamDialog)
    CORVIX_DEFAULT(ShowParamDialog, "True")
public:
    using TDataSetAction::TDataSetAction;

    bool ShowParamDialog() const { return showParamDialog_; }
    void SetShowParamDialog(bool value) { showParamDialog_ = value; }
    // Whether the last search found a record.
    bool Found = false;

    // With the dialog: asks, locates and reports a search that found nothing as a data error;
    // without: locates with the current settings and only keeps the answer in Found.
    void ExecuteTarget(QObject* target) override;
    // Enabled while the dataset is open and browsing.
    void UpdateTarget(QObject* target) override;

private:
    bool showParamDialog_ = true;
};

class TVtDataSetFirst : public TDataSetFirst {
    Q_OBJECT
public:
    using TDataSetFirst::TDataSetFirst;
};

class TVtDataSetPrior : public TDataSetPrior {
    Q_OBJECT
public:
    using TDataSetPrior::TDataSetPrior;
};

class TVtDataSetNext : public TDataSetNext {
    Q_OBJECT
public:
    using TDataSetNext::TDataSetNext;
};

class TVtDataSetLast : public TDataSetLast {
    Q_OBJECT
public:
    using TDataSetLast::TDataSetLast;
};

class TVtDataSetInsert : public TDataSetInsert {
    Q_OBJECT
    CORVIX_PUBLISHED(bool, AppendRecord)
    CORVIX_DEFAULT(AppendRecord, "False")
public:
    using TDataSetInsert::TDataSetInsert;
    bool AppendRecord() const { return appendRecord_; }
    void SetAppendRecord(bool value) { appendRecord_ = value; }
    TTargetNotifyEvent BeforeExecute;
    // The hook, then an append (AppendRecord) or an insert.
    void ExecuteTarget(QObject* target) override;

private:
    bool appendRecord_ = false;
};

class TVtDataSetDelete : public TDataSetDelete {
    Q_OBJECT
public:
    using TDataSetDelete::TDataSetDelete;
    TTargetNotifyEvent BeforeExecute;
    void ExecuteTarget(QObject* target) override;
};

class TVtDataSetEdit : public TDataSetEdit {
    Q_OBJECT
public:
    using TDataSetEdit::TDataSetEdit;
    TTargetNotifyEvent BeforeExecute;
    void ExecuteTarget(QObject* target) override;
};

class TVtDataSetPost : public TDataSetPost {
    Q_OBJECT
public:
    using TDataSetPost::TDataSetPost;
    TTargetNotifyEvent BeforeExecute;
    void ExecuteTarget(QObject* target) override;
};

class TVtDataSetCancel : public TDataSetCancel {
    Q_OBJECT
public:
    using TDataSetCancel::TDataSetCancel;
    TTargetNotifyEvent BeforeExecute;
    void ExecuteTarget(QObject* target) override;
};

}  // namespace corvix
