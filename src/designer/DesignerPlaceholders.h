#pragma once

// The data modules of the start-up whose own pieces come later: each stands in its place, under
// its name, so that the start-up's order and ownership are already the program's.

#include <QObject>

namespace corvix {

// A data module not built yet: an empty object of that name.
class TDesignerModule : public QObject {
    Q_OBJECT
public:
    explicit TDesignerModule(const QString& name) { setObjectName(name); }
};

}  // namespace corvix
