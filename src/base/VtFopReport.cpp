/*
 * Turns either a ready FO file or an XML data file plus an XSL stylesheet into a PDF, PCL, PS, TXT
 * or RTF document by running an external FOP batch command, then previews or prints it. The input
 * setters keep the two input modes exclusive, and the output file name and type follow from them.
 * Produce checks the configuration, fires the hook events in a fixed order, runs the formatter
 * into a temporary file beside the target and renames it over the target. Preview and Print both
 * call Produce first, then pass the output name to a handler if one is set, or else to the PDF
 * utilities. FopReport hands out one shared instance.
 */
#include "VtFopReport.h"

#include "Files.h"
#include "Formats.h"
#include "QxPDFUtils.h"
#include "VtMessageTranslator.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryFile>

#include <array>
#include <cstdio>
#include <memory>

namespace corvix {

namespace VtFopReport {

namespace {
// Each message function below looks up its key in this unit, with Italian and English default
// texts; "%s" is filled by Format at the call site.
constexpr TMessageUnit Message(u"VtFopReport");
}  // namespace

QString FILE_PDF_NON_GENERATO()
{
    return Message(u"FILE_PDF_NON_GENERATO", u"Errore. Impossibile generare il file di preview della stampa: %s",
                   u"Error. Cannot create file for print preview: %s");
}
QString ERR_PDF_BLOCCATO()
{
    return Message(u"ERR_PDF_BLOCCATO", u"Errore. Impossibile generare il file %s: probabilmente è aperto",
                   u"Error. Cannot create file %s: probably is already opened");
}
QString GENERAZIONE_FILE()
{
    return Message(u"GENERAZIONE_FILE", u"Generazione del file %s in corso...", u"Creating file \"%s\" ...");
}
QString STAMPA_FILE()
{
    return Message(u"STAMPA_FILE", u"Generazione e stampa file \"%s\" in corso...",
                   u"Generating and printing file \"%s\" ...");
}
QString NO_FILE_FO_XML()
{
    return Message(u"NO_FILE_FO_XML", u"Non è stato specificato il file FO o il file XML",
                   u"FO file or XML file not specified");
}
QString NO_FILE_FO_XML_XSL()
{
    return Message(u"NO_FILE_FO_XML_XSL", u"Non è stato specificato il file FO oppure i file XML e XSL",
                   u"FO file or XML file or XSL file not specified");
}
QString NO_FOP_PATH()
{
    return Message(u"NO_FOP_PATH", u"Non è stata specificata la directory contenente il programma FOP.",
                   u"FOP engine folder not specified.");
}
QString NO_FOP_BATCH()
{
    return Message(u"NO_FOP_BATCH", u"Non è stato specificato il comando per eseguire il programma FOP.",
                   u"FOP engine command not specified.");
}
QString PRINT_NOT_AVAILABLE()
{
    return Message(u"PRINT_NOT_AVAILABLE", u"La stampa diretta in PDF non è ancora disponibile",
                   u"PDF direct printing is not allowed");
}
QString ERR_FOP()
{
    return Message(u"ERR_FOP", u"Errore in esecuzione motore di creazione PDF (FOP)",
                   u"Error in PDF creator engine execution (FOP)");
}
QString BATCH_NOT_FOUND()
{
    return Message(u"BATCH_NOT_FOUND", u"File Batch \"%s\" di avvio del motore FOP non trovato.",
                   u"Batch Files \"%s\" for starting FOP Engine not found.");
}

}  // namespace VtFopReport

namespace {

struct TOutputKind {
    const char* option;
    const char* extension;
};
// The index is the TFopOutputType value: SetOutputFile casts the index to the enum, and other code
// indexes this table by the enum, so reordering entries changes the mapping; ".ps" is index 2.
constexpr std::array<TOutputKind, 5> OutputKinds = {
    {{"-pdf", ".pdf"}, {"-pcl", ".pcl"}, {"-ps", ".ps"}, {"-txt", ".txt"}, {"-rtf", ".rtf"}}};

// The hourglass while a document is produced, when there is a screen to show it on.
class TBusyCursor {
public:
    // Shown only when asked and the application is a QGuiApplication, so a console
    // QCoreApplication never touches the cursor.
    explicit TBusyCursor(bool show)
        : shown_(show && qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (shown_)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TBusyCursor() { Restore(); }
    // Clearing shown_ makes a second call a no-op, so the destructor after an explicit Restore
    // does not pop another override cursor.
    void Restore()
    {
        if (shown_)
            QGuiApplication::restoreOverrideCursor();
        shown_ = false;
    }

private:
    bool shown_;
};

}  // namespace

TVtFopReport::TVtFopReport(TComponent* owner) : TComponent(owner) {}

TVtFopReport::~TVtFopReport()
{
    Destroying();
}

void TVtFopReport::SetFOPPath(const QString& value)
{
    // An empty value stays empty so Produce can still report NO_FOP_PATH.
    fopPath_ = value.isEmpty() ? value : IncludeTrailingPathDelimiter(value);
}

void TVtFopReport::SetXMLDataFile(const QString& value)
{
    xmlDataFile_ = value;
    // Choosing XML or XSL input drops the FO file, and setting the FO file drops both, so only one
    // input mode is ever active.
    xslFoFile_.clear();
}

void TVtFopReport::SetXSLReportFile(const QString& value)
{
    xslReportFile_ = value;
    xslFoFile_.clear();
}

void TVtFopReport::SetXSL_FOFile(const QString& value)
{
    xslFoFile_ = value;
    xmlDataFile_.clear();
    xslReportFile_.clear();
}

// Matched case-insensitively, so "report.RTF" picks index 4 and "-rtf"; an unknown extension
// leaves outputType_ as it was.
void TVtFopReport::SetOutputFile(const QString& value)
{
    outputFile_ = value;
    const QString extension = ExtractFileExt(value);
    for (int kind = 0; kind < int(OutputKinds.size()); ++kind)
        if (extension.compare(QLatin1String(OutputKinds[kind].extension), Qt::CaseInsensitive) == 0)
            outputType_ = TFopOutputType(kind);
}

QString TVtFopReport::GetOutputFileExt() const
{
    return QLatin1String(OutputKinds[outputType_].extension);
}

// An explicit output file wins; otherwise the input name gets the type's extension, so "a/b.fo"
// with the PDF type gives "a/b.pdf"; with no inputs the result is empty.
QString TVtFopReport::GetOutputFileName() const
{
    if (!outputFile_.isEmpty())
        return outputFile_;
    if (!xslFoFile_.isEmpty())
        return ChangeFileExt(xslFoFile_, GetOutputFileExt());
    if (!xmlDataFile_.isEmpty())
        return ChangeFileExt(xmlDataFile_, GetOutputFileExt());
    return {};
}

QString TVtFopReport::BatchFileName() const
{
    return IncludeTrailingPathDelimiter(fopPath_) + fopBatch_;
}

// In XML mode with PDF output and no debug this yields "-xsl r.xsl -xml d.xml -pdf out"; it throws
// if either the XML or the XSL file is missing.
QStringList TVtFopReport::FormatterArguments(const QString& outputFile) const
{
    QStringList arguments;
    if (debugMode_)
        arguments << QStringLiteral("-d");
    if (!xslFoFile_.isEmpty()) {
        arguments << xslFoFile_;
    } else {
        if (xmlDataFile_.isEmpty() || xslReportFile_.isEmpty())
            throw EFopEngineError(VtFopReport::NO_FILE_FO_XML_XSL());
        arguments << QStringLiteral("-xsl") << xslReportFile_ << QStringLiteral("-xml") << xmlDataFile_;
    }
    arguments << QLatin1String(OutputKinds[outputType_].option) << outputFile;
    return arguments;
}

void TVtFopReport::RunFormatter(const QString& outputFile)
{
    QProcess process;
    process.setProgram(ToNativePath(BatchFileName()));
    process.setArguments(FormatterArguments(outputFile));
    process.setWorkingDirectory(ToNativePath(fopPath_));
    // In debug or show-command mode the formatter's output goes to this process's console;
    // otherwise both channels are discarded.
    if (debugMode_ || showCommand_) {
        process.setProcessChannelMode(QProcess::ForwardedChannels);
    } else {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    }
    process.start();
    if (!process.waitForStarted())
        throw Exception(VtFopReport::ERR_FOP());
    // On timeout the process is killed and waited for before throwing, so it does not outlive the
    // call.
    if (!process.waitForFinished(timeLimit_)) {
        process.kill();
        process.waitForFinished();
        throw Exception(VtFopReport::ERR_FOP());
    }
    // A crash or a nonzero exit code both count as failure.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw Exception(VtFopReport::ERR_FOP());
}

// The document goes into a temporary file beside the target, which replaces the target only
// after a run that succeeded and wrote something: a failure keeps the previous document.
void TVtFopReport::Produce()
{
    TBusyCursor cursor(showProgress_);
    // The three hooks fire before any configuration check, so a handler can still set the paths
    // and files checked below.
    Fire(BeforeGenerateXML);
    Fire(OnGenerateXML);
    Fire(BeforeCreatePDF);
    if (fopPath_.isEmpty())
        throw EFopEngineError(VtFopReport::NO_FOP_PATH());
    if (fopBatch_.isEmpty())
        throw EFopEngineError(VtFopReport::NO_FOP_BATCH());
    if (!FileExists(BatchFileName()))
        throw EFopEngineError(Format(VtFopReport::BATCH_NOT_FOUND(), {BatchFileName()}));
    const QString outputFile = GetOutputFileName();
    if (outputFile.isEmpty())
        throw EFopEngineError(VtFopReport::NO_FILE_FO_XML());
    FormatterArguments(outputFile);  // the input files' check, before anything is touched

    const QFileInfo target(ToNativePath(outputFile));
    // A hidden name in the target's own directory, e.g. "/out/rep.pdf" gives
    // "/out/.rep.XXXXXX.pdf", keeping the later rename on one filesystem.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.completeBaseName() +
                             QStringLiteral(".XXXXXX") + GetOutputFileExt());
    if (!temporary.open())
        throw EInOutError(Format(VtFopReport::ERR_PDF_BLOCCATO(), {outputFile}));
    // Closed so the formatter can write to it; the file itself stays until the QTemporaryFile is
    // destroyed.
    temporary.close();
    RunFormatter(temporary.fileName());
    // An empty result counts as a failure; on any throw the temporary is removed when it goes out
    // of scope, leaving the target untouched.
    if (QFileInfo(temporary.fileName()).size() <= 0)
        throw EFopEngineError(Format(VtFopReport::FILE_PDF_NON_GENERATO(), {outputFile}));
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        throw EInOutError(Format(VtFopReport::ERR_PDF_BLOCCATO(), {outputFile}));
    temporary.setAutoRemove(false);  // it is the document now

    // The XML data file is deleted only after a successful run.
    if (deleteXmlAfterCreate_ && FileExists(xmlDataFile_))
        DeleteFile(xmlDataFile_);
    Fire(AfterCreatePDF);
}

void TVtFopReport::Build()
{
    Produce();
}

// Nothing is produced here, so the current output name may point to an older document or to none.
void TVtFopReport::Show()
{
    Fire(BeforePreview);
    // The delete flag reaches only the handler; the default viewer ignores it.
    if (OnShowDocument)
        OnShowDocument(this, GetOutputFileName(), deletePdfAfterShow_);
    else
        ShowPdfFile(GetOutputFileName());
    Fire(AfterPreview);
}

void TVtFopReport::Preview()
{
    Produce();
    Show();
}

void TVtFopReport::ShowOutput()
{
    Show();
}

void TVtFopReport::Print()
{
    Produce();
    Fire(BeforePrint);
    if (OnPrintDocument)
        OnPrintDocument(this, GetOutputFileName(), deletePdfAfterPrint_);
    else if (CanPrintPdf())
        PrintPdfFile(GetOutputFileName(), printerName_, numCopies_, 0, 0);
    else
        throw EFopEngineError(VtFopReport::PRINT_NOT_AVAILABLE());
    Fire(AfterPrint);
}

// Only dtFOPPrinter prints; any other device type previews.
void TVtFopReport::PrintToDevice()
{
    if (DeviceType == dtFOPPrinter)
        Print();
    else
        Preview();
}

TVtFopReport* FopReport()
{
    // Created on the first call and destroyed at program exit; every caller shares its settings.
    static const std::unique_ptr<TVtFopReport> report = std::make_unique<TVtFopReport>();
    return report.get();
}

}  // namespace corvix
