#pragma once

// The compact editor of a reference field (a field holding the key of another object): two
// buttons side by side, one to look the referenced object up (what that means is the
// application's OnLookupButtonClick) and one to clear the reference. The control keeps the
// field's edit state, the buttons' enabled state, the short-cut keys, a pop-up menu with the same
// two commands and a bound caption label.

#include "VtDbEditorLink.h"
#include "VtXBoundLabel.h"

#include <QKeySequence>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <memory>

namespace corvix {

class TVtDbReferenceButtons;
class TVtXBitBtn;

// The field link of the reference buttons: it hands the link's notifications to the control,
// after its own handling, and has the buttons brought up to date after the data events that touch
// them.
class TVtReferenceDataLink : public TVtEditorDataLink {
public:
    explicit TVtReferenceDataLink(TVtDbReferenceButtons* control);
    TVtDbReferenceButtons* VtXDbLink() const { return vtXDbLink_; }

protected:
    void DataEvent(TDataEvent event, qintptr info) override;

private:
    TVtDbReferenceButtons* vtXDbLink_;
};

// The control's pop-up menu: look up and clear.
class TReferenceButtonsPopUpMenu : public QMenu {
    Q_OBJECT
public:
    explicit TReferenceButtonsPopUpMenu(TVtDbReferenceButtons* owner);
    QAction* LookupItem() const { return lookupItem_; }
    QAction* ClearItem() const { return clearItem_; }

private:
    QAction* lookupItem_;
    QAction* clearItem_;
};

class TVtDbReferenceButtons : public TVtXBoundControl<QWidget>, public IVtFieldEditor {
    Q_OBJECT
    CORVIX_PUBLISHED(QString, BoundCaption)
    CORVIX_PUBLISHED(corvix::TDataSource*, DataSource)
    CORVIX_PUBLISHED(QString, DataField)
    CORVIX_PUBLISHED(bool, ReadOnly)
    CORVIX_PUBLISHED(QKeySequence, LookupShortCut)
    CORVIX_PUBLISHED(QKeySequence, ClearShortCut)
    CORVIX_DEFAULT(ReadOnly, "False")
public:
    using TNotifyEvent = std::function<void(QObject* sender)>;

    explicit TVtDbReferenceButtons(QWidget* parent = nullptr);
    ~TVtDbReferenceButtons() override;

    TField* Field() const { return dataLink_->Field(); }
    TVtReferenceDataLink* DataLink() const { return dataLink_.get(); }
    TDataSource* DataSource() const { return dataLink_->DataSource(); }
    void SetDataSource(TDataSource* value);
    QString DataField() const { return dataLink_->FieldName(); }
    void SetDataField(const QString& value);
    bool ReadOnly() const { return dataLink_->ReadOnly(); }
    void SetReadOnly(bool value);
    // The hand by default; the buttons take it too.
    void SetCursor(const QCursor& cursor);
    // The key and the modifiers that run the commands: F3 and Del.
    QKeySequence LookupShortCut() const { return lookupShortCut_; }
    void SetLookupShortCut(const QKeySequence& value) { lookupShortCut_ = value; }
    QKeySequence ClearShortCut() const { return clearShortCut_; }
    void SetClearShortCut(const QKeySequence& value) { clearShortCut_ = value; }
    TVtXBitBtn* LookupButton() const { return lookupButton_; }
    TVtXBitBtn* ClearButton() const { return clearButton_; }
    TReferenceButtonsPopUpMenu* PopupMenu() const { return popUpMenu_; }
    // The resource name of the lookup glyph shown.
    QString ImageName() const { return imageName_; }
    // The text the control holds for its field (the field's text while the field can change).
    QString Text() const { return text_; }
    void SetText(const QString& value);

    // The linked field is null.
    bool isEmpty() const;
    // Puts the dataset into edit state and clears the field: EDatabaseError ERR_NO_EDITING_DATASET
    // when the dataset cannot edit.
    virtual void ClearFieldContent();
    // False while the lookup button has the focus.
    bool CanFocus() const;
    void SetBounds(int left, int top, int width, int height) { setGeometry(left, top, width, height); }

    // The commands of the buttons, the menu and the keys.
    void LookupCommand();
    void ClearCommand();
    void UpdateButtons();

    TNotifyEvent OnLookupButtonClick;
    TNotifyEvent OnClearButtonClick;

    // The hooks of the data link.
    void DoLayoutChanged() override {}
    void DoRecordChanged() override { UpdateButtons(); }
    void DoDataSetChanged() override {}
    void DoActiveChanged(bool active) override { UpdateButtons(); }
    void DoEditingChanged() override {}

protected:
    virtual TVtXBitBtn* CreateButton(const QString& hint, const QString& resName, const std::function<void()>& onClick);
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs the keys of the control and its buttons; true when one was a command.
    bool HandleKey(QKeyEvent* event);
    void SetLookupGlyph(const QString& name);
    void DataChange();
    void FocusChanged(QWidget* old, QWidget* now);
    void DoExit();

    std::unique_ptr<TVtReferenceDataLink> dataLink_;
    TVtXBitBtn* lookupButton_ = nullptr;
    TVtXBitBtn* clearButton_ = nullptr;
    TReferenceButtonsPopUpMenu* popUpMenu_ = nullptr;
    QKeySequence lookupShortCut_{Qt::Key_F3};
    QKeySequence clearShortCut_{Qt::Key_Delete};
    QString imageName_;
    QString text_;
    bool textReadOnly_ = true;
    bool exiting_ = false;
};

// Registers the control with the form translator and draws its glyphs.
void RegisterVtDbReferenceButtons();

}  // namespace corvix
