#pragma once

// Shared building blocks of the base library.

#include <QObject>

namespace corvix {

namespace vtclasses_enums {
Q_NAMESPACE

// What the items of a multi-value string field are.
enum TMultiValueContentType { mcReference, mcDate, mcInteger, mcCurrency, mcFloat, mcString };
Q_ENUM_NS(TMultiValueContentType)

// Character case of string and memo fields.
enum TVtCharCase { ccNormal, ccUpperCase, ccLowerCase };
Q_ENUM_NS(TVtCharCase)

}  // namespace vtclasses_enums

using namespace vtclasses_enums;

}  // namespace corvix
