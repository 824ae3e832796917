// The main window's copy of the program and a second copy in a process of its own on one folder:
// each adds, changes and deletes classes of the same module and the same class; the window asks
// before it writes over the other's work, and the folder opened afresh holds what each confirmed.
#include "DialogAnswers.h"
#include "DictionaryObjects.h"
#include "FolderPeer.h"
#include "MainRoadFixture.h"
#include "PermaXMLBroker.h"
#include "VtXActnList.h"

#include <QRegularExpression>
#include <QToolBar>

namespace corvix::mainroad {
namespace {

TEST(WindowFolderPeer, DISABLED_Run)
{
    InitializeLibraryUnits();
    InitializeDesignerUnits();
    test::RunFolderPeer();
}

class WindowTwoCopiesTest : public MainRoadSampleTest {
protected:
    QString Peer(const QString& command)
    {
        if (!peer)
            peer = std::make_unique<test::TFolderPeer>(Folder(), "WindowFolderPeer.DISABLED_Run");
        return peer->Command(command);
    }
    void Confirm() { QTest::mouseClick(window->btConferma, Qt::LeftButton); }
    bool Shows(TDataSet* list, const QString& id)
    {
        for (list->First(); !list->Eof(); list->Next())
            if (list->FieldByName(QStringLiteral("Id"))->AsString() == id)
                return true;
        return false;
    }
    // The member list of a module's file.
    QString ModuleFile(const QString& id) const
    {
        return test::FileText(Folder() + QStringLiteral("XMLModules/TDictModule.") + id + QStringLiteral(".1.xml"));
    }

    std::unique_ptr<test::TFolderPeer> peer;
};

TEST_F(WindowTwoCopiesTest, TheWindowNeitherDropsNorOverwritesTheOtherCopysWork)
{
    SetCurrentLanguage(mlEnglish);
    Open(Folder());
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    ASSERT_EQ(Peer(QStringLiteral("add\tTNewA\tSALES")), QStringLiteral("ok"));

    // "+" on the classes of Sales numbers the new class above the other copy's.
    dm->SetModuleFilterEnabled(true);
    ASSERT_TRUE(dm->JumpToClass(QStringLiteral("TCustomer")));
    SelectSideBar(1);
    window->dgTables->setFocus();
    window->ActionList->UpdateActions();
    QTest::mouseClick(window->toDati->widgetForAction(window->Action(QStringLiteral("VtDataSetInsert"))),
                      Qt::LeftButton);
    ASSERT_EQ(dm->tbTables()->State(), dsInsert) << errors.join(u'\n').toStdString();
    Type(window->tsTables, "TABLGNAME", QStringLiteral("TNewB"));
    Type(window->tsTables, "DESCRIPTION", QStringLiteral("New B"));
    Confirm();
    ASSERT_EQ(dm->tbTables()->State(), dsBrowse) << errors.join(u'\n').toStdString();
    const QString newB = test::FileText(Folder() + QStringLiteral("Sales/XMLClasses/TDictTable.TNewB.1.xml"));
    const QString newA = test::FileText(Folder() + QStringLiteral("Sales/XMLClasses/TDictTable.TNewA.1.xml"));
    const auto number = [](const QString& text) {
        return QRegularExpression(QStringLiteral("<Id_help>(\\d+)</Id_help>")).match(text).captured(1).toInt();
    };
    EXPECT_EQ(number(newB), number(newA) + 1);

    // The module's description confirmed while the other copy added a class to it.
    SelectSideBar(0);
    Type(window->tsModels, "DESCRIPTION", QStringLiteral("Sales of the window"));
    ASSERT_EQ(dm->tbModels()->State(), dsEdit);
    ASSERT_EQ(Peer(QStringLiteral("add\tTNewC\tSALES")), QStringLiteral("ok"));
    Confirm();
    EXPECT_EQ(dm->tbModels()->State(), dsBrowse);
    for (const char* name : {"TNewA", "TNewB", "TNewC"})
        EXPECT_TRUE(ModuleFile(QStringLiteral("SALES")).contains(QStringLiteral("<Id>") + QLatin1String(name))) << name;
    EXPECT_TRUE(ModuleFile(QStringLiteral("SALES")).contains(QStringLiteral("Sales of the window")));

    // Both change the same class: the window asks; No writes nothing and says so, Yes writes.
    ASSERT_TRUE(dm->JumpToClass(QStringLiteral("TCustomer")));
    SelectSideBar(1);
    Type(window->tsTables, "DESCRIPTION", QStringLiteral("Customer of the window"));
    ASSERT_EQ(Peer(QStringLiteral("describe\tTCustomer\tCustomer of the other copy")), QStringLiteral("ok"));
    const QString customer = Folder() + QStringLiteral("Sales/XMLClasses/TDictTable.TCustomer.1.xml");
    {
        test::TAnswers answers;
        answers.Message(mrNo);
        Confirm();
        ASSERT_EQ(answers.messages.size(), 1);
        EXPECT_TRUE(answers.messages[0].startsWith(QStringLiteral("The file \"") + customer +
                                                   QStringLiteral("\" was changed by another program")))
            << answers.messages[0].toStdString();
    }
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("nothing of this copy was written"))) << errors[0].toStdString();
    EXPECT_TRUE(test::FileText(customer).contains(QStringLiteral("Customer of the other copy")));
    EXPECT_EQ(dm->tbTables()->State(), dsEdit);
    {
        test::TAnswers answers;
        answers.Message(mrYes);
        Confirm();
    }
    EXPECT_EQ(dm->tbTables()->State(), dsBrowse);
    EXPECT_TRUE(test::FileText(customer).contains(QStringLiteral("Customer of the window")));
    errors.clear();

    // A class the other copy deleted goes from the list at Refresh.
    ASSERT_TRUE(dm->JumpToClass(QStringLiteral("TStock")));
    ASSERT_EQ(Peer(QStringLiteral("delete\tTStock")), QStringLiteral("ok"));
    window->Action(QStringLiteral("acRefresh"))->trigger();
    EXPECT_FALSE(Shows(dm->tbTables(), QStringLiteral("TStock")));
    EXPECT_FALSE(QFileInfo::exists(Folder() + QStringLiteral("XMLClasses/TDictTable.TStock.1.xml")));
    // And one it added comes in.
    ASSERT_EQ(Peer(QStringLiteral("add\tTNewD\tSTOCK")), QStringLiteral("ok"));
    window->Action(QStringLiteral("acRefresh"))->trigger();
    EXPECT_TRUE(Shows(dm->tbTables(), QStringLiteral("TNewD")));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    test::SaveScreenshot(window.get(), QStringLiteral("TwoCopies_after_refresh"));
    window.reset();
    peer.reset();

    // Opened afresh: every class with what each copy confirmed last.
    TDictionaryFolder fresh;
    fresh.Open(Folder());
    EXPECT_TRUE(fresh.Warnings().isEmpty()) << fresh.Warnings().join(u'\n').toStdString();
    const auto description = [&](const QString& id) {
        TPermaHolder<TDictTable> table = dictionary::RetrieveStored<TDictTable>(fresh.Connector(), id);
        return table ? table->GetDescription() : QStringLiteral("(missing)");
    };
    EXPECT_EQ(description(QStringLiteral("TNewA")), QStringLiteral("TNewA"));
    EXPECT_EQ(description(QStringLiteral("TNewB")), QStringLiteral("New B"));
    EXPECT_EQ(description(QStringLiteral("TNewC")), QStringLiteral("TNewC"));
    EXPECT_EQ(description(QStringLiteral("TNewD")), QStringLiteral("TNewD"));
    EXPECT_EQ(description(QStringLiteral("TCustomer")), QStringLiteral("Customer of the window"));
    EXPECT_EQ(description(QStringLiteral("TStock")), QStringLiteral("(missing)"));
}

}  // namespace
}  // namespace corvix::mainroad
