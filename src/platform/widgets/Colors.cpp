#include "Colors.h"

#include <QApplication>
#include <QPalette>

namespace corvix {

namespace {

struct TSystemColorRole {
    QPalette::ColorGroup Group;
    QPalette::ColorRole Role;
};

// The palette role answering each system colour, by its index.
TSystemColorRole SystemColorRole(int index)
{
    using P = QPalette;
    switch (index) {
    case 0: return {P::Active, P::Button};              // scroll bar
    case 1: return {P::Active, P::Window};              // desktop
    case 2: return {P::Active, P::Highlight};           // active caption
    case 3: return {P::Inactive, P::Mid};               // inactive caption
    case 4: return {P::Active, P::Window};              // menu
    case 5: return {P::Active, P::Base};                // window
    case 6: return {P::Active, P::Shadow};              // window frame
    case 7: return {P::Active, P::WindowText};          // menu text
    case 8: return {P::Active, P::Text};                // window text
    case 9: return {P::Active, P::HighlightedText};     // caption text
    case 10: return {P::Active, P::Button};             // active border
    case 11: return {P::Inactive, P::Button};           // inactive border
    case 12: return {P::Active, P::Dark};               // application work space
    case 13: return {P::Active, P::Highlight};          // highlight
    case 14: return {P::Active, P::HighlightedText};    // highlighted text
    case 15: return {P::Active, P::Button};             // button face
    case 16: return {P::Active, P::Mid};                // button shadow
    case 17: return {P::Disabled, P::Text};             // grey text
    case 18: return {P::Active, P::ButtonText};         // button text
    case 19: return {P::Inactive, P::HighlightedText};  // inactive caption text
    case 20: return {P::Active, P::Light};              // button highlight
    case 21: return {P::Active, P::Shadow};             // 3-D dark shadow
    case 22: return {P::Active, P::Midlight};           // 3-D light
    case 23: return {P::Active, P::ToolTipText};        // info text
    case 24: return {P::Active, P::ToolTipBase};        // info background
    case 26: return {P::Active, P::Link};               // hot light
    case 27: return {P::Active, P::Highlight};          // gradient active caption
    case 28: return {P::Inactive, P::Mid};              // gradient inactive caption
    case 29: return {P::Active, P::Highlight};          // menu highlight
    case 30: return {P::Active, P::Window};             // menu bar
    default: return {P::Active, P::Window};
    }
}

TColor Pack(const QColor& color)
{
    return TColor(color.red() | (color.green() << 8) | (color.blue() << 16));
}

}  // namespace

bool IsSystemColor(TColor color)
{
    return (quint32(color) & 0xFF000000u) == quint32(clSystemColor);
}

TColor ColorToRGB(TColor color, const QPalette* palette)
{
    if (color == clNone || color == clDefault)
        return clBlack;
    if (!IsSystemColor(color))
        return TColor(quint32(color) & 0xFFFFFFu);
    const QPalette& used = palette ? *palette : QApplication::palette();
    const TSystemColorRole role = SystemColorRole(int(quint32(color) & 0xFFu));
    return Pack(used.color(role.Group, role.Role));
}

QColor ColorToQColor(TColor color, const QPalette* palette)
{
    if (color == clNone)
        return QColor(Qt::transparent);
    const TColor rgb = ColorToRGB(color, palette);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TColor QColorToColor(const QColor& color)
{
    if (color.alpha() == 0)
        return clNone;
    return Pack(color.toRgb());
}

}  // namespace corvix
