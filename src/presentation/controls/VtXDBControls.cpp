/*
 * Implements the data-aware controls declared with it: free helpers for colour, tab stop and
 * character case, and per control the overrides that map display texts to stored values, write the
 * record at once, change the case of typed keys, swallow Delete while browsing and append from the
 * navigator. The combo box keeps Items and Values parallel by index, and every read and write of
 * its field goes through ValueToDisplay and DisplayToValue. The immediate-update check box and
 * radio group put their state back when UpdateRecord throws, then rethrow the same exception.
 * SetControlsDataSource and RegisterVtXDBControls work on widget trees and class names rather than
 * on one control.
 */
#include "VtXDBControls.h"

#include "BitmapResources.h"
#include "Colors.h"
#include "VtFormTranslator.h"
#include "db/Fields.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>

namespace corvix {

void SetControlColor(QWidget* control, TColor value)
{
    // Both roles take the colour, so the entry area (Base) and the background (Window) match
    // whatever kind of widget the control is.
    QPalette palette = control->palette();
    const QColor color = ColorToQColor(value, &palette);
    palette.setColor(QPalette::Base, color);
    palette.setColor(QPalette::Window, color);
    control->setPalette(palette);
}

void SetControlTabStop(QWidget* control, bool value)
{
    // A control that takes no focus at all stays so; adding TabFocus to NoFocus would make it
    // reachable by Tab.
    const Qt::FocusPolicy policy = control->focusPolicy();
    if (policy == Qt::NoFocus)
        return;
    // Only the TabFocus bit changes, so the ClickFocus bit stays and a click still focuses the
    // control.
    control->setFocusPolicy(value ? Qt::FocusPolicy(policy | Qt::TabFocus) : Qt::FocusPolicy(policy & ~Qt::TabFocus));
}

QString CasedText(const QString& text, TEditCharCase charCase)
{
    switch (charCase) {
    case ecUpperCase: return text.toUpper();
    case ecLowerCase: return text.toLower();
    case ecNormal: break;
    }
    return text;
}

// ---- TVtXDBEdit

TVtXDBEdit::TVtXDBEdit(QWidget* parent) : TVtXBoundControl<TDBEdit>(parent) {}

bool TVtXDBEdit::DeleteRefused(const QKeyEvent* event) const
{
    TDataSource* source = DataSource();
    // Delete is refused only with a source that is in dsBrowse and has AutoEdit off; while
    // editing, with AutoEdit on, or with no source the key goes on. No other key is ever refused.
    return event->key() == Qt::Key_Delete && source && source->State() == dsBrowse && !source->AutoEdit();
}

void TVtXDBEdit::keyPressEvent(QKeyEvent* event)
{
    // A refused Delete is swallowed before the base edit sees it.
    if (DeleteRefused(event))
        return;
    // With ecNormal, or for keys with no text such as arrows and function keys, the event goes on
    // unchanged.
    if (CharCase == ecNormal || event->text().isEmpty()) {
        TVtXBoundControl<TDBEdit>::keyPressEvent(event);
        return;
    }
    // A QKeyEvent's text cannot be changed, so a copy with the cased text and the same key,
    // modifiers, repeat flag and count goes to the base instead.
    QKeyEvent cased(event->type(), event->key(), event->modifiers(), CasedText(event->text(), CharCase),
                    event->isAutoRepeat(), ushort(event->count()));
    TVtXBoundControl<TDBEdit>::keyPressEvent(&cased);
}

// ---- TVtXDBCheckBox

TVtXDBCheckBox::TVtXDBCheckBox(QWidget* parent) : TDBCheckBox(parent) {}

void TVtXDBCheckBox::SetAutoSize(bool value)
{
    autoSize_ = value;
    // Turning AutoSize on resizes once to sizeHint; turning it off keeps the current size.
    if (value)
        resize(sizeHint());
}

void TVtXDBCheckBox::SetBoxColor(TColor value)
{
    boxColor_ = value;
    update();
}

QSize TVtXDBCheckBox::sizeHint() const
{
    return VtXCheckBoxSize(this);
}

void TVtXDBCheckBox::Toggled()
{
    // With ImmediateUpdate off, toggling changes only the control.
    if (!ImmediateUpdate)
        return;
    try {
        dataLink_.UpdateRecord();
    } catch (...) {
        // When writing the record fails, Reset shows the field's value in the box again, then the
        // same exception goes on to the caller.
        dataLink_.Reset();
        throw;
    }
}

void TVtXDBCheckBox::paintEvent(QPaintEvent*)
{
    // The paint plan is kept so LastPaint can tell what was drawn last.
    lastPaint_ = PaintVtXCheckBox(this, boxColor_, false);
}

// ---- TVtComboBoxStrings

void TVtComboBoxStrings::Add(const QString& text)
{
    combo_->AddItem(text);
}

void TVtComboBoxStrings::Insert(int index, const QString& text)
{
    combo_->InsertItem(index, text);
}

int TVtComboBoxStrings::IndexOf(const QString& text) const
{
    return combo_->IndexOfItem(text);
}

int TVtComboBoxStrings::Count() const
{
    return combo_->count();
}

QString TVtComboBoxStrings::operator[](int index) const
{
    return combo_->itemText(index);
}

void TVtComboBoxStrings::Clear()
{
    combo_->clear();
}

void TVtComboBoxStrings::SetTexts(const QStringList& texts)
{
    Clear();
    for (const QString& text : texts)
        Add(text);
}

// ---- TVtXDBComboBox

TVtXDBComboBox::TVtXDBComboBox(QWidget* parent) : TVtXBoundControl<TDBComboBox>(parent) {}

QStringList TVtXDBComboBox::ItemTexts() const
{
    // Display texts in item order, index-aligned with values_.
    QStringList texts;
    texts.reserve(count());
    for (int i = 0; i < count(); ++i)
        texts << itemText(i);
    return texts;
}

int TVtXDBComboBox::IndexOfText(const QStringList& list, const QString& text)
{
    // An exact match wins over one ignoring case: for {"abc", "ABC"}, "ABC" gives 1 and "Abc"
    // gives 0.
    const int exact = int(list.indexOf(text));
    if (exact >= 0)
        return exact;
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TVtXDBComboBox::ValueToDisplay(const QString& value) const
{
    const int index = IndexOfText(values_, value);
    // A value found in Values shows the item at the same index; one not found, or whose index has
    // no item, shows as itself. With Values {"M","F"} and items {"Male","Female"}, "f" finds index
    // 1 ignoring case and shows "Female".
    return index >= 0 && index < count() ? itemText(index) : value;
}

QString TVtXDBComboBox::DisplayToValue(const QString& display) const
{
    const int index = IndexOfText(ItemTexts(), display);
    // The reverse mapping: a display text with no item, or whose index has no value, is stored as
    // typed.
    return index >= 0 && index < values_.size() ? values_.at(index) : display;
}

QString TVtXDBComboBox::CurrentDisplayText() const
{
    // In the drop-down and simple styles the edit text counts; in the list styles the chosen item,
    // empty when none is chosen.
    if (!IsListStyle())
        return lineEdit() ? lineEdit()->text() : currentText();
    return currentIndex() >= 0 ? itemText(currentIndex()) : QString();
}

void TVtXDBComboBox::ShowText(const QString& text)
{
    // Showing what is already there does nothing, so no index change or repaint happens.
    if (text == CurrentDisplayText())
        return;
    // Every style but csDropDown looks the text up and chooses it with updates off; an empty text
    // clears the choice. A found item ends here; otherwise a non-list style also puts the text in
    // its edit, while a list style stays with no choice.
    if (Style() != csDropDown) {
        setUpdatesEnabled(false);
        const int index = text.isEmpty() ? -1 : IndexOfText(ItemTexts(), text);
        setCurrentIndex(index);
        setUpdatesEnabled(true);
        update();
        if (index >= 0)
            return;
    }
    if (!IsListStyle())
        setEditText(text);
}

void TVtXDBComboBox::DataChange()
{
    // While the list is dropped down a data change is ignored, except in csSimple.
    if (DroppedDown() && Style() != csSimple)
        return;
    TField* field = Field();
    // With no field the display is cleared.
    ShowText(field ? ValueToDisplay(field->Text()) : QString());
}

void TVtXDBComboBox::UpdateData()
{
    // The stored text is the value mapped from what is shown.
    if (TField* field = Field())
        field->SetText(DisplayToValue(CurrentDisplayText()));
}

void TVtXDBComboBox::DoExit()
{
    TField* field = Field();
    TDataSource* source = DataSource();
    // Writing is possible when the link already edits, or when AutoEdit lets a modifiable dataset
    // start editing.
    const bool canEdit = dataLink_.Editing() || (source && source->AutoEdit() && dataLink_.CanModify());
    // Without a way to write, BaseExit is never reached; the control only goes back to the field's
    // text when it shows something else.
    if (field && !canEdit) {
        // Compared and reset through the mapping, so a coded field shows its display text again.
        const QString shown = ValueToDisplay(field->Text());
        if (CurrentDisplayText() != shown)
            ShowText(shown);
        return;
    }
    BaseExit();
}

// ---- TVtXDBRadioGroup

void TVtXDBRadioGroup::Click()
{
    TDBRadioGroup::Click();
    // Modified is tested after the base click, so a click that changed nothing writes nothing.
    if (!ImmediateUpdate || !Field() || !dataLink_.Modified())
        return;
    GuardedHandler([this] {
        TField* field = Field();
        // The old value is taken before writing so a failure can put it back; the focus returns to
        // the group and the rethrown exception leaves the lambda through GuardedHandler.
        const QVariant old = field->AsVariant();
        try {
            dataLink_.UpdateRecord();
        } catch (...) {
            field->SetAsVariant(old);
            setFocus();
            throw;
        }
    });
}

// ---- memo, image, lookup combo

TVtXDBMemo::TVtXDBMemo(QWidget* parent) : TVtXBoundControl<TDBMemo, true>(parent) {}

void TVtXDBMemo::keyPressEvent(QKeyEvent* event)
{
    // Same case handling as TVtXDBEdit, without its Delete refusal.
    if (CharCase == ecNormal || event->text().isEmpty()) {
        TVtXBoundControl<TDBMemo, true>::keyPressEvent(event);
        return;
    }
    QKeyEvent cased(event->type(), event->key(), event->modifiers(), CasedText(event->text(), CharCase),
                    event->isAutoRepeat(), ushort(event->count()));
    TVtXBoundControl<TDBMemo, true>::keyPressEvent(&cased);
}

TVtXDBImage::TVtXDBImage(QWidget* parent) : TVtXBoundControl<TDBImage, true>(parent)
{
    SetStretch(true);
}

TVtXDBLookupComboBox::TVtXDBLookupComboBox(QWidget* parent) : TVtXBoundControl<TDBLookupComboBox>(parent)
{
    // Fifteen rows show in the drop-down list unless set otherwise.
    SetDropDownRows(15);
}

// ---- TVtXDBNavigator

void TVtXDBNavigator::SetButtonsStyle(TVtNavButtonsStyle value)
{
    // Setting the style already in use reloads no icons.
    if (value == buttonsStyle_)
        return;
    buttonsStyle_ = value;
    const QString prefix = value == bsDefault ? QStringLiteral("dbn_") : QStringLiteral("LINUX_");
    // Each of the 12 buttons, TNavigateBtn values 0 to 11, takes the resource named by the style's
    // prefix plus the button's name.
    for (int i = 0; i < 12; ++i)
        GetButton(TNavigateBtn(i))->setIcon(QIcon(BitmapResource(prefix + ButtonName(TNavigateBtn(i)))));
}

void TVtXDBNavigator::BtnClick(TNavigateBtn button)
{
    // Only Insert in imAppend mode is handled here; every other button and mode goes to the base.
    if (button != nbInsert || InsertMode != imAppend) {
        TDBNavigator::BtnClick(button);
        return;
    }
    TDataSource* source = DataSource();
    // With no source or an inactive one, neither BeforeAction nor Append runs, but OnClick still
    // fires.
    if (source && source->State() != dsInactive) {
        if (BeforeAction)
            BeforeAction(this, button);
        source->DataSet()->Append();
    }
    if (OnClick)
        OnClick(this, button);
}

void SetControlsDataSource(QWidget* control, TDataSource* dataSource)
{
    // Non-widget children are skipped; the recursion goes into every widget, also one that just
    // took the data source, so controls nested in panels get it too.
    for (QObject* child : control->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget)
            continue;
        // Only widgets that publish a DataSource property through the meta-object are set.
        if (widget->metaObject()->indexOfProperty("DataSource") >= 0)
            widget->setProperty("DataSource", QVariant::fromValue(dataSource));
        SetControlsDataSource(widget, dataSource);
    }
}

// Maps each of the nine class names to its meta-object so the form translator can create these
// controls by name.
void RegisterVtXDBControls()
{
    RegisterTrxClass("TVtXDBEdit", {&TVtXDBEdit::staticMetaObject});
    RegisterTrxClass("TVtXDBText", {&TVtXDBText::staticMetaObject});
    RegisterTrxClass("TVtXDBCheckBox", {&TVtXDBCheckBox::staticMetaObject});
    RegisterTrxClass("TVtXDBComboBox", {&TVtXDBComboBox::staticMetaObject});
    RegisterTrxClass("TVtXDBRadioGroup", {&TVtXDBRadioGroup::staticMetaObject});
    RegisterTrxClass("TVtXDBMemo", {&TVtXDBMemo::staticMetaObject});
    RegisterTrxClass("TVtXDBImage", {&TVtXDBImage::staticMetaObject});
    RegisterTrxClass("TVtXDBLookupComboBox", {&TVtXDBLookupComboBox::staticMetaObject});
    RegisterTrxClass("TVtXDBNavigator", {&TVtXDBNavigator::staticMetaObject});
}

}  // namespace corvix
