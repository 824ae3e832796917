#pragma once

// The calendar that drops down under a date button edit: a title with the chosen date, two month
// buttons, the weekday names and six weeks of days, and a time field for the date-and-time
// styles. The arrows, page keys, Home and End move the day; Enter or a click on a day writes it
// back into the edit.

#include "DateTime.h"
#include "PopupForms.h"
#include "VtXButtonEditHost.h"

#include <QPointer>
#include <QStringList>

class QLineEdit;

namespace corvix {

class TVtXMaskEdit;

// The library's empty pop-up form: borderless, 181 x 130, white, in the default font.
class TfmCalPopBase : public TPopupForm {
    Q_OBJECT
public:
    explicit TfmCalPopBase(QWidget* parent = nullptr);
};

class TfrmCalPop : public TfmCalPopBase {
    Q_OBJECT
public:
    explicit TfrmCalPop(QWidget* parent = nullptr);

    // Sets the form up for the edit (a button edit of the library) and the style, and places it.
    void InitForm(QLineEdit* owner, TButtonEditStyle buttonEditStyle);

    int FormResult = 0;  // 1 take the date, 2 cancel
    bool DateSelected = false;
    bool IsGestioneOra() const { return isGestioneOra_; }
    TDateTime CurrentDateSelected() const { return currentDateSelected_; }
    int FontWidth() const { return fontWidth_; }
    int FontHeight() const { return fontHeight_; }
    // Cell 1..42: the day number or two blanks.
    QString CellText(int index) const { return dateArray_.value(index - 1); }
    int CurrentDateIndex() const { return currentDateIndex_; }
    QRect CellRect(int index) const;
    QRect PreviousMonthRect() const;
    QRect NextMonthRect() const;
    // The cell under a point of the day grid (strictly inside it); 0 outside.
    int CellAt(const QPoint& point) const;
    TVtXMaskEdit* TimeEdit() const { return timeEdit_; }
    // The date may be written into the owner.
    bool CanChangeDate() const;

protected:
    bool PreviewKey(QKeyEvent* event) override;
    void Deactivated() override;
    void FormClose() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FillDays();
    void MoveDays(int days);
    void SetSelected(TDateTime value);
    int FirstDayIndex() const;
    int DaysInMonth() const;
    void CloseWith(int result);
    QColor DayColor(int column) const;

    QPointer<QLineEdit> editOwner_;
    TButtonEditStyle editStyle_ = besDate;
    bool isGestioneOra_ = false;
    bool mouseDown_ = false;
    int fontWidth_ = 0;
    int fontHeight_ = 0;
    QStringList dateArray_;
    int currentDateIndex_ = 0;
    int previousDateIndex_ = 0;
    QStringList dayTitles_;
    TDateTime currentDateSelected_ = 0;
    QColor background_;
    TVtXMaskEdit* timeEdit_ = nullptr;
};

// Opens the calendar under the edit when the edit can take the focus and shows; the form, or null.
TfrmCalPop* ShowCalendarPopup(const QFont& font, QLineEdit* edit, TButtonEditStyle buttonEditStyle);

}  // namespace corvix
