#pragma once

// The presentation layer's action: a QAction with the category and tag that business classes
// set for their custom actions.

#include <QAction>

namespace corvix {

class TVtAction : public QAction {
    Q_OBJECT
    Q_PROPERTY(QString Category READ Category WRITE SetCategory)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
public:
    using QAction::QAction;

    QString Category() const { return category_; }
    void SetCategory(const QString& value) { category_ = value; }
    int Tag() const { return tag_; }
    void SetTag(int value) { tag_ = value; }

private:
    QString category_;
    int tag_ = 0;
};

}  // namespace corvix
