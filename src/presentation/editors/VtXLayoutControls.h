#pragma once

// The automatic editor: one data-aware control per field of the current record, of the class the
// field's kind and settings call for, set up for the field and placed with its caption in a
// scroll box. Positions come from a field layout (columns, rows, widths and heights counted in
// character cells and text lines) or flow in one of four automatic modes.

#include "VtClasses.h"
#include "VtXForms.h"
#include "VtXLayoutBase.h"
#include "VtXMenus.h"

#include <QList>
#include <QPoint>

#include <functional>
#include <memory>

class QMenu;

namespace corvix {

namespace vtxlayoutcontrols_enums {
Q_NAMESPACE
enum TVtXMultiEditLayout { meCustomLayout, meHorizontal, meVertical, meSingleLine, meSingleColumn };
Q_ENUM_NS(TVtXMultiEditLayout)
}  // namespace vtxlayoutcontrols_enums
using namespace vtxlayoutcontrols_enums;

using TControlFieldNotifyEvent = std::function<void(QObject* sender, TField* field)>;
using TControlFieldGetRefDescEvent =
    std::function<void(QObject* sender, TField* field, const QString& id, QString& description)>;
using TSetFlagFieldEvent = std::function<void(QObject* sender, TField* field, bool& flag)>;
using TControlFieldEvent = std::function<void(QObject* sender, QWidget* control, TField* relatedField)>;
using TVtCustomLayoutEvent = std::function<void(QObject* sender, QString& layout)>;

// The cell width and line height of a font: GetFontCellMetrics unless replaced (tests fix them).
using TFontCellMetricsFunc = std::function<void(const QFont& font, bool ctl3D, int& charWidth, int& rowHeight)>;
TFontCellMetricsFunc FontCellMetricsFunc();
TFontCellMetricsFunc SetFontCellMetricsFunc(TFontCellMetricsFunc func);

// Shows the field layout dialog of the dataset at the screen point, leaving out the excluded
// fields; true on OK, after which the dataset's field list holds the chosen fields in their new
// order. ShowFieldsLayoutDialog unless replaced; unset, the command does nothing.
using TFieldsLayoutDialogFunc = std::function<bool(TDataSet* dataSet, int x, int y, const QString& excludedFields)>;
TFieldsLayoutDialogFunc FieldsLayoutDialogFunc();
TFieldsLayoutDialogFunc SetFieldsLayoutDialogFunc(TFieldsLayoutDialogFunc func);

class TVtXDBCustomMultiEdit;

// The control class the editor makes for the field (the layout entry may be null).
const QMetaObject* EditControlClassForField(TField* field, TVtXDBCustomMultiEdit* editor, TVtLayoutInfo* layoutEntry);

class TVtXDBCustomMultiEdit : public TVtXDBMultiControls {
    Q_OBJECT
public:
    explicit TVtXDBCustomMultiEdit(QWidget* parent = nullptr);
    ~TVtXDBCustomMultiEdit() override;

    void SetDataSource(TDataSource* value) override;

    // ---- layout maintenance
    void CreateStandardLayout(TVtXLabelPosition labelPosition, TAlignment captionAlignment, int captionWidth);
    void CreateStandardLayoutForFields(const QString& fieldList, TVtXLabelPosition labelPosition,
                                       TAlignment captionAlignment, int captionWidth, QChar delimiter);
    void UpdateLayout();
    void RefreshLayout() { ArrangeControls(); }
    void RecreateLayout() { RecreateControls(); }
    void ClearLayoutAndControls();
    bool LoadDictionaryLayout();
    void SaveDictionaryLayout();

    // ---- focus and look-up
    bool SetFocusByField(TField* field) override;
    bool SetFocusByFieldName(const QString& fieldName);
    bool SetFocusEditControl(int firstControlPos, bool noTabStop);
    bool SetFocusEdit();
    QWidget* GetFocusedEditControl() const;
    TField* GetFocusedField() const;
    QWidget* GetEditControl(int pos) const;
    int EditControlCount() const { return int(controlList_.size()); }
    QWidget* GetEditControlByField(TField* field) const;
    QWidget* GetEditControlByFieldName(const QString& fieldName) const;
    void SetEditColorByField(TField* field, TColor bgColor);
    void SetEditColorByFieldName(const QString& fieldName, TColor bgColor);
    void SetEditReadOnly(QWidget* editControl, bool isReadOnly);
    void SetEditReadOnlyByFieldName(const QString& fieldName, bool isReadOnly);
    void GetEditAreaDimension(int& areaWidth, int& areaHeight) const;
    TVtXScrollBox* InternalScrollBox() const { return scrollBox_; }
    TVtXScrollBox* ScrollBox() const { return scrollBox_; }
    const QPixmap* BackgroundBitmap() const { return scrollBox_->BackgroundBitmap(); }
    const QList<QWidget*>& ControlList() const { return controlList_; }
    int EditAreaWidth() const { return editAreaWidth_ + margin_; }
    int EditAreaHeight() const { return editAreaHeight_ + margin_; }
    QString ExcludedFields() const { return excludedFields_; }

    // ---- the structural operations
    void RecreateControls() override;
    void DestroyControls() override;
    void ArrangeControls() override;
    void DoLayoutChanged() override { ArrangeControls(); }
    void DoActiveChanged(bool active) override;
    void SetBounds(int left, int top, int width, int height);
    void Loaded() override;

    // ---- the change fields layout command
    TVtXPopUpMenu* Fpm() const { return fpm_; }
    TVtXMenuItem* miLayoutCampi() const { return miLayoutCampi_; }
    // Shows Fpm at the screen point, which the command then opens its dialog at.
    void PopupFpm(const QPoint& globalPos);
    void LayoutCampiClick();

    // ---- properties
    TVtCustomLayout* CustomLayout() const { return customLayout_.get(); }
    void SetCustomLayout(const TVtCustomLayout* value);
    TVtXMultiEditLayout Layout() const { return layout_; }
    void SetLayout(TVtXMultiEditLayout value);
    QString LayoutName() const { return layoutName_; }
    void SetLayoutName(const QString& value) { layoutName_ = value; }
    bool DisplayCaptions() const { return displayCaptions_; }
    void SetDisplayCaptions(bool value) { SetAndArrange(displayCaptions_, value); }
    int MaxEditControlWidth() const { return maxEditControlWidth_; }
    void SetMaxEditControlWidth(int value) { SetAndArrange(maxEditControlWidth_, value); }
    int MinOffsetWidth() const { return minOffsetWidth_; }
    void SetMinOffsetWidth(int value) { SetAndArrange(minOffsetWidth_, value); }
    int Margin() const { return margin_; }
    void SetMargin(int value) { SetAndArrange(margin_, value); }
    int VertPixelSpacing() const { return vertPixelSpacing_; }
    void SetVertPixelSpacing(int value) { SetAndArrange(vertPixelSpacing_, value); }
    TColor RequiredFieldColor() const { return requiredFieldColor_; }
    void SetRequiredFieldColor(TColor value) { SetAndArrange(requiredFieldColor_, value); }
    TColor EditFieldColor() const { return editFieldColor_; }
    void SetEditFieldColor(TColor value) { SetAndArrange(editFieldColor_, value); }
    TColor ReadOnlyFieldColor() const { return readOnlyFieldColor_; }
    void SetReadOnlyFieldColor(TColor value) { SetAndArrange(readOnlyFieldColor_, value); }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);
    bool UseReferenceButtons() const { return useReferenceButtons_; }
    void SetUseReferenceButtons(bool value);
    TBorderStyle BorderStyle() const { return scrollBox_->BorderStyle(); }
    void SetBorderStyle(TBorderStyle value) { scrollBox_->SetBorderStyle(value); }
    QString BackgroundBitmapfileName() const { return scrollBox_->BackgroundBitmapfileName(); }
    void SetBackgroundBitmapfileName(const QString& value);

    TVtXNotifyEvent OnClick() const { return onClick_; }
    void SetOnClick(TVtXNotifyEvent value) { onClick_ = std::move(value); }
    TControlFieldNotifyEvent OnButtonEditClick() const { return onButtonEditClick_; }
    // Also binds the button handlers of every created control again.
    void SetOnButtonEditClick(TControlFieldNotifyEvent value);

    TControlFieldNotifyEvent OnControlEnter;
    TControlFieldNotifyEvent OnControlExit;
    TSetFlagFieldEvent OnIsReferenceField;
    TControlFieldGetRefDescEvent OnGetReferenceDesc;
    TControlFieldEvent OnAfterSetupControl;
    TControlFieldEvent OnSetControlAttributes;
    TVtCustomLayoutEvent OnAssignCustomLayout;
    TVtXNotifyEvent BeforeArrangeControls;
    TVtXNotifyEvent AfterArrangeControls;

    // The class-wide defaults the constructor copies (the library's start-up sets them).
    static TColor DefaultRequiredFieldColor;
    static TColor DefaultEditFieldColor;
    static TColor DefaultReadOnlyFieldColor;
    static bool DefaultUseReferenceButtons;

protected:
    void CreateClientPanel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Creates, sets up and lists the field's control; null when the layout leaves the field out.
    QWidget* CreateEditControl(TField* field);
    void SetControlAttributes(QWidget* control, TField* field);
    void BindButtonHandlers(QWidget* control);

private:
    template <class T>
    void SetAndArrange(T& member, const T& value)
    {
        member = value;
        ArrangeControls();
    }
    TField* FieldOfControl(QObject* control) const;
    TVtLayoutInfo* LayoutEntryOf(TField* field) const;
    bool AnyControlFocused() const;
    void ScrollBoxClick();
    void RebuildAfterFieldsDialog();

    QString excludedFields_;
    TVtXMultiEditLayout layout_ = meCustomLayout;
    bool displayCaptions_ = true;
    TVtXScrollBox* scrollBox_ = nullptr;
    QList<QWidget*> controlList_;
    int maxEditControlWidth_ = 70;
    int scrollWidth_ = 0;
    int scrollHeight_ = 0;
    TVtXMenuItem* miLayoutCampi_ = nullptr;
    TControlFieldNotifyEvent onButtonEditClick_;
    std::unique_ptr<TVtCustomLayout> customLayout_;
    TColor requiredFieldColor_;
    TColor editFieldColor_;
    TColor readOnlyFieldColor_;
    bool readOnly_ = false;
    TVtXNotifyEvent onClick_;
    QString layoutName_;
    int editAreaWidth_ = 0;
    int editAreaHeight_ = 0;
    int minOffsetWidth_ = 2;
    int margin_ = 8;
    int vertPixelSpacing_ = 1;
    bool useReferenceButtons_;
    TVtXPopUpMenu* fpm_ = nullptr;
    QPoint popupPoint_;
    // The custom layout was built by CreateStandardLayout (from all fields, not assigned).
    bool standardLayout_ = false;
};

// The editor with its settings published by name.
class TVtXDBMultiEdit : public TVtXDBCustomMultiEdit {
    Q_OBJECT
    CORVIX_PUBLISHED(corvix::vtxlayoutcontrols_enums::TVtXMultiEditLayout, Layout)
    CORVIX_PUBLISHED(QString, LayoutName)
    CORVIX_PUBLISHED(bool, DisplayCaptions)
    CORVIX_PUBLISHED(int, MaxEditControlWidth)
    CORVIX_PUBLISHED(int, Margin)
    CORVIX_PUBLISHED(int, VertPixelSpacing)
    CORVIX_PUBLISHED(int, RequiredFieldColor)
    CORVIX_PUBLISHED(int, EditFieldColor)
    CORVIX_PUBLISHED(int, ReadOnlyFieldColor)
    CORVIX_PUBLISHED(bool, ReadOnly)
    CORVIX_PUBLISHED(bool, UseReferenceButtons)
    CORVIX_PUBLISHED(QString, BackgroundBitmapfileName)
    CORVIX_DEFAULT(Layout, "meCustomLayout")
    CORVIX_DEFAULT(DisplayCaptions, "True")
    CORVIX_DEFAULT(MaxEditControlWidth, "70")
    CORVIX_DEFAULT(Margin, "8")
    CORVIX_DEFAULT(VertPixelSpacing, "1")
    CORVIX_DEFAULT(ReadOnly, "False")
    CORVIX_DEFAULT(UseReferenceButtons, "False")
public:
    using TVtXDBCustomMultiEdit::TVtXDBCustomMultiEdit;
};

// The class-wide defaults of the editors: required fields yellow, others the window colour, no
// reference buttons; and the editor's class name for the form translator.
void InitializeVtXLayoutControls();

}  // namespace corvix
