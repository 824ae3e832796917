#pragma once

// The library's action: a contained action with the category and tag that business classes set for
// their custom actions, the function name, parameters and description the applications give it,
// and the access-control options they keep with it. Its hint, when none is set, is the caption
// followed by the description.

#include "ContainedAction.h"

#include <QObject>
#include <QString>

namespace corvix {

// Whether the application's access control shows or hides, enables or disables the action.
class TVtActionAccessControlOptions : public QObject {
    Q_OBJECT
    CORVIX_PUBLISHED(bool, ManageVisible)
    CORVIX_PUBLISHED(bool, ManageEnabled)
    Q_CLASSINFO("default:ManageVisible", "False")
    Q_CLASSINFO("default:ManageEnabled", "False")
public:
    using QObject::QObject;
    bool ManageVisible() const { return manageVisible_; }
    void SetManageVisible(bool value) { manageVisible_ = value; }
    bool ManageEnabled() const { return manageEnabled_; }
    void SetManageEnabled(bool value) { manageEnabled_ = value; }
    void Assign(const TVtActionAccessControlOptions& source);

private:
    bool manageVisible_ = false;
    bool manageEnabled_ = false;
};

class TVtAction : public TContainedAction {
    Q_OBJECT
    CORVIX_PUBLISHED(QString, FunctionName)
    CORVIX_PUBLISHED(QString, Parameters)
    CORVIX_PUBLISHED(QString, Description)
    CORVIX_PUBLISHED(QString, Hint)
public:
    explicit TVtAction(TActionContainer* list = nullptr, const QString& name = {});

    QString FunctionName() const { return functionName_; }
    void SetFunctionName(const QString& value) { functionName_ = value; }
    QString Parameters() const { return parameters_; }
    void SetParameters(const QString& value) { parameters_ = value; }
    QString Description() const { return description_; }
    void SetDescription(const QString& value);
    // The own hint when there is one, else the caption and, after a blank, the description.
    QString Hint() const;
    void SetHint(const QString& value);
    TVtActionAccessControlOptions* AccessControlOptions() const { return accessControlOptions_; }
    // Copies the options into the action's own.
    void SetAccessControlOptions(const TVtActionAccessControlOptions* value);

private:
    void UpdateToolTip();

    QString functionName_;
    QString parameters_;
    QString description_;
    QString hint_;
    QString applied_;
    TVtActionAccessControlOptions* accessControlOptions_;
};

// The actions a dialog's OK and Cancel buttons are linked to.
class TVtModalResultOK : public TVtAction {
    Q_OBJECT
public:
    using TVtAction::TVtAction;
};

class TVtModalResultCancel : public TVtAction {
    Q_OBJECT
public:
    using TVtAction::TVtAction;
};

}  // namespace corvix
