/*
 * Passes a dataset's field-link notifications on to a multi-control container and supplies the
 * plumbing that container and its subclasses share. Each TVtXMultiDataLink override runs the
 * TFieldDataLink handler first and then the container's matching Do* hook, so the container reacts
 * after the link's own state has changed. TVtXDBMultiControls keeps its client panel covering its
 * whole rect and mirrors the colour and updating flags onto that panel. It also guards its
 * teardown so it runs only once. The free helpers let a container read and set properties such as
 * DataField or Caption on a control of any class, through a per-class cache of property indexes.
 */
#include "VtXLayoutBase.h"

#include "Colors.h"

#include <QHash>
#include <QMetaProperty>
#include <QResizeEvent>

namespace corvix {

// ---- TVtXMultiDataLink

TVtXMultiDataLink::TVtXMultiDataLink(TVtXDBMultiControls* owner) : multiEdit_(owner) {}

void TVtXMultiDataLink::ActiveChanged()
{
    TFieldDataLink::ActiveChanged();
    // Active() is read after the base handler has run, so the container gets the link's new state.
    multiEdit_->DoActiveChanged(Active());
}

void TVtXMultiDataLink::DataSetChanged()
{
    TFieldDataLink::DataSetChanged();
    multiEdit_->DoDataSetChanged();
}

void TVtXMultiDataLink::EditingChanged()
{
    TFieldDataLink::EditingChanged();
    multiEdit_->DoEditingChanged();
}

void TVtXMultiDataLink::LayoutChanged()
{
    TFieldDataLink::LayoutChanged();
    multiEdit_->DoLayoutChanged();
}

void TVtXMultiDataLink::RecordChanged(TField* field)
{
    TFieldDataLink::RecordChanged(field);
    // Only a whole-record change (a null field) reaches the container; a change to a single field
    // stays with the link.
    if (!field)
        multiEdit_->DoRecordChanged();
}

void TVtXMultiDataLink::UpdateData()
{
    TFieldDataLink::UpdateData();
    multiEdit_->DoUpdateData();
}

void TVtXMultiDataLink::FocusControl(TField** field)
{
    TFieldDataLink::FocusControl(field);
    if (field && *field) {
        // The container tries to move the focus to this field's control; SelectedField changes
        // only when that succeeds.
        multiEdit_->SetSelectedField(*field);
        // The pointer is cleared only when the container took the focus, so the caller can tell
        // the request was met.
        if (multiEdit_->SelectedField() == *field)
            *field = nullptr;
    }
}

// ---- TVtXDBMultiControls

TVtXDBMultiControls::TVtXDBMultiControls(QWidget* parent)
    : QWidget(parent), dataLink_(std::make_unique<TVtXMultiDataLink>(this))
{
    resize(200, 200);
    CreateClientPanel();
}

TVtXDBMultiControls::~TVtXDBMultiControls()
{
    // Runs the teardown only if a derived destructor has not already done so; destroying_ turns
    // the second call into a no-op.
    Destroying();
    dataLink_.reset();
}

void TVtXDBMultiControls::Destroying()
{
    // Teardown is one-shot: BeforeDestroy fires and the controls are destroyed once, however many
    // destructors call this.
    if (destroying_)
        return;
    destroying_ = true;
    if (BeforeDestroy)
        BeforeDestroy(this);
    DestroyControls();
}

void TVtXDBMultiControls::CreateClientPanel()
{
    clientPanel_ = new TVtXSubPanel(this);
    // The panel starts out covering the whole widget; resizeEvent keeps it that way.
    clientPanel_->setGeometry(rect());
}

void TVtXDBMultiControls::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (clientPanel_)
        clientPanel_->setGeometry(rect());
}

void TVtXDBMultiControls::SetUpdatingControls(bool value)
{
    updatingControls_ = value;
    // The panel's own flag follows the container's, so both change together.
    if (clientPanel_)
        clientPanel_->UpdatingControls = value;
}

void TVtXDBMultiControls::SetSelectedField(TField* field)
{
    // selectedField_ is a QPointer, so it reads as null once the field object is deleted.
    if (SetFocusByField(field))
        selectedField_ = field;
}

void TVtXDBMultiControls::SetDataSource(TDataSource* value)
{
    // Setting the source the link already has is a no-op.
    if (value == dataLink_->DataSource())
        return;
    dataLink_->SetDataSource(value);
}

void TVtXDBMultiControls::SetColor(TColor value)
{
    color_ = value;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ColorToQColor(value, &palette));
    setPalette(palette);
    // The panel gets the same palette, so it shows the container's colour too.
    if (clientPanel_)
        clientPanel_->setPalette(palette);
}

void TVtXDBMultiControls::Loaded()
{
    // The loading flag is cleared before the rebuild, so overrides that return early while
    // Loading() is set do their work here.
    loading_ = false;
    RecreateControls();
}

void TVtXDBMultiControls::RecreateControls()
{
    // While the controls are being updated, no teardown happens in the middle of that pass.
    if (!updatingControls_)
        DestroyControls();
}

void TVtXDBMultiControls::ClearEditControls()
{
    if (!updatingControls_)
        DestroyControls();
}

// ---- helpers

namespace {

// The index of a class's published property, remembered per class and name (the names are the
// literals of the callers, so their addresses do as keys).
int PropertyIndex(const QMetaObject* cls, const char* name)
{
    // Misses are cached as well: a class without the property stores -1, so later calls skip the
    // meta-object search.
    static QHash<std::pair<const QMetaObject*, const char*>, int> indexes;
    // The key holds the name's address, not its text. Two equal literals at different addresses
    // get separate entries that hold the same index.
    const auto key = std::pair(cls, name);
    const auto found = indexes.constFind(key);
    if (found != indexes.constEnd())
        return *found;
    const int index = cls->indexOfProperty(name);
    indexes.insert(key, index);
    return index;
}

}  // namespace

bool IsPropPublished(const QObject* control, const char* name)
{
    // A null control counts as not publishing the property.
    return control && PropertyIndex(control->metaObject(), name) >= 0;
}

bool SetPropIfPublished(QObject* control, const char* name, const QVariant& value)
{
    if (!control)
        return false;
    const int index = PropertyIndex(control->metaObject(), name);
    if (index < 0)
        return false;
    // The result of the write is ignored; the function returns true whenever the property exists.
    control->metaObject()->property(index).write(control, value);
    return true;
}

void SetBoundCaptionProp(QObject* control, const QString& text)
{
    SetPropIfPublished(control, "BoundCaption", text);
}

void SetCaptionProp(QObject* control, const QString& text)
{
    SetPropIfPublished(control, "Caption", text);
}

TVtXBoundLabel* GetBoundLabelProp(QObject* control)
{
    // The bound label comes from the TVtXBoundLabelHost interface, not from a published property.
    const auto* host = dynamic_cast<const TVtXBoundLabelHost*>(control);
    return host ? host->BoundLabel() : nullptr;
}

void GetDataFieldProp(QObject* control, QString& name)
{
    const int index = control ? PropertyIndex(control->metaObject(), "DataField") : -1;
    // The name is empty for a null control and for a class without DataField.
    name = index >= 0 ? control->metaObject()->property(index).read(control).toString() : QString();
}

}  // namespace corvix
