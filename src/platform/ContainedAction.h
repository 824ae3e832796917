#pragma once

// An action kept in a list: its caption, hint, image, category and tag, the key that runs it
// through its list, and its handlers, each run guarded. The list it belongs to (a window's
// action list, in the widget part) is a TActionContainer: it keeps the action, parents it and
// owns the shortcuts of its keys.

#include "Object.h"

#include <QAction>
#include <QKeySequence>
#include <QObject>
#include <QString>

#include <functional>

namespace corvix {

class TActionList;
class TContainedAction;

using TActionEvent = std::function<void(QAction* action)>;

// What an action asks of the list it belongs to.
class TActionContainer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Takes the action in (last), as its parent; it leaves a list it was in.
    virtual void AddAction(TContainedAction* action) = 0;
    virtual void RemoveAction(TContainedAction* action) = 0;

protected:
    friend class TContainedAction;
    // An action's key changed.
    virtual void ShortCutsChanged() = 0;
    // The list an action names as its own; a container sets it as it takes the action in or
    // lets it go.
    static void SetContainerOf(TContainedAction* action, TActionContainer* container);
    static TActionContainer* ContainerOf(const TContainedAction* action);
};

class TContainedAction : public QAction {
    Q_OBJECT
    CORVIX_PUBLISHED(QString, Category)
    CORVIX_PUBLISHED(int, ImageIndex)
    CORVIX_PUBLISHED(int, Tag)
public:
    // Joins the list (appended) when one is given; the list becomes its parent.
    explicit TContainedAction(TActionContainer* list = nullptr, const QString& name = {});
    ~TContainedAction() override;

    // The window's action list it belongs to; null when none (defined with the list, in the widget
    // part).
    TActionList* ActionList() const;
    TActionContainer* Container() const { return list_; }
    QString Category() const { return category_; }
    void SetCategory(const QString& value) { category_ = value; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value) { imageIndex_ = value; }
    int Tag() const { return tag_; }
    void SetTag(int value) { tag_ = value; }

    // The key that runs the action through its list; the action's own QAction shortcut stays
    // empty so that two actions of one key are not ambiguous.
    QKeySequence ShortCut() const { return shortCut_; }
    void SetShortCut(const QKeySequence& value);

    // Runs OnUpdate (guarded); false when there is none.
    virtual bool Update();
    // Brings the action up to date and, when it is enabled, runs OnBeforeExecute and then
    // OnExecute (without one, the action's own work) guarded; false when it did not run.
    virtual bool Execute();

    TActionEvent OnExecute;
    TActionEvent OnUpdate;
    TActionEvent OnBeforeExecute;

protected:
    // The action's own work, run when no OnExecute is set.
    virtual void ExecuteDefault() {}

private:
    friend class TActionContainer;
    void Triggered();
    bool RunHandlers();

    TActionContainer* list_ = nullptr;
    QString category_;
    int imageIndex_ = -1;
    int tag_ = 0;
    QKeySequence shortCut_;
    bool executing_ = false;
};

}  // namespace corvix
