#pragma once

// The field-list dialog of indexes and relations: an ordered list of physical field names of one
// dictionary table composed from the table's fields, with buttons, double clicks and drag and
// drop between the available and the used list, and the used list reordered by dragging.

#include "FTrxBase.h"
#include "VtXControls.h"

class QPushButton;

namespace corvix {

class TActionList;
class TContainedAction;
class TVtModalResultCancel;
class TVtModalResultOK;
class TPermaConnector;

// A list of the dialog, with its caption above it: multi-selection, dragging its selected items;
// drops are handed to the dialog.
class TFieldListBox : public TVtXListBox {
    Q_OBJECT
public:
    explicit TFieldListBox(QWidget* parent, const QString& name);

    // The mime type of a drag out of such a list; its data is the list's object name.
    static QString MimeType();

    // Whether a drop from the source may land here; runs a drop at a point of the viewport.
    std::function<bool(const QString& source)> AcceptsDrop;
    std::function<void(const QString& source, QPoint at)> Dropped;

signals:
    void Pressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool Accepts(const QMimeData* data) const;
};

class TfmDefIndice : public TfmTrxBase {
    Q_OBJECT
public:
    explicit TfmDefIndice(QWidget* owner = nullptr);

    QString NomeTabella;
    QString NomeClasse;
    QString CampiSelezionati;
    TPermaConnector* DictConnector = nullptr;
    // 0 closed otherwise, 1 OK, 2 Annulla.
    int ResultMode = 0;

    TFieldListBox* lbCampidis = nullptr;
    TFieldListBox* lbCampiUtil = nullptr;
    TActionList* alDefIndice = nullptr;
    TContainedAction* AddField = nullptr;
    TContainedAction* RemoveField = nullptr;
    TVtModalResultOK* VtModalResultOK = nullptr;
    TVtModalResultCancel* VtModalResultCancel = nullptr;
    QPushButton* bbAdd = nullptr;
    QPushButton* bbRemove = nullptr;
    QPushButton* bbOK = nullptr;
    QPushButton* bbCancel = nullptr;

    // Moves the selected items of a list, from the top, to the end of the other.
    void MoveSelected(TFieldListBox* from, TFieldListBox* to);
    // Moves the selected used items, from the top, one by one to the index (the drop inside the
    // used list).
    void ReorderSelected(int targetIndex);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillLists();
    void Drop(TFieldListBox* target, const QString& source, QPoint at);
};

// Runs the dialog for a table; the class is found from the table's physical name when not
// given. True on OK, with fields the used list as ";"-delimited text.
bool ShowDefIndice(TPermaConnector* connector, const QString& tableName, const QString& className, QString& fields,
                   const QString& selected);

}  // namespace corvix
