/*
 * Builds the window every pick list shares. Build takes the dataset from the data source, puts a
 * row-selecting, read-only grid under the search boxes, runs Search on each change of a box and
 * hooks the dataset's AfterOpen so that the captions AddColumn stores reach the fields once they
 * exist. Search walks the rules in their order and locates on the first one whose boxes all hold
 * text; showEvent focuses the subclass's start box and runs the search once more. AddColumn uses
 * the grid and the dataset, so Build must run before it. The free helpers give the dictionary
 * connector, locate by leading text and write a picked name into a data-aware edit.
 */
#include "FElencoBase.h"

#include "DBCtrls.h"
#include "Guarded.h"
#include "VtDB.h"
#include "VtXControls.h"
#include "VtXDbGrid.h"
#include "WindowKeys.h"
#include "db/DataSet.h"
#include "db/Fields.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>

namespace corvix {

// components_ exists from construction on, so a subclass's constructor can hand Owner() to its
// datasets before it calls Build.
TfmElencoBase::TfmElencoBase(QWidget* owner, const QString& formName)
    : TfmTrxBase(owner, formName), components_(std::make_unique<TComponent>())
{}

TfmElencoBase::~TfmElencoBase()
{
    // The grid lets go of its source before the datasets go.
    if (dgElenco)
        dgElenco->SetDataSource(nullptr);
}

namespace {

// A search box entered holds its whole text selected, so that what is typed replaces it: the
// focus selects it, and the click that comes with the focus, or the first one after it, leaves
// the selection as it is. Later clicks place the cursor.
class TWholeTextOnEntry : public QObject {
public:
    // Parented to the box, the filter goes with it, and as the box's event filter it sees each
    // event before the box does.
    explicit TWholeTextOnEntry(QLineEdit* box) : QObject(box), box_(box) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            // Focus that comes back when a popup closes does not select again, so a selection made
            // before the popup stays as it was.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
                box_->selectAll();
                entered_ = true;
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Returning true keeps the press from the box, which would otherwise place the cursor
            // and drop the selection; only the first left press or double click after entry is
            // swallowed.
            if (entered_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                entered_ = false;
                return true;
            }
            break;
        case QEvent::KeyPress:
        // Typing or leaving ends the entry, so a later click is not swallowed.
        case QEvent::FocusOut: entered_ = false; break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit* box_;
    bool entered_ = false;
};

}  // namespace

TVtXEdit* TfmElencoBase::MakeSearchBox(QWidget* parent, const char* name, const char* caption)
{
    auto* box = new TVtXEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->SetBoundCaption(QString::fromUtf8(caption));
    // The box owns the filter, so nothing has to delete it.
    new TWholeTextOnEntry(box);
    return box;
}

// The rules are kept in the order given, and that order decides which one Search uses. The list of
// boxes must not be empty, since its first box sizes the caption row.
void TfmElencoBase::Build(TVtDataSource* dataSource, const QList<TVtXEdit*>& boxes, QList<TSearchRule> rules)
{
    dataSet_ = dataSource->DataSet();
    searchRules_ = std::move(rules);
    dgElenco = new TVtXDbGrid(this);
    dgElenco->setObjectName(QStringLiteral("dgElenco"));
    dgElenco->SetDataSource(dataSource);
    // The grid only lists and selects rows: whole-row selection is on and editing is off.
    dgElenco->SetOptions((dgElenco->Options() | dgRowSelect) & ~TDBGridOptions(dgEditing));
    // A double click means "Seleziona", whose modal result is mrOk.
    dgElenco->OnDblClick = [this](TDBGrid*) { bbOK->click(); };
    // The datasets' fields are made as they open: the captions follow each opening.
    dataSet_->AfterOpen = [this](TDataSet* dataSet) { ApplyCaptions(dataSet); };

    auto* grid = new QGridLayout(this);
    // The boxes' captions stand in the row above them.
    grid->setRowMinimumHeight(0, boxes.first()->BoundLabel()->sizeHint().height());
    auto* searchRow = new QHBoxLayout;
    for (TVtXEdit* box : boxes) {
        searchRow->addWidget(box);
        connect(box, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { Search(); }); });
    }
    grid->addLayout(searchRow, 1, 0);
    grid->addWidget(dgElenco, 2, 0);
    grid->setRowStretch(2, 1);

    bbOK = new QPushButton(QStringLiteral("Seleziona"), this);
    bbOK->setObjectName(QStringLiteral("bbOK"));
    bbOK->setDefault(true);
    SetButtonModalResult(bbOK, mrOk);
    bbCancel = new QPushButton(QStringLiteral("Annulla"), this);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    bbCancel->setAutoDefault(false);
    SetButtonModalResult(bbCancel, mrCancel);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(bbOK);
    bottom->addWidget(bbCancel);
    grid->addLayout(bottom, 3, 0);
    CloseOnEscape(this);
    resize(640, 420);
}

// For example, with "ab" in the name box and an empty description box, the two-box rule fails, and
// the name-only rule then locates on the first name that starts with "ab". With every box empty
// the cursor stays where it is.
void TfmElencoBase::Search()
{
    for (const TSearchRule& rule : std::as_const(searchRules_)) {
        QStringList texts;
        for (const TVtXEdit* box : rule.Boxes)
            texts.append(box->text());
        // A rule with no boxes passes this test at once, and it then locates with no texts.
        if (std::none_of(texts.cbegin(), texts.cend(), [](const QString& text) { return text.isEmpty(); })) {
            LocateLeading(dataSet_, rule.Fields, texts);
            return;
        }
    }
}

void TfmElencoBase::AddColumn(const QString& fieldName, const QString& title)
{
    dgElenco->CustomLayout()->AddLayoutInfo(fieldName, QString(), QString(), 0, 0, title, lpTopLeft, 0, taLeftJustify);
    auto* caption = new TField;
    caption->setParent(this);
    // The name joins the dataset's name and the field's name, as "tbFields" and "FLDPHNAME" give
    // "tbFieldsFLDPHNAME".
    caption->SetName(dataSet_->Name() + fieldName);
    caption->SetFieldName(fieldName);
    caption->SetDisplayLabel(title);
    captions_.append(caption);
}

// A caption whose field the dataset lacks is skipped. ColumnTitle is set only on a field whose
// class declares that property.
void TfmElencoBase::ApplyCaptions(TDataSet* dataSet)
{
    for (const TField* caption : std::as_const(captions_)) {
        const QString title = caption->DisplayLabel();
        if (TField* field = dataSet->FindField(caption->FieldName())) {
            field->SetDisplayLabel(title);
            if (field->metaObject()->indexOfProperty("ColumnTitle") >= 0)
                field->setProperty("ColumnTitle", title);
        }
    }
    // The grid then reads the new titles into its columns.
    dgElenco->UpdateColumnTitles();
}

void TfmElencoBase::showEvent(QShowEvent* event)
{
    TfmTrxBase::showEvent(event);
    if (QWidget* box = StartBox())
        box->setFocus();
    // Runs after the focus is set, so text put into a box before the window was shown takes effect
    // on a now-open dataset.
    RunGuarded([this] { Search(); });
}

namespace {

std::function<TPermaConnector*()>& ConnectorSource()
{
    // One source for the whole program, made on first use.
    static std::function<TPermaConnector*()> source;
    return source;
}

}  // namespace

TPermaConnector* DictionaryConnector()
{
    // Without a source there is no connector: the result is null.
    return ConnectorSource() ? ConnectorSource()() : nullptr;
}

void SetDictionaryConnectorSource(std::function<TPermaConnector*()> source)
{
    ConnectorSource() = std::move(source);
}

bool LocateLeading(TDataSet* dataSet, const QString& fields, const QStringList& texts)
{
    if (!dataSet || !dataSet->Active())
        return false;
    // A single text goes as a plain value; several go as a list, matched in order to the fields,
    // as "A;B" with {"ab","cl"}.
    const QVariant values =
        texts.size() == 1 ? QVariant(texts.first()) : QVariant(QVariantList(texts.begin(), texts.end()));
    return dataSet->Locate(fields, values, TLocateOptions(loCaseInsensitive) | loPartialKey);
}

void PutPickedName(TDBEdit* edit, const QString& name)
{
    TField* field = edit->Field();
    TDataSet* dataSet = field ? field->DataSet() : nullptr;
    // Only a browsing dataset is put into edit state; one already inserting or editing stays as it
    // is.
    if (dataSet && dataSet->State() == dsBrowse)
        dataSet->Edit();
    edit->SetText(name);
    // Marked changed, the data link writes the text into the field; without this the record would
    // not take it.
    edit->DataLink()->SetModified();
    // Written at once: what the record derives from it (a script's name) shows now.
    edit->DataLink()->UpdateRecord();
}

}  // namespace corvix
