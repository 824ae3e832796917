#pragma once

#include <QString>

namespace corvix {

// The base library's start-up, called once by the program before anything else of the library:
// widens the locale's short date format to four-digit years, lets fields format and read
// numbers and dates with the process-wide format settings, makes every dataset create the
// library's field classes, and makes the translation engine read its message files and its
// list of translatable properties from the repository's datasets.
void InitializeBaseLibrary();

// The translation repository of the installed program: the folder "TrxRepository" beside the
// program's folder, ending in a separator.
QString TrxRepositoryFolder();

// Installs the platform's format routines (process-wide format settings, read at the moment
// of use) as the fields' formatting hooks.
void UseFormatSettingsInFields();

}  // namespace corvix
