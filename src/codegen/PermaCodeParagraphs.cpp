#include "PermaCodeParagraphs.h"

#include "PermaCodeSections.h"

namespace corvix {

CORVIX_DEFINE_CODE_CLASS(TPermaCodeParagraph, "", &TPermaCodeObjectClass::IdentifierTest)

TPermaCodeSection* TPermaCodeParagraph::Section() const
{
    return dynamic_cast<TPermaCodeSection*>(Owner());
}

}  // namespace corvix

// The meta-objects of this unit compile here, apart from other units that share enumerator names.
#include "moc_PermaCodeParagraphs.cpp"
