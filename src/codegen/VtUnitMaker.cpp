#include "VtUnitMaker.h"

namespace corvix {

QString InsertClassPrefix(const QString& name, const QString& prefix)
{
    if (name.isEmpty())
        return prefix;
    return name.left(1) + prefix + name.mid(1);
}

}  // namespace corvix
