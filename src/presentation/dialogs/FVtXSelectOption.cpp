/*
 * A modal form that lists choices as radio buttons in a group box, over a bottom strip with OK,
 * Cancel and an optional Help button. CreateSelectOption builds and configures a form and hands
 * ownership to its caller. RunSelectOption derives the form's size from a block of text lines,
 * runs it and answers the chosen index or -1. Sizing and placement are settled in FormShow on the
 * first non-spontaneous show, through the TVtXFormResize object fcMain. Help opens the stored help
 * context in the application's help file.
 */
#include "FVtXSelectOption.h"

#include "Application.h"
#include "VtCommonMessages.h"
#include "VtLibMessages.h"
#include "VtXButtons.h"
#include "VtXControls.h"
#include "VtXForms.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

#include <memory>

namespace corvix {

TfmSelectOption::TfmSelectOption(QWidget* owner) : TModalDialog(owner)
{
    setObjectName(QStringLiteral("fmSelectOption"));
    setWindowTitle(QStringLiteral("Select option"));
    SetFormPosition(this, poScreenCenter);

    gb = new TVtXRadioGroup(this);
    gb->setObjectName(QStringLiteral("gb"));
    gb->setTitle(QStringLiteral("Options"));
    paBottom = new TVtXPanel(this);
    paBottom->setObjectName(QStringLiteral("paBottom"));
    // The strip has a fixed height, and the group gets stretch 1 below, so it takes all extra
    // height when the form grows.
    paBottom->setFixedHeight(37);
    paHelp = new TVtXPanel(paBottom);
    paHelp->setObjectName(QStringLiteral("paHelp"));
    paHelp->setFixedWidth(86);
    // Hidden until a help context other than 0 is given.
    paHelp->hide();
    btHelp = new TVtXBitBtn(paHelp);
    btHelp->setObjectName(QStringLiteral("btHelp"));
    btHelp->SetKind(bkHelp);
    btHelp->setGeometry(4, 6, 78, 25);
    paButtons = new TVtXPanel(paBottom);
    paButtons->setObjectName(QStringLiteral("paButtons"));
    paButtons->SetBevelOuter(bvLowered);
    paButtons->setFixedWidth(171);
    bbOK = new TVtXBitBtn(paButtons);
    bbOK->setObjectName(QStringLiteral("bbOK"));
    bbOK->SetKind(bkOK);
    bbOK->setText(QStringLiteral("Select"));
    bbOK->setGeometry(4, 6, 78, 25);
    bbCancel = new TVtXBitBtn(paButtons);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    bbCancel->SetKind(bkCancel);
    bbCancel->setText(QStringLiteral("Exit"));
    bbCancel->setGeometry(88, 6, 78, 25);
    fcMain = new TVtXFormResize(this, QStringLiteral("fcMain"));

    auto* bottom = new QHBoxLayout(paBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    // The stretch pushes Help and the buttons to the right edge.
    bottom->addStretch();
    bottom->addWidget(paHelp);
    bottom->addWidget(paButtons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(gb, 1);
    layout->addWidget(paBottom);
    resize(292, 329);

    connect(btHelp, &QPushButton::clicked, this, [this] { RunGuarded([this] { btHelpClick(); }); });
    // Replaces the literal captions set above with the message texts.
    FormCreate();
}

void TfmSelectOption::FormCreate()
{
    gb->setTitle(VtLibMessages::STR_OPTIONS());
    bbOK->setText(VtLibMessages::STR_SELECT());
    bbCancel->setText(VtCommonMessages::STR_EXIT());
    btHelp->setText(VtCommonMessages::STR_HELP());
}

TfmSelectOption* TfmSelectOption::CreateSelectOption(QWidget* owner, const QFont* newFont, bool resize,
                                                     const QStringList& opzioni, const QString& titolo, int newWidth,
                                                     int newHeight, int helpContext, int selectedIndex)
{
    // The unique_ptr deletes the form if a step throws. release hands ownership to the caller.
    auto form = std::make_unique<TfmSelectOption>(owner);
    if (newFont)
        form->setFont(*newFont);
    // Zero keeps the current size in that direction. The new size is applied only when at least
    // one of the two was given.
    if (newWidth != 0)
        form->fcMain->SetFormWidth(newWidth);
    if (newHeight != 0)
        form->fcMain->SetFormHeight(newHeight);
    if (newWidth != 0 || newHeight != 0)
        form->fcMain->ApplyDimension();
    form->autoResize_ = resize;
    // Selecting selectedIndex here means the radio buttons already exist when FormShow looks for
    // the checked one.
    form->gb->SetItems(opzioni);
    form->gb->SetItemIndex(selectedIndex);
    form->setWindowTitle(titolo);
    if (helpContext != 0) {
        form->paHelp->show();
        // Stored only when nonzero, so the Help button is shown exactly when it has a context to
        // open.
        form->helpContext_ = helpContext;
    }
    return form.release();
}

void TfmSelectOption::showEvent(QShowEvent* event)
{
    TModalDialog::showEvent(event);
    if (!event->spontaneous())
        RunGuarded([this] { FormShow(); });
}

void TfmSelectOption::FormShow()
{
    // Rescaling by fcMain replaces the work-area placement; only one of the two runs.
    if (autoResize_)
        fcMain->AutoResize(true);
    else
        move(PlaceOnWorkArea(this, size(), -1, -1));
    if (gb->isEnabled() && gb->isVisible()) {
        // The chosen button, else the first, takes the focus.
        const QList<QAbstractButton*> buttons = gb->findChildren<QAbstractButton*>();
        QAbstractButton* target = nullptr;
        // The loop keeps the last checked button. With none checked, for instance after an index
        // of -1, the first button is used. With no buttons, the group itself takes the focus.
        for (QAbstractButton* button : buttons)
            if (button->isChecked())
                target = button;
        if (!target && !buttons.isEmpty())
            target = buttons.first();
        if (target)
            target->setFocus();
        else
            gb->setFocus();
    }
}

void TfmSelectOption::btHelpClick()
{
    HelpService()->ShowHelpContext(helpContext_, ApplicationHelpFile());
}

int RunSelectOption(const QString& options, const QFont* font, bool resize, const QString& title, int helpContext,
                    int selectedIndex)
{
    QString text = options;
    // Windows line ends are folded to "\n" first, so "a\r\nb" splits into "a" and "b" with no
    // stray "\r".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    // A trailing newline would otherwise add an empty last choice. "a\nb\n" gives two lines, not
    // three.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // 20 pixels per line plus 100 for the frame and buttons: three lines give 160.
    const int height = int(lines.size()) * 20 + 100;
    qsizetype longest = title.size();
    for (const QString& line : std::as_const(lines))
        longest = std::max(longest, line.size());
    // 7 pixels per character of the longest line or title. A 25-character line gives 175.
    const int width = 7 * int(longest);
    std::unique_ptr<TfmSelectOption> form(TfmSelectOption::CreateSelectOption(
        nullptr, font, resize, lines, title, width, height, helpContext, selectedIndex));
    // Help's fixed 86 pixels count even while Help is hidden. With the buttons' 171 the minimum is
    // 267, so the 175 above is raised to 267.
    const int minimum = form->paButtons->width() + form->paHelp->width() + 10;
    if (form->width() < minimum)
        form->fcMain->SetFormWidth(minimum);
    if (form->ShowModal() != mrOk)
        return -1;
    // The form is deleted when this returns. The index is read first, and may be -1 if nothing was
    // chosen.
    return form->gb->ItemIndex();
}

}  // namespace corvix
