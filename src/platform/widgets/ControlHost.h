#pragma once

// Control geometry: where a control is aligned in its parent (the align layout places the aligned
// controls), and a mix-in that tells a control when its bounds, parent or visibility change.

#include <QEvent>
#include <QLayout>
#include <QList>
#include <QRect>
#include <QWidget>

namespace corvix {

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// The control's alignment (kept on it as its "Align" property).
TAlign ControlAlign(const QWidget* control);
void SetControlAlign(QWidget* control, TAlign align);

// The control's own visible flag: shown unless hidden explicitly, whether or not its parent shows.
bool IsControlVisible(const QWidget* control);

// A control that gives up part of the bounds the align layout hands it (for a caption beside it).
class TAlignBoundsAdjuster {
public:
    virtual ~TAlignBoundsAdjuster() = default;
    virtual void AdjustAlignedBounds(int& left, int& top, int& width, int& height) = 0;
};

// Places the parent's aligned children in the order they were added: top and bottom ones take the
// whole width at their height, left and right ones the remaining height at their width, the client
// one what is left (each control first asked to adjust the bounds it is given). Controls aligned
// alNone keep their geometry.
class TAlignLayout : public QLayout {
public:
    explicit TAlignLayout(QWidget* parent = nullptr);
    ~TAlignLayout() override;
    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return int(items_.size()); }
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QLayoutItem*> items_;
};

// Hooks a control's bounds, parent and visibility changes (Base: a QWidget class).
template <class Base>
class TControlHost : public Base {
public:
    using Base::Base;

    void setVisible(bool visible) override
    {
        Base::setVisible(visible);
        VisibleChanged(visible);
    }

protected:
    virtual void BoundsChanged() {}
    virtual void ParentChanged() {}
    virtual void VisibleChanged(bool visible) {}

    void moveEvent(QMoveEvent* event) override
    {
        Base::moveEvent(event);
        BoundsChanged();
    }
    void resizeEvent(QResizeEvent* event) override
    {
        Base::resizeEvent(event);
        BoundsChanged();
    }
    bool event(QEvent* event) override
    {
        const bool done = Base::event(event);
        if (event->type() == QEvent::ParentChange)
            ParentChanged();
        return done;
    }
};

}  // namespace corvix
