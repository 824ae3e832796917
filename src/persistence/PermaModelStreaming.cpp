// The stream content of the class metadatas.
#include "PermaModel.h"

namespace corvix {

void TPermaClassMetadata::ReadContent(TPermaReader* reader)
{
    TPermaMetadata::ReadContent(reader);
}

void TPermaClassMetadata::WriteContent(TPermaWriter* writer)
{
    TPermaMetadata::WriteContent(writer);
}

}  // namespace corvix
