#pragma once

#include "Component.h"
#include "Object.h"

#include <QStringList>

namespace corvix::test {

// Asks to hear of the freeing of components and records the class each one still has when its
// remove notification comes.
class TFreeWatcher : public TComponent {
public:
    QStringList seen;

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        if (operation == TOperation::opRemove)
            seen << ClassNameOf(component->ClassType());
    }
};

}  // namespace corvix::test
