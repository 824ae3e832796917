#pragma once

// The library's check-list box: the platform's, with a read-only mode in which the marks only
// show, and a bound caption label.

#include "CheckLst.h"
#include "VtXBoundLabel.h"

namespace corvix {

class TVtXCheckListBox : public TVtXBoundControl<TCheckListBox, true> {
    Q_OBJECT
    CORVIX_PUBLISHED(QString, BoundCaption)
    CORVIX_DEFAULT(ReadOnly, "False")
public:
    explicit TVtXCheckListBox(QWidget* parent = nullptr);

    void CheckAll();
    void UncheckAll();
};

// Registers the list box with the form translator.
void RegisterVtXCheckListBox();

}  // namespace corvix
