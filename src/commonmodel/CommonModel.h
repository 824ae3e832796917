#pragma once

// The common application model's start-up.

namespace corvix {

// After the business objects' start-up: the child-class prefix "Qx", the child classes
// registered by name (the model classes are not), their class-model entries, the profiles'
// default answer (granted) and the cryptographic library.
void InitializeCommonModel();

}  // namespace corvix
