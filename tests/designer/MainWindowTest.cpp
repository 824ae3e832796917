// The main window's commands over a copy of the sample dictionary: the Excel export read back by
// openpyxl, class import, unit generation stopped by an error or by Esc, the font, the about box,
// "Ripara", the name editors; and a generated dictionary of a thousand classes.

#include "DCorvix.h"
#include "DialogAnswers.h"
#include "DictionaryGenerator.h"
#include "FAboutWexmoor.h"
#include "FElencoModelliEnt.h"
#include "FileDialogs.h"
#include "MDictionary.h"
#include "MainRoadFixture.h"
#include "UnitMakerFixtures.h"
#include "VtPermaExplorer.h"
#include "VtPermaSelector.h"
#include "VtXActnList.h"
#include "VtXButtons.h"
#include "VtXDbGrid.h"

#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace corvix;

namespace {

using MainWindowTest = mainroad::MainRoadSampleTest;
using MainWindowAloneTest = mainroad::MainRoadTest;
using mainroad::ClickGridRow;
using mainroad::GridColumn;
using mainroad::GridCurrent;

// The files below a folder, relative to it, sorted.
QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// Replaces a text in a file.
void ReplaceInFile(const QString& fileName, const QString& from, const QString& to)
{
    QString text = test::FileText(fileName);
    ASSERT_TRUE(text.contains(from)) << fileName.toStdString();
    text.replace(from, to);
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

TEST_F(MainWindowTest, ExcelExportHasOneRowPerClassInTheGridsOrder)
{
    Open(Folder());
    SelectSideBar(1);
    dm->SetModuleFilterEnabled(false);
    const QString target = folder.File(QStringLiteral("classes.xlsx"));
    QString startFolder;
    QStringList proposed;
    test::Override<TOpenDialog::TRunner> runner{TOpenDialog::Runner, TOpenDialog::SetRunner, [&](QFileDialog& d) {
                                                    startFolder = d.directory().absolutePath();
                                                    proposed = d.selectedFiles();
                                                    d.selectFile(target);
                                                    return true;
                                                }};
    // The class the user is on stays current.
    ASSERT_TRUE(dm->JumpToClass(QStringLiteral("TCustomer")));
    window->ActionList->UpdateActions();
    window->Action(QStringLiteral("acExportExcel"))->trigger();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dm->tbTables()->FieldByName(QStringLiteral("TabLgName"))->AsString(), QStringLiteral("TCustomer"));
    EXPECT_EQ(dm->tbFields()->Subject(), dm->CurrentTable());
    EXPECT_EQ(startFolder + u'/', Folder());
    ASSERT_EQ(proposed.size(), 1);
    EXPECT_EQ(QFileInfo(proposed[0]).fileName(), QStringLiteral("CorvixClasses.xlsx"));

    const QString program = QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for row in ws.iter_rows(values_only=True):
    print('|'.join('' if v is None else str(v) for v in row))
)");
    const QStringList rows = test::RunPython(program, {target}).split(u'\n');
    TVtPermaSelector* tables = dm->tbTables();
    ASSERT_EQ(rows.size(), tables->RecordCount() + 1) << rows.join(u'\n').toStdString();
    // The header names the exported fields (so that the sheet imports back), every column of
    // the grid but the memos among them; each row holds its class, in the grid's order.
    const QStringList header = rows[0].split(u'|');
    EXPECT_EQ(header, QStringList({"Id", "Description", "Description2", "TabPhName", "TabLgName", "ParentClassName",
                                   "Id_help", "ModuleName", "TabCache", "TabInMem", "UpdateTimeStamp"}));
    for (int column = 0; column < window->dgTables->Columns().Count(); ++column)
        if (TField* field = window->dgTables->Columns().Items(column)->Field(); field && !field->IsBlob()) {
            EXPECT_TRUE(header.contains(field->FieldName(), Qt::CaseInsensitive)) << field->FieldName().toStdString();
        }
    const int nameColumn = header.indexOf(QStringLiteral("TabLgName"));
    QStringList names;
    for (tables->First(); !tables->Eof(); tables->Next())
        names << tables->FieldByName(QStringLiteral("TabLgName"))->AsString();
    for (int row = 1; row < rows.size(); ++row)
        EXPECT_EQ(rows[row].split(u'|').value(nameColumn), names[row - 1]) << row;
    EXPECT_TRUE(names.contains(QStringLiteral("TProduct")));
}

// Three files: a new class, one whose class exists already, a broken one. The first is imported,
// the second passed over, and the message naming both comes before the error of the third.
TEST_F(MainWindowTest, ClassImportListsWhatWasImportedBeforeAnError)
{
    Open(Folder());
    SelectSideBar(1);
    dm->SetModuleFilterEnabled(false);
    const QString source = folder.Path() + QStringLiteral("/import/");
    test::DictObject imported =
        test::DictTable(QStringLiteral("TImported"), QStringLiteral("TVtPermaObject"), QStringLiteral("STOCK"), 990);
    test::AddDictField(imported, test::DictFieldShape(QStringLiteral("Code")).Length(8));
    test::WriteDictObject(source, imported);
    const QString newFile = source + test::DictObjectFileName(imported);
    const QString chosen = QFileInfo(newFile).absolutePath();
    QFile::copy(ClassFile(QStringLiteral("TCategory")), chosen + QStringLiteral("/TDictTable.TCategory.1.xml"));
    QFile file(chosen + QStringLiteral("/broken.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<TDictTable><Id>TBroken");
    file.close();
    const int classes = dm->tbTables()->RecordCount();
    const QByteArray categoryBefore = test::FileBytes(ClassFile(QStringLiteral("TCategory")));

    test::Override<TOpenDialog::TRunner> runner{
        TOpenDialog::Runner, TOpenDialog::SetRunner, [&](QFileDialog& d) {
            d.setDirectory(chosen);
            d.selectFile(
                QStringLiteral("\"TDictTable.TImported.1.xml\" \"TDictTable.TCategory.1.xml\" \"broken.xml\""));
            return true;
        }};
    // The module chosen in the pick list, then the message before the error.
    test::TAnswers answers;
    QString module;
    answers.Dialog([&](QDialog* dialog) {
        auto* list = qobject_cast<TfmElencoModelli*>(dialog);
        EXPECT_NE(list, nullptr);
        if (!list)
            return int(mrCancel);
        list->show();
        list->tbModels->Locate(QStringLiteral("ModName"), QStringLiteral("Stock"), {});
        module = list->tbModels->FieldByName(QStringLiteral("ModName"))->AsString();
        QTest::mouseClick(list->bbOK, Qt::LeftButton);
        list->hide();
        return int(list->ModalResult());
    });
    qsizetype errorsAtMessage = -1;
    answers.Dialog([&](QDialog* dialog) {
        errorsAtMessage = errors.size();
        if (auto* modal = qobject_cast<TModalDialog*>(dialog))
            modal->SetModalResult(mrOk);
        return int(mrOk);
    });
    window->ActionList->UpdateActions();
    window->Action(QStringLiteral("acImportClass"))->trigger();
    EXPECT_EQ(module, QStringLiteral("Stock"));
    ASSERT_EQ(answers.messages.size(), 1) << answers.messages.join(u'\n').toStdString();
    EXPECT_EQ(answers.messages[0], QStringLiteral("Classi importate con successo: \r\nTDictTable.TImported.1.xml\r\n"
                                                  "TDictTable.TCategory.1.xml non importato: la classe esiste già"));
    ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_EQ(errorsAtMessage, 0);
    // The new class is stored, listed in its module and shown; the existing one is untouched.
    EXPECT_TRUE(QFileInfo::exists(ClassFile(QStringLiteral("TImported"))));
    EXPECT_TRUE(test::FileText(Folder() + QStringLiteral("XMLModules/TDictModule.STOCK.1.xml"))
                    .contains(QStringLiteral("<Id>TImported</Id>")));
    EXPECT_EQ(test::FileBytes(ClassFile(QStringLiteral("TCategory"))), categoryBefore);
    EXPECT_TRUE(dm->JumpToClass(QStringLiteral("TImported")));
    EXPECT_EQ(dm->tbTables()->FieldByName(QStringLiteral("ModuleName"))->AsString(), QStringLiteral("STOCK"));
    EXPECT_EQ(dm->tbTables()->RecordCount(), classes + 1);
}

// Generation whole, then stopped by an error writing the last module's unit, then by Esc after
// the first module's: the units before are whole, none after is touched, the log is this run's,
// and the window is back as it was each time.
TEST_F(MainWindowTest, GenerationAfterAnErrorAndAfterEsc)
{
    // A reference to a class the dictionary lacks becomes a line of the log.
    ReplaceInFile(ClassFile(QStringLiteral("TProduct")), QStringLiteral("<FldLkClass>TSupplier</FldLkClass>"),
                  QStringLiteral("<FldLkClass>TNoSupplier</FldLkClass>"));
    Open(Folder());
    SelectSideBar(0);
    // The modules in the list's order.
    const QStringList modules = {"Sales", "Services", "Stock"};
    const QString source = Folder() + QStringLiteral("Units/");
    const auto unit = [&](int module) { return modules[module] + QStringLiteral(".pas"); };
    const auto consts = [&](int module) { return modules[module] + QStringLiteral("Consts.pas"); };
    dm->SetTableFilter(QStringLiteral("PRODUCT"));
    const int filtered = dm->tbTables()->RecordCount();
    QList<QStringList> logs;
    // Each run shows this run's log: the field it could not generate once it got that far,
    // nothing of the run before.
    const auto generate = [&](bool reachedTheField) {
        test::TAnswers answers;
        answers.Message(mrYes);
        if (reachedTheField)
            answers.Dialog([&](QDialog* dialog) {
                auto* log = qobject_cast<TfmLogResult*>(dialog);
                EXPECT_NE(log, nullptr);
                if (log)
                    logs.push_back(log->LogResult);
                return int(mrOk);
            });
        dm->AddLogError(QStringLiteral("the last run's line"));
        window->ActionList->UpdateActions();
        window->Action(QStringLiteral("POGenerate"))->trigger();
        EXPECT_FALSE(dm->Computing);
        EXPECT_TRUE(window->sb->isVisible());
        EXPECT_EQ(dm->TableFilter(), QStringLiteral("PRODUCT"));
        EXPECT_EQ(dm->tbTables()->RecordCount(), filtered);
        EXPECT_FALSE(progress.isVisible());
        const QString log = logs.value(0).join(u'\n');
        EXPECT_EQ(log.contains(QStringLiteral("TProduct")), reachedTheField) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("the last run's line")));
        window->ActionList->UpdateActions();
        EXPECT_EQ(window->Action(QStringLiteral("ViewLog"))->isEnabled(), reachedTheField);
        logs.clear();
        // What was written is whole: the units of a module all, or none of them.
        const QStringList files = FilesBelow(source);
        for (const QString& file : files)
            EXPECT_TRUE(test::FileText(source + file).trimmed().endsWith(QStringLiteral("end."))) << file.toStdString();
        QDir(source).removeRecursively();
        QDir().mkpath(source);
        return files;
    };
    const QStringList all = generate(true);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    for (int module = 0; module < 3; ++module)
        EXPECT_TRUE(all.contains(unit(module)) && all.contains(consts(module))) << module;

    // The last module's unit cannot be written, a folder standing in its place: the two before
    // are written, none of the last module's files.
    ASSERT_TRUE(QDir().mkpath(source + unit(2)));
    const QStringList beforeError = generate(true);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(beforeError.contains(unit(1)) && beforeError.contains(consts(1)));
    EXPECT_FALSE(beforeError.contains(consts(2)));
    for (const QString& file : beforeError)
        EXPECT_TRUE(all.contains(file)) << file.toStdString();
    EXPECT_LT(beforeError.size(), all.size());

    // Esc once the first module's unit is written: nothing of the second and third. The steps
    // of three small modules come within one frame, so the window lets events run at each.
    errors.clear();
    progress.SetEventInterval(0);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QFileInfo::exists(source + unit(0)) && progress.isVisible()) {
            watch.stop();
            QTest::keyClick(&progress, Qt::Key_Escape);
        }
    });
    watch.start(0);
    const QStringList beforeEsc = generate(false);
    EXPECT_EQ(errors, QStringList({"Operazione interrotta dall'utente"}));
    EXPECT_TRUE(beforeEsc.contains(unit(0)) && beforeEsc.contains(consts(0)));
    for (int module = 1; module < 3; ++module)
        EXPECT_FALSE(beforeEsc.contains(unit(module)) || beforeEsc.contains(consts(module))) << module;
}

TEST_F(MainWindowTest, RiparaDropsTheMembersThatAreGoneAndStoresOnlyThen)
{
    const QString services = Folder() + QStringLiteral("XMLModules/TDictModule.SERVICES.1.xml");
    ReplaceInFile(services, QStringLiteral("  </DictClassList>"),
                  QStringLiteral("    <TDictObjectIdentifier>\n      <Id>TGone</Id>\n"
                                 "      <Description>TDictTable</Description>\n    </TDictObjectIdentifier>\n"
                                 "  </DictClassList>"));
    Open(Folder());
    SelectSideBar(0);
    TDataSet* modules = dm->tbModels();
    const QString stock = Folder() + QStringLiteral("XMLModules/TDictModule.STOCK.1.xml");
    const QByteArray stockBefore = test::FileBytes(stock);
    for (const char* name : {"Stock", "Services"}) {
        modules->First();
        while (!modules->Eof() && modules->FieldByName(QStringLiteral("ModName"))->AsString() != QLatin1String(name))
            modules->Next();
        ASSERT_FALSE(modules->Eof()) << name;
        window->ActionList->UpdateActions();
        ASSERT_TRUE(window->btRipara->isEnabled());
        QTest::mouseClick(window->btRipara, Qt::LeftButton);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(test::FileBytes(stock), stockBefore);
    const QString repaired = test::FileText(services);
    EXPECT_FALSE(repaired.contains(QStringLiteral("TGone")));
    EXPECT_TRUE(repaired.contains(QStringLiteral("<Id>TServiceProduct</Id>")));
    EXPECT_EQ(dm->CurrentModule()->DictClassListCount(), 1);
}

// A typed blank is dropped in every name editor; the stored names turn to upper case as the
// settings file asks.
TEST_F(MainWindowTest, NameEditorsDropBlanksAndFollowTheStorageCase)
{
    for (const bool upper : {true, false}) {
        SCOPED_TRACE(upper);
        if (!upper) {
            window.reset();
            dm.reset();
            WexgGlobal::DictionaryDir().clear();
            ReplaceInFile(Folder() + QStringLiteral("Corvix.ini"), QStringLiteral("STORAGEUPPERCASE=1"),
                          QStringLiteral("STORAGEUPPERCASE=0"));
        }
        Open(Folder());
        SelectSideBar(1);
        ASSERT_TRUE(dm->JumpToClass(QStringLiteral("TCategory")));
        const std::pair<const char*, const char*> cases[] = {{"TABPHNAME", upper ? "ABC" : "abc"},
                                                             {"TABLGNAME", "abc"}};
        for (const auto& [field, expected] : cases) {
            Type(window->tsTables, field, QStringLiteral("ab c"));
            EXPECT_EQ(static_cast<QLineEdit*>(window->Editor(window->tsTables, QString::fromLatin1(field)))->text(),
                      QString::fromLatin1(expected))
                << field;
        }
        dm->tbTables()->Cancel();
    }
    // Every name editor drops the blank.
    for (QWidget* editor : window->NameEditors()) {
        auto* edit = qobject_cast<QLineEdit*>(editor);
        ASSERT_NE(edit, nullptr) << editor->objectName().toStdString();
        const QString before = edit->text();
        edit->setCursorPosition(0);
        QTest::keyClick(edit, Qt::Key_Space);
        EXPECT_EQ(edit->text(), before) << editor->objectName().toStdString();
    }
    for (TDataSet* dataSet : {static_cast<TDataSet*>(dm->tbTables()), static_cast<TDataSet*>(dm->tbModels())})
        if (dataSet->State() != dsBrowse)
            dataSet->Cancel();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MainWindowAloneTest, FontForEveryWindowAndTheAboutBox)
{
    WexgGlobal::SetAppVersion({3, 1, 4, 15, QStringLiteral("3.1.4")});
    TfmWexmoorEnt window;
    QWidget other;
    window.show();
    other.show();
    QFont chosen = window.font();
    chosen.setPointSize(chosen.pointSize() + 3);
    chosen.setItalic(true);
    test::WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFontDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->currentFont().pointSize(), window.font().pointSize());
        dialog->setCurrentFont(chosen);
        dialog->accept();
    });
    window.Action(QStringLiteral("CambiaFont"))->trigger();
    EXPECT_EQ(window.font().pointSize(), chosen.pointSize());
    EXPECT_TRUE(window.font().italic());
    EXPECT_EQ(other.font().pointSize(), chosen.pointSize());
    // Cancel changes nothing.
    test::WhenModal([&](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    window.Action(QStringLiteral("CambiaFont"))->trigger();
    EXPECT_TRUE(window.font().italic());

    // "Informazioni ...": the program's about box with its version, then the caption again.
    QAction* about = window.findChild<QAction*>(QStringLiteral("mnInformazioni"));
    ASSERT_NE(about, nullptr);
    QString version;
    test::WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<TfmAboutCorvix*>(modal);
        ASSERT_NE(box, nullptr);
        version = box->lbVersion->text();
        test::SaveScreenshot(box, QStringLiteral("fmWexmoorEnt_about"));
        WexgGlobal::ProgramSettings().Name = QStringLiteral("Dopo");
        box->close();
    });
    about->trigger();
    EXPECT_TRUE(version.contains(QStringLiteral("3.1")) && version.contains(QStringLiteral("4.15")))
        << version.toStdString();
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("[Dopo] "))) << window.windowTitle().toStdString();
}

// The side bar's captions show whole under their pictures, in Italian and in English, at the
// window's font and at a bigger one chosen through "Cambia font".
TEST_F(MainWindowAloneTest, TheSideBarShowsItsCaptionsWhole)
{
    for (const TAppLanguage language : {mlItalian, mlEnglish}) {
        SetCurrentLanguage(language);
        TfmWexmoorEnt window;
        window.show();
        QListWidget* bar = window.IconView;
        const auto expectWhole = [&](const QString& picture) {
            SCOPED_TRACE(picture.toStdString());
            QCoreApplication::processEvents();
            const QFontMetrics metrics(bar->font());
            // The room the item view leaves the text on each side of it.
            const int margin = bar->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, bar) + 1;
            for (int row = 0; row < bar->count(); ++row) {
                QListWidgetItem* item = bar->item(row);
                const QRect room = bar->visualItemRect(item);
                EXPECT_LE(metrics.horizontalAdvance(item->text()) + 2 * margin, room.width())
                    << item->text().toStdString();
                EXPECT_GE(room.height(), bar->iconSize().height() + metrics.height()) << item->text().toStdString();
                EXPECT_TRUE(bar->viewport()->rect().contains(room)) << item->text().toStdString();
            }
            test::SaveScreenshot(bar, picture);
        };
        const QString name = language == mlEnglish ? QStringLiteral("IconView_english") : QStringLiteral("IconView");
        EXPECT_EQ(bar->item(1)->text(), WexgGlobal::DictObjectKindCaption(1));
        expectWhole(name);
        QFont bigger = window.font();
        bigger.setPointSize(bigger.pointSize() + 5);
        test::WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFontDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->setCurrentFont(bigger);
            dialog->accept();
        });
        window.Action(QStringLiteral("CambiaFont"))->trigger();
        ASSERT_EQ(bar->font().pointSize(), bigger.pointSize());
        expectWhole(name + QStringLiteral("_bigger"));
    }
}

// A generated dictionary of a thousand classes opens in the window, its grid painted.
TEST_F(MainWindowTest, AThousandClassFolderOpens)
{
    test::DictionaryShape shape;
    shape.Fields = 8;
    shape.Views = shape.Procedures = 10;
    shape.Scripts = 8;
    const QString root = folder.Path() + QStringLiteral("/big/");
    QDir().mkpath(root);
    const test::GeneratedDictionary generated = test::GenerateDictionary(root, shape);
    Open(root);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" - ") + root));
    SelectSideBar(1);
    dm->SetModuleFilterEnabled(false);
    EXPECT_EQ(dm->tbTables()->RecordCount(), generated.TableIds.size());
    dm->tbTables()->Last();
    window->pcMain->setCurrentWidget(window->tsFields);
    EXPECT_EQ(dm->tbFields()->RecordCount(), dm->CurrentTable()->DictFieldCount());
    window->pcMain->setCurrentWidget(window->tsTables);
    test::SaveScreenshot(window.get(), QStringLiteral("MainWindow_thousandClasses"));
}

// A class moved up twice and down once under the module filter takes its new place in the list at
// once and stays current; the commands are offered where the list shown has a class that way, and
// the folder opened again shows the order stored.
TEST_F(MainWindowTest, AMovedClassTakesItsStoredPlaceInTheListShown)
{
    // The filter starts off, and a class of Services lies between two of Sales in help order.
    ReplaceInFile(Folder() + QStringLiteral("Corvix.ini"), QStringLiteral("[QUIMBREL]"),
                  QStringLiteral("[QUIMBREL]\r\nFILTEREDBYMODULE=0"));
    const auto salesFile = [this](const char* name) {
        return Folder() + QStringLiteral("Sales/XMLClasses/TDictTable.") + QLatin1String(name) +
               QStringLiteral(".1.xml");
    };
    ReplaceInFile(salesFile("TSalesOrder"), QStringLiteral("<Id_help>11<"), QStringLiteral("<Id_help>13<"));
    ReplaceInFile(ClassFile(QStringLiteral("TServiceProduct")), QStringLiteral("<Id_help>13<"),
                  QStringLiteral("<Id_help>11<"));
    const auto clickAction = [this](QToolBar* bar, const char* name) {
        window->ActionList->UpdateActions();
        QWidget* button = bar->widgetForAction(window->Action(QString::fromLatin1(name)));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    };
    // The Sales classes as the grid lists them under the module filter, switched on by its button.
    const auto openSalesClasses = [&] {
        Open(Folder());
        ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        SelectSideBar(0);
        ClickGridRow(window->dgModels, "ModName", QStringLiteral("Sales"));
        SelectSideBar(1);
        ASSERT_FALSE(dm->ModuleFilterEnabled());
        clickAction(window->toNavigazione, "acFiltraOggetti");
        ASSERT_TRUE(dm->ModuleFilterEnabled());
    };
    // Move up and Move down as offered now: (up, down).
    const auto offered = [this] {
        window->ActionList->UpdateActions();
        return std::pair(window->Action(QStringLiteral("RecordUp"))->isEnabled(),
                         window->Action(QStringLiteral("RecordDown"))->isEnabled());
    };
    using Offer = std::pair<bool, bool>;
    ASSERT_NO_FATAL_FAILURE(openSalesClasses());
    TVtXDbGrid* grid = window->dgTables;
    EXPECT_EQ(GridColumn(grid, "Id"), QStringList({"TPaymentTerm", "TCustomer", "TOrderRow", "TSalesOrder"}));
    test::SaveScreenshot(window.get(), QStringLiteral("MainWindow_moves_filtered"));

    // Offered row by row: the first, a middle and the last row of the list shown.
    const std::pair<const char*, Offer> rows[] = {
        {"TSalesOrder", {true, false}}, {"TCustomer", {true, true}}, {"TPaymentTerm", {false, true}}};
    for (const auto& [name, offer] : rows) {
        ClickGridRow(grid, "Id", QString::fromLatin1(name));
        EXPECT_EQ(offered(), offer) << name;
    }
    // The fields of a class follow the same rule: TPaymentTerm's, all shown.
    window->pcMain->setCurrentWidget(window->tsFields);
    const QStringList fields = GridColumn(window->dgFields, "FldLgName");
    ASSERT_GE(fields.size(), 3);
    ASSERT_EQ(fields.size(), dm->tbFields()->RecordCount());
    const std::pair<QString, Offer> fieldRows[] = {
        {fields.first(), {false, true}}, {fields[1], {true, true}}, {fields.last(), {true, false}}};
    for (const auto& [name, offer] : fieldRows) {
        ClickGridRow(window->dgFields, "FldLgName", name);
        EXPECT_EQ(offered(), offer) << name.toStdString();
    }
    window->pcMain->setCurrentWidget(window->tsTables);

    // TOrderRow up over TCustomer (past the Services class between them), up to the top, down again.
    ClickGridRow(grid, "Id", QStringLiteral("TOrderRow"));
    struct Step {
        const char* action;
        QStringList order;
        Offer offer;
    };
    const Step steps[] = {
        {"RecordUp", {"TPaymentTerm", "TOrderRow", "TCustomer", "TSalesOrder"}, {true, true}},
        {"RecordUp", {"TOrderRow", "TPaymentTerm", "TCustomer", "TSalesOrder"}, {false, true}},
        {"RecordDown", {"TPaymentTerm", "TOrderRow", "TCustomer", "TSalesOrder"}, {true, true}},
    };
    int step = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(step);
        clickAction(window->toDati, s.action);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(GridColumn(grid, "Id"), s.order);
        EXPECT_EQ(GridCurrent(grid, "Id"), QStringLiteral("TOrderRow"));
        EXPECT_EQ(dm->CurrentTable()->GetTabLgName(), QStringLiteral("TOrderRow"));
        EXPECT_EQ(offered(), s.offer);
        test::SaveScreenshot(window.get(), QStringLiteral("MainWindow_moves_step%1").arg(++step));
    }

    // A list that shows no class offers neither: the table filter on TOrderRow, then Services.
    clickAction(window->toFile, "acFilterTable");
    EXPECT_EQ(GridColumn(grid, "Id"), QStringList({"TOrderRow"}));
    EXPECT_EQ(offered(), Offer(false, false));
    clickAction(window->toNavigazione, "actnModuloSucc");
    EXPECT_EQ(GridColumn(grid, "Id"), QStringList());
    EXPECT_TRUE(dm->tbTables()->IsEmpty());
    EXPECT_EQ(offered(), Offer(false, false));
    test::SaveScreenshot(window.get(), QStringLiteral("MainWindow_moves_empty"));

    // The files hold the help numbers the list showed; the folder opened again shows that order.
    const std::pair<const char*, int> numbers[] = {
        {"TPaymentTerm", 9}, {"TOrderRow", 10}, {"TCustomer", 12}, {"TSalesOrder", 13}};
    static const QRegularExpression helpNumber(QStringLiteral("<Id_help>(\\d+)</Id_help>"));
    for (const auto& [name, number] : numbers)
        EXPECT_EQ(helpNumber.match(test::FileText(salesFile(name))).captured(1).toInt(), number) << name;
    window.reset();
    dm.reset();
    WexgGlobal::DictionaryDir().clear();
    ASSERT_NO_FATAL_FAILURE(openSalesClasses());
    EXPECT_EQ(GridColumn(window->dgTables, "Id"),
              QStringList({"TPaymentTerm", "TOrderRow", "TCustomer", "TSalesOrder"}));
    test::SaveScreenshot(window.get(), QStringLiteral("MainWindow_moves_reopened"));
}

}  // namespace
