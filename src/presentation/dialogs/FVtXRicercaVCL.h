#pragma once

// The dataset search dialog: a value, the key field it is looked for in and two options. It
// starts from the settings of the search that opens it and hands its choice back to them.

#include "Dialogs.h"
#include "db/DB.h"

#include <QVariant>

class QComboBox;

namespace corvix {

class TDataSet;
class TVtXBitBtn;
class TVtXCheckBox;
class TVtXComboBox;
class TVtXEdit;
class TVtXGroupBox;
class TVtXPanel;

// What a dataset search looks for: the key field, the value and the locate options.
struct TVtSearchSettings {
    QString KeyFields;
    QVariant KeyValues;
    TLocateOptions Options = TLocateOptions(loCaseInsensitive) | loPartialKey;
};

class TfmRicerca : public TModalDialog {
    Q_OBJECT
public:
    explicit TfmRicerca(QWidget* owner = nullptr);

    // The dataset searched and the search that opened the dialog.
    TDataSet* DataSet = nullptr;
    TVtSearchSettings* VtDataSetSearch = nullptr;
    // The choice, once Search was pressed.
    QString SearchField;
    QString SearchValue;
    TLocateOptions SearchOptions;

    // Fills the list with the display names of the dataset's data and internal calculated fields
    // that are not blobs, each item holding its field's name; the first is selected.
    static void SetSearchFields(TDataSet* dataSet, QComboBox* comboBox);
    // Copies the choice into the search's settings (the arguments play no part).
    void Ricerca(TDataSet* table, const QString& fields, const QVariant& keys);
    // Empties the value and gives it the focus.
    void cbChiaveMasterChange();

    TVtXEdit* edRicercaMaster = nullptr;
    TVtXComboBox* cbFieldsMaster = nullptr;
    TVtXGroupBox* gbOpzioni = nullptr;
    TVtXCheckBox* cbCaseSensitive = nullptr;
    TVtXCheckBox* cbExactKey = nullptr;
    TVtXPanel* paButtons = nullptr;
    TVtXBitBtn* bbRicerca = nullptr;
    TVtXBitBtn* bbChiudi = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void SearchClick();
    void UpdateSearchButton();
};

}  // namespace corvix
