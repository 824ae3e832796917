/*
 * Shows a month calendar as a pop-up under a line edit, and on close writes the picked date back
 * to that edit, with a time when the style asks for one. InitForm must run first. It sizes the
 * form from the edit's font, places it, reads the starting date from the edit's text and fills the
 * 42 day cells. Keys, clicks and the month buttons all go through SetSelected, which recomputes
 * the highlighted cell and refills the cells when the month changes. Closing sets FormResult, 1 to
 * accept and 2 to cancel, and FormClose writes back only on 1.
 */
#include "FVtCalPop.h"

#include "Application.h"
#include "Colors.h"
#include "Formats.h"
#include "VtCommonMessages.h"
#include "VtLibMessages.h"
#include "VtStrUtils.h"
#include "VtXBoundLabel.h"
#include "VtXControls.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include <cmath>

namespace corvix {

namespace {

QColor SystemColor(TColor color)
{
    return ColorToQColor(StyledSystemColor(color));
}

// Two digits with a leading zero.
QString TwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// A month button: a raised face and a triangle pointing left or right.
void PaintMonthButton(QPainter& painter, const QRect& rect, bool left)
{
    // r and b lie one past the rectangle, so the edges are drawn at r - 1 and b - 1.
    const int l = rect.left(), t = rect.top(), r = rect.left() + rect.width(), b = rect.top() + rect.height();
    painter.fillRect(rect, SystemColor(clBtnFace));
    painter.setPen(Qt::white);
    painter.drawLine(l, t, r - 1, t);
    painter.drawLine(l, t, l, b - 1);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawLine(l, b - 1, r - 1, b - 1);
    painter.drawLine(r - 1, t, r - 1, b - 1);
    const QColor text = SystemColor(clBtnText);
    painter.setPen(text);
    painter.setBrush(text);
    // The triangle points sit at fixed offsets from the corners, sized for the 16 by 16 month
    // buttons.
    const QPolygon triangle = left ? QPolygon({QPoint(r - 5, t + 3), QPoint(r - 5, b - 4), QPoint(l + 3, t + 7)})
                                   : QPolygon({QPoint(l + 4, t + 3), QPoint(l + 4, b - 4), QPoint(r - 4, t + 7)});
    painter.drawPolygon(triangle);
    painter.setBrush(Qt::NoBrush);
}

}  // namespace

// ---- TfmCalPopBase

TfmCalPopBase::TfmCalPopBase(QWidget* parent) : TPopupForm(parent)
{
    setObjectName(QStringLiteral("fmCalPopBase"));
    // This size and font hold only until InitForm fixes its own from the edit.
    resize(181, 130);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
    QFont font = this->font();
    font.setPointSize(8);
    setFont(font);
}

// ---- TfrmCalPop

TfrmCalPop::TfrmCalPop(QWidget* parent) : TfmCalPopBase(parent)
{
    setObjectName(QStringLiteral("frmCalPop"));
    setMouseTracking(true);
    // Seven column titles, column 1 first; DayColor treats columns 1 and 7 as the week end.
    dayTitles_ = {VtLibMessages::GIORNO_DO(), VtLibMessages::GIORNO_LU(), VtLibMessages::GIORNO_MA(),
                  VtLibMessages::GIORNO_ME(), VtLibMessages::GIORNO_GI(), VtLibMessages::GIORNO_VE(),
                  VtLibMessages::GIORNO_SA()};
    timeEdit_ = new TVtXMaskEdit(this);
    timeEdit_->setObjectName(QStringLiteral("meTime"));
}

bool TfrmCalPop::CanChangeDate() const
{
    // A data-aware host decides by its own rule; otherwise the edit's enabled state decides, and
    // with no edit nothing can change.
    TVtXButtonEditHost* host = editOwner_ ? ButtonEditHost(editOwner_) : nullptr;
    if (host && host->IsDataAware())
        return host->CanChangeData();
    return editOwner_ && editOwner_->isEnabled();
}

void TfrmCalPop::InitForm(QLineEdit* owner, TButtonEditStyle buttonEditStyle)
{
    CheckButtonEditOwner(owner, QStringLiteral("TfrmCalPop.GetEditFont"));
    editStyle_ = buttonEditStyle;
    DateSelected = true;
    editOwner_ = owner;
    setFont(owner->font());
    // Only the two time styles show and edit the time field; otherwise it is read-only and parked
    // outside the form.
    isGestioneOra_ = buttonEditStyle == besDateHHMM || buttonEditStyle == besDateHHMMSS;
    background_ = SystemColor(clWindow);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, background_);
    setPalette(palette);

    const QFontMetrics metrics(font());
    // Sizes derive from the edit's font: each cell is three fontWidth_ wide, and seven cells plus
    // margins give 21 * fontWidth_ + 8. Example: an average character width of 5 gives 8, cells 24
    // wide and a form 176 wide.
    fontWidth_ = int(std::nearbyint(1.6 * metrics.averageCharWidth()));
    fontHeight_ = int(std::nearbyint(4.0 / 3.0 * metrics.height()));
    // The title row, the day-title row and six week rows make 8 rows, plus 2 more for the time
    // field when it shows.
    const int height = 8 * fontHeight_ + 3 + (isGestioneOra_ ? 2 * fontHeight_ : 0);
    const int width = 21 * fontWidth_ + 8;
    setFixedSize(width, height);

    timeEdit_->setFont(owner->font());
    timeEdit_->resize(8 * fontWidth_, timeEdit_->sizeHint().height());
    timeEdit_->setReadOnly(!isGestioneOra_);
    if (isGestioneOra_)
        timeEdit_->move(7 * fontWidth_, height - 2 * fontHeight_ + 2);
    else
        timeEdit_->move(width + 10, 0);
    timeEdit_->SetEditMask(buttonEditStyle == besDateHHMM ? QStringLiteral("!99:99;1; ")
                                                          : QStringLiteral("!99:99:99;1; "));
    timeEdit_->setMaxLength(buttonEditStyle == besDateHHMM ? 5 : 8);
    // This holds only until a time is known; the time styles overwrite it below.
    timeEdit_->SetText(QStringLiteral("  =  "));
    timeEdit_->BoundLabel()->setFont(owner->font());
    timeEdit_->BoundLabel()->SetLabelPosition(lpLeftMiddle);
    timeEdit_->BoundLabel()->SetLabelSpacing(3);
    timeEdit_->SetBoundCaption(VtLibMessages::TIME_LABEL());

    // The form is placed after its size is fixed, since PlaceUnder needs the final size to shift
    // or flip it.
    move(PlaceUnder(owner, size()));

    TDateTime start = 0;
    // Text that is not a date starts at the current moment for the time styles, or at today
    // otherwise.
    if (!TryStrToDateTime(owner->text(), start))
        start = isGestioneOra_ ? Now() : Date();
    currentDateSelected_ = start;
    previousDateIndex_ = 0;
    // Day d sits in cell FirstDayIndex + d - 1. Example: a month whose day 1 is in cell 4 puts day
    // 10 in cell 13, which is row 2, column 6.
    currentDateIndex_ = FirstDayIndex() + DayOf(start) - 1;
    if (isGestioneOra_) {
        int hour = 0, min = 0, sec = 0, msec = 0;
        DecodeTime(start, hour, min, sec, msec);
        const QChar separator = GetFormatSettings().TimeSeparator;
        // The time uses the locale's separator, with seconds only for besDateHHMMSS.
        QString time = TwoDigits(hour) + separator + TwoDigits(min);
        if (buttonEditStyle == besDateHHMMSS)
            time += separator + TwoDigits(sec);
        timeEdit_->SetText(time);
    }
    FillDays();
}

int TfrmCalPop::FirstDayIndex() const
{
    return DayOfWeek(EncodeDate(YearOf(currentDateSelected_), MonthOf(currentDateSelected_), 1));
}

int TfrmCalPop::DaysInMonth() const
{
    return DaysInAMonth(YearOf(currentDateSelected_), MonthOf(currentDateSelected_));
}

void TfrmCalPop::FillDays()
{
    const int first = FirstDayIndex(), days = DaysInMonth();
    dateArray_.clear();
    // There are six rows of seven cells. Cells outside the month hold two spaces, which paint
    // blank and which the selection frame skips through its trimmed test.
    for (int index = 1; index <= 42; ++index) {
        const int day = index - first + 1;
        dateArray_ << (day >= 1 && day <= days ? QString::number(day) : QStringLiteral("  "));
    }
}

QRect TfrmCalPop::CellRect(int index) const
{
    // Example: index 9 is row 2, column 2. row + 1 skips the title and day-title rows, so its top
    // is 3 * fontHeight_ + 2.
    const int row = (index - 1) / 7 + 1;
    const int column = index - 7 * (row - 1);
    return {4 + 3 * fontWidth_ * (column - 1), fontHeight_ * (row + 1) + 2, 3 * fontWidth_, fontHeight_};
}

QRect TfrmCalPop::PreviousMonthRect() const
{
    return {4, 2, 16, 16};
}

QRect TfrmCalPop::NextMonthRect() const
{
    // The button sits at the right end of the title row, 16 wide, four pixels inside the form's
    // width.
    return {21 * fontWidth_ - 12, 2, 16, 16};
}

int TfrmCalPop::CellAt(const QPoint& point) const
{
    const int x = point.x(), y = point.y();
    // Points outside the six week rows give 0; the lower bound leaves out the day-title row.
    if (!(x > 4 && x < 21 * fontWidth_ + 4 && y > 2 * fontHeight_ + 2 && y < 8 * fontHeight_ + 2))
        return 0;
    // Example: with fontHeight_ 16, y 60 gives 58 / 16 - 1 = 2.625, truncated to row 2, whose
    // cells span y 50 to 65.
    const int row = int(std::trunc(double(y - 2) / fontHeight_ - 1));
    int column = 7;
    for (int c = 1; c <= 7; ++c)
        if (x >= 4 + 3 * fontWidth_ * (c - 1) && x < 4 + 3 * fontWidth_ * c) {
            column = c;
            break;
        }
    const int index = (row - 1) * 7 + column;
    return index >= 1 && index <= 42 ? index : 0;
}

void TfrmCalPop::SetSelected(TDateTime value)
{
    // The old year and month are read before the change, so the cells are refilled only when one
    // of them differs.
    const int oldYear = YearOf(currentDateSelected_), oldMonth = MonthOf(currentDateSelected_);
    previousDateIndex_ = currentDateIndex_;
    currentDateSelected_ = value;
    currentDateIndex_ = FirstDayIndex() + DayOf(value) - 1;
    if (oldYear != YearOf(value) || oldMonth != MonthOf(value))
        FillDays();
    update();
}

void TfrmCalPop::MoveDays(int days)
{
    SetSelected(IncDay(currentDateSelected_, days));
}

void TfrmCalPop::CloseWith(int result)
{
    FormResult = result;
    close();
}

bool TfrmCalPop::PreviewKey(QKeyEvent* event)
{
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    const TDateTime current = currentDateSelected_;
    switch (event->key()) {
    case Qt::Key_Left: MoveDays(-1); break;
    case Qt::Key_Right: MoveDays(1); break;
    case Qt::Key_Up: MoveDays(-7); break;
    case Qt::Key_Down: MoveDays(7); break;
    case Qt::Key_PageUp: SetSelected(IncMonth(current, -1)); break;
    case Qt::Key_PageDown: SetSelected(IncMonth(current, 1)); break;
    case Qt::Key_Home: {
        TDateTime value = current;
        // Moves one year forward: 365 days, plus one when a 29 February falls in between. Example:
        // 10 March 2023 plus 365 is 9 March 2024, a leap year after February, so one day is added
        // to reach 10 March 2024.
        if (IsLeapYear(YearOf(value)) && MonthOf(value) <= 2)
            value = IncDay(value, 1);
        value = IncDay(value, 365);
        if (IsLeapYear(YearOf(value)) && MonthOf(value) >= 3)
            value = IncDay(value, 1);
        SetSelected(value);
        break;
    }
    case Qt::Key_End: {
        TDateTime value = current;
        // This mirrors Home backwards: 365 days back, plus one more when a 29 February lies in
        // between.
        if (IsLeapYear(YearOf(value)) && MonthOf(value) >= 3)
            value = IncDay(value, -1);
        value = IncDay(value, -365);
        if (IsLeapYear(YearOf(value)) && MonthOf(value) <= 2)
            value = IncDay(value, -1);
        SetSelected(value);
        break;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (isGestioneOra_) {
            int hour = 0, min = 0, sec = 0, msec = 0;
            // The edited time replaces the time of the selected date, with milliseconds set to
            // zero.
            DecodeTime(StrToTime(timeEdit_->text()), hour, min, sec, msec);
            currentDateSelected_ = DateOf(current) + EncodeTime(hour, min, sec, 0);
        }
        // An edit that cannot change closes with the cancel result 2, so nothing is written back.
        CloseWith(CanChangeDate() ? 1 : 2);
        return true;
    case Qt::Key_Escape:
        mouseDown_ = false;
        CloseWith(2);
        return true;
    default: return false;
    }
    // The navigation keys fall through to here, repaint and count as handled.
    update();
    return true;
}

void TfrmCalPop::Deactivated()
{
    // Losing activation cancels, so the edit keeps its text.
    CloseWith(2);
}

void TfrmCalPop::FormClose()
{
    // Runs once from the base closeEvent; only the accept result with an edit set writes anything.
    if (FormResult != 1 || !editOwner_)
        return;
    QString text;
    // The text format follows the style: the date alone, the date with a short time for
    // besDateHHMM, or the full date and time otherwise.
    if (!isGestioneOra_)
        text = DateToStr(currentDateSelected_);
    else if (editStyle_ == besDateHHMM)
        text = DateShortTimeToStr(currentDateSelected_);
    else
        text = DateTimeToStrFull(currentDateSelected_);
    WritePickedDateTime(editOwner_, currentDateSelected_, text);
}

QColor TfrmCalPop::DayColor(int column) const
{
    const bool weekEnd = column == 1 || column == 7;
    // With a custom style, weekday columns take the window text colour.
    if (IsCustomStyleActive() && !weekEnd)
        return SystemColor(clWindowText);
    if (IsCustomStyleActive()) {
        // The style's caption text, unless it would vanish on the background (a light style's
        // caption text is white): then the days take the colours they have without a style.
        const QColor caption = SystemColor(clCaptionText);
        if (caption != background_)
            return caption;
    }
    if (!weekEnd)
        return SystemColor(clWindowText);
    // Week-end columns take fixed colours, one for column 1 and another for column 7, with gray
    // text instead when that colour equals the background.
    const QColor color = ColorToQColor(column == 1 ? TColor(0x0000FF) : TColor(0xFF0000));
    return color == background_ ? SystemColor(clGrayText) : color;
}

void TfrmCalPop::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(SystemColor(clWindowFrame));
    painter.drawRect(0, 0, width() - 1, height() - 1);

    const int w = fontWidth_, h = fontHeight_;
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(SystemColor(clWindowText));
    // The title spans the gap between the two month buttons.
    const QRect title(20, 2, width() - 19 - 20, h - 2);
    painter.fillRect(title, background_);
    painter.drawText(
        title, Qt::AlignCenter,
        Format(QStringLiteral("%d %s, %d"),
               QVariantList{DayOf(currentDateSelected_), VtCommonMessages::GetMonthName(MonthOf(currentDateSelected_)),
                            YearOf(currentDateSelected_)}));

    painter.setFont(font());
    for (int column = 1; column <= 7; ++column) {
        painter.setPen(DayColor(column));
        painter.drawText(QRect(4 + 3 * w * (column - 1), h + 2, 3 * w, h), Qt::AlignCenter,
                         dayTitles_.value(column - 1));
    }
    // Two lines, gray above white, draw an etched separator just above the first week row.
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawLine(4, 2 * h + 2 - 3, 21 * w + 4, 2 * h + 2 - 3);
    painter.setPen(Qt::white);
    painter.drawLine(4, 2 * h + 2 - 2, 21 * w + 4, 2 * h + 2 - 2);

    for (int index = 1; index <= 42; ++index) {
        const QRect cell = CellRect(index);
        painter.fillRect(cell, background_);
        // index - 7 * ((index - 1) / 7) is the cell's column from 1 to 7, so each day takes its
        // column's colour.
        painter.setPen(DayColor(index - 7 * ((index - 1) / 7)));
        painter.drawText(cell, Qt::AlignCenter, CellText(index));
    }
    PaintMonthButton(painter, PreviousMonthRect(), true);
    PaintMonthButton(painter, NextMonthRect(), false);

    // The selected cell is redrawn bold inside a sunken frame, dark on top and left and light on
    // bottom and right; a blank cell gets no frame.
    if (currentDateIndex_ >= 1 && currentDateIndex_ <= 42 && !CellText(currentDateIndex_).trimmed().isEmpty()) {
        const QRect cell = CellRect(currentDateIndex_);
        painter.setFont(bold);
        painter.setPen(DayColor(currentDateIndex_ - 7 * ((currentDateIndex_ - 1) / 7)));
        painter.drawText(cell, Qt::AlignCenter, CellText(currentDateIndex_));
        const int l = cell.left(), t = cell.top(), r = cell.left() + cell.width() - 1,
                  b = cell.top() + cell.height() - 1;
        painter.setPen(Qt::black);
        painter.drawLine(l, t, r, t);
        painter.drawLine(l, t, l, b);
        painter.setPen(QColor(0xC0, 0xC0, 0xC0));
        painter.drawLine(l, b, r, b);
        painter.drawLine(r, t, r, b);
    }
}

void TfrmCalPop::mousePressEvent(QMouseEvent* event)
{
    // Guarded because a click may close the form and run FormClose, which writes to the edit.
    RunGuarded([&] {
        const QPoint point = event->position().toPoint();
        if (PreviousMonthRect().contains(point)) {
            SetSelected(IncMonth(currentDateSelected_, -1));
            return;
        }
        if (NextMonthRect().contains(point)) {
            SetSelected(IncMonth(currentDateSelected_, 1));
            return;
        }
        const int index = CellAt(point);
        const int first = FirstDayIndex();
        // Only cells holding a day of the shown month react, and the selection keeps its time
        // part.
        if (index >= first && index <= first + DaysInMonth() - 1) {
            mouseDown_ = true;
            SetSelected(EncodeDate(YearOf(currentDateSelected_), MonthOf(currentDateSelected_), index - first + 1) +
                        TimeOf(currentDateSelected_));
            // A click on a day closes at once, accepting only when the edit can change.
            CloseWith(CanChangeDate() ? 1 : 2);
            return;
        }
        mouseDown_ = false;
    });
}

void TfrmCalPop::mouseMoveEvent(QMouseEvent* event)
{
    // The cursor changes only while no mouse button is held.
    if (event->buttons() != Qt::NoButton)
        return;
    const QPoint point = event->position().toPoint();
    const int index = CellAt(point);
    const int first = FirstDayIndex();
    const bool overDay = index >= first && index <= first + DaysInMonth() - 1;
    const bool overButton = PreviousMonthRect().contains(point) || NextMonthRect().contains(point);
    // Over a day when nothing may change, the cursor is left as it was; away from the days it
    // returns to the default unless the pointer is over a month button and changes are allowed.
    if ((overDay || overButton) && CanChangeDate())
        setCursor(Qt::PointingHandCursor);
    else if (!overDay)
        unsetCursor();
}

void TfrmCalPop::mouseReleaseEvent(QMouseEvent*)
{
    // DateSelected is set only when the press landed on a day.
    if (mouseDown_)
        DateSelected = true;
    mouseDown_ = false;
}

void TfrmCalPop::showEvent(QShowEvent* event)
{
    TfmCalPopBase::showEvent(event);
    // Focus goes to the time field with its text selected; its key presses still reach PreviewKey
    // first through the form's filter.
    if (timeEdit_->isEnabled()) {
        timeEdit_->setFocus();
        timeEdit_->selectAll();
    }
}

TfrmCalPop* ShowCalendarPopup(const QFont&, QLineEdit* edit, TButtonEditStyle buttonEditStyle)
{
    // A missing, disabled, hidden or non-focusable edit gets no pop-up, and the result is null.
    if (!edit || !edit->isEnabled() || !edit->isVisible() || edit->focusPolicy() == Qt::NoFocus)
        return nullptr;
    // The unique_ptr frees the form if InitForm throws. Once the form is shown it is released,
    // since the form deletes itself when closed.
    auto form = std::make_unique<TfrmCalPop>();
    form->InitForm(edit, buttonEditStyle);
    form->ShowPopup();
    return form.release();
}

}  // namespace corvix
