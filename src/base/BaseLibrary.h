#pragma once

namespace corvix {

// The base library's start-up, called once by the program before anything else of the library:
// widens the locale's short date format to four-digit years and makes every dataset create the
// library's field classes.
void InitializeBaseLibrary();

}  // namespace corvix
