#pragma once

// The translated window every designer window derives from: registered with its form translator
// under its name before and after its children are built, then translated, and given the
// system's general font. The two windows whose Qt window is another one (the main window, the
// library's about box) hold the same translation support themselves.

#include "Dialogs.h"
#include "Object.h"

#include <QDialog>

class QLabel;

namespace corvix {

class TFormTranslatorVCL;

// The caption label of a control, translated with it (its buddy).
QLabel* MakeBoundLabel(QWidget* parent, const QString& caption, QWidget* control);

// A translated window's translation: the translator, made on first use with the form as owner.
class TTrxFormSupport {
public:
    explicit TTrxFormSupport(QWidget* form) : form_(form) {}
    TFormTranslatorVCL* FormTranslator();
    // Registers the form before its children are built.
    void BeginCreate(const QString& formName);
    // Registers the form again, translates it and sets its font.
    void EndCreate();

private:
    QWidget* form_;
    TFormTranslatorVCL* translator_ = nullptr;
};

class TfmTrxBase : public TModalDialog {
    Q_OBJECT
    CORVIX_PUBLISHED(int, ExplicitWidth)
    CORVIX_PUBLISHED(int, ExplicitHeight)
public:
    // The form named formName; a descendant builds its children and then calls EndCreate.
    TfmTrxBase(QWidget* owner, const QString& formName);

    TFormTranslatorVCL* FormTranslator() { return trx_.FormTranslator(); }
    int ExplicitWidth() const { return width(); }
    void SetExplicitWidth(int) {}
    int ExplicitHeight() const { return height(); }
    void SetExplicitHeight(int) {}

protected:
    void EndCreate() { trx_.EndCreate(); }

private:
    TTrxFormSupport trx_;
};

}  // namespace corvix
