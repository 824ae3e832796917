// The content operations that drive the binary reader and writer and the XML converters.
// Until those units are linked in, each raises the abstract-method error.
#include "PermaBase.h"

namespace corvix {

namespace {
[[noreturn]] void NoStreamUnit()
{
    throw EAbstractError(QStringLiteral("Abstract Error"));
}
}  // namespace

void TPermaCollectionItem::ReadContent(TPermaReader*)
{
    NoStreamUnit();
}

void TPermaCollectionItem::WriteContent(TPermaWriter*)
{
    NoStreamUnit();
}

void TPermaCollection::ReadContent(TPermaReader*)
{
    NoStreamUnit();
}

void TPermaCollection::WriteContent(TPermaWriter*)
{
    NoStreamUnit();
}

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
