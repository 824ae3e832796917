// A dialog closed leaves the main window inactive until the desktop gives it back the keyboard;
// clicks and keys that reach it meanwhile move the focus without a control being left. Confirm
// then stores every text typed into the new record, also one the rule of another text would fill.

#include "DCorvix.h"
#include "FWexmoorEnt.h"
#include "MainRoadFixture.h"
#include "VtXActnList.h"

#include <QDialog>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace corvix;

namespace {

QString Str(const char* text)
{
    return QString::fromUtf8(text);
}

class InactiveWindowConfirmTest : public mainroad::MainRoadSampleTest {
protected:
    // A click into a page's editor of a field, then the text typed.
    void ClickAndType(const char* field, const QString& text)
    {
        QWidget* editor = window->Editor(window->tsFields, Str(field));
        ASSERT_NE(editor, nullptr) << field;
        QTest::mouseClick(editor, Qt::LeftButton);
        QTest::keyClicks(editor, text);
    }
};

TEST_F(InactiveWindowConfirmTest, ConfirmStoresEveryTextOfANewField)
{
    Open(Folder());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    SelectSideBar(1);
    ASSERT_TRUE(dm->JumpToClass(Str("TCustomer")));
    window->pcMain->setCurrentWidget(window->tsFields);
    window->dgFields->setFocus();
    ASSERT_TRUE(window->Action(Str("VtDataSetInsert"))->Execute());
    {
        QDialog dialog(window.get());
        QTimer::singleShot(0, &dialog, &QDialog::accept);
        dialog.exec();
    }
    ASSERT_NE(QApplication::activeWindow(), window.get());

    ClickAndType("FLDLGNAME", Str("MarkerField"));
    ClickAndType("FLDLEN", Str("15"));
    ClickAndType("DESCRIPTION", Str("Descrizione scritta"));
    QTest::mouseClick(window->btConferma, Qt::LeftButton);
    test::SaveScreenshot(window.get(), Str("InactiveWindowConfirm"));

    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(dm->tbFields()->State(), dsBrowse);
    QFile file(Folder() + Str("Sales/XMLClasses/TDictTable.TCustomer.1.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QByteArray xml = file.readAll();
    EXPECT_TRUE(xml.contains("<FldLgName>MarkerField</FldLgName>"));
    EXPECT_TRUE(xml.contains("Descrizione scritta"));
}

}  // namespace
