#pragma once

// The library's data-aware controls: the platform's with a bound caption, a combo box that shows
// display texts while storing codes, a check box and radio group that write at once, a navigator
// that can append, an edit that swallows Delete while the dataset cannot be edited.

#include "DBCtrls.h"
#include "VtXBoundLabel.h"
#include "VtXControls.h"

#include <QStringList>

namespace corvix {

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// The background colour and the tab stop of a control as published properties: the colour paints
// the control's base and window; a control that is no tab stop still takes the focus by a click.
void SetControlColor(QWidget* control, TColor value);
void SetControlTabStop(QWidget* control, bool value);
// What is typed, turned to the character case.
QString CasedText(const QString& text, TEditCharCase charCase);

#define CORVIX_VTX_TABSTOP                          \
    CORVIX_PUBLISHED(bool, TabStop)                 \
public:                                             \
    bool TabStop() const                            \
    {                                               \
        return (focusPolicy() & Qt::TabFocus) != 0; \
    }                                               \
    void SetTabStop(bool value)                     \
    {                                               \
        corvix::SetControlTabStop(this, value);     \
    }                                               \
                                                    \
private:
#define CORVIX_VTX_COLOR                      \
    CORVIX_PUBLISHED(int, Color)              \
public:                                       \
    corvix::TColor Color() const              \
    {                                         \
        return vtxColor_;                     \
    }                                         \
    void SetColor(corvix::TColor value)       \
    {                                         \
        if (value == vtxColor_)               \
            return;                           \
        vtxColor_ = value;                    \
        corvix::SetControlColor(this, value); \
    }                                         \
                                              \
private:                                      \
    corvix::TColor vtxColor_ = corvix::clWindow;
#define CORVIX_VTX_CHARCASE                                            \
    Q_PROPERTY(int CharCase READ CharCaseValue WRITE SetCharCaseValue) \
public:                                                                \
    corvix::TEditCharCase CharCase = corvix::ecNormal;                 \
    int CharCaseValue() const                                          \
    {                                                                  \
        return CharCase;                                               \
    }                                                                  \
    void SetCharCaseValue(int value)                                   \
    {                                                                  \
        CharCase = corvix::TEditCharCase(value);                       \
    }                                                                  \
                                                                       \
private:

class TVtXDBEdit : public TVtXBoundControl<TDBEdit> {
    Q_OBJECT
    CORVIX_PUBLISHED(QString, BoundCaption)
    CORVIX_VTX_COLOR
    CORVIX_VTX_TABSTOP
    CORVIX_VTX_CHARCASE
public:
    explicit TVtXDBEdit(QWidget* parent = nullptr);

protected:
    // Delete does nothing while the data source browses and does not edit by itself.
    void keyPressEvent(QKeyEvent* event) override;
    bool DeleteRefused(const QKeyEvent* event) const;
};

class TVtXDBText : public TDBText {
    Q_OBJECT
public:
    using TDBText::TDBText;
};

// A check box writing the record as soon as it is toggled (ImmediateUpdate); when that fails the
// field shows again and the error goes on. Sized and painted as the library's check box.
class TVtXDBCheckBox : public TDBCheckBox {
    Q_OBJECT
    CORVIX_VTX_TABSTOP
    Q_PROPERTY(bool ImmediateUpdate MEMBER ImmediateUpdate)
    CORVIX_PUBLISHED(int, BoxColor)
public:
    explicit TVtXDBCheckBox(QWidget* parent = nullptr);
    bool ImmediateUpdate = true;
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    TColor BoxColor() const { return boxColor_; }
    void SetBoxColor(TColor value);
    bool Transparent() const { return !autoFillBackground(); }
    void SetTransparent(bool value) { setAutoFillBackground(!value); }
    const TCheckBoxPaintPlan& LastPaint() const { return lastPaint_; }
    QSize sizeHint() const override;

protected:
    void Toggled() override;
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    bool autoSize_ = true;
    TColor boxColor_ = clWindow;
    TCheckBoxPaintPlan lastPaint_;
};

class TVtXDBComboBox;

// The item list of a TVtXDBComboBox: adding or inserting raises EOutOfResources ("Unable to insert a
// line") when the combo box takes no more; IndexOf searches exactly, then ignoring case.
class TVtComboBoxStrings {
public:
    explicit TVtComboBoxStrings(TVtXDBComboBox* combo) : combo_(combo) {}
    void Add(const QString& text);
    void Insert(int index, const QString& text);
    int IndexOf(const QString& text) const;
    int Count() const;
    QString operator[](int index) const;
    void Clear();
    void SetTexts(const QStringList& texts);

private:
    TVtXDBComboBox* combo_;
};

// A combo box whose Items are display texts and whose Values are the stored texts at the same
// index.
class TVtXDBComboBox : public TVtXBoundControl<TDBComboBox> {
    Q_OBJECT
    CORVIX_PUBLISHED(QString, BoundCaption)
    CORVIX_PUBLISHED(QStringList, Values)
    CORVIX_VTX_COLOR
    CORVIX_VTX_TABSTOP
public:
    explicit TVtXDBComboBox(QWidget* parent = nullptr);
    TVtComboBoxStrings& Items() { return items_; }
    QStringList Values() const { return values_; }
    void SetValues(const QStringList& values) { values_ = values; }

    // The first text equal to text, else the first equal ignoring case; -1 when none.
    static int IndexOfText(const QStringList& list, const QString& text);
    QString ValueToDisplay(const QString& value) const;
    QString DisplayToValue(const QString& display) const;
    // The control text for the drop-down and simple styles, the chosen item for the list styles.
    QString CurrentDisplayText() const;
    void ShowText(const QString& text);

protected:
    void DataChange() override;
    void UpdateData() override;
    void DoExit() override;

private:
    QStringList ItemTexts() const;
    TVtComboBoxStrings items_{this};
    QStringList values_;
};

// A radio group writing the record as soon as an item is chosen (ImmediateUpdate); when that fails
// the field gets its old value back, the group takes the focus and the error goes on.
class TVtXDBRadioGroup : public TDBRadioGroup {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ title WRITE setTitle)
    CORVIX_VTX_COLOR
    CORVIX_VTX_TABSTOP
    Q_PROPERTY(bool ImmediateUpdate MEMBER ImmediateUpdate)
public:
    using TDBRadioGroup::TDBRadioGroup;
    bool ImmediateUpdate = true;

protected:
    void Click() override;
};

// A memo that can turn what is typed to upper or lower case (CharCase).
class TVtXDBMemo : public TVtXBoundControl<TDBMemo, true> {
    Q_OBJECT
    CORVIX_PUBLISHED(QString, BoundCaption)
    CORVIX_VTX_COLOR
    CORVIX_VTX_TABSTOP
    CORVIX_VTX_CHARCASE
public:
    explicit TVtXDBMemo(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class TVtXDBImage : public TVtXBoundControl<TDBImage, true> {
    Q_OBJECT
    CORVIX_PUBLISHED(QString, BoundCaption)
public:
    explicit TVtXDBImage(QWidget* parent = nullptr);
};

class TVtXDBLookupComboBox : public TVtXBoundControl<TDBLookupComboBox> {
    Q_OBJECT
    CORVIX_PUBLISHED(QString, BoundCaption)
    CORVIX_VTX_COLOR
    CORVIX_VTX_TABSTOP
public:
    explicit TVtXDBLookupComboBox(QWidget* parent = nullptr);
};

enum TVtNavButtonsStyle { bsDefault, bsLinux };
enum TVtNavInsertMode { imInsert, imAppend };

// A navigator whose Insert button can append, with two glyph sets.
class TVtXDBNavigator : public TDBNavigator {
    Q_OBJECT
public:
    using TDBNavigator::TDBNavigator;
    TVtNavInsertMode InsertMode = imInsert;
    TVtNavButtonsStyle ButtonsStyle() const { return buttonsStyle_; }
    void SetButtonsStyle(TVtNavButtonsStyle value);
    void BtnClick(TNavigateBtn button) override;

private:
    TVtNavButtonsStyle buttonsStyle_ = bsDefault;
};

// Gives every windowed child of the control with a "DataSource" property the data source, depth
// first.
void SetControlsDataSource(QWidget* control, TDataSource* dataSource);

void RegisterVtXDBControls();

}  // namespace corvix
