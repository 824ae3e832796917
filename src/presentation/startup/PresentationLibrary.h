#pragma once

namespace corvix {

// The presentation library's start-up, called once by the program after the business objects'
// (InitializeVtPermaPersistence): registers the accessor classes of the object datasets, then
// what the controls and dialogs register.
void InitializePresentation();

}  // namespace corvix
