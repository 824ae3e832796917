#include "ActionList.h"
#include "Application.h"
#include "CodeEditor.h"
#include "CorvixHelpGen.h"
#include "DCorvix.h"
#include "DPermaHelpFunzioniEnt.h"
#include "DQxDbManager.h"
#include "DesignerStartup.h"
#include "DesignerTestUtils.h"
#include "DialogAnswers.h"
#include "DictionaryGenerator.h"
#include "DictionaryObjects.h"
#include "FDBStructureEnt.h"
#include "FDbManager.h"
#include "FLogResult.h"
#include "FLogin.h"
#include "FProgressForm.h"
#include "FRichEditor.h"
#include "FSplash.h"
#include "FVtXSelectOption.h"
#include "FWexmoorEnt.h"
#include "FileDialogs.h"
#include "Files.h"
#include "HelpTestUtils.h"
#include "MDictionary.h"
#include "MainRoadFixture.h"
#include "PermaXMLBroker.h"
#include "PermaXMLFiles.h"
#include "PrintDialogAnswer.h"
#include "Registry.h"
#include "RunOnX11.h"
#include "TestDatabase.h"
#include "UnitMakerFixtures.h"
#include "VtDB.h"
#include "VtDBXpress.h"
#include "VtHelpProject.h"
#include "VtMultiLanguage.h"
#include "VtPathMacros.h"
#include "VtPermaExplorer.h"
#include "VtPermaExposer.h"
#include "VtPermaSelector.h"
#include "VtXActnList.h"
#include "VtXBoundLabel.h"
#include "VtXButtons.h"
#include "VtXControls.h"
#include "VtXDbGrid.h"
#include "WexgGlobal.h"
#include "WexgGlobalWidgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolBar>
#include <QWindow>

#include <gtest/gtest.h>

using namespace corvix;
using corvix::mainroad::AcceptLogin;
using corvix::mainroad::MainRoadSampleTest;
using corvix::mainroad::MainRoadTest;

namespace {

// The rows the control bar's tool bars take.
int ToolBarRows(const TfmWexmoorEnt& window)
{
    QSet<int> tops;
    for (QToolBar* bar : {window.toFile, window.toDati, window.toJump, window.toNavigazione})
        tops.insert(bar->y());
    return int(tops.size());
}

QStringList ActionTexts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (QAction* action : actions)
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

TEST_F(MainRoadTest, TheWindowHasItsComponentsActionsAndMenus)
{
    TfmWexmoorEnt window;
    for (const char* name :
         {"IconView",     "cBar",        "toFile",        "toDati",          "toJump",         "toNavigazione",
          "paTitle",      "lbTitle",     "dtTabella",     "pcMain",          "tsModels",       "tsTables",
          "tsFields",     "tsIndex",     "tsLayouts",     "tsRelations",     "tsTriggers",     "tsStoredProc",
          "tsViews",      "tsScripts",   "dgModels",      "dgTables",        "dgFields",       "btAnnulla",
          "btConferma",   "sb",          "pmActions",     "ieDictClassList", "lbDefIndice",    "lbRellgtFlds",
          "lbRellktFlds", "ImageAction", "ImageAction24", "ImageSideBar",    "ImageSideBar24", "ImagePages"})
        EXPECT_NE(window.findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(window.ActionList->ActionCount(), 43);
    for (int index = 0; index < window.ActionList->ActionCount(); ++index) {
        TContainedAction* action = window.ActionList->Actions(index);
        EXPECT_FALSE(action->objectName().isEmpty());
        EXPECT_FALSE(action->text().isEmpty()) << action->objectName().toStdString();
        EXPECT_EQ(action->toolTip(), action->text());
    }
    // The side bar's five kinds, the pages' Italian captions, the tabs hidden.
    ASSERT_EQ(window.IconView->count(), 5);
    EXPECT_EQ(window.IconView->viewMode(), QListView::IconMode);
    for (int kind = 0; kind < 5; ++kind)
        EXPECT_EQ(window.IconView->item(kind)->text(), WexgGlobal::DictObjectKindCaption(kind));
    QStringList captions;
    for (QWidget* page : window.Pages())
        captions << window.pcMain->tabText(window.pcMain->indexOf(page));
    EXPECT_EQ(captions, QStringList({"Moduli/Units", "Classi/Tabelle", "Attributi/Campi", "Indici SQL aggiuntivi",
                                     "Layouts mappe/elenchi", "Relazioni SQL aggiuntive", "Triggers SQL",
                                     "Procedure SQL", "Viste SQL", "Scripts SQL"}));
    EXPECT_FALSE(window.pcMain->tabBar()->isHidden());
    // The five menus, each taking Alt and its first free letter, and the about item.
    QStringList menus;
    for (QAction* menu : window.menuBar()->actions())
        menus << menu->text();
    EXPECT_EQ(menus, QStringList({"&File", "&Operazioni", "&Dati", "&Record", "&Aiuto"}));
    const QList<QAction*> top = window.menuBar()->actions();
    EXPECT_EQ(ActionTexts(top[0]->menu()->actions()), QStringList({"Cartella dati...", "Esci"}));
    EXPECT_EQ(ActionTexts(top[3]->menu()->actions()),
              QStringList({"Sposta in modulo...", "Duplica Classe/Tabella", "Sposta giù", "Sposta sù"}));
    EXPECT_EQ(ActionTexts(top[4]->menu()->actions()),
              QStringList({"Guida di Corvix e Qexora...", "Informazioni ...", "Cambia stile", "Cambia lingua"}));
    // Every action shows a picture of its own.
    EXPECT_EQ(window.ImageAction->Count(), 43);
    EXPECT_FALSE(window.ImageAction->Image(42).isNull());
    EXPECT_FALSE(window.ImageSideBar->Image(4).isNull());
    EXPECT_FALSE(window.ImagePages->Image(9).isNull());
    window.show();
    test::SaveScreenshot(&window, QStringLiteral("fmWexmoorEnt_empty"));
}

TEST_F(MainRoadTest, EnglishComesFromTheShippedRepository)
{
    WexgGlobal::InitTranslationRepository(mlEnglish);
    {
        TfmWexmoorEnt window;
        EXPECT_EQ(window.Action(QStringLiteral("CambiaDirectory"))->text(), QStringLiteral("Data folder..."));
        EXPECT_EQ(window.Action(QStringLiteral("POGenerate"))->toolTip(),
                  QStringLiteral("Generate PermaObject classes"));
        // What the status bar says while a button is pointed at is English too.
        QAction* insert = window.Action(QStringLiteral("VtDataSetInsert"));
        EXPECT_EQ(insert->statusTip(), QStringLiteral("New"));
        QWidget* insertButton = window.toDati->widgetForAction(insert);
        ASSERT_NE(insertButton, nullptr);
        EXPECT_EQ(insertButton->statusTip(), QStringLiteral("New"));
        EXPECT_EQ(window.pcMain->tabText(window.pcMain->indexOf(window.tsTables)), QStringLiteral("Classes/Tables"));
        EXPECT_EQ(window.menuBar()->actions()[1]->text(), QStringLiteral("&Operations"));
        EXPECT_EQ(window.btConferma->text(), QStringLiteral("Confirm"));
        auto* layoutObject = qobject_cast<TRadioGroup*>(window.Editor(window.tsLayouts, QStringLiteral("LAYOBJECT")));
        ASSERT_NE(layoutObject, nullptr);
        const auto buttons = layoutObject->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(buttons.size(), 2);
        EXPECT_EQ(buttons[1]->text(), QStringLiteral("List"));
        // The grid's cells of the layout object read the group's items.
        EXPECT_EQ(layoutObject->Items(), QStringList({"Form", "List"}));
        window.show();
        test::SaveScreenshot(&window, QStringLiteral("fmWexmoorEnt_english"));
    }
    FinalizeMultiLanguage();
    InitializeMultiLanguage();
}

// The keys: each runs the first enabled action of that key in list order, so F8 is the module
// filter's while it is enabled and the first record's otherwise.
TEST_F(MainRoadTest, TheKeysRunTheFirstEnabledActionInListOrder)
{
    TfmWexmoorEnt window;
    struct Case {
        const char* key;
        const char* first;
        const char* second;
    };
    const Case cases[] = {{"F7", "VtDataSetSearch", nullptr},
                          {"F4", "VtDataSetInsert", nullptr},
                          {"F5", "VtDataSetEdit", nullptr},
                          {"F6", "VtDataSetDelete", nullptr},
                          {"F8", "acFiltraOggetti", "VtDataSetFirst"},
                          {"F9", "VtDataSetPrior", nullptr},
                          {"F10", "VtDataSetNext", nullptr},
                          {"F11", "VtDataSetLast", nullptr},
                          {"Ctrl+Down", "RecordDown", nullptr},
                          {"Ctrl+Up", "RecordUp", nullptr}};
    for (const Case& c : cases) {
        const QKeySequence key(QString::fromLatin1(c.key));
        TContainedAction* first = window.Action(QString::fromLatin1(c.first));
        EXPECT_EQ(first->ShortCut(), key) << c.key;
        first->setEnabled(true);
        EXPECT_EQ(window.ActionList->ActionForShortCut(key), first) << c.key;
        if (c.second) {
            TContainedAction* second = window.Action(QString::fromLatin1(c.second));
            second->setEnabled(true);
            first->setEnabled(false);
            EXPECT_EQ(window.ActionList->ActionForShortCut(key), second) << c.key;
        }
    }
}

TEST_F(MainRoadTest, ErrorCategoriesAndTheDialogsButtons)
{
    struct Case {
        const char* className;
        bool unexpected;
        const char* title;
    };
    const Case cases[] = {
        {"EPermaAccessError", false, "Errore nei dati"},
        {"EDatabaseError", false, "Errore nei dati"},
        {"EdatabaseError", false, "Errore"},
        {"EFilerError", false, "Errore nell'input/output dei files"},
        {"EOpenOfficeError", false, "Errore nell'interfacciamento con OpenOffice"},
        {"ELibreOfficeError", false, "Errore nell'interfacciamento con LibreOffice"},
        {"EUnexpectedProgramError", true, "Errore non previsto nel programma"},
        {"EConvertError", false, "Errore"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetErrorCategoryTitle(QString::fromLatin1(c.className), c.unexpected), QString::fromUtf8(c.title))
            << c.className;

    const TAppErrorDialog plain = AppErrorDialog(EDatabaseError(QStringLiteral("bad")));
    EXPECT_EQ(plain.Title, QStringLiteral("Errore nei dati"));
    EXPECT_EQ(plain.Text, QStringLiteral("bad"));
    EXPECT_FALSE(plain.Help);
    EXPECT_FALSE(plain.Abort);
    EConvertError withHelp(QStringLiteral("x"));
    withHelp.SetHelpContext(12);
    EXPECT_TRUE(AppErrorDialog(withHelp).Help);
    const TAppErrorDialog foreign = AppErrorDialog(*AsException(std::runtime_error("boom")));
    EXPECT_EQ(foreign.Title, QStringLiteral("Errore non previsto nel programma"));
    EXPECT_TRUE(foreign.Abort);
    EXPECT_FALSE(foreign.Help);
    EXPECT_TRUE(foreign.Text.startsWith(QStringLiteral("Si è verificato un errore inatteso nel programma.")));
    EXPECT_TRUE(foreign.Text.contains(QStringLiteral("boom")));
    const TAppErrorDialog violation = AppErrorDialog(EAccessViolation(QStringLiteral("at 0")));
    EXPECT_TRUE(violation.Abort);

    // Through the application: a handler's error, and one a library control reports itself,
    // reach the one error dialog; Abort ends the run.
    TfmWexmoorEnt window;
    QList<TAppErrorDialog> shown;
    bool terminated = false;
    test::Override<TAppErrorHandling> handling{[] { return SetAppErrorHandling({}); }, SetAppErrorHandling,
                                               TAppErrorHandling{[&](const TAppErrorDialog& dialog) {
                                                                     shown << dialog;
                                                                     return dialog.Abort ? mrAbort : mrOk;
                                                                 },
                                                                 [&] { terminated = true; }}};
    window.show();
    RunGuarded([] { throw EDatabaseError(QStringLiteral("no")); });
    ApplicationHandleException(EFilerError(QStringLiteral("file")));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].Title, QStringLiteral("Errore nei dati"));
    EXPECT_EQ(shown[1].Title, QStringLiteral("Errore nell'input/output dei files"));
    EXPECT_TRUE(window.isVisible());
    RunGuarded([] { throw std::runtime_error("crash"); });
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(terminated);
    // Silent aborts never reach it.
    RunGuarded([] { throw EAbort(); });
    EXPECT_EQ(shown.size(), 3);
}

TEST_F(MainRoadTest, CaptionAndTitleLabel)
{
    WexgGlobal::SetAppVersion({2, 5, 1, 0, QStringLiteral("2.5.1")});
    // The window records the title it starts with.
    TApplication::Instance()->SetTitle(QString::fromLatin1(DesignerTitle));
    TfmWexmoorEnt window;
    EXPECT_EQ(RecordedApplicationTitle(), QString::fromLatin1(DesignerTitle));
    struct Case {
        TAppLanguage language;
        const char* name;
        const char* folder;
        int item;
        const char* caption;
        const char* label;
    };
    const Case cases[] = {
        {mlItalian, "", "", 1, "Corvix - Delphi 10.4 Sydney Multilingua 2.5.1", ""},
        {mlItalian, "Ordini", "/d/", 1, "[Ordini] Corvix - Delphi 10.4 Sydney Multilingua 2.5.1 - /d/", " Ordini: "},
        {mlEnglish, "Orders", "/d/", 0, "[Orders] Corvix - Delphi 10.4 Sydney Multilanguage 2.5.1 - /d/", " Orders: "},
    };
    for (const Case& c : cases) {
        SetCurrentLanguage(c.language);
        window.FillSideBar();
        WexgGlobal::ProgramSettings().Name = QString::fromLatin1(c.name);
        WexgGlobal::DictionaryDir() = QString::fromLatin1(c.folder);
        window.SelectSideBarItem(c.item);
        window.UpdateCaption();
        window.UpdateTitleLabel();
        EXPECT_EQ(window.windowTitle(), QString::fromLatin1(c.caption));
        EXPECT_EQ(TApplication::Instance()->Title(), window.windowTitle().section(QStringLiteral(" 2.5.1"), 0, 0));
        const QString label = QString::fromLatin1(c.label);
        EXPECT_EQ(window.lbTitle->text(), label.isEmpty() ? label : label + WexgGlobal::DictObjectKindCaption(c.item));
    }
    TApplication::Instance()->SetTitle(QString::fromLatin1(DesignerTitle));
}

TEST_F(MainRoadTest, LanguageStyleFontAndIcons)
{
    TfmWexmoorEnt window;
    window.show();
    WriteLanguageSetting(QString::fromLatin1(WexgGlobal::CompanyKey), QCoreApplication::applicationFilePath(),
                         mlItalian);
    QStringList offered;
    int preselected = -1;
    QString warning;
    test::WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfmSelectOption*>(modal);
        ASSERT_NE(dialog, nullptr);
        offered = dialog->gb->Items();
        preselected = dialog->gb->ItemIndex();
        dialog->gb->SetItemIndex(1);
        test::WhenModal([&](QWidget* message) {
            warning = message->windowTitle();
            message->close();
        });
        dialog->bbOK->click();
    });
    QStringList restarted;
    window.Restarter = [&](const QString& program, const QString& argument) { restarted << program << argument; };
    window.Action(QStringLiteral("actnTrxForm"))->trigger();
    EXPECT_EQ(offered, QStringList({"Italiano", "Inglese"}));
    EXPECT_EQ(preselected, 0);
    EXPECT_FALSE(warning.isEmpty());
    EXPECT_EQ(ReadLanguageSetting(QString::fromLatin1(WexgGlobal::CompanyKey), QCoreApplication::applicationFilePath()),
              mlEnglish);
    ASSERT_EQ(restarted.size(), 2);
    EXPECT_EQ(restarted[0], QCoreApplication::applicationFilePath());
    EXPECT_FALSE(window.isVisible());

    // The styles offered are Qt's; the chosen one is stored and applied.
    window.show();
    const QStringList styles = QStyleFactory::keys();
    test::WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfmSelectOption*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->gb->Items(), styles);
        dialog->gb->SetItemIndex(0);
        dialog->bbOK->click();
    });
    window.Action(QStringLiteral("acStyleSelection"))->trigger();
    EXPECT_EQ(ReadAppStyleName(QString::fromLatin1(WexgGlobal::CompanyKey),
                               QFileInfo(QCoreApplication::applicationFilePath()).fileName()),
              styles[0]);

    // Big and small pictures, each enabled while the other is shown.
    window.ActionList->UpdateActions();
    EXPECT_TRUE(window.Action(QStringLiteral("SetBigIcons"))->isEnabled());
    EXPECT_FALSE(window.Action(QStringLiteral("SetSmallIcons"))->isEnabled());
    window.Action(QStringLiteral("SetBigIcons"))->trigger();
    EXPECT_EQ(window.toDati->iconSize(), QSize(24, 24));
    EXPECT_EQ(window.cBar->height(), ToolBarRows(window) * 36);
    window.ActionList->UpdateActions();
    EXPECT_FALSE(window.Action(QStringLiteral("SetBigIcons"))->isEnabled());
    test::SaveScreenshot(&window, QStringLiteral("fmWexmoorEnt_bigIcons"));
    window.Action(QStringLiteral("SetSmallIcons"))->trigger();
    EXPECT_EQ(window.toDati->iconSize(), QSize(16, 16));
    EXPECT_EQ(window.cBar->height(), ToolBarRows(window) * 31);
    WriteLanguageSetting(QString::fromLatin1(WexgGlobal::CompanyKey), QCoreApplication::applicationFilePath(),
                         mlEnglish);
}

// ---- over the sample dictionary ----------------------------------------------------------------------

TEST_F(MainRoadSampleTest, TheFirstIdleOpensTheFolderAndEditsReachTheFiles)
{
    Open(Folder());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(WexgGlobal::DictionaryDir(), Folder());
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" - ") + Folder()));
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("[Order and stock] ")));
    ASSERT_TRUE(dm->tbModels()->Active());
    EXPECT_EQ(window->ieDictClassList->RootObject(), dm->CurrentModule()->DictClassList());
    test::SaveScreenshot(window.get(), QStringLiteral("MainRoad_tsModels"));

    // A class's description, typed and confirmed.
    SelectSideBar(1);
    ASSERT_TRUE(dm->JumpToClass(QStringLiteral("TProduct")));
    EXPECT_EQ(window->pcMain->currentWidget(), window->tsTables);
    Type(window->tsTables, "DESCRIPTION", QStringLiteral("Articoli di magazzino"));
    EXPECT_EQ(dm->tbTables()->State(), dsEdit);
    EXPECT_FALSE(window->dgTables->isEnabled());
    QTest::mouseClick(window->btConferma, Qt::LeftButton);
    EXPECT_EQ(dm->tbTables()->State(), dsBrowse);
    EXPECT_TRUE(window->dgTables->isEnabled());
    EXPECT_TRUE(test::FileText(ClassFile(QStringLiteral("TProduct")))
                    .contains(QStringLiteral("<Description>Articoli di magazzino</Description>")));

    // A field's length.
    window->pcMain->setCurrentWidget(window->tsFields);
    TDataSet* fields = dm->tbFields();
    for (fields->First(); !fields->Eof() && fields->FieldByName(QStringLiteral("FldLgName"))->AsString() != "Code";)
        fields->Next();
    EXPECT_EQ(dm->tbFields()->FieldByName(QStringLiteral("FldLgName"))->AsString(), QStringLiteral("Code"));
    EXPECT_TRUE(window->Editor(window->tsFields, QStringLiteral("FLDLEN"))->isEnabled());
    Type(window->tsFields, "FLDLEN", QStringLiteral("27"));
    EXPECT_EQ(dm->tbFields()->State(), dsEdit);
    QTest::mouseClick(window->btConferma, Qt::LeftButton);
    EXPECT_EQ(dm->tbFields()->State(), dsBrowse);
    EXPECT_TRUE(test::FileText(ClassFile(QStringLiteral("TProduct"))).contains(QStringLiteral("<FldLen>27</FldLen>")));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();

    // Every page, and the pop-up menu.
    for (QWidget* page : window->Pages()) {
        window->pcMain->setTabVisible(window->pcMain->indexOf(page), true);
        window->pcMain->setCurrentWidget(page);
        test::SaveScreenshot(window.get(), QStringLiteral("MainRoad_") + page->objectName());
    }
    // Every list's columns hold their titles, and the sort arrow beside them.
    for (TVtXDbGrid* grid : window->findChildren<TVtXDbGrid*>()) {
        for (int i = 0; i < grid->Columns().Count(); ++i) {
            const TColumn* column = grid->Columns()[i];
            const int title = grid->fontMetrics().horizontalAdvance(column->Title()->Caption()) + 4;
            if (column->Visible()) {
                EXPECT_GE(column->Width(), title + (grid->ShowSortOrder() ? 16 : 0))
                    << grid->objectName().toStdString() << " " << column->Title()->Caption().toStdString();
            }
        }
    }
    window->FillActionsMenu();
    EXPECT_FALSE(window->pmActions->actions().isEmpty());
}

// The share of the widget's pixels that the screen shows as the widget draws itself, leaving out
// what lies under the area named.
double ShareOnScreen(const QImage& screen, QWidget* widget, const QRect& covered = {})
{
    const QImage drawn = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    int seen = 0, same = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QPoint at = origin + QPoint(x, y);
            if (!screen.rect().contains(at) || covered.contains(at))
                continue;
            ++seen;
            same += screen.pixel(at) == drawn.pixel(x, y);
        }
    }
    return seen ? double(same) / seen : 0;
}

// While a folder that takes seconds to read opens, the user sees that it is loading: when the
// reading begins, the main window and the splash with its loading text are on the screen,
// painted; the splash is gone when the grid holds the classes. Only a window system shows what
// reached the screen (offscreen, a window is exposed as soon as it is shown), so the test runs
// itself again on X11.
TEST_F(MainRoadSampleTest, ALargeFolderOpensBehindAPaintedWindowAndSplash)
{
    if (!test::OnX11()) {
        const std::optional<QString> failure = test::RunCurrentTestOnX11();
        if (!failure)
            GTEST_SKIP() << "no X display and no Xvfb";
        EXPECT_EQ(*failure, QString());
        return;
    }
    const QString large = folder.Path() + QStringLiteral("/large/");
    ASSERT_TRUE(QDir().mkpath(large));
    test::GenerateDictionary(large, test::DictionaryShape());

    // The screen as the first of the folder's files is read, the splash then, and how much of it
    // and of the main window the screen shows.
    QImage screen;
    QString splashText;
    double windowShown = 0, splashShown = 0;
    bool reading = false;
    MakeWindow(large);
    dm->faDictXML()->OnCustomLoadXMLFile = [&](TPermaObject*, const QString&, const QString&) {
        if (std::exchange(reading, true))
            return false;
        TSplashForm* splash = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TSplashForm*>(top); form && form->isVisible())
                splash = form;
        if (!splash)
            return false;
        screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        test::SaveScreenshot(screen, QStringLiteral("MainRoad_largeFolderReading"));
        splashText = splash->paCaricamento->text();
        splashShown = ShareOnScreen(screen, splash);
        windowShown = ShareOnScreen(screen, window.get(), QRect(splash->mapToGlobal(QPoint(0, 0)), splash->size()));
        return false;
    };
    RunToFirstIdle();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(dm->tbTables()->Active());
    EXPECT_FALSE(dm->tbTables()->IsEmpty());
    EXPECT_TRUE(window->isMaximized());
    ASSERT_FALSE(screen.isNull()) << "the reading began with no splash";
    EXPECT_GT(windowShown, 0.9) << "the main window was on the screen, painted, as the reading began";
    EXPECT_GT(splashShown, 0.9) << "the splash was on the screen, painted, as the reading began";
    EXPECT_EQ(splashText, QStringLiteral("Caricamento in corso... attendere."));
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TSplashForm*>(top) && top->isVisible());
}

// The field page at the window's first size (maximized on the test screen, 800 pixels wide): the
// look-up combos show their longest item, every caption, editor and check box gets the width it
// asks for, nothing overlaps, and the tool bars show every button (a row below when they do not fit).
TEST_F(MainRoadSampleTest, TheFieldPageShowsEveryTextAtTheFirstSize)
{
    CheckFieldPage(QStringLiteral("MainRoad_tsFields_firstSize"));
}

// A refused value and a missing one: the error names the field as the window's caption does, and
// says all of it in the window's language.
TEST_F(MainRoadSampleTest, FieldErrorsNameTheCaptionInTheWindowsLanguage)
{
    const struct {
        TAppLanguage language;
        const char* caption;
        const char* duplicate;
        const char* required;
    } cases[] = {
        {mlItalian, "Nome proprietà",
         "Errore di scrittura del valore 'Code' nel campo Nome proprietà: Il nome Code è già utilizzato da un altro "
         "campo della medesima tabella.",
         "Il campo \"Nome proprietà\" è obbligatorio!"},
        {mlEnglish, "Property name",
         "Error writing the value 'Code' into the field Property name: Duplicate field name Code in the same table.",
         "Field \"Property name\" is required!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        SetCurrentLanguage(c.language);
        WexgGlobal::InitTranslationRepository(c.language);
        Open(Folder());
        SelectSideBar(1);
        ASSERT_TRUE(dm->JumpToClass(QStringLiteral("TProduct")));
        window->pcMain->setCurrentWidget(window->tsFields);
        TDataSet* fields = dm->tbFields();
        TField* name = fields->FieldByName(QStringLiteral("FldLgName"));
        EXPECT_EQ(name->DisplayLabel(), QString::fromUtf8(c.caption));
        const auto failure = [](const std::function<void()>& step) {
            try {
                step();
            } catch (const Exception& e) {
                return e.Message();
            }
            return QString();
        };
        // Another field named as "Code".
        fields->First();
        if (name->AsString() == QLatin1String("Code"))
            fields->Next();
        fields->Edit();
        EXPECT_EQ(failure([&] { name->SetAsString(QStringLiteral("Code")); }), QString::fromUtf8(c.duplicate));
        fields->Cancel();
        // A new field left without its names.
        fields->Append();
        const QStringList lines = failure([&] { fields->Post(); }).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        fields->Cancel();
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.required))) << lines.join(u'\n').toStdString();
        for (const QString& line : lines)
            EXPECT_FALSE(line.contains(QStringLiteral("FldLgName")) || line.contains(QStringLiteral("FldPhName")))
                << line.toStdString();
        window.reset();
        dm.reset();
    }
    FinalizeMultiLanguage();
    InitializeMultiLanguage();
}

TEST_F(MainRoadSampleTest, TheFieldPageShowsEveryEnglishTextAtTheFirstSize)
{
    SetCurrentLanguage(mlEnglish);
    WexgGlobal::InitTranslationRepository(mlEnglish);
    CheckFieldPage(QStringLiteral("MainRoad_tsFields_english"));
    window.reset();
    FinalizeMultiLanguage();
    InitializeMultiLanguage();
}

}  // namespace

void corvix::mainroad::MainRoadSampleTest::CheckFieldPage(const QString& picture)
{
    Open(Folder());
    SelectSideBar(1);
    ASSERT_TRUE(dm->JumpToClass(QStringLiteral("TProduct")));
    window->pcMain->setCurrentWidget(window->tsFields);
    QCoreApplication::processEvents();
    test::SaveScreenshot(window.get(), picture);
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_LE(window->width(), screen.width());
    EXPECT_LE(window->minimumSizeHint().width(), window->width());
    EXPECT_LE(window->tsFields->minimumSizeHint().width(), window->tsFields->width());
    EXPECT_LE(window->tsFields->minimumSizeHint().height(), window->tsFields->height());

    for (const char* field : {"FLDTYPE", "FLDKIND"}) {
        auto* combo = qobject_cast<QComboBox*>(window->Editor(window->tsFields, QString::fromLatin1(field)));
        ASSERT_NE(combo, nullptr) << field;
        ASSERT_GT(combo->count(), 1) << field;
        int longest = 0;
        for (int i = 0; i < combo->count(); ++i)
            longest = qMax(longest, combo->fontMetrics().horizontalAdvance(combo->itemText(i)));
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.frame = combo->hasFrame();
        option.editable = combo->isEditable();
        const QRect text =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        EXPECT_GE(text.width(), longest) << field;
    }

    // Each container's visible children: at least their preferred width, none over another. Empty
    // labels paint nothing and are left out.
    QWidget* detail = window->tsFields->findChild<QWidget*>(QStringLiteral("tsFieldsDetail"));
    ASSERT_NE(detail, nullptr);
    for (QWidget* holder : {detail, detail->findChild<QWidget*>(QStringLiteral("paSecondLanguage"))}) {
        ASSERT_NE(holder, nullptr);
        QList<QWidget*> shown;
        for (QWidget* child : holder->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            auto* label = qobject_cast<QLabel*>(child);
            if (child->isVisible() && !(label && label->text().isEmpty() && label->pixmap().isNull()))
                shown << child;
        }
        for (QWidget* child : shown) {
            const QString name = child->objectName() + QLatin1Char(' ') +
                                 (qobject_cast<QLabel*>(child) ? qobject_cast<QLabel*>(child)->text() : QString());
            EXPECT_GE(child->width(), child->sizeHint().width()) << name.toStdString();
            for (QWidget* other : shown)
                EXPECT_TRUE(other == child || !child->geometry().intersects(other->geometry()))
                    << name.toStdString() << " / " << other->objectName().toStdString();
        }
    }

    // The editors show their captions as labels of the page: no editor makes a bound label of its own.
    for (const TVtXBoundLabel* label : window->findChildren<TVtXBoundLabel*>())
        ADD_FAILURE() << "a bound label of " << label->Owner()->objectName().toStdString();

    // The tool bars: whole, within the bar, one beside the other, and the big pictures' wider bars on
    // two rows.
    const QList<QToolBar*> bars = {window->toFile, window->toDati, window->toJump, window->toNavigazione};
    const auto checkBars = [&](int rowSize) {
        for (QToolBar* bar : bars) {
            EXPECT_GE(bar->width(), bar->sizeHint().width()) << bar->objectName().toStdString();
            EXPECT_TRUE(window->cBar->rect().contains(bar->geometry())) << bar->objectName().toStdString();
            for (QToolBar* other : bars)
                EXPECT_TRUE(other == bar || !bar->geometry().intersects(other->geometry()));
        }
        EXPECT_EQ(window->cBar->height(), ToolBarRows(*window) * rowSize);
    };
    checkBars(31);
    window->Action(QStringLiteral("SetBigIcons"))->trigger();
    QCoreApplication::processEvents();
    checkBars(36);
    EXPECT_GE(ToolBarRows(*window), 2);
    test::SaveScreenshot(window.get(), picture + QStringLiteral("_bigIcons"));
}

namespace {

// The handlers the window sets on the data module capture it: each is cleared when the window goes
// first, and the data module's datasets close after it without reaching the freed window.
TEST_F(MainRoadSampleTest, TheWindowsHandlersGoWithTheWindow)
{
    Open(Folder());
    const QList<TDataSource*> sources = {dm->dsTables(),   dm->dsFields(),     dm->dsIndex(), dm->dsRelations(),
                                         dm->dsTriggers(), dm->dsStoredProc(), dm->dsViews(), dm->dsScripts(),
                                         dm->dsModels(),   dm->dsLayouts()};
    const QList<TDataSet*> dataSets = {dm->tbTables(),   dm->tbFields(),     dm->tbIndex(), dm->tbRelations(),
                                       dm->tbTriggers(), dm->tbStoredProc(), dm->tbViews(), dm->tbScripts(),
                                       dm->tbModels(),   dm->tbLayouts()};
    // The handlers set, one flag each.
    const auto handlers = [&] {
        QList<bool> set;
        for (TDataSource* source : sources)
            set << bool(source->OnStateChange);
        for (TDataSet* dataSet : dataSets)
            set << bool(dataSet->BeforeDelete);
        set << bool(dm->NotifyDataSetScroll) << bool(dm->NotifyDataSetPost) << bool(dm->NotifyDataSetDelete)
            << bool(dm->NotifyLeavingRecord) << bool(dm->NotifyBeginningEdit);
        return set;
    };
    EXPECT_FALSE(handlers().contains(false));
    window.reset();
    EXPECT_FALSE(handlers().contains(true));
    for (TDataSet* dataSet : dataSets)
        dataSet->Close();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MainRoadSampleTest, UnitsAreGeneratedFromTheWindow)
{
    Open(Folder());
    SelectSideBar(0);
    window->ActionList->UpdateActions();
    QAction* generate = window->Action(QStringLiteral("POGenerate"));
    ASSERT_TRUE(generate->isEnabled());
    // Begun on the last module: the run ends on the first, and the module's tree shows that one's
    // objects, not those of the module the run visited last.
    dm->tbModels()->Last();
    ASSERT_EQ(window->ieDictClassList->RootObject(), dm->CurrentModule()->DictClassList());
    test::TAnswers answers;
    // The run ends in its log, which says what was written.
    QStringList shown;
    // The status bar is hidden while the units are written, and the controls above it stay.
    const QPoint confirm = window->btConferma->mapTo(window.get(), QPoint());
    const auto keepLog = [&](QDialog* dialog) {
        EXPECT_EQ(window->sb->isVisible(), !dm->Computing);
        QCoreApplication::processEvents();
        EXPECT_EQ(window->btConferma->mapTo(window.get(), QPoint()), confirm);
        auto* log = qobject_cast<TfmLogResult*>(dialog);
        EXPECT_NE(log, nullptr);
        if (log) {
            log->show();
            shown = log->meVerifyResult->toPlainText().split(u'\n');
            test::SaveScreenshot(log, QStringLiteral("MainRoad_GenerationLog"));
            log->hide();
        }
        return int(mrOk);
    };
    answers.Message(mrYes).Dialog(keepLog);
    generate->trigger();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(dm->Computing);
    EXPECT_TRUE(window->sb->isVisible());
    EXPECT_EQ(window->btConferma->mapTo(window.get(), QPoint()), confirm);
    EXPECT_TRUE(dm->tbModels()->Bof());
    EXPECT_EQ(window->ieDictClassList->RootObject(), dm->CurrentModule()->DictClassList());
    test::SaveScreenshot(window.get(), QStringLiteral("MainRoad_AfterGeneration"));
    EXPECT_EQ(answers.messages.value(0), QStringLiteral("Confermi operazione: Generazione sorgenti di PermaObjects?"));
    // One unit per module, in the folder of the dictionary the modules name, which the run made.
    const QString source = Folder() + QStringLiteral("Units/");
    for (const char* unit : {"Stock", "Sales", "Services"}) {
        const QString file = source + QLatin1String(unit) + QStringLiteral(".pas");
        EXPECT_TRUE(QFileInfo::exists(file)) << unit;
        EXPECT_TRUE(shown.contains(QStringLiteral("Unit scritta: ") + file)) << unit;
    }
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(
        shown.last().contains(QRegularExpression(QStringLiteral("^Generazione terminata in \\d+[.,]\\d secondi: "
                                                                "\\d+ unit scritte, 0 errori$"))))
        << shown.last().toStdString();
    // The log stays one click away.
    window->ActionList->UpdateActions();
    EXPECT_TRUE(window->Action(QStringLiteral("ViewLog"))->isEnabled());
    answers.Dialog(keepLog);
    window->Action(QStringLiteral("ViewLog"))->trigger();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_TRUE(test::FileText(source + QStringLiteral("Stock.pas")).contains(QStringLiteral("TProduct = class")));
    // The model units and their resource units compile.
    QStringList units;
    for (const char* unit : {"Stock", "Sales", "Services"})
        units << QLatin1String(unit) << QLatin1String(unit) + QStringLiteral("Consts");
    EXPECT_EQ(test::CompileUnits(source, units, QStringLiteral("../codegen/pascal")), QString());
}

// The generation's bar counts the steps the run takes, one for each table of each module (the
// sample's 13), with the module filter on (the list then shows one module's tables) or off, and
// ends full.
TEST_F(MainRoadSampleTest, TheGenerationBarEndsFullWithTheModuleFilterOnOrOff)
{
    Open(Folder());
    for (bool filtered : {true, false}) {
        SelectSideBar(1);
        window->ActionList->UpdateActions();
        if (dm->ModuleFilterEnabled() != filtered)
            window->Action(QStringLiteral("acFiltraOggetti"))->trigger();
        ASSERT_EQ(dm->ModuleFilterEnabled(), filtered);
        SelectSideBar(0);
        window->ActionList->UpdateActions();
        QAction* generate = window->Action(QStringLiteral("POGenerate"));
        ASSERT_TRUE(generate->isEnabled());
        test::TAnswers answers;
        answers.Message(mrYes).Dialog([](QDialog*) { return int(mrOk); });
        generate->trigger();
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(progress.pb->maximum(), 13) << filtered;
        EXPECT_EQ(progress.pb->value(), 13) << filtered;
    }
    test::SaveScreenshot(&progress, QStringLiteral("MainRoad_GenerationProgressEnded"));
}

// ---- the help project and the printed topic ------------------------------------------------------------

// The help generator's state the help command sets, put back when the test ends.
struct TKeptHelpState {
    QScopedValueRollback<bool> userGuide{CorvixHelpGen::UserGuideHelp()};
    QScopedValueRollback<QString> prefix{CorvixHelpGen::HelpContextPrefix()};
};

// The option dialog answered as a user does: the option of that index clicked, OK clicked; the
// options offered are kept and the dialog is saved as a picture when a name is given.
test::TAnswers::TAnswer ChooseOption(int index, QStringList* offered, const QString& picture = {})
{
    return [=](QDialog* modal) {
        auto* dialog = qobject_cast<TfmSelectOption*>(modal);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return int(mrCancel);
        dialog->show();
        if (offered)
            *offered = dialog->gb->Items();
        const QList<QRadioButton*> buttons = dialog->gb->findChildren<QRadioButton*>();
        EXPECT_GT(buttons.size(), index);
        if (index < buttons.size())
            QTest::mouseClick(buttons[index], Qt::LeftButton, {}, QPoint(6, buttons[index]->height() / 2));
        EXPECT_EQ(dialog->gb->ItemIndex(), index);
        if (!picture.isEmpty())
            test::SaveScreenshot(dialog, picture);
        QTest::mouseClick(dialog->bbOK, Qt::LeftButton);
        dialog->hide();
        return int(dialog->ModalResult());
    };
}

// "Aggiorna Help file" on the sample with the module filter on: the data-model help chosen in the
// option dialog, "No" to the question; the project reads back with the dictionary's name in
// place, and unrtf reads a class's topic.
TEST_F(MainRoadSampleTest, TheModelHelpProjectIsWrittenFromTheWindow)
{
    const TKeptHelpState keptHelpState;
    Open(Folder());
    SelectSideBar(1);
    window->ActionList->UpdateActions();
    if (!dm->ModuleFilterEnabled())
        window->Action(QStringLiteral("acFiltraOggetti"))->trigger();
    ASSERT_TRUE(dm->ModuleFilterEnabled());
    window->ActionList->UpdateActions();
    QAction* help = window->Action(QStringLiteral("AggHelp"));
    ASSERT_TRUE(help->isEnabled());
    QStringList offered;
    test::TAnswers answers;
    answers.Dialog(ChooseOption(1, &offered, QStringLiteral("fmSelectOption_AggHelp"))).Message(mrNo);
    QStringList opened;
    window->DocumentOpener = [&opened](const QString& file) { return opened << file, true; };
    help->trigger();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(offered, QStringList({"Crea Help \"Guida Utente\" a partire dal file: FunzioniVuoto.hsc",
                                    "Crea Help \"Modello Dati\" a partire dal file: HelpVuoto.hsc"}));
    const QString project = Folder() + QStringLiteral("OrderAndStockModel.hsc");
    EXPECT_EQ(answers.messages.value(0),
              QStringLiteral("Vuoi aprire il file \"") + QDir::toNativeSeparators(project) + QStringLiteral("\"?"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(window->sb->isVisible());
    EXPECT_FALSE(progress.ActiveProgress());
    // The progress ran over two steps a table and one a procedure and a view of the dictionary,
    // whatever the module filter shows, and ended full.
    EXPECT_EQ(progress.paOperazione->text(), QStringLiteral("Generazione documentazione di Help"));
    EXPECT_EQ(progress.pb->maximum(), 2 * 13 + 1 + 1);
    EXPECT_EQ(progress.pb->value(), progress.pb->maximum());

    THelpPrjOptions back;
    ReadHelpProject(back, project);
    EXPECT_EQ(back.Title, QStringLiteral("Order and stock - Modello Dati"));
    EXPECT_EQ(back.Project_File, QStringLiteral("Order and stock.hlp"));
    EXPECT_EQ(back.Context_Lines.value(0), QStringLiteral("1 Order and stock"));
    int product = -1;
    for (int i = 0; i < back.Topics.size(); ++i)
        if (back.Topics[i].Title == QStringLiteral("TABELLA/CLASSE_PRODUCT"))
            product = i;
    ASSERT_NE(product, -1);
    const test::TUnrtfResult topic = test::RunUnrtf(back.Topics[product].Rows, folder);
    EXPECT_TRUE(topic.Ok()) << topic.Errors.toStdString();
    EXPECT_TRUE(topic.Text.contains(QStringLiteral("Tabella/Classe PRODUCT (TProduct)"))) << topic.Text.toStdString();
}

// A procedure and a view made on their pages ("+", a name and a description typed, Confirm) take
// the next help numbers of their kinds, which their files keep; the model help then has a topic,
// a contents entry and a schema row for each.
TEST_F(MainRoadSampleTest, ANewProcedureAndViewTakeTheNextHelpNumbersAndHaveTopics)
{
    const TKeptHelpState keptHelpState;
    Open(Folder());
    dm->SetModuleFilterEnabled(true);
    struct Case {
        int item;
        QWidget* page;
        QWidget* grid;
        TDataSet* dataSet;
        const char* nameField;
        const char* name;
        const char* file;
        int number;
    };
    const Case cases[] = {
        {2, window->tsStoredProc, window->dgStoredProc, dm->tbStoredProc(), "SPLGNAME", "SpNew",
         "TDictStoredProc.SpNew.1.xml", 99990002},
        {3, window->tsViews, window->dgViews, dm->tbViews(), "VILGNAME", "VNew", "TDictView.VNew.1.xml", 99980002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectSideBar(c.item);
        c.grid->setFocus();
        window->ActionList->UpdateActions();
        QTest::mouseClick(window->toDati->widgetForAction(window->Action(QStringLiteral("VtDataSetInsert"))),
                          Qt::LeftButton);
        ASSERT_EQ(c.dataSet->State(), dsInsert);
        Type(c.page, c.nameField, QString::fromLatin1(c.name));
        Type(c.page, "DESCRIPTION", QStringLiteral("New ") + QString::fromLatin1(c.name));
        QTest::mouseClick(window->btConferma, Qt::LeftButton);
        ASSERT_EQ(c.dataSet->State(), dsBrowse) << errors.join(QLatin1Char('\n')).toStdString();
        test::SaveScreenshot(window.get(), QStringLiteral("MainRoad_new_") + QString::fromLatin1(c.name));
        QDirIterator files(Folder(), {QString::fromLatin1(c.file)}, QDir::Files, QDirIterator::Subdirectories);
        ASSERT_TRUE(files.hasNext());
        EXPECT_TRUE(test::FileText(files.next()).contains(QStringLiteral("<Id_Help>%1</Id_Help>").arg(c.number)));
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();

    SelectSideBar(1);
    test::TAnswers answers;
    answers.Dialog(ChooseOption(1, nullptr)).Message(mrNo);
    window->ActionList->UpdateActions();
    window->Action(QStringLiteral("AggHelp"))->trigger();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    THelpPrjOptions back;
    ReadHelpProject(back, Folder() + QStringLiteral("OrderAndStockModel.hsc"));
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name).toUpper();
        const QString description = QStringLiteral("New ") + QString::fromLatin1(c.name);
        EXPECT_TRUE(
            back.Context_Lines.contains(QStringLiteral("3 %1 - %2=Scribble%3").arg(name, description).arg(c.number)))
            << back.Context_Lines.join(u'\n').toStdString();
        const int topic = back.IndexOfTopic(c.number);
        ASSERT_NE(topic, -1) << c.number;
        const test::TUnrtfResult text = test::RunUnrtf(back.Topics[topic].Rows, folder);
        EXPECT_TRUE(text.Ok()) << text.Errors.toStdString();
        EXPECT_TRUE(text.Text.contains(name) && text.Text.contains(description)) << text.Text.toStdString();
    }
    const int schema = back.IndexOfTopic(1000);
    ASSERT_NE(schema, -1);
    const QString rows = back.Topics[schema].Rows.join(QString());
    for (const Case& c : cases)
        EXPECT_TRUE(rows.contains(QStringLiteral("\\{linkID=%1\\}").arg(c.number))) << c.number;
}

// The user guide from the window: the sample's function catalogue beside the dictionary, the
// first option chosen, "Sì" to the question; the desktop is asked to open the project.
TEST_F(MainRoadSampleTest, TheUserGuideIsWrittenFromTheWindow)
{
    const TKeptHelpState keptHelpState;
    TdmPermaHelpFunzioni helpModule;
    test::CopyFolder(QStringLiteral("../../Config"), folder.Path() + QStringLiteral("/Config"));
    Open(Folder());
    const QString project = Folder() + QStringLiteral("OrderAndStock.hsc");
    // Esc while the guide is written: the interruption, no project.
    {
        test::TAnswers answers;
        answers.Dialog([this](QDialog* dialog) {
            const int result = ChooseOption(0, nullptr)(dialog);
            QTimer::singleShot(0, &progress, [this] { QTest::keyClick(&progress, Qt::Key_Escape); });
            return result;
        });
        window->Action(QStringLiteral("AggHelp"))->trigger();
    }
    EXPECT_EQ(errors, QStringList({"Operazione interrotta dall'utente"}));
    EXPECT_FALSE(QFileInfo::exists(project));
    errors.clear();

    test::TAnswers answers;
    answers.Dialog(ChooseOption(0, nullptr)).Message(mrYes);
    QStringList opened;
    window->DocumentOpener = [&opened](const QString& file) { return opened << file, true; };
    window->Action(QStringLiteral("AggHelp"))->trigger();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(opened, QStringList{project});
    EXPECT_FALSE(window->sb->isVisible());
    THelpPrjOptions back;
    ReadHelpProject(back, project);
    EXPECT_EQ(back.Title, QStringLiteral("Order and stock - Guida Utente"));
    ASSERT_NE(back.IndexOfTopic(1000), -1);
    EXPECT_EQ(back.Topics[back.IndexOfTopic(1000)].Title, QStringLiteral("MENU"));
    const test::TUnrtfResult menu = test::RunUnrtf(back.Topics[back.IndexOfTopic(1000)].Rows, folder);
    EXPECT_TRUE(menu.Ok()) << menu.Errors.toStdString();
    EXPECT_TRUE(menu.Text.contains(QStringLiteral("Elenco funzioni e procedure"))) << menu.Text.toStdString();
}

// Esc in the progress window stops the help with the interruption message; nothing is written.
// A missing template, a project file outside the folder and the user guide without a function
// catalogue ("Config") are errors as clear, with the status bar hidden.
TEST_F(MainRoadSampleTest, StoppedOrRefusedHelpWritesNoProject)
{
    const TKeptHelpState keptHelpState;
    TdmPermaHelpFunzioni helpModule;
    Open(Folder());
    const QString project = Folder() + QStringLiteral("OrderAndStockModel.hsc");
    {
        test::TAnswers answers;
        answers.Dialog([this](QDialog* dialog) {
            const int result = ChooseOption(1, nullptr)(dialog);
            QTimer::singleShot(0, &progress, [this] { QTest::keyClick(&progress, Qt::Key_Escape); });
            return result;
        });
        window->Action(QStringLiteral("AggHelp"))->trigger();
    }
    EXPECT_EQ(errors, QStringList({"Operazione interrotta dall'utente"}));
    EXPECT_FALSE(QFileInfo::exists(project));
    EXPECT_FALSE(window->sb->isVisible());
    EXPECT_FALSE(progress.ActiveProgress());

    // The option dialog cancelled: nothing at all.
    {
        test::TAnswers answers;
        answers.Dialog([](QDialog*) { return int(mrCancel); });
        window->Action(QStringLiteral("AggHelp"))->trigger();
    }
    EXPECT_EQ(errors.size(), 1);

    const struct {
        int option;
        std::function<void()> prepare;
        const char* error;
    } cases[] = {
        {1, [this] { QFile::remove(Folder() + QStringLiteral("HelpVuoto.hsc")); }, "HelpVuoto.hsc"},
        {0, [] {}, "Config"},
        {1, [] { WexgGlobal::ProgramSettings().HelpDoc = QStringLiteral("..\\Elsewhere.chm"); }, "Elsewhere.chm"},
        {1,
         [this] {
             WexgGlobal::ProgramSettings().HelpDoc = QStringLiteral("OrderAndStockModel.chm");
             QFile::copy(QStringLiteral("../../samples/HelpVuoto.hsc"), Folder() + QStringLiteral("HelpVuoto.hsc"));
             dictionary::RetrieveStored<TDictTable>(dm->icDictXML(), QStringLiteral("TProduct"))->SetId_help(214749);
         },
         "Integer overflow"},
    };
    for (const auto& c : cases) {
        errors.clear();
        c.prepare();
        test::TAnswers answers;
        answers.Dialog(ChooseOption(c.option, nullptr));
        window->Action(QStringLiteral("AggHelp"))->trigger();
        ASSERT_EQ(errors.size(), 1) << c.error;
        EXPECT_TRUE(errors[0].contains(QLatin1String(c.error))) << errors[0].toStdString();
        EXPECT_FALSE(QFileInfo::exists(project));
        EXPECT_FALSE(QFileInfo::exists(Folder() + QStringLiteral("OrderAndStock.hsc")));
        EXPECT_FALSE(window->sb->isVisible());
        EXPECT_FALSE(progress.ActiveProgress());
    }
}

// Where each column of the paragraph starting with the text begins on its first line: the x of the
// character after each tab there.
QList<qreal> ColumnStarts(const QTextDocument& document, const QString& start)
{
    QList<qreal> starts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!block.text().startsWith(start))
            continue;
        const QTextLine first = block.layout()->lineAt(0);
        for (int i = 0; i < block.text().size(); ++i)
            if (block.text()[i] == u'\t' && i + 1 < first.textStart() + first.textLength())
                starts << first.cursorToX(i + 1);
        break;
    }
    return starts;
}

// "Stampa..." hands the class's topic to the rich-text window, named after the class. The help
// compiler's markers do not show, and a reference field's row (a jump under "Rif.") keeps its
// columns under those of a plain field.
TEST_F(MainRoadSampleTest, PrintShowsTheClassTopicInTheRichTextWindow)
{
    const TKeptHelpState keptHelpState;
    Open(Folder());
    SelectSideBar(1);
    ASSERT_TRUE(dm->JumpToClass(QStringLiteral("TProduct")));
    window->ActionList->UpdateActions();
    QAction* print = window->Action(QStringLiteral("Print"));
    ASSERT_TRUE(print->isEnabled());
    QStringList offered;
    test::TAnswers answers;
    answers.Dialog(ChooseOption(0, &offered, QStringLiteral("fmSelectOption_Print")));
    QString fileName;
    QString text;
    bool modified = true;
    QList<qreal> plainRow;
    QList<qreal> referenceRow;
    bool closedByEsc = false;
    window->RichEditorShower = [&](TfmRichEditor& editor) {
        fileName = editor.FileName();
        text = editor.Editor->toPlainText();
        modified = editor.Editor->document()->isModified();
        editor.resize(900, 600);
        editor.show();
        plainRow = ColumnStarts(*editor.Editor->document(), QStringLiteral("ID\t"));
        referenceRow = ColumnStarts(*editor.Editor->document(), QStringLiteral("CATEGORY\t"));
        test::SaveScreenshot(&editor, QStringLiteral("fmRichEditor_Print"));
        // Esc closes it, as it closes a dialog.
        QTest::keyClick(editor.Editor, Qt::Key_Escape);
        closedByEsc = !editor.isVisible();
        editor.hide();
    };
    print->trigger();
    EXPECT_TRUE(closedByEsc);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(offered, QStringList({"Stampa in RTF"}));
    EXPECT_EQ(fileName, QStringLiteral("TProduct.rtf"));
    EXPECT_FALSE(modified);
    EXPECT_TRUE(text.contains(QStringLiteral("Tabella/Classe PRODUCT (TProduct)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Nome campo"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("linkID"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("keepn"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("CATEGORY\tCategory"))) << text.toStdString();
    // Name, attribute, type, "Rif.", size and width at least.
    const qsizetype columns = std::min(plainRow.size(), referenceRow.size());
    ASSERT_GE(columns, 5);
    EXPECT_EQ(referenceRow.mid(0, columns), plainRow.mid(0, columns));
}

// A text as pdftotext lays the page out: its lines, each cut into cells where two blanks or more
// stand between words; each cell with the column it starts at.
struct TLaidOutCell {
    qsizetype Column;
    QString Text;
};
QList<TLaidOutCell> CellsOf(const QString& line)
{
    static const QRegularExpression cell(QStringLiteral("\\S+(?: \\S+)*"));
    QList<TLaidOutCell> cells;
    for (QRegularExpressionMatchIterator it = cell.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        cells.append({match.capturedStart(), match.captured()});
    }
    return cells;
}

// "Stampa..." of a class's structure, printed from the rich-text window to a PDF file on A4
// upright paper: pdftotext, keeping the page's layout, finds the headings on one line and each
// field's row on one line, every value starting under its heading ("Sì" or "No" of "Obbl." under
// "Obbl."), however wide the table is.
TEST_F(MainRoadSampleTest, ThePrintedStructureKeepsEveryValueUnderItsHeading)
{
    const TKeptHelpState keptHelpState;
    test::TempFolder printed;
    const QString pdf = printed.File(QStringLiteral("TProduct.pdf"));
    Open(Folder());
    SelectSideBar(1);
    ASSERT_TRUE(dm->JumpToClass(QStringLiteral("TProduct")));
    QList<std::pair<QString, bool>> required;  // each field's name and whether it is required
    TDataSet* fields = dm->tbFields();
    for (fields->First(); !fields->Eof(); fields->Next())
        required.append({fields->FieldByName(QStringLiteral("FldPhName"))->AsString(),
                         fields->FieldByName(QStringLiteral("FldRqd"))->AsBoolean()});
    ASSERT_GE(required.size(), 5);
    window->ActionList->UpdateActions();
    test::TAnswers answers;
    answers.Dialog(ChooseOption(0, nullptr)).Dialog(test::PrintToPdf(pdf));
    window->RichEditorShower = [&](TfmRichEditor& editor) {
        editor.show();
        editor.FilePrintCmd->trigger();
        editor.hide();
    };
    window->Action(QStringLiteral("Print"))->trigger();
    ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    auto run = [](const QStringList& arguments) {
        QProcess process;
        process.start(arguments.first(), arguments.mid(1));
        EXPECT_TRUE(process.waitForFinished(60000)) << arguments.first().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    const QRegularExpressionMatch paper =
        QRegularExpression(QStringLiteral("Page size: *([0-9.]+) x ([0-9.]+) pts \\(A4\\)"))
            .match(run({QStringLiteral("pdfinfo"), pdf}));
    ASSERT_TRUE(paper.hasMatch());
    EXPECT_LT(paper.captured(1).toDouble(), paper.captured(2).toDouble()) << "upright";
    const QStringList lines =
        run({QStringLiteral("pdftotext"), QStringLiteral("-layout"), pdf, QStringLiteral("-")}).split(u'\n');
    run({QStringLiteral("pdftoppm"), QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
         QStringLiteral("-singlefile"), pdf,
         QFileInfo(test::SaveScreenshot(window.get(), QStringLiteral("PrintedStructure_window"))).absolutePath() +
             QStringLiteral("/PrintedStructure_page")});

    const qsizetype headerLine =
        std::find_if(lines.begin(), lines.end(),
                     [](const QString& line) { return line.trimmed().startsWith(QStringLiteral("Nome campo ")); }) -
        lines.begin();
    ASSERT_LT(headerLine, lines.size()) << lines.join(u'\n').toStdString();
    const QList<TLaidOutCell> headings = CellsOf(lines[headerLine]);
    QStringList headingTexts;
    for (const TLaidOutCell& heading : headings)
        headingTexts << heading.Text;
    ASSERT_EQ(headingTexts, QStringList({"Nome campo", "Nome attribuito", "Tipo", "Rif.", "Dim.", "Vis.", "Dec.",
                                         "Obbl.", "Trad.", "Descrizione breve"}))
        << lines.join(u'\n').toStdString();
    const auto headingAt = [&](qsizetype column) -> qsizetype {
        for (qsizetype i = 0; i < headings.size(); ++i)
            if (std::abs(headings[i].Column - column) <= 2)
                return i;
        return -1;
    };
    for (const auto& [name, isRequired] : required) {
        SCOPED_TRACE(name.toStdString());
        const auto row = std::find_if(lines.begin() + headerLine + 1, lines.end(), [&](const QString& line) {
            const QList<TLaidOutCell> cells = CellsOf(line);
            return !cells.isEmpty() && cells.first().Text == name;
        });
        ASSERT_NE(row, lines.end()) << lines.join(u'\n').toStdString();
        qsizetype previous = -1;
        QString obbligatorio;
        for (const TLaidOutCell& cell : CellsOf(*row)) {
            const qsizetype heading = headingAt(cell.Column);
            EXPECT_GT(heading, previous) << cell.Text.toStdString() << " at " << cell.Column << "\n"
                                         << lines[headerLine].toStdString() << "\n"
                                         << row->toStdString();
            previous = std::max(previous, heading);
            if (heading == 7)
                obbligatorio = cell.Text;
        }
        EXPECT_EQ(obbligatorio, isRequired ? QStringLiteral("S\u00ec") : QStringLiteral("No")) << row->toStdString();
    }
}

// The database from the main window: "Gestione strutture dati" over the open dictionary connects
// to the sample's embedded alias, its file made on confirmation and the login answered, and
// "Creazione database" builds the dictionary's tables, as isql-fb lists them.
TEST_F(MainRoadSampleTest, TheDatabaseIsBuiltUpgradedAndQueriedFromTheMainWindow)
{
    test::PrepareFirebirdEnvironment();
    test::Override<QString> macro{DictionaryPathMacro, SetDictionaryPathMacro};
    Open(Folder());
    // The structure window the start-up makes, found by the main window among the top windows.
    TfmDBStructureEnt structure;
    structure.ProgressWindow = &progress;
    window->Action(QStringLiteral("DBStruct"))->trigger();
    ASSERT_TRUE(structure.isVisible());
    const QList<QListWidgetItem*> aliases =
        structure.lbAlias->findItems(QStringLiteral("OrderAndStock"), Qt::MatchExactly);
    ASSERT_EQ(aliases.size(), 1);
    structure.lbAlias->setCurrentItem(aliases.first());

    test::TAnswers answers;
    answers.Message(mrYes).Dialog(AcceptLogin);
    structure.alStruttura->UpdateActions();
    structure.OpenDB->trigger();
    const QString database = Folder() + QStringLiteral("OrderAndStock.fdb");
    ASSERT_TRUE(QFileInfo::exists(database));
    ASSERT_TRUE(structure.dmQxDbManager()->SQLMetaData()->Connected());

    // Each operation ends in its log, whose last lines say what was done.
    QStringList shown;
    const auto keepLog = [&](QDialog* dialog) {
        auto* log = qobject_cast<TfmLogResult*>(dialog);
        EXPECT_NE(log, nullptr);
        if (log)
            shown = log->LogResult;
        return int(mrOk);
    };
    // The log's summary: from the count of the tables to the end.
    const auto summary = [&] {
        for (qsizetype i = shown.size() - 1; i >= 0; --i)
            if (shown[i].startsWith(QStringLiteral("Tabelle create: ")))
                return shown.mid(i).join(u'\n');
        return QString();
    };
    const QRegularExpression created(QStringLiteral(
        "^Tabelle create: (\\d+), modificate: 0, invariate: 0\nCreate: [^\\n]+(\\n  [^\\n]+)*\n"
        "Creazione/aggiornamento database \"OrderAndStock\": terminata in \\d+[.,]\\d secondi, 0 errori, 0 "
        "avvisi$"));

    // The whole dictionary, whatever the main window's filters.
    structure.cbUsaFiltroModuli->setChecked(false);
    structure.cbUsaFiltroAttivo->setChecked(false);
    answers.Message(mrYes).Dialog(keepLog);
    structure.alStruttura->UpdateActions();
    structure.CreateDB->trigger();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    const QRegularExpressionMatch made = created.match(summary());
    EXPECT_TRUE(made.hasMatch()) << shown.join(u'\n').toStdString();
    EXPECT_GE(made.captured(1).toInt(), 4);
    test::SaveScreenshot(&structure, QStringLiteral("MainRoad_fmDBStructureEnt"));
    // What isql-fb answers, the window's connection let go meanwhile.
    const auto isql = [&](const QByteArray& text) {
        TSQLConnection* connection = structure.dmQxDbManager()->SQLMetaData();
        connection->Close();
        QFile script(folder.Path() + QStringLiteral("/check.sql"));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(text);
        script.close();
        const test::IsqlResult result = test::RunIsql(database, script.fileName());
        EXPECT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
        connection->Open();
        structure.RefreshTables();
        return result.Output;
    };
    const QString tables = isql("SHOW TABLES;\n");
    for (const char* table : {"CATEGORY", "PRODUCT", "CUSTOMER", "SALESORDER"})
        EXPECT_TRUE(tables.contains(QLatin1String(table))) << table << tables.toStdString();
    isql(
        "INSERT INTO CATEGORY (CLASS, ID, DX, CODE, NAME) VALUES ('TCategory', 'C1', 'Kept', 'KEPT', 'Kept');\n"
        "COMMIT;\n");

    // A field widened in the main window reaches the database through "Alter Table", rows kept,
    // and the verification then finds nothing to say.
    SelectSideBar(1);
    ASSERT_TRUE(dm->JumpToClass(QStringLiteral("TCategory")));
    window->pcMain->setCurrentWidget(window->tsFields);
    TDataSet* fields = dm->tbFields();
    for (fields->First(); !fields->Eof() && fields->FieldByName(QStringLiteral("FldLgName"))->AsString() != "Code";)
        fields->Next();
    ASSERT_FALSE(fields->Eof());
    Type(window->tsFields, "FLDLEN", QStringLiteral("47"));
    QTest::mouseClick(window->btConferma, Qt::LeftButton);
    ASSERT_EQ(dm->tbFields()->State(), dsBrowse);
    structure.cbUseAlterTable->setChecked(true);
    answers.Message(mrYes).Dialog(keepLog);
    structure.alStruttura->UpdateActions();
    structure.CreateDB->trigger();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(
        summary().startsWith(QStringLiteral("Tabelle create: 0, modificate: 1, invariate: %1\nModificate: CATEGORY\n")
                                 .arg(made.captured(1).toInt() - 1)))
        << shown.join(u'\n').toStdString();
    EXPECT_TRUE(isql("SHOW TABLE CATEGORY;\n").contains(QRegularExpression(QStringLiteral("CODE\\s+VARCHAR\\(47\\)"))));
    EXPECT_TRUE(isql("SELECT CODE FROM CATEGORY WHERE ID = 'C1';\n").contains(QStringLiteral("KEPT")));
    // A verification that finds nothing says only that.
    answers.Message(mrYes).Dialog(keepLog);
    structure.alStruttura->UpdateActions();
    structure.VerifyDB->trigger();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(shown.first().contains(QRegularExpression(
        QStringLiteral("^Verifica database \"OrderAndStock\": terminata in \\d+[.,]\\d secondi, 0 errori, 0 avvisi$"))))
        << shown.first().toStdString();
    structure.dmQxDbManager()->SQLMetaData()->Close();
    structure.hide();

    // "Gestione dati/scripting SQL" on the built database: a count fills the results grid, and an
    // insert committed there is what isql-fb sees.
    const auto type = [](TfmDbManager* console, const QString& text) {
        console->pcDatabase->setCurrentWidget(console->tsSQLScript);
        console->QueryEditor->SetText(QString());
        console->QueryEditor->setFocus();
        QTest::keyClicks(console->QueryEditor->viewport(), text);
        console->alDbManager->UpdateActions();
    };
    answers.Dialog([&](QDialog* dialog) {
        auto* console = qobject_cast<TfmDbManager*>(dialog);
        EXPECT_NE(console, nullptr);
        if (!console)
            return int(mrCancel);
        console->show();
        const QList<QListWidgetItem*> items =
            console->lbAlias->findItems(QStringLiteral("OrderAndStock"), Qt::MatchExactly);
        EXPECT_EQ(items.size(), 1);
        if (items.isEmpty())
            return int(mrCancel);
        console->lbAlias->setCurrentItem(items.first());
        console->alDbManager->UpdateActions();
        console->acConnect->trigger();
        EXPECT_TRUE(console->SQLMetadata->Connected());
        type(console, QStringLiteral("SELECT COUNT(*) FROM CATEGORY"));
        console->actnExecuteQuery->trigger();
        TDataSet* results = console->dsQuery->DataSet();
        EXPECT_TRUE(results && results->Active() && results->FieldCount() == 1);
        const int before = results && results->Active() ? results->Fields().Fields(0)->AsInteger() : -1;
        EXPECT_GE(before, 1);
        test::SaveScreenshot(console, QStringLiteral("MainRoad_fmDbManager"));
        type(console,
             QStringLiteral("INSERT INTO CATEGORY (CLASS, ID, DX, CODE, NAME) VALUES ('TCategory', 'C2', 'Console', "
                            "'CONSOLE', 'Console')"));
        console->actnExecuteQuery->trigger();
        console->alDbManager->UpdateActions();
        console->actnCommit->trigger();
        console->SQLMetadata->Close();
        console->hide();
        console->SetModalResult(mrOk);
        return int(mrOk);
    });
    answers.Dialog(AcceptLogin);
    answers.Message(mrYes);
    window->ActionList->UpdateActions();
    window->Action(QStringLiteral("acDbManager"))->trigger();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(isql("SELECT NAME FROM CATEGORY WHERE ID = 'C2';\n").contains(QStringLiteral("Console")));
}

TEST_F(MainRoadSampleTest, OpeningFolders)
{
    // Without a folder argument the folder dialog asks; Cancel leaves the window empty.
    QStringList asked;
    QString answer;
    bool accept = false;
    test::Override<TSelectDirectoryRunner> runner{[] { return SetSelectDirectoryRunner({}); },
                                                  [](TSelectDirectoryRunner r) { SetSelectDirectoryRunner(r); },
                                                  [&](const QString& caption, QString& chosen) {
                                                      asked << caption;
                                                      chosen = answer;
                                                      return accept;
                                                  }};
    Open(QString());
    EXPECT_EQ(asked, QStringList({"Selezionare la directory radice"}));
    EXPECT_TRUE(WexgGlobal::DictionaryDir().isEmpty());
    EXPECT_FALSE(dm->tbTables()->Active());

    // A folder chosen opens; the same one again does nothing.
    answer = folder.Path() + QStringLiteral("/dict");
    accept = true;
    window->Action(QStringLiteral("CambiaDirectory"))->trigger();
    EXPECT_EQ(WexgGlobal::DictionaryDir(), Folder());
    ASSERT_TRUE(dm->tbTables()->Active());
    dm->tbTables()->Last();
    const int position = dm->tbTables()->RecNo();
    window->Action(QStringLiteral("CambiaDirectory"))->trigger();
    EXPECT_EQ(dm->tbTables()->RecNo(), position);

    // A new empty folder is offered as a repository and opens with a settings file of defaults.
    answer = folder.Path() + QStringLiteral("/nuovo");
    test::TAnswers answers;
    answers.Message(mrYes);
    window->Action(QStringLiteral("CambiaDirectory"))->trigger();
    EXPECT_TRUE(answers.messages.value(0).contains(QStringLiteral("nuovo")));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFileInfo::exists(answer + QStringLiteral("/Corvix.ini")));
    EXPECT_TRUE(dm->tbTables()->Active());

    // A folder with modules but no settings file fails: the window is empty, the caption cleared.
    QDir().mkpath(folder.Path() + QStringLiteral("/broken/XMLModules"));
    answer = folder.Path() + QStringLiteral("/broken");
    window->Action(QStringLiteral("CambiaDirectory"))->trigger();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Corvix.ini")));
    EXPECT_TRUE(WexgGlobal::DictionaryDir().isEmpty());
    EXPECT_FALSE(window->windowTitle().contains(QStringLiteral("broken")));
    EXPECT_FALSE(dm->tbTables()->Active());
}

TEST_F(MainRoadSampleTest, ReadOnlyModulesAreGuarded)
{
    Open(Folder());
    SelectSideBar(1);
    ASSERT_TRUE(dm->JumpToClass(QStringLiteral("TProduct")));
    for (bool filter : {true, false}) {
        dm->SetModuleFilterEnabled(filter);
        ASSERT_TRUE(dm->JumpToClass(QStringLiteral("TProduct")));
        WexgGlobal::ProgramSettings().ReadOnlyModules = QStringLiteral("Stock");
        errors.clear();
        // Through the command.
        window->Action(QStringLiteral("VtDataSetEdit"))->Execute();
        EXPECT_EQ(dm->tbTables()->State(), dsBrowse) << filter;
        ASSERT_EQ(errors.size(), 1) << filter;
        // By typing: one refusal for the whole text, one more in another editor.
        Type(window->tsTables, "DESCRIPTION", QStringLiteral("Cliente nuovo"));
        EXPECT_EQ(dm->tbTables()->State(), dsBrowse) << filter;
        EXPECT_EQ(errors.size(), 2) << filter;
        Type(window->tsTables, "NOTE", QStringLiteral("Nota"));
        EXPECT_EQ(errors.size(), 3) << filter;
        EXPECT_TRUE(window->dgTables->isEnabled());
        // A writable module's class is edited.
        WexgGlobal::ProgramSettings().ReadOnlyModules = QStringLiteral("Sales");
        window->Action(QStringLiteral("VtDataSetEdit"))->Execute();
        EXPECT_EQ(dm->tbTables()->State(), dsEdit) << filter;
        dm->tbTables()->Cancel();
    }
}

TEST_F(MainRoadSampleTest, DeletesAndJumps)
{
    Open(Folder());
    SelectSideBar(1);
    dm->SetModuleFilterEnabled(false);
    // An inherited field is refused before the question.
    ASSERT_TRUE(dm->JumpToClass(QStringLiteral("TProduct")));
    window->pcMain->setCurrentWidget(window->tsFields);
    TDataSet* fields = dm->tbFields();
    fields->First();
    ASSERT_TRUE(fields->FieldByName(QStringLiteral("FldInherited"))->AsBoolean());
    const int count = fields->RecordCount();
    window->Action(QStringLiteral("VtDataSetDelete"))->Execute();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], QStringLiteral("Impossibile cancellare un campo ereditato"));
    EXPECT_EQ(fields->RecordCount(), count);
    // A refused question deletes nothing.
    fields->Last();
    {
        test::TAnswers answers;
        answers.Message(mrNo);
        window->Action(QStringLiteral("VtDataSetDelete"))->Execute();
        EXPECT_EQ(answers.messages, QStringList({"Confermi Cancellazione?"}));
    }
    EXPECT_EQ(fields->RecordCount(), count);
    EXPECT_EQ(errors.size(), 1);

    // Jumps: two forward, one back; a new jump drops the forward entry.
    window->JumpToNewClass(QStringLiteral("TCategory"));
    window->JumpToNewClass(QStringLiteral("TSupplier"));
    EXPECT_EQ(window->JumpList, QStringList({"TProduct", "TCategory", "TSupplier"}));
    window->Action(QStringLiteral("JumpPrior"))->Execute();
    EXPECT_EQ(window->JumpPosition, 1);
    EXPECT_EQ(dm->tbTables()->FieldByName(QStringLiteral("TabLgName"))->AsString(), QStringLiteral("TCategory"));
    window->ActionList->UpdateActions();
    EXPECT_TRUE(window->Action(QStringLiteral("JumpNext"))->isEnabled());
    EXPECT_EQ(window->pmJumpNext->actions().size(), 1);
    window->JumpToNewClass(QStringLiteral("TWarehouse"));
    EXPECT_EQ(window->JumpList, QStringList({"TProduct", "TCategory", "TWarehouse"}));
    // A failed back jump keeps the position.
    window->JumpList[1] = QStringLiteral("TNoSuchClass");
    window->Action(QStringLiteral("JumpPrior"))->Execute();
    EXPECT_EQ(window->JumpPosition, 2);
    EXPECT_EQ(errors.size(), 2);
}

}  // namespace
