/*
 * Translates the texts of a Qt form by mapping component class names of the original library onto
 * Qt classes and reading or writing each translatable property as one text. A class table (names
 * to Qt meta-objects, some with a predicate) and a property table keyed by Qt class, upper-case
 * property name and kind together decide which accessor serves an object; TCDSTranslatorVCL falls
 * back to Qt meta-properties when none is registered. TFormTranslator keeps one level translator
 * per form name in formList_, each chained to the one added before it. UpdateFiles harvests
 * current texts into the level files, DoFormTranslation applies translations found from the last
 * level back through its ancestors, and both read the property definitions anew before walking the
 * form and its named descendants.
 */
#include "VtFormTranslator.h"

#include "Formats.h"
#include "Reflection.h"
#include "StringList.h"
#include "db/Fields.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

namespace corvix {

namespace {

// ---- texts and lines -------------------------------------------------------------------------------

QStringList TextLines(const QString& text)
{
    // The text is split by TStringList's own SetText, and its strings are copied one by one into a
    // QStringList.
    TStringList lines;
    lines.SetText(text);
    QStringList result;
    for (int i = 0; i < lines.Count(); ++i)
        result << lines.Strings(i);
    return result;
}

// Each text followed by CR LF.
QString LinesText(const QStringList& lines)
{
    // Every line gets CR LF, the last one too: ("a", "b") gives "a\r\nb\r\n"; an empty list gives
    // an empty text.
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// A caption without its first "&".
QString WithoutAccelerator(QString caption)
{
    // Only the first "&" goes: "&&Save" becomes "&Save", and a caption without "&" is returned
    // unchanged.
    const qsizetype at = caption.indexOf(QLatin1Char('&'));
    if (at >= 0)
        caption.remove(at, 1);
    return caption;
}

// ---- the class table ---------------------------------------------------------------------------------

bool IsWindow(const QObject* object)
{
    // Used only in class entries whose Qt class is QWidget, so the object is taken to be a widget
    // without a check.
    return static_cast<const QWidget*>(object)->isWindow();
}

// The tab widget whose page a widget is, or none.
QTabWidget* TabWidgetOfPage(const QWidget* widget, int& index)
{
    // A tab page is the child of a QStackedWidget inside a QTabWidget; indexOf then confirms that
    // the widget really is one of that tab widget's pages, and -1 yields no tab widget.
    auto* stack = qobject_cast<QStackedWidget*>(widget->parentWidget());
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    index = tabs ? tabs->indexOf(widget) : -1;
    return index >= 0 ? tabs : nullptr;
}

bool IsTabPage(const QObject* object)
{
    int index = -1;
    return TabWidgetOfPage(static_cast<const QWidget*>(object), index) != nullptr;
}

// The names of the original component library with the Qt classes that stand for them.
const QHash<QString, TTrxClass>& BuiltInClasses()
{
    // Several names share one Qt class; TCUSTOMFORM and TFORM match only windows and TTABSHEET
    // only tab pages, through their predicates.
    static const QHash<QString, TTrxClass> classes = {
        {QStringLiteral("TCOMPONENT"), {&QObject::staticMetaObject}},
        {QStringLiteral("TCONTROL"), {&QWidget::staticMetaObject}},
        {QStringLiteral("TWINCONTROL"), {&QWidget::staticMetaObject}},
        {QStringLiteral("TCUSTOMFORM"), {&QWidget::staticMetaObject, IsWindow}},
        {QStringLiteral("TFORM"), {&QWidget::staticMetaObject, IsWindow}},
        {QStringLiteral("TTABSHEET"), {&QWidget::staticMetaObject, IsTabPage}},
        {QStringLiteral("TPAGECONTROL"), {&QTabWidget::staticMetaObject}},
        {QStringLiteral("TCUSTOMLABEL"), {&QLabel::staticMetaObject}},
        {QStringLiteral("TLABEL"), {&QLabel::staticMetaObject}},
        {QStringLiteral("TSTATICTEXT"), {&QLabel::staticMetaObject}},
        {QStringLiteral("TBUTTON"), {&QPushButton::staticMetaObject}},
        {QStringLiteral("TBITBTN"), {&QPushButton::staticMetaObject}},
        {QStringLiteral("TSPEEDBUTTON"), {&QToolButton::staticMetaObject}},
        {QStringLiteral("TTOOLBUTTON"), {&QToolButton::staticMetaObject}},
        {QStringLiteral("TCHECKBOX"), {&QCheckBox::staticMetaObject}},
        {QStringLiteral("TRADIOBUTTON"), {&QRadioButton::staticMetaObject}},
        {QStringLiteral("TGROUPBOX"), {&QGroupBox::staticMetaObject}},
        {QStringLiteral("TRADIOGROUP"), {&QGroupBox::staticMetaObject}},
        {QStringLiteral("TEDIT"), {&QLineEdit::staticMetaObject}},
        {QStringLiteral("TLABELEDEDIT"), {&QLineEdit::staticMetaObject}},
        {QStringLiteral("TCOMBOBOX"), {&QComboBox::staticMetaObject}},
        {QStringLiteral("TLISTBOX"), {&QListWidget::staticMetaObject}},
        {QStringLiteral("TMEMO"), {&QAbstractScrollArea::staticMetaObject}},
        {QStringLiteral("TLISTVIEW"), {&QAbstractItemView::staticMetaObject}},
        {QStringLiteral("TDBGRID"), {&QAbstractItemView::staticMetaObject}},
        {QStringLiteral("TSTATUSBAR"), {&QStatusBar::staticMetaObject}},
        {QStringLiteral("TACTION"), {&QAction::staticMetaObject}},
        {QStringLiteral("TMENUITEM"), {&QAction::staticMetaObject}},
        {QStringLiteral("TPOPUPMENU"), {&QMenu::staticMetaObject}},
        {QStringLiteral("TMAINMENU"), {&QMenuBar::staticMetaObject}},
        {QStringLiteral("TACTIONMANAGER"), {&QMenuBar::staticMetaObject}},
        {QStringLiteral("TFIELD"), {&TField::staticMetaObject}},
    };
    return classes;
}

TTrxClassTable& Classes()
{
    // Starts empty; only RegisterTrxClass, RegisterTrxClassName and SetTrxClassTable fill it, and
    // GetTrxClass falls back to GetClass for names it lacks.
    static TTrxClassTable table;
    return table;
}

// ---- the property table ------------------------------------------------------------------------------

struct TPropertyKey {
    TClass Class;
    // An empty name makes an entry serve every property name of its class and kind.
    QString Name;  // upper case; empty for any name
    int Kind;
    bool operator==(const TPropertyKey& other) const = default;
};

size_t qHash(const TPropertyKey& key, size_t seed = 0)
{
    // Declared in this namespace so QHash finds it for TPropertyKey by argument-dependent lookup;
    // all three fields take part, matching operator==.
    return qHashMulti(seed, key.Class, key.Name, key.Kind);
}

using TPropertyTable = QHash<TPropertyKey, TTrxPropertyAccess>;

// Typed reader and writer of one Qt class.
template <class T>
TTrxPropertyAccess Access(std::function<bool(T*, QString&)> read, std::function<void(T*, const QString&)> write)
{
    // The casts are unchecked: an entry is found only by walking up from the object's own
    // meta-object, so it is registered for a class the object is or derives from.
    return {[read](QObject* object, QString& text) { return read(static_cast<T*>(object), text); },
            [write](QObject* object, const QString& text) { write(static_cast<T*>(object), text); }};
}

// A text property of a Qt class through its getter and setter.
template <class T>
TTrxPropertyAccess TextAccess(QString (T::*get)() const, void (T::*set)(const QString&))
{
    return Access<T>(
        [get](T* object, QString& text) {
            text = (object->*get)();
            return true;
        },
        [set](T* object, const QString& text) { (object->*set)(text); });
}

// The caption of a window (its title) or of a tab page (its tab's text).
TTrxPropertyAccess WidgetCaption()
{
    return Access<QWidget>(
        [](QWidget* widget, QString& text) {
            // A widget that is neither a tab page nor a window reads false, so ProcessComponent
            // skips it for this definition.
            int index = -1;
            if (QTabWidget* tabs = TabWidgetOfPage(widget, index))
                text = tabs->tabText(index);
            else if (widget->isWindow())
                text = widget->windowTitle();
            else
                return false;
            return true;
        },
        [](QWidget* widget, const QString& text) {
            int index = -1;
            // Writing has no such guard: a widget that is not a tab page gets its window title
            // set, window or not.
            if (QTabWidget* tabs = TabWidgetOfPage(widget, index))
                tabs->setTabText(index, text);
            else
                widget->setWindowTitle(text);
        });
}

// The texts of a list's items; written, the list becomes the lines (surplus items dropped, new
// ones added).
template <class List>
QString ItemsText(const List& list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.itemText(i);
    return LinesText(items);
}

template <class List>
void SetItemsText(List list, const QString& text)
{
    const QStringList lines = TextLines(text);
    // Example: lines ("a", "b") against three items drop the third and rename the first two;
    // against one item they rename it and add "b". The list wrapper is taken by value, as it holds
    // only a pointer.
    while (list.count() > lines.size())
        list.removeItem(list.count() - 1);
    for (int i = 0; i < lines.size(); ++i)
        if (i < list.count())
            list.setItemText(i, lines[i]);
        else
            list.addItem(lines[i]);
}

// The items of a combo box and of a list widget.
class TComboItems {
public:
    explicit TComboItems(QComboBox* box) : box_(box) {}
    int count() const { return box_->count(); }
    QString itemText(int i) const { return box_->itemText(i); }
    void setItemText(int i, const QString& text) { box_->setItemText(i, text); }
    void removeItem(int i) { box_->removeItem(i); }
    void addItem(const QString& text) { box_->addItem(text); }

private:
    QComboBox* box_;
};

class TListItems {
public:
    explicit TListItems(QListWidget* list) : list_(list) {}
    int count() const { return list_->count(); }
    QString itemText(int i) const { return list_->item(i)->text(); }
    void setItemText(int i, const QString& text) { list_->item(i)->setText(text); }
    // takeItem hands the item over to the caller, so it is deleted here.
    void removeItem(int i) { delete list_->takeItem(i); }
    void addItem(const QString& text) { list_->addItem(text); }

private:
    QListWidget* list_;
};

template <class T, class Items>
TTrxPropertyAccess ItemsAccess()
{
    return Access<T>(
        [](T* list, QString& text) {
            text = ItemsText(Items(list));
            return true;
        },
        [](T* list, const QString& text) { SetItemsText(Items(list), text); });
}

// Reads or writes texts indexed 0..count-1; a written text goes to index i below both the
// number of lines and of items.
struct TIndexedTexts {
    // Count must be checked before Get or Set, which index from 0.
    std::function<int(QObject*)> Count;
    std::function<QString(QObject*, int)> Get;
    std::function<void(QObject*, int, const QString&)> Set;
    // Applied only when reading; the menu-bar entry passes WithoutAccelerator, so harvested menu
    // captions carry no "&" while written ones go in unchanged.
    std::function<QString(const QString&)> ReadForm = [](const QString& text) { return text; };
};

// When holds is given and rejects the object, reading returns false and writing does nothing.
// Writing sets only the first min(items, lines) entries: three columns and five lines set all
// three columns, five columns and two lines leave the last three untouched.
TTrxPropertyAccess IndexedAccess(TIndexedTexts texts, std::function<bool(QObject*)> holds = {})
{
    return {[texts, holds](QObject* object, QString& text) {
                if (holds && !holds(object))
                    return false;
                QStringList items;
                const int count = texts.Count(object);
                for (int i = 0; i < count; ++i)
                    items << texts.ReadForm(texts.Get(object, i));
                text = LinesText(items);
                return true;
            },
            [texts, holds](QObject* object, const QString& text) {
                if (holds && !holds(object))
                    return;
                const QStringList lines = TextLines(text);
                const int count = std::min<int>(texts.Count(object), lines.size());
                for (int i = 0; i < count; ++i)
                    texts.Set(object, i, lines[i]);
            }};
}

// The label whose buddy a widget is: among its siblings first, then in its window.
QLabel* BuddyLabel(QWidget* widget)
{
    // Siblings are searched first, then the whole window; the first label whose buddy is the
    // widget wins.
    auto isBuddy = [widget](QObject* object) {
        auto* label = qobject_cast<QLabel*>(object);
        return label && label->buddy() == widget;
    };
    if (QObject* parent = widget->parent())
        for (QObject* sibling : parent->children())
            if (isBuddy(sibling))
                return static_cast<QLabel*>(sibling);
    for (QLabel* label : widget->window()->findChildren<QLabel*>())
        if (isBuddy(label))
            return label;
    return nullptr;
}

// The menu bar of a menu bar or of a main window.
QMenuBar* MenuBarOf(QObject* object)
{
    if (auto* bar = qobject_cast<QMenuBar*>(object))
        return bar;
    // A main window whose menu widget is not a QMenuBar has none.
    if (auto* window = qobject_cast<QMainWindow*>(object))
        return qobject_cast<QMenuBar*>(window->menuWidget());
    return nullptr;
}

void RegisterBuiltInProperties(TPropertyTable& table)
{
    // Because lookups walk from an object's own class upward, a more specific entry such as
    // QLabel's "Caption" is found before the generic QWidget one.
    auto add = [&table](TClass cls, const char* name, int kind, TTrxPropertyAccess access) {
        table.insert({cls, QString::fromLatin1(name).toUpper(), kind}, std::move(access));
    };
    add(&QWidget::staticMetaObject, "Caption", pkText, WidgetCaption());
    add(&QWidget::staticMetaObject, "Hint", pkText, TextAccess(&QWidget::toolTip, &QWidget::setToolTip));
    add(&QLabel::staticMetaObject, "Caption", pkText, TextAccess(&QLabel::text, &QLabel::setText));
    add(&QAbstractButton::staticMetaObject, "Caption", pkText,
        TextAccess(&QAbstractButton::text, &QAbstractButton::setText));
    add(&QGroupBox::staticMetaObject, "Caption", pkText, TextAccess(&QGroupBox::title, &QGroupBox::setTitle));
    add(&QAction::staticMetaObject, "Caption", pkText, TextAccess(&QAction::text, &QAction::setText));
    // An action's hint is both its tool tip and what the status bar says while it is pointed at.
    add(&QAction::staticMetaObject, "Hint", pkText,
        Access<QAction>(
            [](QAction* action, QString& text) {
                text = action->toolTip();
                return true;
            },
            [](QAction* action, const QString& text) {
                action->setToolTip(text);
                action->setStatusTip(text);
            }));
    add(&QMenu::staticMetaObject, "Caption", pkText, TextAccess(&QMenu::title, &QMenu::setTitle));
    add(&QLineEdit::staticMetaObject, "Text", pkText, TextAccess(&QLineEdit::text, &QLineEdit::setText));
    add(&QLineEdit::staticMetaObject, "TextHint", pkText,
        TextAccess(&QLineEdit::placeholderText, &QLineEdit::setPlaceholderText));

    add(&QComboBox::staticMetaObject, "Items", pkStrings, ItemsAccess<QComboBox, TComboItems>());
    add(&QListWidget::staticMetaObject, "Items", pkStrings, ItemsAccess<QListWidget, TListItems>());
    add(&QGroupBox::staticMetaObject, "Items", pkStrings,
        IndexedAccess(
            {[](QObject* box) { return int(box->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly).size()); },
             [](QObject* box, int i) {
                 return box->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)[i]->text();
             },
             [](QObject* box, int i, const QString& text) {
                 box->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)[i]->setText(text);
             }}));
    add(&QPlainTextEdit::staticMetaObject, "Lines", pkStrings,
        Access<QPlainTextEdit>(
            [](QPlainTextEdit* edit, QString& text) {
                text = LinesText(TextLines(edit->toPlainText()));
                return true;
            },
            [](QPlainTextEdit* edit, const QString& text) { edit->setPlainText(TextLines(text).join(u'\n')); }));
    add(&QTextEdit::staticMetaObject, "Lines", pkStrings,
        Access<QTextEdit>(
            [](QTextEdit* edit, QString& text) {
                text = LinesText(TextLines(edit->toPlainText()));
                return true;
            },
            [](QTextEdit* edit, const QString& text) { edit->setPlainText(TextLines(text).join(u'\n')); }));

    // Serves any property name of kind pkLabel on any widget: the text is that of its buddy label,
    // and a widget without one reads false.
    add(&QWidget::staticMetaObject, "", pkLabel,
        Access<QWidget>(
            [](QWidget* widget, QString& text) {
                QLabel* label = BuddyLabel(widget);
                if (label)
                    text = label->text();
                return label != nullptr;
            },
            [](QWidget* widget, const QString& text) {
                if (QLabel* label = BuddyLabel(widget))
                    label->setText(text);
            }));

    add(&QTreeWidget::staticMetaObject, "", pkListColumns,
        IndexedAccess({[](QObject* tree) { return static_cast<QTreeWidget*>(tree)->columnCount(); },
                       [](QObject* tree, int i) { return static_cast<QTreeWidget*>(tree)->headerItem()->text(i); },
                       [](QObject* tree, int i, const QString& text) {
                           static_cast<QTreeWidget*>(tree)->headerItem()->setText(i, text);
                       }}));
    add(&QTableWidget::staticMetaObject, "", pkListColumns,
        IndexedAccess({[](QObject* table) { return static_cast<QTableWidget*>(table)->columnCount(); },
                       [](QObject* table, int i) {
                           // A column without a header item reads empty; writing then creates the
                           // item instead of failing.
                           QTableWidgetItem* item = static_cast<QTableWidget*>(table)->horizontalHeaderItem(i);
                           return item ? item->text() : QString();
                       },
                       [](QObject* object, int i, const QString& text) {
                           auto* table = static_cast<QTableWidget*>(object);
                           if (QTableWidgetItem* item = table->horizontalHeaderItem(i))
                               item->setText(text);
                           else
                               table->setHorizontalHeaderItem(i, new QTableWidgetItem(text));
                       }}));

    // Registered on QObject and filtered at run time: holds checks by dynamic_cast that the object
    // implements TVtPanelTexts, so the unchecked casts inside run only on such objects.
    add(&QObject::staticMetaObject, "", pkPanels,
        IndexedAccess({[](QObject* bar) { return dynamic_cast<TVtPanelTexts*>(bar)->PanelCount(); },
                       [](QObject* bar, int i) { return dynamic_cast<TVtPanelTexts*>(bar)->PanelText(i); },
                       [](QObject* bar, int i, const QString& text) {
                           dynamic_cast<TVtPanelTexts*>(bar)->SetPanelText(i, text);
                       }},
                      [](QObject* object) { return dynamic_cast<TVtPanelTexts*>(object) != nullptr; }));
    add(&QObject::staticMetaObject, "", pkGridColumns,
        IndexedAccess({[](QObject* grid) { return dynamic_cast<TVtColumnTitles*>(grid)->ColumnCount(); },
                       [](QObject* grid, int i) { return dynamic_cast<TVtColumnTitles*>(grid)->ColumnTitle(i); },
                       [](QObject* grid, int i, const QString& text) {
                           dynamic_cast<TVtColumnTitles*>(grid)->SetColumnTitle(i, text);
                       }},
                      [](QObject* object) { return dynamic_cast<TVtColumnTitles*>(object) != nullptr; }));

    TIndexedTexts menuItems{
        [](QObject* object) { return int(MenuBarOf(object)->actions().size()); },
        [](QObject* object, int i) { return MenuBarOf(object)->actions()[i]->text(); },
        [](QObject* object, int i, const QString& text) { MenuBarOf(object)->actions()[i]->setText(text); },
        WithoutAccelerator};
    auto hasMenuBar = [](QObject* object) { return MenuBarOf(object) != nullptr; };
    add(&QMenuBar::staticMetaObject, "", pkMenuBar, IndexedAccess(menuItems, hasMenuBar));
    // Registered for both classes because FindTrxProperty walks a main window's own chain, which
    // never reaches QMenuBar.
    add(&QMainWindow::staticMetaObject, "", pkMenuBar, IndexedAccess(menuItems, hasMenuBar));
}

TPropertyTable& Properties()
{
    // Built once on first use; RegisterTrxProperty later inserts into this same table, and an
    // insert with an existing key replaces its accessor.
    static TPropertyTable table = [] {
        TPropertyTable t;
        RegisterBuiltInProperties(t);
        return t;
    }();
    return table;
}

// A Qt property of the object: kind 0 a text, kind 1 a list of texts; another type reads empty.
QMetaProperty MetaProperty(const QObject* object, const QString& propertyName)
{
    const QMetaObject* meta = object->metaObject();
    // The name is turned into Latin-1 for lookup; an unknown name gives an invalid QMetaProperty.
    const int index = meta->indexOfProperty(propertyName.toLatin1().constData());
    return index >= 0 ? meta->property(index) : QMetaProperty();
}

bool ReadMetaProperty(QObject* object, const QString& propertyName, int kind, QString& text)
{
    const QMetaProperty property = MetaProperty(object, propertyName);
    // Only kinds pkText and pkStrings are served here; every other kind, and any missing or
    // unreadable property, reads false.
    if (!property.isValid() || !property.isReadable() || (kind != pkText && kind != pkStrings))
        return false;
    const QVariant value = property.read(object);
    if (kind == pkText && value.metaType().id() == QMetaType::QString)
        text = value.toString();
    else if (kind == pkStrings && value.metaType().id() == QMetaType::QStringList)
        text = LinesText(value.toStringList());
    // A valid readable property whose type does not match its kind still returns true with text
    // left as given (empty from GetPropertyText), so it counts as found but has nothing to
    // harvest.
    return true;
}

void WriteMetaProperty(QObject* object, const QString& propertyName, int kind, const QString& text)
{
    // A missing, read-only or differently typed property is ignored without an error.
    const QMetaProperty property = MetaProperty(object, propertyName);
    if (!property.isValid() || !property.isWritable())
        return;
    if (kind == pkText && property.metaType().id() == QMetaType::QString)
        property.write(object, text);
    else if (kind == pkStrings && property.metaType().id() == QMetaType::QStringList)
        property.write(object, TextLines(text));
}

// The record name under which the form's own properties are stored.
const QString kSelf = QStringLiteral("Self");

}  // namespace

TTrxClassTable TrxClassTable()
{
    // Returns a copy; changing it does not affect the table until it is passed to
    // SetTrxClassTable.
    return Classes();
}

void SetTrxClassTable(const TTrxClassTable& table)
{
    Classes() = table;
}

void RegisterTrxClass(const QString& className, TTrxClass qtClass)
{
    // The key is upper-cased, so lookups ignore case; registering a name again replaces its entry.
    Classes().insert(className.toUpper(), std::move(qtClass));
}

bool RegisterTrxClassName(const QString& className)
{
    // Copies a built-in entry under the given name; a name the built-in list lacks returns false
    // and registers nothing.
    const auto found = BuiltInClasses().constFind(className.toUpper());
    if (found == BuiltInClasses().constEnd())
        return false;
    RegisterTrxClass(className, found.value());
    return true;
}

TTrxClass GetTrxClass(const QString& className)
{
    const auto found = Classes().constFind(className.toUpper());
    if (found != Classes().constEnd())
        return found.value();
    // A name absent from the table is resolved by GetClass and gets no predicate.
    return {GetClass(className)};
}

void RegisterTrxProperty(TClass qtClass, const QString& propertyName, int trxKind, TTrxPropertyAccess access)
{
    Properties().insert({qtClass, propertyName.toUpper(), trxKind}, std::move(access));
}

const TTrxPropertyAccess* FindTrxProperty(const QObject* object, const QString& propertyName, int trxKind)
{
    const TPropertyTable& table = Properties();
    const QString name = propertyName.toUpper();
    // From the most derived class up to QObject, each class is tried first with the exact name,
    // then with the empty name, before moving on. A QCheckBox's "Caption" finds nothing on
    // QCheckBox itself and then the QAbstractButton entry, never reaching QWidget's.
    for (TClass cls = object->metaObject(); cls; cls = cls->superClass())
        for (const QString& key : {name, QString()}) {
            const auto found = table.constFind({cls, key, trxKind});
            if (found != table.constEnd())
                return &found.value();
        }
    return nullptr;
}

// ---- TCDSTranslatorVCL ------------------------------------------------------------------------------

TCDSTranslatorVCL::TCDSTranslatorVCL(TComponent* owner) : TCDSTranslator(owner) {}

bool TCDSTranslatorVCL::GetPropertyText(QObject* component, const QString& propertyName, int trxKind, QString& text)
{
    // Cleared first, so every path that returns false leaves the text empty.
    text.clear();
    if (const TTrxPropertyAccess* access = FindTrxProperty(component, propertyName, trxKind))
        return access->Read(component, text);
    return ReadMetaProperty(component, propertyName, trxKind, text);
}

void TCDSTranslatorVCL::SetPropertyText(QObject* component, const QString& propertyName, int trxKind,
                                        const QString& text)
{
    // The same choice as when reading: the registered accessor if there is one, otherwise the Qt
    // meta-property.
    if (const TTrxPropertyAccess* access = FindTrxProperty(component, propertyName, trxKind))
        access->Write(component, text);
    else
        WriteMetaProperty(component, propertyName, trxKind, text);
}

// ---- TFormTranslator -------------------------------------------------------------------------------

TFormTranslator::TFormTranslator(QObject* form) : form_(form), formList_(std::make_unique<TStringList>(false))
{
    // Form names are compared without case; as a child of the form the translator goes with it,
    // and FormComponents skips it.
    formList_->SetCaseSensitive(false);
    setParent(form);
}

TFormTranslator::~TFormTranslator()
{
    Destroying();
}

QString TFormTranslator::StripInstanceSuffix(const QString& formName)
{
    // Only the part after the last "_" is tested: "OrderForm_2" gives "OrderForm", while
    // "Order_Form" stays whole because "Form" is no integer.
    const qsizetype at = formName.lastIndexOf(QLatin1Char('_'));
    int number = 0;
    if (at >= 0 && TryStrToInt(formName.mid(at + 1), number))
        return formName.left(at);
    return formName;
}

TCDSTranslator* TFormTranslator::Level(int index) const
{
    // Each list entry's object is the level translator AddForm created for it.
    return static_cast<TCDSTranslator*>(formList_->Objects(index));
}

int TFormTranslator::AddForm(const QString& formName)
{
    // Returns -1 when translation is off or the name is not a usable file name part. Levels are
    // appended in call order and LinkLevel chains each to the one before, so the order of AddForm
    // calls decides which level inherits from which; a name already in the list returns its
    // existing index.
    if (!IsTranslationActive())
        return -1;
    const QString name = StripInstanceSuffix(formName);
    if (!IsTrxFileNamePart(name))
        return -1;
    int level = formList_->IndexOf(name);
    if (level < 0) {
        const QString fileName = TrxFormFileName(RepositoryPath(), GetCurrentLanguage(), name);
        level = formList_->AddObject(name, CreateLevelTranslator(fileName, GetCurrentLanguage()));
    }
    if (UpdateMode())
        UpdateFiles(level);
    return level;
}

void TFormTranslator::LinkLevel(int index)
{
    // Chains the level to the previous one (the first gets none) and opens its dataset if it is
    // closed.
    TCDSTranslator* level = Level(index);
    level->SetInheritedTranslator(index > 0 ? Level(index - 1) : nullptr);
    if (!level->Active())
        level->OpenCDS();
}

void TFormTranslator::UpdateFiles(int inheritedLevel)
{
    // A negative start counts as 0. Every record of a level is marked deleted first and harvesting
    // clears the flag on each one still present on the form; the level is saved through Finally
    // even when processing throws.
    for (int i = std::max(inheritedLevel, 0); i < formList_->Count(); ++i) {
        TCDSTranslator* level = Level(i);
        LinkLevel(i);
        level->MarkAllDeleted();
        auto save = Finally([level] { level->SaveReformatXMLUTF8(false); });
        ProcessForm(level, true);
    }
}

void TFormTranslator::DoFormTranslation()
{
    // Nothing happens while translation is off or before any form was added.
    if (!IsTranslationActive() || formList_->Count() == 0)
        return;
    for (int i = 0; i < formList_->Count(); ++i)
        LinkLevel(i);
    // Only the last level is applied; ApplyText reaches the earlier levels through the chain
    // LinkLevel built.
    TCDSTranslator* last = Level(formList_->Count() - 1);
    auto save = Finally([last] { last->SaveReformatXMLUTF8(false); });
    ProcessForm(last, false);
}

std::vector<QObject*> TFormTranslator::FormComponents() const
{
    std::vector<QObject*> components;
    std::function<void(const QObject*)> walk = [&](const QObject* parent) {
        for (QObject* child : parent->children()) {
            // The translator and everything below it are skipped, since the continue comes before
            // the recursive walk.
            if (child == this)
                continue;
            const QString name = child->objectName();
            // An unnamed object or one named "qt_..." is left out, but its named descendants are
            // still collected. The form itself is not in the list; ProcessForm handles it as Self.
            if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
                components.push_back(child);
            walk(child);
        }
    };
    walk(form_);
    return components;
}

void TFormTranslator::ReadDefinitions()
{
    // Rebuilt from the property list each time a form is processed; a missing or closed list
    // leaves no definitions, so nothing is translated or harvested.
    definitions_.clear();
    TCDSTrxPropList* list = GetTrxPropList();
    if (!list || !list->Active())
        return;
    QMap<QString, TTrxClass>& cache = list->RegisteredClassList();
    for (list->First(); !list->Eof(); list->Next()) {
        const QString className = list->FieldComponentClassName()->AsString().toUpper();
        auto cached = cache.constFind(className);
        // Resolved classes are kept in the list's own cache, so each class name is looked up once;
        // a name that resolves to no class is skipped on every pass.
        if (cached == cache.constEnd()) {
            TTrxClass cls = GetTrxClass(className);
            if (!cls.Class)
                continue;
            cached = cache.insert(className, std::move(cls));
        }
        definitions_.push_back(
            {cached.value(), list->FieldPropertyName()->AsString(), list->FieldTrxKind()->AsInteger()});
    }
}

void TFormTranslator::ProcessForm(TCDSTranslator* level, bool harvest)
{
    ReadDefinitions();
    // The definitions must be read before any component is processed, as ProcessComponent walks
    // definitions_.
    ProcessComponent(level, form_, kSelf, harvest);
    for (QObject* component : FormComponents())
        ProcessComponent(level, component, component->objectName(), harvest);
}

bool TFormTranslator::ProcessComponent(TCDSTranslator* level, QObject* component, const QString& recordName,
                                       bool harvest)
{
    // found becomes true once any matching definition can be read, even when its text is empty; an
    // empty text is neither harvested nor translated.
    bool found = false;
    for (const TDefinition& definition : definitions_) {
        if (!definition.Class.Matches(component))
            continue;
        QString text;
        if (!level->GetPropertyText(component, definition.PropertyName, definition.Kind, text))
            continue;
        found = true;
        if (text.isEmpty())
            continue;
        if (harvest)
            HarvestText(level, component, definition, recordName, text);
        else
            ApplyText(level, component, definition, recordName);
    }
    return found;
}

void TFormTranslator::ApplyText(TCDSTranslator* level, QObject* component, const TDefinition& definition,
                                const QString& recordName)
{
    // The nearest level holding the record decides: an empty translation there leaves the current
    // text and stops the search, so ancestors are not consulted.
    for (TCDSTranslator* t = level; t; t = t->InheritedTranslator()) {
        QString translation;
        if (!t->FindTranslation(recordName, definition.PropertyName, translation))
            continue;
        if (!translation.isEmpty())
            level->SetPropertyText(component, definition.PropertyName, definition.Kind, translation);
        return;
    }
}

void TFormTranslator::HarvestText(TCDSTranslator* level, QObject* component, const TDefinition& definition,
                                  const QString& recordName, const QString& text)
{
    const QString& property = definition.PropertyName;
    const QString className = QString::fromLatin1(component->metaObject()->className());
    // HarvestText relies on the fields read after a successful FindTranslation being those of the
    // record it found.
    QString translation;
    // The nearest level that holds the record decides.
    TCDSTranslator* holder = level;
    while (holder && !holder->FindTranslation(recordName, property, translation))
        holder = holder->InheritedTranslator();
    // The record already lives in this level: a changed original text gives it status
    // tsDaVerificare with the new text, and it is undeleted unless an ancestor holds the same
    // original.
    if (holder == level) {
        if (level->OrigValueField()->AsString() != text)
            level->SetRecordValues(tsDaVerificare, text);
        TCDSTranslator* ancestor = level->InheritedTranslator();
        while (ancestor && !ancestor->FindTranslation(recordName, property, translation))
            ancestor = ancestor->InheritedTranslator();
        if (!ancestor || ancestor->OrigValueField()->AsString() != text)
            level->SetDeletedFlag(false, className);
        return;
    }
    // An ancestor holding the same original is enough, and a component without a name gets no
    // record; otherwise a new record with status tsDaTradurre is appended here.
    if ((holder && holder->OrigValueField()->AsString() == text) || recordName.isEmpty())
        return;
    level->Append();
    level->TypeField()->SetAsString(QStringLiteral("F"));
    level->CompNameField()->SetAsString(recordName);
    level->PropNameField()->SetAsString(property);
    level->OrigValueField()->SetAsString(text);
    level->TrxField()->SetAsString(QString());
    level->StatusField()->SetAsString(AppTrxStatusLetter(tsDaTradurre));
    level->DeletedField()->SetAsBoolean(false);
    level->ClassNameField()->SetAsString(className);
    level->Post();
}

bool TFormTranslator::GotoComponent(const QObject* activeComponent, int& formIndex)
{
    // Searched from the last level back, so the most derived level holding the component wins;
    // closed levels are opened on the way.
    for (int i = formList_->Count() - 1; i >= 0; --i) {
        TCDSTranslator* level = Level(i);
        if (!level->Active())
            level->OpenCDS();
        if (level->Locate(QStringLiteral("ComponentName"), activeComponent->objectName(), {})) {
            formIndex = i;
            return true;
        }
    }
    return false;
}

// ---- TFormTranslatorVCL ------------------------------------------------------------------------------

TCDSTranslator* TFormTranslatorVCL::CreateLevelTranslator(const QString& fileName, TAppLanguage language)
{
    // The level gets this translator as its owner and takes the language and file it is to load.
    auto* level = new TCDSTranslatorVCL(this);
    level->SetTranslateLang(language);
    level->SetFileName(fileName);
    return level;
}

}  // namespace corvix
