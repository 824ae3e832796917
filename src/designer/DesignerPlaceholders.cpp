#include "DesignerPlaceholders.h"

namespace corvix {

TfmDBStructureEnt::TfmDBStructureEnt(QWidget* owner) : TfmTrxBase(owner, QStringLiteral("fmDBStructureEnt"))
{
    EndCreate();
}

}  // namespace corvix
