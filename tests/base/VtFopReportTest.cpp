/*
 * Tests the FOP report wrapper mostly against a shell script written into a temporary folder,
 * which logs its working folder and arguments and then does what the test asks with its last
 * argument, the output file; one test drives the real fop binary and checks its output with
 * poppler tools. The fixture holds the language at mlEnglish, owns the folder and the report, and
 * records the report's events in the order they fire. Together the tests cover property defaults
 * and how inputs reset each other, the order of checks before a run, how arguments are passed,
 * that the target is replaced only after a successful run, and the PDF helpers.
 */
#include "VtFopReport.h"

#include "Files.h"
#include "QxPDFUtils.h"
#include "Streams.h"
#include "TestUtils.h"
#include "VtMultiLanguage.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace corvix;

namespace {

// A minimal one-page A4 XSL-FO document with a single text block; the real-formatter test searches
// the rendered PDF for that text.
const QByteArray FoDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<fo:root xmlns:fo="http://www.w3.org/1999/XSL/Format">
  <fo:layout-master-set>
    <fo:simple-page-master master-name="A4" page-height="29.7cm" page-width="21cm" margin="2cm">
      <fo:region-body/>
    </fo:simple-page-master>
  </fo:layout-master-set>
  <fo:page-sequence master-reference="A4">
    <fo:flow flow-name="xsl-region-body"><fo:block>Quarterly stock report</fo:block></fo:flow>
  </fo:page-sequence>
</fo:root>
)";

// One order whose text XslSheet copies into an fo:block, so it must show up in the RTF output.
const QByteArray XmlData = R"(<?xml version="1.0"?><orders><order>Order 4711 shipped</order></orders>)";

// Turns every orders/order element into its own fo:block on a single page master.
const QByteArray XslSheet = R"(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:fo="http://www.w3.org/1999/XSL/Format">
  <xsl:template match="/">
    <fo:root>
      <fo:layout-master-set>
        <fo:simple-page-master master-name="p" page-height="29.7cm" page-width="21cm" margin="2cm">
          <fo:region-body/>
        </fo:simple-page-master>
      </fo:layout-master-set>
      <fo:page-sequence master-reference="p">
        <fo:flow flow-name="xsl-region-body">
          <xsl:for-each select="orders/order"><fo:block><xsl:value-of select="."/></fo:block></xsl:for-each>
        </fo:flow>
      </fo:page-sequence>
    </fo:root>
  </xsl:template>
</xsl:stylesheet>
)";

// A formatter standing in for the real one: logs its folder and arguments, one a line, and
// does what the named behaviour says with its last argument (the output file).
void WriteStandIn(const test::TempFolder& folder, const QString& behaviour)
{
    // The script first overwrites args.log with its working folder, so each run's log starts
    // fresh, then appends each argument on its own line; the empty loop leaves $last holding the
    // final argument for the behaviour line appended after it.
    const QString script = QStringLiteral(
                               "#!/bin/sh\n"
                               "pwd > \"$(dirname \"$0\")/args.log\"\n"
                               "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$(dirname \"$0\")/args.log\"; done\n"
                               "for last in \"$@\"; do :; done\n") +
                           behaviour + u'\n';
    // The report can only start the script if it is executable, so owner read, write and execute
    // are set.
    folder.Write(QStringLiteral("formatter"), script.toUtf8());
    QFile::setPermissions(folder.File(QStringLiteral("formatter")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

class FopReportTest : public ::testing::Test {
protected:
    // The error texts compared below are the English ones, so the language is held at mlEnglish
    // while the fixture lives.
    test::Override<TAppLanguage> language_{GetCurrentLanguage, SetCurrentLanguage, mlEnglish};
    test::TempFolder folder_;
    TVtFopReport report_;

    // Event names in the order the report fired them; filled only after Listen has installed the
    // handlers.
    QStringList Events;

    void Listen()
    {
        // The outer lambda returns a handler that keeps its own copy of the name, so each of the
        // eight handlers appends a different name.
        const auto log = [this](const char* name) { return [this, name](TObject*) { Events << QLatin1String(name); }; };
        report_.BeforeGenerateXML = log("BeforeGenerateXML");
        report_.OnGenerateXML = log("OnGenerateXML");
        report_.BeforeCreatePDF = log("BeforeCreatePDF");
        report_.AfterCreatePDF = log("AfterCreatePDF");
        report_.BeforePreview = log("BeforePreview");
        report_.AfterPreview = log("AfterPreview");
        report_.BeforePrint = log("BeforePrint");
        report_.AfterPrint = log("AfterPrint");
    }
    // With FOPPath at the folder and FOPBatch at the script's name, the report runs the folder's
    // formatter script in place of fop.
    void UseStandIn(const QString& behaviour)
    {
        WriteStandIn(folder_, behaviour);
        report_.SetFOPPath(folder_.Path());
        report_.SetFOPBatch(QStringLiteral("formatter"));
    }
    // Entry 0 is the folder the script ran in and the rest are its arguments; SkipEmptyParts drops
    // the empty piece after the final newline.
    QStringList LoggedArguments() const
    {
        return QString::fromUtf8(folder_.Read(QStringLiteral("args.log"))).split(u'\n', Qt::SkipEmptyParts);
    }
    // Files of the folder but the formatter and its log: no temporary file may stay behind.
    QStringList Documents() const
    {
        // Hidden is included so that a temporary file whose name starts with a dot is still
        // counted.
        QStringList names = QDir(folder_.Path()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QStringLiteral("formatter"));
        names.removeAll(QStringLiteral("args.log"));
        return names;
    }
    // Gives "no error" when the call returns normally, otherwise TextOrError's text for the
    // exception, shaped as "Class: message" in the expectations below.
    QString Error(const std::function<void()>& call)
    {
        return test::TextOrError([&] {
            call();
            return QStringLiteral("no error");
        });
    }
};

}  // namespace

TEST_F(FopReportTest, PropertiesFollowEachOther)
{
    // Defaults: batch name "fop", no folder, one copy.
    EXPECT_EQ(report_.FOPBatch(), QStringLiteral("fop"));
    EXPECT_EQ(report_.FOPPath(), QString());
    EXPECT_EQ(report_.NumCopies(), 1);
    // The output file's extension picks the type regardless of case; ".doc" maps to no type, so
    // otPs stays.
    report_.SetOutputFile(QStringLiteral("out/report.PS"));
    EXPECT_EQ(report_.FOPOutputType(), TFopEnums::otPs);
    report_.SetOutputFile(QStringLiteral("out/report.doc"));
    EXPECT_EQ(report_.FOPOutputType(), TFopEnums::otPs);
    // With no output file the name comes from the input file plus the type's extension: data.xml
    // with otRtf gives data.rtf.
    report_.SetOutputFile({});
    report_.SetFOPOutputType(TFopEnums::otRtf);
    report_.SetXMLDataFile(QStringLiteral("data.xml"));
    report_.SetXSLReportFile(QStringLiteral("sheet.xsl"));
    EXPECT_EQ(report_.GetOutputFileName(), QStringLiteral("data.rtf"));
    // Setting an FO file clears the XML and XSL files, and setting the XML file clears the FO
    // file, so the name now follows dir/report.fo.
    report_.SetXSL_FOFile(QStringLiteral("dir/report.fo"));
    EXPECT_EQ(report_.XMLDataFile(), QString());
    EXPECT_EQ(report_.XSLReportFile(), QString());
    EXPECT_EQ(report_.GetOutputFileName(), QStringLiteral("dir/report.rtf"));
    report_.SetXMLDataFile(QStringLiteral("data.xml"));
    EXPECT_EQ(report_.XSL_FOFile(), QString());
    // A trailing separator is appended to the folder.
    report_.SetFOPPath(QStringLiteral("/opt/fop"));
    EXPECT_EQ(report_.FOPPath(), QStringLiteral("/opt/fop/"));
    // FopReport() gives back the same value on every call.
    EXPECT_EQ(FopReport(), FopReport());
}

TEST_F(FopReportTest, EachCheckStopsBeforeTheFormatterRuns)
{
    // Build fires the first three events before any check, so they are logged even though every
    // call below throws.
    Listen();
    EXPECT_EQ(Error([&] { report_.Build(); }), QStringLiteral("EFopEngineError: FOP engine folder not specified."));
    EXPECT_EQ(Events, QStringList({"BeforeGenerateXML", "OnGenerateXML", "BeforeCreatePDF"}));
    // The checks run in order: folder, command, batch file on disk, inputs, style sheet; each step
    // below satisfies one check and meets the next.
    report_.SetFOPPath(folder_.Path());
    report_.SetFOPBatch({});
    EXPECT_EQ(Error([&] { report_.Build(); }), QStringLiteral("EFopEngineError: FOP engine command not specified."));
    report_.SetFOPBatch(QStringLiteral("missing"));
    EXPECT_EQ(Error([&] { report_.Build(); }),
              QStringLiteral("EFopEngineError: Batch Files \"%1/missing\" for starting FOP Engine not found.")
                  .arg(folder_.Path()));
    // The script exists now, so only the input checks are left to fail.
    UseStandIn(QStringLiteral("echo x > \"$last\""));
    EXPECT_EQ(Error([&] { report_.Build(); }), QStringLiteral("EFopEngineError: FO file or XML file not specified"));
    report_.SetOutputFile(folder_.File(QStringLiteral("out.pdf")));
    report_.SetXMLDataFile(folder_.File(QStringLiteral("data.xml")));
    EXPECT_EQ(Error([&] { report_.Build(); }),
              QStringLiteral("EFopEngineError: FO file or XML file or XSL file not specified"));
    // No log means the formatter never started, and nothing was left behind in the folder.
    EXPECT_FALSE(QFile::exists(folder_.File(QStringLiteral("args.log"))));
    EXPECT_TRUE(Documents().isEmpty());
}

TEST_F(FopReportTest, ArgumentsReachTheFormatterUnchanged)
{
    UseStandIn(QStringLiteral("printf '%%PDF-1.4 stub' > \"$last\""));
    Listen();
    // The name carries shell metacharacters and both kinds of quote; any shell expansion or word
    // splitting would change the logged argument or the argument count.
    const QString fo = folder_.File(QStringLiteral("my report $HOME; \"q\" & 'a'.fo"));
    folder_.Write(QFileInfo(fo).fileName(), FoDocument);
    report_.SetXSL_FOFile(fo);
    // Debug mode adds the "-d" flag ahead of the input file.
    report_.SetDebugMode(true);
    report_.SetFOPOutputType(TFopEnums::otPdf);
    QString shown;
    bool deleteAfterShow = true;
    report_.OnShowDocument = [&](TObject*, const QString& file, bool deleteIt) {
        Events << QStringLiteral("OnShowDocument");
        shown = file;
        deleteAfterShow = deleteIt;
    };
    report_.Preview();
    // With no output file set, the target is the FO file with a .pdf extension.
    const QString output = ChangeFileExt(fo, QStringLiteral(".pdf"));
    const QStringList arguments = LoggedArguments();
    // The working folder plus four arguments: "-d", the FO file, the type flag and the file to
    // write.
    ASSERT_EQ(arguments.size(), 5);
    // The formatter runs inside its own folder; canonical paths make symlinks in the temporary
    // path compare equal.
    EXPECT_EQ(QDir(arguments[0]).canonicalPath(), QDir(folder_.Path()).canonicalPath());
    EXPECT_EQ(arguments[1], QStringLiteral("-d"));
    EXPECT_EQ(arguments[2], fo);
    EXPECT_EQ(arguments[3], QStringLiteral("-pdf"));
    EXPECT_NE(arguments[4], output);  // written beside the target first
    // Same folder as the target, so the finished file can then take the target's name.
    EXPECT_EQ(QFileInfo(arguments[4]).absolutePath(), QFileInfo(output).absolutePath());
    // Preview hands the final name to OnShowDocument and asks it not to delete the file.
    EXPECT_EQ(shown, output);
    EXPECT_FALSE(deleteAfterShow);
    EXPECT_EQ(folder_.Read(QFileInfo(output).fileName()), QByteArray("%PDF-1.4 stub"));
    EXPECT_EQ(Events, QStringList({"BeforeGenerateXML", "OnGenerateXML", "BeforeCreatePDF", "AfterCreatePDF",
                                   "BeforePreview", "OnShowDocument", "AfterPreview"}));
    // Only the FO file and the PDF remain, so the temporary output is gone.
    EXPECT_EQ(Documents().size(), 2);

    // XML and XSL, without debug: no empty argument; the XML goes after a successful run.
    Events.clear();
    folder_.Write(QStringLiteral("data.xml"), XmlData);
    report_.SetDebugMode(false);
    report_.SetXMLDataFile(folder_.File(QStringLiteral("data.xml")));
    report_.SetXSLReportFile(folder_.File(QStringLiteral("sheet one.xsl")));
    // The .txt extension selects text output, logged as "-txt" below.
    report_.SetOutputFile(folder_.File(QStringLiteral("out.txt")));
    report_.SetDeleteXMLAfterCreate(true);
    // Print builds first, so the run, the output and the XML deletion all happen; it then throws
    // after BeforePrint, so AfterPrint never fires.
    EXPECT_EQ(Error([&] { report_.Print(); }), QStringLiteral("EFopEngineError: PDF direct printing is not allowed"));
    EXPECT_EQ(LoggedArguments().mid(1, 5), QStringList({"-xsl", folder_.File(QStringLiteral("sheet one.xsl")), "-xml",
                                                        folder_.File(QStringLiteral("data.xml")), "-txt"}));
    EXPECT_TRUE(QFile::exists(folder_.File(QStringLiteral("out.txt"))));
    // DeleteXMLAfterCreate removed the data file once the run succeeded.
    EXPECT_FALSE(QFile::exists(folder_.File(QStringLiteral("data.xml"))));
    EXPECT_EQ(Events,
              QStringList({"BeforeGenerateXML", "OnGenerateXML", "BeforeCreatePDF", "AfterCreatePDF", "BeforePrint"}));

    report_.OnPrintDocument = [&](TObject*, const QString& file, bool) { shown = file; };
    report_.DeviceType = dtFOPPrinter;
    // The previous build deleted the XML, so it is written again before PrintToDevice builds.
    folder_.Write(QStringLiteral("data.xml"), XmlData);
    // With dtFOPPrinter, PrintToDevice passes the built output file to OnPrintDocument.
    report_.PrintToDevice();
    EXPECT_EQ(shown, folder_.File(QStringLiteral("out.txt")));
}

TEST_F(FopReportTest, AFailedRunKeepsThePreviousDocument)
{
    const QString target = folder_.File(QStringLiteral("out.pdf"));
    folder_.Write(QStringLiteral("out.pdf"), "%PDF old");
    folder_.Write(QStringLiteral("in.fo"), FoDocument);
    report_.SetXSL_FOFile(folder_.File(QStringLiteral("in.fo")));
    report_.SetOutputFile(target);
    // Each case fails differently: a non-zero exit after writing part of the file, a zero exit
    // that writes nothing, and a run outlasting a one-second limit; every one must leave the old
    // out.pdf untouched and no temporary file behind.
    struct Case {
        QString behaviour;
        int timeLimit;
        QString error;
    } cases[] = {
        {QStringLiteral("printf half > \"$last\"; exit 3"), 60000,
         QStringLiteral("Exception: Error in PDF creator engine execution (FOP)")},
        {QStringLiteral("exit 0"), 60000,
         QStringLiteral("EFopEngineError: Error. Cannot create file for print preview: %1").arg(target)},
        {QStringLiteral("sleep 30; printf late > \"$last\""), 1000,
         QStringLiteral("Exception: Error in PDF creator engine execution (FOP)")},
    };
    for (const Case& c : cases) {
        UseStandIn(c.behaviour);
        // The limit is in milliseconds, so 1000 stops the "sleep 30" run long before it writes.
        report_.SetTimeLimit(c.timeLimit);
        EXPECT_EQ(Error([&] { report_.Build(); }), c.error) << c.behaviour.toStdString();
        EXPECT_EQ(folder_.Read(QStringLiteral("out.pdf")), QByteArray("%PDF old"));
        EXPECT_EQ(Documents(), QStringList({"in.fo", "out.pdf"}));
    }

    // A target that cannot be replaced.
    report_.SetTimeLimit(60000);
    UseStandIn(QStringLiteral("printf new > \"$last\""));
    // A folder holding a child cannot be replaced by a file, so putting the output in place fails
    // even though the formatter succeeded.
    QDir(folder_.Path()).mkdir(QStringLiteral("busy.pdf"));
    QDir(folder_.File(QStringLiteral("busy.pdf"))).mkdir(QStringLiteral("inside"));
    report_.SetOutputFile(folder_.File(QStringLiteral("busy.pdf")));
    EXPECT_EQ(Error([&] { report_.Build(); }),
              QStringLiteral("EInOutError: Error. Cannot create file %1: probably is already opened")
                  .arg(folder_.File(QStringLiteral("busy.pdf"))));
    // Documents lists files only, so busy.pdf is absent; the temporary output was removed despite
    // the error.
    EXPECT_EQ(Documents(), QStringList({"in.fo", "out.pdf"}));
}

TEST(PdfUtils, StreamsAndRegisteredRoutines)
{
    TBytesStream pdf(QByteArray("%PDF-1.4 rest"));
    // IsPdfStream reads the header from the start whatever the position, and leaves the position
    // at 0.
    pdf.SetPosition(6);
    EXPECT_TRUE(IsPdfStream(&pdf));
    EXPECT_EQ(pdf.Position(), 0);
    // Three bytes are too few to hold the header.
    TBytesStream shortStream(QByteArray("%PD"));
    EXPECT_FALSE(IsPdfStream(&shortStream));
    EXPECT_FALSE(IsPdfStream(nullptr));

    QString shown;
    // A later registration with false leaves the first viewer in place; one with true replaces it.
    RegisterPDFViewer([&](const QString& f) { shown = QStringLiteral("first ") + f; }, true);
    RegisterPDFViewer([&](const QString& f) { shown = QStringLiteral("second ") + f; }, false);
    ShowPdfFile(QStringLiteral("a.pdf"));
    EXPECT_EQ(shown, QStringLiteral("first a.pdf"));
    RegisterPDFViewer([&](const QString& f) { shown = QStringLiteral("forced ") + f; }, true);
    ShowPdfFile(QStringLiteral("b.pdf"));
    EXPECT_EQ(shown, QStringLiteral("forced b.pdf"));
    // Once an empty viewer is forced in, CanPrintPdf reports false.
    RegisterPDFViewer({}, true);
    EXPECT_FALSE(CanPrintPdf());
}

// The real formatter: a PDF from an FO file and from XML with its style sheet, RTF, and a broken
// FO file; poppler reads what it wrote.
TEST_F(FopReportTest, TheRealFormatterMakesDocuments)
{
    // fop is looked up on PATH; its folder becomes FOPPath and the default batch name "fop" stays.
    const QString fop = QStandardPaths::findExecutable(QStringLiteral("fop"));
    ASSERT_FALSE(fop.isEmpty()) << "fop is installed by scripts/setup";
    report_.SetFOPPath(QFileInfo(fop).absolutePath());
    folder_.Write(QStringLiteral("stock report.fo"), FoDocument);
    report_.SetXSL_FOFile(folder_.File(QStringLiteral("stock report.fo")));
    // Only the FO file is set, so the output is "stock report.pdf" beside it, space included.
    report_.Build();
    const QString pdf = folder_.File(QStringLiteral("stock report.pdf"));
    QProcess text;
    // The "-" target sends the extracted text to standard output.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    EXPECT_TRUE(text.readAllStandardOutput().contains("Quarterly stock report"));
    QProcess page;
    // Renders page 1 at 30 dpi; -singlefile writes page.png with no page-number suffix.
    page.start(QStringLiteral("pdftoppm"),
               {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-f"),
                QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, folder_.File(QStringLiteral("page"))});
    ASSERT_TRUE(page.waitForFinished(60000));
    EXPECT_GT(QFileInfo(folder_.File(QStringLiteral("page.png"))).size(), 0);
    TFileStream stream(pdf, fmOpenRead);
    EXPECT_TRUE(IsPdfStream(&stream));

    folder_.Write(QStringLiteral("orders.xml"), XmlData);
    folder_.Write(QStringLiteral("orders.xsl"), XslSheet);
    // Setting the XML file clears the FO file; the .rtf target selects RTF output.
    report_.SetXMLDataFile(folder_.File(QStringLiteral("orders.xml")));
    report_.SetXSLReportFile(folder_.File(QStringLiteral("orders.xsl")));
    report_.SetOutputFile(folder_.File(QStringLiteral("orders.rtf")));
    report_.Build();
    EXPECT_TRUE(folder_.Read(QStringLiteral("orders.rtf")).startsWith("{\\rtf"));
    EXPECT_TRUE(folder_.Read(QStringLiteral("orders.rtf")).contains("Order 4711 shipped"));

    // The root element is never closed and holds an unknown element, so fop fails.
    folder_.Write(QStringLiteral("broken.fo"), "<fo:root xmlns:fo=\"http://www.w3.org/1999/XSL/Format\"><fo:oops/>");
    // Setting the FO file clears XML and XSL again; the target is the earlier PDF, whose bytes
    // must survive the failure.
    report_.SetXSL_FOFile(folder_.File(QStringLiteral("broken.fo")));
    report_.SetOutputFile(pdf);
    const QByteArray before = folder_.Read(QStringLiteral("stock report.pdf"));
    EXPECT_EQ(Error([&] { report_.Build(); }),
              QStringLiteral("Exception: Error in PDF creator engine execution (FOP)"));
    EXPECT_EQ(folder_.Read(QStringLiteral("stock report.pdf")), before);
}
