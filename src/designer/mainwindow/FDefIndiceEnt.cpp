/*
 * Builds the dialog that picks an index's fields from two lists. Each TFieldListBox drags only its
 * own object name under a private mime type. A drop asks the dialog through AcceptsDrop, then
 * hands the drop point to Dropped, and the dialog moves whatever is selected in the source list,
 * so the items themselves never travel in the drag. Pressing one list clears the other's
 * selection, which keeps the selection that drops and buttons act on in one list. ShowDefIndice
 * sets the dialog's fields before ShowModal, because showEvent builds the lists from them, and
 * reads the used list back only when OK set ResultMode to 1.
 */
#include "FDefIndiceEnt.h"

#include "ActionList.h"
#include "DictionaryObjects.h"
#include "FDesignerMessages.h"
#include "Formats.h"
#include "MDictionary.h"
#include "VtAction.h"
#include "WindowKeys.h"

#include <QDragEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace corvix {

// ---- TFieldListBox ------------------------------------------------------------------------------

TFieldListBox::TFieldListBox(QWidget* parent, const QString& name) : TVtXListBox(parent)
{
    setObjectName(name);
    // Extended selection lets several fields move in one button press, drag or reorder.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
}

QString TFieldListBox::MimeType()
{
    return QStringLiteral("application/x-corvix-field-list");
}

void TFieldListBox::mousePressEvent(QMouseEvent* event)
{
    // Emitted before the base class handles the press, so the dialog clears the other list's
    // selection while the pressed list keeps its own.
    emit Pressed();
    TVtXListBox::mousePressEvent(event);
}

QStringList TFieldListBox::mimeTypes() const
{
    return {MimeType()};
}

QMimeData* TFieldListBox::mimeData(const QList<QListWidgetItem*>& items) const
{
    auto* data = new QMimeData;
    // The dragged items are ignored: the data only names the source list, and the dialog reads
    // that list's current selection.
    data->setData(MimeType(), objectName().toUtf8());
    return data;
}

bool TFieldListBox::Accepts(const QMimeData* data) const
{
    // A drop is refused when there is no data, the format differs or no AcceptsDrop is set;
    // otherwise the callback decides by the source list's name.
    return data && data->hasFormat(MimeType()) && AcceptsDrop && AcceptsDrop(QString::fromUtf8(data->data(MimeType())));
}

void TFieldListBox::dragEnterEvent(QDragEnterEvent* event)
{
    if (Accepts(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFieldListBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (Accepts(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TFieldListBox::dropEvent(QDropEvent* event)
{
    if (!Accepts(event->mimeData())) {
        event->ignore();
        return;
    }
    // The lists move the items themselves: the drag's source removes nothing.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const QString source = QString::fromUtf8(event->mimeData()->data(MimeType()));
    if (Dropped)
        Dropped(source, event->position().toPoint());
}

// ---- TfmDefIndice -------------------------------------------------------------------------------

namespace {

// A click triggers the action, and each change of the action's text, hint or enabled state is
// copied to the button, which is how OnUpdate results reach the buttons.
QPushButton* ActionButton(QWidget* parent, const char* name, TContainedAction* action)
{
    auto* button = new QPushButton(action->text(), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(action->toolTip());
    // Not auto-default, so Enter stays with bbOK, the one default button.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::changed, button, [button, action] {
        button->setText(action->text());
        button->setToolTip(action->toolTip());
        button->setEnabled(action->isEnabled());
    });
    return button;
}

template <class T = TContainedAction>
T* MakeAction(TActionList* list, const char* name, const char* caption, const char* hint)
{
    auto* action = new T(list, QString::fromLatin1(name));
    action->setText(QString::fromUtf8(caption));
    action->setToolTip(QString::fromUtf8(hint));
    return action;
}

}  // namespace

TfmDefIndice::TfmDefIndice(QWidget* owner) : TfmTrxBase(owner, QStringLiteral("fmDefIndice"))
{
    setWindowTitle(QStringLiteral("Definizione campi dell'indice"));
    lbCampidis = new TFieldListBox(this, QStringLiteral("lbCampidis"));
    lbCampiUtil = new TFieldListBox(this, QStringLiteral("lbCampiUtil"));
    alDefIndice = new TActionList(this, QStringLiteral("alDefIndice"));
    AddField = MakeAction(alDefIndice, "AddField", "Aggiungi", "Aggiunge il campo all'indice");
    RemoveField = MakeAction(alDefIndice, "RemoveField", "Rimuovi", "Rimuove il campo dall'indice");
    VtModalResultOK = MakeAction<TVtModalResultOK>(alDefIndice, "VtModalResultOK", "OK", "Conferma e esci");
    VtModalResultCancel =
        MakeAction<TVtModalResultCancel>(alDefIndice, "VtModalResultCancel", "Annulla", "Abbandona e esci");

    lbCampidis->SetBoundCaption(QStringLiteral("Campi disponibili: "));
    lbCampiUtil->SetBoundCaption(QStringLiteral("Campi utilizzati:"));
    auto* grid = new QGridLayout(this);
    // The lists' captions stand in the row above them.
    grid->setRowMinimumHeight(0, lbCampidis->BoundLabel()->sizeHint().height());
    grid->addWidget(lbCampidis, 1, 0);
    auto* middle = new QVBoxLayout;
    bbAdd = ActionButton(this, "bbAdd", AddField);
    bbRemove = ActionButton(this, "bbRemove", RemoveField);
    middle->addStretch();
    middle->addWidget(bbAdd);
    middle->addWidget(bbRemove);
    middle->addStretch();
    grid->addLayout(middle, 1, 1);
    grid->addWidget(lbCampiUtil, 1, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bbOK = ActionButton(this, "bbOK", VtModalResultOK);
    bbOK->setDefault(true);
    bbCancel = ActionButton(this, "bbCancel", VtModalResultCancel);
    bottom->addWidget(bbOK);
    bottom->addWidget(bbCancel);
    grid->addLayout(bottom, 2, 0, 1, 3);

    // Buttons, double clicks and drops between the lists all end in MoveSelected, so they move the
    // same selected items.
    AddField->OnExecute = [this](QAction*) { MoveSelected(lbCampidis, lbCampiUtil); };
    RemoveField->OnExecute = [this](QAction*) { MoveSelected(lbCampiUtil, lbCampidis); };
    AddField->OnUpdate = [this](QAction* a) {
        a->setEnabled(lbCampidis->count() > 0 && !lbCampidis->selectedItems().isEmpty());
    };
    RemoveField->OnUpdate = [this](QAction* a) {
        a->setEnabled(lbCampiUtil->count() > 0 && !lbCampiUtil->selectedItems().isEmpty());
    };
    // ResultMode records which button closed the dialog; ShowDefIndice accepts only 1, so closing
    // any other way counts as a cancel.
    VtModalResultOK->OnExecute = [this](QAction*) {
        ResultMode = 1;
        SetModalResult(mrOk);
    };
    VtModalResultCancel->OnExecute = [this](QAction*) {
        ResultMode = 2;
        SetModalResult(mrCancel);
    };
    connect(lbCampidis, &QListWidget::itemDoubleClicked, this, [this] { AddField->Execute(); });
    connect(lbCampiUtil, &QListWidget::itemDoubleClicked, this, [this] { RemoveField->Execute(); });
    connect(lbCampidis, &TFieldListBox::Pressed, lbCampiUtil, &QListWidget::clearSelection);
    connect(lbCampiUtil, &TFieldListBox::Pressed, lbCampidis, &QListWidget::clearSelection);
    // The available list takes items only from the used list; the used list also takes its own
    // items, which reorders them (see Drop).
    lbCampidis->AcceptsDrop = [this](const QString& source) { return source == lbCampiUtil->objectName(); };
    lbCampiUtil->AcceptsDrop = [this](const QString& source) {
        return source == lbCampidis->objectName() || source == lbCampiUtil->objectName();
    };
    lbCampidis->Dropped = [this](const QString& source, QPoint at) { Drop(lbCampidis, source, at); };
    lbCampiUtil->Dropped = [this](const QString& source, QPoint at) { Drop(lbCampiUtil, source, at); };
    CloseOnEscape(this);
    resize(480, 360);
    EndCreate();
}

void TfmDefIndice::showEvent(QShowEvent* event)
{
    // The lists are rebuilt at each showing, and the actions are updated afterwards so the
    // buttons' enabled state matches the new lists.
    FillLists();
    alDefIndice->UpdateActions();
    TfmTrxBase::showEvent(event);
}

void TfmDefIndice::FillLists()
{
    setWindowTitle(FDesignerMessages::MsgCaptionTabella()(NomeTabella));
    lbCampidis->clear();
    // The used list comes from the given text even when the table cannot be found; in that case
    // the available list stays empty.
    lbCampiUtil->SetTextDelimited(CampiSelezionati);
    if (!DictConnector || NomeClasse.isEmpty())
        return;
    const TPermaHolder<TDictTable> table = dictionary::RetrieveStored<TDictTable>(DictConnector, NomeClasse);
    if (!table)
        return;
    QSet<QString> used;
    for (int i = 0; i < lbCampiUtil->count(); ++i)
        used.insert(lbCampiUtil->item(i)->text());
    // Available fields keep the table's field order, minus those already used, compared by exact
    // physical name.
    for (int i = 0; i < table->DictFieldCount(); ++i) {
        const QString name = table->GetDictFields(i)->GetFldPhName();
        if (!used.contains(name))
            lbCampidis->addItem(name);
    }
}

void TfmDefIndice::MoveSelected(TFieldListBox* from, TFieldListBox* to)
{
    // i is not advanced after a take, because the next item shifts into place i. Example:
    // A(selected), B, C(selected): A is taken at 0, B is skipped, C is taken at 1, and the other
    // list gains A then C at its end.
    for (int i = 0; i < from->count();) {
        if (from->item(i)->isSelected()) {
            // A taken item is ours to free; the other list gets a fresh, unselected one.
            const std::unique_ptr<QListWidgetItem> taken(from->takeItem(i));
            to->addItem(taken->text());
        } else {
            ++i;
        }
    }
}

void TfmDefIndice::ReorderSelected(int targetIndex)
{
    // Each pass takes the first selected item and reinserts it unselected at the target, clamped
    // to the shortened list, so the loop ends once none is selected. Example: A, B(sel), C(sel), D
    // with target 3 gives A, C, D, B, then A, D, B, C.
    for (;;) {
        int selected = -1;
        for (int i = 0; i < lbCampiUtil->count() && selected < 0; ++i)
            if (lbCampiUtil->item(i)->isSelected())
                selected = i;
        if (selected < 0)
            return;
        QListWidgetItem* item = lbCampiUtil->takeItem(selected);
        item->setSelected(false);
        lbCampiUtil->insertItem(std::min(targetIndex, int(lbCampiUtil->count())), item);
        item->setSelected(false);
    }
}

void TfmDefIndice::Drop(TFieldListBox* target, const QString& source, QPoint at)
{
    if (target == lbCampiUtil && source == lbCampiUtil->objectName()) {
        const QModelIndex under = lbCampiUtil->indexAt(at);
        // A drop below the last item targets the last row, or row 0 when the list is empty.
        ReorderSelected(under.isValid() ? under.row() : std::max(0, int(lbCampiUtil->count()) - 1));
    } else if (target == lbCampiUtil) {
        // Any other drop on the used list comes from the available list, whose selection moves
        // over; a drop on the available list can only come from the used list.
        MoveSelected(lbCampidis, lbCampiUtil);
    } else {
        MoveSelected(lbCampiUtil, lbCampidis);
    }
    // Counts and selections changed without a press or button, so the buttons' state is recomputed
    // here.
    alDefIndice->UpdateActions();
}

bool ShowDefIndice(TPermaConnector* connector, const QString& tableName, const QString& className, QString& fields,
                   const QString& selected)
{
    TfmDefIndice dialog;
    dialog.NomeTabella = tableName;
    dialog.NomeClasse = className;
    // Without a class name, the table is looked up by its physical name and its Id is used as the
    // class; if that fails too, the available list stays empty.
    if (className.isEmpty() && connector) {
        const TPermaHolder<TDictTable> table(TDictTable::RetrieveByPhName(connector, tableName));
        if (table)
            dialog.NomeClasse = table->Id();
    }
    dialog.CampiSelezionati = selected;
    dialog.DictConnector = connector;
    dialog.ShowModal();
    // Both Annulla (2) and any other way of closing (0) answer false and leave fields untouched.
    if (dialog.ResultMode != 1)
        return false;
    fields = dialog.lbCampiUtil->TextDelimited();
    return true;
}

}  // namespace corvix
