/*
 * Builds the module pick list: tbModels selects every TDictModule through the given connector.
 * SelectModuleForClass opens it, puts the caller's module name into the name box, and on
 * "Seleziona" returns the current row's MODNAME through the reference.
 */
#include "FElencoModelliEnt.h"

#include "VtDB.h"
#include "VtPermaSelector.h"
#include "VtXControls.h"

#include <QScopeGuard>

namespace corvix {

TfmElencoModelli::TfmElencoModelli(QWidget* owner) : TfmElencoBase(owner, QStringLiteral("fmElencoModelli"))
{
    setWindowTitle(QStringLiteral("Selezione Modulo per la classe"));
    tbModels = new TVtPermaSelector(Owner());
    tbModels->SetName(QStringLiteral("tbModels"));
    tbModels->SetGetDictionaryAttributes(false);
    tbModels->SetObjectClassName(QStringLiteral("TDictModule"));
    tbModels->SetCommandText(QStringLiteral("SELECT * FROM TDictModule"));
    dsModels = new TVtDataSource(Owner());
    dsModels->SetName(QStringLiteral("dsModels"));
    dsModels->SetDataSet(tbModels);
    edRicNome = MakeSearchBox(this, "edRicNome", "Ricerca nome");
    edRicDesc = MakeSearchBox(this, "edRicDesc", "Ricerca descrizione");
    // Both boxes: name and description; one box: its field.
    Build(dsModels, {edRicNome, edRicDesc},
          {{{edRicNome, edRicDesc}, QStringLiteral("MODNAME;DESCRIPTION")},
           {{edRicNome}, QStringLiteral("MODNAME")},
           {{edRicDesc}, QStringLiteral("DESCRIPTION")}});
    AddColumn(QStringLiteral("MODNAME"), QStringLiteral("Nome"));
    AddColumn(QStringLiteral("DESCRIPTION"), QStringLiteral("Descrizione"));
    // A module keeps no location of its own: the column shows the folder its unit goes to.
    AddColumn(QStringLiteral("SourcePath"), QStringLiteral("Ubicazione"));
    EndCreate();
}

QWidget* TfmElencoModelli::StartBox() const
{
    return edRicNome;
}

bool SelectModuleForClass(TPermaConnector* connector, QString& moduleName)
{
    TfmElencoModelli form;
    form.tbModels->SetConnector(connector);
    // The guard closes the dataset on every way out, an exception included.
    auto close = qScopeGuard([&form] { form.tbModels->Close(); });
    form.tbModels->Open();
    // Setting the text runs the search, which places the cursor on the first module whose name
    // begins with it.
    form.edRicNome->setText(moduleName);
    // On false, moduleName keeps its old value; an empty list gives false even after "Seleziona".
    if (form.ShowModal() != mrOk || form.tbModels->IsEmpty())
        return false;
    moduleName = form.tbModels->FieldByName(QStringLiteral("MODNAME"))->AsString();
    return true;
}

bool SelectModuleForClass(QString& moduleName)
{
    // Without a connector source the null connector is passed on as it is.
    return SelectModuleForClass(DictionaryConnector(), moduleName);
}

}  // namespace corvix
