#include "VtAction.h"

namespace corvix {

void TVtActionAccessControlOptions::Assign(const TVtActionAccessControlOptions& source)
{
    manageVisible_ = source.manageVisible_;
    manageEnabled_ = source.manageEnabled_;
}

TVtAction::TVtAction(TActionContainer* list, const QString& name)
    : TContainedAction(list, name), accessControlOptions_(new TVtActionAccessControlOptions(this))
{
    // The caption shows in the hint while there is no own hint.
    connect(this, &QAction::changed, this, &TVtAction::UpdateToolTip);
}

void TVtAction::SetDescription(const QString& value)
{
    description_ = value;
    UpdateToolTip();
}

QString TVtAction::Hint() const
{
    if (!hint_.isEmpty())
        return hint_;
    return description_.isEmpty() ? text() : text() + u' ' + description_;
}

void TVtAction::SetHint(const QString& value)
{
    hint_ = value;
    UpdateToolTip();
}

void TVtAction::SetAccessControlOptions(const TVtActionAccessControlOptions* value)
{
    if (value)
        accessControlOptions_->Assign(*value);
}

void TVtAction::UpdateToolTip()
{
    // A tool tip set from outside (a form's hint, a translation) is the own hint; Qt's tool tip
    // made from the caption is not.
    const QString current = toolTip();
    QString automatic = text();
    automatic.remove(QStringLiteral("...")).replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    automatic.remove(u'&').replace(u'\x01', u'&');
    if (current != applied_ && current != automatic)
        hint_ = current;
    applied_ = Hint();
    if (current != applied_)
        setToolTip(applied_);
}

}  // namespace corvix
