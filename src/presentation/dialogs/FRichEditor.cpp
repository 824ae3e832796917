/*
 * Builds a main window that edits rich text in a QTextEdit, with a ruler of three draggable indent
 * markers, a format tool bar, menus mirroring the commands, a three-panel status bar, and file
 * open, save and print. Cursor and selection changes run SelectionChange, which under updating_
 * moves the markers and sets the format controls from the text; the control handlers return early
 * while updating_ is set, so this sync writes nothing back. File commands first run
 * AskSaveChanges, which throws EAbort to stop the command when the user gives up. Handlers run
 * inside Guarded so errors reach the application handler. LoadRichEditFromStrings loads a line
 * list as RTF or plain text into any QTextEdit.
 */
#include "FRichEditor.h"

#include "Application.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "FRichEditEditor.h"
#include "Files.h"
#include "Formats.h"
#include "PrintText.h"
#include "RichText.h"
#include "TextCodecs.h"
#include "VtDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFontDialog>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace corvix {

namespace {

// Runs a handler so that no error leaves it: the application shows it (a silent abort shows
// nothing).
template <class Body>
void Guarded(Body&& body)
{
    // Only std::exception errors are caught here; other types pass on.
    try {
        body();
    } catch (const std::exception& error) {
        ApplicationHandleException(error);
    }
}

// A confirmation with Yes, No and Cancel; the modal result.
TModalResult AskYesNoCancel(const QString& text)
{
    return VtMessageDlg(text, mtConfirmation, mbYes | mbNo | mbCancel, 0);
}

// Point-to-pixel factor at 96 dpi: 12 pt is 16 px; block margins are in pixels, indents in points.
const double PointsToPixels = 4.0 / 3.0;
const int MarkerWidth = 10;
const int MarkerHeight = 8;
// The ruler's left offset: the editor's text begins this far in from its frame.
const int RulerOffset = 6;

// A 16-pixel icon of a paragraph of lines aligned as given, with bullets when asked.
QIcon ParagraphIcon(Qt::Alignment alignment, bool bullets)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(QColor(40, 40, 40), 1));
    const int lengths[] = {14, 9, 12, 8};
    for (int i = 0; i < 4; ++i) {
        // Lines at y 2, 6, 10 and 14.
        const int y = 2 + i * 4;
        if (bullets) {
            // A 2 by 2 bullet, then a line from x 5 to x of its length: 14 gives 5 to 14.
            painter.fillRect(1, y - 1, 2, 2, QColor(40, 40, 40));
            painter.drawLine(5, y, 5 + lengths[i] - 5, y);
            continue;
        }
        const int length = lengths[i];
        // Example for length 9: centered x = (16 - 9) / 2 = 3; right-aligned x = 15 - 9 = 6, so
        // the line ends at x 14.
        const int x = alignment & Qt::AlignHCenter ? (16 - length) / 2 : alignment & Qt::AlignRight ? 15 - length : 1;
        painter.drawLine(x, y, x + length - 1, y);
    }
    return QIcon(pixmap);
}

// The short hint before "|" as the tool tip, the long one after it as the status tip.
void SetHint(QWidget* widget, const QString& hint)
{
    // Example: "Font name|Select font name and type" gives tool tip "Font name" and status tip
    // "Select font name and type"; with no bar both get the whole text.
    const qsizetype bar = hint.indexOf(u'|');
    widget->setToolTip(bar < 0 ? hint : hint.left(bar));
    widget->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

}  // namespace

// --- ruler -------------------------------------------------------------------------------------

TRulerMarker::TRulerMarker(bool pointsDown, QWidget* parent) : QWidget(parent), pointsDown_(pointsDown)
{
    resize(MarkerWidth, MarkerHeight);
    setCursor(Qt::SizeHorCursor);
}

void TRulerMarker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel offsets put the one-pixel pen on pixel centers, so antialiasing keeps the
    // edges sharp.
    const double w = width() - 1;
    const double h = height() - 1;
    // Pointing down: the base runs along the top and the tip sits at the bottom center; pointing
    // up mirrors it.
    if (pointsDown_) {
        path.moveTo(0.5, 0.5);
        path.lineTo(w + 0.5, 0.5);
        path.lineTo(w / 2 + 0.5, h + 0.5);
    } else {
        path.moveTo(0.5, h + 0.5);
        path.lineTo(w + 0.5, h + 0.5);
        path.lineTo(w / 2 + 0.5, 0.5);
    }
    path.closeSubpath();
    painter.fillPath(path, palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawPath(path);
}

TRulerPanel::TRulerPanel(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(26);
    setAutoFillBackground(true);
}

void TRulerPanel::SetCaption(const QString& caption)
{
    caption_ = caption;
    update();
}

void TRulerPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QFont font = this->font();
    font.setPointSize(7);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::Mid));
    // TextExpandTabs spaces each tab to the next default tab stop, so a caption of tab and bar
    // pairs draws evenly spaced ticks starting RulerOffset from the left.
    painter.drawText(rect().adjusted(RulerOffset, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextExpandTabs,
                     caption_);
}

// --- window ------------------------------------------------------------------------------------

std::function<QStringList()> TfmRichEditor::CommandLine = [] { return QCoreApplication::arguments(); };

TfmRichEditor::TfmRichEditor(QWidget* owner) : QMainWindow(owner)
{
    setObjectName(QStringLiteral("fmRichEditor"));
    setWindowTitle(QStringLiteral("Editor di testo"));
    setAttribute(Qt::WA_AlwaysShowToolTips);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreateRuler(central);
    layout->addWidget(Ruler);
    Editor = new QTextEdit(central);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setAcceptRichText(true);
    Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const QFont arial(QStringLiteral("Arial"), 10);
    Editor->document()->setDefaultFont(arial);
    Editor->setFont(arial);
    // The viewport filter lets dropped files open instead of pasting into the text.
    Editor->viewport()->installEventFilter(this);
    layout->addWidget(Editor);
    setCentralWidget(central);
    // The text begins RulerOffset from the frame, in line with the ruler's ticks.
    SetEditorMargins();

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    // 120, 60 and 50 pixels, or as wide as their texts where this desktop's font needs more.
    const QFontMetrics metrics(StatusBar->font());
    // Sized for the widest expected position, row 9999 column 999, plus 12 pixels of frame and
    // padding.
    const int widths[] = {
        std::max(120, metrics.horizontalAdvance(Format(FRichEditEditor::LINEA_COLONNA(), {9999, 999})) + 12),
        std::max(60, metrics.horizontalAdvance(FRichEditEditor::MODIFICATO()) + 12), 50};
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(StatusBar);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanels[i]->setFixedWidth(widths[i]);
        StatusPanels[i]->setFrameShape(QFrame::Panel);
        StatusPanels[i]->setFrameShadow(QFrame::Sunken);
        StatusBar->addWidget(StatusPanels[i]);
    }
    StatusPanels[1]->setAlignment(Qt::AlignCenter);
    setStatusBar(StatusBar);

    CreateActions();
    CreateMenus();
    CreateToolBars();

    const QStringList filters = {QStringLiteral("Rich Text Files (*.RTF)"), QStringLiteral("Text Files (*.TXT)")};
    OpenDialog = new QFileDialog(this);
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    OpenDialog->setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    OpenDialog->setNameFilters(filters);
    OpenDialog->setDirectory(QCoreApplication::applicationDirPath());
    OpenReadOnly = new QCheckBox(QStringLiteral("Open as read-only"), OpenDialog);
    OpenReadOnly->setObjectName(QStringLiteral("OpenReadOnly"));
    // The check box is added only when the non-native dialog's layout is a grid: a new row,
    // spanning every column.
    if (auto* grid = qobject_cast<QGridLayout*>(OpenDialog->layout()))
        grid->addWidget(OpenReadOnly, grid->rowCount(), 0, 1, -1);
    SaveDialog = new QFileDialog(this);
    SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
    SaveDialog->setOption(QFileDialog::DontUseNativeDialog);
    SaveDialog->setOption(QFileDialog::DontConfirmOverwrite);  // asked with our own message
    SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog->setNameFilters(filters);
    SaveDialog->setDirectory(QCoreApplication::applicationDirPath());
    FontDialog = new QFontDialog(this);
    FontDialog->setObjectName(QStringLiteral("FontDialog"));
    FontDialog->setOption(QFontDialog::DontUseNativeDialog);

    // Sets both the stored name and the window title.
    SetFileName(FRichEditEditor::DEFAULTFILENAME());
    FillRuler();
    // Every caret move resyncs the ruler, format controls and status; selection and undo changes
    // only refresh commands.
    connect(Editor, &QTextEdit::cursorPositionChanged, this, [this] { Guarded([this] { SelectionChange(); }); });
    connect(Editor, &QTextEdit::selectionChanged, this, [this] { Guarded([this] { UpdateCommands(); }); });
    connect(Editor, &QTextEdit::undoAvailable, this, [this] { UpdateCommands(); });
    connect(Editor, &QTextEdit::textChanged, this, [this] { UpdateModified(); });
    connect(Editor->document(), &QTextDocument::modificationChanged, this, [this] { UpdateModified(); });
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdateCommands(); });
    // Syncs the controls before the default format is applied; the later SelectionChange calls
    // take over.
    SelectionChange();
    QTextCharFormat current;
    current.setFontFamilies({arial.family()});
    current.setFontPointSize(arial.pointSizeF());
    // New text typed into the empty document gets Arial 10.
    Editor->setCurrentCharFormat(current);
    // Cleared so the setup steps cannot be undone by the user.
    Editor->document()->clearUndoRedoStacks();
    UpdateCommands();
    setWindowState(Qt::WindowMaximized);
}

TfmRichEditor::~TfmRichEditor() = default;

void TfmRichEditor::CreateRuler(QWidget* parent)
{
    Ruler = new TRulerPanel(parent);
    Ruler->setObjectName(QStringLiteral("Ruler"));
    RulerLine = new QFrame(Ruler);
    RulerLine->setObjectName(QStringLiteral("RulerLine"));
    RulerLine->setFrameShape(QFrame::HLine);
    RulerLine->setFrameShadow(QFrame::Sunken);
    RulerLine->setGeometry(RulerOffset, 12, 100, 2);
    FirstInd = new TRulerMarker(true, Ruler);
    FirstInd->setObjectName(QStringLiteral("FirstInd"));
    // The first-line marker sits at the top pointing down; the left and right markers sit below
    // the line pointing up.
    FirstInd->move(2, 2);
    LeftInd = new TRulerMarker(false, Ruler);
    LeftInd->setObjectName(QStringLiteral("LeftInd"));
    LeftInd->move(2, 15);
    RightInd = new TRulerMarker(false, Ruler);
    RightInd->setObjectName(QStringLiteral("RightInd"));
    RightInd->move(100, 15);
    // The markers are watched for dragging, the ruler for resizing.
    for (QWidget* marker : {static_cast<QWidget*>(FirstInd), static_cast<QWidget*>(LeftInd),
                            static_cast<QWidget*>(RightInd), static_cast<QWidget*>(Ruler)})
        marker->installEventFilter(this);
}

// A run of tab and bar pairs: the ruler's ticks.
void TfmRichEditor::FillRuler()
{
    QString caption;
    caption.reserve(201);
    // 100 pairs plus a closing tab: 201 characters, as reserved.
    for (int i = 0; i < 100; ++i)
        caption += QStringLiteral("\t|");
    caption += u'\t';
    Ruler->SetCaption(caption);
}

void TfmRichEditor::SetEditorMargins()
{
    // Set only on a real change, since each setDocumentMargin lays the document out again.
    if (Editor->document()->documentMargin() != RulerOffset)
        Editor->document()->setDocumentMargin(RulerOffset);
}

QAction* TfmRichEditor::MenuItem(QMenu* menu, QAction* command, const char* name, const QString& caption,
                                 const QKeySequence& key)
{
    // The item shows its own caption and short-cut and runs the command, which also answers the
    // item's short-cut as its second one.
    auto* item = new QAction(caption, menu);
    item->setObjectName(QString::fromLatin1(name));
    // Example: the command has Ctrl+O and the item key is Ctrl+F12; the command then answers both
    // and the item shows Ctrl+F12. With no key the item shows the command's own short-cut.
    const QKeySequence shown = key.isEmpty() ? command->shortcut() : key;
    if (!key.isEmpty())
        command->setShortcuts({command->shortcut(), key});
    item->setShortcut(shown);
    // WidgetShortcut keeps the item from firing as well, so one key press runs the command once.
    item->setShortcutContext(Qt::WidgetShortcut);  // shown on the menu; the command answers it
    item->setEnabled(command->isEnabled());
    // The item follows the command's enabled state on each change.
    connect(command, &QAction::changed, item, [item, command] { item->setEnabled(command->isEnabled()); });
    connect(item, &QAction::triggered, command, [command] { command->trigger(); });
    menu->addAction(item);
    return item;
}

void TfmRichEditor::CreateActions()
{
    auto action = [this](QAction*& target, const char* name, const QString& caption, const QKeySequence& key,
                         void (TfmRichEditor::*handler)()) {
        target = new QAction(caption, this);
        target->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty())
            target->setShortcut(key);
        // WindowShortcut: the keys work anywhere in the editor window.
        target->setShortcutContext(Qt::WindowShortcut);
        addAction(target);
        // Commands with no handler here get their slots connected below.
        if (handler)
            connect(target, &QAction::triggered, this,
                    [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
    };
    action(FileNewCmd, "FileNewCmd", QStringLiteral("&New"), QKeySequence(Qt::CTRL | Qt::Key_N),
           &TfmRichEditor::FileNew);
    action(FileOpenCmd, "FileOpenCmd", QStringLiteral("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O),
           &TfmRichEditor::FileOpen);
    action(FileSaveCmd, "FileSaveCmd", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S),
           &TfmRichEditor::FileSave);
    action(FileSaveAsCmd, "FileSaveAsCmd", QStringLiteral("Save &As..."), {}, &TfmRichEditor::FileSaveAs);
    action(FilePrintCmd, "FilePrintCmd", QStringLiteral("&Print"), QKeySequence(Qt::CTRL | Qt::Key_P),
           &TfmRichEditor::FilePrint);
    action(FileExitCmd, "FileExitCmd", QStringLiteral("E&xit"), QKeySequence(Qt::ALT | Qt::Key_X), nullptr);
    action(EditUndoCmd, "EditUndoCmd", QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z), nullptr);
    action(EditCutCmd, "EditCutCmd", QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X), nullptr);
    action(EditCopyCmd, "EditCopyCmd", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), nullptr);
    action(EditPasteCmd, "EditPasteCmd", QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), nullptr);
    action(EditFontCmd, "EditFontCmd", QStringLiteral("&Font..."), {}, &TfmRichEditor::EditFont);
    connect(FileExitCmd, &QAction::triggered, this, &QWidget::close);
    // The editor's own keys do the same; the commands answer only the menus and buttons.
    for (QAction* edit : {EditUndoCmd, EditCutCmd, EditCopyCmd, EditPasteCmd})
        edit->setShortcutContext(Qt::WidgetShortcut);
    // These slots run without Guarded, straight on the editor.
    connect(EditUndoCmd, &QAction::triggered, Editor, &QTextEdit::undo);
    connect(EditCutCmd, &QAction::triggered, Editor, &QTextEdit::cut);
    connect(EditCopyCmd, &QAction::triggered, Editor, &QTextEdit::copy);
    connect(EditPasteCmd, &QAction::triggered, Editor, &QTextEdit::paste);

    QStyle* style = this->style();
    FileNewCmd->setIcon(style->standardIcon(QStyle::SP_FileIcon));
    FileOpenCmd->setIcon(style->standardIcon(QStyle::SP_DialogOpenButton));
    FileSaveCmd->setIcon(style->standardIcon(QStyle::SP_DialogSaveButton));
    FileExitCmd->setIcon(style->standardIcon(QStyle::SP_DialogCloseButton));
    EditUndoCmd->setIcon(style->standardIcon(QStyle::SP_ArrowBack));
}

void TfmRichEditor::CreateMenus()
{
    FileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    FileMenu->setObjectName(QStringLiteral("FileMenu"));
    MenuItem(FileMenu, FileNewCmd, "FileNewItem", QStringLiteral("&New"), {});
    MenuItem(FileMenu, FileOpenCmd, "FileOpenItem", QStringLiteral("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_F12));
    MenuItem(FileMenu, FileSaveCmd, "FileSaveItem", QStringLiteral("&Save"), QKeySequence(Qt::SHIFT | Qt::Key_F12));
    MenuItem(FileMenu, FileSaveAsCmd, "FileSaveAsItem", QStringLiteral("Save &As..."), {});
    FileMenu->addSeparator();
    MenuItem(FileMenu, FilePrintCmd, "FilePrintItem", QStringLiteral("&Print..."),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12));
    FileMenu->addSeparator();
    MenuItem(FileMenu, FileExitCmd, "FileExitItem", QStringLiteral("E&xit"), {});
    EditMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    EditMenu->setObjectName(QStringLiteral("EditMenu"));
    MenuItem(EditMenu, EditUndoCmd, "EditUndoItem", QStringLiteral("&Undo changes"), {});
    EditMenu->addSeparator();
    MenuItem(EditMenu, EditCutCmd, "EditCutItem", QStringLiteral("Cu&t"), {});
    MenuItem(EditMenu, EditCopyCmd, "EditCopyItem", QStringLiteral("&Copy"), {});
    MenuItem(EditMenu, EditPasteCmd, "EditPasteItem", QStringLiteral("&Paste"), {});
    EditMenu->addSeparator();
    MenuItem(EditMenu, EditFontCmd, "EditFontItem", QStringLiteral("&Font..."), {});
}

void TfmRichEditor::CreateToolBars()
{
    FileToolBar = addToolBar(QStringLiteral("File"));
    FileToolBar->setObjectName(QStringLiteral("FileToolBar"));
    for (QAction* command : {FileNewCmd, FileOpenCmd, FileSaveCmd, FilePrintCmd, FileExitCmd})
        FileToolBar->addAction(command);
    EditToolBar = addToolBar(QStringLiteral("Edit"));
    EditToolBar->setObjectName(QStringLiteral("EditToolBar"));
    for (QAction* command : {EditCutCmd, EditCopyCmd, EditPasteCmd, EditUndoCmd})
        EditToolBar->addAction(command);
    addToolBarBreak();
    FormatToolBar = addToolBar(QStringLiteral("Format"));
    FormatToolBar->setObjectName(QStringLiteral("FormatToolBar"));

    FontName = new QFontComboBox(FormatToolBar);
    FontName->setObjectName(QStringLiteral("FontName"));
    FontName->setMaxVisibleItems(10);
    SetHint(FontName, QStringLiteral("Font name|Select font name and type"));
    FormatToolBar->addWidget(FontName);
    FontSize = new QSpinBox(FormatToolBar);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    // Point sizes from 1 to 1638.
    FontSize->setRange(1, 1638);
    FontSize->setValue(10);
    SetHint(FontSize, QStringLiteral("Font size|Select font size"));
    FormatToolBar->addWidget(FontSize);
    FormatToolBar->addSeparator();

    auto button = [this](QToolButton*& target, const char* name, const QString& text, const QString& hint) {
        target = new QToolButton(FormatToolBar);
        target->setObjectName(QString::fromLatin1(name));
        target->setText(text);
        target->setCheckable(true);
        target->setAutoRaise(true);
        SetHint(target, hint);
        FormatToolBar->addWidget(target);
    };
    button(BoldButton, "BoldButton", QStringLiteral("B"), QStringLiteral("Bold"));
    button(ItalicButton, "ItalicButton", QStringLiteral("I"), QStringLiteral("Italic"));
    button(UnderlineButton, "UnderlineButton", QStringLiteral("U"), QStringLiteral("Underline"));
    QFont bold = BoldButton->font();
    bold.setBold(true);
    BoldButton->setFont(bold);
    QFont italic = ItalicButton->font();
    italic.setItalic(true);
    ItalicButton->setFont(italic);
    QFont underline = UnderlineButton->font();
    underline.setUnderline(true);
    UnderlineButton->setFont(underline);
    FormatToolBar->addSeparator();
    button(LeftAlign, "LeftAlign", QStringLiteral("Left justify"), QStringLiteral("Left justify"));
    button(CenterAlign, "CenterAlign", QStringLiteral("Centered"), QStringLiteral("Centered"));
    button(RightAlign, "RightAlign", QStringLiteral("Right justify"), QStringLiteral("Right justify"));
    // The tags read by AlignButtonClick: 0 left, 1 right, 2 center.
    LeftAlign->setProperty("Tag", 0);
    CenterAlign->setProperty("Tag", 2);
    RightAlign->setProperty("Tag", 1);
    LeftAlign->setIcon(ParagraphIcon(Qt::AlignLeft, false));
    CenterAlign->setIcon(ParagraphIcon(Qt::AlignHCenter, false));
    RightAlign->setIcon(ParagraphIcon(Qt::AlignRight, false));
    for (QToolButton* align : {LeftAlign, CenterAlign, RightAlign}) {
        // Auto-exclusive buttons under the same tool bar behave as radio buttons; the other
        // checkable buttons there are not auto-exclusive, so they stay independent.
        align->setAutoExclusive(true);
        connect(align, &QToolButton::clicked, this,
                [this, align] { Guarded([this, align] { AlignButtonClick(align); }); });
    }
    FormatToolBar->addSeparator();
    button(BulletsButton, "BulletsButton", QStringLiteral("Dotted list"),
           QStringLiteral("Dotted list|Enter dotted list mode"));
    BulletsButton->setIcon(ParagraphIcon(Qt::AlignLeft, true));

    // Each sets one property of the current attributes, never while the bar follows the selection.
    auto format = [this](std::function<void(QTextCharFormat&)> set) {
        return [this, set] {
            Guarded([&] {
                if (updating_)
                    return;
                QTextCharFormat format;
                set(format);
                SetCurrentAttributes(format);
            });
        };
    };
    connect(BoldButton, &QToolButton::clicked, this, format([this](QTextCharFormat& f) {
                f.setFontWeight(BoldButton->isChecked() ? QFont::Bold : QFont::Normal);
            }));
    connect(ItalicButton, &QToolButton::clicked, this,
            format([this](QTextCharFormat& f) { f.setFontItalic(ItalicButton->isChecked()); }));
    connect(UnderlineButton, &QToolButton::clicked, this,
            format([this](QTextCharFormat& f) { f.setFontUnderline(UnderlineButton->isChecked()); }));
    // valueChanged fires also when SelectionChange sets the size; the updating_ check keeps that
    // from reformatting the text.
    connect(FontSize, &QSpinBox::valueChanged, this,
            format([this](QTextCharFormat& f) { f.setFontPointSize(FontSize->value()); }));
    connect(BulletsButton, &QToolButton::clicked, this, [this] { Guarded([this] { BulletsButtonClick(); }); });
    connect(FontName, &QFontComboBox::currentFontChanged, this,
            format([this](QTextCharFormat& f) { f.setFontFamilies({FontName->currentFont().family()}); }));
}

void TfmRichEditor::SetFileName(const QString& fileName)
{
    fileName_ = fileName;
    // The title shows the file name without its folder, then the application title.
    setWindowTitle(Format(QStringLiteral("%s - %s"), {ExtractFileName(fileName), ApplicationTitle()}));
}

// --- formats -----------------------------------------------------------------------------------

void TfmRichEditor::SetCurrentAttributes(const QTextCharFormat& format)
{
    QTextCursor cursor = Editor->textCursor();
    // A selection is reformatted; the current format also changes, so the next typed text uses it.
    if (cursor.hasSelection())
        cursor.mergeCharFormat(format);
    Editor->mergeCurrentCharFormat(format);
}

void TfmRichEditor::AlignButtonClick(QToolButton* button)
{
    if (updating_)
        return;
    const int tag = button->property("Tag").toInt();
    QTextBlockFormat format;
    // Example: tag 1 maps to right alignment; any tag other than 1 or 2 is left.
    format.setAlignment(tag == 2 ? Qt::AlignHCenter : tag == 1 ? Qt::AlignRight : Qt::AlignLeft);
    Editor->textCursor().mergeBlockFormat(format);
}

void TfmRichEditor::BulletsButtonClick()
{
    if (updating_)
        return;
    QTextCursor cursor = Editor->textCursor();
    // Checked: a disc list is created only when the cursor is not already in one.
    if (BulletsButton->isChecked()) {
        if (!cursor.currentList()) {
            QTextListFormat format;
            format.setStyle(QTextListFormat::ListDisc);
            cursor.createList(format);
        }
        return;
    }
    QTextDocument* document = Editor->document();
    // Unchecked: every block from the selection's start to its end leaves its list and gets indent
    // 0.
    QTextBlock block = document->findBlock(cursor.selectionStart());
    const QTextBlock last = document->findBlock(cursor.selectionEnd());
    for (;; block = block.next()) {
        if (QTextList* list = block.textList()) {
            list->remove(block);
            QTextCursor at(block);
            QTextBlockFormat format = block.blockFormat();
            format.setIndent(0);
            at.setBlockFormat(format);
        }
        // The invalid-block test stops the walk at the document's end.
        if (block == last || !block.isValid())
            break;
    }
}

void TfmRichEditor::EditFont()
{
    FontDialog->setCurrentFont(Editor->textCursor().charFormat().font());
    if (RunDialog(FontDialog) == QDialog::Accepted) {
        const QFont font = FontDialog->currentFont();
        QTextCharFormat format;
        format.setFontFamilies({font.family()});
        // pointSizeF is negative for a font sized in pixels; then the text keeps its size.
        if (font.pointSizeF() > 0)
            format.setFontPointSize(font.pointSizeF());
        format.setFontWeight(font.bold() ? QFont::Bold : QFont::Normal);
        format.setFontItalic(font.italic());
        format.setFontUnderline(font.underline());
        format.setFontStrikeOut(font.strikeOut());
        SetCurrentAttributes(format);
    }
    // Runs whether the dialog was accepted or not, so the controls match the text again.
    SelectionChange();
    Editor->setFocus();
}

// --- paragraphs and the ruler ------------------------------------------------------------------

double TfmRichEditor::FirstIndent() const
{
    const QTextBlockFormat format = Editor->textCursor().blockFormat();
    // First-line indent in points: example leftMargin 40 px and textIndent -16 px give (40 - 16) /
    // (4/3) = 18 pt.
    return (format.leftMargin() + format.textIndent()) / PointsToPixels;
}

double TfmRichEditor::LeftIndent() const
{
    // The left indent counts from the first line: the same block gives 16 / (4/3) = 12 pt.
    return -Editor->textCursor().blockFormat().textIndent() / PointsToPixels;
}

double TfmRichEditor::RightIndent() const
{
    return Editor->textCursor().blockFormat().rightMargin() / PointsToPixels;
}

void TfmRichEditor::SetIndents(double first, double left, double right)
{
    QTextBlockFormat format;
    // Inverse of the getters: first 18 and left 12 give leftMargin 30 × 4/3 = 40 and textIndent
    // -16; negative margins clamp to 0, while textIndent does not.
    format.setLeftMargin(std::max(0.0, (first + left) * PointsToPixels));
    format.setTextIndent(-left * PointsToPixels);
    format.setRightMargin(std::max(0.0, right * PointsToPixels));
    Editor->textCursor().mergeBlockFormat(format);
}

void TfmRichEditor::SelectionChange()
{
    // updating_ stays true for the whole sync and returns to its old value on every exit, throw
    // included.
    QScopedValueRollback<bool> keep(updating_, true);
    const double first = FirstIndent();
    const double left = LeftIndent();
    const double right = RightIndent();
    // Example with first 18 and left 12: FirstInd x = 24 + 2 = 26, LeftInd x = 40 + 2 = 42; right
    // 0 puts RightInd at width - 6 - 8 = width - 14.
    FirstInd->move(int(std::trunc(first * PointsToPixels)) + 2, FirstInd->y());
    LeftInd->move(int(std::trunc((left + first) * PointsToPixels)) + 2, LeftInd->y());
    RightInd->move(Ruler->width() - 6 - int(std::trunc((right + 6) * PointsToPixels)), RightInd->y());
    const QTextCursor cursor = Editor->textCursor();
    const QTextCharFormat chars = cursor.charFormat();
    // DemiBold and heavier show as bold.
    BoldButton->setChecked(chars.fontWeight() >= QFont::DemiBold);
    ItalicButton->setChecked(chars.fontItalic());
    UnderlineButton->setChecked(chars.fontUnderline());
    BulletsButton->setChecked(cursor.currentList() != nullptr);
    const QFont font = chars.font();
    // A format with no size of its own shows the document's default size.
    const double size =
        chars.fontPointSize() > 0 ? chars.fontPointSize() : Editor->document()->defaultFont().pointSizeF();
    FontSize->setValue(int(std::lround(size)));
    FontName->setCurrentFont(QFont(font.family()));
    // Only the horizontal bits decide; justified or absent alignment shows as left.
    const Qt::Alignment alignment = cursor.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    (alignment & Qt::AlignHCenter ? CenterAlign
     : alignment & Qt::AlignRight ? RightAlign
                                  : LeftAlign)
        ->setChecked(true);
    ShowCaretPosition();
}

void TfmRichEditor::RulerItemMouseDown(QWidget* marker, int x)
{
    // x is in the marker's own coordinates: the press moves the marker so its center lies under
    // the mouse.
    dragOfs_ = marker->width() / 2;
    marker->move(marker->x() + x - dragOfs_, marker->y());
    dragging_ = true;
}

void TfmRichEditor::RulerItemMouseMove(QWidget* marker, int x)
{
    // Moves stay relative to the marker, so it follows the mouse while dragging_ is set.
    if (dragging_)
        marker->move(marker->x() + x - dragOfs_, marker->y());
}

void TfmRichEditor::RulerItemMouseUp(QWidget* marker)
{
    dragging_ = false;
    double first = FirstIndent();
    double left = LeftIndent();
    double right = RightIndent();
    // Example: LeftInd at x 37 with dragOfs_ 5 gives trunc((37 + 5 - 6) / (4/3)) = 27 pt, minus
    // the first indent.
    auto leftRule = [&] { left = std::trunc((LeftInd->x() + dragOfs_ - 6) / PointsToPixels) - first; };
    if (marker == FirstInd) {
        // Moving the first-line marker recomputes left against the new first indent, so the other
        // lines stay where LeftInd is.
        first = std::trunc((FirstInd->x() + dragOfs_ - 6) / PointsToPixels);
        leftRule();
    } else if (marker == LeftInd) {
        leftRule();
    } else {
        // Example: width 400 and RightInd at 386 give trunc(17 / (4/3)) - 12 = 0, matching where
        // SelectionChange places a zero right indent.
        right = std::trunc((Ruler->width() - RightInd->x() + dragOfs_ - 2) / PointsToPixels) - 12;
    }
    SetIndents(first, left, right);
    SelectionChange();
}

// --- status ------------------------------------------------------------------------------------

void TfmRichEditor::ShowCaretPosition()
{
    // Lines as shown: a wrapped paragraph counts each of its lines.
    const int position = Editor->textCursor().selectionStart();
    const QTextBlock block = Editor->document()->findBlock(position);
    int line = 0;
    // Earlier blocks count their laid-out lines; a block with no layout or zero lines counts as
    // one.
    for (QTextBlock before = Editor->document()->begin(); before.isValid() && before != block; before = before.next())
        line += before.layout() ? std::max(1, before.layout()->lineCount()) : 1;
    int lineStart = block.position();
    if (const QTextLayout* layout = block.layout(); layout && layout->lineCount() > 0) {
        // Example: caret 12 characters into a block whose second visual line starts at 8 gives
        // line + 1 within the block and column 12 - 8 + 1 = 5.
        const QTextLine textLine = layout->lineForTextPosition(position - block.position());
        if (textLine.isValid()) {
            line += textLine.lineNumber();
            lineStart += textLine.textStart();
        }
    }
    StatusPanels[0]->setText(Format(FRichEditEditor::LINEA_COLONNA(), {line + 1, position - lineStart + 1}));
}

void TfmRichEditor::UpdateModified()
{
    // The panel shows the modified text only while the document is modified, and is empty
    // otherwise.
    StatusPanels[1]->setText(Editor->document()->isModified() ? FRichEditEditor::MODIFICATO() : QString());
}

void TfmRichEditor::UpdateCommands()
{
    const bool selection = Editor->textCursor().hasSelection();
    EditCutCmd->setEnabled(selection);
    EditCopyCmd->setEnabled(selection);
    EditUndoCmd->setEnabled(Editor->document()->isUndoAvailable());
    EditPasteCmd->setEnabled(Editor->canPaste());
    // A read-only text cannot be saved under either command.
    FileSaveCmd->setEnabled(!Editor->isReadOnly());
    FileSaveAsCmd->setEnabled(!Editor->isReadOnly());
    Editor->viewport()->setAcceptDrops(true);  // files drop also on a read-only text
}

// --- files -------------------------------------------------------------------------------------

void TfmRichEditor::AskSaveChanges()
{
    if (!Editor->document()->isModified())
        return;
    switch (AskYesNoCancel(Format(FRichEditEditor::SALVARE_MODIFICHE(), {fileName_}))) {
    // Yes saves; a save left unfinished keeps the document modified and stops the calling command
    // with EAbort.
    case mrYes:
        FileSave();
        // A save given up in its dialog saved nothing: what was asked for stops here.
        if (Editor->document()->isModified())
            throw EAbort();
        break;
    case mrNo: break;
    // Cancel, or closing the message, stops the calling command the same way.
    default: throw EAbort();
    }
}

void TfmRichEditor::FileNew()
{
    // Callers run it first, so an EAbort leaves the current document unchanged.
    AskSaveChanges();
    SetFileName(FRichEditEditor::DEFAULTFILENAME());
    Editor->clear();
    // A new document is always editable, even after a read-only open.
    Editor->setReadOnly(false);
    Editor->document()->setModified(false);
    UpdateCommands();
    SelectionChange();
}

void TfmRichEditor::OpenFile(const QString& fileName)
{
    const QByteArray bytes = ReadFileBytes(fileName);
    // A file named .rtf must be RTF; another is RTF when it looks so, else text.
    if (fileName.endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive) || IsRtfText(bytes)) {
        RtfToDocument(bytes, *Editor->document());
    } else {
        int bom = 0;
        // Encoding found from a byte-order mark, with ANSI as the fallback; the mark's bytes are
        // skipped before decoding.
        const TEncoding encoding = DetectEncoding(bytes, TEncoding::ANSI, &bom);
        Editor->setPlainText(DecodeText(bytes.mid(bom), encoding));
    }
    SetFileName(fileName);
    if (isVisible())
        Editor->setFocus();
    // Loading marks the document modified; it is cleared so a fresh file asks nothing on close.
    Editor->document()->setModified(false);
    UpdateCommands();
    SelectionChange();
}

void TfmRichEditor::FileOpen()
{
    AskSaveChanges();
    // Unchecked before each dialog, so read-only applies only when asked for this time.
    OpenReadOnly->setChecked(false);
    if (RunDialog(OpenDialog) != QDialog::Accepted || OpenDialog->selectedFiles().isEmpty())
        return;
    OpenFile(OpenDialog->selectedFiles().first());
    // Applied after OpenFile, which does not change the read-only state.
    Editor->setReadOnly(OpenReadOnly->isChecked());
    UpdateCommands();
}

void TfmRichEditor::SaveTo(const QString& fileName)
{
    QByteArray bytes;
    // Only .txt saves plain text, with CRLF line ends; any other name, .rtf included, saves RTF.
    if (fileName.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) {
        const QString text = Editor->toPlainText().replace(u'\n', QLatin1String("\r\n"));
        // ANSI when every character fits the code page, else UTF-8 with its byte-order mark.
        bytes = CanEncodeText(text, TEncoding::ANSI) ? EncodeText(text, TEncoding::ANSI)
                                                     : Preamble(TEncoding::UTF8) + EncodeText(text, TEncoding::UTF8);
    } else {
        bytes = DocumentToRtf(*Editor->document());
    }
    WriteFileAtomic(fileName, bytes);
}

void TfmRichEditor::FileSave()
{
    // A name without a folder (the default one, or a class name the caller gave) is no file yet.
    if (fileName_ == FRichEditEditor::DEFAULTFILENAME() || ExtractFilePath(fileName_).isEmpty()) {
        // Save As sets the name and clears the modified flag once it writes.
        FileSaveAs();
        return;
    }
    SaveTo(fileName_);
    Editor->document()->setModified(false);
}

void TfmRichEditor::FileSaveAs()
{
    // Only the file name is preselected; the dialog's folder stays as it was.
    SaveDialog->selectFile(ExtractFileName(fileName_));
    if (RunDialog(SaveDialog) != QDialog::Accepted || SaveDialog->selectedFiles().isEmpty())
        return;
    const QString fileName = SaveDialog->selectedFiles().first();
    if (FileExists(fileName)) {
        const TModalResult answer = AskYesNoCancel(Format(FRichEditEditor::CONFERMA_SOVRASCRIVERE(), {fileName}));
        // Cancel stops the calling command; No returns unsaved, and AskSaveChanges then sees the
        // document still modified and stops too.
        if (answer == mrCancel)
            throw EAbort();
        if (answer != mrYes)
            return;
    }
    SaveTo(fileName);
    // The name changes only after the write succeeds.
    SetFileName(fileName);
    Editor->document()->setModified(false);
}

void TfmRichEditor::FilePrint()
{
    QPrinter printer(QPrinter::HighResolution);
    if (!ChoosePrinter(printer, this))
        return;
    printer.setDocName(fileName_);
    PrintDocument(printer, *Editor->document());
}

void TfmRichEditor::DropFiles(const QStringList& files)
{
    // An empty drop is ignored; of several files only the first opens.
    if (files.isEmpty())
        return;
    AskSaveChanges();
    OpenFile(files.first());
}

// --- events ------------------------------------------------------------------------------------

void TfmRichEditor::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Runs only on the first show; later shows only reach the base class.
    if (shown_)
        return;
    shown_ = true;
    Guarded([this] {
        // Cleared again at first show, so setup before it does not count as a change.
        Editor->document()->setModified(false);
        ShowCaretPosition();
        UpdateModified();
        Editor->setFocus();
        // The command line's file, only into a window that holds no document yet.
        const QStringList arguments = CommandLine();
        const bool noDocument = fileName_ == FRichEditEditor::DEFAULTFILENAME() && Editor->document()->isEmpty();
        // arguments[1] is the first argument after the program; a missing file is skipped
        // silently.
        if (arguments.size() > 1 && noDocument && FileExists(arguments[1]))
            OpenFile(arguments[1]);
    });
}

void TfmRichEditor::closeEvent(QCloseEvent* event)
{
    // An EAbort or other error keeps the window open; the error then goes to the application
    // handler.
    try {
        AskSaveChanges();
        event->accept();
    } catch (const std::exception& error) {
        event->ignore();
        ApplicationHandleException(error);
    }
}

void TfmRichEditor::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Margins and the ruler line follow the new size, then the markers are placed again from the
    // text.
    SetEditorMargins();
    RulerLine->setGeometry(RulerOffset, RulerLine->y(), Ruler->width() - 2 * RulerOffset, RulerLine->height());
    SelectionChange();
}

bool TfmRichEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Ruler && event->type() == QEvent::Resize) {
        // The line spans the ruler minus RulerOffset on each side; false lets the ruler handle its
        // resize too.
        RulerLine->setGeometry(RulerOffset, RulerLine->y(), Ruler->width() - 2 * RulerOffset, RulerLine->height());
        return false;
    }
    if (watched == FirstInd || watched == LeftInd || watched == RightInd) {
        auto* marker = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Consuming press, move and release keeps the marker from passing them to its parent.
            RulerItemMouseDown(marker, static_cast<QMouseEvent*>(event)->position().toPoint().x());
            return true;
        case QEvent::MouseMove:
            RulerItemMouseMove(marker, static_cast<QMouseEvent*>(event)->position().toPoint().x());
            return true;
        // Release applies the indents, so it runs inside Guarded.
        case QEvent::MouseButtonRelease: Guarded([this, marker] { RulerItemMouseUp(marker); }); return true;
        default: return false;
        }
    }
    if (watched == Editor->viewport()) {
        // Files dropped from the desktop open; other drops edit the text.
        auto files = [](const QMimeData* data) {
            QStringList names;
            if (data && data->hasUrls())
                for (const QUrl& url : data->urls())
                    if (url.isLocalFile())
                        names << url.toLocalFile();
            return names;
        };
        switch (event->type()) {
        case QEvent::DragEnter:
        // Accepting enter and move is needed for the drop to arrive; drags without local files go
        // on to QTextEdit.
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            if (files(drag->mimeData()).isEmpty())
                return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QStringList names = files(drop->mimeData());
            if (names.isEmpty())
                return false;
            drop->acceptProposedAction();
            // Opening may ask to save and can throw EAbort, so it runs inside Guarded.
            Guarded([this, names] { DropFiles(names); });
            return true;
        }
        default: return false;
        }
    }
    // Other objects and events go to the base filter.
    return QMainWindow::eventFilter(watched, event);
}

// --- loading -----------------------------------------------------------------------------------

void LoadRichEditFromStrings(const QStringList& lines, QTextEdit* richEdit)
{
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    // Only the first 64 characters of the CRLF-joined text decide whether the lines are RTF.
    const QByteArray start = text.left(64).toLatin1();
    if (!IsRtfText(start)) {
        // Plain text is joined with plain line feeds and no trailing line end.
        richEdit->setPlainText(lines.join(u'\n'));
        return;
    }
    // Characters the code page lacks travel as \u escapes, as the help project writes them.
    QString escaped;
    escaped.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() < 0x80 || CanEncodeText(QString(c), TEncoding::ANSI))
            escaped += c;
        else
            escaped += QStringLiteral("\\u%1?").arg(qint16(c.unicode()));
    }
    RtfToDocument(EncodeText(escaped, TEncoding::ANSI), *richEdit->document());
}

}  // namespace corvix
