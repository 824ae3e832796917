// Stand-in until the SQL type map lands.
#include "VtDbLib.h"
#include <QMetaEnum>
namespace corvix {
QString GetFieldTypeName(TFieldType type)
{
    return QString::fromLatin1(QMetaEnum::fromType<TFieldType>().valueToKey(type)).mid(2);
}
}
