/*
 * Builds the dictionary's class/table pick list and the functions that run it as a dialog. The
 * constructor makes a selector over TDictTable, its data source and three search boxes, hands them
 * to Build with the search rules, adds four columns, then calls EndCreate. SelectDictTables opens
 * the selector on a connector, puts the two searches into their boxes, shows the form modally and
 * reads the current row's names back. The other functions wrap it: they take the default
 * DictionaryConnector, or read the search from a data-aware edit and write the pick back into it.
 */
#include "FElencoTabelleEnt.h"

#include "DBCtrls.h"
#include "VtDB.h"
#include "VtPermaSelector.h"
#include "VtXControls.h"

#include <QScopeGuard>

namespace corvix {

TfmElencoTabelle::TfmElencoTabelle(QWidget* owner) : TfmElencoBase(owner, QStringLiteral("fmElencoTabelle"))
{
    setWindowTitle(QStringLiteral("Elenco Tabelle"));
    tbTables = new TVtPermaSelector(Owner());
    tbTables->SetName(QStringLiteral("tbTables"));
    tbTables->SetGetDictionaryAttributes(false);
    tbTables->SetObjectClassName(QStringLiteral("TDictTable"));
    tbTables->SetCommandText(QStringLiteral("SELECT * FROM TDictTable"));
    dsTables = new TVtDataSource(Owner());
    dsTables->SetName(QStringLiteral("dsTables"));
    // The data source over the selector is what Build receives, so the grid and the search boxes
    // work through dsTables rather than the selector itself.
    dsTables->SetDataSet(tbTables);
    edRicNomeClasse = MakeSearchBox(this, "edRicNomeClasse", "Ricerca nome classe");
    edRicNomeTabella = MakeSearchBox(this, "edRicNomeTabella", "Ricerca nome tabella");
    edRicDesc = MakeSearchBox(this, "edRicDesc", "Ricerca descrizione");
    // The first rule that applies: table name and description, class name and description, class
    // name, table name, description.
    Build(dsTables, {edRicNomeClasse, edRicNomeTabella, edRicDesc},
          {{{edRicNomeTabella, edRicDesc}, QStringLiteral("TABPHNAME;DESCRIPTION")},
           {{edRicNomeClasse, edRicDesc}, QStringLiteral("TABLGNAME;DESCRIPTION")},
           {{edRicNomeClasse}, QStringLiteral("TABLGNAME")},
           {{edRicNomeTabella}, QStringLiteral("TABPHNAME")},
           {{edRicDesc}, QStringLiteral("DESCRIPTION")}});
    AddColumn(QStringLiteral("TABLGNAME"), QStringLiteral("Nome classe"));
    AddColumn(QStringLiteral("TABPHNAME"), QStringLiteral("Nome fisico tabella"));
    AddColumn(QStringLiteral("DESCRIPTION"), QStringLiteral("Descrizione Tabella"));
    AddColumn(QStringLiteral("ID_HELP"), QStringLiteral("ID Help"));
    EndCreate();
}

QWidget* TfmElencoTabelle::StartBox() const
{
    // SelectDictTable fills only the table box, so the form starts there. SelectDictClass leaves
    // that box empty, so the class box is chosen.
    return edRicNomeTabella->text().isEmpty() ? edRicNomeClasse : edRicNomeTabella;
}

bool SelectDictTables(TPermaConnector* connector, const QString& tableNameSearch, const QString& classNameSearch,
                      QString& className, QString& tableName)
{
    TfmElencoTabelle form;
    form.tbTables->SetConnector(connector);
    // The guard exists before Open is called, so the selector is closed on every return: a cancel,
    // an empty result, a pick, or an exception from Open or ShowModal.
    auto close = qScopeGuard([&form] { form.tbTables->Close(); });
    form.tbTables->Open();
    form.edRicNomeTabella->setText(tableNameSearch);
    form.edRicNomeClasse->setText(classNameSearch);
    // An OK over an empty result still answers false, so no field of a missing row is read. On
    // either false answer, className and tableName keep whatever the caller passed in.
    if (form.ShowModal() != mrOk || form.tbTables->IsEmpty())
        return false;
    // Both names come from the selector's current row, the one it stands on when the dialog
    // closes.
    tableName = form.tbTables->FieldByName(QStringLiteral("TABPHNAME"))->AsString();
    className = form.tbTables->FieldByName(QStringLiteral("TABLGNAME"))->AsString();
    return true;
}

bool SelectDictTables(const QString& tableNameSearch, const QString& classNameSearch, QString& className,
                      QString& tableName)
{
    // The same dialog over the dictionary reached through DictionaryConnector.
    return SelectDictTables(DictionaryConnector(), tableNameSearch, classNameSearch, className, tableName);
}

void SelectDictTable(TPermaConnector* connector, TDBEdit* edit)
{
    QString className;
    QString tableName;
    // The edit's text is the table-name search and the class search is empty. Only the physical
    // table name is written back, and only when a row was picked.
    if (SelectDictTables(connector, edit->text(), QString(), className, tableName))
        PutPickedName(edit, tableName);
}

void SelectDictTable(TDBEdit* edit)
{
    SelectDictTable(DictionaryConnector(), edit);
}

void SelectDictClass(TPermaConnector* connector, TDBEdit* edit)
{
    QString className;
    QString tableName;
    // The mirror of SelectDictTable: the edit's text searches class names, and only the class name
    // goes back into the edit.
    if (SelectDictTables(connector, QString(), edit->text(), className, tableName))
        PutPickedName(edit, className);
}

void SelectDictClass(TDBEdit* edit)
{
    SelectDictClass(DictionaryConnector(), edit);
}

}  // namespace corvix
