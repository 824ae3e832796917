#pragma once

// PDF documents: recognising PDF content in a stream, and the routines registered to show and to
// print a PDF file.

#include <QString>

#include <functional>

namespace corvix {

class TStream;

using TPdfViewerProc = std::function<void(const QString& fileName)>;
using TPdfPrintProc =
    std::function<void(const QString& fileName, const QString& printerName, int copies, int from, int to)>;

// Stores the viewer when `force` is set or none is stored yet (the first registration wins).
void RegisterPDFViewer(TPdfViewerProc viewer, bool force);
// Stores the printing routine likewise; this program registers none.
void RegisterPDFPrinter(TPdfPrintProc printer, bool force);

// Shows the file with the registered viewer; nothing without one.
void ShowPdfFile(const QString& fileName);
bool CanPrintPdf();
void PrintPdfFile(const QString& fileName, const QString& printerName, int copies, int from, int to);

// True when the stream begins with "%PDF"; the stream is rewound. False for a null stream.
bool IsPdfStream(TStream* stream);

}  // namespace corvix
