#pragma once

// The data modules and windows of the start-up whose own pieces come later: each stands in its
// place, under its name, so that the start-up's order and ownership are already the program's.

#include "FTrxBase.h"

#include <QObject>

class QPlainTextEdit;

namespace corvix {

// A data module not built yet: an empty object of that name.
class TDesignerModule : public QObject {
    Q_OBJECT
public:
    explicit TDesignerModule(const QString& name) { setObjectName(name); }
};

// The main window until its own: the title recorded for the splash window, and the folder the
// program was started on.
class TfmWexmoorEnt : public TfmTrxMainBase {
    Q_OBJECT
public:
    explicit TfmWexmoorEnt(const QString& folder, QWidget* owner = nullptr);

    QPlainTextEdit* meInfo = nullptr;
};

}  // namespace corvix
