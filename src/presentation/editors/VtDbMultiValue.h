#pragma once

// The editor of a string field holding a list of values joined with ";", each stored in a fixed
// text form of its content type (reference keys, dates, integers, currency amounts, floats or
// plain strings). The values show one per line, in their display form; buttons above the list
// and a pop-up menu add a value (through an input dialog), remove the selected one, empty the list
// or, for references, open the application's selection form.

#include "Panels.h"
#include "VtClasses.h"
#include "VtDbEditorLink.h"
#include "VtXBoundLabel.h"

#include <QKeySequence>
#include <QMenu>
#include <QSet>
#include <QVariant>

#include <functional>
#include <memory>

namespace corvix {

class TVtDbMultiValue;
class TVtXBitBtn;
class TVtXListBox;
class TVtXPanel;

// Supplies the description of a reference key (left empty: none).
using TGetReferenceValue = std::function<void(QObject* sender, const QString& id, QString& description)>;

// The field link of the multi-value editor: it hands the link's notifications to the control and
// reloads the values after the data events that can change them.
class TVtMultiDataLink : public TVtEditorDataLink {
public:
    explicit TVtMultiDataLink(TVtDbMultiValue* control);
    TVtDbMultiValue* VtXDbMultiValue() const { return vtXDbMultiValue_; }

protected:
    void DataEvent(TDataEvent event, qintptr info) override;

private:
    TVtDbMultiValue* vtXDbMultiValue_;
};

class TMultiValueViewerPopUpMenu : public QMenu {
    Q_OBJECT
public:
    explicit TMultiValueViewerPopUpMenu(TVtDbMultiValue* owner);
};

class TVtDbMultiValue : public TVtXBoundControl<TPanel>, public IVtFieldEditor {
    Q_OBJECT
    CORVIX_PUBLISHED(QString, BoundCaption)
    CORVIX_PUBLISHED(corvix::TDataSource*, DataSource)
    CORVIX_PUBLISHED(QString, DataField)
    CORVIX_PUBLISHED(bool, ReadOnly)
    CORVIX_PUBLISHED(QKeySequence, ShortCut)
    CORVIX_PUBLISHED(bool, Sorted)
    CORVIX_PUBLISHED(corvix::vtclasses_enums::TMultiValueContentType, ContentType)
    CORVIX_DEFAULT(ContentType, "mcReference")
    CORVIX_DEFAULT(ReadOnly, "False")
    CORVIX_DEFAULT(Sorted, "True")
public:
    using TNotifyEvent = std::function<void(QObject* sender)>;

    explicit TVtDbMultiValue(QWidget* parent = nullptr);
    ~TVtDbMultiValue() override;

    TField* Field() const { return dataLink_->Field(); }
    TVtMultiDataLink* DataLink() const { return dataLink_.get(); }
    TDataSource* DataSource() const { return dataLink_->DataSource(); }
    void SetDataSource(TDataSource* value);
    QString DataField() const { return dataLink_->FieldName(); }
    // Reloads the values.
    void SetDataField(const QString& value);
    bool ReadOnly() const { return dataLink_->ReadOnly(); }
    void SetReadOnly(bool value);
    void SetColor(const QColor& color);
    void SetCursor(const QCursor& cursor);
    // The key and modifiers of the lookup command; F3.
    QKeySequence ShortCut() const { return shortCut_; }
    void SetShortCut(const QKeySequence& value) { shortCut_ = value; }
    TMultiValueContentType ContentType() const { return contentType_; }
    // Reloads the values and arranges the buttons again.
    void SetContentType(TMultiValueContentType value);
    bool Sorted() const { return sorted_; }
    // Turned on, the values are put in order (the field is not written).
    void SetSorted(bool value);
    TGetReferenceValue OnGetReferenceValue() const { return onGetReferenceValue_; }
    // Forgets the text last loaded and reloads the values.
    void SetOnGetReferenceValue(const TGetReferenceValue& value);
    TNotifyEvent OnButtonClick;

    TVtXListBox* ListBox() const { return listBox_; }
    TVtXPanel* ButtonsPanel() const { return buttonsPanel_; }
    TVtXBitBtn* AddButton() const { return addButton_; }
    TVtXBitBtn* DeleteButton() const { return deleteButton_; }
    TVtXBitBtn* LookupButton() const { return lookupButton_; }
    TVtXBitBtn* DeleteAllButton() const { return deleteAllButton_; }
    QAction* AddMenuItem() const { return addMenuItem_; }
    QAction* DeleteMenuItem() const { return deleteMenuItem_; }
    QAction* LookupMenuItem() const { return lookupMenuItem_; }
    QAction* DeleteAllMenuItem() const { return deleteAllMenuItem_; }
    TMultiValueViewerPopUpMenu* PopupMenu() const { return popUpMenu_; }

    // The values in display form, in list order, and their stored forms.
    QStringList Values() const;
    QStringList StoredValues() const;
    // The field text last loaded.
    QString OldValue() const { return oldValue_; }
    // True without a linked field, else whether the field is null.
    bool isEmpty() const;
    void SetBounds(int left, int top, int width, int height) { setGeometry(left, top, width, height); }

    // Reads the values from the field (nothing when its text is the one last loaded). A part that is
    // no value of the content type empties the list, turns the commands off until a good load and
    // raises EConvertError.
    void LoadValues();
    // Adds a value given in display form (as the input dialog answers it) at its place;
    // EComponentError ERR_VALUE_ALREADY_EXISTS when its stored form is in the list already.
    void AddValue(const QString& value);
    // The commands of the buttons, the menu and the keys.
    void AddCommand();
    void DeleteCommand();
    void DeleteAllCommand();
    void LookupCommand();
    void UpdateButtons();

    // The hooks of the data link.
    void DoLayoutChanged() override {}
    void DoRecordChanged() override { GuardedLoad(); }
    void DoDataSetChanged() override {}
    void DoActiveChanged(bool active) override { UpdateButtons(); }
    virtual void DoUpdateData() {}
    void DoEditingChanged() override { UpdateButtons(); }
    // Loads the values, the error going to the application's error display (the loads of the data
    // events and of the setters, so that a bad text never breaks the dataset's or the caller's work).
    void GuardedLoad();

protected:
    virtual TVtXBitBtn* CreateButton(const QString& hint, const QString& resName, const std::function<void()>& onClick);
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The caption stands above the buttons' row.
    void BoundLabelMade(TVtXBoundLabel* label) override;

private:
    struct TValue {
        QVariant Typed;   // the value: a key or text (QString), a date (double), an integer (qint64),
                          // an amount (Currency) or a float (double)
        QString Stored;   // the text in the field
        QString Display;  // the text in the list
    };
    // A stored part as a value; EConvertError when it is no value of the content type.
    TValue FromStored(const QString& part) const;
    // A typed value with its stored and display forms (a reference asks for its description).
    TValue MakeValue(const QVariant& typed) const;
    bool Less(const QVariant& a, const QVariant& b) const;
    // The index a value takes: before the first greater one when sorted, else the top.
    qsizetype InsertionIndex(const QVariant& typed) const;
    void InsertValue(const TValue& value);
    void FillList();
    void WriteField();
    void ArrangeButtons();
    void RequireEditing();
    bool HandleKey(QKeyEvent* event);
    // The index of a stored form in the values; -1 when none.
    qsizetype IndexOfStored(const QString& stored) const;

    std::unique_ptr<TVtMultiDataLink> dataLink_;
    TVtXPanel* buttonsPanel_ = nullptr;
    TVtXListBox* listBox_ = nullptr;
    TVtXBitBtn* addButton_ = nullptr;
    TVtXBitBtn* deleteButton_ = nullptr;
    TVtXBitBtn* lookupButton_ = nullptr;
    TVtXBitBtn* deleteAllButton_ = nullptr;
    QAction* addMenuItem_ = nullptr;
    QAction* deleteMenuItem_ = nullptr;
    QAction* lookupMenuItem_ = nullptr;
    QAction* deleteAllMenuItem_ = nullptr;
    TMultiValueViewerPopUpMenu* popUpMenu_ = nullptr;
    QList<TValue> values_;
    QSet<QString> storedForms_;
    TMultiValueContentType contentType_ = mcReference;
    QKeySequence shortCut_{Qt::Key_F3};
    TGetReferenceValue onGetReferenceValue_;
    QString oldValue_;
    QString failedText_;
    bool sorted_ = true;
    bool updatingField_ = false;
    bool loadFailed_ = false;
};

// Registers the control with the form translator and draws its glyphs.
void RegisterVtDbMultiValue();

}  // namespace corvix
