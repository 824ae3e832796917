/*
 * Prints through Qt's print system. A dialog picks the printer, and plain lines are drawn top to
 * bottom in a font with page breaks. A rich text document is printed from a copy with fixed
 * margins, scaled down as a whole when a line with tabs is wider than the paper. WidthOfRows lays
 * the copy out at an unbounded width to measure those lines before the page size is chosen. Both
 * printing functions throw EPrinter when the painter cannot begin or end.
 */
#include "PrintText.h"

#include "Dialogs.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace corvix {

namespace {

// The document's unit: pixels of 1/96 inch.
constexpr qreal kDocumentDpi = 96;
// The margins of a printed document, in document pixels.
constexpr qreal kPrintMargin = 2 / 2.54 * kDocumentDpi;
// A width no line reaches.
constexpr qreal kUnboundedWidth = 1e6;

// How wide the page must be, margins included, for no line with tabs to wrap.
qreal WidthOfRows(QTextDocument& document)
{
    // At this width no line wraps, so each tab line's natural width is its full width.
    // documentSize forces the layout, so the block layouts read below are filled.
    document.setTextWidth(kUnboundedWidth);
    document.documentLayout()->documentSize();
    qreal width = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!block.text().contains(u'\t'))
            continue;
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // The block position adds the root frame's left margin; the right margin is added at
            // the return.
            width = std::max(width, layout->position().x() + line.x() + line.naturalTextWidth());
        }
    }
    // A pixel over what the widest takes, for the rounding of the layout.
    return std::ceil(width) + 1 + kPrintMargin;
}

}  // namespace

bool ChoosePrinter(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    return RunDialog(&dialog) == QDialog::Accepted;
}

void PrintTextLines(QPrinter& printer, const QStringList& lines, const QFont& font)
{
    QPainter painter;
    if (!painter.begin(&printer))
        throw EPrinter(QStringLiteral("The printer \"%1\" cannot print").arg(printer.printerName()));
    // The font is rebuilt for the printer device, so its point size maps to printer pixels.
    painter.setFont(QFont(font, painter.device()));
    const QFontMetrics metrics(painter.font(), painter.device());
    const QRect page = painter.viewport();
    const int lineHeight = metrics.lineSpacing();
    int y = metrics.ascent();
    for (const QString& line : lines) {
        // The line's descent must fit above the page bottom; otherwise a new page starts and y
        // returns to the first baseline.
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

void PrintDocument(QPrinter& printer, const QTextDocument& document)
{
    // The margin and page size are set on a clone, so the caller's document keeps its own; the
    // clone is freed on every exit, throws included.
    const std::unique_ptr<QTextDocument> copy(document.clone());
    QTextFrameFormat frame = copy->rootFrame()->frameFormat();
    frame.setMargin(kPrintMargin);
    copy->rootFrame()->setFrameFormat(frame);
    const qreal rowsWidth = WidthOfRows(*copy);

    QPainter painter;
    if (!painter.begin(&printer))
        throw EPrinter(QStringLiteral("The printer \"%1\" cannot print").arg(printer.printerName()));
    const QSizeF paper(printer.width(), printer.height());
    // The page width is in document pixels: the paper width at 96 dpi, or the widest tab line when
    // that is wider. Example: paper 4800 printer pixels wide at 600 dpi gives 768 and a scale of
    // 6.25; a row 1000 wide makes the page 1000 and the scale 4.8.
    const qreal pageWidth = std::max(paper.width() * kDocumentDpi / printer.logicalDpiX(), rowsWidth);
    const qreal scale = paper.width() / pageWidth;
    // The height keeps the paper's proportions in document pixels, so each laid-out page fills one
    // sheet.
    const QSizeF page(pageWidth, paper.height() / scale);
    copy->setPageSize(page);
    const int pages = copy->pageCount();
    const QFont numberFont(copy->defaultFont(), &printer);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            printer.newPage();
        painter.save();
        painter.scale(scale, scale);
        // Page i is shifted up onto the sheet and clipped to its own band, so the neighbouring
        // pages stay off it.
        painter.translate(0, -i * page.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(QPointF(0, i * page.height()), page);
        // The text is drawn black whatever the screen palette is.
        context.palette.setColor(QPalette::Text, Qt::black);
        copy->documentLayout()->draw(&painter, context);
        painter.restore();
        // The number sits in the bottom margin, right-aligned against the right margin, both in
        // printer pixels, outside the scaled painter state.
        const qreal margin = kPrintMargin * scale;
        painter.setFont(numberFont);
        painter.drawText(QRectF(0, paper.height() - margin, paper.width() - margin, margin),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(i + 1));
    }
    if (!painter.end())
        throw EPrinter(QStringLiteral("The printer \"%1\" could not finish the job").arg(printer.printerName()));
}

}  // namespace corvix
