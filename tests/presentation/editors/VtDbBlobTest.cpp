// The blob editor and its viewers over real fields: pictures made with QImage, a PDF written by
// fop and memos in Windows-1252 and UTF-8 on a client dataset; loading and saving real files through the file dialog,
// showing through the private temporary folder, the registries and the refusals.
#include "VtDbBlob.h"

#include "Application.h"
#include "BitmapResources.h"
#include "Buttons.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "FileDialogs.h"
#include "Files.h"
#include "ImageView.h"
#include "PresentationLibrary.h"
#include "QxPDFUtils.h"
#include "Reflection.h"
#include "Screenshots.h"
#include "TestUtils.h"
#include "VtGraphicUtils.h"
#include "VtLibMessages.h"
#include "VtXButtons.h"
#include "VtXControls.h"
#include "db/DBClient.h"
#include "db/Fields.h"

#include <QApplication>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace corvix {

// A viewer of the tests: shows any content and counts what it was asked.
class TTestBlobViewer : public TVtDbBlobCustomViewer {
    Q_OBJECT
    CORVIX_QCLASS
public:
    // Tests the blob editor through a one-record client dataset built by Documents, which binds a
    // TVtDbBlob to a blob or memo field, records files passed to its opener and collects errors
    // shown by the application. FileChooser replaces the open-dialog runner to answer or cancel
    // and to record the dialog's setup. KeptRegistries snapshots the viewer registries and puts
    // them back on destruction. The tests cover which viewer shows which content, filters, button
    // layout, the order of file-operation events, refusals on read-only data and the private
    // temporary files written by Show; FopPdf runs the external fop formatter once to get a real
    // PDF.
    Q_INVOKABLE explicit TTestBlobViewer(QObject* owner) : TVtDbBlobCustomViewer(owner) {}
    // Filters are description and mask pairs joined by "|".
    void GetOpenFilter(QString& filter) override { filter = QStringLiteral("Test (*.tst)|*.tst"); }

protected:
    // Parented to the editor's control so it is laid out on the blob editor.
    QWidget* CreateViewerControl() override { return new QWidget(BlobControl()); }
    // Accepts every stream, so when it is registered first it becomes the current viewer for any
    // content.
    bool ShowStream(TStream*) override { return true; }
    bool ClearViewer() override { return false; }
};

// A class in the registry that is no viewer.
class TNotAViewer : public TComponent {
    Q_OBJECT
    CORVIX_QCLASS
public:
    // Invokable so the registry can construct it from its meta object; CreateViewer still returns
    // null for it because it is no blob viewer.
    Q_INVOKABLE explicit TNotAViewer(QObject* = nullptr) {}
};

namespace {

// Tests compare two separate calls byte for byte, so equal arguments must give equal bytes.
QByteArray Picture(const char* format, Qt::GlobalColor colour = Qt::darkCyan)
{
    return test::ImageFile(format, 60, 40, colour);
}

// Carries no image signature, so only the generic viewer takes it and its load button stays
// enabled.
const QByteArray Garbage("just some bytes, no known signature");
// The same text as MemoText, encoded in Windows-1252; the text viewer is expected to show it as
// MemoText.
const QByteArray Windows1252Memo("Qualit\xE0 \x80 100\r\nSeconda riga");
const QString MemoText = QString::fromUtf8("Qualit\u00e0 \u20ac 100\r\nSeconda riga");

// A PDF written by the real formatter, made once.
QByteArray FopPdf()
{
    // A function-local static: fop runs at most once per process, and the temporary folder is
    // removed once the bytes are read.
    static const QByteArray pdf = [] {
        test::TempFolder folder;
        folder.Write(QStringLiteral("doc.fo"),
                     "<?xml version=\"1.0\"?><fo:root xmlns:fo=\"http://www.w3.org/1999/XSL/Format\">"
                     "<fo:layout-master-set><fo:simple-page-master master-name=\"A4\" page-height=\"29.7cm\" "
                     "page-width=\"21cm\" margin=\"2cm\"><fo:region-body/></fo:simple-page-master>"
                     "</fo:layout-master-set><fo:page-sequence master-reference=\"A4\"><fo:flow "
                     "flow-name=\"xsl-region-body\"><fo:block>Bolla di consegna 4711</fo:block></fo:flow>"
                     "</fo:page-sequence></fo:root>");
        QProcess fop;
        fop.start(QStringLiteral("fop"), {QStringLiteral("-fo"), folder.File(QStringLiteral("doc.fo")),
                                          QStringLiteral("-pdf"), folder.File(QStringLiteral("doc.pdf"))});
        // Waits up to 120000 ms; a timeout only records a failure and the PDF is read anyway.
        EXPECT_TRUE(fop.waitForFinished(120000));
        return folder.Read(QStringLiteral("doc.pdf"));
    }();
    return pdf;
}

int ModeOf(const QString& path)
{
    struct stat info {};
    // lstat does not follow a symbolic link, so the mode is that of the file itself.
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
    // The 07777 mask keeps the permission, set-id and sticky bits and drops the file type, so a
    // private file compares equal to 0600.
    return int(info.st_mode & 07777);
}

// A client dataset whose blob reads can be made to fail.
class TFailingDataSet : public TClientDataSet {
public:
    // Off by default; a test turns it on only around the call that must fail and turns it off
    // again.
    bool failReads = false;
    std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override
    {
        // Only read streams fail, so writing the field still works while reading is broken.
        if (failReads && mode == bmRead)
            throw EReadError(QStringLiteral("Stream read error"));
        return TClientDataSet::CreateBlobStream(field, mode);
    }
};

// Documents with a blob and two memos, edited by blob editors on a form; the opener records what
// Show opened, and errors shown by the application are kept.
// The library started once, before a test puts its own error display in place.
bool PresentationStarted()
{
    // The comma operator runs InitializePresentation during the static's one initialisation; every
    // later call just returns true.
    static const bool started = (InitializePresentation(), true);
    return started;
}

struct Documents {
    // Members are initialised in declaration order, so this runs before shower replaces the
    // application's error display.
    bool started = PresentationStarted();
    TFailingDataSet cds;
    TDataSource source;
    QWidget form;
    TVtDbBlob* blob = nullptr;
    QStringList opened;
    QStringList shown;
    // Each error shown is stored as its message text alone, without the class prefix that
    // test::ErrorOf adds.
    test::Override<TExceptionShower> shower{[] { return SetApplicationExceptionShower({}); },
                                            SetApplicationExceptionShower,
                                            [this](const std::exception& e) { shown << QString::fromUtf8(e.what()); }};

    // A null content leaves the Content field null, while an empty but non-null array would store
    // empty bytes.
    explicit Documents(const QByteArray& content, const char* field = "Content")
    {
        cds.FieldDefs().Add("Id", ftInteger);
        cds.FieldDefs().Add("Content", ftBlob);
        cds.FieldDefs().Add("Notes", ftMemo);
        cds.CreateDataSet();
        cds.Append();
        cds.FieldByName("Id")->SetAsInteger(1);
        if (!content.isNull())
            cds.FieldByName("Content")->SetAsBytes(content);
        cds.FieldByName("Notes")->SetAsBytes(Windows1252Memo);
        // Posting leaves the dataset browsing, so the tests can check whether an action put it
        // into edit mode.
        cds.Post();
        source.SetDataSet(&cds);
        form.resize(360, 240);
        blob = new TVtDbBlob(&form);
        blob->setObjectName(QStringLiteral("dbBlob"));
        blob->SetBoundCaption(QStringLiteral("Documento"));
        blob->setGeometry(20, 30, 300, 180);
        // Show hands its file here instead of launching an application, so tests can inspect the
        // path.
        blob->FileOpener = [this](const QString& fileName, QWidget*) { opened << fileName; };
        blob->SetDataSource(&source);
        blob->SetDataField(QString::fromLatin1(field));
        // Shown so that isVisible reports the viewers' real visibility; widgets of a hidden window
        // always report false.
        form.show();
    }
    TField* F(const char* name) const { return cds.FieldByName(QString::fromLatin1(name)); }
    template <class T>
    T* Viewer() const
    {
        // Walks the names by index because ViewerAt gives null for a name that yields no viewer.
        for (int i = 0; i < blob->ViewerNames().size(); ++i)
            if (auto* viewer = qobject_cast<T*>(blob->ViewerAt(i)))
                return viewer;
        return nullptr;
    }
    // Edit and Post around the change make the bound editor refresh its viewers; a null array
    // clears the field.
    void SetContent(const QByteArray& bytes)
    {
        cds.Edit();
        if (bytes.isNull())
            F("Content")->Clear();
        else
            F("Content")->SetAsBytes(bytes);
        cds.Post();
    }
};

// Answers the file dialogs with a file (empty: cancels) and records how they were set up.
struct FileChooser {
    QString answer;
    QStringList filters;
    QString startFolder;
    QString defaultSuffix;
    int runs = 0;
    // Returning false cancels the dialog; the setup is recorded first, so a cancelled run still
    // counts and leaves its filters.
    test::Override<TOpenDialog::TRunner> runner{TOpenDialog::Runner, TOpenDialog::SetRunner, [this](QFileDialog& d) {
                                                    ++runs;
                                                    filters = d.nameFilters();
                                                    startFolder = d.directory().absolutePath();
                                                    defaultSuffix = d.defaultSuffix();
                                                    if (answer.isEmpty())
                                                        return false;
                                                    d.selectFile(answer);
                                                    return true;
                                                }};
};

// The registries as the program leaves them, restored after a test that changes them.
struct KeptRegistries {
    // Unregisters the first entry until the registry goes away, then registers the saved names
    // back to front, because each registration goes first: saving {Image, Generic} and registering
    // Generic then Image restores {Image, Generic}.
    ~KeptRegistries()
    {
        while (TVtDbBlob::ViewerRegistry())
            TVtDbBlob::UnregisterViewerClass(GetClass(TVtDbBlob::ViewerRegistry()->first()));
        while (TVtDbBlob::TextViewerRegistry())
            TVtDbBlob::UnRegisterTextViewerClass(GetClass(TVtDbBlob::TextViewerRegistry()->first()));
        for (auto it = general.rbegin(); it != general.rend(); ++it)
            TVtDbBlob::RegisterViewerClass(GetClass(*it));
        for (auto it = text.rbegin(); it != text.rend(); ++it)
            TVtDbBlob::RegisterTextViewerClass(GetClass(*it));
    }
    // Taken at construction, before the test changes anything; an absent registry is kept as an
    // empty list.
    QStringList general = TVtDbBlob::ViewerRegistry().value_or(QStringList());
    QStringList text = TVtDbBlob::TextViewerRegistry().value_or(QStringList());
};

// ---- viewers ------------------------------------------------------------------------------------

TEST(VtDbBlobViewers, TheFirstViewerThatCanShowTheContentIsVisible)
{
    // Each case states which viewer should take the content and whether loading over it is
    // allowed.
    const struct {
        const char* what;
        QByteArray content;
        bool image;  // the picture shows
        bool generic;
        bool loadEnabled;
    } cases[] = {
        {"empty", QByteArray(), false, true, true},
        {"PNG", Picture("PNG"), true, false, false},
        {"JPEG", Picture("JPEG"), true, false, false},
        {"garbage", Garbage, false, true, true},
        {"a damaged PNG", QByteArray("\x89PNG\r\n\x1A\n") + Garbage, false, true, true},
        {"PDF", FopPdf(), false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh dataset and form for each case, so no viewer state carries over.
        Documents d(c.content);
        EXPECT_EQ(d.blob->ViewerNames(), QStringList({"TVtDbBlobImageViewer", "TVtDbBlobGenericViewer"}))
            << "the image viewer, registered last, is asked first";
        auto* image = d.Viewer<TVtDbBlobImageViewer>();
        auto* generic = d.Viewer<TVtDbBlobGenericViewer>();
        ASSERT_TRUE(image && generic);
        EXPECT_EQ(image->Viewer()->isVisible(), c.image);
        EXPECT_EQ(image->Image()->Picture().isNull(), !c.image);
        EXPECT_EQ(generic->Viewer()->isVisible(), c.generic);
        // Exactly one viewer is current: the image viewer when the picture shows, otherwise the
        // generic one.
        EXPECT_EQ(d.blob->CurrentViewer(), c.image ? static_cast<TVtDbBlobCustomViewer*>(image) : generic);
        if (c.generic) {
            EXPECT_EQ(generic->LoadButton()->isEnabled(), c.loadEnabled);
            // Save, view and empty need content; only a null field disables them.
            const bool content = !c.content.isNull();
            for (TVtXBitBtn* button : {generic->SaveButton(), generic->ViewButton(), generic->EmptyButton()})
                EXPECT_EQ(button->isEnabled(), content) << button->objectName().toStdString();
        }
        // With viewers present the editor shows no caption, unlike the "NULL" caption when there
        // are none.
        EXPECT_EQ(d.blob->Caption(), QString());
    }
}

TEST(VtDbBlobViewers, PicturesPdfAndMemoOnTheForm)
{
    {
        Documents d(Picture("PNG"));
        test::SaveScreenshot(&d.form, QStringLiteral("vt_db_blob_picture"));
        EXPECT_EQ(d.Viewer<TVtDbBlobImageViewer>()->FileFormatLoaded(), int(gffPng));
    }
    {
        // Registered before the dataset is built, so the generic viewer recognises the PDF from
        // the start; the guard removes the type when the block ends so later tests see none.
        TVtDbBlobGenericViewer::AddFileType(QStringLiteral(".pdf"), QStringLiteral("Documenti PDF (*.pdf)|*.pdf"));
        auto removeType = qScopeGuard([] { TVtDbBlobGenericViewer::RemoveFileType(QStringLiteral(".pdf")); });
        Documents d(FopPdf());
        auto* generic = d.Viewer<TVtDbBlobGenericViewer>();
        // Index 0 is the only type added, the PDF.
        EXPECT_EQ(generic->CurrentFileType(), 0);
        EXPECT_EQ(generic->ViewButton()->Glyph().toImage(), BitmapResource(QStringLiteral(".PDF")).toImage());
        EXPECT_FALSE(generic->LoadButton()->isEnabled()) << "a recognised document is not loaded over";
        EXPECT_TRUE(generic->ViewButton()->isEnabled());
        test::SaveScreenshot(&d.form, QStringLiteral("vt_db_blob_pdf"));
        // Other content keeps the plain glyph.
        d.SetContent(Garbage);
        // Unrecognised content gives -1 and the plain view glyph.
        EXPECT_EQ(generic->CurrentFileType(), -1);
        EXPECT_EQ(generic->ViewButton()->Glyph().toImage(), BitmapResource(QStringLiteral("BTN_VIEW")).toImage());
        EXPECT_TRUE(generic->LoadButton()->isEnabled());
    }
    {
        // A memo field gets only the text viewers.
        Documents d(QByteArray(), "Notes");
        EXPECT_EQ(d.blob->ViewerNames(), QStringList({"TVtDbBlobTextViewer"}));
        auto* text = d.Viewer<TVtDbBlobTextViewer>();
        EXPECT_TRUE(text->Memo()->isVisible());
        EXPECT_EQ(text->Memo()->toPlainText(), QString(MemoText).replace("\r\n", "\n"));
        EXPECT_TRUE(text->Memo()->isReadOnly());
        test::SaveScreenshot(&d.form, QStringLiteral("vt_db_blob_memo"));
        // UTF-8 with a byte-order mark; an emptied memo hides the text.
        d.cds.Edit();
        // An UTF-8 byte-order mark in front of the UTF-8 text must give the same plain text as the
        // Windows-1252 bytes.
        d.F("Notes")->SetAsBytes("\xEF\xBB\xBF" + MemoText.toUtf8());
        d.cds.Post();
        EXPECT_EQ(text->Memo()->toPlainText(), QString(MemoText).replace("\r\n", "\n"));
        d.cds.Edit();
        d.F("Notes")->Clear();
        d.cds.Post();
        EXPECT_FALSE(text->Memo()->isVisible());
        // An emptied memo leaves no current viewer rather than falling back to another one.
        EXPECT_EQ(d.blob->CurrentViewer(), nullptr);
    }
}

TEST(VtDbBlobViewers, OpenFiltersAndFileInfo)
{
    Documents d(Picture("PNG"));
    auto* image = d.Viewer<TVtDbBlobImageViewer>();
    auto* generic = d.Viewer<TVtDbBlobGenericViewer>();
    QString ext;
    QString filter;
    image->GetFileInfo(ext, filter);
    EXPECT_EQ(ext, ".png");
    EXPECT_EQ(filter, GetGraphicFilter(gffPng));
    image->GetOpenFilter(filter);
    // The image viewer offers every graphic format, not just the loaded one.
    EXPECT_EQ(filter, GetGraphicFilters(true));
    EXPECT_TRUE(filter.contains("*.png") && filter.contains("*.jpg")) << filter.toStdString();

    // The generic viewer without a type: every file, an unknown extension; the editor's handler
    // names the extension.
    generic->GetOpenFilter(filter);
    EXPECT_EQ(filter, "Tutti i file|*.*");
    generic->GetFileInfo(ext, filter);
    EXPECT_EQ(ext, "*.*");
    EXPECT_EQ(filter, "Tutti i file|*.*");
    // The handler only answers for the Content field; any other field gets an empty extension.
    d.blob->OnGetBlobFileExt = [](TField* field) { return field->FieldName() == "Content" ? ".dat" : ""; };
    generic->GetFileInfo(ext, filter);
    EXPECT_EQ(ext, ".dat");
    image->GetFileInfo(ext, filter);
    EXPECT_EQ(ext, ".png") << "the picture's own format wins";
    // The editor joins its viewers' open filters in viewer order with "|".
    EXPECT_EQ(d.blob->OpenDialogFilters(), GetGraphicFilters(true) + "|Tutti i file|*.*");

    // One type, then two: the all-documents entry lists both masks.
    TVtDbBlobGenericViewer::AddFileType(".pdf", "Documenti PDF (*.pdf)|*.pdf");
    auto removePdf = qScopeGuard([] { TVtDbBlobGenericViewer::RemoveFileType(".pdf"); });
    generic->GetOpenFilter(filter);
    EXPECT_EQ(filter, "Documenti PDF (*.pdf)|*.pdf");
    TVtDbBlobGenericViewer::AddFileType(".odt", "Testi (*.odt)|*.odt");
    generic->GetOpenFilter(filter);
    // With two types an all-documents entry joining their masks with ";" comes first, followed by
    // each type in the order added.
    EXPECT_EQ(filter, "Tutti i documenti (*.pdf;*.odt)|*.pdf;*.odt|Documenti PDF (*.pdf)|*.pdf|Testi (*.odt)|*.odt");
    // Removal matches the extension regardless of case; FileTypes lists entries as
    // extension=filter.
    TVtDbBlobGenericViewer::RemoveFileType(".ODT");
    EXPECT_EQ(TVtDbBlobGenericViewer::FileTypes(), QStringList({".pdf=Documenti PDF (*.pdf)|*.pdf"}));

    Documents memo(QByteArray(), "Notes");
    memo.Viewer<TVtDbBlobTextViewer>()->GetFileInfo(ext, filter);
    EXPECT_EQ(ext, ".txt");
    EXPECT_EQ(filter, "File di testo (*.txt)|*.txt");
    // Besides text files the text viewer also offers configuration files before the all-files
    // entry.
    EXPECT_EQ(memo.blob->OpenDialogFilters(),
              "File di testo (*.txt)|*.txt|File di configurazione (*.ini)|*.ini|Tutti i file|*.*");
}

TEST(VtDbBlobViewers, TheButtonsFillTwoByTwoWithOnePixelGaps)
{
    Documents d(Garbage);
    auto* generic = d.Viewer<TVtDbBlobGenericViewer>();
    // The odd 101x51 size checks that the halves are truncated and that the second column and row
    // start one pixel past them.
    for (const QSize size : {QSize(300, 180), QSize(101, 51)}) {
        d.blob->resize(size);
        const QRect client = generic->ButtonsPanel()->contentsRect();
        // The buttons panel fills the editor's contents rectangle.
        EXPECT_EQ(generic->ButtonsPanel()->geometry(), d.blob->contentsRect());
        const int w = client.width() / 2;
        const int h = client.height() / 2;
        EXPECT_EQ(generic->LoadButton()->geometry(), QRect(client.left(), client.top(), w, h));
        EXPECT_EQ(generic->SaveButton()->geometry(), QRect(client.left() + w + 1, client.top(), w, h));
        EXPECT_EQ(generic->ViewButton()->geometry(), QRect(client.left(), client.top() + h + 1, w, h));
        EXPECT_EQ(generic->EmptyButton()->geometry(), QRect(client.left() + w + 1, client.top() + h + 1, w, h));
    }
    EXPECT_EQ(generic->LoadButton()->text(), "Carica");
    EXPECT_EQ(generic->EmptyButton()->toolTip(), "Cancella il contenuto");
}

TEST(VtDbBlobViewers, TheHourglassGoesAfterAReadThatFails)
{
    Documents d(Picture("PNG"));
    d.cds.failReads = true;
    // The read error reaches the caller, but the wait cursor set for the read must already be
    // gone.
    EXPECT_THROW(d.Viewer<TVtDbBlobImageViewer>()->UpdateBlobViewer(), EReadError);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    d.cds.failReads = false;
}

TEST(VtDbBlobViewers, AViewerBelongsToABlobEditor)
{
    QWidget other;
    // A viewer must be owned by a blob editor; any other owner throws EInvalidCast.
    EXPECT_THROW(TVtDbBlobImageViewer viewer(&other), EInvalidCast);
    QWidget parent;
    TVtDbBlob blob(&parent);
    // CreateViewer gives null for a class that is not a blob viewer instead of throwing.
    EXPECT_EQ(TVtDbBlobCustomViewer::CreateViewer(&TNotAViewer::staticMetaObject, &blob), nullptr);
    TVtDbBlobCustomViewer* viewer = TVtDbBlobCustomViewer::CreateViewer(&TTestBlobViewer::staticMetaObject, &blob);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->parent(), &blob);
    EXPECT_EQ(viewer->Viewer()->parentWidget(), &blob);
    // The viewer's control is created on the blob editor with a pointing-hand cursor.
    EXPECT_EQ(viewer->Viewer()->cursor().shape(), Qt::PointingHandCursor);
}

// ---- the editor ---------------------------------------------------------------------------------

TEST(VtDbBlob, RegistriesKeepOneNameEachTheLastFirst)
{
    // Needed here because the registries are read before any Documents starts the library.
    PresentationStarted();
    KeptRegistries kept;
    EXPECT_EQ(TVtDbBlob::ViewerRegistry(), QStringList({"TVtDbBlobImageViewer", "TVtDbBlobGenericViewer"}));
    EXPECT_EQ(TVtDbBlob::TextViewerRegistry(), QStringList({"TVtDbBlobTextViewer"}));
    EXPECT_FALSE(TVtDbBlob::IsHTMLViewerRegistered());
    EXPECT_TRUE(TVtDbBlob::IsTextViewerRegistered());

    TVtDbBlob::RegisterViewerClass(&TTestBlobViewer::staticMetaObject);
    // Registering a class already present adds no second entry; the new class goes first.
    TVtDbBlob::RegisterViewerClass(&TVtDbBlobGenericViewer::staticMetaObject);
    EXPECT_EQ(TVtDbBlob::ViewerRegistry(),
              QStringList({"TTestBlobViewer", "TVtDbBlobImageViewer", "TVtDbBlobGenericViewer"}));
    // Class lookup by name ignores case.
    EXPECT_EQ(GetClass("ttestblobviewer"), &TTestBlobViewer::staticMetaObject) << "known by name";
    {
        Documents d(Picture("PNG"));
        // The test viewer accepts any stream, so it wins over the image viewer for a PNG.
        EXPECT_EQ(d.blob->CurrentViewer(), d.blob->ViewerAt(0)) << "the last registered is tried first";
        EXPECT_FALSE(d.Viewer<TVtDbBlobImageViewer>()->Viewer()->isVisible());
    }

    // A name whose class is gone, or that is no viewer, gets no viewer and is skipped.
    UnRegisterClass(&TTestBlobViewer::staticMetaObject);
    auto reregister = qScopeGuard([] { RegisterClass(&TTestBlobViewer::staticMetaObject); });
    TVtDbBlob::RegisterViewerClass(&TNotAViewer::staticMetaObject);
    {
        Documents d(Picture("PNG"));
        EXPECT_EQ(d.blob->ViewerNames(),
                  QStringList({"TNotAViewer", "TTestBlobViewer", "TVtDbBlobImageViewer", "TVtDbBlobGenericViewer"}));
        // Names that cannot be turned into viewers keep their slot with a null viewer and are
        // skipped when choosing.
        EXPECT_EQ(d.blob->ViewerAt(0), nullptr);
        EXPECT_EQ(d.blob->ViewerAt(1), nullptr);
        EXPECT_EQ(d.blob->CurrentViewer(), d.Viewer<TVtDbBlobImageViewer>());
    }

    // Emptying a registry frees it: a blob field then has no viewers and its caption tells.
    for (const char* name : {"TNotAViewer", "TTestBlobViewer", "TVtDbBlobImageViewer", "TVtDbBlobGenericViewer"})
        TVtDbBlob::UnregisterViewerClass(GetClass(name) ? GetClass(name) : &TTestBlobViewer::staticMetaObject);
    // The last removal frees the registry, which then reads as nullopt.
    EXPECT_EQ(TVtDbBlob::ViewerRegistry(), std::nullopt);
    // Braces avoid the most vexing parse: with parentheses this would declare a function.
    Documents d{QByteArray()};
    EXPECT_TRUE(d.blob->ViewerNames().isEmpty());
    // Without viewers the caption reports only whether the field is null.
    EXPECT_EQ(d.blob->Caption(), "NULL");
    d.SetContent(Garbage);
    EXPECT_EQ(d.blob->Caption(), "NOT NULL");
    EXPECT_FALSE(d.blob->IsEmpty());
    test::SaveScreenshot(&d.form, QStringLiteral("vt_db_blob_without_viewers"));
}

TEST(VtDbBlob, OnlyTheGenericViewerWhenAsked)
{
    Documents d(Picture("PNG"));
    auto* image = d.Viewer<TVtDbBlobImageViewer>();
    auto* generic = d.Viewer<TVtDbBlobGenericViewer>();
    EXPECT_EQ(d.blob->CurrentViewer(), image);
    d.blob->SetUseOnlyGenericViewer(true);
    EXPECT_EQ(d.blob->CurrentViewer(), generic);
    EXPECT_TRUE(generic->Viewer()->isVisible());
    // Switching to the generic viewer must hide the image viewer, not just cover it.
    EXPECT_FALSE(image->Viewer()->isVisible()) << "the picture does not stay behind the buttons";
    d.blob->SetUseOnlyGenericViewer(false);
    EXPECT_EQ(d.blob->CurrentViewer(), image);
    EXPECT_FALSE(generic->Viewer()->isVisible());
}

TEST(VtDbBlob, LoadSaveAndClearWithTheirEventsInOrder)
{
    test::TempFolder folder;
    const QByteArray jpeg = Picture("JPEG", Qt::darkRed);
    folder.Write("photo.jpg", jpeg);
    Documents d(Garbage);
    d.blob->SetInitialDir(folder.Path());
    QStringList events;
    // Records each event as operation:file name; before a save the handler redirects the target to
    // copy.jpg.
    d.blob->OnBlobFileOperation = [&](TVtDbBlob* sender, TBlobFileOperation operation, QString& fileName) {
        EXPECT_EQ(sender, d.blob);
        events << QStringLiteral("%1:%2").arg(operation).arg(ExtractFileName(fileName));
        if (operation == boBeforeSave)
            fileName = folder.File("copy.jpg");
    };

    FileChooser chooser;
    chooser.answer = folder.File("photo.jpg");
    d.blob->LoadBlobFromFile();
    // The before-load event carries no file name; the after-load event carries the chosen file.
    EXPECT_EQ(events, QStringList({"0:", "1:photo.jpg"}));
    // Loading leaves the dataset in edit mode; the test posts it itself.
    EXPECT_EQ(d.cds.State(), dsEdit);
    EXPECT_EQ(d.F("Content")->AsBytes(), jpeg);
    EXPECT_EQ(d.blob->CurrentViewer(), d.Viewer<TVtDbBlobImageViewer>());
    EXPECT_EQ(chooser.startFolder, folder.Path());
    // The dialog gets the editor's pipe-separated filters converted to name filters.
    EXPECT_EQ(chooser.filters, FileDialogNameFilters(GetGraphicFilters(true) + "|Tutti i file|*.*"));
    d.cds.Post();

    // The save dialog offers the picture's own type and extension.
    events.clear();
    chooser.answer = folder.File("copy.jpg");
    d.blob->SaveBlobToFile();
    // The save events are numbered 2 and 3; the before-save event carries no name.
    EXPECT_EQ(events, QStringList({"2:", "3:copy.jpg"}));
    EXPECT_EQ(folder.Read("copy.jpg"), jpeg);
    // The default suffix comes from the image viewer's ".jpg" extension without its dot.
    EXPECT_EQ(chooser.defaultSuffix, "jpg");
    EXPECT_EQ(d.cds.State(), dsBrowse) << "saving leaves the dataset as it is";

    // A cancelled dialog changes nothing and fires no after event.
    events.clear();
    chooser.answer.clear();
    d.blob->LoadBlobFromFile();
    // A cancelled dialog leaves only the before-load event.
    EXPECT_EQ(events, QStringList({"0:"}));
    EXPECT_EQ(d.F("Content")->AsBytes(), jpeg);
    d.cds.Cancel();

    events.clear();
    d.blob->ClearBlobContent();
    // Clearing fires events 6 and 7.
    EXPECT_EQ(events, QStringList({"6:", "7:"}));
    EXPECT_TRUE(d.F("Content")->IsNull());
    // A null field falls back to the generic viewer.
    EXPECT_EQ(d.blob->CurrentViewer(), d.Viewer<TVtDbBlobGenericViewer>());
    d.cds.Post();

    // The pop-up menu and the generic viewer's buttons run the same commands.
    TBlobViewerPopUpMenu* menu = d.blob->BlobViewerPopUpMenu();
    // The pop-up menu is reached through the custom context-menu policy.
    EXPECT_EQ(d.blob->contextMenuPolicy(), Qt::CustomContextMenu);
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    EXPECT_EQ(texts, QStringList(
                         {"Carica da un file...", "Salva in un file...", "Mostra contenuto", "Cancella il contenuto"}));
    events.clear();
    chooser.answer = folder.File("photo.jpg");
    QTest::mouseClick(d.Viewer<TVtDbBlobGenericViewer>()->LoadButton(), Qt::LeftButton);
    EXPECT_EQ(events, QStringList({"0:", "1:photo.jpg"}));
    EXPECT_EQ(d.F("Content")->AsBytes(), jpeg);
    events.clear();
    menu->DeleteItem()->trigger();
    EXPECT_EQ(events, QStringList({"6:", "7:"}));
    EXPECT_TRUE(d.F("Content")->IsNull());
    // Nothing in the sequence may have shown an error through the application.
    EXPECT_TRUE(d.shown.isEmpty()) << d.shown.join("\n").toStdString();
}

TEST(VtDbBlob, KeysAndDoubleClick)
{
    test::TempFolder folder;
    folder.Write("a.png", Picture("PNG"));
    Documents d(Garbage);
    QStringList events;
    d.blob->OnBlobFileOperation = [&](TVtDbBlob*, TBlobFileOperation operation, QString&) {
        events << QString::number(operation);
    };
    d.blob->setFocus();
    QTest::keyClick(d.blob, Qt::Key_Delete);
    EXPECT_TRUE(d.F("Content")->IsNull());
    // The Delete key clears the field directly, still entering edit mode, but fires no
    // file-operation events.
    EXPECT_TRUE(events.isEmpty()) << "the Del key clears without the events";
    EXPECT_EQ(d.cds.State(), dsEdit);
    d.cds.Post();

    FileChooser chooser;
    chooser.answer = folder.File("a.png");
    // The Insert key runs the same load as the command, with both events.
    QTest::keyClick(d.blob, Qt::Key_Insert);
    EXPECT_EQ(d.F("Content")->AsBytes(), Picture("PNG"));
    EXPECT_EQ(events, QStringList({"0", "1"}));
    // A double click on the picture loads too.
    chooser.answer.clear();
    QTest::mouseDClick(d.Viewer<TVtDbBlobImageViewer>()->Image(), Qt::LeftButton);
    // The Insert key ran the dialog once and the double click a second time; the cancelled second
    // run shows no error.
    EXPECT_EQ(chooser.runs, 2);
    EXPECT_TRUE(d.shown.isEmpty());
}

TEST(VtDbBlob, RefusalsLeaveTheFieldAsItWas)
{
    test::TempFolder folder;
    folder.Write("a.png", Picture("PNG"));
    FileChooser chooser;
    chooser.answer = folder.File("a.png");
    const QString readOnly = "EDatabaseError: Impossibile modificare un campo di sola lettura";
    // test::ErrorOf gives the class name followed by the message.
    const QString noEditing = "EDatabaseError: " + VtLibMessages::ERR_NO_EDITING_DATASET();
    {
        Documents d(Garbage);
        // Here the editor is read-only; the second block makes the dataset read-only instead.
        d.blob->SetReadOnly(true);
        EXPECT_EQ(test::ErrorOf([&] { d.blob->LoadBlobFromFile(); }), readOnly);
        EXPECT_EQ(test::ErrorOf([&] { d.blob->ClearBlobContent(); }), readOnly);
        d.blob->setFocus();
        QTest::keyClick(d.blob, Qt::Key_Delete);
        QTest::keyClick(d.blob, Qt::Key_Insert);
        // Key presses do not throw: the refusal goes to the application's error display, which
        // keeps the message without the 16-character "EDatabaseError: " prefix.
        EXPECT_EQ(d.shown, QStringList({readOnly.mid(16), readOnly.mid(16)}));
        EXPECT_EQ(d.F("Content")->AsBytes(), Garbage);
        EXPECT_EQ(d.cds.State(), dsBrowse);
        // The generic viewer offers nothing that changes the field.
        auto* generic = d.Viewer<TVtDbBlobGenericViewer>();
        // Refreshing makes the buttons reflect the read-only editor.
        d.blob->RefreshViewers();
        EXPECT_FALSE(generic->LoadButton()->isEnabled());
        EXPECT_FALSE(generic->EmptyButton()->isEnabled());
    }
    {
        Documents d(Garbage);
        d.cds.SetReadOnly(true);
        EXPECT_EQ(test::ErrorOf([&] { d.blob->LoadBlobFromFile(); }), noEditing);
        EXPECT_EQ(test::ErrorOf([&] { d.blob->ClearBlobContent(); }), noEditing);
        EXPECT_EQ(d.F("Content")->AsBytes(), Garbage);
        // The chooser spans both blocks, so zero runs shows that neither refusal ever reached the
        // file dialog.
        EXPECT_EQ(chooser.runs, 0);
    }
}

TEST(VtDbBlob, ShowWritesAPrivateFileAndOpensIt)
{
    Documents d(Picture("PNG"));
    QStringList events;
    d.blob->OnBlobFileOperation = [&](TVtDbBlob*, TBlobFileOperation operation, QString& fileName) {
        events << QString::number(operation);
        if (operation == boBeforeShow)
            fileName = "bolla.pdf";
    };
    // A PNG has a known extension, so only event 5 fires and the handler's file name is not used.
    d.blob->ShowBlobContent();
    ASSERT_EQ(d.opened.size(), 1);
    const QString file = d.opened[0];
    EXPECT_EQ(ExtractFilePath(file), PrivateTempDirectory());
    // The name is fourteen digits followed by the content's extension.
    EXPECT_TRUE(QRegularExpression("^\\d{14}\\.png$").match(ExtractFileName(file)).hasMatch()) << file.toStdString();
    EXPECT_EQ(ReadFileBytes(file), Picture("PNG"));
    // Only the owner may read and write the temporary copy.
    EXPECT_EQ(ModeOf(file), 0600);
    EXPECT_EQ(events, QStringList({"5"})) << "a known extension asks nothing";
    // Shown again within the same second: another file.
    d.blob->ShowBlobContent();
    ASSERT_EQ(d.opened.size(), 2);
    // A second Show within the same second must not reuse the first file's name.
    EXPECT_NE(d.opened[1], file);
    EXPECT_EQ(ReadFileBytes(d.opened[1]), Picture("PNG"));

    // Content of no known type: the handler's file name gives the extension.
    d.SetContent(FopPdf());
    events.clear();
    d.blob->ShowBlobContent();
    ASSERT_EQ(d.opened.size(), 3);
    EXPECT_EQ(ExtractFileExt(d.opened[2]), ".pdf");
    EXPECT_EQ(ReadFileBytes(d.opened[2]), FopPdf());
    EXPECT_EQ(events, QStringList({"4", "5"}));

    // Without a handler it is refused.
    d.blob->OnBlobFileOperation = nullptr;
    // Without a handler an unknown type is refused and nothing is written or opened.
    EXPECT_EQ(test::ErrorOf([&] { d.blob->ShowBlobContent(); }), "EComponentError: Formato file non supportato");
    EXPECT_EQ(d.opened.size(), 3);

    // The program's own opener opens documents only.
    test::TempFolder folder;
    folder.Write("run.sh", "#!/bin/sh\necho hi\n");
    QFile::setPermissions(folder.File("run.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // OpenBlobFileWithShell refuses an executable script and throws a plain Exception.
    EXPECT_TRUE(test::ErrorOf([&] { OpenBlobFileWithShell(folder.File("run.sh")); }).startsWith("Exception: "));
}

TEST(VtDbBlob, CaptionsWithoutViewersAndBeforeAParent)
{
    PresentationStarted();
    TClientDataSet cds;
    cds.FieldDefs().Add("Content", ftBlob);
    cds.FieldDefs().Add("Name", ftString, 20);
    cds.CreateDataSet();
    // A null QVariant leaves the blob field null.
    cds.AppendRecord({QVariant(), "a"});
    TDataSource source;
    source.SetDataSet(&cds);
    QWidget form;
    auto* blob = new TVtDbBlob;
    blob->SetDataSource(&source);
    blob->SetDataField("Content");
    // The editor has no parent yet, so no viewers are created, yet the caption and IsEmpty still
    // work.
    EXPECT_TRUE(blob->ViewerNames().isEmpty()) << "viewers need a parent";
    EXPECT_EQ(blob->Caption(), "NULL");
    EXPECT_TRUE(blob->IsEmpty());
    // A field that is no blob has no viewers either.
    blob->SetDataField("Name");
    blob->setParent(&form);
    // Gaining a parent does not help a non-blob field; it still gets no viewers.
    EXPECT_TRUE(blob->ViewerNames().isEmpty());
    EXPECT_TRUE(blob->IsEmpty());
    blob->SetDataField("Content");
    // Back on the blob field, now with a parent, both registered viewers are created.
    EXPECT_EQ(blob->ViewerNames().size(), 2);
    cds.Close();
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(blob->ViewerAt(i)->Viewer()->isVisible());
    // Closing the dataset hides every viewer and leaves none current.
    EXPECT_EQ(blob->CurrentViewer(), nullptr);
}

}  // namespace
}  // namespace corvix

#include "VtDbBlobTest.moc"
