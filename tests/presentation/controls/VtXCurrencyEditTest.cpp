/*
 * Tests the currency edit and its data-aware variant by typing key scripts into a shown window and
 * checking the text and the caret afterwards. Digits fill the integer part, a decimal key moves
 * into the decimals, thousands separators are rebuilt after each key, and Backspace or Delete next
 * to a separator removes the digit beyond it. The table runs each case with a fresh Form under
 * either the Italian settings ("." for thousands, "," for decimals) or the invariant ones (the
 * reverse), so neither focus nor format settings carry over between cases. Further tests cover the
 * setters' limits, the currency sign and negative values, and how a bound edit takes its format
 * from its field.
 */
#include "VtXCurrencyEdit.h"

#include "Screenshots.h"
#include "TestUtils.h"
#include "VtLibMessages.h"
#include "db/DBClient.h"
#include "db/Fields.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace corvix;

namespace {

// Types a key script into the focused edit: characters as they are, and "<" Backspace,
// ">" Delete, "^" Escape, "B" Home, "E" End, "L" Left, "R" Right, "A" select all.
void TypeScript(QWidget* edit, const QString& script)
{
    // Keys not listed below go through toLatin1, so a script holds only Latin-1 characters; the
    // letters B, E, L, R and A stand for keys and cannot be typed as text.
    for (const QChar c : script) {
        switch (c.unicode()) {
        case u'<': QTest::keyClick(edit, Qt::Key_Backspace); break;
        case u'>': QTest::keyClick(edit, Qt::Key_Delete); break;
        case u'^': QTest::keyClick(edit, Qt::Key_Escape); break;
        case u'B': QTest::keyClick(edit, Qt::Key_Home); break;
        case u'E': QTest::keyClick(edit, Qt::Key_End); break;
        case u'L': QTest::keyClick(edit, Qt::Key_Left); break;
        case u'R': QTest::keyClick(edit, Qt::Key_Right); break;
        case u'A': QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier); break;
        default: QTest::keyClick(edit, c.toLatin1()); break;
        }
    }
}

// A window with an edit to type into and another control to leave it for.
struct Form {
    QWidget window;
    QLineEdit* other = new QLineEdit(&window);
    Form()
    {
        window.resize(260, 80);
        other->move(10, 44);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void Enter(QWidget* edit)
    {
        other->setFocus();
        edit->setFocus();
        QApplication::processEvents();
    }
};

}  // namespace

TEST(VtXCurrencyEditTest, KeysFollowTheCashRegisterUnderBothSeparators)
{
    struct Case {
        bool italian;
        QString start;  // empty: a new edit
        QString keys;
        QString text;
        int caret;
    };
    // On entry the caret sits at the end of the integer part, and a first digit replaces the
    // value. Trace of "L9" on "1.234,56": the caret moves from 5 to 4, the 9 goes before the "4",
    // and "12394" is regrouped as "12.394,56" with the caret at 5. Digits past the second decimal
    // are dropped, so "123,456" gives "123,45".
    const Case cases[] = {
        {true, "", "", "0,00", 1},
        {true, "", "123", "123,00", 3},
        {true, "", "123,4", "123,40", 5},
        {true, "", "123,456", "123,45", 6},
        {true, "", "123.4", "123,40", 5},  // the full stop is the decimal key too
        {true, "1.234,56", "9", "9,00", 1},
        {true, "1.234,56", "L9", "12.394,56", 5},
        {true, "1.234,56", "E<", "1.234,50", 7},
        {true, "1.234,56", "BRR<", "234,56", 0},
        {true, "1.234,56", "BR<", "234,56", 0},
        {true, "1.234,56", "R<", "123,56", 3},  // right after the separator: the last integer digit goes
        {true, "1.234,56", "BR>", "134,56", 1},
        {true, "1.234,56", "B>", "234,56", 0},
        {true, "123,45", ">", "123,05", 5},
        {true, "123,45", "E^", "123,45", 3},
        {true, "1.234,56", "A7", "7,00", 1},
        {true, "1.234,56", "A>", "0,00", 1},
        {true, "", "12-", "12,00", 2},  // positive values only
        {true, "", "12x", "12,00", 2},
        {false, "", "1234", "1,234.00", 5},
        {false, "", "1234.5", "1,234.50", 7},
        {false, "", "1234,5", "1,234.50", 7},
        {false, "1,234.56", "E<<", "1,234.00", 6},
        {false, "1,234.56", "BRR<", "234.56", 0},
        {false, "12,345,678.00", "BRR>", "1,245,678.00", 3},  // over the thousands separator
        {false, "12,345,678.00", "BRRR>", "1,245,678.00", 3},
    };
    // Trace of "BRR>" on "12,345,678.00": the caret stops at 2, before the comma, and Delete skips
    // the separator to remove the 3. The text is then regrouped as "1,245,678.00", caret 3.
    for (const Case& k : cases) {
        // The invariant settings have English separators.
        TScopedFormatSettings settings(k.italian ? test::ItalianFormatSettings() : InvariantFormatSettings());
        Form form;
        auto* edit = new TVtXCurrencyEdit(&form.window);
        edit->setGeometry(10, 10, 120, 24);
        edit->show();
        // An empty start keeps a new edit, which shows "0,00".
        if (!k.start.isEmpty())
            edit->setText(k.start);
        form.Enter(edit);
        TypeScript(edit, k.keys);
        EXPECT_EQ(edit->text(), k.text) << k.start.toStdString() << " + " << k.keys.toStdString();
        EXPECT_EQ(edit->cursorPosition(), k.caret) << k.start.toStdString() << " + " << k.keys.toStdString();
    }
}

TEST(VtXCurrencyEditTest, SettersSignAndNegativeValues)
{
    TScopedFormatSettings settings(test::ItalianFormatSettings());
    Form form;
    auto* edit = new TVtXCurrencyEdit(&form.window);
    edit->setGeometry(10, 10, 140, 24);
    edit->show();
    EXPECT_EQ(edit->text(), "0,00");
    EXPECT_EQ(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    // TextOrError returns the lambda's text or the error class and message. Both invalid setters
    // raise, and the checks below confirm that the previous values, 15 and positive only, survive.
    EXPECT_EQ(test::TextOrError([&] {
                  edit->SetMaxLength(0);
                  return QString("set");
              }),
              "EComponentError: " + VtLibMessages::ERR_MAX_LENGTH());
    EXPECT_EQ(test::TextOrError([&] {
                  edit->SetNumberValues({});
                  return QString("set");
              }),
              "EComponentError: " + VtLibMessages::ERR_NUM_VALUES());
    EXPECT_EQ(edit->MaxLength(), 15);
    EXPECT_EQ(edit->NumberValues(), TNumberValues(nvPositive));

    edit->SetDecimals(14);  // not below MaxLength - 1
    // The refused value leaves the decimals at 2.
    EXPECT_EQ(edit->Decimals(), 2);
    // Zero decimals drops the decimal part from the format and from the text; 3 decimals gives
    // "#,##0.000".
    edit->SetDecimals(0);
    EXPECT_EQ(edit->FormatString(), "#,##0");
    EXPECT_EQ(edit->text(), "0");
    edit->SetDecimals(3);
    EXPECT_EQ(edit->FormatString(), "#,##0.000");

    edit->SetTextAsFloat(1234.5);
    EXPECT_EQ(edit->text(), "1.234,500");
    // The sign is put in front with a space, and TextAsFloat still reads 1234.5 past it.
    edit->SetSigla("EUR");
    EXPECT_EQ(edit->text(), "EUR 1.234,500");
    EXPECT_DOUBLE_EQ(edit->TextAsFloat(), 1234.5);
    edit->SetSigla("USD");
    EXPECT_EQ(edit->text(), "USD 1.234,500");
    form.Enter(edit);
    EXPECT_EQ(edit->text(), "1.234,500") << "the sign is away while typing";
    // Entering removes the sign and puts the caret at 5, the end of "1.234"; the 9 then replaces
    // the value, giving "9,000".
    EXPECT_EQ(edit->cursorPosition(), 5);
    TypeScript(edit, "9");
    form.other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(edit->text(), "USD 9,000") << "and back after leaving";

    edit->SetSigla({});
    edit->SetDecimals(2);
    // With negatives allowed, "-" makes the value negative and "+" makes it positive again.
    edit->SetNumberValues(nvNegative | nvPositive);
    form.Enter(edit);
    TypeScript(edit, "A12-");
    EXPECT_EQ(edit->text(), "-12,00");
    EXPECT_DOUBLE_EQ(edit->TextAsFloat(), -12);
    TypeScript(edit, "+");
    EXPECT_EQ(edit->text(), "12,00");

    edit->SetNumberValues(nvNegative);
    // With negative values only, a plain 5 becomes -5.
    TypeScript(edit, "A5");
    EXPECT_EQ(edit->text(), "-5,00") << "without positive values every value is negative";

    // The limit counts the whole text, so "123,00" fills six characters and the 4 and 5 are
    // refused.
    edit->SetMaxLength(6);
    edit->SetNumberValues(nvPositive);
    TypeScript(edit, "A12345");
    EXPECT_EQ(edit->text(), "123,00") << "six characters at most";
    test::SaveScreenshot(&form.window, "VtXCurrencyEdit");

    // Read-only, neither digits nor Backspace change the text.
    edit->setReadOnly(true);
    TypeScript(edit, "9<");
    EXPECT_EQ(edit->text(), "123,00");
}

TEST(VtXCurrencyEditTest, DataAwareEditTakesTheFieldsFormat)
{
    TScopedFormatSettings settings(test::ItalianFormatSettings());
    TClientDataSet cds;
    cds.FieldDefs().Add("Qty", ftInteger);
    cds.FieldDefs().Add("Price", ftFloat);
    cds.FieldDefs().Add("Rate", ftFloat);
    cds.CreateDataSet();
    // Price's display format carries " EUR", but the edit types with its numeric part "#,##0.000"
    // only. Rate has an edit format, which wins over its display format.
    qobject_cast<TNumericField*>(cds.FieldByName("Price"))->SetDisplayFormat("#,##0.000 EUR");
    qobject_cast<TNumericField*>(cds.FieldByName("Rate"))->SetDisplayFormat("0.0");
    qobject_cast<TNumericField*>(cds.FieldByName("Rate"))->SetEditFormat("0.0000");
    cds.AppendRecord({7, 1234.5, 0.25});
    TDataSource source;
    source.SetDataSet(&cds);
    Form form;
    auto bind = [&](const QString& field, int top) {
        auto* edit = new TVtXDBCurrencyEdit(&form.window);
        edit->setGeometry(140, top, 110, 24);
        edit->SetDataField(field);
        edit->SetDataSource(&source);
        edit->show();
        return edit;
    };
    TVtXDBCurrencyEdit* qty = bind("Qty", 4);
    TVtXDBCurrencyEdit* price = bind("Price", 30);
    TVtXDBCurrencyEdit* rate = bind("Rate", 56);
    form.window.resize(260, 90);

    form.Enter(qty);
    // The integer field gives "###0" with no decimals, so the decimal key leaves "42" as it was.
    EXPECT_EQ(qty->FormatFloat(), "###0");
    EXPECT_EQ(qty->Decimals(), 0);
    TypeScript(qty, "42");
    EXPECT_EQ(qty->text(), "42");
    TypeScript(qty, ",");  // the field takes no decimal separator: the caret goes home
    EXPECT_EQ(qty->text(), "42");

    form.Enter(price);
    EXPECT_EQ(price->FormatFloat(), "#,##0.000");
    EXPECT_EQ(price->text(), "1.234,500");
    EXPECT_EQ(price->cursorPosition(), 5);
    TypeScript(price, "L9");
    EXPECT_EQ(price->text(), "12.394,500");

    form.Enter(rate);
    EXPECT_EQ(rate->FormatFloat(), "0.0000") << "the edit format before the display format";
    EXPECT_EQ(rate->text(), "0,2500");
    // The rate is entered as "0,2500", and ",75" types 75 into the decimals, giving 0.75.
    TypeScript(rate, ",75");
    form.other->setFocus();
    QApplication::processEvents();
    // Leaving writes each edit's value to its field, and Post stores the record; the price then
    // shows again with " EUR".
    cds.Post();
    EXPECT_EQ(cds.FieldByName("Qty")->AsInteger(), 42);
    EXPECT_DOUBLE_EQ(cds.FieldByName("Price")->AsFloat(), 12394.5);
    EXPECT_DOUBLE_EQ(cds.FieldByName("Rate")->AsFloat(), 0.75);
    EXPECT_EQ(price->text(), "12.394,500 EUR") << "the display format shows again after posting";
    test::SaveScreenshot(&form.window, "VtXDBCurrencyEdit");

    // Delete is refused while the data source browses without editing by itself.
    source.SetAutoEdit(false);
    form.Enter(price);
    TypeScript(price, "B>");
    EXPECT_EQ(cds.State(), dsBrowse);
    EXPECT_DOUBLE_EQ(cds.FieldByName("Price")->AsFloat(), 12394.5);
}
