// The blob editor on an exposer over the XML repository: a blob and a memo attribute of a stored
// object shown, loaded from a file and cleared.
#include "VtDbBlob.h"

#include "../SelectorTestModel.h"
#include "FileDialogs.h"
#include "ImageView.h"
#include "PermaExposer.h"
#include "PresentationLibrary.h"
#include "Screenshots.h"
#include "TestUtils.h"

#include <QFileDialog>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace corvix {
namespace {

using namespace permatest;

// Stores a TSelItem holding a PNG picture and a memo, exposes it through a TPermaExposer and a
// data source, and binds two blob editors on a form to its Data and Notes attributes. The picture
// editor must pick the image viewer and the notes editor the text viewer. A picture is then loaded
// through a replaced file-dialog runner and the memo is cleared, and each change reaches the
// object only after Post. MemoText holds non-ASCII characters and a CRLF break.
const QString MemoText = QString::fromUtf8("Qualit\u00e0 \u20ac 100\r\nSeconda riga");

QByteArray Picture(const char* format, Qt::GlobalColor colour)
{
    return test::ImageFile(format, 60, 40, colour);
}

TEST(VtDbBlobExposer, ABlobAndAMemoAttributeOfAStoredObject)
{
    InitializePresentation();
    RegisterSelectorTestModel();
    TBusinessRepository repo;
    TPermaHolder<TSelItem> item = NewPermaObject<TSelItem>(&repo.connector);
    item->SetName("one");
    item->Data_->SetBytes(Picture("PNG", Qt::darkGreen));
    item->SetNotes(MemoText);
    // Stored before the exposer opens, so the editors read the values the repository keeps.
    item->Store();
    TPermaExposer ds;
    ds.SetObjectClass(&TSelItem::staticMetaObject);
    ds.SetSubject(item.Get());
    ds.Open();
    TDataSource source;
    source.SetDataSet(&ds);
    QWidget form;
    form.resize(640, 240);
    auto* picture = new TVtDbBlob(&form);
    picture->setGeometry(10, 10, 300, 200);
    picture->SetDataSource(&source);
    picture->SetDataField("Data");
    auto* notes = new TVtDbBlob(&form);
    notes->setGeometry(320, 10, 300, 200);
    notes->SetDataSource(&source);
    notes->SetDataField("Notes");
    form.show();
    ASSERT_NE(qobject_cast<TVtDbBlobImageViewer*>(picture->CurrentViewer()), nullptr);
    auto* text = qobject_cast<TVtDbBlobTextViewer*>(notes->CurrentViewer());
    ASSERT_NE(text, nullptr);
    // The memo view shows each CRLF as a single line break.
    EXPECT_EQ(text->Memo()->toPlainText(), QString(MemoText).replace("\r\n", "\n"));
    test::SaveScreenshot(&form, QStringLiteral("vt_db_blob_exposer"));

    // A picture loaded from a file reaches the object once posted.
    test::TempFolder folder;
    const QByteArray jpeg = Picture("JPEG", Qt::darkBlue);
    folder.Write("new.jpg", jpeg);
    // For the rest of the test the open dialog selects new.jpg and reports acceptance instead of
    // waiting for a user.
    test::Override<TOpenDialog::TRunner> chooser(TOpenDialog::Runner, TOpenDialog::SetRunner, [&](QFileDialog& d) {
        d.selectFile(folder.File("new.jpg"));
        return true;
    });
    picture->LoadBlobFromFile();
    // Loading only edits the exposer's record; the attribute changes on Post.
    ds.Post();
    EXPECT_EQ(item->Data_->Bytes(), jpeg);
    QString ext;
    QString filter;
    picture->CurrentViewer()->GetFileInfo(ext, filter);
    // The extension follows the new JPEG content, not the PNG shown before.
    EXPECT_EQ(ext, ".jpg");
    notes->ClearBlobContent();
    ds.Post();
    EXPECT_EQ(item->Notes(), QString());
    EXPECT_EQ(notes->CurrentViewer(), nullptr);
    ds.Close();
}

}  // namespace
}  // namespace corvix
