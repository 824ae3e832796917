#include "VtXLayoutBase.h"

#include "Colors.h"

#include <QMetaProperty>
#include <QResizeEvent>

namespace corvix {

// ---- TVtXMultiDataLink

TVtXMultiDataLink::TVtXMultiDataLink(TVtXDBMultiControls* owner) : multiEdit_(owner) {}

void TVtXMultiDataLink::ActiveChanged()
{
    TFieldDataLink::ActiveChanged();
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
        multiEdit_->SetSelectedField(*field);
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
    Destroying();
    dataLink_.reset();
}

void TVtXDBMultiControls::Destroying()
{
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
    if (clientPanel_)
        clientPanel_->UpdatingControls = value;
}

void TVtXDBMultiControls::SetSelectedField(TField* field)
{
    if (SetFocusByField(field))
        selectedField_ = field;
}

void TVtXDBMultiControls::SetDataSource(TDataSource* value)
{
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
    if (clientPanel_)
        clientPanel_->setPalette(palette);
}

void TVtXDBMultiControls::Loaded()
{
    loading_ = false;
    RecreateControls();
}

void TVtXDBMultiControls::RecreateControls()
{
    if (!updatingControls_)
        DestroyControls();
}

void TVtXDBMultiControls::ClearEditControls()
{
    if (!updatingControls_)
        DestroyControls();
}

// ---- helpers

bool IsPropPublished(const QObject* control, const char* name)
{
    return control && control->metaObject()->indexOfProperty(name) >= 0;
}

bool SetPropIfPublished(QObject* control, const char* name, const QVariant& value)
{
    if (!IsPropPublished(control, name))
        return false;
    control->setProperty(name, value);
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
    return control ? qobject_cast<TVtXBoundLabel*>(control->property("BoundLabel").value<QObject*>()) : nullptr;
}

void GetDataFieldProp(QObject* control, QString& name)
{
    name = IsPropPublished(control, "DataField") ? control->property("DataField").toString() : QString();
}

}  // namespace corvix
