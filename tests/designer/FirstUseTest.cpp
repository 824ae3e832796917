// A user's first use of the main window over the sample: every page reached with the mouse, every
// grid cell read as what it means, one error per refused value with Cancel and Esc leaving the
// edit as it was, a cancel that cancels what followed the value too, idle windows that cost
// nothing, and the close of a window with an edit in progress.

#include "ActionList.h"
#include "DBCtrls.h"
#include "DCorvix.h"
#include "DialogAnswers.h"
#include "FDBStructureEnt.h"
#include "FDbManager.h"
#include "FWexmoorEnt.h"
#include "MainRoadFixture.h"
#include "VtPermaExposer.h"
#include "VtPermaSelector.h"
#include "VtXActnList.h"
#include "VtXDbGrid.h"
#include "db/Fields.h"

#include <QDialog>
#include <QEventLoop>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <gtest/gtest.h>

using namespace corvix;
using corvix::mainroad::MainRoadSampleTest;

namespace {

class FirstUseTest : public MainRoadSampleTest {
protected:
    // The sample on the classes item, at the class.
    void OpenAtClass(const QString& className)
    {
        Open(Folder());
        SelectSideBar(1);
        ASSERT_TRUE(dm->JumpToClass(className));
        // The window has the focus, so that keys move it between the editors.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void ClickTab(QWidget* page)
    {
        QTabBar* tabs = window->pcMain->tabBar();
        const QRect rect = tabs->tabRect(window->pcMain->indexOf(page));
        ASSERT_TRUE(tabs->rect().contains(rect)) << page->objectName().toStdString();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, rect.center());
        ASSERT_EQ(window->pcMain->currentWidget(), page) << page->objectName().toStdString();
    }
    // The field page at a field of the current class.
    void AtField(const QString& name)
    {
        ClickTab(window->tsFields);
        TDataSet* fields = dm->tbFields();
        for (fields->First(); !fields->Eof() && Value(fields, "FldLgName") != name;)
            fields->Next();
        ASSERT_FALSE(fields->Eof()) << name.toStdString();
    }
    QString Value(TDataSet* dataSet, const char* field) const
    {
        return dataSet->FieldByName(QString::fromLatin1(field))->AsString();
    }
    // Errors shown through a modal window, as the real dialog is: it takes the focus from the
    // editor while it is up.
    test::Override<TAppErrorHandling> modalErrors{
        [] { return SetAppErrorHandling({}); }, SetAppErrorHandling,
        TAppErrorHandling{[this](const TAppErrorDialog& dialog) {
                              errors << dialog.Text;
                              {
                                  QDialog box(window.get());
                                  box.setModal(true);
                                  QTimer::singleShot(20, &box, &QDialog::accept);
                                  box.exec();
                              }
                              // The main window is active again, as the window manager leaves it.
                              window->activateWindow();
                              EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
                              return int(mrOk);
                          },
                          {}}};
};

// ---- every page with the mouse ---------------------------------------------------------------------

TEST_F(FirstUseTest, EveryPageIsReachedWithTheMouseAlone)
{
    Open(Folder());
    const QList<QList<QWidget*>> pagesOfItem = {{window->tsModels},
                                                {window->tsTables, window->tsFields, window->tsIndex, window->tsLayouts,
                                                 window->tsRelations, window->tsTriggers},
                                                {window->tsStoredProc},
                                                {window->tsViews},
                                                {window->tsScripts}};
    for (int item = 0; item < int(pagesOfItem.size()); ++item) {
        SelectSideBar(item);
        ASSERT_TRUE(window->pcMain->tabBar()->isVisible());
        QList<QWidget*> shown;
        for (int index = 0; index < window->pcMain->count(); ++index)
            if (window->pcMain->isTabVisible(index))
                shown << window->pcMain->widget(index);
        EXPECT_EQ(shown, pagesOfItem[item]) << "item " << item;
        for (QWidget* page : pagesOfItem[item]) {
            ClickTab(page);
            test::SaveScreenshot(window.get(), QStringLiteral("FirstUse_") + page->objectName());
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// ---- every grid cell reads as what it means ---------------------------------------------------------

// The cells of a grid's records that do not show their meaning: a reference not as the description
// of what it refers to, a coded value not as its radio group's caption, a code with thousands
// separators, a column of the record's own object.
QStringList UnreadableCells(TfmWexmoorEnt& window, TVtXDbGrid* grid, TDataSet* dataSet)
{
    QStringList wrong;
    QHash<QString, QStringList> captions;
    for (TDBRadioGroup* group : grid->parentWidget()->parentWidget()->findChildren<TDBRadioGroup*>())
        captions.insert(group->DataField().toLower(), group->Items());
    static const QRegularExpression number(QStringLiteral("^-?[0-9.,]+$"));
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        for (int index = 0; index < grid->Columns().Count(); ++index) {
            const TColumn* column = grid->Columns()[index];
            TField* field = column->Field();
            if (!column->Visible() || !field)
                continue;
            const QString name = field->FieldName();
            const QString text = field->DisplayText();
            const QString where = grid->objectName() + QLatin1Char(' ') + name + QStringLiteral(": ") + text;
            if (name == QLatin1String("Self"))
                wrong << where;
            if (TField* description = dataSet->FindField(name + QStringLiteral(".Description"))) {
                if (text != description->DisplayText() || number.match(text).hasMatch())
                    wrong << where;
            }
            if (captions.contains(name.toLower()) && !text.isEmpty() && !captions[name.toLower()].contains(text))
                wrong << where;
            const bool code = name.compare(QLatin1String("Id_Help"), Qt::CaseInsensitive) == 0 ||
                              name == QLatin1String("FldNumFld") || name.endsWith(QLatin1String("Id"));
            if (code && field->DataType() == ftInteger && text != QString::number(field->AsInteger()))
                wrong << where;
        }
    }
    Q_UNUSED(window);
    return wrong;
}

TEST_F(FirstUseTest, EveryGridCellReadsAsWhatItMeans)
{
    OpenAtClass(QStringLiteral("TProduct"));
    // A field's kind and type as a user reads them.
    AtField(QStringLiteral("Code"));
    EXPECT_EQ(dm->tbFields()->FieldByName(QStringLiteral("FldKind"))->DisplayText(),
              QStringLiteral("Campo read/write"));
    EXPECT_FALSE(dm->tbFields()->FieldByName(QStringLiteral("FldType"))->DisplayText().isEmpty());
    test::SaveScreenshot(window.get(), QStringLiteral("FirstUse_fieldsGrid"));
    dm->SetModuleFilterEnabled(false);

    QStringList wrong;
    TDataSet* tables = dm->tbTables();
    const QList<std::pair<TVtXDbGrid*, TDataSet*>> details = {{window->dgFields, dm->tbFields()},
                                                              {window->dgIndex, dm->tbIndex()},
                                                              {window->dgLayouts, dm->tbLayouts()},
                                                              {window->dgRelations, dm->tbRelations()},
                                                              {window->dgTriggers, dm->tbTriggers()}};
    int detailRecords = 0;
    for (tables->First(); !tables->Eof(); tables->Next()) {
        for (const auto& [grid, dataSet] : details) {
            detailRecords += dataSet->RecordCount();
            wrong << UnreadableCells(*window, grid, dataSet);
        }
    }
    EXPECT_GT(detailRecords, 0);
    wrong << UnreadableCells(*window, window->dgTables, tables);
    SelectSideBar(0);
    wrong << UnreadableCells(*window, window->dgModels, dm->tbModels());
    SelectSideBar(2);
    wrong << UnreadableCells(*window, window->dgStoredProc, dm->tbStoredProc());
    SelectSideBar(3);
    wrong << UnreadableCells(*window, window->dgViews, dm->tbViews());
    SelectSideBar(4);
    wrong << UnreadableCells(*window, window->dgScripts, dm->tbScripts());
    EXPECT_TRUE(wrong.isEmpty()) << wrong.mid(0, 20).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// ---- one error per mistake; Esc shows the stored value, Cancel leaves the edit ------------------------

struct RefusedValue {
    const char* page;
    const char* field;
    const char* text;
};

TEST_F(FirstUseTest, ARefusedValueShowsOneErrorEscShowsTheStoredValueAndCancelLeavesTheEdit)
{
    OpenAtClass(QStringLiteral("TProduct"));
    const QString file = ClassFile(QStringLiteral("TProduct"));
    const QString stored = test::FileText(file);
    const RefusedValue cases[] = {
        {"tsFields", "FLDLGNAME", "Category"},  // the name of another field of the class
        {"tsFields", "FLDLEN", "-5"},
        {"tsTables", "TABLGNAME", "TCategory"},  // the name of another class
    };
    for (const RefusedValue& refused : cases) {
        for (const bool escape : {false, true}) {
            SCOPED_TRACE(std::string(refused.field) + (escape ? " Esc" : " Cancel"));
            errors.clear();
            QWidget* page = window->findChild<QWidget*>(QString::fromLatin1(refused.page));
            TDataSet* dataSet = page == window->tsTables ? static_cast<TDataSet*>(dm->tbTables()) : dm->tbFields();
            if (page == window->tsFields)
                AtField(QStringLiteral("Code"));
            else
                ClickTab(page);
            QWidget* editor = window->Editor(page, QString::fromLatin1(refused.field));
            const QString old = Value(dataSet, refused.field);
            Type(page, refused.field, QString::fromLatin1(refused.text));
            QTest::keyClick(editor, Qt::Key_Tab);
            EXPECT_EQ(errors.size(), 1) << errors.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(editor->hasFocus());
            EXPECT_TRUE(dataSet->State() == dsEdit);

            if (escape) {
                // Esc shows the stored value again in its own editor only; the record's edit stays
                // until Cancel.
                QTest::keyClick(editor, Qt::Key_Escape);
                EXPECT_EQ(editor->property("text").toString(), old);
                EXPECT_TRUE(dataSet->State() == dsEdit);
            }
            QTest::mouseClick(window->btAnnulla, Qt::LeftButton);
            EXPECT_EQ(errors.size(), 1) << errors.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(dataSet->State(), dsBrowse);
            EXPECT_EQ(Value(dataSet, refused.field), old);
            EXPECT_EQ(editor->property("text").toString(), old);
            EXPECT_EQ(test::FileText(file), stored);
        }
    }
}

// ---- a cancel cancels what followed the value ---------------------------------------------------------

TEST_F(FirstUseTest, ACancelledDescriptionTakesBackTheCaptionsThatFollowedIt)
{
    OpenAtClass(QStringLiteral("TProduct"));
    AtField(QStringLiteral("Code"));
    TDataSet* fields = dm->tbFields();
    const QString caption = Value(fields, "FldEditCap");
    const QString title = Value(fields, "FldColTit");
    Type(window->tsFields, "DESCRIPTION", QStringLiteral("Codice articolo"));
    QTest::keyClick(window->Editor(window->tsFields, QStringLiteral("DESCRIPTION")), Qt::Key_Tab);
    ASSERT_EQ(Value(fields, "FldEditCap"), QStringLiteral("Codice articolo"));
    ASSERT_EQ(Value(fields, "FldColTit"), QStringLiteral("Codice articolo"));
    QTest::mouseClick(window->btAnnulla, Qt::LeftButton);
    EXPECT_EQ(Value(fields, "Description"), QStringLiteral("Code"));
    EXPECT_EQ(Value(fields, "FldEditCap"), caption);
    EXPECT_EQ(Value(fields, "FldColTit"), title);

    // The next edit of the field, confirmed, writes its own change only.
    Type(window->tsFields, "FLDLEN", QStringLiteral("27"));
    QTest::mouseClick(window->btConferma, Qt::LeftButton);
    EXPECT_EQ(fields->State(), dsBrowse);
    const QString stored = test::FileText(ClassFile(QStringLiteral("TProduct")));
    EXPECT_TRUE(stored.contains(QStringLiteral("<FldLen>27</FldLen>")));
    EXPECT_FALSE(stored.contains(QStringLiteral("Codice articolo")));
    // A caption typed in its own right is still written.
    Type(window->tsFields, "FLDEDITCAP", QStringLiteral("Codice"));
    QTest::mouseClick(window->btConferma, Qt::LeftButton);
    EXPECT_TRUE(test::FileText(ClassFile(QStringLiteral("TProduct"))).contains(QStringLiteral("Codice")));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// ---- idle windows ------------------------------------------------------------------------------------

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

TEST_F(FirstUseTest, TheStructureWindowAndTheConsoleCostNothingWhileIdle)
{
    Open(Folder());
    TfmDBStructureEnt structure;
    window->ActionList->UpdateActions();
    window->Action(QStringLiteral("DBStruct"))->trigger();
    ASSERT_TRUE(structure.isVisible());
    TfmDbManager console;
    console.show();
    // Settled: the first paints and layouts done.
    for (int pass = 0; pass < 5; ++pass) {
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const double before = ProcessCpuSeconds();
    constexpr int idleMs = 5000;
    QEventLoop loop;
    QTimer::singleShot(idleMs, &loop, &QEventLoop::quit);
    loop.exec();
    const double used = ProcessCpuSeconds() - before;
    EXPECT_LT(used, 0.05 * idleMs / 1000.0) << used << " s of CPU time";
}

// ---- closing with an edit in progress, the window's size ------------------------------------------------

TEST_F(FirstUseTest, ClosingWithAnEditInProgressAsksFirst)
{
    OpenAtClass(QStringLiteral("TProduct"));
    const QString stored = test::FileText(ClassFile(QStringLiteral("TProduct")));
    Type(window->tsTables, "DESCRIPTION", QStringLiteral("Articoli"));
    ASSERT_EQ(dm->tbTables()->State(), dsEdit);
    {
        test::TAnswers answers;
        answers.Message(mrCancel);
        EXPECT_FALSE(window->close());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(dm->tbTables()->State(), dsEdit);
    }
    {
        test::TAnswers answers;
        answers.Message(mrNo);
        EXPECT_TRUE(window->close());
    }
    EXPECT_EQ(test::FileText(ClassFile(QStringLiteral("TProduct"))), stored);

    // Yes confirms the edit before the window goes.
    window.reset();
    dm.reset();
    OpenAtClass(QStringLiteral("TProduct"));
    Type(window->tsTables, "DESCRIPTION", QStringLiteral("Articoli"));
    test::TAnswers answers;
    answers.Message(mrYes);
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(test::FileText(ClassFile(QStringLiteral("TProduct")))
                    .contains(QStringLiteral("<Description>Articoli</Description>")));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(FirstUseTest, TheRestoredWindowCanBeMadeSmallAndItsCaptionNamesTheProgramOnce)
{
    OpenAtClass(QStringLiteral("TProduct"));
    ClickTab(window->tsFields);
    window->showNormal();
    window->resize(640, 480);
    QCoreApplication::processEvents();
    EXPECT_LE(window->width(), 640);
    EXPECT_LE(window->height(), 480);
    test::SaveScreenshot(window.get(), QStringLiteral("FirstUse_small"));
    // The platform adds the application's display name to a caption that does not end with it:
    // the program's title is no display name.
    const QString title = TApplication::Instance()->Title();
    EXPECT_NE(QGuiApplication::applicationDisplayName(), title);
    EXPECT_EQ(window->windowTitle().count(title), 1);
}

}  // namespace
