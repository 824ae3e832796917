#pragma once

// The colour dialog as a component of a window: the colour it starts on and answers, and the
// sixteen custom colours kept as "ColorA=RRGGBB" to "ColorP=RRGGBB" lines (hexadecimal colour
// values, blue in the high byte as TColor has it).

#include "Graphics.h"

#include <QObject>
#include <QStringList>

#include <functional>

class QColorDialog;

namespace corvix {

class TColorDialog : public QObject {
    Q_OBJECT
public:
    explicit TColorDialog(QObject* owner = nullptr, const QString& name = {});

    TColor Color() const { return color_; }
    void SetColor(TColor value) { color_ = value; }
    // The custom colours; a line that is missing or unreadable leaves that slot as it is.
    QStringList CustomColors() const { return customColors_; }
    void SetCustomColors(const QStringList& value) { customColors_ = value; }
    // Any colour may be chosen, not only the basic ones (always so here; kept with the form).
    bool AnyColor = true;

    // Shows the dialog modally over the active window; true on OK with Color and CustomColors set.
    bool Execute();

    // Runs a prepared Qt dialog and answers whether it was accepted: the dialog's exec() unless
    // replaced (tests answer the dialog in place of a user).
    using TRunner = std::function<bool(QColorDialog& dialog)>;
    static TRunner Runner();
    static void SetRunner(TRunner runner);

private:
    TColor color_ = 0;
    QStringList customColors_;
};

}  // namespace corvix
