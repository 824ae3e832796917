#pragma once

#include <QString>

namespace corvix {

// The base library's start-up, called once by the program before anything else of the library:
// widens the locale's short date format to four-digit years, makes every dataset create the
// library's field classes, and makes the translation engine read its message files and its
// list of translatable properties from the repository's datasets, and shows PDF files with the
// desktop's default viewer.
void InitializeBaseLibrary();

// The translation repository of the installed program: the folder "TrxRepository" beside the
// program's folder, ending in a separator.
QString TrxRepositoryFolder();

}  // namespace corvix
