#pragma once

// XSL transformations of XML texts.

#include <QString>

namespace corvix {

// Applies the stylesheet to the document, both read as UTF-8 whatever they declare, and answers
// the output as the stylesheet's output element shapes it. Parsing reaches no network and loads
// no external entity, DTD, imported stylesheet or document; the transformation reads and writes
// no file. A malformed document or stylesheet, or a failing transformation, raises EOleError with
// the engine's message.
QString ApplyXslt(const QString& xml, const QString& xsl);

}  // namespace corvix
