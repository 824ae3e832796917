/*
 * Translates windows as they are built. TTrxFormSupport creates the form's translator on first
 * use; BeginCreate names the form and registers that name, and EndCreate registers the name again,
 * runs the translation and sets the system general font. Both base windows call BeginCreate on
 * construction and leave EndCreate to the window.
 */
#include "FTrxBase.h"

#include "VtFormTranslator.h"

#include <QFontDatabase>

namespace corvix {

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
    translator->AddForm(form_->objectName());
    translator->DoFormTranslation();
    form_->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
}

TfmTrxBase::TfmTrxBase(QWidget* owner, const QString& formName) : TModalDialog(owner), trx_(this)
{
    trx_.BeginCreate(formName);
}

TfmTrxMainBase::TfmTrxMainBase(QWidget* owner, const QString& formName) : QMainWindow(owner), trx_(this)
{
    trx_.BeginCreate(formName);
}

}  // namespace corvix
