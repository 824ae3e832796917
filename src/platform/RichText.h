#pragma once

// Rich text files (RTF) read into and written from a QTextDocument.
//
// The subset: the font and colour tables, paragraphs and line breaks, tabs and tab stops,
// bold, italic, underline and strike-out, font, size and colour, alignment, first-line, left
// and right indents, bullets, and characters through the document's code page or as \u
// escapes. Hidden text (\v) is read and left out of the document. Tables, pictures and styles
// of other writers' files are outside it: their text is kept (a table cell ends with a tab, a
// row with a paragraph), their layout is lost. An unknown control word is skipped and an
// unknown destination dropped whole.
//
// Indents and tab stops are in twips in the file and in pixels of 1/96 inch in the document
// (1 pixel = 15 twips).

#include "Exceptions.h"

#include <QByteArray>

class QTextDocument;

namespace corvix {

// A text that is not RTF, or whose braces do not balance; the message names the position
// (the first character is 1).
CORVIX_EXCEPTION_CLASS(ERtfError, EConvertError)

// True when the bytes begin (after blanks) with "{\rtf".
bool IsRtfText(const QByteArray& bytes);

// Replaces the document's content with the RTF text's; its undo history is cleared. ERtfError
// leaves the document as it was.
void RtfToDocument(const QByteArray& rtf, QTextDocument& document);

// The document as RTF: Windows-1252, a character that code page cannot hold as \uN?.
QByteArray DocumentToRtf(const QTextDocument& document);

// Twips per document pixel.
constexpr int TwipsPerPixel = 15;

}  // namespace corvix
