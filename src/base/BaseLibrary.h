#pragma once

namespace corvix {

// The base library's start-up, called once by the program before anything else of the library:
// widens the locale's short date format to four-digit years, lets fields format and read
// numbers and dates with the process-wide format settings, and makes every dataset create the
// library's field classes.
void InitializeBaseLibrary();

// Installs the platform's format routines (process-wide format settings, read at the moment
// of use) as the fields' formatting hooks.
void UseFormatSettingsInFields();

}  // namespace corvix
