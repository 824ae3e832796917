/*
 * Builds the field pick list over one dictionary class. tbFields shows the class's DictFields
 * container as TDictField rows, and each scroll enables "Seleziona" by the current field's type
 * against CampiSelezionabili. ShowClass loads the class through DictConnector and lands on the
 * first selectable field; Clear closes the dataset and releases the class. SelectDictField runs
 * this cycle modally and writes the chosen physical name into an edit.
 */
#include "FElencoCampiEnt.h"

#include "DBCtrls.h"
#include "DictionaryObjects.h"
#include "MDictionary.h"
#include "VtDB.h"
#include "VtMessageTranslator.h"
#include "VtPermaExposer.h"
#include "VtXControls.h"
#include "VtXDbGrid.h"

#include <QPushButton>
#include <QScopeGuard>

namespace corvix {

namespace {

constexpr TMessageUnit Message(u"FElencoCampiEnt");

TMessageFormat<QString> MsgElencoCampiTabella()
{
    // The class's name takes the place of %s in the title.
    return Message.Format<QString>(u"ELENCO_CAMPI_TABELLA", u"Elenco campi della tabella %s", u"Fields of table %s");
}

}  // namespace

TfmElencoCampi::TfmElencoCampi(QWidget* owner) : TfmElencoBase(owner, QStringLiteral("fmElencoCampi"))
{
    setWindowTitle(QStringLiteral("Elenco Campi di una tabella"));
    tbFields = new TVtPermaExposer(Owner());
    tbFields->SetName(QStringLiteral("tbFields"));
    tbFields->SetGetDictionaryAttributes(false);
    tbFields->SetMode(amContent);
    tbFields->SetContainerName(QStringLiteral("DictFields"));
    tbFields->SetObjectClassName(QStringLiteral("TDictField"));
    tbFields->AfterScroll = [this](TDataSet*) { UpdateSelectButton(); };
    dsFields = new TVtDataSource(Owner());
    dsFields->SetName(QStringLiteral("dsFields"));
    dsFields->SetDataSet(tbFields);
    edRicNome = MakeSearchBox(this, "edRicNome", "Ricerca nome");
    edRicDesc = MakeSearchBox(this, "edRicDesc", "Ricerca descrizione");
    // Both boxes: physical name and description; one box: its field.
    Build(dsFields, {edRicNome, edRicDesc},
          {{{edRicNome, edRicDesc}, QStringLiteral("FLDPHNAME;DESCRIPTION")},
           {{edRicNome}, QStringLiteral("FLDPHNAME")},
           {{edRicDesc}, QStringLiteral("DESCRIPTION")}});
    AddColumn(QStringLiteral("FLDPHNAME"), QStringLiteral("Nome Fisico Campo"));
    AddColumn(QStringLiteral("DESCRIPTION"), QStringLiteral("Descrizione Estesa"));
    AddColumn(QStringLiteral("FLDLGNAME"), QStringLiteral("Attributo"));
    AddColumn(QStringLiteral("DESTYPE"), QStringLiteral("Tipo"));
    AddColumn(QStringLiteral("FLDLKTABLE"), QStringLiteral("Tabella di riferimento"));
    AddColumn(QStringLiteral("FLDLKCLASS"), QStringLiteral("Classe di riferimento"));
    // Stays off until a class with a current selectable field is shown.
    bbOK->setEnabled(false);
    EndCreate();
}

TfmElencoCampi::~TfmElencoCampi()
{
    // The handler goes first, so nothing Clear does to tbFields can call UpdateSelectButton while
    // the window is being destroyed.
    tbFields->AfterScroll = nullptr;
    Clear();
}

QWidget* TfmElencoCampi::StartBox() const
{
    return edRicNome;
}

int TfmElencoCampi::CurrentFieldType()
{
    if (!tbFields->Active() || tbFields->IsEmpty())
        return -1;
    // A current object that is not a TDictField also counts as no field.
    auto* field = dynamic_cast<TDictField*>(tbFields->CurrentObject());
    return field ? field->FieldType() : -1;
}

void TfmElencoCampi::UpdateSelectButton()
{
    const int type = CurrentFieldType();
    // The type >= 0 test keeps -1 out even if the set were to hold it.
    bbOK->setEnabled(type >= 0 && CampiSelezionabili.contains(type));
}

void TfmElencoCampi::ShowClass(const QString& className)
{
    Clear();
    setWindowTitle(MsgElencoCampiTabella()(className));
    // With no connector or no name, table_ stays empty after Clear: the list stays closed and
    // "Seleziona" off.
    if (DictConnector && !className.isEmpty())
        table_ = dictionary::RetrieveStored<TDictTable>(DictConnector, className);
    if (table_) {
        tbFields->SetSubject(table_.Get());
        tbFields->Open();
        tbFields->First();
        // For example, with types 3, 7, 3 and only 7 selectable, the cursor stops on the second
        // field; with none selectable it reaches Eof and returns to the first.
        while (!tbFields->Eof() && !CampiSelezionabili.contains(CurrentFieldType()))
            tbFields->Next();
        if (tbFields->Eof())
            tbFields->First();
    }
    UpdateSelectButton();
}

void TfmElencoCampi::Clear()
{
    tbFields->Close();
    tbFields->SetSubject(nullptr);
    table_ = {};
}

void SelectDictField(TPermaConnector* connector, const QString& className, TDBEdit* edit, const QSet<int>& selectable)
{
    TfmElencoCampi form;
    form.CampiSelezionabili = selectable;
    form.DictConnector = connector;
    // The guard clears the list on every way out, after the chosen name has been read.
    auto clear = qScopeGuard([&form] { form.Clear(); });
    form.ShowClass(className);
    // Setting the text runs the search, so the list starts on the field whose name begins with the
    // edit's text.
    form.edRicNome->setText(edit->text());
    // A current field must still exist when the window closes with mrOk; otherwise the edit is
    // left untouched.
    if (form.ShowModal() != mrOk || form.CurrentFieldType() < 0)
        return;
    PutPickedName(edit, form.tbFields->FieldByName(QStringLiteral("FLDPHNAME"))->AsString());
}

}  // namespace corvix
