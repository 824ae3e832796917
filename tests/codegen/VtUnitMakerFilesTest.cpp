// The files the unit maker writes: golden texts, the compiler's verdict, the overwrite and child
// rules, refused fillings and failed writes.

#include "VtUnitMaker.h"

#include "TestUtils.h"
#include "UnitMakerFixtures.h"
#include "VtMultiLanguage.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace corvix;
using namespace corvix::vtunitmaker_enums;
using namespace corvix::test;

namespace {

// Expected unit texts are read from the folder "golden" under the working folder. FileBytes
// answers an empty text for a missing file, so a missing golden file shows up as a difference at
// its first line and the test does not crash.
QByteArray Golden(const QString& name)
{
    return FileBytes("golden/" + name);
}

// Compares texts line by line, so that a failure shows the first line that differs.
void ExpectSameBytes(const QByteArray& actual, const QByteArray& expected, const QString& name)
{
    // Equal texts return at once, so the splitting below runs only for a failure.
    if (actual == expected)
        return;
    // Splitting on '\n' alone leaves the '\r' of each CRLF line end on its line, so a unit that
    // differs only in its line ends is still reported, at the first such line.
    const QList<QByteArray> a = actual.split('\n');
    const QList<QByteArray> e = expected.split('\n');
    for (qsizetype i = 0; i < std::max(a.size(), e.size()); ++i) {
        const QByteArray left = i < a.size() ? a[i] : QByteArray("<missing>");
        const QByteArray right = i < e.size() ? e[i] : QByteArray("<missing>");
        if (left != right) {
            // ADD_FAILURE records the failure without leaving the test, so the caller's checks of
            // other files still run. Lines are counted from 1.
            ADD_FAILURE() << name.toStdString() << " line " << i + 1 << ":\n  written:  " << left.toStdString()
                          << "\n  expected: " << right.toStdString();
            // Only the first differing line is reported, which gives one failure per compared
            // file.
            return;
        }
    }
}

// The getter and setter of the current application language go to Override together with the
// wanted language. Tests hold the result in a local for their whole body. The units' generated
// comments and the maker's messages then come out in that language: Italian in "NON MODIFICARE…"
// and "Impossibile generare", English in "Cannot generate the unit".
Override<TAppLanguage> Language(TAppLanguage language)
{
    return Override<TAppLanguage>(GetCurrentLanguage, SetCurrentLanguage, language);
}

}  // namespace

// A filled master written into an empty folder must give exactly the three golden units, byte for
// byte, and fpc must take them. A second run of the same maker must then change nothing.
TEST(VtUnitMakerFilesTest, MasterWritesTheGoldenUnitsThatTheCompilerTakes)
{
    // The golden units hold the English header texts that the current language selects, so English
    // is set for the whole test.
    const auto language = Language(mlEnglish);
    TempFolder folder;
    TVtUnitMaker maker;
    FillOrderMaster(maker, folder.Path());
    // A true first argument lets the run rewrite existing model and resource units, as
    // OverwriteAndChildRules shows; the folder is empty here, so each unit is new.
    maker.CreateUnit(true, false);

    ExpectSameBytes(FileBytes(folder.File("MModel.pas")), Golden("MModel.pas"), "MModel.pas");
    ExpectSameBytes(FileBytes(folder.File("MModelConsts.pas")), Golden("MModelConsts.pas"), "MModelConsts.pas");
    ExpectSameBytes(FileBytes(folder.File("MOrder.pas")), Golden("MOrder.pas"), "MOrder.pas");
    // Exactly three files are expected: the model unit MModel, its resource unit MModelConsts and
    // the child unit MOrder that the filling names. Any other file written would raise the count.
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files).size(), 3);
    // CompileUnits compiles in the given order and stops at the first unit fpc refuses, answering
    // its output. An empty answer therefore means all three compiled; the resource unit is listed
    // first and the child unit last.
    EXPECT_EQ(CompileUnits(folder.Path(), {"MModelConsts", "MModel", "MOrder"}), QString());

    // The standard units are in the lists once: a second run writes the same bytes.
    const QStringList before = FolderState(folder.Path());
    // An existing child unit is never rewritten, so it is removed here. The second run then writes
    // it again, and it takes part in the comparison below.
    QFile::remove(folder.File("MOrder.pas"));
    // The same maker runs a second time, and its uses lists still hold what they held after the
    // first run.
    maker.CreateUnit(true, false);
    // FolderState lists names and contents, so equality means every unit was written again under
    // the same name with the same bytes.
    EXPECT_EQ(FolderState(folder.Path()), before);
    // These are the counts after both runs; a standard unit added again by the second run would
    // raise them above 7 and 4.
    EXPECT_EQ(maker.InterfaceUses()->Count(), 7);
    EXPECT_EQ(maker.ImplementationUses()->Count(), 4);
}

// Units already in the folder under another letter case are the ones written (the model and
// resource units) or kept (a child unit), under the names they have.
TEST(VtUnitMakerFilesTest, UnitsInAnotherLetterCaseAreTheOnesInTheFolder)
{
    const auto language = Language(mlEnglish);
    TempFolder folder;
    // Three files in other letter cases, each holding "old", play the units of an earlier run.
    for (const char* name : {"mmodel.pas", "MMODELCONSTS.PAS", "morder.Pas"}) {
        QFile file(folder.File(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    TVtUnitMaker maker;
    FillOrderMaster(maker, folder.Path());
    maker.CreateUnit(true, false);

    // QDir::Name without IgnoreCase sorts by character code, so the upper-case "MMODELCONSTS.PAS"
    // comes before the lower-case names. A unit written under its own spelling, such as
    // "MModel.pas", would add a fourth entry.
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files, QDir::Name),
              QStringList({"MMODELCONSTS.PAS", "mmodel.pas", "morder.Pas"}));
    // The model and resource units are rewritten in place with the golden contents, under the
    // names they already had.
    ExpectSameBytes(FileBytes(folder.File("mmodel.pas")), Golden("MModel.pas"), "mmodel.pas");
    ExpectSameBytes(FileBytes(folder.File("MMODELCONSTS.PAS")), Golden("MModelConsts.pas"), "MMODELCONSTS.PAS");
    // The child unit still holds "old" although the run rewrites units, because an existing child
    // unit is kept whatever its letter case.
    EXPECT_EQ(FileBytes(folder.File("morder.Pas")), QByteArray("old"));
}

// When a multi-language unit is named, the resource unit carries its texts as message functions.
// Its golden text is a separate file from the plain one.
TEST(VtUnitMakerFilesTest, ResourceUnitWithMessageFunctions)
{
    const auto language = Language(mlItalian);
    TempFolder folder;
    TVtUnitMaker maker;
    FillOrderMaster(maker, folder.Path());
    maker.SetAppMultiLanguageUnit(QStringLiteral("VtMultiLanguage"));
    // Italian as the default language puts the Italian text first in each GetMsgMultiLanguage
    // call; the English-first test shows the other order.
    maker.SetAppDefaultLanguage(mlItalian);
    maker.CreateUnit(true, false);

    ExpectSameBytes(FileBytes(folder.File("MModelConsts.pas")), Golden("MModelConstsMessages.pas"), "MModelConsts.pas");
    // The model unit's header comment follows the current language, which is Italian here.
    EXPECT_TRUE(FileBytes(folder.File("MModel.pas")).contains("// NON MODIFICARE MAI MANUALMENTE QUESTA UNIT!"));
    // The message functions must compile too, against the stub units.
    EXPECT_EQ(CompileUnits(folder.Path(), {"MModelConsts", "MModel", "MOrder"}), QString());
}

// No default language is set on the maker here. As the two checks show, the calls then carry the
// English text first and the Italian one second.
TEST(VtUnitMakerFilesTest, EnglishFirstSwapsTheTextsOfMessageFunctions)
{
    TempFolder folder;
    TVtUnitMaker maker;
    FillOrderMaster(maker, folder.Path());
    maker.SetAppMultiLanguageUnit(QStringLiteral("VtMultiLanguage"));
    maker.CreateUnit(true, false);
    const QByteArray text = FileBytes(folder.File("MModelConsts.pas"));
    // A quote inside a text is doubled in the Pascal literal ('Customer''s order'), and the
    // Italian letter is written as its single Windows-1252 byte.
    EXPECT_TRUE(text.contains("GetMsgMultiLanguage('TOrder','_Class_description','Customer''s order','Ordine \xE8')"));
    // In the translation ENG_Description's label, the first literal ends in " (Inglese)" and the
    // second in " (English)".
    EXPECT_TRUE(
        text.contains("GetMsgMultiLanguage('TOrder','ENG_Description.DisplayLabel','Description "
                      "(Inglese)','Descrizione (English)')"));
}

// Captions are written as Pascal literals, not inside comment quotes: a quote, a semicolon, braces
// and a Windows-1252 letter beyond Latin-1 are taken, each caption that falls back on a text
// writes that text's bytes, and an empty text is an empty literal.
TEST(VtUnitMakerFilesTest, CaptionsHoldQuotesAndWindows1252Letters)
{
    TempFolder folder;
    TVtUnitMaker maker;
    FillOrderMaster(maker, folder.Path());
    maker.SetAppMultiLanguageUnit(QStringLiteral("VtMultiLanguage"));
    maker.SetAppDefaultLanguage(mlItalian);
    // Item 0 is the order class, whose resource keys start with 'TOrder' as the expected calls
    // show.
    const TVtPOAttributes& list = *maker.Classes()->Items(0)->AttributeList();
    for (int i = 0; i < list.Count(); ++i) {
        // Clearing Id's second description makes the second literal of its display label the empty
        // literal ''.
        if (list.Items(i)->AttributeName() == u"Id")
            list.Items(i)->SetAttributeDesc2(QString());
        if (list.Items(i)->AttributeName() == u"Price") {
            // The euro sign is outside Latin-1 but inside Windows-1252, where it is the byte 0x80.
            // The semicolon and the braces must pass through as plain text inside the literal.
            list.Items(i)->SetAttributeDesc(QStringLiteral("Prezzo \u20AC; {netto}"));
            list.Items(i)->SetAttributeDesc2(QStringLiteral("Buyer's price"));
            // As the expected calls show, the edit caption and column title take the description
            // in their first literal and this second column title in their second.
            list.Items(i)->SetAttributeColumnTitle2(QStringLiteral("Price \u20AC"));
        }
    }
    maker.CreateUnit(true, false);
    const QByteArray text = FileBytes(folder.File("MModelConsts.pas"));
    // Each expected call is searched for with "GetMsgMultiLanguage" in front. The streamed call
    // names the one that failed.
    for (const char* call : {"('TOrder','Id.DisplayLabel','Codice','')",
                             "('TOrder','Price.DisplayLabel','Prezzo \x80; {netto}','Buyer''s price')",
                             "('TOrder','Price.EditCaption','Prezzo \x80; {netto}','Price \x80')",
                             "('TOrder','Price.ColumnTitle','Prezzo \x80; {netto}','Price \x80')"})
        EXPECT_TRUE(text.contains(QByteArray("GetMsgMultiLanguage") + call)) << call;
    EXPECT_EQ(CompileUnits(folder.Path(), {"MModelConsts", "MModel", "MOrder"}), QString());
}

// Each message function writes its own kind's captions, with either language first, whether
// the kinds fall back on the same texts or not; a translation's captions name its language,
// whatever they end with (a quote, a control character, nothing at all).
TEST(VtUnitMakerFilesTest, MessageFunctionsWriteEachKindsCaptions)
{
    // Each case holds one attribute's six texts and the language put first. For each of the three
    // kinds (display label, edit caption, column title) it also holds a line the resource unit
    // must or must not hold.
    struct TCase {
        const char* attribute;
        TAppLanguage first;
        const char16_t* texts[6];  // description, edit caption, column title; then in the second language
        const char* lines[3];      // by kind; "!" and the start of a line the unit must not hold
    };
    // Across the cases, an empty edit caption or column title takes the other one of its language:
    // in the first case, edit 'Prezzo netto' with an empty title gives 'Prezzo netto' for both. A
    // translation's captions fall back on its description, and a carriage return becomes #13. Case
    // three has no Italian description and writes no label function. Case four, with only English
    // texts, writes none of the three.
    const TCase cases[] = {
        {"Price",
         mlItalian,
         {u"Prezzo", u"Prezzo netto", u"", u"Price", u"", u"Net's"},
         {"  function ORDER_PRICE : string; begin Result := "
          "GetMsgMultiLanguage('TOrder','Price.DisplayLabel','Prezzo','Price'); end;\r\n",
          "  function ORDER_PRICE_EDIT : string; begin Result := "
          "GetMsgMultiLanguage('TOrder','Price.EditCaption','Prezzo netto','Net''s'); end;\r\n",
          "  function ORDER_PRICE_TITLE : string; begin Result := "
          "GetMsgMultiLanguage('TOrder','Price.ColumnTitle','Prezzo netto','Net''s'); end;\r\n"}},
        {"Price",
         mlEnglish,
         {u"Prezzo", u"", u"Colonna", u"", u"Edit", u""},
         {"  function ORDER_PRICE : string; begin Result := "
          "GetMsgMultiLanguage('TOrder','Price.DisplayLabel','','Prezzo'); end;\r\n",
          "  function ORDER_PRICE_EDIT : string; begin Result := "
          "GetMsgMultiLanguage('TOrder','Price.EditCaption','Edit','Colonna'); end;\r\n",
          "  function ORDER_PRICE_TITLE : string; begin Result := "
          "GetMsgMultiLanguage('TOrder','Price.ColumnTitle','Edit','Colonna'); end;\r\n"}},
        {"Price",
         mlItalian,
         {u"", u"Modifica", u"", u"Price", u"", u""},
         {"!  function ORDER_PRICE : string;",
          "  function ORDER_PRICE_EDIT : string; begin Result := "
          "GetMsgMultiLanguage('TOrder','Price.EditCaption','Modifica','Price'); end;\r\n",
          "  function ORDER_PRICE_TITLE : string; begin Result := "
          "GetMsgMultiLanguage('TOrder','Price.ColumnTitle','Modifica','Price'); end;\r\n"}},
        {"Price",
         mlItalian,
         {u"", u"", u"", u"Price", u"Edit", u"Title"},
         {"!  function ORDER_PRICE : string;", "!  function ORDER_PRICE_EDIT : string;",
          "!  function ORDER_PRICE_TITLE : string;"}},
        {"ENG_Description",
         mlItalian,
         {u"Riga\r", u"", u"", u"", u"", u""},
         {"  function ORDER_ENG_DESCRIPTION : string; begin Result := "
          "GetMsgMultiLanguage('TOrder','ENG_Description.DisplayLabel','Riga'#13' (Inglese)',' (English)'); "
          "end;\r\n",
          "  function ORDER_ENG_DESCRIPTION_EDIT : string; begin Result := "
          "GetMsgMultiLanguage('TOrder','ENG_Description.EditCaption','Riga'#13' (Inglese)',' (English)'); "
          "end;\r\n",
          "  function ORDER_ENG_DESCRIPTION_TITLE : string; begin Result := "
          "GetMsgMultiLanguage('TOrder','ENG_Description.ColumnTitle','Riga'#13' (Inglese)',' (English)'); "
          "end;\r\n"}},
        {"ENG_Description",
         mlEnglish,
         {u"Nota'", u"Modifica", u"", u"Note \u20AC", u"", u""},
         {"  function ORDER_ENG_DESCRIPTION : string; begin Result := "
          "GetMsgMultiLanguage('TOrder','ENG_Description.DisplayLabel','Note \x80 (Inglese)','Nota'' (English)'); "
          "end;\r\n",
          "  function ORDER_ENG_DESCRIPTION_EDIT : string; begin Result := "
          "GetMsgMultiLanguage('TOrder','ENG_Description.EditCaption','Note \x80 (Inglese)','Modifica (English)'); "
          "end;\r\n",
          "  function ORDER_ENG_DESCRIPTION_TITLE : string; begin Result := "
          "GetMsgMultiLanguage('TOrder','ENG_Description.ColumnTitle','Note \x80 (Inglese)','Modifica (English)'); "
          "end;\r\n"}},
    };
    for (const TCase& c : cases) {
        // The trace names the case by its first expected line.
        SCOPED_TRACE(c.lines[0]);
        TempFolder folder;
        TVtUnitMaker maker;
        FillOrderMaster(maker, folder.Path());
        maker.SetAppMultiLanguageUnit(QStringLiteral("VtMultiLanguage"));
        // The default language decides which texts lead each call. In the English cases the texts
        // set through the setters ending in 2 come first, as 'Price.DisplayLabel','','Prezzo'
        // shows.
        maker.SetAppDefaultLanguage(c.first);
        const TVtPOAttributes& list = *maker.Classes()->Items(0)->AttributeList();
        for (int i = 0; i < list.Count(); ++i) {
            TVtPOAttribute& attribute = *list.Items(i);
            // Only the attribute the case names gets the six texts; the others keep the filling's
            // texts.
            if (attribute.AttributeName() != QLatin1StringView(c.attribute))
                continue;
            attribute.SetAttributeDesc(QString::fromUtf16(c.texts[0]));
            attribute.SetAttributeEditCaption(QString::fromUtf16(c.texts[1]));
            attribute.SetAttributeColumnTitle(QString::fromUtf16(c.texts[2]));
            attribute.SetAttributeDesc2(QString::fromUtf16(c.texts[3]));
            attribute.SetAttributeEditCaption2(QString::fromUtf16(c.texts[4]));
            attribute.SetAttributeColumnTitle2(QString::fromUtf16(c.texts[5]));
        }
        maker.CreateUnit(true, false);
        const QByteArray text = FileBytes(folder.File("MModelConsts.pas"));
        // A line starting with '!' is searched for without that mark and must be absent. Any other
        // line must be present whole, CRLF included.
        for (const char* line : c.lines)
            if (line[0] == '!')
                EXPECT_FALSE(text.contains(line + 1)) << line;
            else
                EXPECT_TRUE(text.contains(line)) << line;
    }
}

// A maker run again after its classes changed (a refused run among them) writes what a new
// maker given the same filling writes.
TEST(VtUnitMakerFilesTest, EachRunWritesTheNamesItsClassesHoldThen)
{
    const auto language = Language(mlItalian);
    // Gives attribute i of class c of the given maker, by position in both lists.
    const auto attribute = [](TVtUnitMaker& maker, int c, int i) -> TVtPOAttribute& {
        return *maker.Classes()->Items(c)->AttributeList()->Items(i);
    };
    // The steps add up: step n is checked after steps 0 to n have been applied to one maker. Step
    // 2 adds a class whose attribute "1st" is no Pascal identifier, so that run is refused. Step 3
    // renames it "First", step 4 deletes the first class so that the indexes shift, and step 5
    // clears the multi-language unit.
    const std::function<void(TVtUnitMaker&)> steps[] = {
        [](TVtUnitMaker&) {},
        [&](TVtUnitMaker& maker) {
            attribute(maker, 0, 4).SetAttributeName(QStringLiteral("Amount"));
            attribute(maker, 0, 4).SetAttributeEditCaption(QStringLiteral("Importo"));
            attribute(maker, 1, 0).SetAttributeDesc(QString());
        },
        [](TVtUnitMaker& maker) {
            TVtPOClass& invoice = *maker.Classes()->Add();
            invoice.SetPOClassName(QStringLiteral("TInvoice"));
            invoice.SetBaseClass(QStringLiteral("TVtPermaObject"));
            invoice.SetStorageName(QStringLiteral("INVOICES"));
            AddAttribute(invoice, QStringLiteral("1st"), atInteger, QStringLiteral("FIRST"))
                ->SetAttributeDesc(QStringLiteral("Primo"));
        },
        [&](TVtUnitMaker& maker) { attribute(maker, 2, 0).SetAttributeName(QStringLiteral("First")); },
        [](TVtUnitMaker& maker) { maker.Classes()->Delete(0); },
        [](TVtUnitMaker& maker) { maker.SetAppMultiLanguageUnit(QString()); },
    };
    TempFolder folder;
    TVtUnitMaker maker;
    FillOrderMaster(maker, folder.Path());
    maker.SetAppMultiLanguageUnit(QStringLiteral("VtMultiLanguage"));
    for (size_t step = 0; step < std::size(steps); ++step) {
        SCOPED_TRACE(step);
        steps[step](maker);
        // This is the error of the run on the long-lived maker; a run that passes gives "no
        // error", as the check below shows.
        const QString error = ErrorOf([&] { maker.CreateUnit(true, false); });
        TempFolder freshFolder;
        // A new maker with its own folder gets the same filling and every step up to this one, so
        // it carries no state left from earlier runs.
        TVtUnitMaker fresh;
        FillOrderMaster(fresh, freshFolder.Path());
        fresh.SetAppMultiLanguageUnit(QStringLiteral("VtMultiLanguage"));
        for (size_t done = 0; done <= step; ++done)
            steps[done](fresh);
        // Messages may name the folder, so the fresh folder's path is swapped for the first one
        // before the texts are compared.
        EXPECT_EQ(error, ErrorOf([&] { fresh.CreateUnit(true, false); }).replace(freshFolder.Path(), folder.Path()));
        // Only step 2 is refused.
        EXPECT_EQ(error == "no error", step != 2) << error.toStdString();
        // Only the resource unit is compared, since later runs keep the child unit the first run
        // wrote. After the refused step the first folder still holds the units of step 1 while the
        // fresh folder holds none, so nothing is compared then.
        if (step != 2)
            ExpectSameBytes(FileBytes(folder.File("MModelConsts.pas")), FileBytes(freshFolder.File("MModelConsts.pas")),
                            "MModelConsts.pas");
    }
}

// A unit that is no master, written with false as the first argument, gives one file with neither
// a resource unit nor a child unit.
TEST(VtUnitMakerFilesTest, UnitThatIsNoMaster)
{
    TempFolder folder;
    TVtUnitMaker maker;
    FillLookups(maker, folder.Path());
    maker.CreateUnit(false, false);
    ExpectSameBytes(FileBytes(folder.File("Lookups.pas")), Golden("Lookups.pas"), "Lookups.pas");
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files), QStringList{"Lookups.pas"});
    EXPECT_EQ(CompileUnits(folder.Path(), {"Lookups"}), QString());
}

// A master without any class still gets its model and resource units, and both compile.
TEST(VtUnitMakerFilesTest, MasterWithoutClasses)
{
    const auto language = Language(mlEnglish);
    TempFolder folder;
    TVtUnitMaker maker;
    maker.SetOutUnitName(QStringLiteral("Empty"));
    maker.SetPathName(folder.Path() + u'/');
    maker.SetChildPrefix(QStringLiteral("Qx"));
    maker.CreateUnit(true, false);
    const QByteArray resource = FileBytes(folder.File("EmptyConsts.pas"));
    // The resource unit ends in an empty interface and implementation, and with no text at all no
    // resourcestring section is written.
    EXPECT_TRUE(resource.endsWith("\r\n\r\ninterface\r\n\r\n\r\nimplementation\r\n\r\nend.\r\n"));
    EXPECT_FALSE(resource.contains("resourcestring"));
    const QByteArray model = FileBytes(folder.File("Empty.pas"));
    // The model unit sets VtPermaPersistence.POClassPrefix to the child prefix in its
    // initialization even without classes.
    EXPECT_TRUE(model.contains("\r\ninitialization\r\n  VtPermaPersistence.POClassPrefix := 'Qx';\r\nend.\r\n"));
    EXPECT_EQ(CompileUnits(folder.Path(), {"EmptyConsts", "Empty"}), QString());
}

// The first argument decides whether an existing model unit is rewritten. An existing child unit
// is kept either way, and a class can move into a child unit of its own.
TEST(VtUnitMakerFilesTest, OverwriteAndChildRules)
{
    TempFolder folder;
    TVtUnitMaker maker;
    FillOrderMaster(maker, folder.Path());
    // An existing model unit, in another letter case, is kept whole without OverWrite.
    folder.Write("mmodel.pas", "old");
    // With false and the model unit already present in another letter case, the run writes no
    // file: the folder holds only that one file afterwards.
    maker.CreateUnit(false, false);
    EXPECT_EQ(FolderState(folder.Path()).size(), 1);
    EXPECT_EQ(folder.Read("mmodel.pas"), QByteArray("old"));

    // With OverWrite the same file is rewritten; an existing child unit never is.
    folder.Write("morder.PAS", "kept");
    // Class 1, the order line, gets its own child unit, MLines.
    maker.Classes()->Items(1)->SetChildUnitPrefix(QStringLiteral("M"));
    maker.Classes()->Items(1)->SetChildUnitName(QStringLiteral("MLines"));
    maker.CreateUnit(true, false);
    // MLines.pas is new and is written, and the resource unit is written under its own name
    // because none was there. morder.PAS, the order's child unit in another letter case, is kept.
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"MLines.pas", "MModelConsts.pas", "mmodel.pas", "morder.PAS"}));
    EXPECT_NE(folder.Read("mmodel.pas"), QByteArray("old"));
    EXPECT_EQ(folder.Read("morder.PAS"), QByteArray("kept"));
    // A child class name is the class name's first letter, then the maker's child prefix, then the
    // rest: TOrderLine with Qx gives TQxOrderLine, which derives from TOrderLine.
    EXPECT_TRUE(folder.Read("MLines.pas").contains("  TQxOrderLine = class(TOrderLine)\r\n"));
}

TEST(VtUnitMakerFilesTest, ClassesOfOneChildUnitNameShareTheUnit)
{
    TempFolder folder;
    TVtUnitMaker maker;
    FillOrderMaster(maker, folder.Path());
    // The line's own child unit prefix "X" differs from the order's, yet its child class is
    // TQxOrderLine, because the name takes the maker's prefix.
    maker.Classes()->Items(1)->SetChildUnitPrefix(QStringLiteral("X"));
    // Set apart the ".pas" and the letter case, and "morder.pas" names the order's unit MOrder.
    // Both classes land in that one file, spelled as the first class names it.
    maker.Classes()->Items(1)->SetChildUnitName(QStringLiteral("morder.pas"));
    maker.CreateUnit(true, false);
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"MModel.pas", "MModelConsts.pas", "MOrder.pas"}));
    const QByteArray child = folder.Read("MOrder.pas");
    // The shared unit declares both child classes ahead, in class order, and registers them in one
    // list.
    EXPECT_TRUE(child.contains("type\r\n  TQxOrder = class;\r\n  TQxOrderLine = class;\r\n"));
    EXPECT_TRUE(child.contains("  PermaRegisterClasses([\r\n    TQxOrder,\r\n    TQxOrderLine\r\n  ]);\r\n"));
    // No class without a child unit prefix is left: the master registers none.
    EXPECT_FALSE(folder.Read("MModel.pas").contains("PermaRegisterClasses"));
    EXPECT_EQ(CompileUnits(folder.Path(), {"MModelConsts", "MModel", "MOrder"}), QString());
}

// Classes that name their child units in turn, alike or in another letter case, land in the
// unit their name gives, in the order of the classes.
TEST(VtUnitMakerFilesTest, ClassesNamingChildUnitsInTurnLandInTheirUnits)
{
    // Units are told apart without regard to letter case or a ".pas" ending, so the eight names
    // fall into three units, each spelled as its first class gives it. Example: classes 0, 2, 3
    // and 7 name "MA", "ma.pas", "MA" and "MA", and all land in MA.pas.
    const QString names[] = {"MA", "MB", "ma.pas", "MA", "MC", "mb", "Mc.PAS", "MA"};
    // For each unit these are the expected registration lines: its classes in class order, the
    // last one without a comma.
    const std::pair<const char*, const char*> units[] = {
        {"MA.pas", "    TQxC0,\r\n    TQxC2,\r\n    TQxC3,\r\n    TQxC7\r\n"},
        {"MB.pas", "    TQxC1,\r\n    TQxC5\r\n"},
        {"MC.pas", "    TQxC4,\r\n    TQxC6\r\n"},
    };
    TempFolder folder;
    TVtUnitMaker maker;
    maker.SetOutUnitName(QStringLiteral("MModel"));
    maker.SetPathName(folder.Path() + u'/');
    maker.SetChildPrefix(QStringLiteral("Qx"));
    for (size_t c = 0; c < std::size(names); ++c) {
        TVtPOClass& poClass = *maker.Classes()->Add();
        poClass.SetPOClassName(QStringLiteral("TC%1").arg(c));
        poClass.SetBaseClass(QStringLiteral("TVtPermaObject"));
        poClass.SetStorageName(QStringLiteral("C%1").arg(c));
        poClass.SetChildUnitPrefix(QStringLiteral("M"));
        poClass.SetChildUnitName(names[c]);
    }
    maker.CreateUnit(true, false);
    // The model and resource units are the two files on top of the child units.
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files).size(), 2 + std::size(units));
    for (const auto& [unit, classes] : units) {
        SCOPED_TRACE(unit);
        EXPECT_TRUE(folder.Read(QString::fromUtf8(unit))
                        .contains("  PermaRegisterClasses([\r\n" + QByteArray(classes) + "  ]);\r\n"));
    }
}

// A child class name can be a reserved word though the master's check passes its class and
// prefix ("D" and "o", "T" and "O"): the child unit's own check refuses the run, naming that unit,
// and nothing is written; a child unit that exists already is kept, unchecked.
TEST(VtUnitMakerFilesTest, ChildClassNamedAsAReservedWord)
{
    // Italian is set because the message is compared whole, in Italian.
    const auto language = Language(mlItalian);
    const struct {
        const char* prefix;
        const char* className;
        const char* childName;
    } cases[] = {{"o", "D", "Do"}, {"O", "T", "TO"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        TempFolder folder;
        TVtUnitMaker maker;
        FillOrderMaster(maker, folder.Path());
        maker.SetChildPrefix(QString::fromLatin1(c.prefix));
        TVtPOClass& poClass = *maker.Classes()->Add();
        poClass.SetPOClassName(QString::fromLatin1(c.className));
        poClass.SetBaseClass(QStringLiteral("TVtPermaObject"));
        poClass.SetChildUnitPrefix(QStringLiteral("M"));
        poClass.SetChildUnitName(QStringLiteral("MD"));
        // The heading names the unit "MD" and the line names the child class (Do or TO). The
        // master's checks saw only "D" or "T" and the prefix, and those pass.
        EXPECT_EQ(ErrorOf([&] { maker.CreateUnit(true, false); }),
                  QStringLiteral("EComponentError: Impossibile generare la unit \"MD\":\r\n  Classe %1: POClassName "
                                 "\"%1\" \u00E8 una parola riservata o un nome usato dal codice generato")
                      .arg(QLatin1StringView(c.childName)));
        // A refused run writes nothing, not even the master's units.
        EXPECT_TRUE(FolderState(folder.Path()).isEmpty());

        // With md.PAS present the child unit is kept, so its class name goes unchecked and the run
        // passes, writing the other three units.
        folder.Write("md.PAS", "kept");
        maker.CreateUnit(true, false);
        EXPECT_EQ(folder.Read("md.PAS"), QByteArray("kept"));
        EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files, QDir::Name),
                  (QStringList{"MModel.pas", "MModelConsts.pas", "MOrder.pas", "md.PAS"}));
    }
}

// The date masks the dictionary gives ("!99/99/9999;1; " and with a time) go into units the
// compiler takes; an Id of display size 0 gives no size override (0 would mean generated ids).
TEST(VtUnitMakerFilesTest, DateMasksAndAnIdWithoutSize)
{
    for (const char* mask : {"!99/99/9999;1; ", "!99/99/9999 99:99;1; "}) {
        SCOPED_TRACE(mask);
        TempFolder folder;
        TVtUnitMaker maker;
        FillOrderMaster(maker, folder.Path());
        TVtPOClass* order = maker.Classes()->Items(0);
        for (int i = 0; i < order->AttributeList()->Count(); ++i) {
            TVtPOAttribute* attribute = order->AttributeList()->Items(i);
            if (attribute->AttributeName() == QLatin1String("OrderDate"))
                attribute->SetAttributeEditMask(QString::fromLatin1(mask));
            // The Id attribute is found by its storage name "ID".
            if (attribute->StorageName() == QLatin1String("ID"))
                attribute->SetAttributeDisplaySize(0);
        }
        maker.CreateUnit(true, false);
        const QByteArray model = folder.Read("MModel.pas");
        // The mask is written as it stands, between quotes after " mask ".
        EXPECT_TRUE(model.contains(QByteArray(" mask '") + mask + "'")) << model.toStdString();
        EXPECT_FALSE(model.contains("GetIDSize"));
        EXPECT_EQ(CompileUnits(folder.Path(), {"MModelConsts", "MModel", "MOrder"}), QString());
    }
}

TEST(VtUnitMakerFilesTest, MissingUnitNamesRaiseBeforeAnyWrite)
{
    TempFolder folder;
    TVtUnitMaker maker;
    FillOrderMaster(maker, folder.Path());
    // An empty OutUnitName is refused; no language is set in this test, and the message comes in
    // Italian.
    maker.SetOutUnitName(QString());
    EXPECT_EQ(ErrorOf([&] { maker.CreateUnit(true, false); }), QStringLiteral("EComponentError: UnitName mancante"));

    // After the maker is filled again, a class with a child unit prefix but no child unit name
    // gets the same message.
    FillOrderMaster(maker, folder.Path());
    TVtPOClass* single = maker.Classes()->Add();
    single->SetPOClassName(QStringLiteral("T"));
    single->SetBaseClass(QStringLiteral("TVtPermaObject"));
    single->SetChildUnitPrefix(QStringLiteral("M"));
    EXPECT_EQ(ErrorOf([&] { maker.CreateUnit(true, false); }), QStringLiteral("EComponentError: UnitName mancante"));
    // Neither refused run wrote a file.
    EXPECT_TRUE(FolderState(folder.Path()).isEmpty());
}

// Each case spoils a sound filling; the whole run is refused and names the fault.
TEST(VtUnitMakerFilesTest, RefusedFillingsLeaveTheFolderAsItWas)
{
    // Each case holds a name for the trace, a change that spoils a sound filling, and a part of
    // the message that must appear.
    struct Case {
        const char* name;
        std::function<void(TVtUnitMaker&, TVtPOClass& order, TVtPOClass& line)> spoil;
        const char* message;
    };
    // Answers the last attribute of that name in the class, or nullptr when there is none.
    const auto attribute = [](TVtPOClass& poClass, const char* name) {
        TVtPOAttribute* found = nullptr;
        for (int i = 0; i < poClass.AttributeList()->Count(); ++i)
            if (poClass.AttributeList()->Items(i)->AttributeName() == QLatin1String(name))
                found = poClass.AttributeList()->Items(i);
        return found;
    };
    // The resource stem is the class name without its first letter. So "T1Order" is an identifier
    // but gives "1ORDER_CLASS_DESCRIPTION", which is not; "XOrder" gives the stem ORDER, as TOrder
    // does. "Id_Edit" gives ORDER_ID_EDIT, the name of Id's edit caption function. "DisplayLabel"
    // clashes through the name GetDisplayLabel, and "TQxOrder" is TOrder's child class.
    const Case cases[] = {
        {"class name", [](auto&, auto& o, auto&) { o.SetPOClassName("1Order"); }, "POClassName \"1Order\" is not"},
        {"reserved class", [](auto&, auto& o, auto&) { o.SetPOClassName("Begin"); },
         "POClassName \"Begin\" is a reserved"},
        {"base class", [](auto&, auto& o, auto&) { o.SetBaseClass(""); }, "BaseClass \"\" is not"},
        {"attribute name", [&](auto&, auto& o, auto&) { attribute(o, "Paid")->SetAttributeName("Paid-up"); },
         "Class TOrder, attribute Paid-up: AttributeName \"Paid-up\" is not"},
        {"template name", [&](auto&, auto& o, auto&) { attribute(o, "Paid")->SetAttributeName("Index"); },
         "AttributeName \"Index\" is a reserved word"},
        {"two-letter reserved word in capitals",
         [&](auto&, auto& o, auto&) { attribute(o, "Paid")->SetAttributeName("OF"); },
         "AttributeName \"OF\" is a reserved word"},
        {"template name in another letter case",
         [&](auto&, auto& o, auto&) { attribute(o, "Paid")->SetAttributeName("rESULT"); },
         "AttributeName \"rESULT\" is a reserved word"},
        {"unit path", [](auto& m, auto&, auto&) { m.SetOutUnitName("../MModel"); }, "OutUnitName \"../MModel\" is not"},
        {"unit name ending in a dot", [](auto& m, auto&, auto&) { m.SetOutUnitName("MModel."); },
         "OutUnitName \"MModel.\" is not"},
        {"unit name with an empty part", [](auto& m, auto&, auto&) { m.SetOutUnitName("M..Model"); },
         "OutUnitName \"M..Model\" is not"},
        {"child unit name beginning with a dot", [](auto&, auto& o, auto&) { o.SetChildUnitName(".MOrder"); },
         "ChildUnitName \".MOrder\" is not"},
        {"child unit path", [](auto&, auto& o, auto&) { o.SetChildUnitName("sub/MOrder"); },
         "ChildUnitName \"sub/MOrder\""},
        {"uses entry", [](auto& m, auto&, auto&) { m.InterfaceUses()->Add("Foo;Bar"); }, "InterfaceUses \"Foo;Bar\""},
        {"child prefix", [](auto& m, auto&, auto&) { m.SetChildPrefix("Q-"); }, "ChildPrefix holds characters"},
        {"resource stem", [](auto&, auto& o, auto&) { o.SetPOClassName("T1Order"); },
         "POClassName \"1ORDER_CLASS_DESCRIPTION\""},
        {"class clash", [](auto&, auto&, auto& l) { l.SetPOClassName("torder"); },
         "POClassName \"torder\" clashes with \"TOrder\""},
        {"child class clash", [](auto&, auto&, auto& l) { l.SetPOClassName("TQxOrder"); }, "clashes with \"TQxOrder\""},
        {"resource clash", [](auto&, auto&, auto& l) { l.SetPOClassName("XOrder"); },
         "\"ORDER_CLASS_DESCRIPTION\" clashes"},
        {"caption clash", [](auto&, auto& o, auto&) { AddAttribute(o, "Id_Edit", atString)->SetAttributeDesc("x"); },
         "\"ORDER_ID_EDIT\" clashes"},
        {"member clash", [](auto&, auto& o, auto&) { AddAttribute(o, "LinesCount", atInteger); },
         "AttributeName \"LinesCount\" clashes with \"LinesCount\""},
        {"same name in another letter case", [](auto&, auto&, auto& l) { AddAttribute(l, "product", atInteger); },
         "AttributeName \"product\" clashes with \"Product\""},
        {"member named like a class member's",
         [](auto&, auto&, auto& l) { AddAttribute(l, "DisplayLabel", atInteger); },
         "AttributeName \"GetDisplayLabel\" clashes with \"GetDisplayLabel\""},
        {"member named like another's", [](auto&, auto&, auto& l) { AddAttribute(l, "SetProduct", atInteger); },
         "AttributeName \"SetProduct\" clashes with \"SetProduct\""},
        {"child unit named like the master", [](auto&, auto& o, auto&) { o.SetChildUnitName("MModelConsts"); },
         "ChildUnitName \"MModelConsts\" clashes"},
        {"unknown type", [](auto&, auto& o, auto&) { AddAttribute(o, "Odd", atUnknown); }, "unknown attribute type"},
        {"reference class missing", [&](auto&, auto& o, auto&) { attribute(o, "Lines")->SetReferenceClass(""); },
         "ReferenceClass missing for the type References"},
        {"reference class elsewhere", [&](auto&, auto& o, auto&) { attribute(o, "Paid")->SetReferenceClass("TOrder"); },
         "ReferenceClass not allowed for the type Boolean"},
        {"back reference on parts",
         [&](auto&, auto& o, auto&) { attribute(o, "Extras")->SetAttributeMasterAttr("Order"); },
         "AttributeMasterAttr not allowed for the type Parts"},
        {"reference container on references",
         [&](auto&, auto& o, auto&) { attribute(o, "Lines")->SetReferenceContainer("Lines"); },
         "ReferenceContainer not allowed for the type References"},
        {"container on a string", [&](auto&, auto& o, auto&) { attribute(o, "Id")->SetAttributeContainer("X"); },
         "AttributeContainer not allowed for the type String"},
        {"limits on a string", [&](auto&, auto& o, auto&) { attribute(o, "Id")->SetAttributeMaxValue(5); },
         "AttributeMinValue, AttributeMaxValue not allowed for the type String"},
        {"fraction on an integer", [&](auto&, auto& o, auto&) { attribute(o, "Quantity")->SetAttributeMaxValue(2.5); },
         "limit 2.5 not allowed for the type Integer"},
        {"letter case on an integer",
         [&](auto&, auto& o, auto&) { attribute(o, "Quantity")->SetAttributeCharCase(ccUpperCase); },
         "AttributeCharCase not allowed for the type Integer"},
        {"localized boolean",
         [&](auto&, auto& o, auto&) { attribute(o, "Paid")->SetAttributeTranslate(atMasterField); },
         "AttributeTranslate not allowed for the type Boolean"},
        {"translation of nothing",
         [&](auto&, auto& o, auto&) { attribute(o, "ENG_Description")->SetAttributeName("ENG_Title"); },
         "no localized attribute \"Title\""},
        {"mask with a quote", [&](auto&, auto& o, auto&) { attribute(o, "Price")->SetAttributeEditMask("0'0"); },
         "AttributeEditMask holds characters that are not allowed: \"0'0\""},
        {"storage with a brace", [&](auto&, auto& o, auto&) { attribute(o, "Paid")->SetStorageName("PA}ID"); },
         "StorageName holds characters"},
        {"class storage with a semicolon", [](auto&, auto& o, auto&) { o.SetStorageName("ORD;ERS"); },
         "StorageName holds characters"},
        {"stem with a control character",
         [&](auto&, auto& o, auto&) { attribute(o, "Archive")->SetAttributeMasterField("OW\nNER"); },
         "AttributeMasterField holds characters"},
        {"default with a double quote",
         [&](auto&, auto& o, auto&) { attribute(o, "Paid")->SetAttributeDefValue("\"x"); },
         "AttributeDefValue holds characters"},
        {"text beyond Windows-1252",
         [&](auto&, auto& o, auto&) { attribute(o, "Price")->SetAttributeDesc(QStringLiteral("\u03A9")); },
         "AttributeDesc holds characters that Windows-1252 cannot represent"},
        {"class text beyond Windows-1252",
         [](auto&, auto& o, auto&) { o.SetPOClassDesc(QStringLiteral("Ordine \u03A9")); },
         "POClassDesc holds characters that Windows-1252 cannot represent"},
        {"second class text beyond Windows-1252",
         [](auto&, auto&, auto& l) { l.SetPOClassDesc2(QStringLiteral("\u0150rder line")); },
         "POClassDesc2 holds characters that Windows-1252 cannot represent"},
    };
    // English is set because the expected message parts are English.
    const auto language = Language(mlEnglish);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // An old model unit sits in the folder, so that a refused run is shown to neither rewrite
        // nor remove it.
        folder.Write("MModel.pas", "old");
        const QStringList before = FolderState(folder.Path());
        TVtUnitMaker maker;
        FillOrderMaster(maker, folder.Path());
        // Items 0 and 1 are handed to the case as the order class and the order line class.
        c.spoil(maker, *maker.Classes()->Items(0), *maker.Classes()->Items(1));
        const QString error = ErrorOf([&] { maker.CreateUnit(true, false); });
        // Only a part of the message is matched, because the full message adds the heading and
        // names the class and attribute.
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << error.toStdString();
        EXPECT_EQ(FolderState(folder.Path()), before);
    }
}

// A character a text may not hold is found at any place of a text of any length: a quote in a
// storage name, a letter beyond Windows-1252 in a caption; the same texts without it pass. Every
// other text is looked at too, in a short and a long text.
TEST(VtUnitMakerFilesTest, OddCharactersAreFoundInTextsOfEveryLength)
{
    // For each case: the message part expected, the character put in, the TVtPOAttribute setter
    // that takes the text, and whether every length from 1 to 17 is tried or only 1, 8 and 15.
    struct Case {
        const char* property;
        QChar odd;
        void (TVtPOAttribute::*set)(const QString&);
        bool everyLength;
    };
    // U+03A9, the Greek capital omega, has no Windows-1252 byte.
    const QChar omega(0x3A9);
    const Case cases[] = {
        {"StorageName holds characters", u'\'', &TVtPOAttribute::SetStorageName, true},
        {"StorageName holds characters", u'\n', &TVtPOAttribute::SetStorageName, true},
        {"AttributeDesc2 holds characters that Windows-1252", omega, &TVtPOAttribute::SetAttributeDesc2, true},
        {"AttributeEditMask holds characters", u'}', &TVtPOAttribute::SetAttributeEditMask, true},
        {"AttributeValidChars holds characters", u';', &TVtPOAttribute::SetAttributeValidChars, false},
        {"AttributeContainer holds characters", u'\'', &TVtPOAttribute::SetAttributeContainer, false},
        {"AttributeMasterField holds characters", u'}', &TVtPOAttribute::SetAttributeMasterField, false},
        {"AttributeDefValue holds characters", u'"', &TVtPOAttribute::SetAttributeDefValue, false},
        {"AttributeDesc holds characters that Windows-1252", omega, &TVtPOAttribute::SetAttributeDesc, false},
        {"AttributeEditCaption holds characters that Windows-1252", omega, &TVtPOAttribute::SetAttributeEditCaption,
         false},
        {"AttributeEditCaption2 holds characters that Windows-1252", omega, &TVtPOAttribute::SetAttributeEditCaption2,
         false},
        {"AttributeColumnTitle holds characters that Windows-1252", omega, &TVtPOAttribute::SetAttributeColumnTitle,
         false},
        {"AttributeColumnTitle2 holds characters that Windows-1252", omega, &TVtPOAttribute::SetAttributeColumnTitle2,
         false}};
    const auto language = Language(mlEnglish);
    // Lengths run from 1 to 17 in steps of 1 or 7, and the odd character goes at the start, the
    // middle and the end: for 8 characters at 0, 4 and 7, for 1 character all three at 0. Each
    // text is tried with and without it.
    for (const Case& c : cases)
        for (qsizetype size = 1; size <= 17; size += c.everyLength ? 1 : 7)
            for (qsizetype at : {qsizetype(0), size / 2, size - 1})
                for (const bool odd : {true, false}) {
                    QString text(size, u'X');
                    if (odd)
                        text[at] = c.odd;
                    SCOPED_TRACE(QString("%1, %2 characters, at %3").arg(c.property).arg(size).arg(at).toStdString());
                    TempFolder folder;
                    TVtUnitMaker maker;
                    FillOrderMaster(maker, folder.Path());
                    const TVtPOAttributes& list = *maker.Classes()->Items(0)->AttributeList();
                    for (int i = 0; i < list.Count(); ++i)
                        if (list.Items(i)->AttributeName() == u"Price")
                            (list.Items(i)->*c.set)(text);
                    const QString error = ErrorOf([&] { maker.CreateUnit(true, false); });
                    // The property's message appears exactly when the odd character was put in;
                    // the same all-'X' text without it passes.
                    EXPECT_EQ(error.contains(QString::fromUtf8(c.property)), odd) << error.toStdString();
                }
}

// An attribute name is taken only when it is an identifier, told eight, four or one character at a
// time: a name of any length with a character of the table at its start, middle or end is refused
// exactly when that makes it none, and an accepted name's message function holds it as it stands
// and, in upper case, in its identifier.
TEST(VtUnitMakerFilesTest, AttributeNamesOfEveryLengthAreTakenOnlyAsIdentifiers)
{
    const auto language = Language(mlEnglish);
    // The table holds letters, '_' and digits; the characters on either side of the ASCII letter
    // and digit ranges ('`' and '{', '@' and '[', '/' and ':'); the space and DEL; and characters
    // beyond ASCII, letters among them.
    const char16_t characters[] = {u'a',    u'z',    u'A',    u'Z',      u'_',      u'0',      u'9',
                                   u'`',    u'{',    u'@',    u'[',      u'/',      u':',      u' ',
                                   u'\x7F', u'\xC0', u'\xE9', u'\u0130', u'\uFF21', u'\u8041', u'\uFFFF'};
    // Only ASCII letters and '_' count as letters. Digits 0 to 9 are taken anywhere but first, and
    // any other character, letter or not, makes the name no identifier.
    const auto isIdentifier = [](const QString& name) {
        for (qsizetype i = 0; i < name.size(); ++i) {
            const char16_t c = name[i].unicode();
            const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
            if (!letter && (i == 0 || c < u'0' || c > u'9'))
                return false;
        }
        return true;
    };
    for (qsizetype size = 1; size <= 17; ++size)
        for (const qsizetype at : {qsizetype(0), size / 2, size - 1})
            for (const char16_t character : characters) {
                // The base name repeats "bQx_7Wm", so it starts with a letter and holds only
                // identifier characters, and the verdict turns on the one character put in.
                // Example: 9 characters give "bQx_7WmbQ"; '0' at 0 gives "0Qx_7WmbQ", refused, and
                // at 4 it gives "bQx_0WmbQ", taken.
                QString name;
                for (qsizetype i = 0; i < size; ++i)
                    name += QChar(u"bQx_7Wm"[i % 7]);
                name[at] = QChar(character);
                SCOPED_TRACE(QString("%1 characters, U+%2 at %3")
                                 .arg(size)
                                 .arg(int(character), 4, 16, QChar(u'0'))
                                 .arg(at)
                                 .toStdString());
                TempFolder folder;
                TVtUnitMaker maker;
                FillOrderMaster(maker, folder.Path());
                maker.SetAppMultiLanguageUnit(QStringLiteral("VtMultiLanguage"));
                TVtPOAttribute* attribute =
                    AddAttribute(*maker.Classes()->Items(0), name, atInteger, QStringLiteral("ODD"));
                attribute->SetAttributeDesc(QStringLiteral("Odd"));
                attribute->SetAttributeDesc2(QStringLiteral("Odd"));
                const QString error = ErrorOf([&] { maker.CreateUnit(true, false); });
                if (!isIdentifier(name)) {
                    EXPECT_TRUE(error.contains(QStringLiteral("AttributeName \"") + name +
                                               QStringLiteral("\" is not a valid Pascal identifier")))
                        << error.toStdString();
                    continue;
                }
                // An accepted name must raise no problem at all; ASSERT ends the test at the first
                // such failure.
                ASSERT_EQ(error, QStringLiteral("no error"));
                // The function's identifier is ORDER_ followed by the name in upper case, and the
                // key holds the name as it stands. toLatin1 only ever sees ASCII here, because
                // isIdentifier took the name.
                const QByteArray expected = "  function ORDER_" + name.toUpper().toLatin1() +
                                            " : string; begin Result := GetMsgMultiLanguage('TOrder','" +
                                            name.toLatin1() + ".DisplayLabel','Odd','Odd'); end;\r\n";
                EXPECT_TRUE(FileBytes(folder.File("MModelConsts.pas")).contains(expected)) << expected.toStdString();
            }
}

// The resource identifiers of a master (the class name without its first letter, the attribute's
// name and the kind, in upper case) meet across classes, kinds and the unit's own resource
// strings; every clash is named, in the order of the classes and attributes.
TEST(VtUnitMakerFilesTest, ResourceIdentifiersClashWhereverTheyMeet)
{
    struct TAttributeFill {
        const char* name;
        const char* editCaption;
    };
    struct TClassFill {
        QString name;
        std::vector<TAttributeFill> attributes;
    };
    // Each case holds classes with their attributes' names and edit captions, an optional resource
    // string, and the exact problem lines expected under the heading, or "" for a run that passes.
    struct Case {
        const char* name;
        std::vector<TClassFill> classes;
        const char* resourceString;
        const char* problems;
    };
    // The stems TA_B with X and TA with B_X both give A_B_X, and in either order the class that
    // comes second is the one named. Tä and TÄ are each refused as no identifier, and their
    // upper-cased stems still clash.
    const Case cases[] = {
        {"a name ending in a kind's suffix",
         {{"TOrder", {{"Note", "e"}, {"Note_Edit", ""}}}},
         "",
         "  Class TOrder, attribute Note_Edit: AttributeName \"ORDER_NOTE_EDIT\" clashes with \"ORDER_NOTE_EDIT\""},
        {"a stem with an underscore before",
         {{"TA_B", {{"X", ""}}}, {"TA", {{"B_X", ""}}}},
         "",
         "  Class TA, attribute B_X: AttributeName \"A_B_X\" clashes with \"A_B_X\"\r\n"
         "  Class TA, attribute B_X: AttributeName \"A_B_X_EDIT\" clashes with \"A_B_X_EDIT\"\r\n"
         "  Class TA, attribute B_X: AttributeName \"A_B_X_TITLE\" clashes with \"A_B_X_TITLE\""},
        {"a stem with an underscore after",
         {{"TA", {{"B_X", "e"}}}, {"TA_B", {{"X", "e"}}}},
         "",
         "  Class TA_B, attribute X: AttributeName \"A_B_X\" clashes with \"A_B_X\"\r\n"
         "  Class TA_B, attribute X: AttributeName \"A_B_X_EDIT\" clashes with \"A_B_X_EDIT\"\r\n"
         "  Class TA_B, attribute X: AttributeName \"A_B_X_TITLE\" clashes with \"A_B_X_TITLE\""},
        {"a resource string",
         {{"TA", {{"X", ""}, {"Y", ""}}}},
         "a_y = 'y';",
         "  Class TA, attribute Y: AttributeName \"A_Y\" clashes with \"a_y\""},
        {"the class text",
         {{"TA", {{"Class_Description", ""}}}},
         "",
         "  Class TA, attribute Class_Description: AttributeName \"A_CLASS_DESCRIPTION\" clashes with "
         "\"A_CLASS_DESCRIPTION\""},
        {"two stems alike",
         {{"TOrder", {{"Note", "e"}}}, {"XOrder", {{"Note", ""}}}},
         "",
         "  Class XOrder: POClassName \"ORDER_CLASS_DESCRIPTION\" clashes with \"ORDER_CLASS_DESCRIPTION\"\r\n"
         "  Class XOrder, attribute Note: AttributeName \"ORDER_NOTE\" clashes with \"ORDER_NOTE\"\r\n"
         "  Class XOrder, attribute Note: AttributeName \"ORDER_NOTE_EDIT\" clashes with \"ORDER_NOTE_EDIT\"\r\n"
         "  Class XOrder, attribute Note: AttributeName \"ORDER_NOTE_TITLE\" clashes with \"ORDER_NOTE_TITLE\""},
        {"the same name twice",
         {{"TOrder", {{"Note", ""}, {"NOTE", "e"}}}},
         "",
         "  Class TOrder, attribute NOTE: AttributeName \"NOTE\" clashes with \"Note\"\r\n"
         "  Class TOrder, attribute NOTE: AttributeName \"ORDER_NOTE\" clashes with \"ORDER_NOTE\"\r\n"
         "  Class TOrder, attribute NOTE: AttributeName \"ORDER_NOTE_EDIT\" clashes with \"ORDER_NOTE_EDIT\"\r\n"
         "  Class TOrder, attribute NOTE: AttributeName \"ORDER_NOTE_TITLE\" clashes with \"ORDER_NOTE_TITLE\""},
        {"stems alike in upper case",
         {{QStringLiteral("T\u00E4"), {{"X", ""}}}, {QStringLiteral("T\u00C4"), {{"X", ""}}}},
         "",
         "  Class T\u00E4: POClassName \"T\u00E4\" is not a valid Pascal identifier\r\n"
         "  Class T\u00E4: POClassName \"\u00C4_CLASS_DESCRIPTION\" is not a valid Pascal identifier\r\n"
         "  Class T\u00C4: POClassName \"T\u00C4\" is not a valid Pascal identifier\r\n"
         "  Class T\u00C4: POClassName \"\u00C4_CLASS_DESCRIPTION\" is not a valid Pascal identifier\r\n"
         "  Class T\u00C4, attribute X: AttributeName \"\u00C4_X\" clashes with \"\u00C4_X\"\r\n"
         "  Class T\u00C4, attribute X: AttributeName \"\u00C4_X_EDIT\" clashes with \"\u00C4_X_EDIT\"\r\n"
         "  Class T\u00C4, attribute X: AttributeName \"\u00C4_X_TITLE\" clashes with \"\u00C4_X_TITLE\""},
        {"a name ending in a kind's suffix alone",
         {{"TOrder", {{"Note", "e"}, {"Eng_Title", ""}, {"Eng_Edit", ""}}}},
         "",
         ""},
        {"apart", {{"TA", {{"X", "e"}, {"Y", ""}}}, {"TB", {{"X", "e"}}}}, "", ""},
    };
    const auto language = Language(mlEnglish);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        TVtUnitMaker maker;
        maker.SetOutUnitName(QStringLiteral("MModel"));
        maker.SetPathName(folder.Path() + u'/');
        maker.SetChildPrefix(QStringLiteral("Qx"));
        maker.SetAppMultiLanguageUnit(QStringLiteral("VtMultiLanguage"));
        // An empty resourceString adds nothing. "a_y = 'y';" adds a resource string whose name
        // clashes with A_Y regardless of letter case, and the message quotes it as written.
        if (*c.resourceString)
            maker.ResourceStrings()->Add(QString::fromLatin1(c.resourceString));
        for (const TClassFill& fill : c.classes) {
            TVtPOClass& poClass = *maker.Classes()->Add();
            poClass.SetPOClassName(fill.name);
            // Every class and attribute gets a description, so each attribute has a display label
            // function to clash with.
            poClass.SetPOClassDesc(QStringLiteral("c"));
            poClass.SetBaseClass(QStringLiteral("TVtPermaObject"));
            for (const TAttributeFill& attribute : fill.attributes) {
                TVtPOAttribute* added = AddAttribute(poClass, QString::fromLatin1(attribute.name), atString);
                added->SetAttributeDesc(QStringLiteral("d"));
                added->SetAttributeEditCaption(QString::fromLatin1(attribute.editCaption));
            }
        }
        const QString error = ErrorOf([&] { maker.CreateUnit(true, false); });
        // The expected text is the heading followed by the problem lines joined by CRLF, with none
        // after the last.
        const QString expected =
            *c.problems ? "EComponentError: Cannot generate the unit \"MModel\":\r\n" + QString::fromUtf8(c.problems)
                        : QStringLiteral("no error");
        // The texts are compared as std::string so that gtest prints both in full.
        EXPECT_EQ(error.toStdString(), expected.toStdString());
    }
}

TEST(VtUnitMakerFilesTest, OneErrorListsEveryProblem)
{
    const auto language = Language(mlEnglish);
    TempFolder folder;
    TVtUnitMaker maker;
    FillOrderMaster(maker, folder.Path());
    // Attribute 5 of the order class is Total, a Currency attribute as the message shows, and a
    // character case is not allowed for it.
    maker.Classes()->Items(0)->AttributeList()->Items(5)->SetAttributeCharCase(ccLowerCase);
    // The space makes the base class no identifier.
    maker.Classes()->Items(1)->SetBaseClass(QStringLiteral("T Base"));
    const QString error = ErrorOf([&] { maker.CreateUnit(true, false); });
    // Both problems come in one exception under one heading, in class order, each on its own CRLF
    // line.
    EXPECT_EQ(error,
              QStringLiteral("EComponentError: Cannot generate the unit \"MModel\":\r\n"
                             "  Class TOrder, attribute Total: AttributeCharCase not allowed for the type Currency\r\n"
                             "  Class TOrderLine: BaseClass \"T Base\" is not a valid Pascal identifier"));
}

// A translation names its localized attribute after the language's prefix in any letter case,
// ASCII or not; a name that differs in a letter or in length, or by a character that is no letter
// but sits 32 codes from another, names none.
TEST(VtUnitMakerFilesTest, TranslationsFindTheirLocalizedAttributeInAnyLetterCase)
{
    struct Case {
        const char16_t* localized;
        const char16_t* translation;
        bool found;
    };
    // '_' and DEL, and '[' and '{', sit 32 codes apart as the two cases of an ASCII letter do.
    // They are no letters, though, and do not match; é with É and Δ with δ do match.
    const Case cases[] = {
        {u"Description", u"ENG_Description", true},       {u"DESCRIPTION", u"ENG_description", true},
        {u"Description", u"ENG_Descriptio", false},       {u"Description", u"ENG_Descriptions", false},
        {u"Descrizione", u"ENG_Description", false},      {u"Desc_ption", u"ENG_Desc\u007Fption", false},
        {u"Desc[ption", u"ENG_Desc{ption", false},        {u"D\u00E9scription", u"ENG_D\u00C9SCRIPTION", true},
        {u"D\u00E9scription", u"ENG_Description", false}, {u"\u0394escription", u"ENG_\u03B4ESCRIPTION", true},
    };
    const auto language = Language(mlEnglish);
    for (const Case& c : cases) {
        const QString localized = QString::fromUtf16(c.localized);
        const QString translation = QString::fromUtf16(c.translation);
        SCOPED_TRACE((localized + u' ' + translation).toStdString());
        TempFolder folder;
        TVtUnitMaker maker;
        FillOrderMaster(maker, folder.Path());
        const TVtPOAttributes& list = *maker.Classes()->Items(0)->AttributeList();
        // The order's Description and ENG_Description attributes are renamed to the case's pair.
        for (int i = 0; i < list.Count(); ++i) {
            TVtPOAttribute& attribute = *list.Items(i);
            if (attribute.AttributeName() == u"Description")
                attribute.SetAttributeName(localized);
            else if (attribute.AttributeName() == u"ENG_Description")
                attribute.SetAttributeName(translation);
        }
        const QString error = ErrorOf([&] { maker.CreateUnit(true, false); });
        // mid(4) drops the four characters "ENG_" and leaves the name the translation looks for,
        // which the message names exactly when the pair does not match. Example: "ENG_Descriptio"
        // looks for "Descriptio".
        EXPECT_EQ(error.contains(QStringLiteral("no localized attribute \"") + translation.mid(4) + u'"'), !c.found)
            << error.toStdString();
    }
}

TEST(VtUnitMakerFilesTest, FailedWriteRestoresTheFolder)
{
    TempFolder folder;
    folder.Write("MModel.pas", "old model");
    // A folder named MModelConsts.pas stands where the resource unit goes, so writing that unit
    // fails.
    ASSERT_TRUE(QDir(folder.Path()).mkdir("MModelConsts.pas"));
    const QStringList before = FolderState(folder.Path());
    TVtUnitMaker maker;
    FillOrderMaster(maker, folder.Path());
    // The failure comes out as EStreamError, not as a refusal message.
    EXPECT_THROW(maker.CreateUnit(true, false), EStreamError);
    // The old model unit, the blocking folder and the absence of any other file are all as they
    // were before the run.
    EXPECT_EQ(FolderState(folder.Path()), before);
}

TEST(VtUnitMakerFilesTest, LinkLeadingOutOfTheFolderIsRefused)
{
    const auto language = Language(mlEnglish);
    TempFolder outside;
    outside.Write("target.pas", "outside");
    TempFolder folder;
    // MModelConsts.pas is a link to a file in another temporary folder.
    ASSERT_TRUE(QFile::link(outside.File("target.pas"), folder.File("MModelConsts.pas")));
    const QStringList before = FolderState(folder.Path());
    TVtUnitMaker maker;
    FillOrderMaster(maker, folder.Path());
    const QString error = ErrorOf([&] { maker.CreateUnit(true, false); });
    // The message begins by naming the link's path inside the folder.
    EXPECT_TRUE(error.startsWith("EComponentError: The file \"" + folder.File("MModelConsts.pas") +
                                 "\" lies outside the folder"))
        << error.toStdString();
    EXPECT_EQ(FolderState(folder.Path()), before);
    // The file the link leads to keeps its contents.
    EXPECT_EQ(outside.Read("target.pas"), QByteArray("outside"));
}
