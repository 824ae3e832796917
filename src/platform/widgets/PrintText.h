#pragma once

// Text lines printed in a font on the default printer, one line after the other, a new page
// when the page is full.

#include "Exceptions.h"

#include <QFont>
#include <QStringList>

namespace corvix {

// Raised when nothing can be printed: no printer, or the printer refused the job.
CORVIX_EXCEPTION_CLASS(EPrinter, Exception)

// Prints the lines; with no default printer raises EPrinter "No default printer is installed".
// The document name is the job's title.
void PrintTextLines(const QStringList& lines, const QFont& font, const QString& documentName = {});

// Sends printing to a PDF file in place of the default printer (a test, or a machine without
// printers); an empty name goes back to the default printer.
void SetPrintToFile(const QString& pdfFileName);
QString PrintToFile();

}  // namespace corvix
