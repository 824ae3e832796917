#pragma once

// The objects of the golden files (golden/), made with the generator's builders, the files'
// bytes, and the check that an XML parser reads a text whole.

#include "DictionaryGenerator.h"

#include <QXmlStreamReader>

namespace corvix::test {

DictObject GoldenTable();   // TOrderRow, with fields, index, relation, trigger and layout
DictObject GoldenModule();  // Sales, listing two tables and a view
DictObject GoldenLookup();  // the field type 7
QByteArray GoldenFile(const QString& name);

// The problem an XML parser finds in the text, empty when none.
inline QString XmlProblem(const QByteArray& text)
{
    QXmlStreamReader reader(text);
    while (!reader.atEnd())
        reader.readNext();
    return reader.hasError() ? reader.errorString() : QString();
}

}  // namespace corvix::test
