/*
 * Adds check-all and uncheck-all over every item to the bound check-list box, and registers it
 * with the form translator.
 */
#include "VtXCheckLst.h"

#include "VtFormTranslator.h"

namespace corvix {

TVtXCheckListBox::TVtXCheckListBox(QWidget* parent) : TVtXBoundControl<TCheckListBox, true>(parent) {}

void TVtXCheckListBox::CheckAll()
{
    for (int i = 0; i < Count(); ++i)
        SetChecked(i, true);
}

void TVtXCheckListBox::UncheckAll()
{
    for (int i = 0; i < Count(); ++i)
        SetChecked(i, false);
}

void RegisterVtXCheckListBox()
{
    RegisterTrxClass("TVtXCheckListBox", {&TVtXCheckListBox::staticMetaObject});
}

}  // namespace corvix
