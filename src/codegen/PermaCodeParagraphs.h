#pragma once

#include "PermaCodeBase.h"

namespace corvix {

class TPermaCodeSection;

// A part of a section opened by its keyword (uses, type, const, var, resourcestring) or a run
// of routines; its children are its items.
class TPermaCodeParagraph : public TPermaCodeObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeObject::TPermaCodeObject;

    TPermaCodeSection* Section() const;
};

}  // namespace corvix
