#include "PrintText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace corvix {

namespace {

QString& PrintFile()
{
    static QString file;
    return file;
}

}  // namespace

void SetPrintToFile(const QString& pdfFileName)
{
    PrintFile() = pdfFileName;
}

QString PrintToFile()
{
    return PrintFile();
}

void PrintTextLines(const QStringList& lines, const QFont& font, const QString& documentName)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!PrintFile().isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(PrintFile());
    } else {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            throw EPrinter(QStringLiteral("No default printer is installed"));
        printer.setPrinterName(info.printerName());
    }
    printer.setDocName(documentName);
    QPainter painter;
    if (!painter.begin(&printer))
        throw EPrinter(QStringLiteral("The printer \"%1\" cannot print").arg(printer.printerName()));
    painter.setFont(QFont(font, painter.device()));
    const QFontMetrics metrics(painter.font(), painter.device());
    const QRect page = painter.viewport();
    const int lineHeight = metrics.lineSpacing();
    int y = metrics.ascent();
    for (const QString& line : lines) {
        if (y + metrics.descent() > page.height()) {
            printer.newPage();
            y = metrics.ascent();
        }
        painter.drawText(0, y, line);
        y += lineHeight;
    }
    if (!painter.end())
        throw EPrinter(QStringLiteral("The printer \"%1\" could not finish the job").arg(printer.printerName()));
}

}  // namespace corvix
