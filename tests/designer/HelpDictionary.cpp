/*
 * Builds the sample dictionary folder and the empty help project that the help generator's tests
 * read. WriteHelpDictionary starts with the folder's settings and lookups. It then builds one
 * module, four tables with help numbers 1, 2, 3 and 0, a stored procedure and a view, and writes
 * each object. The module object is written last, after every member has been added to it.
 * EmptyHelpTemplate starts from InitHelpPrjOptions and overrides fixed project values, adding no
 * topics.
 */
#include "HelpDictionary.h"

#include "DictionaryGenerator.h"

namespace corvix::test {

void WriteHelpDictionary(const QString& root)
{
    WriteDictSettingsAndLookups(root);

    DictObject sales = DictModule(QStringLiteral("Sales"));
    sales.Set("Description", "Customers and orders");

    DictObject customer =
        DictTable(QStringLiteral("TCustomer"), QStringLiteral("TVtPermaObject"), QStringLiteral("Sales"), 1);
    customer.Set("Description", "Customers {main} \\ list").Set("Note", "Kept in C:\\Data\\{year}\r\nSecond line");
    AddDictField(customer, DictFieldShape(QStringLiteral("Code")).Length(10).Require());
    AddDictField(customer, DictFieldShape(QStringLiteral("Category"), 28).Refer(QStringLiteral("TCategory")));
    // Set acts on the object AddDictField returns, so only this field gets help number 0.
    AddDictField(customer, DictFieldShape(QStringLiteral("NoHelp")).Length(5)).Set("Id_help", 0);
    // The index covers CODE; the two flags go to AddDictIndex in this order.
    AddDictIndex(customer, QStringLiteral("CUSTOMER1"), QStringLiteral("CODE"), false, true);
    // The relation joins this table's CATEGORY field to CODE of the CATEGORY table.
    AddDictRelation(customer, QStringLiteral("CUSTOMER10"), QStringLiteral("CATEGORY"), QStringLiteral("CATEGORY"),
                    QStringLiteral("CODE"));
    AddDictTrigger(
        customer, QStringLiteral("CUSTOMER_BI"), QStringLiteral("GEN"),
        QStringLiteral("ACTIVE BEFORE INSERT POSITION 0 AS\r\nBEGIN\r\n  NEW.CODE = UPPER(NEW.CODE);\r\nEND"));

    DictObject address =
        DictTable(QStringLiteral("TAddress"), QStringLiteral("TVtPermaObject"), QStringLiteral("Sales"), 2);
    address.Set("Description", "Addresses").Set("TabCache", true);
    AddDictField(address, DictFieldShape(QStringLiteral("Street")).Length(40));

    DictObject category =
        DictTable(QStringLiteral("TCategory"), QStringLiteral("TVtPermaObject"), QStringLiteral("Sales"), 3);
    // TimRecords holds the system records as CR LF separated lines with values split by "|". The
    // second line has three values, one more than this table's two declared fields.
    category.Set("Description", "Categories").Set("TabInMem", true).Set("TimRecords", "A|Alpha\r\nB|Beta|extra");
    AddDictField(category, DictFieldShape(QStringLiteral("Code")).Length(1));
    AddDictField(category, DictFieldShape(QStringLiteral("Name")).Length(20));

    DictObject hidden =
        DictTable(QStringLiteral("THidden"), QStringLiteral("TVtPermaObject"), QStringLiteral("Sales"), 0);
    hidden.Set("Description", "Hidden");

    // Procedures and views carry their own fixed ids instead of a small help number.
    DictObject proc = DictStoredProc(QStringLiteral("SpTotals"), QStringLiteral("Sales"), 99990001,
                                     QStringLiteral("CREATE PROCEDURE SPTOTALS AS\r\nBEGIN\r\nEND"));
    proc.Set("Description", "Totals");
    DictObject view = DictView(QStringLiteral("ViCustomers"), QStringLiteral("Sales"), 99980001,
                               QStringLiteral("CREATE VIEW VICUSTOMERS AS\r\nSELECT CODE FROM CUSTOMER"));
    view.Set("Description", "Customer codes");

    // Members are added to the module's object in memory. The module is written only after every
    // member is in it, otherwise its file would miss them.
    for (const DictObject* table : {&customer, &address, &category, &hidden}) {
        AddModuleMember(sales, table->ClassName, table->Id);
        WriteDictObject(root, *table);
    }
    AddModuleMember(sales, proc.ClassName, proc.Id);
    AddModuleMember(sales, view.ClassName, view.Id);
    WriteDictObject(root, proc);
    WriteDictObject(root, view);
    WriteDictObject(root, sales);
}

THelpPrjOptions EmptyHelpTemplate(const QString& title, const QString& localeId)
{
    // InitHelpPrjOptions runs first so that the assignments below override its defaults. Boolean
    // settings are kept as the strings "TRUE" and "FALSE".
    THelpPrjOptions project;
    InitHelpPrjOptions(project);
    project.Project_File = QStringLiteral("[ApplicationName].hlp");
    project.num_8 = 8;
    project.dots = QStringLiteral("...");
    project.Tipo_Help = 1;
    project.Title = title;
    project.Compress = QStringLiteral("FALSE");
    project.Locale_ID = localeId;
    // The configuration and window lists each hold a single line, and no topics or contents are
    // added.
    project.Configuration_Lines = {QStringLiteral("BrowseButtons()")};
    project.Generate_C_include = QStringLiteral("FALSE");
    project.ValoreBooleano = QStringLiteral("TRUE");
    project.Html_PNG_GIF = QStringLiteral("PNG");
    project.Html_Background = 16777215;
    project.Html_Links = 255;
    project.Html_VisitedLinks = 128;
    project.Html_ActiveLinks = 255;
    project.Html_FullTextCompiled = QStringLiteral("TRUE");
    project.Html_EnableAdvancedFullTextSearch = QStringLiteral("FALSE");
    project.Html_ShowFavoriteTabs = QStringLiteral("TRUE");
    project.HTML_Help_Win_Pos_W = 640;
    project.HTML_Help_Win_Pos_H = 480;
    project.HTML_Rememeber_user_position = QStringLiteral("TRUE");
    project.HTML_ConvertPopUp_To_regular = QStringLiteral("FALSE");
    project.HTML_OutPut_Format = 1;
    project.HTML_Use_Style_Attributes = QStringLiteral("TRUE");
    project.HTML_Big_Font_Style = QStringLiteral("FALSE");
    project.HTML_Content = QStringLiteral("Contents");
    project.HTML_Content_Of = QStringLiteral("Contents of");
    project.HTML_Index = QStringLiteral("Index");
    project.HTML_Index_Of = QStringLiteral("Index of");
    project.HTML_Next_Page = QStringLiteral("Next");
    project.HTML_Prec_Page = QStringLiteral("Previous");
    project.HTML_Use_Build_Tags = QStringLiteral("FALSE");
    project.Windows_Lines = {QStringLiteral("main=,,,,")};
    return project;
}

}  // namespace corvix::test
