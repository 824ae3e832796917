#pragma once

// What the dictionary pick lists share: a grid over their dataset under a row of search boxes,
// "Seleziona" and "Annulla" below it, a double click on the grid pressing "Seleziona", and the
// one search, by the list's rules, run on each change of a box and once when the window is shown.

#include "Component.h"
#include "FTrxBase.h"
#include "db/DB.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

class QPushButton;

namespace corvix {

class TDBEdit;
class TPermaConnector;
class TDataSet;
class TField;
class TVtDataSource;
class TVtXDbGrid;
class TVtXEdit;

class TfmElencoBase : public TfmTrxBase {
    Q_OBJECT
public:
    TfmElencoBase(QWidget* owner, const QString& formName);
    ~TfmElencoBase() override;

    TVtXDbGrid* dgElenco = nullptr;
    QPushButton* bbOK = nullptr;
    QPushButton* bbCancel = nullptr;

    // A way of searching the list: the boxes that must all hold text, and the fields ("A;B") their
    // texts locate on, each text taken as the start of its field.
    struct TSearchRule {
        QList<TVtXEdit*> Boxes;
        QString Fields;
    };

    // Moves the cursor by the first rule whose boxes all hold text; no such rule leaves it.
    void Search();

protected:
    // Lays out the boxes (their captions above them), the grid over the data source and the
    // buttons, and runs the search by the rules, in their order, on each change of a box.
    void Build(TVtDataSource* dataSource, const QList<TVtXEdit*>& boxes, QList<TSearchRule> rules);
    // A grid column of the field with its caption, in the grid's layout. The caption is held by a
    // field of the window named as the dataset's field ("tbTablesTABLGNAME"), which the window's
    // translation reaches.
    void AddColumn(const QString& fieldName, const QString& title);
    // The box that has the focus when the window is shown.
    virtual QWidget* StartBox() const = 0;
    void showEvent(QShowEvent* event) override;

    static TVtXEdit* MakeSearchBox(QWidget* parent, const char* name, const char* caption);
    // The owner of the window's datasets and data sources.
    TComponent* Owner() const { return components_.get(); }

private:
    // The fields' labels and column titles become the captions of the columns.
    void ApplyCaptions(TDataSet* dataSet);

    std::unique_ptr<TComponent> components_;
    QList<TField*> captions_;
    TDataSet* dataSet_ = nullptr;
    QList<TSearchRule> searchRules_;
};

// The connector of the dictionary the main data module holds open; null without one. The main
// data module gives the source of it while it lives.
TPermaConnector* DictionaryConnector();
void SetDictionaryConnectorSource(std::function<TPermaConnector*()> source);

// Locates on the fields ("A;B") with the texts, ignoring case and taking each text as the start
// of its field; an open dataset only. A failed locate leaves the cursor where it was.
bool LocateLeading(TDataSet* dataSet, const QString& fields, const QStringList& texts);

// Writes a chosen name into a data-aware edit: its dataset, when browsing, is put into edit state
// first, and the edit's text is marked changed so that the field takes it.
void PutPickedName(TDBEdit* edit, const QString& name);

}  // namespace corvix
