#pragma once

// The data modules and windows of the start-up whose own pieces come later: each stands in its
// place, under its name, so that the start-up's order and ownership are already the program's.

#include "FTrxBase.h"

#include <QObject>

namespace corvix {

// A data module not built yet: an empty object of that name.
class TDesignerModule : public QObject {
    Q_OBJECT
public:
    explicit TDesignerModule(const QString& name) { setObjectName(name); }
};

// The database structure window until its own.
class TfmDBStructureEnt : public TfmTrxBase {
    Q_OBJECT
public:
    explicit TfmDBStructureEnt(QWidget* owner = nullptr);
};

}  // namespace corvix
