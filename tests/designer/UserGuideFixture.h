#pragma once

// A dictionary folder and, beside it, the function catalogue "Config" of the application it
// describes, for the user guide's tests.
//
// The dictionary (module SALES, settings NAME "Guide {test}"):
// - TCustomer (CUSTOMER, help 1): Name (required, default "N\A", description "Name {first\last}"),
//   Category (a reference to TCategory), Orders (a container of TSale), Secret (hidden), Score
//   (limits 0 to 100); a note of two lines, one a Windows path;
// - TSale (SALE, help 2, "Sales orders"): Number, Customer (the reference back, container Orders);
// - TCategory (CATEGORY, help 3): a system class with the records "A|Alpha" and "B|Beta";
// - TVtpo (VTPO, help 4), TArchive (ARCHIVE, help 5) and TZero (ZERO, help 0).
//
// The catalogue (RootIndex in brackets):
// - M_EXTRA "Extra" [2], no items;
// - M_MAIN "Anagrafiche" [2]: I_CUST "Clienti" (F_CUST over TQxCustomer, the child class of TCustomer), I_MORE "Altro"
// (F_ZERO over
//   TZero) with I_CUST2 "Clienti ancora" (F_CUST), I_GONE "Sparito" (F_GONE over a class the
//   dictionary lacks) and I_AFTER "Dopo" (F_CAT);
// - M_TABLES "Tabelle {base}" [1]: I_SEP "Separatore" without a function, holding I_HIDDEN
//   (F_CUST), then I_CAT "Categorie" (F_CAT over TCategory, help context 777);
// - M_NONE "Nascosto" [0] holding I_CUST3 (F_CUST).

#include "DictionaryGenerator.h"

#include <QString>

#include <functional>

namespace corvix::test {

// Writes the dictionary into dictFolder; change, when given, edits the tables before they are
// written.
void WriteUserGuideDictionary(const QString& dictFolder,
                              const std::function<void(QList<DictObject>& tables)>& change = {});
// Writes the function catalogue into configFolder.
void WriteUserGuideCatalogue(const QString& configFolder);

}  // namespace corvix::test
