#pragma once

// Panels with an inner and an outer bevel and a border, and a group of radio buttons over a list of
// item texts.

#include "Object.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QStringList>

namespace corvix {

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TBorderStyle { bsNone, bsSingle };

class TPanel : public QFrame {
    Q_OBJECT
    CORVIX_PUBLISHED(QString, Caption)
public:
    explicit TPanel(QWidget* parent = nullptr);
    TBevelCut BevelInner() const { return bevelInner_; }
    virtual void SetBevelInner(TBevelCut value);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    virtual void SetBevelOuter(TBevelCut value);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    virtual void SetBorderStyle(TBorderStyle value);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int value);
    QString Caption() const { return caption_; }
    void SetCaption(const QString& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateFrame();

    TBevelCut bevelInner_ = bvNone;
    TBevelCut bevelOuter_ = bvRaised;
    TBorderStyle borderStyle_ = bsNone;
    int bevelWidth_ = 1;
    QString caption_;
};

// A group box of radio buttons, one per item, in Columns columns; ItemIndex -1 when none is chosen.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget* parent = nullptr);
    QStringList Items() const { return items_; }
    void SetItems(const QStringList& items);
    int ItemIndex() const;
    void SetItemIndex(int index);
    int Columns() const { return columns_; }
    void SetColumns(int value);

signals:
    // The user chose an item.
    void Clicked();

protected:
    // Runs when the user chooses an item (after the choice), before Clicked.
    virtual void Click() { emit Clicked(); }

private:
    void Rebuild();

    QStringList items_;
    int columns_ = 1;
    QButtonGroup* group_;
};

}  // namespace corvix
