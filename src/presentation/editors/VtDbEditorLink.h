#pragma once

// What the composite field editors share: the field link that hands the dataset's notifications
// to the editor, the comparison of a key with a short-cut, and their glyph strips.

#include "db/DataSource.h"

#include <QColor>
#include <QKeySequence>
#include <QPixmap>

#include <functional>

class QKeyEvent;
class QPainter;

namespace corvix {

// The hooks a field editor gives its link, each called after the link's own handling.
class IVtFieldEditor {
public:
    virtual ~IVtFieldEditor() = default;
    virtual void DoLayoutChanged() = 0;
    virtual void DoRecordChanged() = 0;
    virtual void DoDataSetChanged() = 0;
    virtual void DoActiveChanged(bool active) = 0;
    virtual void DoEditingChanged() = 0;
};

class TVtEditorDataLink : public TFieldDataLink {
public:
    TVtEditorDataLink(QObject* control, IVtFieldEditor* editor);

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    // The event carries the linked field.
    bool IsOwnField(qintptr info) const;

private:
    IVtFieldEditor* editor_;
};

// The key event's key and modifiers (the keypad's flag aside) equal the short-cut.
bool IsShortCutKey(const QKeyEvent* event, const QKeySequence& shortCut);

// Two square glyphs of `size` pixels side by side: the face drawn in `color`, the disabled one in
// grey (the painter's pen and brush are set to the colour).
QPixmap GlyphStrip(int size, const std::function<void(QPainter&)>& draw, const QColor& color, qreal penWidth = 1);

}  // namespace corvix
