/*
 * A fixed-size form for searching a dataset: a value field, a list of the dataset's searchable
 * fields and two option boxes. Each non-spontaneous show rebuilds the field list from DataSet and
 * preloads value, field and options from the TVtSearchSettings in VtDataSetSearch. Pressing Search
 * stores the choice in SearchField, SearchValue and SearchOptions and closes with OK. Ricerca
 * later copies those three into the settings. The Search button stays disabled whenever no field
 * is selected.
 */
#include "FVtXRicercaVCL.h"

#include "Application.h"
#include "VtCommonMessages.h"
#include "VtLibMessages.h"
#include "VtXButtons.h"
#include "VtXControls.h"
#include "db/DataSet.h"
#include "db/Fields.h"

#include <QApplication>
#include <QShowEvent>

namespace corvix {

TfmRicerca::TfmRicerca(QWidget* owner) : TModalDialog(owner)
{
    setObjectName(QStringLiteral("fmRicerca"));
    resize(355, 218);
    // resize and setFixedSize give the same 355×218, so the layout below uses fixed coordinates.
    setFixedSize(355, 218);

    edRicercaMaster = new TVtXEdit(this);
    edRicercaMaster->setObjectName(QStringLiteral("edRicercaMaster"));
    edRicercaMaster->setGeometry(12, 24, 331, 23);
    cbFieldsMaster = new TVtXComboBox(this);
    cbFieldsMaster->setObjectName(QStringLiteral("cbFieldsMaster"));
    cbFieldsMaster->setEditable(false);
    cbFieldsMaster->setGeometry(12, 72, 331, 23);
    gbOpzioni = new TVtXGroupBox(this);
    gbOpzioni->setObjectName(QStringLiteral("gbOpzioni"));
    gbOpzioni->setGeometry(12, 104, 331, 62);
    cbCaseSensitive = new TVtXCheckBox(gbOpzioni);
    cbCaseSensitive->setObjectName(QStringLiteral("cbCaseSensitive"));
    cbCaseSensitive->move(12, 20);
    cbExactKey = new TVtXCheckBox(gbOpzioni);
    cbExactKey->setObjectName(QStringLiteral("cbExactKey"));
    cbExactKey->move(12, 40);
    paButtons = new TVtXPanel(this);
    paButtons->setObjectName(QStringLiteral("paButtons"));
    paButtons->setGeometry(0, 176, 355, 42);
    bbRicerca = new TVtXBitBtn(paButtons);
    bbRicerca->setObjectName(QStringLiteral("bbRicerca"));
    bbRicerca->setGeometry(163, 8, 90, 26);
    bbRicerca->setDefault(true);
    bbChiudi = new TVtXBitBtn(paButtons);
    bbChiudi->setObjectName(QStringLiteral("bbChiudi"));
    bbChiudi->SetKind(bkCancel);
    bbChiudi->setGeometry(259, 8, 90, 26);

    setWindowTitle(VtLibMessages::STR_SEARCH_VALUE());
    edRicercaMaster->setToolTip(VtLibMessages::STR_SEARCH_VALUE());
    edRicercaMaster->SetBoundCaption(VtLibMessages::STR_SEARCH_VALUE());
    cbFieldsMaster->setToolTip(VtLibMessages::STR_SEARCH_KEYS());
    cbFieldsMaster->SetBoundCaption(VtLibMessages::STR_SEARCH_KEYS());
    gbOpzioni->setTitle(VtLibMessages::STR_SEARCH_OPTIONS());
    cbCaseSensitive->setText(VtLibMessages::STR_CASE_SENSITIVE());
    cbExactKey->setText(VtLibMessages::STR_EXACT_MATCH());
    bbChiudi->setText(VtCommonMessages::STR_CLOSE());
    bbRicerca->setText(VtLibMessages::STR_SEARCH());

    // Clicks go through RunGuarded, so an error raised while storing the choice does not escape
    // the slot.
    connect(bbRicerca, &QPushButton::clicked, this, [this] { RunGuarded([this] { SearchClick(); }); });
    connect(cbFieldsMaster, &QComboBox::currentIndexChanged, this, [this] { UpdateSearchButton(); });
    // The list is still empty here, so the index is -1 and Search starts disabled.
    UpdateSearchButton();

    // Over the middle of the window searched in, clear of the buttons along its edges.
    move(PlaceOverWindow(owner ? owner->window() : QApplication::activeWindow(), size()));
}

void TfmRicerca::SetSearchFields(TDataSet* dataSet, QComboBox* comboBox)
{
    // Cleared first, so showing the form again does not append the fields twice. A null dataset
    // leaves the list empty and Search disabled.
    comboBox->clear();
    if (!dataSet)
        return;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        TField* field = dataSet->Fields().Fields(i);
        if (field->FieldKind() != fkData && field->FieldKind() != fkInternalCalc)
            continue;
        if (field->IsBlob())
            continue;
        // The item's text is the display name and its data the field name. SearchClick reads the
        // data, so the stored key is the field's real name.
        comboBox->addItem(field->DisplayName(), field->FieldName());
    }
    if (comboBox->count() > 0)
        comboBox->setCurrentIndex(0);
}

void TfmRicerca::Ricerca(TDataSet*, const QString&, const QVariant&)
{
    // Without settings there is nowhere to copy to, and the choice is dropped.
    if (!VtDataSetSearch)
        return;
    VtDataSetSearch->KeyFields = SearchField;
    VtDataSetSearch->KeyValues = SearchValue;
    VtDataSetSearch->Options = SearchOptions;
}

void TfmRicerca::cbChiaveMasterChange()
{
    edRicercaMaster->clear();
    // The focus is only moved when the edit can take it.
    if (edRicercaMaster->isEnabled() && edRicercaMaster->isVisible())
        edRicercaMaster->setFocus();
}

void TfmRicerca::showEvent(QShowEvent* event)
{
    TModalDialog::showEvent(event);
    if (!event->spontaneous())
        RunGuarded([this] { FormShow(); });
}

void TfmRicerca::FormShow()
{
    SetSearchFields(DataSet, cbFieldsMaster);
    if (VtDataSetSearch) {
        // A null value, or one that reads as an empty string, leaves the edit as it was.
        const QVariant& value = VtDataSetSearch->KeyValues;
        if (!value.isNull() && !value.toString().isEmpty())
            edRicercaMaster->setText(value.toString());
        // With no stored key field, the first item chosen by SetSearchFields stays selected.
        if (!VtDataSetSearch->KeyFields.isEmpty()) {
            int index = -1;
            // The stored key is a field name, but the list shows display names. The field is found
            // first and its display name looked up. A name the dataset lacks, or a display name
            // not in the list, falls back to the first item, or to -1 on an empty list.
            if (TField* field = DataSet ? DataSet->FindField(VtDataSetSearch->KeyFields) : nullptr)
                index = cbFieldsMaster->findText(field->DisplayName());
            if (index < 0)
                index = cbFieldsMaster->count() > 0 ? 0 : -1;
            cbFieldsMaster->setCurrentIndex(index);
        }
        // The boxes are the inverse of the flags. The default settings, with both
        // loCaseInsensitive and loPartialKey, leave both boxes unchecked.
        cbCaseSensitive->setChecked(!VtDataSetSearch->Options.testFlag(loCaseInsensitive));
        cbExactKey->setChecked(!VtDataSetSearch->Options.testFlag(loPartialKey));
    }
    // Settled again after the rebuild, whichever index the list ended on.
    UpdateSearchButton();
    edRicercaMaster->setFocus();
    // The old value is selected, so typing replaces it.
    edRicercaMaster->selectAll();
}

void TfmRicerca::UpdateSearchButton()
{
    // Without a key field there is nothing to search in.
    bbRicerca->setEnabled(cbFieldsMaster->currentIndex() >= 0);
}

void TfmRicerca::SearchClick()
{
    // Guards the case where no field is selected even though the button was used.
    if (cbFieldsMaster->currentIndex() < 0)
        return;
    SearchField = cbFieldsMaster->currentData().toString();
    SearchValue = edRicercaMaster->text();
    // The options are rebuilt from scratch each time. With both boxes checked they stay empty,
    // which means an exact, case-sensitive match.
    SearchOptions = {};
    if (!cbCaseSensitive->isChecked())
        SearchOptions |= loCaseInsensitive;
    if (!cbExactKey->isChecked())
        SearchOptions |= loPartialKey;
    // Closes with OK. The stored choice reaches the settings only when Ricerca is called.
    SetModalResult(mrOk);
}

}  // namespace corvix
