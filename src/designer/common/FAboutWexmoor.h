#pragma once

// The designer's about box: the library's, with the program's picture; translated on two levels
// (the library's box, then its own).

#include "FTrxBase.h"
#include "FVtXAboutVCL.h"

namespace corvix {

class TfmAboutCorvix : public TfmVtAbout {
    Q_OBJECT
public:
    explicit TfmAboutCorvix(QWidget* owner = nullptr);

    TFormTranslatorVCL* FormTranslator() { return trx_.FormTranslator(); }

private:
    TTrxFormSupport trx_;
};

// Makes the designer's about box the program's.
void RegisterAboutCorvix();

}  // namespace corvix
