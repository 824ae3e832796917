/*
 * Binds a pair of lookup and clear buttons to one dataset field through a TVtReferenceDataLink.
 * Data events reach UpdateButtons, which enables or disables the buttons and swaps the lookup
 * glyph according to the field's Required flag. The buttons, the pop-up menu and the short-cut
 * keys all run LookupCommand or ClearCommand, and both first put the dataset into edit state. Text
 * set through SetText is held in text_ and written by the link's OnUpdateData when the record is
 * updated. DoExit triggers that update when the focus leaves the control and its buttons, and
 * pulls the focus back if the write throws.
 */
#include "VtDbReferenceButtons.h"

#include "Application.h"
#include "BitmapResources.h"
#include "DBCtrls.h"
#include "VtCommonMessages.h"
#include "VtFormTranslator.h"
#include "VtLibMessages.h"
#include "VtXButtons.h"
#include "db/DataSet.h"
#include "db/Fields.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>

#include <mutex>

namespace corvix {

namespace {

// Registers the three glyphs under the names that CreateButton and UpdateButtons look up;
// call_once ensures that every later control and RegisterVtDbReferenceButtons find them already
// registered.
void RegisterGlyphs()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        RegisterBitmapResource(QStringLiteral("VT_RBELLIPSIS"), [] {
            return GlyphStrip(
                10,
                [](QPainter& p) {
                    // Three 2x2 dots at x 1, 4 and 7 on row 6, in the pen colour.
                    for (int x : {1, 4, 7})
                        p.fillRect(x, 6, 2, 2, p.pen().color());
                },
                Qt::black);
        });
        RegisterBitmapResource(QStringLiteral("VT_RBFIND"), [] {
            return GlyphStrip(
                10,
                [](QPainter& p) {
                    // With no brush the circle stays an outline; the two lines below, one pixel
                    // apart, make the handle.
                    p.setBrush(Qt::NoBrush);
                    p.drawEllipse(0, 0, 6, 6);
                    p.drawLine(5, 5, 9, 9);
                    p.drawLine(6, 5, 9, 8);
                },
                QColor(0x10, 0x30, 0x90));
        });
        RegisterBitmapResource(QStringLiteral("VT_RBCLEAR"), [] {
            return GlyphStrip(
                10,
                [](QPainter& p) {
                    // Two pairs of lines, each pair one pixel apart, draw a cross two pixels
                    // thick.
                    p.drawLine(1, 1, 8, 8);
                    p.drawLine(2, 1, 8, 7);
                    p.drawLine(8, 1, 1, 8);
                    p.drawLine(7, 1, 1, 7);
                },
                QColor(0xB0, 0x20, 0x20));
        });
    });
}

}  // namespace

// ---- TVtReferenceDataLink -----------------------------------------------------------------------

TVtReferenceDataLink::TVtReferenceDataLink(TVtDbReferenceButtons* control)
    : TVtEditorDataLink(control, control), vtXDbLink_(control)
{}

void TVtReferenceDataLink::DataEvent(TDataEvent event, qintptr info)
{
    // The base handling runs first, so UpdateButtons reads the state as it stands after the event.
    TVtEditorDataLink::DataEvent(event, info);
    // A scroll moves to another record, so it updates the buttons whatever info holds; field and
    // dataset changes count only when info names this link's own field.
    if (event == deDataSetScroll || (IsOwnField(info) && (event == deFieldChange || event == deDataSetChange)))
        vtXDbLink_->UpdateButtons();
}

// ---- TReferenceButtonsPopUpMenu -----------------------------------------------------------------

TReferenceButtonsPopUpMenu::TReferenceButtonsPopUpMenu(TVtDbReferenceButtons* owner) : QMenu(owner)
{
    setObjectName(QStringLiteral("ReferenceButtonsPopUpMenu"));
    lookupItem_ = addAction(VtCommonMessages::LOOKUP_CAPTION());
    lookupItem_->setObjectName(QStringLiteral("LookupItem"));
    clearItem_ = addAction(VtCommonMessages::CLEAR_CAPTION());
    clearItem_->setObjectName(QStringLiteral("ClearItem"));
    // Both items run the same commands as the buttons through RunGuarded; owner is the
    // connection's context, so Qt drops the connection when the owner is destroyed.
    connect(lookupItem_, &QAction::triggered, owner, [owner] { RunGuarded([owner] { owner->LookupCommand(); }); });
    connect(clearItem_, &QAction::triggered, owner, [owner] { RunGuarded([owner] { owner->ClearCommand(); }); });
}

// ---- TVtDbReferenceButtons ----------------------------------------------------------------------

TVtDbReferenceButtons::TVtDbReferenceButtons(QWidget* parent)
    : TVtXBoundControl<QWidget>(parent), dataLink_(std::make_unique<TVtReferenceDataLink>(this))
{
    // The glyphs must exist before CreateButton asks BitmapResource for them.
    RegisterGlyphs();
    dataLink_->OnDataChange = [this] { DataChange(); };
    // textReadOnly_ follows the link's edit state.
    dataLink_->OnEditingChange = [this] { textReadOnly_ = !dataLink_->Editing(); };
    // Runs when the link writes the record and puts text_ into the field; with no field, nothing
    // is written.
    dataLink_->OnUpdateData = [this] {
        if (TField* field = Field())
            field->SetText(text_);
    };
    lookupButton_ =
        CreateButton(VtCommonMessages::LOOKUP_CAPTION(), QStringLiteral("VT_RBELLIPSIS"), [this] { LookupCommand(); });
    lookupButton_->setObjectName(QStringLiteral("LookupButton"));
    // UpdateButtons swaps the lookup glyph by this name, so it has to start out matching the glyph
    // just given.
    imageName_ = QStringLiteral("VT_RBELLIPSIS");
    clearButton_ =
        CreateButton(VtCommonMessages::CLEAR_CAPTION(), QStringLiteral("VT_RBCLEAR"), [this] { ClearCommand(); });
    clearButton_->setObjectName(QStringLiteral("ClearButton"));
    // ClickFocus keeps Tab from stopping on the clear button.
    clearButton_->setFocusPolicy(Qt::ClickFocus);
    setFocusPolicy(Qt::StrongFocus);
    resize(42, 21);
    // SetCursor passes the cursor on to both buttons, so it has to run after they are created.
    SetCursor(Qt::PointingHandCursor);
    popUpMenu_ = new TReferenceButtonsPopUpMenu(this);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popUpMenu_->popup(mapToGlobal(at)); });
    // Watching focus application-wide is how leaving the control for any outside widget is
    // detected, which triggers DoExit.
    connect(qApp, &QApplication::focusChanged, this, &TVtDbReferenceButtons::FocusChanged);
    // With no data source or field yet, this starts both buttons disabled.
    UpdateButtons();
}

TVtDbReferenceButtons::~TVtDbReferenceButtons()
{
    // The focus signal and the link callbacks are cut before the members go, so no notification
    // reaches the control while it is being destroyed.
    disconnect(qApp, &QApplication::focusChanged, this, &TVtDbReferenceButtons::FocusChanged);
    dataLink_->OnDataChange = nullptr;
    dataLink_->OnEditingChange = nullptr;
    dataLink_->OnUpdateData = nullptr;
    dataLink_->SetDataSource(nullptr);
}

TVtXBitBtn* TVtDbReferenceButtons::CreateButton(const QString& hint, const QString& resName,
                                                const std::function<void()>& onClick)
{
    auto* button = new TVtXBitBtn(this);
    button->setText({});
    button->setToolTip(hint);
    button->SetNumGlyphs(2);
    button->SetGlyph(BitmapResource(resName));
    button->setIconSize(QSize(10, 10));
    // onClick is captured by value, so the lambda keeps its own copy after CreateButton returns.
    connect(button, &QPushButton::clicked, this, [onClick] { RunGuarded(onClick); });
    // The short-cuts work while a button has the focus.
    button->installEventFilter(this);
    // A right click on a button opens the control's menu at that point, mapped with the button's
    // own coordinates.
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(button, &QWidget::customContextMenuRequested, this,
            [this, button](const QPoint& at) { popUpMenu_->popup(button->mapToGlobal(at)); });
    return button;
}

// Every setter here changes the link first and then recomputes the buttons, because their state
// depends on the source, the field and read-only.
void TVtDbReferenceButtons::SetDataSource(TDataSource* value)
{
    dataLink_->SetDataSource(value);
    UpdateButtons();
}

void TVtDbReferenceButtons::SetDataField(const QString& value)
{
    dataLink_->SetFieldName(value);
    UpdateButtons();
}

void TVtDbReferenceButtons::SetReadOnly(bool value)
{
    dataLink_->SetReadOnly(value);
    UpdateButtons();
}

void TVtDbReferenceButtons::SetCursor(const QCursor& cursor)
{
    setCursor(cursor);
    lookupButton_->setCursor(cursor);
    clearButton_->setCursor(cursor);
}

// SetModified makes the next UpdateRecord write text_ into the field through OnUpdateData.
void TVtDbReferenceButtons::SetText(const QString& value)
{
    text_ = value;
    dataLink_->SetModified();
}

// Also true when there is no field at all.
bool TVtDbReferenceButtons::isEmpty() const
{
    return !Field() || Field()->IsNull();
}

void TVtDbReferenceButtons::ClearFieldContent()
{
    // The exception is raised before the field is touched when the dataset cannot enter edit
    // state.
    if (!dataLink_->Edit())
        throw EDatabaseError(VtLibMessages::ERR_NO_EDITING_DATASET());
    Field()->Clear();
}

// Also false while the control is disabled or hidden.
bool TVtDbReferenceButtons::CanFocus() const
{
    return !lookupButton_->hasFocus() && isEnabled() && isVisible();
}

void TVtDbReferenceButtons::SetLookupGlyph(const QString& name)
{
    imageName_ = name;
    lookupButton_->SetGlyph(BitmapResource(name));
}

void TVtDbReferenceButtons::UpdateButtons()
{
    TField* field = Field();
    // No field, an inactive link or read-only disables both buttons and leaves the glyph as it is.
    if (!field || !dataLink_->Active() || ReadOnly()) {
        lookupButton_->setEnabled(false);
        clearButton_->setEnabled(false);
        return;
    }
    // A required field turns the ellipsis into the find glyph, and an optional field turns it
    // back. Names compare case-insensitively, and a glyph set under any other name stays in both
    // cases.
    if (field->Required() && imageName_.compare(QStringLiteral("VT_RBELLIPSIS"), Qt::CaseInsensitive) == 0)
        SetLookupGlyph(QStringLiteral("VT_RBFIND"));
    else if (!field->Required() && imageName_.compare(QStringLiteral("VT_RBFIND"), Qt::CaseInsensitive) == 0)
        SetLookupGlyph(QStringLiteral("VT_RBELLIPSIS"));
    lookupButton_->setEnabled(true);
    // Clearing is offered only when the field holds a value.
    clearButton_->setEnabled(!field->IsNull());
}

void TVtDbReferenceButtons::LookupCommand()
{
    // Edit runs first, so the handler finds the dataset in edit state; without a handler the call
    // still puts the dataset into edit state.
    if (dataLink_->Edit() && OnLookupButtonClick)
        OnLookupButtonClick(this);
}

void TVtDbReferenceButtons::ClearCommand()
{
    if (!dataLink_->Edit())
        return;
    // A handler replaces the default clearing; without one the field is cleared, or with no field
    // text_ is emptied and marked modified.
    if (OnClearButtonClick)
        OnClearButtonClick(this);
    else if (TField* field = Field())
        field->Clear();
    else
        SetText({});
}

void TVtDbReferenceButtons::DataChange()
{
    // text_ follows the field only while the link can modify; otherwise it keeps its last value.
    if (dataLink_->CanModify() && Field())
        text_ = Field()->Text();
}

bool TVtDbReferenceButtons::HandleKey(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Escape resets the link but returns false, so the key is not marked handled here.
        dataLink_->Reset();
        return false;
    }
    // Clear is checked before lookup, so if both short-cuts are set to the same key, clear runs.
    if (IsShortCutKey(event, clearShortCut_)) {
        RunGuarded([this] { ClearCommand(); });
        return true;
    }
    if (IsShortCutKey(event, lookupShortCut_)) {
        RunGuarded([this] { LookupCommand(); });
        return true;
    }
    return false;
}

void TVtDbReferenceButtons::keyPressEvent(QKeyEvent* event)
{
    // The base handler runs first; the event is accepted only when a short-cut ran a command.
    QWidget::keyPressEvent(event);
    if (HandleKey(event))
        event->accept();
}

bool TVtDbReferenceButtons::eventFilter(QObject* watched, QEvent* event)
{
    // Key presses on either button go through HandleKey and are consumed only when a command ran.
    if (event->type() == QEvent::KeyPress && (watched == lookupButton_ || watched == clearButton_)) {
        if (HandleKey(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return TVtXBoundControl<QWidget>::eventFilter(watched, event);
}

void TVtDbReferenceButtons::focusInEvent(QFocusEvent* event)
{
    TVtXBoundControl<QWidget>::focusInEvent(event);
    // Focus entering the control passes on to the lookup button with the same reason; when that
    // button is disabled or hidden, the control keeps the focus.
    if (lookupButton_->isEnabled() && lookupButton_->isVisible())
        lookupButton_->setFocus(event->reason());
}

void TVtDbReferenceButtons::resizeEvent(QResizeEvent* event)
{
    TVtXBoundControl<QWidget>::resizeEvent(event);
    // Each button gets half the width: 42 gives 21 and 21, while 43 gives 21 at x 0 and 21 at x
    // 21, leaving the last column uncovered.
    const int half = width() / 2;
    lookupButton_->setGeometry(0, 0, half, height());
    clearButton_->setGeometry(half, 0, half, height());
}

void TVtDbReferenceButtons::FocusChanged(QWidget* old, QWidget* now)
{
    // inside covers the control and every widget below it: moving between the two buttons triggers
    // nothing, while moving from a button to another editor calls DoExit.
    const auto inside = [this](QWidget* w) { return w && (w == this || isAncestorOf(w)); };
    // exiting_ stops the focus moves that DoExit makes from starting a second exit.
    if (inside(old) && !inside(now) && !exiting_)
        RunGuarded([this] { DoExit(); });
}

void TVtDbReferenceButtons::DoExit()
{
    // The rollback sets exiting_ back to false on every way out, including the rethrow.
    QScopedValueRollback<bool> guard(exiting_, true);
    try {
        dataLink_->UpdateRecord();
    } catch (...) {
        // The focus stays with the control whose value could not be written.
        if (lookupButton_->isEnabled())
            lookupButton_->setFocus();
        else
            setFocus();
        // The rethrow happens after the focus is restored, so RunGuarded in FocusChanged still
        // receives the error.
        throw;
    }
}

void RegisterVtDbReferenceButtons()
{
    // The glyphs are registered here as well, so they exist before any control is created from a
    // form.
    RegisterGlyphs();
    RegisterTrxClass("TVtDbReferenceButtons", {&TVtDbReferenceButtons::staticMetaObject});
}

}  // namespace corvix
