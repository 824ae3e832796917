#pragma once

// The dialog in which the user orders the fields of a dataset and chooses which of them stay:
// fields are dragged or moved up and down, and unchecked ones are taken out of the dataset's field
// list on OK.

#include "CheckLst.h"
#include "Dialogs.h"
#include "db/DataSet.h"

#include <QPointer>

class QToolBar;
class QToolButton;

namespace corvix {

class TContainedAction;
class TVtXActionList;
class TVtXBitBtn;
class TVtXCheckListBox;
class TVtXImageList;
class TVtXPanel;

class TfmVtXLayoutCampi : public TModalDialog {
    Q_OBJECT
public:
    explicit TfmVtXLayoutCampi(QWidget* owner = nullptr);

    TVtXCheckListBox* clb = nullptr;
    QToolBar* toolbar = nullptr;
    QToolButton* btDowm = nullptr;
    QToolButton* btUp = nullptr;
    TVtXPanel* paBottom = nullptr;
    TVtXBitBtn* btPost = nullptr;
    TVtXBitBtn* btCancel = nullptr;
    TVtXActionList* VtXActionList = nullptr;
    TContainedAction* OK = nullptr;
    TContainedAction* Cancel = nullptr;
    TContainedAction* Up = nullptr;
    TContainedAction* Down = nullptr;
    TVtXImageList* ImageList = nullptr;

    // The dataset whose fields are listed (not owned) and the names left out, ";"-separated.
    void SetSourceDataSet(TDataSet* dataSet) { sourceDataSet_ = dataSet; }
    TDataSet* SourceDataSet() const { return sourceDataSet_; }
    void SetExcludedFields(const QString& value) { excludedFields_ = value; }
    // Lists the dataset's fields in their order, each checked, but the excluded ones.
    void FillFields();

    void OKExecute(QObject* sender);
    void CancelExecute(QObject* sender);
    void UpExecute(QObject* sender);
    void DownExecute(QObject* sender);
    void UpUpdate(QObject* sender);
    void DownUpdate(QObject* sender);
    void clbDragOver(QObject* sender, QObject* source, int x, int y, TDragState state, bool& accept);
    void clbDragDrop(QObject* sender, QObject* source, int x, int y);

private:
    bool IsExcluded(const QString& fieldName) const;

    QPointer<TDataSet> sourceDataSet_;
    QString excludedFields_;
};

// Shows the dialog over the dataset's fields with its top-left corner at (x, y) on the screen;
// true when it closed with OK (the fields are then ordered and the unchecked ones removed).
bool ShowFieldsLayoutDialog(TDataSet* dataSet, int x, int y, const QString& excludedFields);

}  // namespace corvix
