#pragma once

// Controls that show and edit a field of a data source (through a field data link), and the
// navigator that moves through a dataset and edits it. Each publishes "DataSource" and
// "DataField".

#include "Exceptions.h"
#include "MaskEdit.h"
#include "Panels.h"
#include "db/DataSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QToolButton>

#include <array>
#include <functional>

namespace corvix {

CORVIX_EXCEPTION_CLASS(EOutOfResources, Exception)

// Runs a handler of a Qt event so that no exception leaves it: an error goes to the application's
// exception display.
void GuardedHandler(const std::function<void()>& handler);

// The DataSource, DataField and ReadOnly properties of a data-aware control over its field data
// link (a read-only link never puts the field into editing).
#define CORVIX_DATA_AWARE                              \
    CORVIX_PUBLISHED(corvix::TDataSource*, DataSource) \
    CORVIX_PUBLISHED(QString, DataField)               \
    CORVIX_PUBLISHED(bool, ReadOnly)                   \
public:                                                \
    bool ReadOnly() const                              \
    {                                                  \
        return dataLink_.ReadOnly();                   \
    }                                                  \
    void SetReadOnly(bool value)                       \
    {                                                  \
        dataLink_.SetReadOnly(value);                  \
    }                                                  \
    corvix::TDataSource* DataSource() const            \
    {                                                  \
        return dataLink_.DataSource();                 \
    }                                                  \
    void SetDataSource(corvix::TDataSource* value)     \
    {                                                  \
        dataLink_.SetDataSource(value);                \
    }                                                  \
    QString DataField() const                          \
    {                                                  \
        return dataLink_.FieldName();                  \
    }                                                  \
    void SetDataField(const QString& value)            \
    {                                                  \
        dataLink_.SetFieldName(value);                 \
    }                                                  \
    corvix::TField* Field() const                      \
    {                                                  \
        return dataLink_.Field();                      \
    }                                                  \
    corvix::TFieldDataLink* DataLink()                 \
    {                                                  \
        return &dataLink_;                             \
    }                                                  \
                                                       \
protected:                                             \
    corvix::TFieldDataLink dataLink_;                  \
                                                       \
private:

// An edit over a field, laid out by the field's edit mask and limited to its size.
class TDBEdit : public TMaskEdit {
    Q_OBJECT
    CORVIX_DATA_AWARE
public:
    explicit TDBEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // A paste or drop through the mask, outside the keys, changes the field all the same.
    void MaskedChange() override { dataLink_.SetModified(); }
    // The field's text while editing, else its display text; its size limits the length.
    virtual void DataChange();

private:
    void EditingChange();
};

class TDBText : public QLabel {
    Q_OBJECT
    CORVIX_DATA_AWARE
public:
    explicit TDBText(QWidget* parent = nullptr);
};

// A check box over a Boolean field (or a text field holding ValueChecked / ValueUnchecked).
class TDBCheckBox : public QCheckBox {
    Q_OBJECT
    CORVIX_DATA_AWARE
public:
    explicit TDBCheckBox(QWidget* parent = nullptr);
    QString ValueChecked = QStringLiteral("True");
    QString ValueUnchecked = QStringLiteral("False");

protected:
    void nextCheckState() override;
    void focusOutEvent(QFocusEvent* event) override;
    // After the user toggled the box (the field link is editing and modified).
    virtual void Toggled() {}
    void DataChange();
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// A combo box over a field: its text (or chosen item) is the field's text.
class TDBComboBox : public QComboBox {
    Q_OBJECT
    CORVIX_DATA_AWARE
public:
    explicit TDBComboBox(QWidget* parent = nullptr);
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle value);
    bool IsListStyle() const { return style_ >= csDropDownList; }

    // Adds or inserts an item; EOutOfResources "Unable to insert a line" when the list takes no more.
    void AddItem(const QString& text);
    void InsertItem(int index, const QString& text);
    // The first item equal to text, else the first equal ignoring case; -1 when none.
    int IndexOfItem(const QString& text) const;

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    virtual void DataChange();
    virtual void UpdateData();
    // Leaving the control: writes the record.
    virtual void DoExit();
    void BaseExit();
    bool DroppedDown() const { return droppedDown_; }
    void showPopup() override;
    void hidePopup() override;

private:
    TComboBoxStyle style_ = csDropDown;
    bool droppedDown_ = false;
};

// A radio group over a field: the item whose value (Values, or the item text) is the field's text.
class TDBRadioGroup : public TRadioGroup {
    Q_OBJECT
    CORVIX_DATA_AWARE
public:
    explicit TDBRadioGroup(QWidget* parent = nullptr);
    QStringList Values;
    QString Value() const;

protected:
    void Click() override;
    void DataChange();
};

class TDBMemo : public QPlainTextEdit {
    Q_OBJECT
    CORVIX_DATA_AWARE
public:
    explicit TDBMemo(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool loading_ = false;
};

// The picture of a blob field.
class TDBImage : public QLabel {
    Q_OBJECT
    CORVIX_DATA_AWARE
public:
    explicit TDBImage(QWidget* parent = nullptr);
    bool Stretch() const { return hasScaledContents(); }
    void SetStretch(bool value) { setScaledContents(value); }
    const QImage& Picture() const { return picture_; }

private:
    void DataChange();
    QImage picture_;
};

// A drop-down that shows the ListField of the list dataset's record whose KeyField equals the
// field's value, and writes the chosen record's key into the field.
class TDBLookupComboBox : public QComboBox {
    Q_OBJECT
    CORVIX_DATA_AWARE
public:
    explicit TDBLookupComboBox(QWidget* parent = nullptr);
    void SetListSource(TDataSource* source, const QString& keyField, const QString& listField);
    int DropDownRows() const { return maxVisibleItems(); }
    void SetDropDownRows(int value) { setMaxVisibleItems(value); }
    // Reads the list dataset's records again.
    void LoadList();
    // Never narrower than the longest item of the list, up to MaxMinimumItemChars average
    // characters: a longer item is cut rather than widen the page that holds the box.
    QSize minimumSizeHint() const override;
    static constexpr int MaxMinimumItemChars = 40;

private:
    void DataChange();
    QPointer<TDataSource> listSource_;
    QString keyField_;
    QString listField_;
    QList<QVariant> keys_;
};

enum TNavigateBtn {
    nbFirst,
    nbPrior,
    nbNext,
    nbLast,
    nbInsert,
    nbDelete,
    nbEdit,
    nbPost,
    nbCancel,
    nbRefresh,
    nbApplyUpdates,
    nbCancelUpdates
};

// Twelve buttons that move through the data source's dataset and edit it.
class TDBNavigator : public QWidget {
    Q_OBJECT
    CORVIX_PUBLISHED(corvix::TDataSource*, DataSource)
public:
    explicit TDBNavigator(QWidget* parent = nullptr);
    ~TDBNavigator() override;
    TDataSource* DataSource() const { return dataLink_.DataSource(); }
    void SetDataSource(TDataSource* value);
    QToolButton* GetButton(TNavigateBtn button) const { return buttons_[button]; }
    // The button names of the glyphs: "FIRST" ... "CANCEL UPDATES".
    static QString ButtonName(TNavigateBtn button);
    // Asks before deleting (through the message runner of the program) when set.
    std::function<bool()> ConfirmDelete;
    // Before a button's action, and after it.
    std::function<void(TDBNavigator*, TNavigateBtn)> BeforeAction;
    std::function<void(TDBNavigator*, TNavigateBtn)> OnClick;

    // The button's action, as a click runs it.
    virtual void BtnClick(TNavigateBtn button);
    void UpdateButtons();

private:
    // After Edit: the field a grid over the same rows has selected, else the first one, takes
    // the keyboard.
    void FocusChosenField(TDataSet* dataSet) const;
    class TNavigatorLink : public TDataLink {
    public:
        explicit TNavigatorLink(TDBNavigator* navigator) : navigator_(navigator) {}

    protected:
        void ActiveChanged() override { navigator_->UpdateButtons(); }
        void EditingChanged() override { navigator_->UpdateButtons(); }
        void DataSetChanged() override { navigator_->UpdateButtons(); }

    private:
        TDBNavigator* navigator_;
    };
    TNavigatorLink dataLink_{this};
    std::array<QToolButton*, 12> buttons_{};
};

// The dataset a control's data source feeds, or null.
TDataSet* ControlDataSet(TDataSource* source);

}  // namespace corvix
