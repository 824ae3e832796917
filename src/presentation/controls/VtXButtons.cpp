/*
 * Constructs the library's bit button and registers its class name with the form translator.
 */
#include "VtXButtons.h"

#include "VtFormTranslator.h"

namespace corvix {

TVtXBitBtn::TVtXBitBtn(QWidget* parent) : TBitBtn(parent) {}

void RegisterVtXButtons()
{
    RegisterTrxClass("TVtXBitBtn", {&TVtXBitBtn::staticMetaObject});
}

}  // namespace corvix
