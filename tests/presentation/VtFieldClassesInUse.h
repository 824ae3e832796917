#pragma once

// The library's field classes (the Vt field classes) for every dataset made while the object
// lives; the previous classes come back when it goes.

#include "VtFields.h"
#include "db/Fields.h"

#include <algorithm>
#include <array>

namespace corvix::test {

struct VtFieldClassesInUse {
    std::array<TFieldClass, FieldTypeCount> kept;
    VtFieldClassesInUse()
    {
        std::copy(std::begin(DefaultFieldClasses), std::end(DefaultFieldClasses), kept.begin());
        RegisterVtFieldClasses();
    }
    ~VtFieldClassesInUse() { std::copy(kept.begin(), kept.end(), std::begin(DefaultFieldClasses)); }
    VtFieldClassesInUse(const VtFieldClassesInUse&) = delete;
    VtFieldClassesInUse& operator=(const VtFieldClassesInUse&) = delete;
};

}  // namespace corvix::test
