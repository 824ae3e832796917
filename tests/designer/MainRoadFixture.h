#pragma once

// The main window's test fixtures: the window alone, and the window over a copy of the sample
// dictionary with the main data module, its progress and log windows.

#include "Application.h"
#include "DCorvix.h"
#include "DesignerStartup.h"
#include "DesignerTestUtils.h"
#include "FLogResult.h"
#include "FLogin.h"
#include "FProgressForm.h"
#include "FSplash.h"
#include "FWexmoorEnt.h"
#include "VtMultiLanguage.h"
#include "VtPermaExposer.h"
#include "VtPermaSelector.h"
#include "VtXDbGrid.h"
#include "WexgGlobal.h"

#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace corvix::mainroad {

class MainRoadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        InitializeLibraryUnits();
        InitializeDesignerUnits();
    }
    void SetUp() override { SetCurrentLanguage(mlItalian); }
    void TearDown() override
    {
        WexgGlobal::ProgramSettings() = {};
        WexgGlobal::DictionaryDir().clear();
    }
    // The language the window's tests set is put back after each.
    test::Override<TAppLanguage> language{GetCurrentLanguage, SetCurrentLanguage};
    test::Override<WexgGlobal::TAppVersion> version{WexgGlobal::AppVersion, WexgGlobal::SetAppVersion};
    test::Override<QString> title{[] { return RecordedApplicationTitle(); },
                                  [](const QString& value) { RecordedApplicationTitle() = value; }};
    // The handler the start-up sets: every error that ends a handler reaches the error dialog.
    test::Override<TExceptionEvent> handler{
        [] { return TApplication::Instance()->OnException; },
        [](TExceptionEvent event) { TApplication::Instance()->OnException = event; }, AppException};
};

// The sample dictionary, copied, with the main data module and the main window over it; the
// texts of the errors that reach the error dialog are kept.
class MainRoadSampleTest : public MainRoadTest {
protected:
    void SetUp() override
    {
        MainRoadTest::SetUp();
        test::CopyFolder(QStringLiteral("../../samples"), Folder());
    }
    void TearDown() override
    {
        window.reset();
        dm.reset();
        MainRoadTest::TearDown();
    }
    // The window on a folder (empty: none given), shown; the first idle update opens it.
    void Open(const QString& argument)
    {
        MakeWindow(argument);
        RunToFirstIdle();
    }
    // The main data module and the window on a folder, shown, as the program makes them.
    void MakeWindow(const QString& argument)
    {
        dm = std::make_unique<TdmCorvix>();
        window = std::make_unique<TfmWexmoorEnt>(argument);
        window->ProgressWindow = &progress;
        window->LogWindow = &logResult;
        window->show();
    }
    // The application's own loop, as the program runs it, until its first idle update (which opens
    // the folder) is over. Not a local loop: a window shown outside the application's loop, as the
    // splash is, runs the pending events at once, and so paints what the program leaves unpainted.
    void RunToFirstIdle()
    {
        const QMetaObject::Connection afterFirstIdle = QObject::connect(
            QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, window.get(), [this] {
                if (window->FirstTime && QThread::currentThread()->loopLevel() == 1)
                    QCoreApplication::exit(0);
            });
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        giveUp.start(60000);
        QCoreApplication::exec();
        QObject::disconnect(afterFirstIdle);
        ASSERT_TRUE(window->FirstTime);
    }
    QString Folder() const { return folder.Path() + QStringLiteral("/dict/"); }
    // Opens the sample on the field page and checks every control there shows its text at the
    // window's first size; the window is saved as the picture.
    void CheckFieldPage(const QString& picture);
    QString ClassFile(const QString& className) const
    {
        return Folder() + QStringLiteral("XMLClasses/TDictTable.") + className + QStringLiteral(".1.xml");
    }
    void SelectSideBar(int item)
    {
        const QRect rect = window->IconView->visualItemRect(window->IconView->item(item));
        QTest::mouseClick(window->IconView->viewport(), Qt::LeftButton, {}, rect.center());
        ASSERT_EQ(window->SideBarIndex(), item);
    }
    // The dataset a page of the window shows.
    TDataSet* PageDataSet(QWidget* page) const
    {
        const std::pair<QWidget*, TDataSet*> pages[] = {
            {window->tsModels, dm->tbModels()},     {window->tsTables, dm->tbTables()},
            {window->tsFields, dm->tbFields()},     {window->tsIndex, dm->tbIndex()},
            {window->tsLayouts, dm->tbLayouts()},   {window->tsRelations, dm->tbRelations()},
            {window->tsTriggers, dm->tbTriggers()}, {window->tsStoredProc, dm->tbStoredProc()},
            {window->tsViews, dm->tbViews()},       {window->tsScripts, dm->tbScripts()}};
        for (const auto& [shown, dataSet] : pages)
            if (shown == page)
                return dataSet;
        return nullptr;
    }
    // Types into a page's editor of a field, replacing its text.
    void Type(QWidget* page, const char* field, const QString& text)
    {
        QWidget* editor = window->Editor(page, QString::fromLatin1(field));
        ASSERT_NE(editor, nullptr) << field;
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
    }

    test::TempFolder folder;
    TfmProgressForm progress;
    TfmLogResult logResult;
    std::unique_ptr<TdmCorvix> dm;
    std::unique_ptr<TfmWexmoorEnt> window;
    QStringList errors;
    test::Override<TAppErrorHandling> errorDialog{[] { return SetAppErrorHandling({}); }, SetAppErrorHandling,
                                                  TAppErrorHandling{[this](const TAppErrorDialog& dialog) {
                                                                        errors << dialog.Text;
                                                                        return int(mrOk);
                                                                    },
                                                                    {}}};
};

// Every file below a folder, by its path relative to it, with its bytes.
inline QMap<QString, QByteArray> FolderFiles(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(folder).relativeFilePath(path), file.readAll());
    }
    return files;
}

// Opens the drop-down with the mouse and clicks the item of that text in its popup.
inline void PickFromPopup(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(view->isVisible());
    const QPoint at = view->visualRect(view->model()->index(index, 0)).center();
    // The popup lets a release through only a moment after it opened.
    QTest::mouseMove(view->viewport(), at);
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(view->isVisible());
}

// The login dialog answered as a user does: the alias's user, no password (embedded Firebird
// checks none), "OK" clicked.
inline int AcceptLogin(QDialog* dialog)
{
    auto* login = qobject_cast<TfmLoginDB*>(dialog);
    EXPECT_NE(login, nullptr);
    if (!login)
        return int(mrCancel);
    login->show();
    QTest::mouseClick(login->bbOK, Qt::LeftButton);
    login->hide();
    return int(login->ModalResult());
}

// The texts a grid shows in a field's column, row by row from the top.
inline QStringList GridColumn(TVtXDbGrid* grid, const char* field)
{
    const int col = grid->ColumnIndexByFieldName(QString::fromLatin1(field)) + grid->IndicatorOffset();
    QMap<int, QString> rows;
    for (const TGridPaintItem& item : grid->PaintPlan())
        if (item.Kind == TGridPaintItem::pkText && item.Col == col && item.Row >= grid->TitleOffset())
            rows[item.Row] = item.Text;
    return rows.values();
}

// The text of the grid's current row in a field's column.
inline QString GridCurrent(TVtXDbGrid* grid, const char* field)
{
    return GridColumn(grid, field).value(grid->Row() - grid->TitleOffset());
}

// Clicks the grid's row that shows the text in a field's column.
inline void ClickGridRow(TVtXDbGrid* grid, const char* field, const QString& text)
{
    const int row = int(GridColumn(grid, field).indexOf(text));
    ASSERT_GE(row, 0) << text.toStdString();
    const int col = grid->ColumnIndexByFieldName(QString::fromLatin1(field)) + grid->IndicatorOffset();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(col, row + grid->TitleOffset()).center());
    ASSERT_EQ(GridCurrent(grid, field), text);
}

}  // namespace corvix::mainroad
