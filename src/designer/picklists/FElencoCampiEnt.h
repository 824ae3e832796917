#pragma once

// The field pick list: the fields of one dictionary class, searched by physical name and
// description; only a field whose type is among the selectable ones can be chosen.

#include "FElencoBase.h"
#include "PermaObject.h"

#include <QSet>

namespace corvix {

class TDictTable;
class TVtPermaExposer;

class TfmElencoCampi : public TfmElencoBase {
    Q_OBJECT
public:
    explicit TfmElencoCampi(QWidget* owner = nullptr);
    ~TfmElencoCampi() override;

    TVtPermaExposer* tbFields = nullptr;
    TVtDataSource* dsFields = nullptr;
    TVtXEdit* edRicNome = nullptr;
    TVtXEdit* edRicDesc = nullptr;
    // The field-type codes that may be chosen.
    QSet<int> CampiSelezionabili;
    TPermaConnector* DictConnector = nullptr;

    // Shows the fields of the class (none: an empty list) on the first selectable field, else the
    // first one.
    void ShowClass(const QString& className);
    // Lets the list go: the dataset closed, the class released.
    void Clear();
    // "Seleziona" only on a current field of a selectable type.
    void UpdateSelectButton();
    // The type code of the current field; -1 without one.
    int CurrentFieldType();

protected:
    QWidget* StartBox() const override;

private:
    TPermaHolder<TDictTable> table_;
};

// Runs the field list of the class with the edit's text in the name box; on "Seleziona" the
// chosen field's physical name goes into the edit, its dataset put into edit state when it was
// browsing. The dataset is closed and the class released in every case.
void SelectDictField(TPermaConnector* connector, const QString& className, TDBEdit* edit, const QSet<int>& selectable);

}  // namespace corvix
