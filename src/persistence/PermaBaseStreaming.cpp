// The XML content operations; until the converters are linked in, each raises the
// abstract-method error.
#include "PermaBase.h"

namespace corvix {

namespace {
[[noreturn]] void NoStreamUnit()
{
    throw EAbstractError(QStringLiteral("Abstract Error"));
}
}  // namespace

void TPermaCollectionItemInfo::XmlToBinaryContent(TPermaTextToBinaryConverter*) const
{
    NoStreamUnit();
}

void TPermaCollectionItemInfo::BinaryToXmlContent(TPermaBinaryToTextConverter*) const
{
    NoStreamUnit();
}

void TPermaCollectionInfo::XmlToBinaryContent(TPermaTextToBinaryConverter*) const
{
    NoStreamUnit();
}

void TPermaCollectionInfo::BinaryToXmlContent(TPermaBinaryToTextConverter*) const
{
    NoStreamUnit();
}

}  // namespace corvix
