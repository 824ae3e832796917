#pragma once

// Printing as every window of the program offers it: the print dialog chooses the printer (the
// default one first, a PDF file among the choices), and text lines are printed in a font one
// after the other, a new page when the page is full.

#include "Exceptions.h"

#include <QFont>
#include <QStringList>

class QPrinter;
class QTextDocument;
class QWidget;

namespace corvix {

// Raised when nothing can be printed: the printer refused the job.
CORVIX_EXCEPTION_CLASS(EPrinter, Exception)

// Shows the print dialog (object name "PrintDialog") through the dialog runner and sets the
// printer to the user's choice; false when the user cancels.
bool ChoosePrinter(QPrinter& printer, QWidget* parent);

// Prints the lines on the printer as it is set.
void PrintTextLines(QPrinter& printer, const QStringList& lines, const QFont& font);

// Prints a document as the screen lays it out (its lengths in pixels of 1/96 inch), with margins
// of 2 cm and the page number at the foot of each page. A line with tabs, a row of columns, is
// never wrapped: where the widest one is wider than the page, every page is printed smaller, so
// that each value stays under its heading.
void PrintDocument(QPrinter& printer, const QTextDocument& document);

}  // namespace corvix
