#include "FProgressForm.h"

#include "Application.h"
#include "WindowKeys.h"

#include <QApplication>
#include <QHideEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace corvix {

TfmProgressForm::TfmProgressForm(QWidget* owner) : TfmTrxBase(owner, QStringLiteral("fmProgressForm"))
{
    setWindowTitle(QStringLiteral("Operazione in corso... [Esc] per annullare"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    auto* layout = new QVBoxLayout(this);
    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setTextVisible(false);
    paOperazione = new QLabel(QStringLiteral("Operazione"), this);
    paOperazione->setObjectName(QStringLiteral("paOperazione"));
    paOperazione->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    paOperazione->setAlignment(Qt::AlignCenter);
    paOperazione->setMinimumHeight(25);
    lbDescrizione = new QLabel(QStringLiteral("Descrizione"), this);
    lbDescrizione->setObjectName(QStringLiteral("lbDescrizione"));
    lbDescrizione->setWordWrap(true);
    lbDescrizione->setMinimumHeight(40);
    lbDescrizione->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(pb);
    layout->addWidget(paOperazione);
    layout->addWidget(lbDescrizione, 1);
    resize(420, 150);
    CloseOnEscape(this);
    EndCreate();
    QFont bold = paOperazione->font();
    bold.setBold(true);
    paOperazione->setFont(bold);
}

void TfmProgressForm::ProgressStart(const QString& operation, int max, int min, int step)
{
    paOperazione->setText(operation);
    pb->setRange(min, std::max(min, max));
    pb->setValue(min);
    step_ = step;
    lbDescrizione->clear();
    sinceEvents_.invalidate();
    // Application-modal without a nested loop: the operation goes on in the caller.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    activeProgress_ = true;
}

bool TfmProgressForm::ProgressStep(int delta, const QString& description)
{
    if (!activeProgress_)
        return false;
    if (!description.isEmpty()) {
        lbDescrizione->setText(description);
        // Steps come far faster than frames: the window is brought forward and the waiting events
        // (painting, Esc) run at the first described step and then at most once a frame.
        if (!sinceEvents_.isValid() || sinceEvents_.elapsed() >= eventInterval_) {
            if (QApplication::activeWindow() != this) {
                raise();
                activateWindow();
                setFocus();
                setCursor(Qt::WaitCursor);
            }
            TApplication::ProcessMessages();
            sinceEvents_.start();
            if (!activeProgress_)
                return false;
        }
    }
    // The bar ignores a value outside its range, so a step beyond the end stays at the end.
    const qint64 moved = qint64(pb->value()) + delta;
    pb->setValue(int(std::clamp<qint64>(moved, pb->minimum(), pb->maximum())));
    return true;
}

void TfmProgressForm::ProgressStop()
{
    close();
}

void TfmProgressForm::hideEvent(QHideEvent* event)
{
    activeProgress_ = false;
    TfmTrxBase::hideEvent(event);
}

}  // namespace corvix
