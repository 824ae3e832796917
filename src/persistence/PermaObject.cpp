/*
 * Empty bodies for setting the update count and registering classes.
 */
#include "PermaObject.h"

namespace corvix {

void TPermaObject::SetUpdateCount(int) {}
void RegisterPermaObjectClasses() {}

}  // namespace corvix
