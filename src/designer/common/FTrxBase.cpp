/*
 * Translation support shared by the designer's windows. TTrxFormSupport makes its translator
 * lazily, with the form as owner. It registers the form under its name when construction starts
 * and again in EndCreate, then runs the translation and sets the general font. TfmTrxBase's
 * constructor does the first step, so every descendant must call EndCreate after building its
 * children.
 */
#include "FTrxBase.h"

#include "VtFormTranslator.h"

#include <QFontDatabase>
#include <QLabel>

namespace corvix {

// The buddy lets an '&' mnemonic in the caption move focus to the control.
QLabel* MakeBoundLabel(QWidget* parent, const QString& caption, QWidget* control)
{
    auto* label = new QLabel(caption, parent);
    label->setBuddy(control);
    return label;
}

// Made on first use, so BeginCreate, EndCreate and any direct caller get the same translator.
TFormTranslatorVCL* TTrxFormSupport::FormTranslator()
{
    if (!translator_)
        translator_ = new TFormTranslatorVCL(form_);
    return translator_;
}

void TTrxFormSupport::BeginCreate(const QString& formName)
{
    form_->setObjectName(formName);
    FormTranslator()->AddForm(formName);
}

void TTrxFormSupport::EndCreate()
{
    TFormTranslatorVCL* translator = FormTranslator();
    // Registered again under the current object name, after the children exist.
    translator->AddForm(form_->objectName());
    translator->DoFormTranslation();
    // The font comes last, after translation.
    form_->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
}

// trx_ gets this before any child exists; BeginCreate names and registers the form in the base
// constructor.
TfmTrxBase::TfmTrxBase(QWidget* owner, const QString& formName) : TModalDialog(owner), trx_(this)
{
    trx_.BeginCreate(formName);
}

}  // namespace corvix
