/*
 * Checks the importers that copy a source dataset into a destination client dataset. The fixture
 * builds a three-row source whose field names differ from the destination's. Each test sets up
 * TVtDataSetFromCustomImport with a destination, optional field mappings and event handlers, then
 * runs ImportFileFromDataSet. The tests cover how fields are matched, how record errors, accept
 * decisions and progress reach the handlers, that datasets opened for the import are closed again,
 * which importers refuse to run, and how rule files save and reload their settings.
 */
#include "VtDBFromImport.h"

#include "ExportImportFixture.h"
#include "IniFiles.h"
#include "VtDBToExport.h"

#include <gtest/gtest.h>

using namespace corvix;

namespace {

std::unique_ptr<TVtClientDataSet> Table(const QList<std::pair<const char*, TFieldType>>& defs)
{
    // Registers the Vt field classes before any field is created from the definitions; string
    // fields get a size of 20 and other types 0.
    RegisterVtFieldClasses();
    auto data = std::make_unique<TVtClientDataSet>();
    for (const auto& [name, type] : defs)
        data->FieldDefs().Add(QString::fromLatin1(name), type, type == ftString ? 20 : 0);
    data->CreateDataSet();
    return data;
}

class VtDBFromImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterExportClasses();
        RegisterImportClasses();
        // The names differ on purpose: COD against CODE, and the dotted Long.Note against
        // LONG_NOTE.
        source_ = Table({{"COD", ftString}, {"DESCR", ftString}, {"Long.Note", ftWideMemo}});
        // The first note is 300 characters, far beyond the string size, so the memo must carry it
        // whole.
        source_->AppendRecord({QStringLiteral("A"), QStringLiteral("first"), QString(300, u'x')});
        source_->AppendRecord({QStringLiteral("B"), QStringLiteral("second"), QStringLiteral("n")});
        source_->AppendRecord({QStringLiteral("C"), QStringLiteral("third"), QStringLiteral("m")});
        dest_ = Table({{"CODE", ftString}, {"DESCR", ftString}, {"LONG_NOTE", ftWideMemo}});
    }

    // Each destination row as CODE|DESCR|LONG_NOTE, with nothing between the bars for an empty
    // field.
    QStringList Dest() { return test::RecordTexts(*dest_, {"CODE", "DESCR", "LONG_NOTE"}); }

    test::TempFolder folder_;
    test::TEnglishMessages english_;
    std::unique_ptr<TVtClientDataSet> source_;
    std::unique_ptr<TVtClientDataSet> dest_;
    TVtDatasetFromXML import_;
};

}  // namespace

TEST_F(VtDBFromImportTest, FieldsMatchByColumnNameOrThroughTheMappingList)
{
    const QString longNote(300, u'x');
    struct Case {
        QStringList mappings;
        QStringList expected;
    };
    // In the third case names match in any case, Long_Note reaches the dotted source field, and a
    // destination named twice keeps its first line, so CODE gets A and not first.
    const QList<Case> cases = {
        // Column names: "Long.Note" is the column LONG_NOTE; no column COD fills CODE.
        {{}, {"|first|" + longNote, "|second|n", "|third|m"}},
        // With a list, only the named fields are filled; lines starting with "=" or without "="
        // count for nothing.
        {{"=DESCR", "DESCR", "COD=CODE"}, {"A||", "B||", "C||"}},
        {{"COD=Code", "Long_Note=long_note", "DESCR=CODE"}, {"A||" + longNote, "B||n", "C||m"}},
    };
    for (const Case& c : cases) {
        // Emptied each round so that each case sees only its own rows.
        dest_->EmptyDataSet();
        TVtDataSetFromCustomImport import;
        import.SetDataset(dest_.get());
        TStringList mappings;
        mappings.AddStrings(c.mappings);
        import.SetFieldMappings(&mappings);
        import.ImportFileFromDataSet(source_.get(), nullptr);
        EXPECT_EQ(Dest(), c.expected) << c.mappings.join(u';').toStdString();
    }
}

TEST_F(VtDBFromImportTest, RecordErrorsStopTheImportUnlessTheHandlerIgnoresThem)
{
    TVtDataSetFromCustomImport import;
    import.SetDataset(dest_.get());
    import.OnGetFieldValue = [](TField * field, QVariant & value) {
        // Throws on the second record's DESCR; every other value is upper-cased before it is
        // stored.
        if (value.toString() ==
            QLatin1String("second")) throw EDatabaseError(QStringLiteral("bad ") + field->FieldName());
    value = value.toString().toUpper();
};
EXPECT_EQ(test::TextOrError([&] {
              import.ImportFileFromDataSet(source_.get(), nullptr);
              return QString();
          }),
          QStringLiteral("EDatabaseError: bad DESCR"));
EXPECT_EQ(Dest().size(), 1);  // what was stored stays
// The source reference is cleared even when the import stops on an error.
EXPECT_EQ(import.SourceDataSet(), nullptr);

dest_->EmptyDataSet();
// Record numbers start at 1, so the failing second record reports 2.
QList<int> failed;
import.OnDatabaseError = [&](const Exception& e, int recordNumber, bool& ignore) { failed << recordNumber;
// Setting ignore skips the failing record and lets the import go on.
ignore = e.Message().startsWith(QLatin1String("bad"));
}
;
// AfterImportRecord counts only stored records, so the skipped one leaves it at 2.
int afterRecord = 0;
import.AfterImportRecord = [&](TDataSet*) { ++afterRecord;
}
;
QList<int> steps;
    import.ImportFileFromDataSet(source_.get(), [&](const QString&, int step) {
        steps << step;
    return true;
    });
    EXPECT_EQ(failed, QList<int>({2}));
    EXPECT_EQ(afterRecord, 2);
    // The progress callback gets 0 at the start, 1 for each of the three records, the skipped one
    // included, and -1 at the end.
    EXPECT_EQ(steps, QList<int>({0, 1, 1, 1, -1}));
    // The upper-casing reaches every field, the 300-character note included.
    EXPECT_EQ(Dest(), QStringList({"|FIRST|" + QString(300, u'X'), "|THIRD|M"}));
    }

    TEST_F(VtDBFromImportTest, AcceptRecordFiltersAndUpdatesTheCurrentRecord)
    {
        dest_->AppendRecord({QStringLiteral("K"), QStringLiteral("kept"), QString()});
        // Record 1 updates the current destination record instead of appending, record 2 is
        // refused and record 3 is appended.
        TVtDataSetFromCustomImport import;
        import.SetDataset(dest_.get());
        import.OnAcceptRecord = [](TDataSet * source, bool& accept, bool& append) { accept = source->RecNo() != 2;
        append = source->RecNo() != 1;
    };
    import.OnAcceptField = [](TObject*, const QString&, TField* field, bool& include) {
        // Keeping the incoming include narrows only the fields already matched by name, leaving
        // DESCR.
        include = include && field->FieldName() == QLatin1String("DESCR");
    }
    ;
    import.ImportFileFromDataSet(source_.get(), nullptr);
    // K keeps its CODE and takes first as DESCR; the third record arrives with only DESCR filled.
    EXPECT_EQ(Dest(), QStringList({"K|first|", "|third|"}));
    }

    TEST_F(VtDBFromImportTest, ClosedDatasetsAreClosedAgainUnlessClosingLosesTheirRecords)
    {
        // Datasets kept in files: closing them saves their records.
        for (TVtClientDataSet* data : {source_.get(), dest_.get()}) {
            const QString file = folder_.File(data == dest_.get() ? QStringLiteral("d.xml") : QStringLiteral("s.xml"));
            data->SaveToFile(file);
            data->Close();
            data->SetFileName(file);
        }
        TVtDataSetFromCustomImport import;
        import.SetDataset(dest_.get());
        import.ImportFileFromDataSet(source_.get(), nullptr);
        // Both datasets end closed, as they were found.
        EXPECT_FALSE(dest_->Active());
        EXPECT_FALSE(source_->Active());
        dest_->Open();
        // Reopening from the file shows that the three imported rows were written when the
        // destination was closed again.
        EXPECT_EQ(dest_->RecordCount(), 3);
    }

    TEST_F(VtDBFromImportTest, ImportersRefuseWhatTheyCannotRead)
    {
        struct Case {
            std::function<QString()> call;
            QString error;
        };
        TVtDatasetFromCSV csv;
        TVtDatasetFromText text;
        TVtDatasetFromXML xml;
        const QString missing = folder_.File(QStringLiteral("missing.xml"));
        // The cases run in order on shared importers, so the dataset given to xml in the fourth
        // case is still set in the fifth.
        const QList<Case> cases = {
            {[&] {
                 csv.ImportFile(missing, nullptr);
                 return QString();
             },
             QStringLiteral("EComponentError: TVtDatasetFromCSV.ImportFile not yet implemented")},
            {[&] {
                 text.ImportFile(missing, nullptr);
                 return QString();
             },
             QStringLiteral("EComponentError: TVtDatasetFromText.ImportFile not yet implemented")},
            {[&] {
                 // Without a destination, the XML importer fails before it looks for the file.
                 xml.ImportFile(missing, nullptr);
                 return QString();
             },
             QStringLiteral("TVtDBFromImportError: Dataset not specified")},
            {[&] {
                 xml.SetDataset(dest_.get());
                 xml.ImportFile(missing, nullptr);
                 return QString();
             },
             QStringLiteral("EInOutError: File \"%1\" not found").arg(missing)},
            {[&] {
                 // With the dataset route turned off, the unimplemented branch is reached before
                 // the missing file is noticed.
                 xml.SetAsClientDataSet(false);
                 xml.ImportFile(missing, nullptr);
                 return QString();
             },
             QStringLiteral("EComponentError: TVtDatasetFromXML.ImportAsDataSet not yet implemented")},
        };
        for (const Case& c : cases)
            EXPECT_EQ(test::TextOrError(c.call), c.error);
    }

    TEST_F(VtDBFromImportTest, RuleFilesRoundTripMappingsAndRefuseAnotherDestination)
    {
        const QString rules = folder_.File(QStringLiteral("import.ini"));
        TVtDatasetFromCSV csv;
        csv.SetDelimiter(u'\t');
        csv.SetDestDataId(QStringLiteral("Customers"));
        csv.FieldMappings()->Add(QStringLiteral("COD=CODE"));
        csv.FieldMappings()->Add(QStringLiteral("X=Y"));
        csv.SaveIniRules(rules);
        // Mappings are stored in a single value, each line followed by a semicolon.
        EXPECT_EQ(TMemIniFile(rules).ReadString(QStringLiteral("ImportRules"), QStringLiteral("FieldMappings"), {}),
                  QStringLiteral("COD=CODE;X=Y;"));
        TVtDatasetFromCSV again;
        // The destination id is compared without regard to case when the rules are loaded.
        again.SetDestDataId(QStringLiteral("customers"));
        again.LoadIniRules(rules);
        EXPECT_EQ(again.Delimiter(), u'\t');
        EXPECT_EQ(again.FieldMappings()->ToStringList(), QStringList({"COD=CODE", "X=Y"}));
        // GetIniRulesClass answers the importer class that saved the rules.
        EXPECT_EQ(TVtDataSetFromCustomImport::GetIniRulesClass(rules), &TVtDatasetFromCSV::staticMetaObject);
        TVtDatasetFromCSV other;
        other.SetDestDataId(QStringLiteral("Orders"));
        // A different destination id makes loading fail with EReadError.
        EXPECT_EQ(test::TextOrError([&] {
                      other.LoadIniRules(rules);
                      return QString();
                  }),
                  QStringLiteral("EReadError: \"%1\" file is not compatible with the requested operation").arg(rules));
        EXPECT_EQ(test::TextOrError([&] {
                      // The export side refuses an import rule file in the same way.
                      TVtDataSetToCustomExport::GetIniRulesClass(rules);
                      return QString();
                  }),
                  QStringLiteral("EReadError: \"%1\" file is not compatible with the requested operation").arg(rules));
    }
