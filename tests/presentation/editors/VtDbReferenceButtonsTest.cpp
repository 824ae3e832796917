/*
 * Tests the reference buttons control by binding it to the Customer field of a two-row dataset:
 * row 1 holds "C-7" and row 2 is null. The control sits on a shown form beside a plain line edit,
 * and the messages the application would display are collected. Orders builds this fixture, and
 * each test creates its own. States reduces the lookup and clear buttons to a two-letter string.
 * The tests cover enabling under different field and dataset conditions, the glyph for required
 * fields, how clear and lookup put the dataset into edit, key matching including modifiers,
 * keeping focus when a write fails, and how the buttons split the width.
 */
#include "VtDbReferenceButtons.h"

#include "Application.h"
#include "Screenshots.h"
#include "TestUtils.h"
#include "VtXButtons.h"
#include "db/DBClient.h"
#include "db/Fields.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace corvix {
namespace {

// Orders with a reference to their customer, edited by reference buttons on a form.
struct Orders {
    TClientDataSet cds;
    TDataSource source;
    QWidget form;
    // Gives the focus somewhere to move to, which makes the control write its text on exit.
    QLineEdit* other = nullptr;
    TVtDbReferenceButtons* rb = nullptr;
    QStringList shown;
    // Exceptions the application would display are appended to shown as text.
    test::Override<TExceptionShower> shower{[] { return SetApplicationExceptionShower({}); },
                                            SetApplicationExceptionShower,
                                            [this](const std::exception& e) { shown << QString::fromUtf8(e.what()); }};
    Orders()
    {
        cds.FieldDefs().Add("Id", ftInteger);
        cds.FieldDefs().Add("Customer", ftString, 40);
        cds.CreateDataSet();
        cds.AppendRecord({1, "C-7"});
        cds.AppendRecord({2, QVariant()});
        cds.First();
        source.SetDataSet(&cds);
        form.resize(220, 90);
        other = new QLineEdit(&form);
        other->setGeometry(100, 30, 100, 21);
        rb = new TVtDbReferenceButtons(&form);
        rb->setObjectName(QStringLiteral("rbCustomer"));
        rb->SetBoundCaption(QStringLiteral("Cliente"));
        rb->move(20, 30);
        rb->SetDataSource(&source);
        rb->SetDataField(QStringLiteral("Customer"));
        form.show();
    }
    TField* Customer() const { return cds.FieldByName("Customer"); }
    QString States() const
    {
        // "L" when lookup is enabled and "C" when clear is enabled, "-" otherwise. For example,
        // "L-" is a null field that is not read-only.
        return QString::fromLatin1(rb->LookupButton()->isEnabled() ? "L" : "-") +
               QString::fromLatin1(rb->ClearButton()->isEnabled() ? "C" : "-");
    }
};

TEST(VtDbReferenceButtons, ButtonsFollowTheFieldTheDatasetAndReadOnly)
{
    Orders o;
    // The default size is two 21-wide square buttons side by side.
    EXPECT_EQ(o.rb->size(), QSize(42, 21));
    EXPECT_EQ(o.rb->LookupButton()->toolTip(), QStringLiteral("Ispeziona riferimento"));
    EXPECT_EQ(o.rb->ClearButton()->toolTip(), QStringLiteral("Svuota riferimento"));
    EXPECT_EQ(o.rb->LookupShortCut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(o.rb->ClearShortCut(), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(o.rb->LookupButton()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(o.rb->isEmpty());
    test::SaveScreenshot(&o.form, QStringLiteral("vt_db_reference_buttons"));
    struct Case {
        const char* what;
        std::function<void(Orders&)> set;
        const char* states;
    };
    const Case cases[] = {
        {"a value", [](Orders&) {}, "LC"},
        {"null", [](Orders& o) { o.cds.Next(); }, "L-"},
        {"read-only", [](Orders& o) { o.rb->SetReadOnly(true); }, "--"},
        {"no field", [](Orders& o) { o.rb->SetDataField({}); }, "--"},
        {"inactive", [](Orders& o) { o.cds.Close(); }, "--"},
    };
    // Each case gets a fresh fixture, so one case's read-only flag, cleared field or closed
    // dataset cannot reach the next.
    for (const Case& c : cases) {
        Orders fresh;
        c.set(fresh);
        EXPECT_EQ(fresh.States(), QString::fromLatin1(c.states)) << c.what;
    }
    // Clearing the field turns the clear button off at once.
    o.cds.Edit();
    // Clearing while editing updates the buttons without moving the record.
    o.Customer()->Clear();
    EXPECT_EQ(o.States(), QStringLiteral("L-"));
    EXPECT_TRUE(o.rb->isEmpty());
}

TEST(VtDbReferenceButtons, ARequiredFieldShowsTheFindGlyph)
{
    Orders o;
    EXPECT_EQ(o.rb->ImageName(), QStringLiteral("VT_RBELLIPSIS"));
    const qint64 ellipsis = o.rb->LookupButton()->icon().cacheKey();
    o.Customer()->SetRequired(true);
    // Setting Required alone changes nothing; the glyph is chosen again only when the data
    // updates, here by moving to row 2.
    EXPECT_EQ(o.rb->ImageName(), QStringLiteral("VT_RBELLIPSIS")) << "until the next update";
    o.cds.Next();
    EXPECT_EQ(o.rb->ImageName(), QStringLiteral("VT_RBFIND"));
    // A changed cache key shows the icon itself was replaced, not only the name.
    EXPECT_NE(o.rb->LookupButton()->icon().cacheKey(), ellipsis);
    test::SaveScreenshot(&o.form, QStringLiteral("vt_db_reference_buttons_required"));
    o.Customer()->SetRequired(false);
    // Moving back after unsetting Required restores the ellipsis glyph.
    o.cds.Prior();
    EXPECT_EQ(o.rb->ImageName(), QStringLiteral("VT_RBELLIPSIS"));
}

TEST(VtDbReferenceButtons, ClearAndLookupEditTheDatasetFirst)
{
    Orders o;
    int lookups = 0;
    o.rb->OnLookupButtonClick = [&](QObject* sender) {
        EXPECT_EQ(sender, o.rb);
        ++lookups;
    };
    // The click calls the handler with the control as sender and leaves the dataset in edit. Each
    // Cancel that follows returns it to browse for the next step.
    QTest::mouseClick(o.rb->LookupButton(), Qt::LeftButton);
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(o.cds.State(), dsEdit) << "the lookup leaves the dataset editing";
    o.cds.Cancel();

    // Without a handler the clear button clears the field.
    QTest::mouseClick(o.rb->ClearButton(), Qt::LeftButton);
    EXPECT_TRUE(o.Customer()->IsNull());
    EXPECT_EQ(o.cds.State(), dsEdit);
    o.cds.Cancel();
    // With one, only the handler runs.
    int clears = 0;
    o.rb->OnClearButtonClick = [&](QObject*) { ++clears; };
    // The popup menu items run the same clear and lookup commands as the buttons.
    o.rb->PopupMenu()->ClearItem()->trigger();
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(o.Customer()->AsString(), QStringLiteral("C-7"));
    o.rb->PopupMenu()->LookupItem()->trigger();
    EXPECT_EQ(lookups, 2);
    EXPECT_EQ(o.rb->PopupMenu()->LookupItem()->text(), QStringLiteral("Ispeziona riferimento"));
    o.cds.Cancel();

    // A dataset that cannot edit: the commands do nothing, ClearFieldContent says why.
    o.source.SetAutoEdit(false);
    o.rb->OnClearButtonClick = nullptr;
    // Without auto edit, both commands return quietly: no handler call and no change.
    o.rb->ClearCommand();
    o.rb->LookupCommand();
    EXPECT_EQ(lookups, 2);
    EXPECT_EQ(o.Customer()->AsString(), QStringLiteral("C-7"));
    try {
        // Unlike the commands, ClearFieldContent reports why it cannot edit, by throwing.
        o.rb->ClearFieldContent();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Impossibile editare il campo se non si è in fase di inserimento/modifica"));
    }
    EXPECT_EQ(o.Customer()->AsString(), QStringLiteral("C-7"));
    o.source.SetAutoEdit(true);
    // With auto edit back on, the same call puts the dataset into edit and nulls the field.
    o.rb->ClearFieldContent();
    EXPECT_TRUE(o.Customer()->IsNull());
    EXPECT_TRUE(o.shown.isEmpty()) << o.shown.join(u'\n').toStdString();
}

TEST(VtDbReferenceButtons, KeysCompareTheKeyAndItsModifiers)
{
    Orders o;
    int lookups = 0;
    o.rb->OnLookupButtonClick = [&](QObject*) { ++lookups; };
    o.form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&o.form));
    o.rb->setFocus();
    // The control hands its focus to the lookup button, and CanFocus reports false for the control
    // itself.
    EXPECT_TRUE(o.rb->LookupButton()->hasFocus()) << "the focus passes to the lookup button";
    EXPECT_FALSE(o.rb->CanFocus());
    QTest::keyClick(o.rb->LookupButton(), Qt::Key_F3);
    EXPECT_EQ(lookups, 1);
    // Shortcuts match the key together with its modifiers, so Shift+F3 is not F3.
    QTest::keyClick(o.rb->LookupButton(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(lookups, 1) << "Shift+F3 is another key";
    // The earlier F3 lookup left the dataset in edit; Cancel restores row 1 before the delete
    // checks.
    o.cds.Cancel();
    for (Qt::KeyboardModifiers modifiers : {Qt::ControlModifier, Qt::ShiftModifier}) {
        QTest::keyClick(o.rb->LookupButton(), Qt::Key_Delete, modifiers);
        EXPECT_EQ(o.Customer()->AsString(), QStringLiteral("C-7")) << "Ctrl+Del and Shift+Del keep the reference";
    }
    // The keypad modifier does not block the match, so keypad Delete clears like plain Delete.
    QTest::keyClick(o.rb->LookupButton(), Qt::Key_Delete, Qt::KeypadModifier);
    EXPECT_TRUE(o.Customer()->IsNull()) << "Del of the keypad clears";
    o.cds.Cancel();
    QTest::keyClick(o.rb, Qt::Key_Delete);
    EXPECT_TRUE(o.Customer()->IsNull()) << "on the control itself too";
    o.cds.Cancel();
    // Esc shows the field's stored text again.
    o.rb->SetText(QStringLiteral("typed"));
    // Esc replaces the typed text with the field's stored "C-7".
    QTest::keyClick(o.rb->LookupButton(), Qt::Key_Escape);
    EXPECT_EQ(o.rb->Text(), QStringLiteral("C-7"));
    // Read-only: the link refuses the edit state, the keys do nothing.
    o.rb->SetReadOnly(true);
    // Read-only, neither Delete nor F3 changes the field or calls the handler.
    QTest::keyClick(o.rb, Qt::Key_Delete);
    QTest::keyClick(o.rb, Qt::Key_F3);
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(o.Customer()->AsString(), QStringLiteral("C-7"));
}

TEST(VtDbReferenceButtons, AFailedWriteOnExitKeepsTheFocus)
{
    Orders o;
    // Any write to the field fails validation with this message.
    o.Customer()->OnValidate = [](TField*) { throw EDatabaseError(QStringLiteral("Cliente sconosciuto")); };
    o.form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&o.form));
    o.rb->setFocus();
    o.cds.Edit();
    o.rb->SetText(QStringLiteral("C-9"));
    // Leaving the control tries the write. The error is displayed, focus returns to the lookup
    // button, and the field keeps "C-7".
    o.other->setFocus();
    EXPECT_EQ(o.shown, QStringList{QStringLiteral("Cliente sconosciuto")});
    EXPECT_TRUE(o.rb->LookupButton()->hasFocus());
    EXPECT_EQ(o.Customer()->AsString(), QStringLiteral("C-7"));
    // A good value leaves.
    o.Customer()->OnValidate = nullptr;
    // With no validator, the same exit writes "C-9" and the focus moves on.
    o.other->setFocus();
    EXPECT_TRUE(o.other->hasFocus());
    EXPECT_EQ(o.Customer()->AsString(), QStringLiteral("C-9"));
}

TEST(VtDbReferenceButtons, TheButtonsShareTheWidth)
{
    Orders o;
    o.rb->resize(43, 21);
    // Each button takes 43 / 2 = 21 pixels, so the last column is left uncovered.
    EXPECT_EQ(o.rb->LookupButton()->geometry(), QRect(0, 0, 21, 21));
    EXPECT_EQ(o.rb->ClearButton()->geometry(), QRect(21, 0, 21, 21)) << "the last column stays uncovered";
    o.rb->SetBounds(20, 30, 80, 30);
    // At 80 by 30, each button is 40 wide and as tall as the control.
    EXPECT_EQ(o.rb->ClearButton()->geometry(), QRect(40, 0, 40, 30));
    EXPECT_EQ(o.rb->BoundLabel()->text(), QStringLiteral("Cliente"));
    // The caption label sits above the control's top edge at y 30.
    EXPECT_LT(o.rb->BoundLabel()->geometry().bottom(), 30) << "the caption stays above the control";
}

}  // namespace
}  // namespace corvix
