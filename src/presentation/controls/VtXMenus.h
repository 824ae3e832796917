#pragma once

// The library's pop-up menu and menu item, and the routine that fills a pop-up menu with the
// buttons of a tool bar.

#include "Menus.h"
#include "Object.h"

#include <QMenu>

class QToolBar;

namespace corvix {

class TVtXPopUpMenu : public QMenu {
    Q_OBJECT
public:
    explicit TVtXPopUpMenu(QWidget* parent = nullptr, const QString& name = {});
};

class TVtXMenuItem : public TActionMenuItem {
    Q_OBJECT
    CORVIX_PUBLISHED(QString, ObjectClassName)
public:
    using TActionMenuItem::TActionMenuItem;
    // Stored only.
    QString ObjectClassName() const { return objectClassName_; }
    void SetObjectClassName(const QString& value) { objectClassName_ = value; }

private:
    QString objectClassName_;
};

// Appends a separator and then one item per enabled button of the tool bar, in order, each linked
// to the button's action; a separator of the tool bar adds a separator. Checked, auto-checking
// actions of a radio group are left out, and with a category given the library's actions of
// another category (compared without case); actions of other classes are always taken. Nothing
// happens while the tool bar is not showing or its parent is disabled or hidden.
void FillPopupMenuFromToolBar(QMenu* menu, QToolBar* toolBar, const QString& category = {});

}  // namespace corvix
