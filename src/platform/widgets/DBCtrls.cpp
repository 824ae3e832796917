/*
 * Data-aware widgets each own a TFieldDataLink and wire its callbacks: OnDataChange copies the
 * field into the widget, OnUpdateData writes the widget back into the field, and OnEditingChange
 * toggles read-only where it is set. User input follows one order: ask the link to Edit (which can
 * load the field into the widget again), put back what the user had, pass the key or choice on to
 * Qt, then mark the link modified. Leaving a control within the window writes the record through
 * ExitUpdate. GuardedHandler keeps exceptions from escaping Qt handlers. The navigator maps twelve
 * tool buttons to dataset calls and takes its enabled state from a nested link.
 */
#include "DBCtrls.h"

#include "BitmapResources.h"
#include "DBGrids.h"
#include "Dialogs.h"
#include "db/DBClient.h"
#include "db/Fields.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace corvix {

namespace {

// Keys that change text: Backspace, Delete, paste, cut, or what IsTypedText accepts. Callers put
// the record in edit only for these; any other key goes straight to the widget.
bool IsEditKey(const QKeyEvent* event)
{
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        return true;
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut))
        return true;
    return IsTypedText(event);
}

// Focus that goes to another window (a drop-down, a dialog, another program) does not leave the
// control: what was typed stays, unchecked, until the user leaves it within the window.
bool LeavesForAnotherWindow(const QFocusEvent* event)
{
    return event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
}

// Writes the record on leaving; an error keeps the focus (and what was typed) in the control and
// is shown once: the exit of another control while its dialog is up checks nothing.
bool ExitUpdate(QWidget* control, TFieldDataLink& link)
{
    // Shared by every control: while one error is being shown, another ExitUpdate returns false at
    // once, so focus moves caused by the error display do not run UpdateRecord again.
    static bool showing = false;
    if (showing)
        return false;
    try {
        link.UpdateRecord();
        return true;
    } catch (const std::exception& e) {
        // Sets showing for the rest of this block and restores it when the block ends, even if
        // ApplicationHandleException throws.
        QScopedValueRollback<bool> keep(showing, true);
        // The focus goes back to the failing control before the error is shown.
        control->setFocus();
        ApplicationHandleException(e);
        return false;
    }
}

}  // namespace

// Only std::exception and its subclasses are caught; any other thrown type still leaves the
// handler.
void GuardedHandler(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        ApplicationHandleException(e);
    }
}

TDataSet* ControlDataSet(TDataSource* source)
{
    return source ? source->DataSet() : nullptr;
}

// ---- TDBEdit

TDBEdit::TDBEdit(QWidget* parent) : TMaskEdit(parent)
{
    // Each callback below runs on the link's signal; the edit starts read-only and becomes
    // writable only through EditingChange.
    dataLink_.SetControl(this);
    dataLink_.OnDataChange = [this] { DataChange(); };
    dataLink_.OnEditingChange = [this] { EditingChange(); };
    // ValidateEdit runs before the text reaches the field; with no field, nothing is checked or
    // written.
    dataLink_.OnUpdateData = [this] {
        if (TField* field = dataLink_.Field()) {
            ValidateEdit();
            field->SetText(Text());
        }
    };
    // An active change reuses EditingChange, so read-only follows the link's Editing state on both
    // kinds of change.
    dataLink_.OnActiveChange = [this] { EditingChange(); };
    setReadOnly(true);
}

void TDBEdit::DataChange()
{
    TField* field = dataLink_.Field();
    if (!field) {
        SetText({});
        return;
    }
    // The mask follows the field and is set only when it differs, so redisplaying a record does
    // not reset the mask each time.
    if (EditMask() != field->EditMask())
        SetEditMask(field->EditMask());
    if (!IsMasked())
        setMaxLength(field->Size() > 0 && field->DataType() == ftString ? field->Size() : 32767);
    // The raw text while editing or masked, so the mask lines up with the stored value; otherwise
    // the formatted display text.
    SetText(dataLink_.Editing() || IsMasked() ? field->Text() : field->DisplayText());
}

void TDBEdit::EditingChange()
{
    setReadOnly(!dataLink_.Editing());
}

void TDBEdit::keyPressEvent(QKeyEvent* event)
{
    // Escape with unsaved changes reloads the field and selects it all, and the key goes no
    // further; without changes Escape reaches the base class.
    if (event->key() == Qt::Key_Escape && dataLink_.Editing() && dataLink_.Modified()) {
        dataLink_.Reset();
        selectAll();
        return;
    }
    if (IsEditKey(event)) {
        // Entering edit state shows the field again: the cursor and selection stay where they were.
        const int cursor = cursorPosition(), selStart = selectionStart(), selLength = selectionLength();
        bool editing = false;
        // If Edit throws, the error is shown, editing stays false, and the key is dropped.
        GuardedHandler([&] { editing = dataLink_.Edit(); });
        if (!editing)
            return;
        // selectionStart is -1 when nothing is selected; only then is the bare cursor position
        // restored.
        if (selStart >= 0)
            setSelection(selStart, selLength);
        else
            setCursorPosition(cursor);
        const QString before = text();
        TMaskEdit::keyPressEvent(event);
        // Only a key that really changed the text marks the link; Backspace at position 0 with no
        // selection leaves the text unchanged and the record unmodified.
        if (text() != before)
            dataLink_.SetModified();
        return;
    }
    TMaskEdit::keyPressEvent(event);
}

void TDBEdit::focusOutEvent(QFocusEvent* event)
{
    TMaskEdit::focusOutEvent(event);
    // Unsaved text survives a move to another window, and a failed write keeps it in place; in
    // both cases DataChange is skipped so the typed text is not overwritten.
    if (dataLink_.Editing() && dataLink_.Modified() && (LeavesForAnotherWindow(event) || !ExitUpdate(this, dataLink_)))
        return;
    // After a write, or with nothing to write, the field is shown again as display text once
    // editing has ended.
    DataChange();
}

// ---- TDBText

TDBText::TDBText(QWidget* parent) : QLabel(parent)
{
    dataLink_.SetControl(this);
    // Display text only; the label never writes back, so no update callback is set.
    dataLink_.OnDataChange = [this] { setText(dataLink_.Field() ? dataLink_.Field()->DisplayText() : QString()); };
}

// ---- TDBCheckBox

TDBCheckBox::TDBCheckBox(QWidget* parent) : QCheckBox(parent)
{
    dataLink_.SetControl(this);
    dataLink_.OnDataChange = [this] { DataChange(); };
    // A Boolean field takes the state directly; any other field gets the text ValueChecked or
    // ValueUnchecked, "True" or "False" by default.
    dataLink_.OnUpdateData = [this] {
        TField* field = dataLink_.Field();
        if (!field)
            return;
        if (field->DataType() == ftBoolean)
            field->SetAsBoolean(isChecked());
        else
            field->SetText(isChecked() ? ValueChecked : ValueUnchecked);
    };
}

void TDBCheckBox::DataChange()
{
    TField* field = dataLink_.Field();
    if (!field || field->IsNull()) {
        // No field, or a null value: partially checked when the box is tristate, otherwise
        // unchecked.
        setCheckState(isTristate() ? Qt::PartiallyChecked : Qt::Unchecked);
        return;
    }
    const bool checked = field->DataType() == ftBoolean ? field->AsBoolean()
                                                        : field->Text().compare(ValueChecked, Qt::CaseInsensitive) == 0;
    setChecked(checked);
}

void TDBCheckBox::nextCheckState()
{
    GuardedHandler([this] {
        // When Edit fails, the state is not advanced, so the click leaves the box as it was.
        if (!dataLink_.Edit())
            return;
        QCheckBox::nextCheckState();
        dataLink_.SetModified();
        // Toggled runs after the link is marked modified, as its declaration states.
        Toggled();
    });
}

void TDBCheckBox::focusOutEvent(QFocusEvent* event)
{
    QCheckBox::focusOutEvent(event);
    if (!LeavesForAnotherWindow(event) && dataLink_.Editing() && dataLink_.Modified())
        ExitUpdate(this, dataLink_);
}

// ---- TDBComboBox

TDBComboBox::TDBComboBox(QWidget* parent) : QComboBox(parent)
{
    dataLink_.SetControl(this);
    dataLink_.OnDataChange = [this] { DataChange(); };
    dataLink_.OnUpdateData = [this] { UpdateData(); };
    // Set here so the box is editable from the start and its line edit is connected.
    SetStyle(csDropDown);
    // activated fires for a user choice; Edit may load the field again and move the current index,
    // so the chosen item is reapplied. If Edit fails, DataChange puts back the field's value.
    connect(this, &QComboBox::activated, this, [this](int chosen) {
        GuardedHandler([this, chosen] {
            // Entering edit state shows the field again; the chosen item is put back.
            if (dataLink_.Edit()) {
                setCurrentIndex(chosen);
                dataLink_.SetModified();
            } else {
                DataChange();
            }
        });
    });
}

void TDBComboBox::SetStyle(TComboBoxStyle value)
{
    style_ = value;
    // csDropDownList and the styles after it in the enum are list styles, with no line edit.
    setEditable(!IsListStyle());
    if (lineEdit())
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
            GuardedHandler([this] {
                if (dataLink_.Edit())
                    dataLink_.SetModified();
            });
        });
}

void TDBComboBox::AddItem(const QString& text)
{
    InsertItem(count(), text);
}

void TDBComboBox::InsertItem(int index, const QString& text)
{
    // At maxCount, insertItem would not add the line, so an exception is raised instead.
    if (count() >= maxCount())
        throw EOutOfResources(QStringLiteral("Unable to insert a line"));
    insertItem(index, text);
}

int TDBComboBox::IndexOfItem(const QString& text) const
{
    // An exact, case-sensitive match wins; otherwise MatchFixedString without a case flag matches
    // ignoring case, so "abc" finds "ABC".
    const int exact = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    return exact >= 0 ? exact : findText(text, Qt::MatchFixedString);
}

void TDBComboBox::DataChange()
{
    // While the popup is open (except in the simple style), a field change does not replace the
    // item the user is looking at.
    if (droppedDown_ && style_ != csSimple)
        return;
    TField* field = dataLink_.Field();
    const QString text = field ? field->Text() : QString();
    if (IsListStyle())
        setCurrentIndex(text.isEmpty() ? -1 : IndexOfItem(text));
    else
        setEditText(text);
}

void TDBComboBox::UpdateData()
{
    // lineEdit is read only for non-list styles, where setEditable created it.
    if (TField* field = dataLink_.Field())
        field->SetText(IsListStyle() ? currentText() : lineEdit()->text());
}

void TDBComboBox::BaseExit()
{
    if (dataLink_.Editing() && dataLink_.Modified())
        ExitUpdate(this, dataLink_);
}

void TDBComboBox::DoExit()
{
    // DoExit is the overridable exit step; BaseExit holds the default write, so an override can
    // still call it.
    BaseExit();
}

void TDBComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    if (!LeavesForAnotherWindow(event))
        GuardedHandler([this] { DoExit(); });
}

void TDBComboBox::keyPressEvent(QKeyEvent* event)
{
    // Escape resets whenever the link is modified and goes no further.
    if (event->key() == Qt::Key_Escape && dataLink_.Modified()) {
        dataLink_.Reset();
        return;
    }
    // Up and Down change the chosen item, so they are treated as edits too.
    const bool moves = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    if (moves || IsEditKey(event)) {
        // What was typed is saved before Edit, which may load the field into the line edit, and is
        // put back afterwards.
        const QString typed = lineEdit() ? lineEdit()->text() : QString();
        bool editing = false;
        GuardedHandler([&] { editing = dataLink_.Edit(); });
        // When Edit fails, arrow keys and keys in list styles are dropped; typing in an editable
        // style still reaches the box but does not mark the link.
        if (!editing && (moves || IsListStyle()))
            return;
        if (editing && lineEdit())
            lineEdit()->setText(typed);
        const int before = currentIndex();
        QComboBox::keyPressEvent(event);
        // A list style counts as modified only if the index moved; an editable box counts any
        // passed key.
        if (editing && (currentIndex() != before || !IsListStyle()))
            dataLink_.SetModified();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TDBComboBox::showPopup()
{
    // Set before the popup opens, and cleared after it closes, so DataChange skips updates during
    // the whole drop-down.
    droppedDown_ = true;
    QComboBox::showPopup();
}

void TDBComboBox::hidePopup()
{
    QComboBox::hidePopup();
    droppedDown_ = false;
}

// ---- TDBRadioGroup

TDBRadioGroup::TDBRadioGroup(QWidget* parent) : TRadioGroup(parent)
{
    dataLink_.SetControl(this);
    dataLink_.OnDataChange = [this] { DataChange(); };
    dataLink_.OnUpdateData = [this] {
        if (TField* field = dataLink_.Field())
            field->SetText(Value());
    };
}

QString TDBRadioGroup::Value() const
{
    const int index = ItemIndex();
    if (index < 0)
        return {};
    // The Values entry at the index if there is one, else the item text: with items A, B, C and
    // Values {"1","2"}, index 2 gives "C".
    return index < Values.size() ? Values.at(index) : Items().value(index);
}

void TDBRadioGroup::DataChange()
{
    const QString text = dataLink_.Field() ? dataLink_.Field()->Text() : QString();
    int found = -1;
    // The first match wins; with no match, or no field and no empty item, the index becomes -1.
    for (int i = 0; i < Items().size() && found < 0; ++i)
        if ((i < Values.size() ? Values.at(i) : Items().at(i)) == text)
            found = i;
    SetItemIndex(found);
}

void TDBRadioGroup::Click()
{
    // Captured before Edit, which may run DataChange and move the index back to the field's value.
    const int chosen = ItemIndex();
    GuardedHandler([this, chosen] {
        if (!dataLink_.Edit()) {
            DataChange();
            return;
        }
        SetItemIndex(chosen);
        dataLink_.SetModified();
    });
    // The base Click runs whether the edit started or not.
    TRadioGroup::Click();
}

// ---- TDBMemo

TDBMemo::TDBMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    dataLink_.SetControl(this);
    dataLink_.OnDataChange = [this] {
        loading_ = true;
        setPlainText(dataLink_.Field() ? dataLink_.Field()->AsString() : QString());
        loading_ = false;
    };
    dataLink_.OnEditingChange = [this] { setReadOnly(!dataLink_.Editing()); };
    dataLink_.OnUpdateData = [this] {
        if (TField* field = dataLink_.Field())
            field->SetAsString(toPlainText());
    };
    setReadOnly(true);
}

void TDBMemo::keyPressEvent(QKeyEvent* event)
{
    // Esc shows the field's stored text again; the record stays in edit.
    if (event->key() == Qt::Key_Escape && dataLink_.Editing() && dataLink_.Modified()) {
        dataLink_.Reset();
        return;
    }
    // Return and Enter add text to a memo, so they also put the record in edit.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || IsEditKey(event)) {
        // Entering edit state loads the field again: the cursor and selection stay where they were.
        const QTextCursor cursor = textCursor();
        const int anchor = cursor.anchor(), position = cursor.position();
        bool editing = false;
        GuardedHandler([&] { editing = dataLink_.Edit(); });
        if (!editing)
            return;
        // The selection is rebuilt anchor first, then position with KeepAnchor, so its direction
        // is kept.
        QTextCursor restored = textCursor();
        restored.setPosition(anchor);
        restored.setPosition(position, QTextCursor::KeepAnchor);
        setTextCursor(restored);
        QPlainTextEdit::keyPressEvent(event);
        // Unlike TDBEdit, any such key marks the link without comparing the text.
        dataLink_.SetModified();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TDBMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (!LeavesForAnotherWindow(event) && dataLink_.Editing() && dataLink_.Modified())
        ExitUpdate(this, dataLink_);
}

// ---- TDBImage

TDBImage::TDBImage(QWidget* parent) : QLabel(parent)
{
    dataLink_.SetControl(this);
    dataLink_.OnDataChange = [this] { DataChange(); };
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
}

void TDBImage::DataChange()
{
    // Cleared first, so a missing or null field, or bytes that fail to load, leave the label
    // empty.
    picture_ = QImage();
    if (TField* field = dataLink_.Field(); field && !field->IsNull()) {
        const QByteArray bytes = field->AsBytes();
        // A graphic field may keep an 8-byte header before the picture.
        if (!picture_.loadFromData(bytes) && bytes.size() > 8)
            picture_.loadFromData(bytes.mid(8));
    }
    setPixmap(QPixmap::fromImage(picture_));
}

// ---- TDBLookupComboBox

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent) : QComboBox(parent)
{
    // The list is read when its dataset opens, mostly after the first show: the box keeps as wide
    // as its longest item whenever the list is read again.
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    dataLink_.SetControl(this);
    dataLink_.OnDataChange = [this] { DataChange(); };
    // keys_ pairs with the items by index; with nothing chosen, QList::value(-1) gives an empty
    // QVariant.
    dataLink_.OnUpdateData = [this] {
        if (TField* field = dataLink_.Field())
            field->SetAsVariant(keys_.value(currentIndex()));
    };
    connect(this, &QComboBox::activated, this, [this](int chosen) {
        GuardedHandler([this, chosen] {
            if (!dataLink_.Edit()) {
                DataChange();
                return;
            }
            setCurrentIndex(chosen);
            dataLink_.SetModified();
            // The chosen key is written to the record at once, not on leaving the control.
            dataLink_.UpdateRecord();
        });
    });
}

void TDBLookupComboBox::SetListSource(TDataSource* source, const QString& keyField, const QString& listField)
{
    listSource_ = source;
    keyField_ = keyField;
    listField_ = listField;
    LoadList();
}

void TDBLookupComboBox::LoadList()
{
    // Items and keys_ are cleared together so index i of each stays the same record.
    clear();
    keys_.clear();
    TDataSet* list = ControlDataSet(listSource_);
    if (!list || !list->Active())
        return;
    // The list cursor and its controls are restored by the scope guard even if FieldByName throws
    // during the loop.
    const TBookmark at = list->GetBookmark();
    list->DisableControls();
    auto restore = qScopeGuard([&] {
        list->GotoBookmark(at);
        list->EnableControls();
    });
    for (list->First(); !list->Eof(); list->Next()) {
        keys_ << list->FieldByName(keyField_)->AsVariant();
        addItem(list->FieldByName(listField_)->DisplayText());
    }
    // Reselects the item for the field's current value in the new list.
    DataChange();
}

QSize TDBLookupComboBox::minimumSizeHint() const
{
    // The full hint is the style's box around the longest item; the same box around the longest
    // text allowed is the most asked for.
    const QSize hint = QComboBox::sizeHint();
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // For example, 40 characters at an average width of 7 pixels ask for 280 pixels of content,
    // before the style adds the box around it.
    const QSize allowed(MaxMinimumItemChars * fontMetrics().averageCharWidth(), hint.height());
    const int capped = style()->sizeFromContents(QStyle::CT_ComboBox, &option, allowed, this).width();
    // The narrower of the full hint and the capped width, at the full height.
    return QSize(qMin(hint.width(), capped), hint.height());
}

void TDBLookupComboBox::DataChange()
{
    TField* field = dataLink_.Field();
    // indexOf gives -1 for a key not in the list, which clears the selection.
    setCurrentIndex(field && !field->IsNull() ? int(keys_.indexOf(field->AsVariant())) : -1);
}

// ---- TDBNavigator

namespace {

// The record just inserted or put in edit is typed into at once: the control of its first field
// shown takes the focus.
void FocusFirstField(TDataSet* dataSet)
{
    for (TField* field : dataSet->Fields())
        if (field->Visible()) {
            field->FocusControl();
            return;
        }
}

}  // namespace

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Buttons are made in enum order, so buttons_ and ButtonName are indexed by TNavigateBtn.
    for (int i = 0; i < 12; ++i) {
        const auto button = TNavigateBtn(i);
        auto* b = new QToolButton(this);
        b->setObjectName(ButtonName(button));
        b->setIcon(QIcon(BitmapResource("dbn_" + ButtonName(button))));
        b->setToolTip(ButtonName(button));
        b->setAutoRaise(false);
        row->addWidget(b);
        buttons_[i] = b;
        // The button is captured by value; an error in its action goes to the exception display.
        connect(b, &QToolButton::clicked, this, [this, button] { GuardedHandler([&] { BtnClick(button); }); });
    }
    // With no data source every flag in UpdateButtons is false, so all buttons start disabled.
    UpdateButtons();
}

TDBNavigator::~TDBNavigator() = default;

void TDBNavigator::FocusChosenField(TDataSet* dataSet) const
{
    // The column the user chose in a grid of the same rows keeps the typing.
    for (const TDBGrid* grid : window()->findChildren<TDBGrid*>())
        if (grid->DataSource() == dataLink_.DataSource() && grid->isVisible())
            if (TField* field = grid->SelectedField()) {
                field->FocusControl();
                return;
            }
    FocusFirstField(dataSet);
}

void TDBNavigator::SetDataSource(TDataSource* value)
{
    dataLink_.SetDataSource(value);
    UpdateButtons();
}

QString TDBNavigator::ButtonName(TNavigateBtn button)
{
    // Indexed by the enum value, in the order the enum declares.
    static const char* const names[12] = {"FIRST", "PRIOR", "NEXT",   "LAST",    "INSERT",        "DELETE",
                                          "EDIT",  "POST",  "CANCEL", "REFRESH", "APPLY UPDATES", "CANCEL UPDATES"};
    return QLatin1String(names[button]);
}

void TDBNavigator::BtnClick(TNavigateBtn button)
{
    TDataSet* dataSet = dataLink_.DataSet();
    // An inactive or missing dataset skips BeforeAction and the action, but OnClick still runs.
    if (dataSet && dataLink_.DataSource()->State() != dsInactive) {
        if (BeforeAction)
            BeforeAction(this, button);
        switch (button) {
        case nbFirst: dataSet->First(); break;
        case nbPrior: dataSet->Prior(); break;
        case nbNext: dataSet->Next(); break;
        case nbLast: dataSet->Last(); break;
        case nbInsert:
            dataSet->Insert();
            FocusFirstField(dataSet);
            break;
        case nbEdit:
            dataSet->Edit();
            FocusChosenField(dataSet);
            break;
        case nbCancel: dataSet->Cancel(); break;
        case nbPost: dataSet->Post(); break;
        case nbRefresh: dataSet->Refresh(); break;
        case nbDelete:
            // With no ConfirmDelete set, the record is deleted without asking.
            if (!ConfirmDelete || ConfirmDelete())
                dataSet->Delete();
            break;
        case nbApplyUpdates:
            // Apply and cancel updates act only on a TClientDataSet; for other datasets these
            // buttons do nothing.
            if (auto* cds = dynamic_cast<TClientDataSet*>(dataSet))
                cds->ApplyUpdates(-1);
            break;
        case nbCancelUpdates:
            if (auto* cds = dynamic_cast<TClientDataSet*>(dataSet))
                cds->CancelUpdates();
            break;
        }
    }
    // Runs after the action, or after the skipped action, for every click.
    if (OnClick)
        OnClick(this, button);
}

void TDBNavigator::UpdateButtons()
{
    TDataSet* dataSet = dataLink_.DataSet();
    const bool active = dataSet && dataLink_.Active();
    const bool editing = active && dataLink_.Editing();
    const bool canModify = active && dataSet->CanModify();
    const bool upEnabled = active && !dataSet->Bof();
    const bool downEnabled = active && !dataSet->Eof();
    buttons_[nbFirst]->setEnabled(upEnabled);
    buttons_[nbPrior]->setEnabled(upEnabled);
    buttons_[nbNext]->setEnabled(downEnabled);
    buttons_[nbLast]->setEnabled(downEnabled);
    buttons_[nbInsert]->setEnabled(canModify);
    // canModify is false whenever dataSet is null, so the && stops before Bof or Eof is read.
    buttons_[nbDelete]->setEnabled(canModify && !(dataSet->Bof() && dataSet->Eof()));
    buttons_[nbEdit]->setEnabled(canModify && !editing);
    buttons_[nbPost]->setEnabled(canModify && editing);
    buttons_[nbCancel]->setEnabled(canModify && editing);
    buttons_[nbRefresh]->setEnabled(active);
    // The cached-update buttons are enabled only for an open TClientDataSet.
    const bool cached = active && dynamic_cast<TClientDataSet*>(dataSet);
    buttons_[nbApplyUpdates]->setEnabled(cached);
    buttons_[nbCancelUpdates]->setEnabled(cached);
}

}  // namespace corvix
