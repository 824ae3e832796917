/*
 * Tests form translation: TFormTranslatorVCL takes levels, each a German translation file named
 * after a form in a repository, and applies them to a window's named children, reading and writing
 * each component's texts by the kind TrxDefine.xml records for its class. TestForm builds an
 * Italian window with one component of each kind, including a status bar and a grid that expose
 * their texts through TVtPanelTexts and TVtColumnTitles. The fixture registers class names, writes
 * the definitions and reads and writes level files. With the third InitTranslator argument true,
 * AddForm also harvests the window's texts into the level, keeping those that differ from earlier
 * levels. The tests cover translation across levels, refused names, instance suffixes, harvesting
 * and level files missing a column.
 */
#include "BaseLibrary.h"
#include "Files.h"
#include "TestUtils.h"
#include "TrxTestRepository.h"
#include "VtFormTranslator.h"
#include "VtMessageTranslator.h"
#include "db/Fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace corvix;

namespace {

// A status bar and a grid as the presentation layer will offer them.
class TestStatusBar : public QStatusBar, public TVtPanelTexts {
    Q_OBJECT
public:
    // Panel texts; the count follows the list, so translation only overwrites existing panels:
    // four translated texts fill three panels.
    QStringList panels;
    int PanelCount() const override { return int(panels.size()); }
    QString PanelText(int index) const override { return panels.at(index); }
    void SetPanelText(int index, const QString& text) override { panels[index] = text; }
};

class TestGrid : public QTableView, public TVtColumnTitles {
    Q_OBJECT
public:
    // Column titles, bounded the same way: three translations fill two columns.
    QStringList titles;
    int ColumnCount() const override { return int(titles.size()); }
    QString ColumnTitle(int index) const override { return titles.at(index); }
    void SetColumnTitle(int index, const QString& title) override { titles[index] = title; }
};

// A small window with a component of every translation kind, its texts in Italian.
struct TestForm {
    // Every component is a named child of form, which is how translation records reach it.
    TestForm()
    {
        form.setObjectName(QStringLiteral("fmEdit"));
        form.setWindowTitle(QStringLiteral("Modifica"));
        name = Make<QLabel>(QStringLiteral("lblName"));
        name->setText(QStringLiteral("Nome"));
        edit = Make<QLineEdit>(QStringLiteral("edCode"));
        // This label has no object name; the test expects the edCode EditLabel record to reach it
        // through its buddy, the edit.
        editLabel = Make<QLabel>(QString());
        editLabel->setText(QStringLiteral("Codice"));
        editLabel->setBuddy(edit);
        active = Make<QCheckBox>(QStringLiteral("chkActive"));
        active->setText(QStringLiteral("Attivo"));
        kinds = Make<QComboBox>(QStringLiteral("cbKind"));
        kinds->addItems({QStringLiteral("Uno"), QStringLiteral("Due")});
        columns = Make<QTreeWidget>(QStringLiteral("lvColumns"));
        // Four headers against three translations in the derived level, so the last header keeps
        // C4.
        columns->setHeaderLabels(
            {QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3"), QStringLiteral("C4")});
        status = Make<TestStatusBar>(QStringLiteral("sbMain"));
        status->panels = QStringList{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")};
        grid = Make<TestGrid>(QStringLiteral("grdMain"));
        grid->titles = QStringList{QStringLiteral("T1"), QStringLiteral("T2")};
        menu = Make<QMenuBar>(QStringLiteral("amMain"));
        // Ampersands mark accelerators; harvesting turns "&File" into "File" but keeps the second
        // ampersand of "A&iu&to", as the harvest test expects.
        for (const char* caption : {"&File", "&Modifica", "&Vista", "A&iu&to", "Altro"})
            menu->addMenu(QString::fromUtf8(caption));
        ok = Make<QPushButton>(QStringLiteral("btnOk"));
        ok->setText(QStringLiteral("Conferma"));
        // A qt_ name: the tests expect it to be neither translated nor harvested.
        auto* qtOwn = Make<QLabel>(QStringLiteral("qt_label"));
        qtOwn->setText(QStringLiteral("interno"));
        // Parenting the field to the form makes it a named child that the translator finds like
        // the widgets.
        field = std::make_unique<TField>();
        field->setParent(&form);
        field->setObjectName(QStringLiteral("fldCode"));
        field->SetDisplayLabel(QStringLiteral("Codice articolo"));
    }
    // The destructor body runs before the members are destroyed, and field goes before form, so
    // release must happen here or the field would be deleted twice.
    ~TestForm() { field.release(); }  // the form frees it

    // Creates a T, hands ownership to form through the parent, and names it so translation records
    // can find it.
    template <class T>
    T* Make(const QString& objectName)
    {
        auto* widget = new T;
        widget->setParent(&form);
        widget->setObjectName(objectName);
        return widget;
    }
    // Texts of the menu bar's top-level actions, in menu order.
    QStringList MenuCaptions() const
    {
        QStringList captions;
        for (QAction* action : menu->actions())
            captions << action->text();
        return captions;
    }

    // Declared first, so it is destroyed last and frees every child made through Make.
    QWidget form;
    QLabel* name;
    QLineEdit* edit;
    QLabel* editLabel;
    QCheckBox* active;
    QComboBox* kinds;
    QTreeWidget* columns;
    TestStatusBar* status;
    TestGrid* grid;
    QMenuBar* menu;
    QPushButton* ok;
    std::unique_ptr<TField> field;
};

// Repository fixture whose SetUp registers the class names and writes TrxDefine.xml before each
// test.
class FormTranslatorTest : public test::TrxRepositoryTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first because it provides repo and folder, used below.
        TrxRepositoryTest::SetUp();
        // TButton is deliberately left out of this list, so its definition below is skipped.
        for (const char* name :
             {"TForm", "TLabel", "TLabeledEdit", "TCheckBox", "TComboBox", "TListView", "TActionManager", "TField"})
            ASSERT_TRUE(RegisterTrxClassName(QString::fromLatin1(name)));
        // Registered by meta object, so the test classes are handled as those kinds.
        RegisterTrxClass(QStringLiteral("TStatusBar"), {&TestStatusBar::staticMetaObject});
        RegisterTrxClass(QStringLiteral("TDBGrid"), {&TestGrid::staticMetaObject});
        WriteDefinitions();
    }
    // Writes TrxDefine.xml with a class, a property and a kind per record; the TButton record
    // names an unregistered class and is skipped, so btnOk's text never changes.
    void WriteDefinitions()
    {
        TCDSTrxPropList list;
        list.SetFileName(repo + QStringLiteral("TrxDefine.xml"));
        list.OpenCDS();
        const std::tuple<const char*, const char*, int> records[] = {
            {"TForm", "Caption", 0},       {"TLabel", "Caption", 0},         {"TCheckBox", "Caption", 0},
            {"TComboBox", "Items", 1},     {"TLabeledEdit", "EditLabel", 2}, {"TListView", "Columns", 3},
            {"TStatusBar", "Panels", 4},   {"TDBGrid", "Columns", 5},        {"TActionManager", "ActionBars", 6},
            {"TButton", "Caption", 0},  // not registered: skipped
            {"TField", "DisplayLabel", 0},
        };
        for (const auto& [cls, property, kind] : records)
            list.AppendRecord({QString::fromLatin1(cls), QString::fromLatin1(property), kind});
        list.SaveReformatXMLUTF8(true);
    }
    // Path of the German level file for a form name inside the repository.
    QString FormFile(const QString& formName) { return TrxFormFileName(repo, mlGerman, formName); }
    void WriteLevel(const QString& formName, const QList<test::TrxRecord>& records)
    {
        test::WriteTranslationFile(FormFile(formName), mlGerman, records);
    }
    // (component, property) -> original text of a level file.
    std::map<std::pair<QString, QString>, QString> ReadLevel(const QString& formName)
    {
        // Opens the level as a plain translator file and walks every record; a repeated key keeps
        // the last record's value.
        auto file = TCDSTranslator::CreateCDSTranslator(nullptr, FormFile(formName), mlGerman);
        file->OpenCDS();
        std::map<std::pair<QString, QString>, QString> records;
        for (file->First(); !file->Eof(); file->Next())
            records[{file->CompNameField()->AsString(), file->PropNameField()->AsString()}] =
                file->OrigValueField()->AsString();
        return records;
    }

    // Each test starts with an empty class table through this override, so registrations do not
    // carry over.
    test::Override<TTrxClassTable> classes{TrxClassTable, SetTrxClassTable, TTrxClassTable()};
};

TEST_F(FormTranslatorTest, EveryKindTranslatedFromTheLevels)
{
    // The base level translates four components, including the unregistered btnOk.
    WriteLevel(QStringLiteral("fmBase"), {test::Prop(QStringLiteral("Self"), QStringLiteral("Caption"),
                                                     QStringLiteral("Modifica"), QStringLiteral("Basis")),
                                          test::Prop(QStringLiteral("lblName"), QStringLiteral("Caption"),
                                                     QStringLiteral("Nome"), QStringLiteral("Basisname")),
                                          test::Prop(QStringLiteral("chkActive"), QStringLiteral("Caption"),
                                                     QStringLiteral("Attivo"), QStringLiteral("Aktiv")),
                                          test::Prop(QStringLiteral("btnOk"), QStringLiteral("Caption"),
                                                     QStringLiteral("Conferma"), QStringLiteral("OK"))});
    // The derived level; list properties hold one CRLF-terminated line per entry, with counts that
    // differ from the window's on purpose.
    WriteLevel(QStringLiteral("fmEdit"),
               {test::Prop(QStringLiteral("Self"), QStringLiteral("Caption"), QStringLiteral("Modifica"), QString()),
                test::Prop(QStringLiteral("lblName"), QStringLiteral("Caption"), QStringLiteral("Nome"),
                           QStringLiteral("Name")),
                test::Prop(QStringLiteral("cbKind"), QStringLiteral("Items"), QString(),
                           QStringLiteral("Eins\r\nZwei\r\nDrei\r\n")),
                test::Prop(QStringLiteral("edCode"), QStringLiteral("EditLabel"), QString(), QStringLiteral("Kennung")),
                test::Prop(QStringLiteral("lvColumns"), QStringLiteral("Columns"), QString(),
                           QStringLiteral("S1\r\nS2\r\nS3\r\n")),
                test::Prop(QStringLiteral("sbMain"), QStringLiteral("Panels"), QString(),
                           QStringLiteral("F1\r\nF2\r\nF3\r\nF4\r\n")),
                test::Prop(QStringLiteral("grdMain"), QStringLiteral("Columns"), QString(),
                           QStringLiteral("G1\r\nG2\r\nG3\r\n")),
                test::Prop(QStringLiteral("amMain"), QStringLiteral("ActionBars"), QString(),
                           QStringLiteral("&Datei\r\nBearbeiten\r\nAnsicht\r\n")),
                test::Prop(QStringLiteral("fldCode"), QStringLiteral("DisplayLabel"), QString(),
                           QStringLiteral("Artikelnummer")),
                test::Prop(QStringLiteral("qt_label"), QStringLiteral("Caption"), QString(), QStringLiteral("nie"))});
    // Target German, source Italian, harvesting off.
    InitTranslator(repo, mlGerman, false, mlItalian);

    TestForm f;
    auto* translator = new TFormTranslatorVCL(&f.form);
    // AddForm returns the level index: fmEdit_2 loses its instance suffix and becomes level 1, and
    // FMEDIT matches that level regardless of case, so it gets the same index instead of a new
    // level.
    EXPECT_EQ(translator->AddForm(QStringLiteral("fmBase")), 0);
    EXPECT_EQ(translator->AddForm(QStringLiteral("fmEdit_2")), 1);
    EXPECT_EQ(translator->AddForm(QStringLiteral("FMEDIT")), 1);
    translator->DoFormTranslation();

    EXPECT_EQ(f.form.windowTitle(), QStringLiteral("Modifica"));  // empty translation: no ancestor looked at
    EXPECT_EQ(f.name->text(), QStringLiteral("Name"));            // the derived level wins
    EXPECT_EQ(f.active->text(), QStringLiteral("Aktiv"));         // the base level serves
    EXPECT_EQ(f.ok->text(), QStringLiteral("Conferma"));          // class not registered
    // The combo box takes the whole list, growing from two items to three.
    EXPECT_EQ(f.kinds->count(), 3);
    EXPECT_EQ(f.kinds->itemText(2), QStringLiteral("Drei"));
    EXPECT_EQ(f.editLabel->text(), QStringLiteral("Kennung"));
    EXPECT_EQ(f.columns->headerItem()->text(2), QStringLiteral("S3"));
    EXPECT_EQ(f.columns->headerItem()->text(3), QStringLiteral("C4"));
    EXPECT_EQ(f.status->panels, (QStringList{QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F3")}));
    EXPECT_EQ(f.grid->titles, (QStringList{QStringLiteral("G1"), QStringLiteral("G2")}));
    // The first three captions are replaced; the last two keep their Italian text.
    EXPECT_EQ(f.MenuCaptions(),
              (QStringList{QStringLiteral("&Datei"), QStringLiteral("Bearbeiten"), QStringLiteral("Ansicht"),
                           QStringLiteral("A&iu&to"), QStringLiteral("Altro")}));
    EXPECT_EQ(f.field->DisplayLabel(), QStringLiteral("Artikelnummer"));
    // The derived level's translation for qt_label is ignored.
    EXPECT_EQ(f.form.findChild<QLabel*>(QStringLiteral("qt_label"))->text(), QStringLiteral("interno"));

    // GotoComponent reports the level holding the component's record: chkActive exists only in
    // fmBase (0), while lblName, found in both, reports 1.
    int level = -1;
    EXPECT_TRUE(translator->GotoComponent(f.active, level));
    EXPECT_EQ(level, 0);
    EXPECT_TRUE(translator->GotoComponent(f.name, level));
    EXPECT_EQ(level, 1);
    QObject unknown;
    unknown.setObjectName(QStringLiteral("nothing"));
    EXPECT_FALSE(translator->GotoComponent(&unknown, level));
}

TEST_F(FormTranslatorTest, NothingIsTranslatedWithoutARepositoryOrForABadName)
{
    WriteLevel(QStringLiteral("fmEdit"), {test::Prop(QStringLiteral("lblName"), QStringLiteral("Caption"),
                                                     QStringLiteral("Nome"), QStringLiteral("Name"))});
    // An empty repository path, and a target language equal to the source: both leave nothing to
    // load, so AddForm returns -1 and the label keeps its text.
    for (const auto& [path, language] : {std::pair{QString(), mlGerman}, std::pair{repo, mlItalian}}) {
        InitTranslator(path, language, false, mlItalian);
        TestForm f;
        auto* translator = new TFormTranslatorVCL(&f.form);
        EXPECT_EQ(translator->AddForm(QStringLiteral("fmEdit")), -1);
        translator->DoFormTranslation();
        EXPECT_EQ(f.name->text(), QStringLiteral("Nome"));
    }
    InitTranslator(repo, mlGerman, false, mlItalian);
    TestForm f;
    auto* translator = new TFormTranslatorVCL(&f.form);
    // Names with a path part, a drive prefix, an empty name or ".." are all refused with -1.
    for (const char* name : {"../fmEdit", "a\\fmEdit", "", "..", "c:fmEdit"})
        EXPECT_EQ(translator->AddForm(QString::fromLatin1(name)), -1) << name;
    translator->DoFormTranslation();
    EXPECT_EQ(f.name->text(), QStringLiteral("Nome"));
}

TEST(FormTranslatorNames, InstanceSuffix)
{
    // Only a trailing underscore followed by digits is removed: "fmEdit_" has no digits and
    // "fm_1_x" none at the end, so both stay, while "a_b_12" loses only "_12".
    const std::pair<const char*, const char*> cases[] = {
        {"fmEdit_2", "fmEdit"}, {"fmEdit_1", "fmEdit"}, {"fm_Edit", "fm_Edit"}, {"fmEdit_", "fmEdit_"},
        {"fmEdit", "fmEdit"},   {"fm_1_x", "fm_1_x"},   {"a_b_12", "a_b"}};
    for (const auto& [name, stripped] : cases)
        EXPECT_EQ(TFormTranslator::StripInstanceSuffix(QString::fromLatin1(name)), QString::fromLatin1(stripped));
}

TEST_F(FormTranslatorTest, HarvestKeepsOnlyTextsThatDifferFromTheAncestor)
{
    // Harvesting on: adding a level writes the window's texts into it.
    InitTranslator(repo, mlGerman, true, mlItalian);
    // The base level as the base window shows it.
    {
        TestForm base;
        // The base window carries the base form's name.
        base.form.setObjectName(QStringLiteral("fmBase"));
        auto* translator = new TFormTranslatorVCL(&base.form);
        EXPECT_EQ(translator->AddForm(QStringLiteral("fmBase")), 0);
    }
    // List properties are harvested as CRLF-terminated lines; btnOk's class is unregistered and
    // qt_label is skipped, so neither has a record.
    const auto baseRecords = ReadLevel(QStringLiteral("fmBase"));
    EXPECT_EQ(baseRecords.at({QStringLiteral("Self"), QStringLiteral("Caption")}), QStringLiteral("Modifica"));
    EXPECT_EQ(baseRecords.at({QStringLiteral("lblName"), QStringLiteral("Caption")}), QStringLiteral("Nome"));
    EXPECT_EQ(baseRecords.at({QStringLiteral("cbKind"), QStringLiteral("Items")}), QStringLiteral("Uno\r\nDue\r\n"));
    EXPECT_EQ(baseRecords.at({QStringLiteral("edCode"), QStringLiteral("EditLabel")}), QStringLiteral("Codice"));
    EXPECT_EQ(baseRecords.at({QStringLiteral("lvColumns"), QStringLiteral("Columns")}),
              QStringLiteral("C1\r\nC2\r\nC3\r\nC4\r\n"));
    EXPECT_EQ(baseRecords.at({QStringLiteral("sbMain"), QStringLiteral("Panels")}),
              QStringLiteral("P1\r\nP2\r\nP3\r\n"));
    EXPECT_EQ(baseRecords.at({QStringLiteral("grdMain"), QStringLiteral("Columns")}), QStringLiteral("T1\r\nT2\r\n"));
    EXPECT_EQ(baseRecords.at({QStringLiteral("amMain"), QStringLiteral("ActionBars")}),
              QStringLiteral("File\r\nModifica\r\nVista\r\nAiu&to\r\nAltro\r\n"));
    EXPECT_EQ(baseRecords.at({QStringLiteral("fldCode"), QStringLiteral("DisplayLabel")}),
              QStringLiteral("Codice articolo"));
    EXPECT_EQ(baseRecords.count({QStringLiteral("btnOk"), QStringLiteral("Caption")}), 0u);
    EXPECT_EQ(baseRecords.count({QStringLiteral("qt_label"), QStringLiteral("Caption")}), 0u);

    // The derived window changes one text: its level keeps that one only.
    WriteLevel(QStringLiteral("fmEdit"), {test::Prop(QStringLiteral("chkActive"), QStringLiteral("Caption"),
                                                     QStringLiteral("Attivo"), QStringLiteral("Aktiv"))});
    {
        // Each level is harvested as it is added, while the window holds that level's texts.
        TestForm derived;
        // Both levels are added on the derived window, the base first.
        auto* translator = new TFormTranslatorVCL(&derived.form);
        EXPECT_EQ(translator->AddForm(QStringLiteral("fmBase")), 0);
        // Changed between the two AddForm calls, so this is the only text that differs from fmBase
        // when fmEdit is harvested.
        derived.name->setText(QStringLiteral("Nome articolo"));
        EXPECT_EQ(translator->AddForm(QStringLiteral("fmEdit")), 1);
    }
    const auto derivedRecords = ReadLevel(QStringLiteral("fmEdit"));
    // The pre-written chkActive record matches the base text Attivo and is dropped.
    ASSERT_EQ(derivedRecords.size(), 1u);
    EXPECT_EQ(derivedRecords.begin()->first, std::make_pair(QStringLiteral("lblName"), QStringLiteral("Caption")));
    EXPECT_EQ(derivedRecords.begin()->second, QStringLiteral("Nome articolo"));
    // The base level keeps its own text.
    EXPECT_EQ(ReadLevel(QStringLiteral("fmBase")).at({QStringLiteral("lblName"), QStringLiteral("Caption")}),
              QStringLiteral("Nome"));
}

// A level file that lacks a column the translator needs (one a damaged or foreign file may lack) is
// refused when it is opened, naming the file and the column, and stays as it was; a message file
// may lack the columns that only form levels write.
TEST_F(FormTranslatorTest, ALevelFileWithoutAColumnItNeedsIsRefusedWhenOpened)
{
    InitTranslator(repo, mlGerman, true, mlItalian);
    // A complete record; each round below writes it without one of its columns.
    const QMap<QString, QString> record = {{"Type", "F"},
                                           {"ComponentName", "lblName"},
                                           {"PropertyName", "Caption"},
                                           {"OriginalValue", "Nome"},
                                           {"Translation", "Name"},
                                           {"Status", "*"},
                                           {"Deleted", "FALSE"},
                                           {"ClassName", "QLabel"},
                                           {"OriginalStr", "Nome"},
                                           {"TranslationStr", "Name"}};
    const QString file = FormFile(QStringLiteral("fmEdit"));
    const QString relative = QDir(repo).relativeFilePath(file);
    // Columns only form levels use; a message file opens without them.
    const QStringList formOnly = {"ClassName", "OriginalStr", "TranslationStr"};
    // QMap iterates its keys in sorted order, so the rounds run alphabetically.
    for (const QString& dropped : record.keys()) {
        SCOPED_TRACE(dropped.toStdString());
        const QByteArray packet = test::TranslationPacket({record}, dropped);
        folder.Write(relative, packet);
        {
            // Harvesting a window's texts over the level.
            TestForm f;
            auto* translator = new TFormTranslatorVCL(&f.form);
            // AddForm opens the level and throws an EDatabaseError whose text starts with the
            // file's path and names the missing column in quotes.
            const QString error = test::ErrorOf([&] { translator->AddForm(QStringLiteral("fmEdit")); });
            EXPECT_TRUE(error.startsWith(QLatin1String("EDatabaseError: ") + file)) << error.toStdString();
            EXPECT_TRUE(error.contains(QLatin1Char('\'') + dropped + QLatin1Char('\''))) << error.toStdString();
        }
        // The refused file stays byte for byte as written.
        EXPECT_EQ(folder.Read(relative), packet);

        // The same file opened as a plain message file.
        auto plain = TCDSTranslator::CreateCDSTranslator(nullptr, file, mlGerman);
        const QString error = test::ErrorOf([&] { plain->OpenCDS(); });
        if (formOnly.contains(dropped)) {
            EXPECT_EQ(error, QStringLiteral("no error"));
        } else {
            EXPECT_TRUE(error.contains(QLatin1Char('\'') + dropped + QLatin1Char('\''))) << error.toStdString();
            // On refusal the file is left closed.
            EXPECT_FALSE(plain->Active());
        }
    }

    // The whole file is harvested: the window's text stays, the others are dropped.
    folder.Write(relative, test::TranslationPacket({record}));
    TestForm f;
    auto* translator = new TFormTranslatorVCL(&f.form);
    // The complete file opens, and as the only level it gets index 0.
    EXPECT_EQ(translator->AddForm(QStringLiteral("fmEdit")), 0);
    EXPECT_EQ(ReadLevel(QStringLiteral("fmEdit")).at({QStringLiteral("lblName"), QStringLiteral("Caption")}),
              QStringLiteral("Nome"));
}

}  // namespace

#include "VtFormTranslatorTest.moc"
