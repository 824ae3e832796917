#pragma once

// The class/table pick list: the dictionary's tables by class name, physical name, description
// and help number, searched by class name, table name and description.

#include "FElencoBase.h"

namespace corvix {

class TVtPermaSelector;

class TfmElencoTabelle : public TfmElencoBase {
    Q_OBJECT
public:
    explicit TfmElencoTabelle(QWidget* owner = nullptr);

    TVtPermaSelector* tbTables = nullptr;
    TVtDataSource* dsTables = nullptr;
    TVtXEdit* edRicNomeClasse = nullptr;
    TVtXEdit* edRicNomeTabella = nullptr;
    TVtXEdit* edRicDesc = nullptr;

protected:
    // The table-name box when it has text, else the class-name box.
    QWidget* StartBox() const override;
};

// Runs the table list with the two searches in their boxes; on "Seleziona" the chosen table's
// physical and class names and true. The dataset is closed in every case.
bool SelectDictTables(TPermaConnector* connector, const QString& tableNameSearch, const QString& classNameSearch,
                      QString& className, QString& tableName);
bool SelectDictTables(const QString& tableNameSearch, const QString& classNameSearch, QString& className,
                      QString& tableName);
// Searches by the edit's text as a table name (SelectDictTable) or class name (SelectDictClass);
// a choice goes into the edit, its dataset put into edit state when it was browsing.
void SelectDictTable(TPermaConnector* connector, TDBEdit* edit);
void SelectDictTable(TDBEdit* edit);
void SelectDictClass(TPermaConnector* connector, TDBEdit* edit);
void SelectDictClass(TDBEdit* edit);

}  // namespace corvix
