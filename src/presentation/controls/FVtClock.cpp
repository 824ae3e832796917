/*
 * Builds and runs the clock pop-up that drops down under a time button edit. InitForm must run
 * before the form shows: it binds the form to the edit, takes the edit's colours and font, places
 * the form under the edit and loads the start time. The clock and the three spin edits stay in
 * step in both directions. A clock change fills the spins while updating_ is set, so their echoes
 * are ignored, and a user edit in a spin moves the clock. Closing with result 1 writes the time
 * into the edit in FormClose; result 2 leaves it untouched.
 */
#include "FVtClock.h"

#include "Application.h"
#include "Colors.h"
#include "Formats.h"
#include "VtClock.h"
#include "VtLibMessages.h"
#include "VtStrUtils.h"
#include "VtXBoundLabel.h"
#include "VtXControls.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScopedValueRollback>

namespace corvix {

TfmVtClock::TfmVtClock(QWidget* parent) : TPopupForm(parent)
{
    setObjectName(QStringLiteral("fmVtClock"));
    setWindowTitle(QStringLiteral(" "));
    setFixedSize(167, 152);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    vtClock_ = new TVtClock(this);
    vtClock_->setObjectName(QStringLiteral("VtClock"));
    vtClock_->SetBounds(33, 8, 100, 100);
    vtClock_->setCursor(Qt::PointingHandCursor);
    vtClock_->setToolTip(QStringLiteral("Clicca per confermare l'orario impostato"));
    vtClock_->HoursIndicator()->SetRadius(28);
    vtClock_->HoursIndicator()->SetColor(0x000000);
    vtClock_->HoursIndicator()->SetBackOffset(0);
    vtClock_->MinutesIndicator()->SetRadius(36);
    vtClock_->MinutesIndicator()->SetColor(0x808080);
    vtClock_->MinutesIndicator()->SetBackOffset(0);
    vtClock_->SecondsIndicator()->SetRadius(40);
    vtClock_->SecondsIndicator()->SetWidth(2);
    vtClock_->OnTimeChanged = [this](TVtClock*) { VtClockTimeChanged(); };
    // Result 1 makes FormClose write the time back, the same as Enter.
    vtClock_->OnClick = [this](TVtClock*) { CloseWith(1); };

    const auto spin = [this](const char* name, int left, int maximum) {
        auto* edit = new TVtXSpinEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setGeometry(left, 127, 48, 22);
        edit->setRange(0, maximum);
        // valueChanged also fires for setValue calls made from VtClockTimeChanged; seInputChange
        // drops those through updating_.
        connect(edit, &QSpinBox::valueChanged, this, [this] { RunGuarded([this] { seInputChange(); }); });
        return edit;
    };
    // At 48 pixels wide, the lefts 12, 60 and 108 put the three spins edge to edge.
    seHours_ = spin("seHours", 12, 23);
    seMinutes_ = spin("seMinutes", 60, 59);
    seSeconds_ = spin("seSeconds", 108, 59);
}

void TfmVtClock::InitForm(QLineEdit* owner, TButtonEditStyle buttonEditStyle)
{
    CheckButtonEditOwner(owner, QStringLiteral("TfmVtClock.GetEditFont"));
    editStyle_ = buttonEditStyle;
    editOwner_ = owner;
    // Only besTime works without seconds; every other style edits them.
    inputSeconds_ = buttonEditStyle != besTime;
    seSeconds_->setEnabled(inputSeconds_);
    const QColor clockColor = ColorToQColor(StyledSystemColor(clWindow));
    vtClock_->SetColor(StyledSystemColor(clWindow));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, clockColor);
    setPalette(palette);
    setFont(owner->font());

    seHours_->SetBoundCaption(VtLibMessages::STR_ORE());
    seMinutes_->SetBoundCaption(VtLibMessages::STR_MINUTI());
    seSeconds_->SetBoundCaption(VtLibMessages::STR_SECONDI());

    move(PlaceUnder(owner, size()));

    // Text that does not parse as a time, an empty edit for example, starts the clock at the
    // current time.
    TDateTime start = 0;
    if (!TryStrToTime(owner->text(), start))
        start = Time();
    // UpdateClock raises OnTimeChanged, which fills the spin edits.
    SetCurrentTime(start);

    if (buttonEditStyle == besTime) {
        vtClock_->SecondsIndicator()->SetVisible(false);
        seSeconds_->hide();
        // Each spin moves right by half its width, 12 to 36 and 60 to 84, so the two left spans
        // 36..132, centred like the three did.
        seHours_->move(seHours_->x() + seHours_->width() / 2, seHours_->y());
        seMinutes_->move(seMinutes_->x() + seMinutes_->width() / 2, seMinutes_->y());
    }
}

void TfmVtClock::SetCurrentTime(TDateTime value)
{
    currentTime_ = value;
    vtClock_->UpdateClock(value);
}

void TfmVtClock::VtClockTimeChanged()
{
    // The rollback clears the flag again on every exit from this method.
    QScopedValueRollback<bool> keep(updating_, true);
    // A focused spin is skipped so the value being typed is not overwritten.
    if (!seHours_->hasFocus())
        seHours_->setValue(vtClock_->Hour());
    if (!seMinutes_->hasFocus())
        seMinutes_->setValue(vtClock_->Minutes());
    if (!seSeconds_->hasFocus())
        seSeconds_->setValue(vtClock_->Seconds());
}

void TfmVtClock::seInputChange()
{
    if (updating_)
        return;
    // Example: 9, 5 and 0 encode 09:05:00. In besTime the hidden seconds spin still holds the
    // clock's seconds.
    SetCurrentTime(EncodeTime(seHours_->value(), seMinutes_->value(), seSeconds_->value(), 0));
}

void TfmVtClock::CloseWith(int result)
{
    FormResult = result;
    close();
}

bool TfmVtClock::PreviewKey(QKeyEvent* event)
{
    // A key with Shift, Ctrl or Alt held passes on untouched.
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        CloseWith(1);
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        CloseWith(2);
        return true;
    }
    return false;
}

void TfmVtClock::Deactivated()
{
    // Losing activation, a click elsewhere for example, cancels.
    CloseWith(2);
}

void TfmVtClock::FormClose()
{
    // The QPointer turns null if the edit has been destroyed, so a vanished owner is skipped.
    if (FormResult != 1 || !editOwner_)
        return;
    const QString text = editStyle_ == besTime ? ShortTimeToStr(currentTime_) : TimeToStrFull(currentTime_);
    WritePickedDateTime(editOwner_, currentTime_, text);
}

void TfmVtClock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(ColorToQColor(StyledSystemColor(clWindowFrame)));
    // The minus one keeps the one-pixel frame inside the widget.
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

TfmVtClock* ShowClockPopup(const QFont&, QLineEdit* edit, TButtonEditStyle buttonEditStyle)
{
    if (!edit || !edit->isEnabled() || !edit->isVisible() || edit->focusPolicy() == Qt::NoFocus)
        return nullptr;
    // If InitForm or ShowPopup throws, the unique_ptr deletes the form; otherwise release hands it
    // to the caller.
    auto form = std::make_unique<TfmVtClock>();
    form->InitForm(edit, buttonEditStyle);
    form->ShowPopup();
    return form.release();
}

}  // namespace corvix
