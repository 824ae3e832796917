// The blob streams of the object datasets: reading, writing and seeking the blob attribute of the
// current object, the refusals of a write, Cancel after either write mode, the end of a stream,
// and the translations of a multi-language memo.
#include "PermaBlobStream.h"
#include "PermaExposer.h"
#include "PresentationLibrary.h"

#include "Dialogs.h"
#include "SelectorTestModel.h"
#include "VtMultiLanguage.h"
#include "db/DataSource.h"

#include <gtest/gtest.h>

namespace corvix {
namespace {

using namespace permatest;

class PermaBlobStreamTest : public ::testing::Test {
protected:
    // Stores one item with a name, ten data bytes "0123456789" and the memo "base", then opens the
    // exposer on that item so it is the current object every test starts from.
    void SetUp() override
    {
        InitializePresentation();
        RegisterSelectorTestModel();
        item = NewPermaObject<TSelItem>(&repo.connector);
        item->SetName(QStringLiteral("one"));
        item->Data_->SetBytes(QByteArray("0123456789"));
        item->SetNotes(QStringLiteral("base"));
        item->Store();
        ds.SetObjectClass(&TSelItem::staticMetaObject);
        ds.SetSubject(item.Get());
        ds.Open();
    }
    void TearDown() override
    {
        ds.Close();
        // Puts the interface language back to Italian, which the memo test treats as the base
        // language, since that test leaves it switched to English.
        SetCurrentLanguage(mlItalian);
    }
    TField* F(const char* name) const { return ds.FieldByName(QString::fromLatin1(name)); }
    // Reads at most 64 bytes in one call and trims the buffer to the count actually read, so a
    // longer blob would come back cut.
    QByteArray ReadAll(TStream* stream)
    {
        QByteArray bytes(64, '\0');
        return bytes.left(int(stream->Read(bytes.data(), bytes.size())));
    }

    TBusinessRepository repo;
    TPermaHolder<TSelItem> item;
    TPermaExposer ds;
};

TEST_F(PermaBlobStreamTest, ReadWriteAndSeekMoveOverTheBlob)
{
    std::unique_ptr<TStream> stream = ds.CreateBlobStream(F("Data"), TBlobStreamMode::bmRead);
    ASSERT_NE(dynamic_cast<TPermaBlobStream*>(stream.get()), nullptr);
    // Cases run in order, each starting from where the last read left off: 10 minus 4 from current
    // gives 6; then 8 minus 30 clamps to 0; 5 from the end gives 15, past the 10-byte end, where
    // nothing is read. A negative target clamps to zero, but a target past the end is kept.
    const struct {
        qint64 offset;
        TSeekOrigin origin;
        qint64 position;
        const char* next;  // the two bytes read from there
    } cases[] = {
        {3, soFromBeginning, 3, "34"}, {-10, soFromBeginning, 0, "01"}, {-2, soFromEnd, 8, "89"},
        {-4, soFromCurrent, 6, "67"},  {-30, soFromCurrent, 0, "01"},   {5, soFromEnd, 15, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(stream->Seek(c.offset, c.origin), c.position);
        char two[2];
        const qint64 read = stream->Read(two, 2);
        EXPECT_EQ(QByteArray(two, int(read)), QByteArray(c.next));
        EXPECT_EQ(stream->Position(), c.position + read);
    }
    // Seeking and reading leave both the blob and the memo as they were.
    EXPECT_EQ(F("Data")->AsString(), QStringLiteral("0123456789"));
    EXPECT_EQ(F("Notes")->AsString(), QStringLiteral("base"));

    // Writing in edit state goes straight to the attribute.
    ds.Edit();
    stream = ds.CreateBlobStream(F("Data"), TBlobStreamMode::bmReadWrite);
    // Seeking 2 back from the end lands on 8, so the two bytes overwrite "89" and the length stays
    // 10.
    stream->Seek(-2, soFromEnd);
    EXPECT_EQ(stream->Write("AB", 2), 2);
    EXPECT_EQ(stream->Position(), 10);
    // The stream is released before the attribute is checked and before Post, so its end-of-stream
    // handling has already run.
    stream.reset();
    EXPECT_EQ(item->Data_->Bytes(), QByteArray("01234567AB"));
    ds.Post();
}

TEST_F(PermaBlobStreamTest, WithoutACurrentObjectNothingIsReadOrWritten)
{
    // An empty list leaves the content-mode exposer with no current object, so the stream has
    // nothing to act on.
    TObjectList empty(false);
    TPermaExposer list;
    list.SetMode(amContent);
    list.SetObjectClass(&TSelItem::staticMetaObject);
    list.SetSubject(&empty);
    list.Open();
    TPermaBlobStream stream(list.FieldByName(QStringLiteral("Data")), TBlobStreamMode::bmRead);
    char byte = 0;
    EXPECT_EQ(stream.Read(&byte, 1), 0);
    EXPECT_EQ(stream.Write("x", 1), 0);
    // The seek answers 0 rather than 4 because there is no blob to move over.
    EXPECT_EQ(stream.Seek(4, soFromBeginning), 0);
    list.Close();
}

TEST_F(PermaBlobStreamTest, AWriteIsRefusedInBrowseStateAndOnAReadOnlyField)
{
    // In browse state both write modes throw when the stream is created; the inner catch checks
    // the message and rethrows so EXPECT_THROW still sees the exception.
    for (TBlobStreamMode mode : {TBlobStreamMode::bmWrite, TBlobStreamMode::bmReadWrite})
        EXPECT_THROW(
            {
                try {
                    ds.CreateBlobStream(F("Data"), mode);
                } catch (const Exception& e) {
                    EXPECT_EQ(e.Message(), QStringLiteral("Dataset not in edit or insert mode"));
                    throw;
                }
            },
            Exception);
    // With the field read-only, a write stream is refused even in edit state, and the message
    // names the field.
    F("Data")->SetReadOnly(true);
    ds.Edit();
    try {
        ds.CreateBlobStream(F("Data"), TBlobStreamMode::bmWrite);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Field 'Data' cannot be modified"));
    }
    // The refused streams changed nothing, so Cancel finds the original ten bytes.
    ds.Cancel();
    EXPECT_EQ(item->Data_->Bytes(), QByteArray("0123456789"));
}

TEST_F(PermaBlobStreamTest, CancelRestoresTheBlobAfterEitherWriteMode)
{
    // Only the first two bytes are compared, so the check holds whether a mode keeps or drops the
    // rest of the old blob.
    for (TBlobStreamMode mode : {TBlobStreamMode::bmWrite, TBlobStreamMode::bmReadWrite}) {
        SCOPED_TRACE(int(mode));
        ds.Edit();
        {
            std::unique_ptr<TStream> stream = ds.CreateBlobStream(F("Data"), mode);
            stream->WriteBuffer(QByteArray("zz"));
        }
        EXPECT_EQ(item->Data_->Bytes().left(2), QByteArray("zz"));
        // The field reports Modified once the stream is gone, and Cancel must still bring back the
        // original bytes.
        EXPECT_TRUE(static_cast<TBlobField*>(F("Data"))->Modified());
        ds.Cancel();
        EXPECT_EQ(item->Data_->Bytes(), QByteArray("0123456789"));
    }
    // A write through the field and a post keep the new value; a fresh connector reads it.
    ds.Edit();
    static_cast<TBlobField*>(F("Data"))->SetAsBytes(QByteArray("kept"));
    ds.Post();
    // A second files accessor rooted at the same folder, with its own connector, retrieves the
    // item by id, so the check reads what Post stored rather than the object in memory.
    TXMLFilesAccessor otherFiles;
    otherFiles.SetRootFolder(repo.folder.Path());
    TPermaXMLConnector other;
    other.SetConnection(&otherFiles);
    TPermaHolder<TSelItem> again(static_cast<TSelItem*>(
        PermaObjectInfo(&TSelItem::staticMetaObject).Retrieve(item->Id(), false, false, &other, nullptr)));
    ASSERT_TRUE(again.Get());
    EXPECT_EQ(again->Data_->Bytes(), QByteArray("kept"));
}

TEST_F(PermaBlobStreamTest, TheEndOfAWrittenStreamTellsTheDataSourceAndAFailureThereStaysInside)
{
    TDataSource source;
    source.SetDataSet(&ds);
    QList<TField*> changed;
    bool fail = false;
    // Records every field the data source reports and throws once fail is set.
    source.OnDataChange = [&](TObject*, TField* field) {
        changed << field;
        if (fail)
            throw EPermaError(QStringLiteral("change refused"));
    };
    QStringList shown;
    // The previous exception shower is kept so it can be put back after the failing write.
    const TExceptionShower previous =
        SetApplicationExceptionShower([&](const std::exception& e) { shown << QString::fromUtf8(e.what()); });
    ds.Edit();
    changed.clear();
    {
        // Ending a read stream reports no change to the data source.
        TPermaBlobStream reading(F("Data"), TBlobStreamMode::bmRead);
    }
    EXPECT_TRUE(changed.isEmpty());
    fail = true;
    // The error thrown by OnDataChange at the end of the stream is handed to the application
    // shower instead of escaping, so the field is still reported once, still marked Modified, and
    // the message is shown once.
    EXPECT_NO_THROW({
        TPermaBlobStream stream(F("Data"), TBlobStreamMode::bmReadWrite);
        stream.Write("x", 1);
    });
    SetApplicationExceptionShower(previous);
    fail = false;
    EXPECT_EQ(changed, QList<TField*>({F("Data")}));
    EXPECT_TRUE(static_cast<TBlobField*>(F("Data"))->Modified());
    EXPECT_EQ(shown, QStringList({QStringLiteral("change refused")}));
    ds.Cancel();
}

TEST_F(PermaBlobStreamTest, AMultiLanguageMemoFollowsTheInterfaceLanguage)
{
    item->SetENG_Notes(QStringLiteral("english"));
    // With English current, reading the memo gives the English translation rather than the base
    // text.
    SetCurrentLanguage(mlEnglish);
    {
        TVtPermaBlobStream stream(F("Notes"), TBlobStreamMode::bmRead);
        EXPECT_EQ(QString::fromLatin1(ReadAll(&stream)), QStringLiteral("english"));
    }
    ds.Edit();
    {
        // A shorter text replaces the translation whole; the base memo is left alone.
        TVtPermaBlobStream stream(F("Notes"), TBlobStreamMode::bmWrite);
        stream.WriteBuffer(QByteArray("new"));
    }
    // "new" replaces all seven letters of "english" rather than overwriting its first three, which
    // would leave "newlish".
    EXPECT_EQ(item->ENG_Notes(), QStringLiteral("new"));
    EXPECT_EQ(item->Notes(), QStringLiteral("base"));
    {
        TVtPermaBlobStream stream(F("Notes"), TBlobStreamMode::bmWrite);
        stream.WriteBuffer(QByteArray("new english"));
    }
    EXPECT_EQ(item->ENG_Notes(), QStringLiteral("new english"));
    EXPECT_EQ(item->Notes(), QStringLiteral("base"));
    // The base language writes the memo and its base translation alike.
    SetCurrentLanguage(mlItalian);
    {
        // In the base language the write reaches both the memo and its Italian translation, while
        // the English one keeps its last value.
        TVtPermaBlobStream stream(F("Notes"), TBlobStreamMode::bmWrite);
        stream.WriteBuffer(QByteArray("italiano"));
    }
    EXPECT_EQ(item->Notes(), QStringLiteral("italiano"));
    EXPECT_EQ(item->ITA_Notes(), QStringLiteral("italiano"));
    EXPECT_EQ(item->ENG_Notes(), QStringLiteral("new english"));
    // Cancel brings back all three.
    ds.Cancel();
    EXPECT_EQ(item->Notes(), QStringLiteral("base"));
    EXPECT_EQ(item->ENG_Notes(), QStringLiteral("english"));
    // The Italian translation was empty before the edit, so Cancel returns it to an empty string.
    EXPECT_EQ(item->ITA_Notes(), QString());
}

}  // namespace
}  // namespace corvix
