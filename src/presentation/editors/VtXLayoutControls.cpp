/*
 * Builds one data-aware editor control per dataset field inside a scroll box and lays the controls
 * out on a character-cell grid. RecreateControls destroys the old controls, then creates a control
 * for each field: in dataset order, or in custom-layout order. For each field,
 * EditControlClassForField picks the class and CreateEditControl creates and configures the
 * control. ArrangeControls then sizes and places each visible control. It either flows them
 * automatically (horizontal, vertical or single line) or places them where the custom layout's
 * entries say. The UpdatingControls flag keeps these passes from re-entering one another, and
 * Loading postpones them until Loaded. A layout can come from the dictionary, from the dataset's
 * field list, or be assigned as text. The fields-layout dialog, reached through the popup menu,
 * rebuilds the controls afterwards.
 */
#include "VtXLayoutControls.h"

#include "FVtXLayoutCampiVCL.h"
#include "Formats.h"
#include "Object.h"
#include "VtCommonMessages.h"
#include "VtDbMultiValue.h"
#include "VtDbReferenceButtons.h"
#include "VtDictionary.h"
#include "VtFields.h"
#include "VtFormTranslator.h"
#include "VtLibMessages.h"
#include "VtXButtonEdit.h"
#include "VtXCurrencyEdit.h"
#include "VtXDBControls.h"
#include "VtXDbImage.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <cmath>

namespace corvix {

// Class-wide defaults that each new editor's constructor copies. Loaded re-applies any default
// that differs from its kInitial value, so a default changed while an editor is still loading
// still reaches that editor.
TColor TVtXDBCustomMultiEdit::DefaultRequiredFieldColor = 0x0000FFFF;
TColor TVtXDBCustomMultiEdit::DefaultEditFieldColor = clWindow;
TColor TVtXDBCustomMultiEdit::DefaultReadOnlyFieldColor = clWindow;
bool TVtXDBCustomMultiEdit::DefaultUseReferenceButtons = false;

namespace {

// These starting values are used only so Loaded can tell whether a default has been changed.
constexpr TColor kInitialRequiredFieldColor = 0x0000FFFF;
constexpr TColor kInitialEditFieldColor = clWindow;
constexpr TColor kInitialReadOnlyFieldColor = clWindow;

// The replaceable functions live in function-local statics, so they are set up on first use
// whatever order static initialisation takes across files.
TFontCellMetricsFunc& CellMetrics()
{
    static TFontCellMetricsFunc func = GetFontCellMetrics;
    return func;
}

TFieldsLayoutDialogFunc& LayoutDialog()
{
    static TFieldsLayoutDialogFunc func = ShowFieldsLayoutDialog;
    return func;
}

// The classes the editor makes, each with its maker. A class that is not part of the library yet
// is made as the nearest one that is.
using TControlMaker = QWidget* (*)(QWidget* parent);

// Each table entry's maker constructs its class under the given parent.
template <class T>
QWidget* Make(QWidget* parent)
{
    return new T(parent);
}

struct TControlClass {
    const QMetaObject* cls;
    TControlMaker make;
};

const QList<TControlClass>& ControlClasses()
{
    static const QList<TControlClass> classes = {
        {&TVtXDBEdit::staticMetaObject, Make<TVtXDBEdit>},
        {&TVtXDBButtonEdit::staticMetaObject, Make<TVtXDBButtonEdit>},
        {&TVtXDBCurrencyEdit::staticMetaObject, Make<TVtXDBCurrencyEdit>},
        {&TVtXDBComboBox::staticMetaObject, Make<TVtXDBComboBox>},
        {&TVtXDBLookupComboBox::staticMetaObject, Make<TVtXDBLookupComboBox>},
        {&TVtXDBCheckBox::staticMetaObject, Make<TVtXDBCheckBox>},
        {&TVtXDBRadioGroup::staticMetaObject, Make<TVtXDBRadioGroup>},
        {&TVtXDBMemo::staticMetaObject, Make<TVtXDBMemo>},
        {&TVtXDBImage::staticMetaObject, Make<TVtXDBImage>},
        {&TVtXDbImageLink::staticMetaObject, Make<TVtXDbImageLink>},
        {&TVtDbReferenceButtons::staticMetaObject, Make<TVtDbReferenceButtons>},
        {&TVtDbMultiValue::staticMetaObject, Make<TVtDbMultiValue>},
    };
    return classes;
}

// Matches the exact meta-object, not a base class. Any class that is not in the table is made as a
// TVtXDBEdit.
QWidget* MakeControl(const QMetaObject* cls, QWidget* parent)
{
    for (const TControlClass& entry : ControlClasses())
        if (entry.cls == cls)
            return entry.make(parent);
    return new TVtXDBEdit(parent);
}

const QMetaObject* ReferenceButtonsClass()
{
    return &TVtDbReferenceButtons::staticMetaObject;
}
const QMetaObject* MultiValueClass()
{
    return &TVtDbMultiValue::staticMetaObject;
}
// The stand-in of the blob control.
const QMetaObject* BlobClass(const TField* field)
{
    return qobject_cast<const TMemoField*>(field) ? &TVtXDBMemo::staticMetaObject : &TVtXDBImage::staticMetaObject;
}
bool IsHtmlViewerRegistered()
{
    return false;
}

bool Is(const QObject* control, const QMetaObject* cls)
{
    // Uses inherits, so a subclass of cls also matches; a null control never does.
    return control && control->metaObject()->inherits(cls);
}

bool IsComboBox(const QObject* control)
{
    return Is(control, &TVtXDBComboBox::staticMetaObject) || Is(control, &TVtXDBLookupComboBox::staticMetaObject);
}

bool IsVtStringOrWide(const TField* field)
{
    return qobject_cast<const TVtStringField*>(field) || qobject_cast<const TVtWideStringField*>(field);
}

QStringList ListOf(TStringList* list)
{
    return list ? list->ToStringList() : QStringList();
}

// A layout position: "+n" and "-n" count from the end of the previous control.
int LayoutPosition(const QString& text, int previous, int previousSize)
{
    // Example: previous 10, previousSize 20 and text "-3" give -3 + 10 + 20 = 27, while "5" gives
    // 5.
    const int number = StrToInt(text);
    if (text.startsWith(u'+') || text.startsWith(u'-'))
        return number + previous + previousSize;
    return number;
}

// The dataset's fields by name without case, made once for a pass over all controls.
QHash<QString, TField*> FieldIndex(TDataSet* dataSet)
{
    QHash<QString, TField*> index;
    index.reserve(dataSet->FieldCount());
    // The loop runs from the last field to the first and QHash::insert replaces. When two names
    // fold to the same key, the field with the lowest index wins.
    for (int i = dataSet->FieldCount() - 1; i >= 0; --i)
        index.insert(dataSet->Fields()[i]->FieldName().toCaseFolded(), dataSet->Fields()[i]);
    return index;
}

TField* FindIn(const QHash<QString, TField*>& index, TDataSet* dataSet, const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    // A name missing from the index, such as a sub-field, falls back to the dataset's own search.
    if (TField* field = index.value(name.toCaseFolded()))
        return field;
    return dataSet->FindField(name);  // a sub-field by its full name
}

// Label settings are set only when they change: each one places the label again.
void SetLabelLook(TVtXBoundLabel* label, Qt::Alignment alignment, bool autoSize, int spacing,
                  TVtXLabelPosition position)
{
    // Each setter below places the label again, so a setter is called only when its value actually
    // differs.
    if (label->alignment() != alignment)
        label->setAlignment(alignment);
    if (label->AutoSize() != autoSize)
        label->SetAutoSize(autoSize);
    if (label->LabelSpacing() != spacing)
        label->SetLabelSpacing(spacing);
    if (label->LabelPosition() != position)
        label->SetLabelPosition(position);
}

int CeilCells(int pixels, int cellWidth)
{
    // Rounds up to whole cells: 25 pixels with cells 8 wide give ceil(3.125) = 4. A zero or
    // negative cell width gives 0.
    return cellWidth > 0 ? int(std::ceil(double(pixels) / cellWidth)) : 0;
}

}  // namespace

TFontCellMetricsFunc FontCellMetricsFunc()
{
    return CellMetrics();
}

TFontCellMetricsFunc SetFontCellMetricsFunc(TFontCellMetricsFunc func)
{
    // Returns the function in use before the call. Passing an empty function restores
    // GetFontCellMetrics, so ArrangeControls always has one to call.
    return std::exchange(CellMetrics(), func ? std::move(func) : TFontCellMetricsFunc(GetFontCellMetrics));
}

TFieldsLayoutDialogFunc FieldsLayoutDialogFunc()
{
    return LayoutDialog();
}

TFieldsLayoutDialogFunc SetFieldsLayoutDialogFunc(TFieldsLayoutDialogFunc func)
{
    // Unlike the cell metrics, this one may be left empty; LayoutCampiClick then does nothing.
    return std::exchange(LayoutDialog(), std::move(func));
}

// ---- the class of a field's control

const QMetaObject* EditControlClassForField(TField* field, TVtXDBCustomMultiEdit* editor, TVtLayoutInfo* layoutEntry)
{
    bool flag = false;
    // The handler can set flag to mark a field as a reference; that field then gets a reference
    // control even if IsReferenceKeyField does not match it.
    if (editor && editor->OnIsReferenceField)
        editor->OnIsReferenceField(editor, field, flag);
    // The tests run in order and the first match decides. A lookup field gets a lookup combo even
    // if it is also a boolean or reference field.
    if (field->FieldKind() == fkLookup)
        return &TVtXDBLookupComboBox::staticMetaObject;
    if (qobject_cast<TBooleanField*>(field))
        return &TVtXDBCheckBox::staticMetaObject;
    if (IsReferenceKeyField(field) || flag) {
        // Reference buttons replace the button edit only when the editor allows them and the
        // field's layout entry has width 0.
        if (editor && editor->UseReferenceButtons() && layoutEntry && layoutEntry->Width == 0)
            return ReferenceButtonsClass();
        return &TVtXDBButtonEdit::staticMetaObject;
    }
    if (IsComboBoxField(field))
        return &TVtXDBComboBox::staticMetaObject;
    if (IsRadioGroupField(field))
        return &TVtXDBRadioGroup::staticMetaObject;
    if (IsColorBoxField(field))
        return &TVtXDBComboBox::staticMetaObject;
    if (IsImageLinkField(field))
        return &TVtXDbImageLink::staticMetaObject;
    if (IsColorField(field))
        return &TVtXDBButtonEdit::staticMetaObject;
    if (IsMultiReferenceKeyField(field))
        return MultiValueClass();
    if (qobject_cast<TNumericField*>(field))
        return &TVtXDBCurrencyEdit::staticMetaObject;
    if (IsDateField(field) || IsFileNameField(field) || IsDirectoryField(field))
        return &TVtXDBButtonEdit::staticMetaObject;
    if (qobject_cast<TVtMemoField*>(field) || qobject_cast<TVtWideMemoField*>(field)) {
        if (GetFieldExtMemoFieldType(field) == mftHTML && IsHtmlViewerRegistered())
            return BlobClass(field);
        return &TVtXDBMemo::staticMetaObject;
    }
    // A plain memo field that is not a wide memo field gets a memo; other blob kinds go on to the
    // tests below.
    if (qobject_cast<TMemoField*>(field) && !qobject_cast<TWideMemoField*>(field))
        return &TVtXDBMemo::staticMetaObject;
    // A string field whose layout entry spans two or more lines is edited in a memo.
    if (qobject_cast<TStringField*>(field) && layoutEntry && layoutEntry->Height >= 2)
        return &TVtXDBMemo::staticMetaObject;
    if (qobject_cast<TBlobField*>(field))
        return BlobClass(field);
    return &TVtXDBEdit::staticMetaObject;
}

// ---- construction

TVtXDBCustomMultiEdit::TVtXDBCustomMultiEdit(QWidget* parent)
    : TVtXDBMultiControls(parent),
      customLayout_(std::make_unique<TVtCustomLayout>()),
      requiredFieldColor_(DefaultRequiredFieldColor),
      editFieldColor_(DefaultEditFieldColor),
      readOnlyFieldColor_(DefaultReadOnlyFieldColor),
      useReferenceButtons_(DefaultUseReferenceButtons)
{
    // The base constructor's call ran only the base version, because virtual calls in a
    // constructor do not reach derived overrides. This call adds the scroll box.
    CreateClientPanel();
    fpm_ = new TVtXPopUpMenu(this, QStringLiteral("Fpm"));
    miLayoutCampi_ = new TVtXMenuItem(fpm_);
    miLayoutCampi_->setObjectName(QStringLiteral("miLayoutCampi"));
    miLayoutCampi_->setText(VtLibMessages::LAYOUT_CAMPI());
    // The command is also reachable as a keyboard shortcut (Ctrl+Delete).
    miLayoutCampi_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // The short-cut works where an application shows the menu's item, not from the editor's own
    // controls.
    miLayoutCampi_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    fpm_->addAction(miLayoutCampi_);
    connect(miLayoutCampi_, &QAction::triggered, this, [this] { GuardedHandler([this] { LayoutCampiClick(); }); });
}

TVtXDBCustomMultiEdit::~TVtXDBCustomMultiEdit()
{
    Destroying();
}

void TVtXDBCustomMultiEdit::CreateClientPanel()
{
    // Repeat calls are harmless once the scroll box exists.
    if (scrollBox_)
        return;
    // The base constructor has normally made the panel already; this covers the case where it has
    // not.
    if (!VtXClientPanel())
        TVtXDBMultiControls::CreateClientPanel();
    scrollBox_ = new TVtXScrollBox(VtXClientPanel());
    scrollBox_->setObjectName(QStringLiteral("ScrollBox"));
    scrollBox_->SetBorderStyle(bsNone);
    scrollBox_->setGeometry(VtXClientPanel()->rect());
    // Filtering the content and the viewport lets eventFilter turn a left click on empty space
    // into ScrollBoxClick.
    scrollBox_->Content()->installEventFilter(this);
    scrollBox_->viewport()->installEventFilter(this);
    // Cell sizes come from the panel's font, so a font change must place everything again.
    VtXClientPanel()->OnFontChange = [this](QObject*) { ArrangeControls(); };
}

void TVtXDBCustomMultiEdit::resizeEvent(QResizeEvent* event)
{
    TVtXDBMultiControls::resizeEvent(event);
    if (scrollBox_)
        scrollBox_->setGeometry(VtXClientPanel()->rect());
    // Runs the layout check after every resize.
    SetBounds(x(), y(), width(), height());
}

void TVtXDBCustomMultiEdit::SetBounds(int left, int top, int width, int height)
{
    // Skips setGeometry when the widget already has these bounds.
    if (geometry() != QRect(left, top, width, height))
        setGeometry(left, top, width, height);
    if (UpdatingControls() || !scrollBox_)
        return;
    // Only the horizontal and vertical flows wrap at the box's edges; single-line and custom
    // layouts do not depend on its size.
    if (layout_ != meHorizontal && layout_ != meVertical)
        return;
    // Rearranges only when the box's size differs from the one the last arrangement used, then
    // remembers the new size.
    if (scrollBox_->width() != scrollWidth_ || scrollBox_->height() != scrollHeight_) {
        ArrangeControls();
        scrollWidth_ = scrollBox_->width();
        scrollHeight_ = scrollBox_->height();
    }
}

void TVtXDBCustomMultiEdit::Loaded()
{
    // Each colour is re-applied only if its class-wide default has moved from its starting value.
    if (DefaultRequiredFieldColor != kInitialRequiredFieldColor)
        SetRequiredFieldColor(DefaultRequiredFieldColor);
    if (DefaultEditFieldColor != kInitialEditFieldColor)
        SetEditFieldColor(DefaultEditFieldColor);
    if (DefaultReadOnlyFieldColor != kInitialReadOnlyFieldColor)
        SetReadOnlyFieldColor(DefaultReadOnlyFieldColor);
    TVtXDBMultiControls::Loaded();
}

void TVtXDBCustomMultiEdit::SetDataSource(TDataSource* value)
{
    if (value == DataSource())
        return;
    TVtXDBMultiControls::SetDataSource(value);
    // Controls that already exist are pointed at the new source without being rebuilt.
    for (QWidget* control : std::as_const(controlList_))
        SetPropIfPublished(control, "DataSource", QVariant::fromValue(value));
}

// ---- properties

void TVtXDBCustomMultiEdit::SetLayout(TVtXMultiEditLayout value)
{
    if (value == layout_)
        return;
    layout_ = value;
    // Switching to the custom layout keeps the current controls and only places them again.
    // Switching away clears the custom layout and rebuilds a control for every field.
    if (value == meCustomLayout) {
        ArrangeControls();
        return;
    }
    customLayout_->Clear();
    standardLayout_ = false;
    RecreateControls();
}

void TVtXDBCustomMultiEdit::SetCustomLayout(const TVtCustomLayout* value)
{
    QString text = value ? value->Text() : QString();
    const bool given = !text.isEmpty();
    // The handler may rewrite the text before it is stored.
    if (OnAssignCustomLayout)
        OnAssignCustomLayout(this, text);
    customLayout_->SetText(text);
    standardLayout_ = false;
    // Only non-empty text switches to the custom layout. Empty text clears the layout but leaves
    // layout_ as it was.
    if (given)
        layout_ = meCustomLayout;
    RecreateControls();
}

void TVtXDBCustomMultiEdit::SetReadOnly(bool value)
{
    readOnly_ = value;
    // Re-applies the attributes of every existing control, since the read-only state decides their
    // colours and tab stops.
    for (QWidget* control : std::as_const(controlList_))
        SetControlAttributes(control, FieldOfControl(control));
}

void TVtXDBCustomMultiEdit::SetUseReferenceButtons(bool value)
{
    if (value == useReferenceButtons_)
        return;
    useReferenceButtons_ = value;
    RecreateControls();
}

void TVtXDBCustomMultiEdit::SetBackgroundBitmapfileName(const QString& value)
{
    if (value != scrollBox_->BackgroundBitmapfileName())
        scrollBox_->SetBackgroundBitmapfileName(value);
}

void TVtXDBCustomMultiEdit::SetOnButtonEditClick(TControlFieldNotifyEvent value)
{
    onButtonEditClick_ = std::move(value);
    // Rebinds the existing controls so they call the new handler.
    for (QWidget* control : std::as_const(controlList_))
        BindButtonHandlers(control);
}

// ---- look-ups

TField* TVtXDBCustomMultiEdit::FieldOfControl(QObject* control) const
{
    // The field is found again on each call from the control's DataField name, so it follows the
    // dataset's current fields.
    TDataSet* dataSet = DataSource() ? DataSource()->DataSet() : nullptr;
    if (!dataSet)
        return nullptr;
    QString name;
    GetDataFieldProp(control, name);
    return name.isEmpty() ? nullptr : dataSet->FindField(name);
}

TVtLayoutInfo* TVtXDBCustomMultiEdit::LayoutEntryOf(TField* field) const
{
    return field ? customLayout_->GetLayoutInfo(field->FieldName()) : nullptr;
}

bool TVtXDBCustomMultiEdit::AnyControlFocused() const
{
    return GetFocusedEditControl() != nullptr;
}

QWidget* TVtXDBCustomMultiEdit::GetFocusedEditControl() const
{
    QWidget* focused = QApplication::focusWidget();
    for (QWidget* control : controlList_)
        if (control == focused || (focused && control->isAncestorOf(focused)))
            return control;
    return nullptr;
}

TField* TVtXDBCustomMultiEdit::GetFocusedField() const
{
    QWidget* control = GetFocusedEditControl();
    return control ? FieldOfControl(control) : nullptr;
}

QWidget* TVtXDBCustomMultiEdit::GetEditControl(int pos) const
{
    return pos >= 0 && pos < controlList_.size() ? controlList_[pos] : nullptr;
}

QWidget* TVtXDBCustomMultiEdit::GetEditControlByField(TField* field) const
{
    if (!field)
        return nullptr;
    for (QWidget* control : controlList_)
        if (FieldOfControl(control) == field)
            return control;
    return nullptr;
}

QWidget* TVtXDBCustomMultiEdit::GetEditControlByFieldName(const QString& fieldName) const
{
    TDataSet* dataSet = DataSource() ? DataSource()->DataSet() : nullptr;
    return dataSet ? GetEditControlByField(dataSet->FindField(fieldName)) : nullptr;
}

void TVtXDBCustomMultiEdit::SetEditColorByField(TField* field, TColor bgColor)
{
    SetPropIfPublished(GetEditControlByField(field), "Color", int(bgColor));
}

void TVtXDBCustomMultiEdit::SetEditColorByFieldName(const QString& fieldName, TColor bgColor)
{
    SetPropIfPublished(GetEditControlByFieldName(fieldName), "Color", int(bgColor));
}

void TVtXDBCustomMultiEdit::SetEditReadOnly(QWidget* editControl, bool isReadOnly)
{
    SetPropIfPublished(editControl, "ReadOnly", isReadOnly);
}

void TVtXDBCustomMultiEdit::SetEditReadOnlyByFieldName(const QString& fieldName, bool isReadOnly)
{
    SetEditReadOnly(GetEditControlByFieldName(fieldName), isReadOnly);
}

void TVtXDBCustomMultiEdit::GetEditAreaDimension(int& areaWidth, int& areaHeight) const
{
    areaWidth = EditAreaWidth();
    areaHeight = EditAreaHeight();
}

// ---- focus

bool TVtXDBCustomMultiEdit::SetFocusByField(TField* field)
{
    if (!field || !scrollBox_)
        return false;
    bool result = false;
    // Searches the content's direct children rather than controlList_. Every matching control that
    // can take focus gets setFocus, so the last one ends up focused. The result is true if any
    // matched.
    for (QWidget* control : scrollBox_->Content()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!IsPropPublished(control, "DataField"))
            continue;
        if (control->property("DataField").toString() == field->FieldName() && ControlCanFocus(control)) {
            control->setFocus();
            result = true;
        }
    }
    return result;
}

bool TVtXDBCustomMultiEdit::SetFocusByFieldName(const QString& fieldName)
{
    TDataSet* dataSet = DataSource() ? DataSource()->DataSet() : nullptr;
    return SetFocusByField(dataSet ? dataSet->FindField(fieldName) : nullptr);
}

bool TVtXDBCustomMultiEdit::SetFocusEditControl(int firstControlPos, bool noTabStop)
{
    // A negative start is treated as 0.
    for (int i = std::max(0, firstControlPos); i < controlList_.size(); ++i) {
        QWidget* control = controlList_[i];
        // The control must be able to take focus and be visible; tab-stop controls only, unless
        // noTabStop allows others.
        if (ControlCanFocus(control) && control->isVisible() && (noTabStop || ControlIsTabStop(control))) {
            control->setFocus();
            return true;
        }
    }
    return false;
}

bool TVtXDBCustomMultiEdit::SetFocusEdit()
{
    // Only tab-stop controls qualify; the result is false when no control qualifies.
    for (int i = 0; i < controlList_.size(); ++i)
        if (SetFocusEditControl(i, false))
            return true;
    return false;
}

void TVtXDBCustomMultiEdit::ScrollBoxClick()
{
    // A click on empty space focuses the first visible control that can take focus, tab stop or
    // not, but only when no editor control already has the focus.
    if (!AnyControlFocused())
        SetFocusEditControl(0, true);
    if (onClick_)
        onClick_(this);
}

bool TVtXDBCustomMultiEdit::eventFilter(QObject* watched, QEvent* event)
{
    // A left-button release on the scroll box's content or viewport counts as a click on the
    // editor.
    if (scrollBox_ && (watched == scrollBox_->Content() || watched == scrollBox_->viewport()) &&
        event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        GuardedHandler([this] { ScrollBoxClick(); });
    }
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
        watched->property("corvixEditorHooks").toBool()) {
        const TControlFieldNotifyEvent& handler = event->type() == QEvent::FocusIn ? OnControlEnter : OnControlExit;
        if (handler)
            GuardedHandler([&] { handler(watched, FieldOfControl(watched)); });
    }
    // The filter never consumes an event; each one goes on to the base handling.
    return TVtXDBMultiControls::eventFilter(watched, event);
}

// ---- creating the controls

void TVtXDBCustomMultiEdit::DestroyControls()
{
    // Skipped while the controls are being updated, so it never runs in the middle of a rebuild or
    // an arrangement.
    if (!scrollBox_ || UpdatingControls())
        return;
    SetUpdatingControls(true);
    scrollBox_->hide();
    // The flag is reset and the box shown again even if a deletion throws.
    const auto restore = Finally([this] {
        SetUpdatingControls(false);
        scrollBox_->show();
    });
    // Each control is taken out of the list before it is deleted, so the list never holds a
    // deleted pointer.
    while (!controlList_.isEmpty())
        delete controlList_.takeFirst();
}

void TVtXDBCustomMultiEdit::RecreateControls()
{
    if (Loading() || UpdatingControls())
        return;
    // Called before the updating flag is set, because DestroyControls returns early while that
    // flag is on.
    DestroyControls();
    scrollBox_->hide();
    SetUpdatingControls(true);
    // The flag is cleared before ArrangeControls, which returns early while it is on. The inner
    // guard shows the box even if the arrangement throws.
    const auto finish = Finally([this] {
        SetUpdatingControls(false);
        const auto show = Finally([this] { scrollBox_->show(); });
        ArrangeControls();
    });
    TDataSet* dataSet = DataSource() ? DataSource()->DataSet() : nullptr;
    // With no dataset or no fields, no controls are made; the guards above still run.
    if (!dataSet || dataSet->FieldCount() == 0)
        return;
    // Rebuilt by CreateEditControl during this pass.
    excludedFields_.clear();
    if (layout_ == meCustomLayout) {
        // Custom layout: controls follow the layout's item order, and an item that names no field
        // is skipped.
        const QHash<QString, TField*> fields = FieldIndex(dataSet);
        for (int i = 0; i < customLayout_->ItemCount(); ++i)
            if (TField* field = FindIn(fields, dataSet, customLayout_->GetLayoutItem(i)->FieldName))
                CreateEditControl(field);
    } else {
        for (int i = 0; i < dataSet->FieldCount(); ++i)
            CreateEditControl(dataSet->Fields()[i]);
    }
}

QWidget* TVtXDBCustomMultiEdit::CreateEditControl(TField* field)
{
    TVtLayoutInfo* entry = LayoutEntryOf(field);
    const QMetaObject* cls = EditControlClassForField(field, this, entry);
    // In a custom layout, a field without an entry gets no control. Its name is appended to
    // excludedFields_, for example "A" then "A;B", which is the list handed to the layout dialog.
    if (layout_ == meCustomLayout && !entry) {
        if (!excludedFields_.isEmpty())
            excludedFields_ += u';';
        excludedFields_ += field->FieldName();
        return nullptr;
    }
    QWidget* control = MakeControl(cls, scrollBox_->Content());
    // Deletes the control if any setup step throws; Dismiss near the end keeps it.
    auto discard = Finally([control] { delete control; });
    control->hide();
    // An image link gets no enter and exit hooks.
    if (!Is(control, &TVtXDbImageLink::staticMetaObject)) {
        control->installEventFilter(this);
        control->setProperty("corvixEditorHooks", true);
    }
    SetPropIfPublished(control, "DataField", field->FieldName());
    SetPropIfPublished(control, "DataSource", QVariant::fromValue(DataSource()));
    // The width stays 0 until ArrangeControls sizes the control.
    control->resize(0, control->height());
    control->setEnabled(true);
    if (auto* edit = qobject_cast<TVtXDBEdit*>(control)) {
        // ID and description fields are upper-cased and limited to the field's display width.
        if (IsIdField(field) || IsDescriptionField(field)) {
            edit->CharCase = ecUpperCase;
            edit->setMaxLength(field->DisplayWidth());
        }
        if (IsPasswordField(field))
            edit->setEchoMode(QLineEdit::Password);
    }
    if (auto* buttonEdit = qobject_cast<TVtXDBButtonEdit*>(control)) {
        if (IsIdField(field))
            buttonEdit->CharCase = ecUpperCase;
        // A date field's style comes from an exact match of its edit mask. Any other mask gets the
        // plain date style.
        TButtonEditStyle style = besEllipsis;
        if (IsDateField(field)) {
            const QString mask = field->EditMask();
            if (mask == QStringLiteral("!99/99/9999 99:99;1; "))
                style = besDateHHMM;
            else if (mask == QStringLiteral("!99/99/9999 99:99:99;1; "))
                style = besDateHHMMSS;
            else if (mask == QStringLiteral("!99:99;1; "))
                style = besTime;
            else
                style = besDate;
        } else if (IsColorField(field)) {
            style = besColor;
        } else if (IsFileNameField(field)) {
            style = besFile;
        } else if (IsDirectoryField(field)) {
            style = besFolder;
        } else {
            // A plain button edit shows the find style for a required field and the ellipsis style
            // otherwise.
            style = field->Required() ? besFind : besEllipsis;
            buttonEdit->setMaxLength(field->DisplayWidth());
        }
        buttonEdit->SetButtonEditStyle(style);
        BindButtonHandlers(control);
    } else if (IsComboBox(control) || qobject_cast<TVtDbReferenceButtons*>(control)) {
        BindButtonHandlers(control);
    } else if (auto* multiValue = qobject_cast<TVtDbMultiValue*>(control)) {
        if (IsVtStringOrWide(field))
            multiValue->SetContentType(GetFieldMultiValueContentType(field));
        BindButtonHandlers(control);
    } else if (auto* memo = qobject_cast<TVtXDBMemo*>(control)) {
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    } else if (auto* currency = qobject_cast<TVtXDBCurrencyEdit*>(control)) {
        // A display width of 0 leaves the maximum length unchanged.
        if (field->DisplayWidth() != 0)
            currency->SetMaxLength(field->DisplayWidth() + 1);
        currency->SetNumberValues(TNumberValues(nvNegative) | nvPositive);
    }
    if (OnAfterSetupControl)
        OnAfterSetupControl(this, control, field);
    discard.Dismiss();
    controlList_.append(control);
    return control;
}

void TVtXDBCustomMultiEdit::BindButtonHandlers(QWidget* control)
{
    // Without a handler, nothing is bound, and bindings made earlier stay in place.
    if (!onButtonEditClick_)
        return;
    auto fire = [this, control](QObject*) {
        // The handler is checked again when the button fires, so clearing it later silences
        // controls bound earlier.
        if (onButtonEditClick_)
            onButtonEditClick_(control, FieldOfControl(control));
    };
    if (auto* buttonEdit = qobject_cast<TVtXDBButtonEdit*>(control)) {
        const TButtonEditStyle style = buttonEdit->ButtonEditStyle();
        // Only ellipsis and find buttons call the handler; date, time, colour, file and folder
        // buttons are left to their own behaviour.
        if (style == besEllipsis || style == besFind)
            buttonEdit->OnButtonEditClick = fire;
        else
            buttonEdit->OnButtonEditClick = nullptr;
    } else if (auto* references = qobject_cast<TVtDbReferenceButtons*>(control)) {
        references->OnLookupButtonClick = fire;
    } else if (auto* multiValue = qobject_cast<TVtDbMultiValue*>(control)) {
        multiValue->OnButtonClick = fire;
        multiValue->SetOnGetReferenceValue([this, control](QObject*, const QString& id, QString& description) {
            if (OnGetReferenceDesc)
                OnGetReferenceDesc(control, FieldOfControl(control), id, description);
        });
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // The mark keeps repeated calls from connecting the same combo twice. The first handler
        // wrapper is kept, and it reads onButtonEditClick_ each time it fires.
        if (!combo->property("corvixClickBound").toBool()) {
            combo->setProperty("corvixClickBound", true);
            connect(combo, QOverload<int>::of(&QComboBox::activated), this,
                    [fire, combo](int) { GuardedHandler([&] { fire(combo); }); });
        }
    }
}

// ---- attributes

void TVtXDBCustomMultiEdit::SetControlAttributes(QWidget* control, TField* field)
{
    if (!field || !control)
        return;
    // A control is read-only when the whole editor is read-only or when the field cannot be
    // edited.
    const bool readOnly = readOnly_ || !IsFieldEditable(field);
    SetPropIfPublished(control, "ReadOnly", readOnly);
    // Changed only when the control publishes both properties.
    if (IsPropPublished(control, "Ctl3D") && IsPropPublished(control, "ParentCtl3D")) {
        if (readOnly)
            control->setProperty("Ctl3D", false);
        else
            control->setProperty("ParentCtl3D", true);
    }
    SetPropIfPublished(control, "TabStop", !readOnly);
    // Read-only takes precedence over required, and required over the plain edit colour.
    const TColor color = readOnly ? readOnlyFieldColor_ : field->Required() ? requiredFieldColor_ : editFieldColor_;
    if (auto* check = qobject_cast<TVtXDBCheckBox*>(control)) {
        check->SetBoxColor(color);
        // The box stands on the side the field's alignment leaves free.
        check->setLayoutDirection(field->Alignment() == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
    } else {
        SetPropIfPublished(control, "Color", int(color));
    }
    if (auto* combo = qobject_cast<TVtXDBComboBox*>(control); combo && IsVtStringOrWide(field)) {
        combo->SetStyle(csDropDown);
        const QStringList values = ListOf(GetFieldAllowedValues(field));
        const QStringList descriptions = ListOf(GetFieldAllowedValueDescriptions(field));
        combo->SetValues(values);
        // Descriptions are shown only when there is one for each value; otherwise the raw values
        // are shown.
        combo->Items().SetTexts(!descriptions.isEmpty() && descriptions.size() == values.size() ? descriptions
                                                                                                : values);
    }
    if (auto* radio = qobject_cast<TVtXDBRadioGroup*>(control); radio && IsVtStringOrWide(field)) {
        const QStringList values = ListOf(GetFieldAllowedValues(field));
        QStringList positions;
        // A radio group stores positions, not the allowed values: three allowed values give the
        // values "0", "1" and "2".
        for (int i = 0; i < values.size(); ++i)
            positions << QString::number(i);
        radio->Values = positions;
        // The items are set only when they differ.
        if (radio->Items() != values)
            radio->SetItems(values);
    }
    SetPropIfPublished(control, "CharCase", int(GetFieldCharCase(field)));
    if (OnSetControlAttributes)
        OnSetControlAttributes(this, control, field);
}

// ---- arranging

void TVtXDBCustomMultiEdit::ArrangeControls()
{
    // Nothing is placed while loading or updating, or without a scroll box or a dataset.
    if (Loading() || UpdatingControls() || !scrollBox_ || !DataSource() || !DataSource()->DataSet())
        return;
    TDataSet* dataSet = DataSource()->DataSet();
    int cw = 0;
    int lh = 0;
    // cw is the width of one cell and lh the height of one line, both for the panel's font; every
    // grid size below is a multiple of them.
    CellMetrics()(VtXClientPanel()->font(), true, cw, lh);
    // With captions shown, the automatic flows give each control an extra line above it for its
    // label.
    const int capRows = displayCaptions_ ? 1 : 0;
    const bool automatic = layout_ != meCustomLayout;
    int col = 0;
    int row = capRows;
    int widest = 0;
    int tallest = 0;
    bool first = true;
    int prevCol = 0;
    int prevRow = 0;
    int prevWidth = 0;
    int prevHeight = 0;

    if (BeforeArrangeControls)
        BeforeArrangeControls(this);
    editAreaWidth_ = 0;
    editAreaHeight_ = 0;
    SetUpdatingControls(true);
    // The box's visibility is remembered and restored at the end.
    const bool scrollBoxShown = !scrollBox_->isHidden();
    // The controls move without painting in between: painting waits for the event loop anyway,
    // and the box's updates are off until they stand (hiding it would send every control and
    // label a hide and a show).
    const bool suspendUpdates = !AnyControlFocused();
    const auto restore = Finally([this, scrollBoxShown, suspendUpdates] {
        // The box ends scrolled to its origin, as it was while the controls were placed.
        if (scrollBox_->horizontalScrollBar()->value() != 0)
            scrollBox_->horizontalScrollBar()->setValue(0);
        if (scrollBox_->verticalScrollBar()->value() != 0)
            scrollBox_->verticalScrollBar()->setValue(0);
        if (suspendUpdates)
            scrollBox_->viewport()->setUpdatesEnabled(true);
        VtXClientPanel()->show();
        SetUpdatingControls(false);
        scrollBox_->setVisible(scrollBoxShown);
    });
    if (suspendUpdates)
        scrollBox_->viewport()->setUpdatesEnabled(false);
    scrollBox_->horizontalScrollBar()->setValue(0);
    scrollBox_->verticalScrollBar()->setValue(0);

    const QHash<QString, TField*> fields = FieldIndex(dataSet);
    for (QWidget* control : std::as_const(controlList_)) {
        QString fieldName;
        GetDataFieldProp(control, fieldName);
        TField* field = FindIn(fields, dataSet, fieldName);
        // A control whose field cannot be found gets no hint and stays visible.
        const QString hint = field ? field->DisplayName() : QString();
        if (control->toolTip() != hint)
            control->setToolTip(hint);
        const bool visible = field ? field->Visible() : true;
        // isHidden() equal to visible means the current state is the wrong one.
        if (control->isHidden() == visible)
            control->setVisible(visible);
        if (!visible)
            continue;
        const QMetaObject* cls = control->metaObject();

        TVtLayoutInfo* entry = LayoutEntryOf(field);
        int width = 0;
        int height = 0;
        bool fixedWidth = false;
        if (!automatic && entry) {
            // Example: Left "+1" after a control at column 5 that is 10 cells wide gives column
            // 16.
            col = LayoutPosition(entry->Left, prevCol, prevWidth);
            row = LayoutPosition(entry->Top, prevRow, prevHeight);
            // A width or height of -1 takes the field's default size; any other value is used as
            // given. A given width is treated as fixed.
            if (entry->Width == -1 || entry->Height == -1)
                GetFieldEditSize(field, width, height);
            if (entry->Width != -1) {
                width = entry->Width;
                fixedWidth = true;
            }
            if (entry->Height != -1)
                height = entry->Height;
            if (field && cls == &TVtXDBCheckBox::staticMetaObject)
                field->SetAlignment(entry->CaptionAlignment);
        } else {
            GetFieldEditSize(field, width, height);
        }
        // A width that is not fixed gets minOffsetWidth_ added (when it is not zero) and is capped
        // at maxEditControlWidth_.
        if (!fixedWidth) {
            if (width != 0)
                width += minOffsetWidth_;
            width = std::min(width, maxEditControlWidth_);
        }
        const QString caption = GetFieldCaption(field, entry ? std::optional<QString>(entry->Caption) : std::nullopt,
                                                QStringLiteral("EditCaption"));
        auto* check = cls == &TVtXDBCheckBox::staticMetaObject ? static_cast<TVtXDBCheckBox*>(control) : nullptr;
        if (displayCaptions_ && !check) {
            const QString labelText = entry ? caption : (field ? field->DisplayLabel() : QString());
            if (TVtXBoundLabel* label = GetBoundLabelProp(control)) {
                SetBoundCaptionProp(control, labelText);
                if (automatic) {
                    // The label is not opaque: it shows its parent's colour.
                    SetLabelLook(label, Qt::AlignLeft | Qt::AlignVCenter, true, 1, lpTopLeft);
                    // In the automatic flows, a control is at least as wide as its label, rounded
                    // up to whole cells.
                    width = std::max(width, CeilCells(label->width(), cw));
                } else if (entry) {
                    if (entry->CaptionWidth >= 0) {
                        const Qt::Alignment horizontal = entry->CaptionAlignment == taRightJustify ? Qt::AlignRight
                                                         : entry->CaptionAlignment == taCenter     ? Qt::AlignHCenter
                                                                                                   : Qt::AlignLeft;
                        // The positions from lpLeftTop on put the label beside the control. Such a
                        // label is fixed at CaptionWidth - 1 cells: a CaptionWidth of 20 with
                        // cells 7 pixels wide gives 133 pixels, with one cell of spacing.
                        const bool side = entry->CaptionPosition >= lpLeftTop;
                        if (side && label->width() != std::max(0, (entry->CaptionWidth - 1) * cw))
                            label->setFixedWidth(std::max(0, (entry->CaptionWidth - 1) * cw));
                        SetLabelLook(label, horizontal | Qt::AlignVCenter, !side, side ? cw : 1,
                                     entry->CaptionPosition);
                    } else {
                        SetLabelLook(label, Qt::AlignLeft | Qt::AlignVCenter, true, label->LabelSpacing(),
                                     entry->CaptionPosition);
                    }
                }
            } else {
                SetCaptionProp(control, labelText);
            }
        } else {
            // Check boxes, and every control when captions are hidden, lose their bound caption; a
            // check box shows the caption as its own text.
            SetBoundCaptionProp(control, QString());
            if (check && check->text() != caption)
                check->setText(caption);
        }
        if (check) {
            if (!check->AutoSize())
                check->SetAutoSize(true);
            // A check box's width comes from its size hint, in whole cells, capped at the maximum
            // width.
            width = std::min(maxEditControlWidth_, CeilCells(check->sizeHint().width(), cw));
        }
        auto* buttonEdit =
            cls == &TVtXDBButtonEdit::staticMetaObject ? static_cast<TVtXDBButtonEdit*>(control) : nullptr;
        const bool combo = cls == &TVtXDBComboBox::staticMetaObject || cls == &TVtXDBLookupComboBox::staticMetaObject;
        // Button edits and combos get 3 cells for their button, unless they have a fixed width
        // other than 0.
        if ((buttonEdit || combo) && (!fixedWidth || width == 0))
            width += 3;
        // A width of exactly 3 cells leaves no room for text, so the button edit collapses to its
        // button alone.
        if (buttonEdit && buttonEdit->Collapsed() != (width == 3))
            buttonEdit->SetCollapsed(width == 3);
        // Reference buttons always take 6 cells.
        if (cls == &TVtDbReferenceButtons::staticMetaObject)
            width = 6;
        SetControlAttributes(control, field);
        // The items of a radio group share its lines: one line goes to the group's frame.
        if (cls == &TVtXDBRadioGroup::staticMetaObject) {
            auto* radio = static_cast<TVtXDBRadioGroup*>(control);
            // Example: a height of 3 lines leaves 2 for the items, so 5 items need ceil(5 / 2) = 3
            // columns.
            const int rows = std::max(1, height - 1);
            const int columns = std::max<int>(1, (radio->Items().size() + rows - 1) / rows);
            if (radio->Columns() != columns)
                radio->SetColumns(columns);
        }

        // first becomes false only in the automatic flows, so positions from a custom layout are
        // never wrapped.
        if (!first) {
            // The horizontal flow starts a new row when the control's right edge plus 4 cells
            // would pass the box's width. Multi-line and reference fields always start a new row.
            if (layout_ == meHorizontal && ((col + width + 4) * cw > scrollBox_->width() || IsMultiLineField(field) ||
                                            IsReferenceKeyField(field))) {
                col = 0;
                row += tallest + capRows;
                tallest = 0;
            } else if (layout_ == meVertical && (row + height + capRows + 1) * lh > scrollBox_->height()) {
                row = capRows;
                col += widest + 1;
                widest = 0;
            }
        }
        // Example: cw 7, lh 15, spacing 2, margin 8, column 3, row 2 and height 2 give left 29,
        // top 42 and a height of 32 pixels.
        const int left = col * cw + margin_;
        const int top = margin_ + (vertPixelSpacing_ + lh) * row;
        const int pixelWidth = width * cw;
        const int pixelHeight = height * lh + (height > 1 ? (height - 1) * vertPixelSpacing_ : 0);
        if (buttonEdit)
            buttonEdit->SetBounds(left, top, pixelWidth, pixelHeight);
        else
            control->setGeometry(left, top, pixelWidth, pixelHeight);
        prevCol = col;
        prevRow = row;
        prevWidth = width;
        prevHeight = height;
        // The edit area grows to the furthest right and bottom edges of the controls placed so
        // far.
        editAreaWidth_ = std::max(editAreaWidth_, control->geometry().right() + 1);
        editAreaHeight_ = std::max(editAreaHeight_, control->geometry().bottom() + 1);
        if (automatic) {
            widest = std::max(widest, width);
            tallest = std::max(tallest, height);
            // Horizontal and single-line flows move one column past the control; the vertical flow
            // moves down by its height plus the caption line.
            if (layout_ == meHorizontal || layout_ == meSingleLine) {
                col += width + 1;
                widest = 0;
            } else {
                row += height + capRows;
                tallest = 0;
            }
            first = false;
        }
    }
    // The content is at least the size of the viewport, so clicks on empty space still reach it.
    scrollBox_->Content()->resize(std::max(EditAreaWidth(), scrollBox_->viewport()->width()),
                                  std::max(EditAreaHeight(), scrollBox_->viewport()->height()));
    if (AfterArrangeControls)
        AfterArrangeControls(this);
}

// ---- layout maintenance

void TVtXDBCustomMultiEdit::UpdateLayout()
{
    // An empty custom layout is filled with a standard one: labels left and middle,
    // right-justified, 20 cells wide.
    if (layout_ == meCustomLayout && customLayout_->isEmpty())
        CreateStandardLayout(lpLeftMiddle, taRightJustify, 20);
    else
        ArrangeControls();
}

void TVtXDBCustomMultiEdit::CreateStandardLayout(TVtXLabelPosition labelPosition, TAlignment captionAlignment,
                                                 int captionWidth)
{
    if (!DataSource())
        return;
    // standardLayout_ is set only when the dictionary has no layout, so the layout can later be
    // rebuilt from the field order.
    standardLayout_ = !LoadDictionaryLayout();
    if (standardLayout_)
        customLayout_->CreateLayoutFromDataSet(DataSource()->DataSet(), labelPosition, QStringLiteral("EditCaption"),
                                               captionAlignment, captionWidth);
    RecreateControls();
}

void TVtXDBCustomMultiEdit::CreateStandardLayoutForFields(const QString& fieldList, TVtXLabelPosition labelPosition,
                                                          TAlignment captionAlignment, int captionWidth,
                                                          QChar delimiter)
{
    if (!DataSource())
        return;
    // A dictionary layout, when one exists, takes the place of the given field list.
    if (!LoadDictionaryLayout())
        customLayout_->CreateLayoutFromFieldList(DataSource()->DataSet(), fieldList, delimiter, labelPosition,
                                                 QStringLiteral("EditCaption"), captionAlignment, captionWidth);
    standardLayout_ = false;
    RecreateControls();
}

void TVtXDBCustomMultiEdit::ClearLayoutAndControls()
{
    ClearEditControls();
    customLayout_->Clear();
    standardLayout_ = false;
}

void TVtXDBCustomMultiEdit::DoActiveChanged(bool active)
{
    TDataSet* dataSet = DataSource() ? DataSource()->DataSet() : nullptr;
    // Without a dataset, the controls and the layout are both cleared.
    if (!dataSet) {
        ClearLayoutAndControls();
        return;
    }
    if (!UpdatingControls()) {
        // Controls are created when the dataset opens with none. They are destroyed only when it
        // closes with no fields, so a closed dataset that keeps its fields keeps its controls.
        if (active && controlList_.isEmpty())
            RecreateControls();
        else if (!active && dataSet->FieldCount() == 0)
            DestroyControls();
    }
    if (active)
        UpdateLayout();
}

// ---- dictionary layouts

bool TVtXDBCustomMultiEdit::InitDictionaryLayout(TVtDictionary*& dictionary, QString& className, QString& codiceLayout)
{
    dictionary = TVtDictionary::GetDefaultDictionary();
    if (!dictionary)
        return false;
    // The dictionary is connected before it is asked for the class name.
    dictionary->Connect(true);
    className.clear();
    if (DataSource() && DataSource()->DataSet())
        className = VtCommonMessages::GetStrPropIfPublished(DataSource()->DataSet(), QStringLiteral("VtClassName"));
    if (!dictionary->AdjustClassName(className))
        return false;
    // An explicit layout name overrides the class's standard layout code.
    codiceLayout = layoutName_.isEmpty() ? TVtDictionary::GetCodiceLayoutMappaStd(className) : layoutName_;
    return true;
}

bool TVtXDBCustomMultiEdit::LoadDictionaryLayout()
{
    TVtDictionary* dictionary = nullptr;
    QString className;
    QString codiceLayout;
    if (!InitDictionaryLayout(dictionary, className, codiceLayout))
        return false;
    QString text;
    if (!dictionary->GetStandardLayout(className, codiceLayout, text))
        return false;
    customLayout_->SetText(text);
    return true;
}

void TVtXDBCustomMultiEdit::SaveDictionaryLayout()
{
    TVtDictionary* dictionary = nullptr;
    QString className;
    QString codiceLayout;
    if (InitDictionaryLayout(dictionary, className, codiceLayout))
        dictionary->SaveStandardLayout(className, codiceLayout, customLayout_->Text(), QStringLiteral("M"));
}

// ---- the change fields layout command

void TVtXDBCustomMultiEdit::PopupFpm(const QPoint& globalPos)
{
    // The point is remembered so the layout dialog opens where the menu appeared.
    popupPoint_ = globalPos;
    fpm_->popup(globalPos);
}

void TVtXDBCustomMultiEdit::LayoutCampiClick()
{
    TDataSet* dataSet = DataSource() ? DataSource()->DataSet() : nullptr;
    if (!scrollBox_ || !dataSet)
        return;
    const bool wasActive = dataSet->Active();
    // Pending edits are posted before the dialog changes the fields.
    if (dataSet->State() == dsEdit || dataSet->State() == dsInsert)
        dataSet->Post();
    const TFieldsLayoutDialogFunc dialog = LayoutDialog();
    // A missing dialog, or one that returns false, leaves everything unchanged.
    if (!dialog || !dialog(dataSet, popupPoint_.x(), popupPoint_.y(), excludedFields_))
        return;
    // A dataset that the dialog closed is opened again.
    if (wasActive && !dataSet->Active())
        dataSet->Open();
    RebuildAfterFieldsDialog();
    if (AfterLayoutChanged)
        AfterLayoutChanged(this);
}

void TVtXDBCustomMultiEdit::RebuildAfterFieldsDialog()
{
    TDataSet* dataSet = DataSource()->DataSet();
    if (layout_ != meCustomLayout) {
        RecreateControls();
        return;
    }
    // A standard layout is rebuilt from the dataset's new field order; the names are joined as
    // "A;B;C".
    if (standardLayout_) {
        // The standard layout follows the dialog's order.
        QStringList names;
        for (int i = 0; i < dataSet->FieldCount(); ++i)
            names << dataSet->Fields()[i]->FieldName();
        customLayout_->CreateLayoutFromFieldList(dataSet, names.join(u';'), u';', lpLeftMiddle,
                                                 QStringLiteral("EditCaption"), taRightJustify, 20);
        standardLayout_ = true;
        RecreateControls();
        return;
    }
    // An assigned layout keeps its positions and loses the fields the dialog left out.
    WithinUpdate(*customLayout_, [&] {
        // Runs backwards so a deletion never shifts lines that have not been checked yet.
        for (int i = customLayout_->Count() - 1; i >= 0; --i) {
            // The field name is the first section of each line, up to the first '|'.
            const QString name = customLayout_->Strings(i).section(u'|', 0, 0).trimmed();
            if (!name.isEmpty() && !dataSet->FindField(name))
                customLayout_->Delete(i);
        }
    });
    RecreateControls();
}

// ---- start-up

void InitializeVtXLayoutControls()
{
    // Resets the class-wide defaults to their starting values.
    TVtXDBCustomMultiEdit::DefaultRequiredFieldColor = 0x0000FFFF;
    TVtXDBCustomMultiEdit::DefaultEditFieldColor = clWindow;
    TVtXDBCustomMultiEdit::DefaultReadOnlyFieldColor = clWindow;
    TVtXDBCustomMultiEdit::DefaultUseReferenceButtons = false;
    RegisterTrxClass("TVtXDBMultiEdit", {&TVtXDBMultiEdit::staticMetaObject});
}

}  // namespace corvix
