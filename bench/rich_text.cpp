// Reading and writing an RTF text shaped like the help topics (headings, tab-stop rows with coloured
// names, bullets) of 500 and 5,000 paragraphs, beside Qt's own HTML reader and writer on the same
// document in the same run (QTextDocument::setHtml and toHtml). Each path is measured interleaved
// with its floor, best of five, in CPU and wall time; prints the ratios and the growth per ten
// times more paragraphs.

#include "RichText.h"
#include "VtHelpProject.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextDocument>

#include <ctime>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace corvix;

namespace {

// CLOCK_PROCESS_CPUTIME_ID counts the CPU time of every thread in the process, in milliseconds.
double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct TTime {
    // The starting values are huge, so the first Measure always replaces them through std::min.
    double cpu = 1e300;
    double wall = 1e300;
};

void Measure(TTime& best, const std::function<void()>& run)
{
    QElapsedTimer timer;
    const double cpu = CpuMs();
    // The CPU clock is read before the wall timer starts and after it stops, so the CPU span
    // encloses the wall span.
    timer.start();
    run();
    // Each field keeps its own minimum across rounds, so the best CPU and best wall times may come
    // from different rounds.
    best.wall = std::min(best.wall, timer.nsecsElapsed() / 1e6);
    best.cpu = std::min(best.cpu, CpuMs() - cpu);
}

// A help topic's RTF of about the given number of paragraphs.
QByteArray HelpLikeRtf(int paragraphs)
{
    QString rtf = RtfHeaderRow + RtfColorTableRow + QStringLiteral("\r\n");
    for (int p = 0; p < paragraphs; ++p) {
        // Paragraphs cycle by p % 10: a title, a section heading, tab-stop rows on 2 to 6 and 9,
        // and bullets on 7 and 8. So 500 paragraphs give 50 titles, 50 headings, 300 rows and 100
        // bullets.
        switch (p % 10) {
        case 0:
            rtf += QStringLiteral("\\pard") + RtfTitleStyle +
                   QStringLiteral(" Tabella/Classe T%1 (TClass%1)\\par\r\n").arg(p);
            break;
        case 1: rtf += RtfSectionStyle + QStringLiteral(" Struttura Tabella/Classe:\\par\r\n"); break;
        case 7:
        case 8:
            rtf += QStringLiteral(
                       "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'b7}}\\pard\\fi-360\\li720") +
                   RtfNormalStyle +
                   QStringLiteral(" Nota sul campo %1: \\b obbligatorio\\b0 , multilingua \\'e8\\par\r\n").arg(p);
            break;
        default:
            rtf += QStringLiteral("\\pard\\tx3000\\tx6000\\tx8000\\tx9000") + RtfNormalStyle + QStringLiteral(" ") +
                   RtfNormalStyle + QStringLiteral("\\cf6 FIELD%1\\plain").arg(p) + RtfNormalStyle +
                   QStringLiteral("\\tab ") + RtfNormalStyle +
                   QStringLiteral("Property%1\\tab String\\tab 30\\tab S\\'ec\\par\r\n").arg(p);
            break;
        }
    }
    rtf += QStringLiteral("}");
    return rtf.toLatin1();
}

struct TResult {
    TTime read, setHtml, write, toHtml;
};

TResult Run(int paragraphs)
{
    const QByteArray rtf = HelpLikeRtf(paragraphs);
    QTextDocument model;
    // The model is read once, untimed. Its HTML feeds setHtml, and the model itself feeds both
    // writers, so each pair works on the same document.
    RtfToDocument(rtf, model);
    const QString html = model.toHtml();
    TResult r;
    // The four measures are interleaved within each round, so a slow moment in the machine falls
    // on all of them alike.
    for (int round = 0; round < 5; ++round) {
        Measure(r.read, [&] {
            QTextDocument document;
            RtfToDocument(rtf, document);
        });
        Measure(r.setHtml, [&] {
            QTextDocument document;
            document.setHtml(html);
        });
        Measure(r.write, [&] {
            // Aborting on empty output uses the result, so the write cannot be skipped.
            if (DocumentToRtf(model).isEmpty())
                std::abort();
        });
        Measure(r.toHtml, [&] {
            if (model.toHtml().isEmpty())
                std::abort();
        });
    }
    std::printf("%5d paragraphs (%lld bytes of RTF, %lld characters of HTML)\n", paragraphs, qint64(rtf.size()),
                qint64(html.size()));
    // Each ratio divides the path by its Qt floor; above 1 means the path is slower.
    auto print = [](const char* path, const TTime& t, const char* floor, const TTime& f) {
        std::printf(
            "  %-6s cpu %8.2f ms  wall %8.2f ms   %-8s cpu %8.2f ms  wall %8.2f ms   ratio cpu %5.2f  wall %5.2f\n",
            path, t.cpu, t.wall, floor, f.cpu, f.wall, t.cpu / f.cpu, t.wall / f.wall);
    };
    print("read", r.read, "setHtml", r.setHtml);
    print("write", r.write, "toHtml", r.toHtml);
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const TResult small = Run(500);
    const TResult large = Run(5000);
    // Growth uses wall times only: the large run over the small one, where 10 means linear in the
    // paragraph count.
    std::printf(
        "growth from 500 to 5,000 paragraphs (10 is linear): read %.2f, write %.2f; setHtml %.2f, toHtml %.2f\n",
        large.read.wall / small.read.wall, large.write.wall / small.write.wall, large.setHtml.wall / small.setHtml.wall,
        large.toHtml.wall / small.toHtml.wall);
    return 0;
}
