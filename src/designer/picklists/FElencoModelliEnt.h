#pragma once

// The module pick list: the dictionary's modules by name, description and source folder, searched
// by name and description.

#include "FElencoBase.h"

namespace corvix {

class TPermaConnector;
class TVtPermaSelector;

class TfmElencoModelli : public TfmElencoBase {
    Q_OBJECT
public:
    explicit TfmElencoModelli(QWidget* owner = nullptr);

    TVtPermaSelector* tbModels = nullptr;
    TVtDataSource* dsModels = nullptr;
    TVtXEdit* edRicNome = nullptr;
    TVtXEdit* edRicDesc = nullptr;

protected:
    QWidget* StartBox() const override;
};

// Runs the module list over the connector with the name in the name box; on "Seleziona" the name
// becomes the chosen module's and the answer is true, otherwise it stays.
bool SelectModuleForClass(TPermaConnector* connector, QString& moduleName);
// The same over the open dictionary of the main data module.
bool SelectModuleForClass(QString& moduleName);

}  // namespace corvix
