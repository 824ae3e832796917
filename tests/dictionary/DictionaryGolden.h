#pragma once

// The objects of the golden files (golden/), made with the generator's builders, and the files'
// bytes.

#include "DictionaryGenerator.h"

namespace corvix::test {

DictObject GoldenTable();   // TOrderRow, with fields, index, relation, trigger and layout
DictObject GoldenModule();  // Sales, listing two tables and a view
DictObject GoldenLookup();  // the field type 7
QByteArray GoldenFile(const QString& name);

}  // namespace corvix::test
