/*
 * Declares the report component that runs the external formatter, together with the messages it
 * raises and the enums for its output and duplex options. Every setting is a published property
 * backed by a private field with a plain getter and setter, and the published default text must
 * match that field's initialiser. Callers set the file and print options, then call Build, Preview
 * or Print. The TNotifyEvent hooks are called through Fire, which skips any that are unset.
 * OnShowDocument and OnPrintDocument are std::function hooks that receive the sender, the output
 * file name and a delete-after flag.
 */
#pragma once

// Documents (PDF, PCL, PostScript, text, RTF) made by the external XSL-FO formatter from a
// formatting-objects file, or from XML data with an XSL style sheet, then shown or printed.

#include "Component.h"
#include "Exceptions.h"
#include "StringList.h"

#include <functional>

namespace corvix {

CORVIX_EXCEPTION_CLASS(EFopEngineError, Exception)

// Messages of the unit, each in the current language.
namespace VtFopReport {
QString FILE_PDF_NON_GENERATO();
QString ERR_PDF_BLOCCATO();
QString GENERAZIONE_FILE();
QString STAMPA_FILE();
QString NO_FILE_FO_XML();
QString NO_FILE_FO_XML_XSL();
QString NO_FOP_PATH();
QString NO_FOP_BATCH();
QString PRINT_NOT_AVAILABLE();
QString ERR_FOP();
QString BATCH_NOT_FOUND();
}  // namespace VtFopReport

// Q_GADGET with Q_ENUM registers both enums with the meta-object system, so their value names can
// be turned into values and back; the published defaults "fdNone" and "otPdf" below are written as
// such names.
class TFopEnums {
    Q_GADGET
public:
    enum TFopOutputType { otPdf, otPcl, otPs, otTxt, otRtf };
    Q_ENUM(TFopOutputType)
    enum TFopDuplexType { fdNone, fdHorizontal, fdVertical };
    Q_ENUM(TFopDuplexType)
};
using TFopOutputType = TFopEnums::TFopOutputType;
using TFopDuplexType = TFopEnums::TFopDuplexType;
// Unlike the two enums above, this one is not registered with Q_ENUM, and DeviceType below is a
// plain public field rather than a published property.
enum TFopDeviceType { dtFOPPreview, dtFOPPrinter };

using TDocumentEvent = std::function<void(TObject* sender, const QString& outputFile, bool deleteAfterShow)>;

// Each CORVIX_PUBLISHED line pairs a property with the getter and setter of the same name below.
// The _DEFAULT texts repeat the field initialisers, e.g. TimeLimit "600000" and timeLimit_ =
// 600000, so a changed default must change in both places.
class TVtFopReport : public TComponent {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED_DEFAULT(QString, FOPBatch, "fop")
    CORVIX_PUBLISHED_DEFAULT(bool, ShowProgress, "True")
    CORVIX_PUBLISHED_DEFAULT(bool, DebugMode, "False")
    CORVIX_PUBLISHED(QString, FOPPath)
    CORVIX_PUBLISHED(QString, XMLDataFile)
    CORVIX_PUBLISHED(QString, XSLReportFile)
    CORVIX_PUBLISHED(QString, XSL_FOFile)
    CORVIX_PUBLISHED(QString, OutputFile)
    CORVIX_PUBLISHED(QString, PrinterName)
    CORVIX_PUBLISHED_DEFAULT(int, NumCopies, "1")
    CORVIX_PUBLISHED_DEFAULT(bool, Collation, "False")
    CORVIX_PUBLISHED_DEFAULT(corvix::TFopEnums::TFopDuplexType, Duplex, "fdNone")
    CORVIX_PUBLISHED_DEFAULT(int, PageFrom, "0")
    CORVIX_PUBLISHED_DEFAULT(int, PageTo, "0")
    CORVIX_PUBLISHED_DEFAULT(bool, ShowCommand, "False")
    CORVIX_PUBLISHED_DEFAULT(bool, DeleteXMLAfterCreate, "False")
    CORVIX_PUBLISHED_DEFAULT(bool, DeletePDFAfterShow, "False")
    CORVIX_PUBLISHED_DEFAULT(bool, DeletePDFAfterPrint, "False")
    CORVIX_PUBLISHED_DEFAULT(corvix::TFopEnums::TFopOutputType, FOPOutputType, "otPdf")
    // Milliseconds the formatter may run before it is stopped.
    CORVIX_PUBLISHED_DEFAULT(int, TimeLimit, "600000")
public:
    // The owner defaults to null, leaving the report without an owner component.
    explicit TVtFopReport(TComponent* owner = nullptr);
    ~TVtFopReport() override;

    // Produce the document; Preview then shows it, Print prints it.
    void Build();
    void Preview();
    void Print();
    void PrintToDevice();
    // Shows the current output file without producing it.
    void ShowOutput();
    QString GetOutputFileName() const;
    QString GetOutputFileExt() const;
    // The formatter's program: FOPPath followed by FOPBatch.
    QString BatchFileName() const;
    // The formatter's arguments for the current files and options.
    QStringList FormatterArguments(const QString& outputFile) const;

    QString FOPBatch() const { return fopBatch_; }
    void SetFOPBatch(const QString& value) { fopBatch_ = value; }
    bool ShowProgress() const { return showProgress_; }
    void SetShowProgress(bool value) { showProgress_ = value; }
    bool DebugMode() const { return debugMode_; }
    void SetDebugMode(bool value) { debugMode_ = value; }
    QString FOPPath() const { return fopPath_; }
    void SetFOPPath(const QString& value);
    QString XMLDataFile() const { return xmlDataFile_; }
    void SetXMLDataFile(const QString& value);
    QString XSLReportFile() const { return xslReportFile_; }
    void SetXSLReportFile(const QString& value);
    QString XSL_FOFile() const { return xslFoFile_; }
    void SetXSL_FOFile(const QString& value);
    QString OutputFile() const { return outputFile_; }
    void SetOutputFile(const QString& value);
    QString PrinterName() const { return printerName_; }
    void SetPrinterName(const QString& value) { printerName_ = value; }
    int NumCopies() const { return numCopies_; }
    // Stored as given: the inline setters check no range, so zero or negative copies and page
    // numbers are kept unchanged.
    void SetNumCopies(int value) { numCopies_ = value; }
    bool Collation() const { return collation_; }
    void SetCollation(bool value) { collation_ = value; }
    TFopDuplexType Duplex() const { return duplex_; }
    void SetDuplex(TFopDuplexType value) { duplex_ = value; }
    int PageFrom() const { return pageFrom_; }
    void SetPageFrom(int value) { pageFrom_ = value; }
    int PageTo() const { return pageTo_; }
    void SetPageTo(int value) { pageTo_ = value; }
    bool ShowCommand() const { return showCommand_; }
    void SetShowCommand(bool value) { showCommand_ = value; }
    bool DeleteXMLAfterCreate() const { return deleteXmlAfterCreate_; }
    void SetDeleteXMLAfterCreate(bool value) { deleteXmlAfterCreate_ = value; }
    bool DeletePDFAfterShow() const { return deletePdfAfterShow_; }
    void SetDeletePDFAfterShow(bool value) { deletePdfAfterShow_ = value; }
    bool DeletePDFAfterPrint() const { return deletePdfAfterPrint_; }
    void SetDeletePDFAfterPrint(bool value) { deletePdfAfterPrint_ = value; }
    TFopOutputType FOPOutputType() const { return outputType_; }
    void SetFOPOutputType(TFopOutputType value) { outputType_ = value; }
    int TimeLimit() const { return timeLimit_; }
    // Stored as given; the default of 600000 milliseconds is ten minutes.
    void SetTimeLimit(int value) { timeLimit_ = value; }

    TFopDeviceType DeviceType = dtFOPPreview;

    // Hooks called with the report as sender through Fire; an empty one is skipped.
    TNotifyEvent BeforeGenerateXML;
    TNotifyEvent OnGenerateXML;
    TNotifyEvent BeforeCreatePDF;
    TNotifyEvent AfterCreatePDF;
    TNotifyEvent BeforePreview;
    TNotifyEvent AfterPreview;
    TNotifyEvent BeforePrint;
    TNotifyEvent AfterPrint;
    // Hooks that receive the sender, the output file and whether that file is to be deleted after
    // it is shown.
    TDocumentEvent OnShowDocument;
    TDocumentEvent OnPrintDocument;

private:
    void Produce();
    void RunFormatter(const QString& outputFile);
    void Show();
    // Calls the handler only when it is set, so every Fire call site can pass an event nobody
    // assigned.
    void Fire(const TNotifyEvent& event)
    {
        if (event)
            event(this);
    }

    // The initial values match the published defaults above; fdNone and otPdf are the first values
    // of their enums, 0.
    QString fopBatch_ = QStringLiteral("fop");
    bool showProgress_ = true;
    bool debugMode_ = false;
    QString fopPath_;
    QString xmlDataFile_;
    QString xslReportFile_;
    QString xslFoFile_;
    QString outputFile_;
    QString printerName_;
    int numCopies_ = 1;
    bool collation_ = false;
    TFopDuplexType duplex_ = TFopEnums::fdNone;
    int pageFrom_ = 0;
    int pageTo_ = 0;
    bool showCommand_ = false;
    bool deleteXmlAfterCreate_ = false;
    bool deletePdfAfterShow_ = false;
    bool deletePdfAfterPrint_ = false;
    TFopOutputType outputType_ = TFopEnums::otPdf;
    int timeLimit_ = 600000;
};

// The unit's report, made on first use.
TVtFopReport* FopReport();

}  // namespace corvix
