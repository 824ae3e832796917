/*
 * Tests the translation-file datasets and the message look-up built on them. Each test writes XML
 * data packets into the fixture's folder through the folder and File helpers. It opens them
 * through CreateCDSTranslator, the repository getter or the definition list, then checks the saved
 * byte layout, the statistics comment block, record statuses, lock files and repository look-ups.
 * Tests that need the global translator settings call InitTranslator themselves before using
 * GetTranslatedMessage, GetTrxRepository or the VtCommonMessages accessors, so no test depends on
 * settings left by another.
 */
#include "BaseLibrary.h"
#include "Files.h"
#include "TestUtils.h"
#include "TrxTestRepository.h"
#include "VtCommonMessages.h"
#include "VtMessageTranslator.h"
#include "VtTrxClientDataSet.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace corvix;
using test::AddRecord;
using test::ErrorOf;
using test::Msg;
using test::TrxRecord;
using test::TrxRepositoryTest;
using test::WriteTranslationFile;

namespace {

// Returns the file's raw bytes, or an empty array when it can't be opened, so a missing file
// compares equal to an empty QByteArray instead of aborting the test.
QByteArray ReadBytes(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---- file format ------------------------------------------------------------------------------------

TEST_F(TrxRepositoryTest, SavedPacketHasOneTagPerLineAndStatisticsAndReadsBack)
{
    const QString fileName = File(QStringLiteral("DEU/Units/Sample.xml"));
    // The text mixes CR LF, quotes, angle brackets, an ampersand and non-ASCII letters, so the
    // line checks below show these stay inside their attribute and never start a line of their
    // own.
    const QString multiLine = QStringLiteral("Erste Zeile\r\nZweite Zeile: \"<a><b>\" & ü ß €");
    // Three messages with statuses "!", "*" and "@", so the statistics block expected below counts
    // 3 in all, one "*" and one "@"; the key " C" keeps its leading space on look-up.
    WriteTranslationFile(
        fileName, mlGerman,
        {Msg(QStringLiteral("A"), QStringLiteral("Uno"), QString(), QStringLiteral("!")),
         Msg(QStringLiteral("B"), QStringLiteral("Due\r\nrighe"), multiLine, QStringLiteral("*")),
         Msg(QStringLiteral(" C"), QStringLiteral("Tre"), QStringLiteral("Drei 三"), QStringLiteral("@"))});

    const QByteArray bytes = ReadBytes(fileName);
    // Splitting on LF leaves the CR at the end of each line, and the final CR LF leaves one empty
    // element after the last line.
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_GT(lines.size(), 8);
    EXPECT_TRUE(lines[0].startsWith("<?xml ")) << lines[0].constData();
    EXPECT_TRUE(lines[0].endsWith("?>\r"));
    EXPECT_EQ(lines[1], "<!--stat:#=3\r");
    EXPECT_EQ(lines[2], "*=1\r");
    EXPECT_EQ(lines[3], "@=1\r");
    EXPECT_EQ(lines[4], "?=0\r");
    EXPECT_EQ(lines[5], "0=0\r");
    EXPECT_TRUE(lines[6].startsWith(":stat-->")) << lines[6].constData();
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // Every line ends in CR LF and holds one tag.
    for (qsizetype i = 7; i + 1 < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].endsWith('\r')) << i;
        EXPECT_TRUE(lines[i].startsWith('<')) << lines[i].constData();
        EXPECT_EQ(lines[i].count('<'), 1) << lines[i].constData();
    }

    // ReadStatistics reads only the comment block, so the counts are available before the dataset
    // is opened: one "*" counts as translated and one "@" as auto-translated.
    auto back = TCDSTranslator::CreateCDSTranslator(nullptr, fileName, mlGerman);
    back->ReadStatistics();
    EXPECT_EQ(back->TotMessages, 3);
    EXPECT_EQ(back->MsgTranslated, 1);
    EXPECT_EQ(back->MsgAutoTranslated, 1);
    back->OpenCDS();
    EXPECT_EQ(back->RecordCount(), 3);
    QString translation;
    // FindTranslation also moves to the found record, which is why the field accessors on the next
    // lines read record B.
    ASSERT_TRUE(back->FindTranslation(QStringLiteral("Message"), QStringLiteral("B"), translation));
    EXPECT_EQ(translation, multiLine);
    EXPECT_EQ(back->OrigStrField()->AsString(), QStringLiteral("Due\r\nrighe"));
    // DisplayText shows each CR LF in the translation as " | ".
    EXPECT_EQ(back->TrxField()->DisplayText(), QStringLiteral("Erste Zeile | Zweite Zeile: \"<a><b>\" & ü ß €"));
    ASSERT_TRUE(back->FindTranslation(QStringLiteral("Message"), QStringLiteral(" C"), translation));
    EXPECT_EQ(translation, QStringLiteral("Drei 三"));
    // The current record is now " C", whose "@" status reads back as tsAutoTradotto.
    EXPECT_EQ(back->RecordStatus(), tsAutoTradotto);
    EXPECT_FALSE(back->StatusField()->Visible());
    EXPECT_FALSE(back->TypeField()->Visible());
    EXPECT_TRUE(back->TrxField()->Visible());

    // Statistics are read only while closed.
    back->TotMessages = 99;
    // The dataset is open now, so this call leaves the 99 in place.
    back->ReadStatistics();
    EXPECT_EQ(back->TotMessages, 99);
    // Saving again gives the same bytes.
    back->SaveReformatXMLUTF8(true);
    // A forced save of unchanged data rewrites the file byte for byte, so the format is stable
    // across a load and save.
    EXPECT_EQ(ReadBytes(fileName), bytes);
    back->TotMessages = 0;
    // ReloadData reads the statistics again, replacing the 0 with the file's count of 3.
    back->ReloadData();
    EXPECT_EQ(back->TotMessages, 3);
    EXPECT_EQ(back->RecordCount(), 3);
}

TEST(TrxClientDataSet, ReformatAndStatisticsBlock)
{
    // Each tag is moved to its own line ending in CR LF, and the trailing LF becomes CR LF.
    EXPECT_EQ(TTrxClientDataSet::ReformatXml("<?xml v?><A><B x=\"1\"/></A>\n"),
              QByteArray("<?xml v?>\r\n<A>\r\n<B x=\"1\"/>\r\n</A>\r\n"));
    // A lone CR and a CR LF both become one CR LF, and a missing final line ending is added.
    EXPECT_EQ(TTrxClientDataSet::ReformatXml("<a>\r\n<b/>\r<c/>"), QByteArray("<a>\r\n<b/>\r\n<c/>\r\n"));
    QByteArray text = "<?xml v?>\r\n<A/>\r\n";
    // The block goes right after the declaration line, with each entry on its own line between
    // "<!--stat:" and ":stat-->".
    TTrxClientDataSet::InsertStatBlock(text, {QStringLiteral("#=1"), QStringLiteral("Lang:=DEU")});
    EXPECT_EQ(text, QByteArray("<?xml v?>\r\n<!--stat:#=1\r\nLang:=DEU\r\n:stat-->\r\n<A/>\r\n"));
    QByteArray noDeclaration = "<A/>";
    // Without an XML declaration there is nowhere to insert the block, so the text is left
    // unchanged.
    TTrxClientDataSet::InsertStatBlock(noDeclaration, {QStringLiteral("#=1")});
    EXPECT_EQ(noDeclaration, QByteArray("<A/>"));
}

TEST_F(TrxRepositoryTest, StatisticsFromFilesAndPercentages)
{
    TCDSTranslator t;
    t.SetFileName(File(QStringLiteral("x.xml")));
    // A packet without a statistics block resets the total from 5 to 0 instead of keeping the old
    // value.
    folder.Write(QStringLiteral("x.xml"), "<?xml version=\"1.0\"?>\r\n<DATAPACKET/>\r\n");
    t.TotMessages = 5;
    t.ReadStatistics();
    EXPECT_EQ(t.TotMessages, 0);

    // An empty "@=" counts as zero, and the "0" entries count as done: 1 + 0 + 3 = 4 of 4 messages
    // gives 100 percent.
    folder.Write(QStringLiteral("x.xml"), "<?xml?>\r\n<!--stat:#=4\r\n*=1\r\n@=\r\n0=3\r\n:stat-->\r\n");
    t.ReadStatistics();
    EXPECT_EQ(t.TotMessages, 4);
    EXPECT_EQ(t.MsgAutoTranslated, 0);
    EXPECT_EQ(t.TotMsgTranslated(), 4);
    EXPECT_DOUBLE_EQ(t.PercTranslated(), 100.0);

    folder.Write(QStringLiteral("x.xml"), "<?xml?>\r\n<!--stat:#=x\r\n:stat-->\r\n");
    // A count that is not a number raises EConvertError rather than being read as zero.
    EXPECT_TRUE(ErrorOf([&] { t.ReadStatistics(); }).startsWith(QStringLiteral("EConvertError")));

    TCDSTrxRepository r;
    // Besides the counts, the repository block carries "Lang:=DEU", which sets the repository's
    // language.
    folder.Write(QStringLiteral("r.xml"), "<?xml?>\r\n<!--stat:#=4\r\n*=1\r\n@=2\r\nLang:=DEU\r\n:stat-->\r\n");
    // The qualified call reaches TClientDataSet's SetFileName rather than any override in the
    // repository class.
    r.TClientDataSet::SetFileName(File(QStringLiteral("r.xml")));
    r.ReadStatistics();
    EXPECT_EQ(r.Language(), mlGerman);
    // Only the "*" entry counts as translated here: 4 minus 1 leaves 3 untranslated, and 1 of 4
    // gives 25 percent, with the two "@" entries not counted.
    EXPECT_EQ(r.MsgUntranslated(), 3);
    EXPECT_DOUBLE_EQ(r.PercTranslated(), 25.0);
}

TEST_F(TrxRepositoryTest, MissingFileGivesEmptyDatasetAndUnforcedSaveWritesNothing)
{
    const QString fileName = File(QStringLiteral("ENG/Units/None.xml"));
    auto t = TCDSTranslator::CreateCDSTranslator(nullptr, fileName, mlEnglish);
    // Opening a file that doesn't exist gives an active, empty dataset that still has all ten
    // columns.
    t->OpenCDS();
    EXPECT_TRUE(t->Active());
    EXPECT_EQ(t->RecordCount(), 0);
    EXPECT_EQ(t->FieldCount(), 10);
    AddRecord(*t, Msg(QStringLiteral("K"), QStringLiteral("Testo"), QString(), QStringLiteral("!")));
    // Even with one record added, an unforced save here does not create the file.
    t->SaveReformatXMLUTF8(false);
    EXPECT_FALSE(FileExists(fileName));
    // Closing discards and never writes.
    t->Close();
    EXPECT_FALSE(FileExists(fileName));

    TCDSTranslator unnamed;
    // OpenCDS refuses to run without a file name and raises this exact message.
    EXPECT_EQ(ErrorOf([&] { unnamed.OpenCDS(); }),
              QStringLiteral("EMultiLanguageException: Translator Error! FileName property not assigned."));
}

TEST_F(TrxRepositoryTest, BrokenFileRaisesAndLosesNothing)
{
    // The packet is cut off inside FIELDS, so loading it must fail.
    const QByteArray broken = "<?xml version=\"1.0\"?>\r\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    folder.Write(QStringLiteral("ITA/Units/Broken.xml"), broken);
    auto t = TCDSTranslator::CreateCDSTranslator(nullptr, File(QStringLiteral("ITA/Units/Broken.xml")), mlItalian);
    const QString error = ErrorOf([&] { t->OpenCDS(); });
    // The error is an EDatabaseError that names the file, and the dataset stays closed.
    EXPECT_TRUE(error.startsWith(QStringLiteral("EDatabaseError: "))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("Broken.xml"))) << error.toStdString();
    EXPECT_FALSE(t->Active());
    // A forced save and the destruction of a dataset that never opened leave the broken file's
    // bytes as they were.
    t->SaveReformatXMLUTF8(true);
    t.reset();
    EXPECT_EQ(folder.Read(QStringLiteral("ITA/Units/Broken.xml")), broken);
}

TEST_F(TrxRepositoryTest, FailingSaveKeepsChangesAndLock)
{
    // Same InitTranslator arguments as the lock test below, under which an edit made with a
    // session user takes a lock file.
    InitTranslator(repo, mlGerman, true, mlItalian);
    // A folder where the file should be: the write fails.
    ASSERT_TRUE(ForceDirectories(File(QStringLiteral("DEU/Units/Busy.xml"))));
    auto t = TCDSTranslator::CreateCDSTranslator(nullptr, File(QStringLiteral("DEU/Units/Busy.xml")), mlGerman);
    t->SetSessionUserName(QStringLiteral("anna"));
    t->OpenCDS();
    AddRecord(*t, Msg(QStringLiteral("A"), QStringLiteral("Uno"), QStringLiteral("Eins"), QStringLiteral("*")));
    // The failed save raises EFCreateError but keeps the pending change and the lock, so the same
    // call can be repeated.
    EXPECT_TRUE(ErrorOf([&] { t->SaveReformatXMLUTF8(false); }).startsWith(QStringLiteral("EFCreateError")));
    EXPECT_EQ(t->ChangeCount(), 1);
    EXPECT_TRUE(t->LockedFile());
    ASSERT_TRUE(QDir(File(QStringLiteral("DEU/Units/Busy.xml"))).removeRecursively());
    // Once the directory is gone the same save succeeds: the change is applied, the lock released,
    // and the new statistics count one message.
    t->SaveReformatXMLUTF8(false);
    EXPECT_EQ(t->ChangeCount(), 0);
    EXPECT_FALSE(t->LockedFile());
    EXPECT_TRUE(ReadBytes(File(QStringLiteral("DEU/Units/Busy.xml"))).contains("#=1"));

    // A file where the folder should be.
    folder.Write(QStringLiteral("plain"), "x");
    // "plain" is a file, so the directory for the data and lock files under it can't be created.
    t->SetFileName(File(QStringLiteral("plain/sub/x.xml")));
    EXPECT_TRUE(
        ErrorOf([&] { t->SetRecordStatus(tsDaVerificare); }).contains(QStringLiteral("Cannot create directory")));
    t->SetSessionUserName({});
    // Without a session user no lock is taken, so the edit posts; the save then fails creating the
    // directory and the change stays pending.
    t->SetRecordStatus(tsDaVerificare);
    EXPECT_EQ(ErrorOf([&] { t->SaveReformatXMLUTF8(false); }),
              QStringLiteral("EMultiLanguageException: Translation Error! Cannot create directory %1")
                  .arg(File(QStringLiteral("plain/sub"))));
    EXPECT_EQ(t->ChangeCount(), 1);
}

TEST_F(TrxRepositoryTest, FilesWithEightBitTextMemosRead)
{
    // Memos as 8-bit text (Windows-1252 "Sì") and plain string columns.
    folder.Write(QStringLiteral("DEU/Units/Old.xml"),
                 "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                 "<FIELD attrname=\"Type\" fieldtype=\"string\" WIDTH=\"2\"/>"
                 "<FIELD attrname=\"ComponentName\" fieldtype=\"string\" WIDTH=\"100\"/>"
                 "<FIELD attrname=\"PropertyName\" fieldtype=\"string\" WIDTH=\"100\"/>"
                 "<FIELD attrname=\"OriginalValue\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"
                 "<FIELD attrname=\"Translation\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"
                 "<FIELD attrname=\"Status\" fieldtype=\"string\" WIDTH=\"1\"/>"
                 "<FIELD attrname=\"Deleted\" fieldtype=\"boolean\"/>"
                 "</FIELDS><PARAMS/></METADATA><ROWDATA>"
                 "<ROW Type=\"M\" ComponentName=\"Message\" PropertyName=\"STR_YES\" OriginalValue=\"U+w=\" "
                 "Translation=\"SmEgc2No9m4=\" Status=\"*\" Deleted=\"FALSE\"/>"
                 "</ROWDATA></DATAPACKET>");
    InitTranslator(repo, mlGerman, false, mlItalian);
    // The unit name "Old" leads to DEU/Units/Old.xml, and the translation is read from its 8-bit
    // memo column.
    EXPECT_EQ(GetTranslatedMessage(QStringLiteral("Old"), QStringLiteral("STR_YES"), QStringLiteral("Sì"),
                                   QStringLiteral("Yes")),
              QStringLiteral("Ja schön"));
    auto t = TCDSTranslator::CreateCDSTranslator(nullptr, File(QStringLiteral("DEU/Units/Old.xml")), mlGerman);
    t->OpenCDS();
    EXPECT_EQ(t->OrigValueField()->AsString(), QStringLiteral("Sì"));
    // This file has no OriginalStr column, so the field accessor returns nullptr.
    EXPECT_EQ(t->OrigStrField(), nullptr);
    // Without the short columns a post is refused.
    EXPECT_TRUE(ErrorOf([&] { t->SetRecordStatus(tsDaVerificare); }).startsWith(QStringLiteral("EAssertionFailed")));
    // The refused post leaves the dataset back in browse state, not stuck in edit.
    EXPECT_EQ(t->State(), dsBrowse);
}

// ---- record operations ---------------------------------------------------------------------------------

TEST_F(TrxRepositoryTest, RecordStatusFilterAndBulkOperations)
{
    const QString fileName = File(QStringLiteral("DEU/Forms/TfrmMain.xml"));
    auto t = TCDSTranslator::CreateCDSTranslator(nullptr, fileName, mlGerman);
    t->OpenCDS();
    AddRecord(*t,
              {QStringLiteral("F"), QStringLiteral("Self"), QStringLiteral("Caption"),
               QStringLiteral("   Finestra principale lunga più di trenta caratteri"), QString(), QStringLiteral("!")});
    // The short copy of the original drops the leading spaces and keeps 27 characters, "Finestra
    // principale lunga p".
    EXPECT_EQ(t->OrigStrField()->AsString(), QStringLiteral("Finestra principale lunga p"));
    // Marking as translated fills the empty translation with the original value.
    t->SetRecordStatus(tsTradotto);
    EXPECT_EQ(t->TrxField()->AsString(), t->OrigValueField()->AsString());
    EXPECT_EQ(t->RecordStatus(), tsTradotto);
    // Marking as to be translated clears the translation again.
    t->SetRecordStatus(tsDaTradurre);
    EXPECT_EQ(t->TrxField()->AsString(), QString());
    // Editing the translation sets the status.
    t->Edit();
    t->TrxField()->SetAsString(QStringLiteral("Hauptfenster"));
    // Setting the translation text changes the status to "*" while still editing, before the post.
    EXPECT_EQ(t->StatusField()->AsString(), QStringLiteral("*"));
    t->Post();
    // The post fills the short copy of the translation as well.
    EXPECT_EQ(t->TrxStrField()->AsString(), QStringLiteral("Hauptfenster"));
    t->SetRecordValues(tsTradotto, {}, QString(300, u'x'));
    // DisplayText shows a long translation cut to 250 characters plus "...": 300 x's display as
    // 250 x's and "...".
    EXPECT_EQ(t->TrxField()->DisplayText(), QString(250, u'x') + QStringLiteral("..."));
    t->SetRecordValues(tsTradotto, {}, QStringLiteral("Hauptfenster"));
    t->Edit();
    t->StatusField()->SetAsString(QStringLiteral("X"));
    // A status letter the code doesn't know reads back as 5; Cancel then discards the edit.
    EXPECT_EQ(t->RecordStatus(), 5);
    t->Cancel();

    AddRecord(*t, {QStringLiteral("F"), QStringLiteral("btnOk"), QStringLiteral("Caption"), QStringLiteral("OK"),
                   QString(), QStringLiteral("!")});
    AddRecord(*t, {QStringLiteral("F"), QStringLiteral("btnNo"), QStringLiteral("Caption"), QStringLiteral("No"),
                   QString(), QStringLiteral("!")});
    t->SetActiveFilter({tsDaTradurre, tsDaIgnorare});
    // The filter is built as one OR term per status, using "!" for tsDaTradurre and "0" for
    // tsDaIgnorare.
    EXPECT_EQ(t->Filter(), QStringLiteral("Status='!' or Status='0'"));
    // Only btnOk and btnNo have "!"; the main window record is translated and filtered out.
    EXPECT_EQ(t->RecordCount(), 2);
    t->IgnoreAllUntranslated(true);
    // Both records turn from "!" to "0", which the filter also accepts, so the count stays at 2.
    EXPECT_EQ(t->RecordCount(), 2);
    t->SetActiveFilter({});
    // An empty set of statuses turns filtering off instead of matching nothing.
    EXPECT_FALSE(t->Filtered());
    t->Close();
    t->ReadStatistics();
    // The statistics read from disk already show both records ignored and one translated, even
    // though Close itself writes nothing.
    EXPECT_EQ(t->MsgToIgnore, 2);
    EXPECT_EQ(t->MsgTranslated, 1);
    t->OpenCDS();
    t->UntranslateAllIgnored(false);
    // The filter is off, so all three records are visible again.
    EXPECT_EQ(t->RecordCount(), 3);
    t->First();
    int untranslated = 0;
    for (; !t->Eof(); t->Next())
        untranslated += t->RecordStatus() == tsDaTradurre;
    EXPECT_EQ(untranslated, 2);
}

TEST_F(TrxRepositoryTest, UpdateModeLogsChangesAndDropsDeletedRecordsOnSave)
{
    InitTranslator(repo, mlGerman, true, mlItalian);
    const QString fileName = File(QStringLiteral("DEU/Units/U.xml"));
    auto t = TCDSTranslator::CreateCDSTranslator(nullptr, fileName, mlGerman);
    t->OpenCDS();
    AddRecord(*t, Msg(QStringLiteral("A"), QStringLiteral("Uno"), QStringLiteral("Eins"), QStringLiteral("*")));
    AddRecord(*t, Msg(QStringLiteral("B"), QStringLiteral("Due"), QString(), QStringLiteral("!")));
    // With InitTranslator called with true, an unforced save writes the file, unlike in the
    // missing-file test.
    t->SaveReformatXMLUTF8(false);
    ASSERT_TRUE(FileExists(fileName));
    // Every record is flagged deleted; FindTranslation then moves to A, whose flag is cleared and
    // whose class name is stored.
    t->MarkAllDeleted();
    QString translation;
    ASSERT_TRUE(t->FindTranslation(QStringLiteral("Message"), QStringLiteral("A"), translation));
    t->SetDeletedFlag(false, QStringLiteral("TLabel"));
    EXPECT_EQ(t->ClassNameField()->AsString(), QStringLiteral("TLabel"));
    // Changes made while statuses are switched are logged, so a plain save keeps them.
    t->UntranslateAllIgnored(false);
    t->IgnoreAllUntranslated(false);
    // Saving drops B, which is still flagged deleted, so the file keeps one message.
    t->SaveReformatXMLUTF8(false);
    t->Close();
    t->ReadStatistics();
    EXPECT_EQ(t->TotMessages, 1);
    t->OpenCDS();
    ASSERT_TRUE(t->FindTranslation(QStringLiteral("Message"), QStringLiteral("A"), translation));
    EXPECT_EQ(translation, QStringLiteral("Eins"));
    // B is gone from the file, while A keeps its translation.
    EXPECT_FALSE(t->FindTranslation(QStringLiteral("Message"), QStringLiteral("B"), translation));
}

// A packet keeps a NULL name NULL: an empty name finds the record whose name is NULL, also through
// the message look-up, and a name given finds only its own record.
TEST_F(TrxRepositoryTest, AnEmptyNameFindsTheRecordWhoseNameIsNull)
{
    // Builds one ROW's attributes; a null component or property name leaves that attribute out, so
    // the column is NULL in the packet rather than an empty string.
    const auto row = [](const QString& component, const QString& property, const QString& translation) {
        QMap<QString, QString> values = {
            {"Type", "M"},        {"OriginalValue", "x"},         {"Translation", translation},
            {"Status", "*"},      {"Deleted", "FALSE"},           {"ClassName", "QLabel"},
            {"OriginalStr", "x"}, {"TranslationStr", translation}};
        if (!component.isNull())
            values.insert(QStringLiteral("ComponentName"), component);
        if (!property.isNull())
            values.insert(QStringLiteral("PropertyName"), property);
        return values;
    };
    folder.Write(
        QStringLiteral("DEU/Units/Null.xml"),
        test::TranslationPacket({row({}, QStringLiteral("Caption"), QStringLiteral("ohne Namen")),
                                 row(QStringLiteral("Message"), {}, QStringLiteral("ohne Schluessel")),
                                 row(QStringLiteral("lbl"), QStringLiteral("Caption"), QStringLiteral("lbl"))}));
    auto t = TCDSTranslator::CreateCDSTranslator(nullptr, File(QStringLiteral("DEU/Units/Null.xml")), mlGerman);
    t->OpenCDS();
    // An empty QString given as the name matches the record whose ComponentName is NULL.
    ASSERT_TRUE(t->FindRecord(QString(), QStringLiteral("Caption")));
    EXPECT_TRUE(t->CompNameField()->IsNull()) << "the name stays NULL";
    // A null expected value means no record is found; the last case finds nothing because no row
    // has both names NULL.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"", "Caption", "ohne Namen"},
        {"Message", "", "ohne Schluessel"},
        {"lbl", "Caption", "lbl"},
        {"x", "Caption", nullptr},
        {"", "", nullptr},
    };
    for (const auto& [component, property, expected] : cases) {
        SCOPED_TRACE(std::string(component) + "." + property);
        QString translation;
        EXPECT_EQ(t->FindTranslation(QString::fromLatin1(component), QString::fromLatin1(property), translation),
                  expected != nullptr);
        // QString::fromLatin1(nullptr) gives an empty string, so a failed look-up must leave the
        // translation empty.
        EXPECT_EQ(translation, QString::fromLatin1(expected));
    }
    InitTranslator(repo, mlGerman, false, mlItalian);
    // A null key through GetTranslatedMessage finds the Message row whose PropertyName is NULL.
    EXPECT_EQ(GetTranslatedMessage(QStringLiteral("Null"), QString(), QStringLiteral("x"), QStringLiteral("x")),
              QStringLiteral("ohne Schluessel"));
}

// ---- locks ------------------------------------------------------------------------------------------------

TEST_F(TrxRepositoryTest, LockFilesTakenRefusedAndReleased)
{
    InitTranslator(repo, mlGerman, true, mlItalian);
    const QString fileName = File(QStringLiteral("DEU/Units/Locked.xml"));
    // The lock file sits beside the data file, with the extension changed to .lck.
    const QString lockName = File(QStringLiteral("DEU/Units/Locked.lck"));
    WriteTranslationFile(fileName, mlGerman,
                         {Msg(QStringLiteral("A"), QStringLiteral("Uno"), QString(), QStringLiteral("!"))});

    auto first = TCDSTranslator::CreateCDSTranslator(nullptr, fileName, mlGerman);
    auto second = TCDSTranslator::CreateCDSTranslator(nullptr, fileName, mlGerman);
    first->SetSessionUserName(QStringLiteral("anna"));
    second->SetSessionUserName(QStringLiteral("bruno %1"));
    first->OpenCDS();
    // Both sessions open the same file; opening alone takes no lock.
    second->OpenCDS();
    EXPECT_EQ(first->LockFileName(), lockName);

    // The first edit takes the lock; the file then holds the user name and a date and time, as the
    // pattern below requires.
    first->SetRecordStatus(tsTradotto);
    EXPECT_TRUE(first->LockedFile());
    const QByteArray content = ReadBytes(lockName);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^User: anna; Date: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                    .match(QString::fromUtf8(content))
                    .hasMatch())
        << content.constData();

    try {
        // The second session's edit must raise the lock exception, since the first session still
        // holds the lock.
        second->SetRecordStatus(tsDaIgnorare);
        FAIL() << "no lock error";
    } catch (const ETranslatorLockException& e) {
        EXPECT_EQ(e.LockFileName(), lockName);
        // The message names the data file and then appends the lock file's content after a CR LF.
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Lock error: file \"%1\" already in use by another session!\r\n").arg(fileName) +
                      QString::fromUtf8(content));
    }
    EXPECT_FALSE(second->LockedFile());
    EXPECT_EQ(second->State(), dsBrowse);
    // The refused edit leaves the second session unlocked, in browse state and with its old
    // status.
    EXPECT_EQ(second->RecordStatus(), tsDaTradurre);

    // Saving applies the changes and deletes the lock file, so the second session can now lock.
    first->SaveReformatXMLUTF8(false);
    EXPECT_FALSE(first->LockedFile());
    EXPECT_FALSE(FileExists(lockName));
    second->SetRecordStatus(tsDaIgnorare);
    EXPECT_TRUE(second->LockedFile());
    EXPECT_TRUE(FileExists(lockName));
    // Cancel, close and destruction release as well.
    second->CancelUpdates();
    // CancelUpdates drops the pending change and deletes the lock file.
    EXPECT_FALSE(FileExists(lockName));
    second->SetRecordStatus(tsDaIgnorare);
    second->Close();
    EXPECT_FALSE(FileExists(lockName));
    second->OpenCDS();
    second->SetRecordStatus(tsDaIgnorare);
    // Destroying the dataset releases its lock too.
    second.reset();
    EXPECT_FALSE(FileExists(lockName));

    // Without a session user nothing is locked; a lock written by another session is not deleted.
    first->SetSessionUserName({});
    // With no session user the edit posts and no lock file appears.
    first->SetRecordStatus(tsDaIgnorare);
    EXPECT_FALSE(FileExists(lockName));
    first->SetSessionUserName(QStringLiteral("anna"));
    first->SetRecordStatus(tsTradotto);
    ASSERT_TRUE(DeleteFile(lockName));
    folder.Write(QStringLiteral("DEU/Units/Locked.lck"), "User: carla; Date: 01/01/2026 10:00:00");
    // The lock file now holds another session's content, so saving leaves it in place instead of
    // deleting it.
    first->SaveReformatXMLUTF8(false);
    EXPECT_EQ(ReadBytes(lockName), QByteArray("User: carla; Date: 01/01/2026 10:00:00"));
    // The next edit is refused, and the message quotes the other session's lock content.
    EXPECT_TRUE(ErrorOf([&] { first->SetRecordStatus(tsDaTradurre); }).contains(QStringLiteral("User: carla")));
}

// ---- repositories ------------------------------------------------------------------------------------------

TEST_F(TrxRepositoryTest, RepositoryStoresLinesAndFillsTranslationFiles)
{
    InitTranslator(repo, mlItalian, false, mlItalian);
    // With this setup there is no repository for mlItalian, while mlGerman gets one.
    EXPECT_EQ(GetTrxRepository(rtForms, mlItalian, repo), nullptr);
    TCDSTrxRepository* r = GetTrxRepository(rtForms, mlGerman, repo);
    ASSERT_NE(r, nullptr);
    // The repository is kept per type and language, so a different path returns the same object.
    EXPECT_EQ(GetTrxRepository(rtForms, mlGerman, QStringLiteral("/elsewhere/")), r);
    EXPECT_EQ(r->FileName(), File(QStringLiteral("DEU/Repository/FormsTrxRepository.xml")));

    // The texts have three lines and two lines, so nothing is stored.
    r->AddRepositoryText(QStringLiteral("a\r\nb\r\nc"), QStringLiteral("x\r\ny"), false);
    EXPECT_EQ(r->RecordCount(), 0);
    r->AddRepositoryText(QStringLiteral("CUSTOMER\r\nCUSTOMER CODE\r\n  "), QString(), true);
    EXPECT_EQ(r->RecordCount(), 1);
    r->AddRepositoryText(QStringLiteral("Customer"), QStringLiteral("Kunde"), false);
    r->AddRepositoryText(QStringLiteral("CUSTOMER"), QStringLiteral("Kunde"), false);
    // "Customer" and "CUSTOMER" differ only in case and land in one record, so only one record is
    // added and its count reaches 2.
    EXPECT_EQ(r->RecordCount(), 2);
    QString translation;
    TReposTrxStatus status;
    // The look-up ignores case: "customer" finds the stored "CUSTOMER".
    ASSERT_TRUE(r->GetTranslatedValue(QStringLiteral("customer"), translation, status));
    EXPECT_EQ(translation, QStringLiteral("Kunde"));
    EXPECT_EQ(status, rsTradotto);
    EXPECT_EQ(r->OrigValueField()->AsString(), QStringLiteral("CUSTOMER"));
    EXPECT_EQ(r->CountField()->AsInteger(), 2);
    EXPECT_FALSE(r->GetTranslatedValue(QStringLiteral("Customer code"), translation, status));
    r->SetTranslatedValue(QStringLiteral("Kundennummer"), rsDaTradurre);
    // The status stays rsTradotto even though rsDaTradurre was passed.
    EXPECT_EQ(r->RecordStatus(), rsTradotto);
    // The quotes in this text test the escaping in the filter below.
    r->AddRepositoryText(QStringLiteral("Riga: 'uno'"), QStringLiteral("Zeile: 'eins'"), false);

    TDictFilterSpec filter;
    filter.FromValue = QStringLiteral("Riga: 'u");
    r->SetFilterSpec(filter);
    // FromValue becomes a lower bound on OriginalValue with the single quote doubled; only the
    // "Riga" record sorts at or above it.
    EXPECT_EQ(r->Filter(), QStringLiteral("(OriginalValue >= 'Riga: ''u')"));
    EXPECT_EQ(r->RecordCount(), 1);
    r->ResetFilterSpec();
    EXPECT_EQ(r->RecordCount(), 3);

    auto t = TCDSTranslator::CreateCDSTranslator(nullptr, File(QStringLiteral("DEU/Forms/TfrmA.xml")), mlGerman);
    t->OpenCDS();
    AddRecord(*t, {QStringLiteral("F"), QStringLiteral("lbl1"), QStringLiteral("Caption"), QStringLiteral("Customer"),
                   QString(), QStringLiteral("!")});
    AddRecord(*t, {QStringLiteral("F"), QStringLiteral("lbl2"), QStringLiteral("Caption"),
                   QStringLiteral("Customer\r\nOther"), QString(), QStringLiteral("?")});
    AddRecord(*t, {QStringLiteral("F"), QStringLiteral("lbl3"), QStringLiteral("Caption"),
                   QStringLiteral("Nothing\r\nKnown"), QString(), QStringLiteral("!")});
    AddRecord(*t, {QStringLiteral("F"), QStringLiteral("lbl4"), QStringLiteral("Caption"), QStringLiteral("Nuovo"),
                   QStringLiteral("Neu"), QStringLiteral("*")});
    // Single-line originals are looked up whole, and multi-line ones line by line.
    t->GetStringsFromRepository(rtForms);
    EXPECT_TRUE(t->FindTranslation(QStringLiteral("lbl1"), QStringLiteral("Caption"), translation));
    EXPECT_EQ(translation, QStringLiteral("Kunde"));
    // lbl1 takes the repository's "Kunde" and is marked auto-translated.
    EXPECT_EQ(t->RecordStatus(), tsAutoTradotto);
    EXPECT_TRUE(t->FindTranslation(QStringLiteral("lbl2"), QStringLiteral("Caption"), translation));
    // Known lines are replaced and unknown ones kept, each followed by CR LF: "Customer", "Other"
    // gives "Kunde", "Other".
    EXPECT_EQ(t->TrxField()->AsString(), QStringLiteral("Kunde\r\nOther\r\n"));
    EXPECT_TRUE(t->FindTranslation(QStringLiteral("lbl3"), QStringLiteral("Caption"), translation));
    EXPECT_EQ(translation, QString());
    // No line of lbl3 is known, so it stays empty and untranslated.
    EXPECT_EQ(t->RecordStatus(), tsDaTradurre);
    // The change event is back.
    t->Edit();
    t->TrxField()->SetAsString(QString());
    // Clearing the translation sets the status back to "!" before the post.
    EXPECT_EQ(t->StatusField()->AsString(), QStringLiteral("!"));
    t->Cancel();

    t->PutStringsIntoRepository(rtForms, false, false, true);
    // PutStringsIntoRepository stored lbl4's "Nuovo" and "Neu", which a lowercase look-up finds.
    ASSERT_TRUE(r->GetTranslatedValue(QStringLiteral("nuovo"), translation, status));
    EXPECT_EQ(translation, QStringLiteral("Neu"));
    r->Close();
    r->ReadStatistics();
    EXPECT_EQ(r->TotMessages, 4);
    EXPECT_EQ(r->MsgTranslated, 4);
    EXPECT_EQ(r->Language(), mlGerman);
    // The saved file carries the language as the last entry of its statistics block.
    EXPECT_TRUE(ReadBytes(r->FileName()).contains("Lang:=DEU\r\n:stat-->"));
    // Frees the cached repositories so later tests don't get this object back from
    // GetTrxRepository.
    FreeTrxRepositories();
}

// ---- the engine over the repository -----------------------------------------------------------------------

class TrxMessageLookupTest : public TrxRepositoryTest {
protected:
    void SetUp() override
    {
        TrxRepositoryTest::SetUp();
        // The German "Ja  " has trailing spaces, which the look-up below must remove; STR_NO is
        // left untranslated.
        WriteTranslationFile(
            File(QStringLiteral("DEU/Units/VtCommonMessages.xml")), mlGerman,
            {Msg(QStringLiteral("STR_YES"), QStringLiteral("Sì"), QStringLiteral("Ja  "), QStringLiteral("*")),
             Msg(QStringLiteral("STR_NO"), QStringLiteral("No"), QString(), QStringLiteral("!"))});
        WriteTranslationFile(
            File(QStringLiteral("ENG/Units/VtCommonMessages.xml")), mlEnglish,
            {Msg(QStringLiteral("STR_YES"), QStringLiteral("Sì"), QStringLiteral("Yep"), QStringLiteral("*"))});
        // This file lies outside DEU/Units and must stay out of reach of unit-name look-ups.
        WriteTranslationFile(
            File(QStringLiteral("DEU/Evil.xml")), mlGerman,
            {Msg(QStringLiteral("STR_YES"), QStringLiteral("Sì"), QStringLiteral("Böse"), QStringLiteral("*"))});
    }
};

TEST_F(TrxMessageLookupTest, ItalianEnglishAndGermanTexts)
{
    InitTranslator(repo, mlItalian, false, mlItalian);
    // With mlItalian passed both as the language and as the last argument, the Italian text comes
    // back unchanged.
    EXPECT_EQ(VtCommonMessages::STR_YES(), QStringLiteral("Sì"));

    InitTranslator(repo, mlEnglish, false, mlItalian);
    // The accessor gives "Yes", while the direct look-up with an empty fourth argument returns the
    // file's "Yep".
    EXPECT_EQ(VtCommonMessages::STR_YES(), QStringLiteral("Yes"));
    EXPECT_EQ(GetTranslatedMessage(QStringLiteral("VtCommonMessages"), QStringLiteral("STR_YES"), QStringLiteral("Sì"),
                                   QString()),
              QStringLiteral("Yep"));

    InitTranslator(repo, mlGerman, false, mlItalian);
    // The trailing spaces of "Ja  " are trimmed.
    EXPECT_EQ(VtCommonMessages::STR_YES(), QStringLiteral("Ja"));
    // STR_NO has status "!" in the file, so its Italian text is returned.
    EXPECT_EQ(VtCommonMessages::STR_NO(), QStringLiteral("No"));
    // STR_OK is missing from the file, and the accessor returns "OK".
    EXPECT_EQ(VtCommonMessages::STR_OK(), QStringLiteral("OK"));
    // A key missing from the file returns the third argument, not the fourth.
    EXPECT_EQ(GetTranslatedMessage(QStringLiteral("VtCommonMessages"), QStringLiteral("STR_MISSING"),
                                   QStringLiteral("Sì"), QStringLiteral("Yes")),
              QStringLiteral("Sì"));
    // One cache entry for the one unit file opened so far.
    EXPECT_EQ(MessageTranslator().CacheList()->Count(), 1);
    // A unit name from outside cannot reach files beyond the units folder.
    EXPECT_EQ(GetTranslatedMessage(QStringLiteral("../Evil"), QStringLiteral("STR_YES"), QStringLiteral("Sì"),
                                   QStringLiteral("Yes")),
              QStringLiteral("Sì"));
    // The cache still holds one entry, so the Evil file was never opened.
    EXPECT_EQ(MessageTranslator().CacheList()->Count(), 1);
    EXPECT_TRUE(ErrorOf([&] {
                    // Both name checks raise EMultiLanguageException: one for "..", the other for
                    // a backslash.
                    TrxUnitFileName(repo, mlGerman, QStringLiteral(".."));
                }).startsWith(QStringLiteral("EMultiLanguageException")));
    EXPECT_TRUE(ErrorOf([&] {
                    TrxFormFileName(repo, mlGerman, QStringLiteral("a\\b"));
                }).startsWith(QStringLiteral("EMultiLanguageException")));
    // A plain form name maps to DEU/Forms/<name>.xml.
    EXPECT_EQ(TrxFormFileName(repo, mlGerman, QStringLiteral("TfrmMain")),
              File(QStringLiteral("DEU/Forms/TfrmMain.xml")));
}

TEST_F(TrxMessageLookupTest, UpdateModeHarvestsIntoTheOpenFileWithoutWriting)
{
    InitTranslator(repo, mlGerman, true, mlItalian);
    const QByteArray before = ReadBytes(File(QStringLiteral("DEU/Units/VtCommonMessages.xml")));
    // STR_CANCEL is missing from the German file; in update mode its Italian text is returned.
    EXPECT_EQ(VtCommonMessages::STR_CANCEL(), QStringLiteral("Annulla"));
    // Reading in update mode neither rewrites the file nor leaves a lock file.
    EXPECT_EQ(ReadBytes(File(QStringLiteral("DEU/Units/VtCommonMessages.xml"))), before);
    EXPECT_FALSE(FileExists(File(QStringLiteral("DEU/Units/VtCommonMessages.lck"))));
}

TEST_F(TrxRepositoryTest, InitTranslatorLoadsTheDefinitionFile)
{
    {
        TCDSTrxPropList list;
        list.SetFileName(File(QStringLiteral("TrxDefine.xml")));
        list.OpenCDS();
        list.AppendRecord({QStringLiteral("TLabel"), QStringLiteral("Caption"), 1});
        list.AppendRecord({QStringLiteral("TEdit"), QStringLiteral("Hint"), 2});
        // The definition list is saved forced, and without a statistics block, as the next check
        // shows.
        list.SaveReformatXMLUTF8(true);
    }
    EXPECT_FALSE(ReadBytes(File(QStringLiteral("TrxDefine.xml"))).contains("<!--stat:"));
    // InitTranslator loads TrxDefine.xml from the repository folder into the global list.
    InitTranslator(repo, mlGerman, false, mlItalian);
    TCDSTrxPropList* list = GetTrxPropList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->RecordCount(), 2);
    // The list is indexed by PK, which FindKey searches by class name and property name.
    EXPECT_EQ(list->IndexName(), QStringLiteral("PK"));
    ASSERT_TRUE(list->FindKey({QStringLiteral("TLabel"), QStringLiteral("Caption")}));
    EXPECT_EQ(list->FieldTrxKind()->AsInteger(), 1);

    // No repository: an empty list, no file read.
    InitTranslator(QString(), mlItalian, false, mlItalian);
    ASSERT_NE(GetTrxPropList(), nullptr);
    // With no repository path the list exists but is empty.
    EXPECT_EQ(GetTrxPropList()->RecordCount(), 0);

    // A definition file without its columns.
    folder.Write(QStringLiteral("Bad/TrxDefine.xml"),
                 "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                 "<FIELD attrname=\"Other\" fieldtype=\"i4\"/></FIELDS><PARAMS/></METADATA><ROWDATA/></DATAPACKET>");
    EXPECT_TRUE(ErrorOf([&] {
                    // A definition file lacking the expected columns makes InitTranslator raise an
                    // error naming ComponentClassName.
                    InitTranslator(File(QStringLiteral("Bad")), mlItalian, false, mlItalian);
                }).contains(QStringLiteral("ComponentClassName")));
}

TEST(TrxRepositoryFolder, BesideTheProgramFolder)
{
    // The repository folder is a sibling of the program folder: the program directory followed by
    // "../TrxRepository/".
    EXPECT_EQ(TrxRepositoryFolder(), GetProgramDir() + QStringLiteral("../TrxRepository/"));
}

}  // namespace
