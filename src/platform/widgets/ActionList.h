#pragma once

// Actions kept in a list: each with its caption, hint, shortcut, image, category, checked,
// enabled and visible state and its handlers. The list brings every action up to date in one
// pass when the event loop is about to wait (OnUpdate), and owns the shortcuts: one shortcut per
// key on the list's window, which runs the first enabled action of that key in list order.

#include <QAction>
#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QPointer>

#include <functional>

class QShortcut;
class QWidget;

namespace corvix {

class TActionList;

using TActionEvent = std::function<void(QAction* action)>;

class TContainedAction : public QAction {
    Q_OBJECT
    Q_PROPERTY(QString Category READ Category WRITE SetCategory)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
public:
    // Joins the list (appended) when one is given; the list becomes its parent.
    explicit TContainedAction(TActionList* list = nullptr, const QString& name = {});
    ~TContainedAction() override;

    TActionList* ActionList() const { return list_; }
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
    friend class TActionList;
    void Triggered();
    bool RunHandlers();

    TActionList* list_ = nullptr;
    QString category_;
    int imageIndex_ = -1;
    int tag_ = 0;
    QKeySequence shortCut_;
    bool executing_ = false;
};

class TActionList : public QObject {
    Q_OBJECT
public:
    // The window whose shortcuts the list owns (its parent).
    explicit TActionList(QWidget* window, const QString& name = {});
    ~TActionList() override;

    QWidget* Window() const { return window_; }
    int ActionCount() const { return int(actions_.size()); }
    TContainedAction* Actions(int index) const { return actions_.at(index); }
    TContainedAction* FindAction(const QString& name) const;
    void AddAction(TContainedAction* action);
    void RemoveAction(TContainedAction* action);

    // Brings every visible action up to date, in list order (also run on each idle moment
    // while the window is visible).
    void UpdateActions();
    // The action a key runs now: the first enabled one of that key; null when none.
    TContainedAction* ActionForShortCut(const QKeySequence& key) const;

    // Runs on each idle pass before the actions' own updates.
    std::function<void()> OnUpdate;

private:
    friend class TContainedAction;
    void ShortCutsChanged();
    void Idle();

    QWidget* window_;
    QList<TContainedAction*> actions_;
    QHash<QKeySequence, QShortcut*> shortCuts_;
    bool updating_ = false;
};

}  // namespace corvix
