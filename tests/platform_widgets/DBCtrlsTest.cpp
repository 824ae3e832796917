#include "DBCtrls.h"
#include "MemDataSet.h"
#include "Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace corvix;
using corvix::test::TMemDataSet;

namespace {

// What comes in through the menu, or as a key whose text is not a plain printable character,
// changes the field like any typed key: through the mask when the field has one.
TEST(DBEditTest, APasteByTheMenuAndAnyTypedTextReachTheField)
{
    const QString emoji = QString::fromUtf8("\U0001F600");
    struct Case {
        QString mask;
        bool byMenu;
        QString posted;
    };
    const Case cases[] = {
        {QStringLiteral("LLL;1;_"), true, QStringLiteral("xyz")},
        {QString(), false, QStringLiteral("abc") + emoji},
        {QStringLiteral("LLL;1;_"), false, QStringLiteral("abc")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask.toStdString() + (c.byMenu ? " by the menu" : " typed"));
        TMemDataSet list;
        list.defs = {{QStringLiteral("Code"), ftString, 10}};
        list.AddRow({QStringLiteral("abc")});
        list.Open();
        TField* code = list.FieldByName(QStringLiteral("Code"));
        code->SetEditMask(c.mask);
        TDataSource source;
        source.SetDataSet(&list);
        TDBEdit edit;
        edit.SetDataSource(&source);
        edit.SetDataField(QStringLiteral("Code"));
        if (c.byMenu) {
            list.Edit();
            edit.setCursorPosition(0);
            QGuiApplication::clipboard()->setText(QStringLiteral("xyz"));
            const std::unique_ptr<QMenu> menu(edit.CreateContextMenu());
            for (QAction* action : menu->actions())
                if (action->objectName() == QLatin1String("edit-paste"))
                    action->trigger();
        } else {
            edit.setCursorPosition(edit.text().size());
            QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, emoji, {});
        }
        list.Post();
        EXPECT_EQ(code->AsString(), c.posted);
    }
}

// A dataset closed and opened again while its controls are off may come back on another record, or
// with other values, through the same fields: when the controls are on again, an editor shows the
// current record, as the grid does.
TEST(DBEditTest, AReopeningWithTheControlsOffShowsTheCurrentRecord)
{
    struct Case {
        const char* name;
        bool moves;  // the reopened dataset is moved to the second record; else the first one's value changes
        QString shown;
    };
    const Case cases[] = {
        {"moved", true, QStringLiteral("xyz")},
        {"changed", false, QStringLiteral("new")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMemDataSet list;
        list.defs = {{QStringLiteral("Code"), ftString, 10}};
        auto* code = new TStringField(&list);
        code->SetFieldName(QStringLiteral("Code"));
        code->SetSize(10);
        code->SetDataSet(&list);
        list.AddRow({QStringLiteral("abc")});
        list.AddRow({QStringLiteral("xyz")});
        list.Open();
        TDataSource source;
        source.SetDataSet(&list);
        TDBEdit edit;
        edit.SetDataSource(&source);
        edit.SetDataField(QStringLiteral("Code"));
        ASSERT_EQ(edit.text(), QStringLiteral("abc"));

        list.DisableControls();
        list.Close();
        if (!c.moves)
            list.rows[0].values[0] = QStringLiteral("new");
        list.Open();
        if (c.moves)
            list.Next();
        list.EnableControls();
        EXPECT_EQ(code->AsString(), c.shown);
        EXPECT_EQ(edit.text(), c.shown);
    }
}

// Two editors typed into, neither left (the window was not active): the post takes both texts,
// also when the first one taken sets the other's field by a rule (a name that gives an empty
// description its own).
TEST(DBEditTest, ThePostTakesEveryTextTypedAlsoWhenARuleSetsItsField)
{
    TMemDataSet list;
    list.defs = {{QStringLiteral("Name"), ftString, 20}, {QStringLiteral("Description"), ftString, 40}};
    list.AddRow({QString(), QString()});
    list.Open();
    TField* name = list.FieldByName(QStringLiteral("Name"));
    TField* description = list.FieldByName(QStringLiteral("Description"));
    name->OnChange = [description](TField* field) {
        if (description->AsString().isEmpty())
            description->SetAsString(field->AsString());
    };
    TDataSource source;
    source.SetDataSet(&list);
    TDBEdit nameEdit;
    nameEdit.SetDataSource(&source);
    nameEdit.SetDataField(QStringLiteral("Name"));
    TDBEdit descriptionEdit;
    descriptionEdit.SetDataSource(&source);
    descriptionEdit.SetDataField(QStringLiteral("Description"));
    QTest::keyClicks(&nameEdit, QStringLiteral("Code"));
    QTest::keyClicks(&descriptionEdit, QStringLiteral("Typed"));
    list.Post();
    EXPECT_EQ(name->AsString(), QStringLiteral("Code"));
    EXPECT_EQ(description->AsString(), QStringLiteral("Typed"));
    EXPECT_EQ(descriptionEdit.text(), QStringLiteral("Typed"));
}

// A look-up box asks, at least, for the room of its longest item, up to a limit in average
// characters: a longer item is cut at its minimum size rather than widen the page that holds it.
TEST(DBLookupComboBoxTest, TheMinimumWidthHoldsTheLongestItemUpToALimit)
{
    struct Case {
        QString longest;
        bool capped;
    };
    const Case cases[] = {
        {QStringLiteral("Uno"), false},
        {QStringLiteral("Un testo di trenta caratteri.."), false},
        {QString(300, u'W'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.longest.size());
        TMemDataSet list;
        list.defs = {{QStringLiteral("Id"), ftInteger}, {QStringLiteral("Name"), ftString, 400}};
        list.AddRow({1, QStringLiteral("Due")});
        list.AddRow({2, c.longest});
        list.Open();
        TDataSource source;
        source.SetDataSet(&list);
        QWidget page;
        auto* layout = new QHBoxLayout(&page);
        auto* box = new TDBLookupComboBox(&page);
        layout->addWidget(box);
        page.show();
        box->SetListSource(&source, QStringLiteral("Id"), QStringLiteral("Name"));
        QApplication::processEvents();

        const QSize minimum = box->minimumSizeHint();
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.rect = QRect(QPoint(), minimum);
        const QRect text =
            box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        const int limit = TDBLookupComboBox::MaxMinimumItemChars * box->fontMetrics().averageCharWidth();
        const int longest = box->fontMetrics().horizontalAdvance(c.longest);
        EXPECT_GE(text.width(), qMin(longest, limit));
        EXPECT_EQ(minimum.height(), box->sizeHint().height());
        if (c.capped) {
            EXPECT_LT(minimum.width(), box->sizeHint().width());
            EXPECT_LT(page.minimumSizeHint().width(), longest) << "the page stays narrower than the item";
            page.resize(page.minimumSizeHint());
            box->setCurrentIndex(1);
            test::SaveScreenshot(&page, QStringLiteral("platform_dblookupcombobox_capped"));
        } else {
            EXPECT_EQ(minimum.width(), box->sizeHint().width());
        }
    }
}

}  // namespace
