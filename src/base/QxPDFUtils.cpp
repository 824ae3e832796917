/*
 * Keeps one viewer and one printing routine in function-local statics. Registering stores a
 * routine only when forced or when none is stored yet, and showing or printing does nothing while
 * none is stored. The stream test reads the four-byte signature at the start of the stream.
 */
#include "QxPDFUtils.h"

#include "Streams.h"

namespace corvix {

namespace {

// A function-local static is built on first use, so a registration made from any static
// initialiser finds it already constructed.
TPdfViewerProc& Viewer()
{
    static TPdfViewerProc viewer;
    return viewer;
}

TPdfPrintProc& Printer()
{
    static TPdfPrintProc printer;
    return printer;
}

}  // namespace

void RegisterPDFViewer(TPdfViewerProc viewer, bool force)
{
    if (force || !Viewer())
        Viewer() = std::move(viewer);
}

void RegisterPDFPrinter(TPdfPrintProc printer, bool force)
{
    if (force || !Printer())
        Printer() = std::move(printer);
}

void ShowPdfFile(const QString& fileName)
{
    if (Viewer())
        Viewer()(fileName);
}

bool CanPrintPdf()
{
    return bool(Printer());
}

void PrintPdfFile(const QString& fileName, const QString& printerName, int copies, int from, int to)
{
    if (Printer())
        Printer()(fileName, printerName, copies, from, to);
}

bool IsPdfStream(TStream* stream)
{
    if (!stream)
        return false;
    // The stream is rewound before and after the read, so the caller reads from the start again; a
    // stream shorter than four bytes is not PDF.
    char signature[4];
    stream->SetPosition(0);
    const qint64 read = stream->Read(signature, sizeof signature);
    stream->SetPosition(0);
    return read == 4 && QByteArray(signature, 4) == "%PDF";
}

}  // namespace corvix
