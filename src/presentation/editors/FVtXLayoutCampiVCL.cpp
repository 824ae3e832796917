/*
 * Builds and runs the field layout dialog. FillFields lists a dataset's fields, minus the excluded
 * names, each one checked. The Up and Down actions and drag-and-drop reorder the list by swapping
 * two items. OKExecute then applies the list order to the fields' indexes and removes the
 * unchecked fields from the dataset. ShowFieldsLayoutDialog sets the dataset and exclusions,
 * places the dialog and fills it before showing it modally. The action pictures are drawn in code
 * rather than loaded.
 */
#include "FVtXLayoutCampiVCL.h"

#include "VtXActnList.h"
#include "VtXButtons.h"
#include "VtXCheckLst.h"
#include "VtXControls.h"
#include "db/DataSet.h"
#include "db/Fields.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace corvix {

namespace {

// The four pictures of the actions, 16 x 16: a tick, a cross, an arrow up and an arrow down.
QPixmap ActionImage(int index)
{
    // The pixmap starts transparent, so only the drawn strokes show on the toolbar and buttons.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case 0:
        p.setPen(QPen(QColor(0x20, 0x90, 0x20), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygon({QPoint(3, 8), QPoint(6, 12), QPoint(13, 4)}));
        break;
    case 1:
        p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(4, 4, 12, 12);
        p.drawLine(12, 4, 4, 12);
        break;
    // Indexes 2 and 3 share this arrow path; only index 2 points up, and every other index draws
    // the down arrow.
    default: {
        const bool up = index == 2;
        QPainterPath arrow;
        arrow.moveTo(8, up ? 2 : 14);
        arrow.lineTo(14, up ? 8 : 8);
        arrow.lineTo(10, 8);
        arrow.lineTo(10, up ? 14 : 2);
        arrow.lineTo(6, up ? 14 : 2);
        arrow.lineTo(6, 8);
        arrow.lineTo(2, 8);
        arrow.closeSubpath();
        p.setPen(QPen(QColor(0x10, 0x30, 0x80), 1));
        p.setBrush(QColor(0x30, 0x60, 0xC0));
        p.drawPath(arrow);
        break;
    }
    }
    return pixmap;
}

}  // namespace

TfmVtXLayoutCampi::TfmVtXLayoutCampi(QWidget* owner) : TModalDialog(owner)
{
    setObjectName(QStringLiteral("fmVtXLayoutCampi"));
    setWindowTitle(QStringLiteral("Change Fields layout"));

    ImageList = new TVtXImageList(this);
    ImageList->setObjectName(QStringLiteral("ImageList"));
    // The images are added in index order 0 to 3, which is what makes the image numbers given to
    // makeAction below match tick, cross, up and down.
    for (int i = 0; i < 4; ++i)
        ImageList->Add(ActionImage(i));

    VtXActionList = new TVtXActionList(this, QStringLiteral("VtXActionList"));
    // Each action takes both the image index and the icon itself, so the toolbar and the bit
    // buttons show the same picture.
    const auto makeAction = [this](const char* name, const QString& caption, const QString& hint, int image) {
        auto* action = new TContainedAction(VtXActionList, QString::fromLatin1(name));
        action->setText(caption);
        action->setToolTip(hint);
        action->SetImageIndex(image);
        action->setIcon(ImageList->Image(image));
        return action;
    };
    OK = makeAction("OK", QStringLiteral("OK"), QStringLiteral("Confirm fields layout"), 0);
    Cancel = makeAction("Cancel", QStringLiteral("Cancel"), QStringLiteral("Cancel"), 1);
    Up = makeAction("Up", QStringLiteral("Move up"), QStringLiteral("Move up"), 2);
    Down = makeAction("Down", QStringLiteral("Move down"), QStringLiteral("Move down"), 3);
    OK->OnExecute = [this](QAction* a) { OKExecute(a); };
    Cancel->OnExecute = [this](QAction* a) { CancelExecute(a); };
    Up->OnExecute = [this](QAction* a) { UpExecute(a); };
    // The OnUpdate handlers keep Up and Down enabled only when the selected item can move that
    // way.
    Up->OnUpdate = [this](QAction* a) { UpUpdate(a); };
    Down->OnExecute = [this](QAction* a) { DownExecute(a); };
    Down->OnUpdate = [this](QAction* a) { DownUpdate(a); };

    toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("toolbar"));
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar->setIconSize(QSize(16, 16));
    const auto makeToolButton = [this](const char* name, QAction* action) {
        auto* button = new QToolButton(toolbar);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoRaise(true);
        button->setDefaultAction(action);
        button->setMinimumWidth(36);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        toolbar->addWidget(button);
        return button;
    };
    btUp = makeToolButton("btUp", Up);
    // Only Up and Down appear on the toolbar; OK and Cancel are reached through the bottom
    // buttons.
    btDowm = makeToolButton("btDowm", Down);

    clb = new TVtXCheckListBox(this);
    clb->setObjectName(QStringLiteral("clb"));
    // Automatic drag mode lets an item be dragged within the list. The two handlers below accept
    // such a drop and turn it into a swap.
    clb->SetDragMode(dmAutomatic);
    clb->OnDragOver = [this](QObject* sender, QObject* source, int x, int y, TDragState state, bool& accept) {
        clbDragOver(sender, source, x, y, state, accept);
    };
    clb->OnDragDrop = [this](QObject* sender, QObject* source, int x, int y) { clbDragDrop(sender, source, x, y); };

    paBottom = new TVtXPanel(this);
    paBottom->setObjectName(QStringLiteral("paBottom"));
    paBottom->setFixedHeight(35);
    btPost = new TVtXBitBtn(paBottom);
    btPost->setObjectName(QStringLiteral("btPost"));
    btPost->SetAction(OK);
    // As the default button, OK is triggered by Enter. Cancel is marked as the cancel button, so
    // Escape closes the dialog through the Cancel action.
    btPost->setDefault(true);
    btCancel = new TVtXBitBtn(paBottom);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->SetAction(Cancel);
    btCancel->SetCancel(true);
    auto* bottom = new QHBoxLayout(paBottom);
    bottom->setContentsMargins(4, 4, 4, 4);
    bottom->addStretch();
    bottom->addWidget(btPost);
    bottom->addWidget(btCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    // The stretch factor of 1 gives the list all the height the toolbar and the 35-pixel bottom
    // panel leave.
    layout->addWidget(clb, 1);
    layout->addWidget(paBottom);
    resize(266, 249);
}

bool TfmVtXLayoutCampi::IsExcluded(const QString& fieldName) const
{
    // Each ";"-separated name is compared whole, as field names are compared.
    const QStringList names = excludedFields_.split(u';');
    // Example: with excluded fields "Id; Note", the pieces "Id" and " Note" are trimmed, so a
    // field named "note" matches and is left out.
    return std::any_of(names.begin(), names.end(), [&](const QString& name) {
        return name.trimmed().compare(fieldName, Qt::CaseInsensitive) == 0;
    });
}

void TfmVtXLayoutCampi::FillFields()
{
    // Clearing first means a second call rebuilds the list instead of adding duplicates. With no
    // dataset, the list stays empty.
    clb->clear();
    if (!sourceDataSet_)
        return;
    for (TField* field : sourceDataSet_->Fields()) {
        if (IsExcluded(field->FieldName()))
            continue;
        clb->AddItem(field->FieldName());
        // Count() - 1 is the item just added, so every listed field starts checked.
        clb->SetChecked(clb->Count() - 1, true);
    }
}

void TfmVtXLayoutCampi::OKExecute(QObject*)
{
    // Every listed name is looked up before anything moves, so that a missing one changes nothing.
    QList<TField*> fields;
    // The list holds field names, so each field is found again by name in the dataset.
    for (int i = 0; i < clb->Count(); ++i)
        fields << sourceDataSet_->FieldByName(clb->Items(i));
    // The fields take the list order: with the list B, A, field B gets index 0 and field A gets
    // index 1.
    for (int i = 0; i < fields.size(); ++i)
        fields[i]->SetIndex(i);
    // Removal comes after all indexes are set, so removing a field does not disturb the order
    // applied to the others. The list and the fields array share the same positions i.
    for (int i = 0; i < fields.size(); ++i)
        if (!clb->Checked(i))
            sourceDataSet_->Fields().Remove(fields[i]);
    SetModalResult(mrOk);
}

void TfmVtXLayoutCampi::CancelExecute(QObject*)
{
    SetModalResult(mrCancel);
}

void TfmVtXLayoutCampi::UpExecute(QObject*)
{
    // With no selection ItemIndex is negative, so Up does nothing; the first item (index 0) cannot
    // move up either.
    const int index = clb->ItemIndex();
    if (index > 0)
        clb->Exchange(index, index - 1);
}

void TfmVtXLayoutCampi::DownExecute(QObject*)
{
    const int index = clb->ItemIndex();
    // Example: with 5 items, index 4 is the last and cannot move down.
    if (index >= 0 && index < clb->Count() - 1)
        clb->Exchange(index, index + 1);
}

void TfmVtXLayoutCampi::UpUpdate(QObject*)
{
    Up->setEnabled(clb->ItemIndex() > 0);
}

void TfmVtXLayoutCampi::DownUpdate(QObject*)
{
    const int index = clb->ItemIndex();
    Down->setEnabled(index >= 0 && index < clb->Count() - 1);
}

void TfmVtXLayoutCampi::clbDragOver(QObject*, QObject* source, int, int, TDragState, bool& accept)
{
    // Only drags that start in this list are accepted; anything dragged from another control is
    // refused.
    accept = source == clb;
}

void TfmVtXLayoutCampi::clbDragDrop(QObject*, QObject*, int x, int y)
{
    const int dragged = clb->ItemIndex();
    // A drop below the last item finds no item, so the target becomes the last one. With 5 items,
    // that is index 4.
    int target = clb->ItemAtPos(QPoint(x, y), true);
    if (target < 0)
        target = clb->Count() - 1;
    // The dragged item and the target swap places rather than the dragged item being inserted.
    // Dropping item 0 on item 3 leaves the items in between where they were.
    if (dragged >= 0 && target >= 0 && target != dragged)
        clb->Exchange(dragged, target);
}

bool ShowFieldsLayoutDialog(TDataSet* dataSet, int x, int y, const QString& excludedFields)
{
    // The unique_ptr frees the dialog once ShowModal returns, whatever the answer.
    auto dialog = std::make_unique<TfmVtXLayoutCampi>();
    dialog->SetSourceDataSet(dataSet);
    dialog->SetExcludedFields(excludedFields);
    dialog->move(x, y);
    // FillFields reads the dataset and the exclusions, so both setters have to run before it.
    dialog->FillFields();
    // Cancel, or closing the window, gives false, and then the dataset's fields are left
    // untouched.
    return dialog->ShowModal() == mrOk;
}

}  // namespace corvix
