/*
 * Checks how the database-bound image link turns a string field into a picture file, its caption
 * and tooltip, and how picking a picture writes the field. Products builds a one-record dataset
 * whose Picture field holds a file name, binds a TVtXDbImageLink to it with an images folder, and
 * collects the messages the application exception shower receives instead of showing them.
 * PictureChooser replaces the open-dialog runner so no real dialog appears. Its answer must be set
 * before the link opens the dialog. Each test then changes the field, the images folder or the
 * caption style and reads the link back.
 */
#include "VtXDbImage.h"

#include "Dialogs.h"
#include "FileDialogs.h"
#include "ImageView.h"
#include "Screenshots.h"
#include "TestUtils.h"
#include "db/DBClient.h"
#include "db/Fields.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace corvix {
namespace {

// Creates the folder first because QImage::save does not create missing directories, then writes a
// 40x20 picture of one colour and returns the same path so the call can be used inline.
QString SavePicture(const QString& file, Qt::GlobalColor color)
{
    QDir().mkpath(QFileInfo(file).path());
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(color);
    EXPECT_TRUE(image.save(file));
    return file;
}

// Products with a picture file name, shown by an image link on a form; the images folder "img/"
// and another folder "pics/" in a temporary folder.
struct Products {
    QTemporaryDir dir;
    // Both folder strings end with a slash so a bare file name can be appended to them, and so
    // they compare equal to ImagesPath and to the chooser's recorded start folder, which also ends
    // with a slash.
    QString img = dir.filePath(QStringLiteral("img")) + u'/';
    QString pics = dir.filePath(QStringLiteral("pics")) + u'/';
    TClientDataSet cds;
    TDataSource source;
    QWidget form;
    TVtXDbImageLink* link = nullptr;
    QStringList shown;
    // Exceptions reported through the application shower are appended to shown, so a test can
    // check that a user action raised no error.
    test::Override<TExceptionShower> shower{[] { return SetApplicationExceptionShower({}); },
                                            SetApplicationExceptionShower,
                                            [this](const std::exception& e) { shown << QString::fromUtf8(e.what()); }};
    Products()
    {
        // Only a.png lives in the images folder and b.png only in pics, so a name resolved against
        // the images folder can be told apart from one taken from elsewhere.
        SavePicture(img + QStringLiteral("a.png"), Qt::red);
        SavePicture(pics + QStringLiteral("b.png"), Qt::blue);
        cds.FieldDefs().Add("Id", ftInteger);
        cds.FieldDefs().Add("Picture", ftString, 200);
        cds.CreateDataSet();
        // This display label is what the tooltip's first line and the csDisplayLabel empty caption
        // show.
        cds.FieldByName("Picture")->SetDisplayLabel(QStringLiteral("Immagine"));
        cds.AppendRecord({1, "a.png"});
        cds.First();
        source.SetDataSet(&cds);
        form.resize(300, 200);
        // The form is the parent, so Qt deletes the link with the form and Products never deletes
        // it.
        link = new TVtXDbImageLink(&form);
        link->setObjectName(QStringLiteral("dbImage"));
        link->SetBoundCaption(QStringLiteral("Immagine"));
        link->setGeometry(20, 30, 130, 90);
        link->SetImagesPath(img);
        link->SetDataField(QStringLiteral("Picture"));
        link->SetDataSource(&source);
        form.show();
    }
    QString Value() const { return cds.FieldByName("Picture")->AsString(); }
    // Edit and Post around the assignment commit the value, so the link reads a posted record
    // rather than a pending edit.
    void SetValue(const QString& value)
    {
        cds.Edit();
        cds.FieldByName("Picture")->SetAsString(value);
        cds.Post();
    }
};

// Answers the picture dialog with a file (empty: cancels) and records where it started.
struct PictureChooser {
    QString answer;
    QString startFolder;
    QStringList startSelection;
    // The runner gets the configured QFileDialog instead of running it. It records the start
    // folder, adding a slash to match Products::img, and records the preselected files. With an
    // empty answer it returns false, which acts as a cancel. Otherwise it selects answer and
    // returns true, which acts as an accept.
    test::Override<TOpenDialog::TRunner> runner{TOpenDialog::Runner, TOpenDialog::SetRunner, [this](QFileDialog& d) {
                                                    startFolder = d.directory().absolutePath() + u'/';
                                                    startSelection = d.selectedFiles();
                                                    if (answer.isEmpty())
                                                        return false;
                                                    d.selectFile(answer);
                                                    return true;
                                                }};
};

TEST(VtXDbImage, TheFileNameIsResolvedAgainstTheImagesFolderOnly)
{
    Products p;
    // With a.png present, the name resolves to img/a.png, the caption stays empty and the tooltip
    // is the display label, a newline and the full path.
    EXPECT_EQ(p.link->ImagesPath(), p.img);
    EXPECT_EQ(p.link->ImageFileName(), p.img + QStringLiteral("a.png"));
    EXPECT_FALSE(p.link->isEmpty());
    EXPECT_EQ(p.link->Caption(), QString());
    EXPECT_EQ(p.link->toolTip(), QStringLiteral("Immagine\n") + p.img + QStringLiteral("a.png"));
    test::SaveScreenshot(&p.form, QStringLiteral("vtx_db_image_link"));

    // A full name that exists is used as it is.
    const QString full = p.pics + QStringLiteral("b.png");
    p.SetValue(full);
    EXPECT_EQ(p.link->ImageFileName(), full);
    // A bare name that exists in the working folder is still looked for in the images folder.
    const QString previous = QDir::currentPath();
    // Making pics the working folder lets a bare b.png resolve relative to it; the scope guard
    // puts the previous folder back when the test leaves.
    QDir::setCurrent(p.pics);
    auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
    p.SetValue(QStringLiteral("b.png"));
    EXPECT_EQ(p.link->ImageFileName(), p.img + QStringLiteral("b.png"));
    EXPECT_TRUE(p.link->isEmpty());
    // A file missing from the images folder leaves the link empty and shows the bare name wrapped
    // as ?"b.png"? in the caption.
    EXPECT_EQ(p.link->Caption(), QStringLiteral("?\"b.png\"?"));
    EXPECT_EQ(p.link->toolTip(), QStringLiteral("Immagine\n") + p.img + QStringLiteral("b.png"))
        << "the hint still names the file";
    test::SaveScreenshot(&p.form, QStringLiteral("vtx_db_image_link_missing"));
    // Without an images folder the text is taken as it is.
    p.link->SetImagesPath({});
    EXPECT_EQ(p.link->ImageFileName(), QStringLiteral("b.png"));
    // No text, no file.
    p.SetValue({});
    EXPECT_EQ(p.link->ImageFileName(), QString());
    // With no file, the default empty caption is the field's display label.
    EXPECT_EQ(p.link->Caption(), QStringLiteral("Immagine"));
}

TEST(VtXDbImage, EmptyCaptionStyles)
{
    Products p;
    p.SetValue({});
    p.link->SetEmptyCaptionStyle(csSize);
    // The size style shows the link's size less 8 pixels each way: 130x90 gives 122x82, and after
    // resizing to 200x100 it gives 192x92.
    EXPECT_EQ(p.link->Caption(), QStringLiteral("122x82"));
    p.link->resize(200, 100);
    EXPECT_EQ(p.link->Caption(), QStringLiteral("192x92"));
    p.link->SetEmptyCaptionStyle(csNone);
    EXPECT_EQ(p.link->Caption(), QString());
    p.link->SetEmptyCaptionStyle(csDisplayLabel);
    EXPECT_EQ(p.link->Caption(), QStringLiteral("Immagine"));
}

TEST(VtXDbImage, SetImageFieldKeepsToTheImagesFolder)
{
    Products p;
    p.link->SetImageField(p.img + QStringLiteral("a.png"));
    EXPECT_EQ(p.Value(), QStringLiteral("a.png"));
    // Cancel discards any edit left open, so the value checked after the refused call is the
    // posted a.png.
    p.cds.Cancel();
    try {
        p.link->SetImageField(p.pics + QStringLiteral("b.png"));
        ADD_FAILURE() << "a file from another folder was taken";
    } catch (const EInOutError& e) {
        // A file outside the images folder is refused with EInOutError, help context 2000, and the
        // field keeps its value.
        EXPECT_EQ(e.HelpContext(), 2000);
        EXPECT_EQ(e.Message(), QStringLiteral("Attenzione: Non è possibile salvare i dati in una cartella differente"));
    }
    EXPECT_EQ(p.Value(), QStringLiteral("a.png"));
    p.link->SetImagesPath({});
    p.link->SetImageField(p.pics + QStringLiteral("b.png"));
    // Without an images folder, the full path is stored as given.
    EXPECT_EQ(p.Value(), p.pics + QStringLiteral("b.png"));
    // Delete clears the field.
    p.link->setFocus();
    // The link must hold the focus for the Delete key to reach it and clear the field.
    QTest::keyClick(p.link, Qt::Key_Delete);
    EXPECT_EQ(p.Value(), QString());
}

TEST(VtXDbImage, APictureFromAnotherFolderIsCopiedIntoTheImagesFolder)
{
    Products p;
    PictureChooser chooser;
    chooser.answer = p.pics + QStringLiteral("b.png");
    // Double-clicking the image opens the dialog in the images folder. The chosen pics/b.png is
    // copied there, the field stores the bare name, and the shown picture becomes blue.
    QTest::mouseDClick(p.link->Image(), Qt::LeftButton);
    EXPECT_TRUE(p.shown.isEmpty()) << p.shown.join(u'\n').toStdString();
    EXPECT_EQ(chooser.startFolder, p.img);
    EXPECT_EQ(p.Value(), QStringLiteral("b.png"));
    ASSERT_TRUE(QFileInfo::exists(p.img + QStringLiteral("b.png")));
    EXPECT_EQ(QImage(p.img + QStringLiteral("b.png")).pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_TRUE(QFileInfo::exists(p.pics + QStringLiteral("b.png"))) << "copied, not moved";
    EXPECT_EQ(p.link->Image()->Picture().toImage().pixelColor(0, 0), QColor(Qt::blue));

    // Cancelled: nothing changes.
    chooser.answer.clear();
    p.link->setFocus();
    // Insert also opens the dialog. The empty answer cancels it, so the field keeps b.png.
    QTest::keyClick(p.link, Qt::Key_Insert);
    EXPECT_EQ(p.Value(), QStringLiteral("b.png"));
    // Posts the record the earlier pick left in edit.
    p.cds.Post();
}

TEST(VtXDbImage, ARefusedPictureTakesItsCopyAwayAndKeepsThePicture)
{
    Products p;
    // The field names a picture outside the images folder: the dialog starts there.
    SavePicture(p.dir.filePath(QStringLiteral("other/c.png")), Qt::green);
    // The field holds a full path in other/, so the pick works against that folder rather than
    // img/.
    p.SetValue(p.dir.filePath(QStringLiteral("other/c.png")));
    PictureChooser chooser;
    chooser.answer = p.pics + QStringLiteral("b.png");
    // The pick must throw, leave no b.png in other/, and keep both the field and the green
    // picture.
    EXPECT_THROW(p.link->LoadImageFromFile(), EInOutError);
    EXPECT_FALSE(QFileInfo::exists(p.dir.filePath(QStringLiteral("other/b.png")))) << "the copy went again";
    EXPECT_EQ(p.Value(), p.dir.filePath(QStringLiteral("other/c.png")));
    EXPECT_EQ(p.link->Image()->Picture().toImage().pixelColor(0, 0), QColor(Qt::green));
}

TEST(VtXDbImage, PickingNeedsAnEditableRecord)
{
    Products p;
    // Without AutoEdit the record is never put into edit, so LoadImageFromFile throws
    // EDatabaseError before the dialog opens, which the empty startFolder confirms.
    p.source.SetAutoEdit(false);
    PictureChooser chooser;
    chooser.answer = p.pics + QStringLiteral("b.png");
    try {
        p.link->LoadImageFromFile();
        ADD_FAILURE() << "picked without an editable record";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Impossibile editare il campo se non si è in fase di inserimento/modifica"));
    }
    EXPECT_EQ(chooser.startFolder, QString()) << "the dialog did not open";
    // Closing the dataset clears the picture.
    p.cds.Close();
    EXPECT_TRUE(p.link->isEmpty());
}

}  // namespace
}  // namespace corvix
