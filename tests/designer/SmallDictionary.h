#pragma once

// A small dictionary folder for the designer's tests: three modules and three classes whose
// names, physical names and descriptions start with different letters, so that each search
// finds one row only.

#include "DictionaryGenerator.h"

#include <QString>

namespace corvix::test {

// Modules Sales ("Customers and orders"), Services ("Services sold") and Stock ("Goods in
// stock"). Tables: TAlpha (ALPHA, "Zeta things", no fields), TBeta (ZULU, "Alpha notes", two
// text fields NAME and CODE) and TGamma (BETA, "Gamma list": NAME, OWNER a reference to TAlpha,
// ITEMS a container of TBeta, DUEDATE a date).
void WriteSmallDictionary(const QString& root);

}  // namespace corvix::test
