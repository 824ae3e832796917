/*
 * Forwards each data-link notification to the field editor after the field link's own handling. It
 * also provides two helpers for editors: matching a key press against a shortcut, and drawing a
 * two-state glyph strip.
 */
#include "VtDbEditorLink.h"

#include <QKeyEvent>
#include <QPainter>

namespace corvix {

TVtEditorDataLink::TVtEditorDataLink(QObject* control, IVtFieldEditor* editor) : editor_(editor)
{
    SetControl(control);
}

void TVtEditorDataLink::ActiveChanged()
{
    TFieldDataLink::ActiveChanged();
    editor_->DoActiveChanged(Active());
}

void TVtEditorDataLink::DataSetChanged()
{
    TFieldDataLink::DataSetChanged();
    editor_->DoDataSetChanged();
}

void TVtEditorDataLink::EditingChanged()
{
    TFieldDataLink::EditingChanged();
    editor_->DoEditingChanged();
}

void TVtEditorDataLink::LayoutChanged()
{
    TFieldDataLink::LayoutChanged();
    editor_->DoLayoutChanged();
}

void TVtEditorDataLink::RecordChanged(TField* field)
{
    TFieldDataLink::RecordChanged(field);
    editor_->DoRecordChanged();
}

bool TVtEditorDataLink::IsOwnField(qintptr info) const
{
    // A data event's info carries the changed field's address; with no linked field nothing
    // matches, so a zero info never counts as own.
    return Field() && info == reinterpret_cast<qintptr>(Field());
}

bool IsShortCutKey(const QKeyEvent* event, const QKeySequence& shortCut)
{
    if (shortCut.isEmpty())
        return false;
    // The keypad modifier is dropped so keypad keys match the same shortcut as their main-keyboard
    // twins.
    const QKeyCombination pressed(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key()));
    return QKeySequence(pressed) == shortCut;
}

QPixmap GlyphStrip(int size, const std::function<void(QPainter&)>& draw, const QColor& color, qreal penWidth)
{
    // Two squares side by side: the left is drawn in the given colour and the right in a fixed
    // grey, with antialiasing only for pens wider than one.
    QPixmap pixmap(2 * size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, penWidth > 1);
    for (int i = 0; i < 2; ++i) {
        p.save();
        p.translate(i * size, 0);
        const QColor ink = i == 0 ? color : QColor(0xA0, 0xA0, 0xA0);
        p.setPen(QPen(ink, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(ink);
        draw(p);
        p.restore();
    }
    return pixmap;
}

}  // namespace corvix
