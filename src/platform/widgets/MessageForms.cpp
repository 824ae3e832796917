/*
 * Builds message dialogs from labels and push buttons on a TModalDialog. TTaskDialog::Execute
 * stores the owner, builds the widgets from the public Caption, Title, Text, icon, Flags and
 * Buttons fields and runs ShowModal. Each button asks DoOnButtonClicked whether the dialog may
 * close before the button's result is set. TMessageForm builds its window in the constructor from
 * a message type and a set of standard buttons. Their names, results and captions come from
 * parallel twelve-entry tables read by MsgDlgButtonIndex. In both dialogs a bare letter presses
 * the button whose caption underlines it.
 */
#include "MessageForms.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace corvix {

namespace {

QStyle::StandardPixmap StylePixmap(TTaskDialogIcon icon)
{
    switch (icon) {
    case tdiWarning: return QStyle::SP_MessageBoxWarning;
    case tdiError: return QStyle::SP_MessageBoxCritical;
    case tdiShield: return QStyle::SP_VistaShield;
    // Information and any other value fall back to the information icon.
    default: return QStyle::SP_MessageBoxInformation;
    }
}

TTaskDialogIcon TypeIcon(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return tdiWarning;
    case mtError: return tdiError;
    case mtInformation: return tdiInformation;
    // A confirmation has no icon of its own, so it shares the information icon.
    case mtConfirmation: return tdiInformation;
    default: return tdiNone;
    }
}

QLabel* NewIconLabel(QWidget* parent, const QIcon& icon)
{
    auto* label = new QLabel(parent);
    label->setObjectName("Image");
    label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    if (!icon.isNull())
        label->setPixmap(icon.pixmap(32, 32));
    // Without an icon the label is hidden, so the text takes the whole row.
    label->setVisible(!icon.isNull());
    return label;
}

// A message answers the letter a button's caption underlines without Alt too, as the desktop's
// message boxes do (they hold no editor the letter could be meant for): the one button of that
// letter is pressed; of several, the focus goes to the next. False when no button has the letter.
bool PressMnemonic(const QList<QPushButton*>& buttons, const QKeyEvent* event)
{
    // Shift is allowed so that an upper-case letter still matches. Auto-repeat is refused so that
    // holding a key does not press a button again and again.
    if ((event->modifiers() & ~Qt::ShiftModifier) != Qt::NoModifier || event->isAutoRepeat())
        return false;
    QList<QPushButton*> matching;
    for (QPushButton* button : buttons) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(button->text());
        if (!mnemonic.isEmpty() && mnemonic[0].key() == event->key() && button->isVisible() && button->isEnabled())
            matching << button;
    }
    if (matching.isEmpty())
        return false;
    if (matching.size() == 1) {
        matching.first()->animateClick();
        return true;
    }
    // indexOf gives -1 when the focus is on none of them, so the first match gets the focus.
    // Example with two matches and the focus on the second: (1+1)%2 = 0, so the focus goes back to
    // the first.
    const qsizetype focused = matching.indexOf(qobject_cast<QPushButton*>(QApplication::focusWidget()));
    matching[(focused + 1) % matching.size()]->setFocus(Qt::ShortcutFocusReason);
    return true;
}

}  // namespace

QIcon StandardMessageIcon(TTaskDialogIcon icon)
{
    if (icon == tdiNone)
        return {};
    return QApplication::style()->standardIcon(StylePixmap(icon));
}

// Only the exact form <A HREF="target">caption</A> becomes a link, and everything else is
// HTML-escaped, including an unclosed tag. Example: 'See <A HREF="x">here</A> & more' gives 'See
// <a href="x">here</a> &amp; more'. Without links the text is returned as it is, for a plain-text
// label.
QString TaskDialogRichText(const QString& text, bool links)
{
    if (!links)
        return text;
    static const QString open = QStringLiteral("<A HREF=\"");
    static const QString close = QStringLiteral("</A>");
    QString html;
    qsizetype at = 0;
    for (;;) {
        const qsizetype start = text.indexOf(open, at);
        const qsizetype targetEnd = start < 0 ? -1 : text.indexOf(QStringLiteral("\">"), start + open.size());
        const qsizetype end = targetEnd < 0 ? -1 : text.indexOf(close, targetEnd + 2);
        if (end < 0) {
            html += text.mid(at).toHtmlEscaped();
            break;
        }
        const QString target = text.mid(start + open.size(), targetEnd - start - open.size());
        const QString caption = text.mid(targetEnd + 2, end - targetEnd - 2);
        html += text.mid(at, start - at).toHtmlEscaped();
        html += QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), caption.toHtmlEscaped());
        at = end + close.size();
    }
    html.replace('\n', QStringLiteral("<br>"));
    html.remove('\r');
    return html;
}

TTaskDialog::TTaskDialog(QWidget* parent) : TModalDialog(parent) {}

bool TTaskDialog::Execute(QWidget* owner)
{
    owner_ = owner;
    Build();
    const TModalResult result = ShowModal();
    // Any result other than mrNone counts as the dialog having been answered.
    return result != mrNone;
}

void TTaskDialog::Build()
{
    setWindowTitle(Caption);
    setLayoutDirection(Flags.testFlag(tfRtlLayout) ? Qt::RightToLeft : Qt::LeftToRight);
    auto* outer = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    outer->addLayout(body);
    // The tfUseHiconMain flag picks CustomMainIcon over the standard icon for MainIcon.
    const QIcon icon = Flags.testFlag(tfUseHiconMain) ? CustomMainIcon : StandardMessageIcon(MainIcon);
    iconLabel_ = NewIconLabel(this, icon);
    body->addWidget(iconLabel_);
    auto* texts = new QVBoxLayout;
    body->addLayout(texts, 1);
    titleLabel_ = new QLabel(Title, this);
    titleLabel_->setObjectName("TitleLabel");
    titleLabel_->setTextFormat(Qt::PlainText);
    QFont font = titleLabel_->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    titleLabel_->setFont(font);
    titleLabel_->setWordWrap(true);
    titleLabel_->setVisible(!Title.isEmpty());
    texts->addWidget(titleLabel_);
    textLabel_ = new QLabel(this);
    textLabel_->setObjectName("TextLabel");
    textLabel_->setWordWrap(true);
    const bool links = Flags.testFlag(tfEnableHyperlinks);
    textLabel_->setTextFormat(links ? Qt::RichText : Qt::PlainText);
    textLabel_->setText(TaskDialogRichText(Text, links));
    textLabel_->setTextInteractionFlags(links ? Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard
                                              : Qt::TextSelectableByMouse);
    // Links are not opened by the label; each activation goes to DoOnHyperlinkClicked with the
    // target.
    textLabel_->setOpenExternalLinks(false);
    connect(textLabel_, &QLabel::linkActivated, this, [this](const QString& target) { DoOnHyperlinkClicked(target); });
    texts->addWidget(textLabel_);
    texts->addStretch();
    auto* row = new QHBoxLayout;
    row->addStretch();
    outer->addLayout(row);
    for (const TButton& b : Buttons) {
        auto* button = new QPushButton(b.Caption, this);
        // Auto-default is off, so Enter goes to the button marked Default rather than to the
        // focused one.
        button->setAutoDefault(false);
        buttonWidgets_ << button;
        row->addWidget(button);
        if (b.Default) {
            button->setDefault(true);
            button->setFocus();
        }
        const TModalResult result = b.Result;
        connect(button, &QPushButton::clicked, this, [this, result] {
            // canClose starts true, and DoOnButtonClicked may clear it to keep the dialog open.
            bool canClose = true;
            DoOnButtonClicked(result, canClose);
            if (canClose)
                SetModalResult(result);
        });
    }
    setMinimumWidth(360);
}

void TTaskDialog::keyPressEvent(QKeyEvent* event)
{
    if (!PressMnemonic(buttonWidgets_, event))
        TModalDialog::keyPressEvent(event);
}

void TTaskDialog::showEvent(QShowEvent* event)
{
    TModalDialog::showEvent(event);
    // DoOnDialogCreated runs on the first show only, once the widgets exist; later shows skip it.
    if (!created_) {
        created_ = true;
        DoOnDialogCreated();
    }
}

QString MsgDlgButtonName(TMsgDlgBtn button)
{
    // The order must match MsgDlgButtonIndex, which also indexes the results table below and the
    // captions in TMessageForm.
    static const char* const names[12] = {"Yes",    "No",  "OK",      "Cancel",   "Abort", "Retry",
                                          "Ignore", "All", "NoToAll", "YesToAll", "Help",  "Close"};
    return QLatin1String(names[MsgDlgButtonIndex(button)]);
}

TModalResult MsgDlgButtonResult(TMsgDlgBtn button)
{
    // Help maps to mrNone, because its button opens help instead of closing the dialog.
    static const TModalResult results[12] = {mrYes,    mrNo,  mrOk,      mrCancel,   mrAbort, mrRetry,
                                             mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone,  mrClose};
    return results[MsgDlgButtonIndex(button)];
}

TMessageForm::TMessageForm(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton)
{
    static const char* const captions[12] = {"&Yes",    "&No",  "OK",         "Cancel",      "&Abort", "&Retry",
                                             "&Ignore", "&All", "N&o to All", "Yes to &All", "&Help",  "&Close"};
    static const char* const titles[5] = {"Warning", "Error", "Information", "Confirm", ""};
    // The type indexes the five titles directly, so the type values must stay within 0 to 4.
    setWindowTitle(titles[type]);
    auto* outer = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    outer->addLayout(body);
    body->addWidget(NewIconLabel(this, StandardMessageIcon(TypeIcon(type))));
    auto* message = new QLabel(text, this);
    message->setObjectName("Message");
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    body->addWidget(message, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    outer->addLayout(row);
    // The loop index picks the caption, so AllMsgDlgButtons must list the buttons in the same
    // order as the captions table.
    for (int i = 0; i < 12; ++i) {
        const TMsgDlgBtn b = AllMsgDlgButtons()[i];
        if (!buttons.testFlag(b))
            continue;
        auto* button = new QPushButton(QLatin1String(captions[i]), this);
        // The object name set here is how Button finds the widget later.
        button->setObjectName(MsgDlgButtonName(b));
        button->setAutoDefault(false);
        row->addWidget(button);
        if (b == mbHelp)
            connect(button, &QPushButton::clicked, this, [this] {
                // A zero HelpContext makes the Help button do nothing.
                if (HelpContext != 0)
                    HelpService()->ShowHelpContext(HelpContext, {});
            });
        else
            SetButtonModalResult(button, MsgDlgButtonResult(b));
        if (b == defaultButton) {
            button->setDefault(true);
            button->setFocus();
        }
    }
    setMinimumWidth(300);
}

void TMessageForm::keyPressEvent(QKeyEvent* event)
{
    // The buttons are direct children of the form, so a search that is not recursive finds every
    // one of them.
    if (!PressMnemonic(findChildren<QPushButton*>(Qt::FindDirectChildrenOnly), event))
        TModalDialog::keyPressEvent(event);
}

QPushButton* TMessageForm::Button(TMsgDlgBtn button) const
{
    return findChild<QPushButton*>(MsgDlgButtonName(button), Qt::FindDirectChildrenOnly);
}

}  // namespace corvix
