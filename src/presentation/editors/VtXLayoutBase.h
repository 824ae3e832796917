#pragma once

// The base of the containers that build one data-aware control per field of a dataset: the field
// data link that hands the dataset's notifications to the container, the client panel, the
// selected field, and the operations every such container implements.

#include "VtXBoundLabel.h"
#include "VtXControls.h"
#include "db/DataSource.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace corvix {

class TVtXDBMultiControls;

using TVtXNotifyEvent = std::function<void(QObject* sender)>;

// The field data link of a multi-control container: after its own handling each notification goes
// on to the container.
class TVtXMultiDataLink : public TFieldDataLink {
public:
    explicit TVtXMultiDataLink(TVtXDBMultiControls* owner);
    TVtXDBMultiControls* MultiEdit() const { return multiEdit_; }
    bool VisualControl = true;

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;
    void FocusControl(TField** field) override;

private:
    TVtXDBMultiControls* multiEdit_;
};

class TVtXDBMultiControls : public QWidget {
    Q_OBJECT
public:
    explicit TVtXDBMultiControls(QWidget* parent = nullptr);
    ~TVtXDBMultiControls() override;

    bool UpdatingControls() const { return updatingControls_; }
    // Also suspends the client panel's painting.
    void SetUpdatingControls(bool value);
    TField* SelectedField() const { return selectedField_; }
    // Kept only when the field's control takes the focus.
    void SetSelectedField(TField* field);
    TDataSource* DataSource() const { return dataLink_->DataSource(); }
    virtual void SetDataSource(TDataSource* value);
    TVtXSubPanel* VtXClientPanel() const { return clientPanel_; }
    int ClientBorderWidth() const { return clientBorderWidth_; }
    void SetClientBorderWidth(int value) { clientBorderWidth_ = value; }
    TVtXMultiDataLink* DataLink() const { return dataLink_.get(); }
    // Copied to the client panel.
    TColor Color() const { return color_; }
    void SetColor(TColor value);
    // While loading, rebuilds and arrangements wait for Loaded.
    bool Loading() const { return loading_; }
    void BeginLoading() { loading_ = true; }
    virtual void Loaded();

    virtual void RecreateControls();
    virtual void DestroyControls() {}
    virtual void ArrangeControls() {}
    virtual void DoLayoutChanged() { ArrangeControls(); }
    virtual void DoRecordChanged() {}
    virtual void DoDataSetChanged() {}
    virtual void DoActiveChanged(bool active) {}
    virtual void DoUpdateData() {}
    virtual void DoEditingChanged() {}
    virtual bool SetFocusByField(TField* field) { return false; }
    virtual void ClearEditControls();

    TVtXNotifyEvent AfterLayoutChanged;
    TVtXNotifyEvent BeforeDestroy;

protected:
    virtual void CreateClientPanel();
    // Fires BeforeDestroy and destroys the controls, once; the most derived destructor calls it
    // while its own DestroyControls is still the one that runs.
    void Destroying();
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<TVtXMultiDataLink> dataLink_;
    TVtXSubPanel* clientPanel_ = nullptr;
    QPointer<TField> selectedField_;
    int clientBorderWidth_ = 8;
    TColor color_ = clBtnFace;
    bool updatingControls_ = false;
    bool loading_ = false;
    bool destroying_ = false;
};

// The helpers every multi-control container uses on its controls; each asks the control's class
// whether it publishes the property.
bool IsPropPublished(const QObject* control, const char* name);
// Sets the published property; false when the control has none.
bool SetPropIfPublished(QObject* control, const char* name, const QVariant& value);
void SetBoundCaptionProp(QObject* control, const QString& text);
void SetCaptionProp(QObject* control, const QString& text);
// The control's bound label (made on this first use); nil for a control that has none.
TVtXBoundLabel* GetBoundLabelProp(QObject* control);
void GetDataFieldProp(QObject* control, QString& name);

}  // namespace corvix
