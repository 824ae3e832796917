#pragma once

// Actions on the dataset of a data source: each keeps itself enabled as its dataset allows (when
// no OnUpdate is set) and, triggered without an OnExecute, does its work on the data source's
// dataset. The target of ExecuteTarget and UpdateTarget is the data source.

#include "ActionList.h"
#include "db/DataSource.h"

#include <QPointer>

namespace corvix {

class TDataSet;

class TDataSetAction : public TContainedAction {
    Q_OBJECT
public:
    using TContainedAction::TContainedAction;

    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* value) { dataSource_ = value; }

    // The dataset of a target (a data source); null for anything else.
    virtual TDataSet* GetDataSet(QObject* target) const;
    // The action's work on the target, and its enabled state for the target.
    virtual void ExecuteTarget(QObject* target) {}
    virtual void UpdateTarget(QObject* target);
    // OnUpdate when set, else UpdateTarget on the data source.
    bool Update() override;

protected:
    void ExecuteDefault() override;

private:
    QPointer<TDataSource> dataSource_;
};

class TDataSetFirst : public TDataSetAction {
    Q_OBJECT
public:
    using TDataSetAction::TDataSetAction;
    void ExecuteTarget(QObject* target) override;
    void UpdateTarget(QObject* target) override;
};

class TDataSetPrior : public TDataSetAction {
    Q_OBJECT
public:
    using TDataSetAction::TDataSetAction;
    void ExecuteTarget(QObject* target) override;
    void UpdateTarget(QObject* target) override;
};

class TDataSetNext : public TDataSetAction {
    Q_OBJECT
public:
    using TDataSetAction::TDataSetAction;
    void ExecuteTarget(QObject* target) override;
    void UpdateTarget(QObject* target) override;
};

class TDataSetLast : public TDataSetAction {
    Q_OBJECT
public:
    using TDataSetAction::TDataSetAction;
    void ExecuteTarget(QObject* target) override;
    void UpdateTarget(QObject* target) override;
};

class TDataSetInsert : public TDataSetAction {
    Q_OBJECT
public:
    using TDataSetAction::TDataSetAction;
    void ExecuteTarget(QObject* target) override;
    void UpdateTarget(QObject* target) override;
};

class TDataSetDelete : public TDataSetAction {
    Q_OBJECT
public:
    using TDataSetAction::TDataSetAction;
    void ExecuteTarget(QObject* target) override;
    void UpdateTarget(QObject* target) override;
};

class TDataSetEdit : public TDataSetAction {
    Q_OBJECT
public:
    using TDataSetAction::TDataSetAction;
    void ExecuteTarget(QObject* target) override;
    void UpdateTarget(QObject* target) override;
};

class TDataSetPost : public TDataSetAction {
    Q_OBJECT
public:
    using TDataSetAction::TDataSetAction;
    void ExecuteTarget(QObject* target) override;
    void UpdateTarget(QObject* target) override;
};

class TDataSetCancel : public TDataSetAction {
    Q_OBJECT
public:
    using TDataSetAction::TDataSetAction;
    void ExecuteTarget(QObject* target) override;
    void UpdateTarget(QObject* target) override;
};

}  // namespace corvix
