/*
 * Gives the program's self-drawn controls their own accessibility interfaces and names the
 * focusable controls that Qt leaves unnamed. Qt calls factory() when it needs an interface for an
 * object. Markup texts get a plain-text interface. Bars, tab strips, lists and charts get an
 * ItemContainerAccessible, built from an ItemSource of three functions that list the parts, name
 * the control and press a part. Each part is an ItemAccessible that holds only the control and its
 * index, and reads its Item again on every query. NamingFilter queues each window that shows
 * something and, once the event loop is back, runs nameControls() on it.
 */
#include "ui/Accessibility.h"

#include "ui/UiText.h"
#include "ui/controls/ButtonBar.h"
#include "ui/controls/EAStatCtrl.h"
#include "ui/controls/GroupCtrl2.h"
#include "ui/controls/HtmlTextCtrl.h"
#include "ui/controls/LineStatCtrl.h"
#include "ui/controls/MyTabCtrl.h"
#include "ui/controls/NewHelpCtrl.h"
#include "ui/controls/NewHtmlCtrl.h"
#include "ui/controls/NewTextCtrl.h"
#include "ui/controls/OptionPageList.h"
#include "ui/controls/StatCtrl3D.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QVector>
#include <QWidget>
#include <QWindow>

namespace {

// A part of an owner-drawn control that a reader treats as an element of its own: a
// button of the bar, a tab, a row of the navigation, a link of the option page, a value
// of a chart.
struct Item
{
    QString name;
    QString description;
    // Chart values keep StaticText and their other defaults, since their builders set only the
    // name.
    QAccessible::Role role = QAccessible::StaticText;
    QRect rect; // widget coordinates; empty for the whole control
    bool disabled = false;
    // Pressable parts offer the press action unless disabled; checkable and checked go to the
    // reader's state.
    bool checkable = false;
    bool checked = false;
    bool pressable = false;
};

// How one kind of owner-drawn control is read: its name (empty: the widget's own), its
// parts, and what pressing a part does.
struct ItemSource
{
    QAccessible::Role role;
    // Null when the control has no name of its own; then Qt's own naming applies.
    QString (*name)(QWidget*);
    QVector<Item> (*items)(QWidget*);
    // Null for charts; press() then does nothing and the parts offer no action.
    void (*press)(QWidget*, int);
};

// Markup texts read as what they show, without tags.
QString markupSourceText(QWidget* w)
{
    if (auto* c = qobject_cast<CNewTextCtrl*>(w))
        return c->text();
    if (auto* c = qobject_cast<CHtmlTextCtrl*>(w))
        return c->text();
    if (auto* c = qobject_cast<CNewHtmlCtrl*>(w))
        return c->text();
    if (auto* c = qobject_cast<CNewHelpCtrl*>(w))
        return c->text();
    // Any other widget reads as an empty string.
    return {};
}

class MarkupTextAccessible : public QAccessibleWidget
{
public:
    explicit MarkupTextAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        // Name and Value both give the shown text without tags, but an explicit accessible name
        // still wins for Name.
        if (t == QAccessible::Name || t == QAccessible::Value) {
            if (t == QAccessible::Name && !widget()->accessibleName().isEmpty())
                return widget()->accessibleName();
            return plainText(markupSourceText(widget())).trimmed();
        }
        return QAccessibleWidget::text(t);
    }
};

class ItemAccessible;

// An owner-drawn control with parts. The parts' interfaces are made on demand, registered
// with Qt's cache and removed with the control's interface.
class ItemContainerAccessible : public QAccessibleWidget
{
public:
    ItemContainerAccessible(QWidget* w, const ItemSource& source) : QAccessibleWidget(w, source.role), m_source(source)
    {
    }
    // The parts' interfaces are registered with Qt, so they are removed through Qt by their ids.
    ~ItemContainerAccessible() override
    {
        for (QAccessible::Id id : std::as_const(m_childIds))
            QAccessible::deleteAccessibleInterface(id);
    }

    QVector<Item> items() const { return m_source.items(widget()); }
    void press(int index) const
    {
        if (m_source.press)
            m_source.press(widget(), index);
    }
    QWidget* control() const { return widget(); }

    QString text(QAccessible::Text t) const override
    {
        // A name set on the widget comes first; an empty result from the source falls through to
        // Qt's default.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty() && m_source.name) {
            const QString own = m_source.name(widget());
            if (!own.isEmpty())
                return own;
        }
        // Used only when neither an accessible description nor a tool tip exists. Two parts named
        // "A" and "B" give "A; B".
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty() &&
            widget()->toolTip().isEmpty()) {
            // A chart's values in one line, for readers that do not walk the parts.
            QStringList parts;
            for (const Item& item : items())
                parts.append(item.name);
            return parts.join(QStringLiteral("; "));
        }
        return QAccessibleWidget::text(t);
    }

    // Parts are rebuilt from the control on each call, so the count follows the control live.
    int childCount() const override { return static_cast<int>(items().size()); }
    QAccessibleInterface* focusChild() const override
    {
        // A part is reported as focused only while the control itself holds focus.
        if (!widget()->hasFocus())
            return nullptr;
        if (auto* bar = qobject_cast<CButtonBar*>(widget()))
            return bar->keyButton() >= 0 ? child(bar->keyButton()) : nullptr;
        // child() rejects out-of-range indices, so a strip with no selected tab gives null.
        if (auto* tabs = qobject_cast<CMyTabCtrl*>(widget()))
            return child(tabs->selectedIndex());
        return nullptr;
    }
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Qt passes screen coordinates, while part rects are in widget coordinates.
        const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
        const QVector<Item> all = items();
        for (int i = 0; i < all.size(); ++i) {
            // Parts with an empty rect, such as chart values and option links, cover the whole
            // control and are never hit here.
            if (!all[i].rect.isEmpty() && all[i].rect.contains(local))
                return child(i);
        }
        return nullptr;
    }

private:
    ItemSource m_source;
    // Registered ids by part index. The list only grows, so it is mutable to let the const child()
    // create entries lazily.
    mutable QVector<QAccessible::Id> m_childIds;
};

class ItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    ItemAccessible(QWidget* control, int index) : m_control(control), m_index(index) {}

    // A part whose index the control no longer has, because it shrank, turns invalid while its id
    // stays registered.
    bool isValid() const override { return m_control && m_index < container()->childCount(); }
    // Parts are not QObjects; Qt tells them apart by their registered ids.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_control ? m_control->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return container(); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QVector<std::pair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override
    {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        const Item i = item();
        if (t == QAccessible::Name)
            return i.name;
        if (t == QAccessible::Description)
            return i.description;
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!m_control)
            return {};
        // An empty part rect means the part covers the whole control.
        const QRect local = item().rect.isEmpty() ? m_control->rect() : item().rect;
        return QRect(m_control->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return item().role; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const Item i = item();
        s.disabled = i.disabled;
        s.checkable = i.checkable;
        s.checked = i.checked;
        // A part is hidden when its control is gone or not visible.
        s.invisible = !m_control || !m_control->isVisible();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        const Item i = item();
        // A disabled part offers no action at all, not even a greyed one.
        return i.pressable && !i.disabled ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& action) override
    {
        // The action list is checked again, so a part disabled since the reader listed its actions
        // is not pressed.
        if (action == pressAction() && actionNames().contains(action))
            container()->press(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    ItemContainerAccessible* container() const
    {
        // The factory gives this control an ItemContainerAccessible, because this part was only
        // created through one.
        return static_cast<ItemContainerAccessible*>(QAccessible::queryAccessibleInterface(m_control.data()));
    }
    Item item() const
    {
        if (!m_control)
            return {};
        const QVector<Item> all = container()->items();
        // An index beyond the current parts yields an empty Item, which has no name and no action.
        return m_index < all.size() ? all[m_index] : Item();
    }

    QPointer<QWidget> m_control;
    int m_index;
};

QAccessibleInterface* ItemContainerAccessible::child(int index) const
{
    // Checking against childCount() rebuilds the parts, so no interface is created for an index
    // the control no longer has.
    if (index < 0 || index >= childCount())
        return nullptr;
    // Interfaces for all lower indices are created too, which keeps each part's index equal to its
    // place in m_childIds.
    while (m_childIds.size() <= index)
        m_childIds.append(QAccessible::registerAccessibleInterface(
            new ItemAccessible(widget(), static_cast<int>(m_childIds.size()))));
    return QAccessible::accessibleInterface(m_childIds[index]);
}

int ItemContainerAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    for (int i = 0; i < m_childIds.size(); ++i) {
        // Only parts already created can be found; any other interface gives -1.
        if (QAccessible::accessibleInterface(m_childIds[i]) == child)
            return i;
    }
    return -1;
}

QString stripMnemonic(QString text)
{
    // A doubled ampersand is parked on a control character so that removing the mnemonic markers
    // keeps it as one literal "&". "Save && &Close" becomes "Save & Close".
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return plainText(text).trimmed();
}

QVector<Item> buttonBarItems(QWidget* w)
{
    auto* bar = static_cast<CButtonBar*>(w);
    QVector<Item> items;
    for (int i = 0; i < bar->count(); ++i) {
        Item item;
        // The bar's tool tip becomes the part's description, while its text without mnemonics is
        // the name.
        item.name = stripMnemonic(bar->buttonText(i));
        item.description = bar->toolTip(i);
        item.role = QAccessible::PushButton;
        item.rect = bar->buttonRect(i);
        item.disabled = bar->isButtonDisabled(i);
        item.checkable = bar->isOn(i);
        item.checked = bar->isOn(i);
        item.pressable = true;
        items.append(item);
    }
    return items;
}

QVector<Item> tabItems(QWidget* w)
{
    auto* tabs = static_cast<CMyTabCtrl*>(w);
    QVector<Item> items;
    for (int i = 0; i < tabs->count(); ++i) {
        Item item;
        item.name = stripMnemonic(tabs->tabText(i));
        item.role = QAccessible::PageTab;
        item.rect = tabs->tabRect(i);
        item.checkable = true;
        // Each tab is checkable, and only the selected one is checked.
        item.checked = i == tabs->selectedIndex();
        item.pressable = true;
        items.append(item);
    }
    return items;
}

QVector<Item> groupItems(QWidget* w)
{
    auto* group = static_cast<CGroupCtrl2*>(w);
    QVector<Item> items;
    for (const CGroupCtrl2::Row& row : group->rows()) {
        // Separators are no parts, so part numbers skip them, and pressGroupRow counts the same
        // way.
        if (row.separator)
            continue;
        Item item;
        item.name = stripMnemonic(row.text);
        // Headers read as plain text. They are never disabled, checked or pressable.
        item.role = row.header ? QAccessible::StaticText : QAccessible::MenuItem;
        item.rect = row.rect;
        item.disabled = !row.header && !row.enabled;
        item.checkable = !row.header;
        // The row whose command is the group's current one reads as checked.
        item.checked = !row.header && row.command == group->currentCommand();
        item.pressable = !row.header;
        items.append(item);
    }
    return items;
}

QVector<Item> optionItems(QWidget* w)
{
    auto* options = static_cast<COptionCtrl*>(w);
    QVector<Item> items;
    for (int i = 0; i < options->count(); ++i) {
        const COptionCtrl::Entry& entry = options->entry(i);
        // Unused entries are skipped, and pressOption skips them in the same way.
        if (!entry.used())
            continue;
        Item item;
        item.name = plainText(entry.title).trimmed();
        // The link text follows the description, and simplified() collapses the spaces left when
        // either is empty.
        item.description = plainText(entry.description + QLatin1Char(' ') + entry.link).simplified();
        item.role = QAccessible::Link;
        item.disabled = !options->isEntryEnabled(i);
        item.pressable = true;
        items.append(item);
    }
    return items;
}

QVector<Item> pieItems(QWidget* w)
{
    auto* pie = static_cast<C3DStatCtrl*>(w);
    const QVector<double> shares = pie->shares();
    const QStringList& labels = pie->labels();
    QVector<Item> items;
    for (int i = 0; i < shares.size(); ++i) {
        Item item;
        const QString share = C3DStatCtrl::shareText(shares[i]);
        // With fewer labels than shares, the extra values are read without a label.
        item.name = i < labels.size() ? plainText(labels[i]) + QStringLiteral(": ") + share : share;
        items.append(item);
    }
    return items;
}

QVector<Item> lineChartItems(QWidget* w)
{
    auto* chart = static_cast<CLineStatCtrl*>(w);
    QVector<Item> items;
    for (const CLineStatCtrl::Series& series : chart->series()) {
        QStringList values;
        for (int i = 0; i < series.values.size(); ++i) {
            // Values are rounded to whole numbers, so 1234.6 reads as "1235".
            const QString value = QString::number(series.values[i], 'f', 0);
            // A series gives one part, such as "name: L1 10, L2 20"; values beyond the labels are
            // read bare.
            values.append(i < chart->labels().size() ? chart->labels()[i] + QLatin1Char(' ') + value : value);
        }
        Item item;
        item.name = plainText(series.name) + QStringLiteral(": ") + values.join(QStringLiteral(", "));
        items.append(item);
    }
    return items;
}

QVector<Item> panelItems(QWidget* w)
{
    auto* panel = static_cast<CEAStatCtrl*>(w);
    QVector<Item> items;
    if (panel->mode() == CEAStatCtrl::Mode::Bars) {
        // The third value is the first minus the second: 500 and 320 give 180.
        const int64_t values[3] = {panel->income(), panel->expense(), panel->income() - panel->expense()};
        // Text ids for the captions of the three values, in the same order.
        const int ids[3] = {418, 419, 336};
        for (int i = 0; i < 3; ++i) {
            Item item;
            item.name =
                idText(ids[i]) + QStringLiteral(": ") + CEAStatCtrl::barLabel(values[i], panel->currencySymbol());
            items.append(item);
        }
    } else if (!panel->text().isEmpty()) {
        Item item;
        item.name = plainText(panel->text()).trimmed();
        items.append(item);
    }
    return items;
}

// A bar or strip has no caption of its own: it belongs to the view or dialog it serves.
QString enclosingName(QWidget* w)
{
    // The nearest ancestor's accessible name wins; otherwise the title of the first window met
    // going up.
    for (QWidget* up = w->parentWidget(); up; up = up->parentWidget()) {
        if (!up->accessibleName().isEmpty())
            return up->accessibleName();
        if (up->isWindow())
            return up->windowTitle();
    }
    return {};
}

QString pieName(QWidget* w)
{
    return plainText(static_cast<C3DStatCtrl*>(w)->title());
}

QString panelName(QWidget* w)
{
    auto* panel = static_cast<CEAStatCtrl*>(w);
    // simplified() drops the space that an empty subtitle would leave.
    return plainText(QStringList{panel->title(), panel->subtitle()}.join(QLatin1Char(' '))).simplified();
}

void pressButton(QWidget* w, int index)
{
    static_cast<CButtonBar*>(w)->activate(index);
}

void pressTab(QWidget* w, int index)
{
    static_cast<CMyTabCtrl*>(w)->selectTab(index);
}

void pressGroupRow(QWidget* w, int index)
{
    // Parts skip separators, so the part's number is counted again over the rows.
    auto* group = static_cast<CGroupCtrl2*>(w);
    // Starts at -1 so that the first row that is not a separator counts as part 0.
    int part = -1;
    for (const CGroupCtrl2::Row& row : group->rows()) {
        if (row.separator)
            continue;
        if (++part == index) {
            // Headers, disabled rows and rows without a command are found but not triggered.
            if (!row.header && row.enabled && row.command != 0)
                emit group->commandTriggered(row.command);
            return;
        }
    }
}

void pressOption(QWidget* w, int index)
{
    auto* options = static_cast<COptionCtrl*>(w);
    int part = -1;
    for (int i = 0; i < options->count(); ++i) {
        if (!options->entry(i).used())
            continue;
        if (++part == index) {
            // Pressing a disabled entry ends the search without emitting anything.
            if (options->isEntryEnabled(i))
                emit options->commandTriggered(options->entry(i).command);
            return;
        }
    }
}

// Qt asks the factory with each class name from the object's class upwards, so subclasses of these
// controls get the same interface. A null result leaves the default interface in place.
QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* w = static_cast<QWidget*>(object);
    if (className == QLatin1String("CNewTextCtrl") || className == QLatin1String("CHtmlTextCtrl") ||
        className == QLatin1String("CNewHtmlCtrl") || className == QLatin1String("CNewHelpCtrl"))
        return new MarkupTextAccessible(w);
    if (className == QLatin1String("CButtonBar"))
        return new ItemContainerAccessible(w, {QAccessible::ToolBar, &enclosingName, &buttonBarItems, &pressButton});
    if (className == QLatin1String("CMyTabCtrl"))
        return new ItemContainerAccessible(w, {QAccessible::PageTabList, &enclosingName, &tabItems, &pressTab});
    if (className == QLatin1String("CGroupCtrl2"))
        return new ItemContainerAccessible(w, {QAccessible::List, nullptr, &groupItems, &pressGroupRow});
    if (className == QLatin1String("COptionCtrl"))
        return new ItemContainerAccessible(w, {QAccessible::List, nullptr, &optionItems, &pressOption});
    if (className == QLatin1String("C3DStatCtrl"))
        return new ItemContainerAccessible(w, {QAccessible::Chart, &pieName, &pieItems, nullptr});
    if (className == QLatin1String("CLineStatCtrl"))
        return new ItemContainerAccessible(w, {QAccessible::Chart, nullptr, &lineChartItems, nullptr});
    if (className == QLatin1String("CEAStatCtrl"))
        return new ItemContainerAccessible(w, {QAccessible::Chart, &panelName, &panelItems, nullptr});
    return nullptr;
}

// Widget property that marks an accessible name as derived here rather than set by the program.
const char* const AutoNamed = "zalderoAutoAccessibleName";

bool takesFocus(const QWidget* w)
{
    // The TabFocus bit is part of StrongFocus too. Widgets with a focus proxy pass their focus on
    // and are not named themselves.
    return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

// The caption a label shows, when the widget is a label that names nothing else yet.
// Long texts are explanations, not captions.
QString captionOf(QWidget* w)
{
    QString text;
    if (auto* label = qobject_cast<QLabel*>(w)) {
        // A label with a buddy already names that buddy, so it captions nothing else.
        if (label->buddy())
            return {};
        text = Qt::mightBeRichText(label->text()) ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                                                  : label->text();
        text.remove(QLatin1Char('&'));
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
        text = box->text().remove(QLatin1Char('&')); // "[x] Betrag:" before the amount it enables
    } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
        text = radio->text().remove(QLatin1Char('&'));
    } else if (auto* label = qobject_cast<CNewTextCtrl*>(w)) {
        text = plainText(label->text());
    } else if (auto* label = qobject_cast<CHtmlTextCtrl*>(w)) {
        text = plainText(label->text());
    }
    text = text.simplified();
    // Captions longer than 80 characters after simplifying are taken as explanations and give
    // nothing.
    return text.size() <= 80 ? text : QString();
}

// The layout that holds target (a widget or a layout) directly, and its place there.
bool findInLayout(QLayout* layout, const QObject* target, QLayout*& owner, int& index)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        // Matches a widget or a nested layout held directly by this layout, before searching
        // deeper layouts.
        if (item->widget() == target || item->layout() == target) {
            owner = layout;
            index = i;
            return true;
        }
        // Searches nested layouts depth first; owner and index then describe the innermost layout
        // that holds the target.
        if (item->layout() && findInLayout(item->layout(), target, owner, index))
            return true;
    }
    return false;
}

QString captionAt(QLayoutItem* item)
{
    // A missing item, an item without a widget, or a hidden widget gives no caption.
    return item && item->widget() && item->widget()->isVisible() ? captionOf(item->widget()) : QString();
}

// The label the user reads as the widget's caption: left of it or above it in a grid, the
// label of its form row, or the label just before it in a row or column (or before the
// row or column it opens).
QString layoutCaption(QWidget* w)
{
    // Climbs while the target opens its row or column: a combo box that opens a row
    // widget [combo, button] is captioned by the label before that row widget.
    QWidget* container = w->parentWidget();
    const QObject* target = w;
    // Climbs at most four levels, and only through widgets that have a layout.
    for (int depth = 0; depth < 4 && container && container->layout(); ++depth) {
        QLayout* owner = nullptr;
        int index = -1;
        if (!findInLayout(container->layout(), target, owner, index))
            return {};
        if (auto* grid = qobject_cast<QGridLayout*>(owner)) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
            // The cell to the left is tried before the cell above.
            for (const QString& caption : {captionAt(column > 0 ? grid->itemAtPosition(row, column - 1) : nullptr),
                                           captionAt(row > 0 ? grid->itemAtPosition(row - 1, column) : nullptr)}) {
                if (!caption.isEmpty())
                    return caption;
            }
            return {};
        }
        if (auto* form = qobject_cast<QFormLayout*>(owner)) {
            int row = 0;
            QFormLayout::ItemRole role = QFormLayout::FieldRole;
            form->getItemPosition(index, &row, &role);
            // Only a field gets the label of its row; a label or a spanning item gets nothing.
            return role == QFormLayout::FieldRole ? captionAt(form->itemAt(row, QFormLayout::LabelRole)) : QString();
        }
        int before = index - 1;
        // Spacers between a label and its field are skipped.
        while (before >= 0 && owner->itemAt(before)->spacerItem())
            --before;
        if (before >= 0)
            return captionAt(owner->itemAt(before));
        // The target is first in a nested layout, so the search goes on for the nested layout in
        // the same container.
        if (owner != container->layout()) {
            target = owner;
        } else if (!container->isWindow()) {
            // The target is first in its container's top layout, so the container itself becomes
            // the target inside its parent, unless the container is a window.
            target = container;
            container = container->parentWidget();
        } else {
            return {};
        }
    }
    return {};
}

// A label that names the widget although it lives elsewhere (Qt only looks among the
// widget's siblings): a field's label whose buddy is the edit inside the field.
QString buddyCaption(QWidget* w)
{
    // Searches the whole window, and the first label whose buddy is this widget wins.
    for (QLabel* label : w->window()->findChildren<QLabel*>()) {
        if (label->buddy() == w) {
            QString text = label->text();
            text.remove(QLatin1Char('&'));
            return text.simplified();
        }
    }
    return {};
}

// The name a control gets when Qt finds none: what the pointer shows over it, what an
// empty edit shows, the label beside or above it, the name of the labelled field it is a
// part of, or for a list the name of the view or dialog it fills.
QString derivedName(QWidget* w)
{
    // Candidates are tried in a fixed order: tool tip, placeholder, buddy label, layout caption, a
    // named enclosing field, and for scroll areas the view or window name.
    if (!w->toolTip().isEmpty())
        return plainText(w->toolTip()).simplified();
    if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !edit->placeholderText().isEmpty())
        return edit->placeholderText();
    if (QString caption = buddyCaption(w); !caption.isEmpty())
        return caption;
    if (QString caption = layoutCaption(w); !caption.isEmpty())
        return caption;
    // Looks for a field made of parts, up to the window and never beyond a scroll area.
    for (QWidget* up = w->parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
        if (qobject_cast<QAbstractScrollArea*>(up))
            break;
        const QString name = Accessibility::nameOf(up);
        if (!name.isEmpty())
            return name;
        // The name of this ancestor was checked first, so a large panel can still lend its own
        // name before the search stops.
        if (up->layout() && up->layout()->count() > 3)
            break; // a panel of several fields, not one field made of parts
    }
    // A list or other scroll area takes the nearest accessible name above it, or the title of the
    // first window met.
    if (qobject_cast<QAbstractScrollArea*>(w)) {
        for (QWidget* up = w->parentWidget(); up; up = up->parentWidget()) {
            if (!up->accessibleName().isEmpty())
                return up->accessibleName();
            if (up->isWindow())
                return up->windowTitle();
        }
    }
    return {};
}

// Names what showed, once the event loop is back: by then the window's labels and
// tool tips are filled.
class NamingFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A consumed Shift+F10 goes no further; every other event passes on unchanged.
        if (event->type() == QEvent::KeyPress && watched->isWidgetType() && openContextMenu(watched, event))
            return true;
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            QWidget* window = static_cast<QWidget*>(watched)->window();
            // Each window is queued once per batch, however many of its widgets show.
            if (!m_pending.contains(window)) {
                m_pending.append(window);
                // Only the first window queued starts the timer; later ones ride on the same run.
                if (m_pending.size() == 1)
                    QTimer::singleShot(0, this, [this] { nameShown(); });
            }
        }
        return false;
    }

private:
    // Shift+F10 opens the context menu of the focused control, as the Menu key does
    // (Qt only knows the Menu key).
    static bool openContextMenu(QObject* watched, QEvent* event)
    {
        auto* key = static_cast<QKeyEvent*>(event);
        // Any other modifier, such as Ctrl+Shift, does not open the menu.
        if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier)
            return false;
        auto* w = static_cast<QWidget*>(watched);
        // Only the focused widget answers, so the filter does not send one menu per widget the key
        // passes through.
        if (w != QApplication::focusWidget() || w->contextMenuPolicy() == Qt::NoContextMenu ||
            w->contextMenuPolicy() == Qt::PreventContextMenu)
            return false;
        QWidget* target = w;
        QPoint at = w->rect().center();
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            // Item views answer the menu on their viewport, under the current item.
            target = area->viewport();
            at = target->rect().center();
            // With no current item the menu opens at the centre of the viewport.
            if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->currentIndex().isValid())
                at = view->visualRect(view->currentIndex()).center();
        }
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at));
        QCoreApplication::sendEvent(target, &menu);
        return true;
    }

    void nameShown()
    {
        // The queue is emptied first, so shows caused while naming start a new batch with a new
        // timer.
        const QVector<QPointer<QWidget>> windows = std::exchange(m_pending, {});
        for (const QPointer<QWidget>& window : windows) {
            // QPointer turns null for windows deleted before the timer fires, and those are
            // skipped.
            if (window) {
                joinTabOrder(window);
                Accessibility::nameControls(window);
            }
        }
    }

    // The bar's commands have no menu entries of their own and the tab strips no keys, so
    // Tab must reach them; they join once their window has shown, so that the window's
    // first focus still goes to its first field or list.
    static void joinTabOrder(QWidget* window)
    {
        for (QWidget* w : window->findChildren<QWidget*>()) {
            // Bars and tabs that already take focus keep their policy.
            if ((qobject_cast<CButtonBar*>(w) || qobject_cast<CMyTabCtrl*>(w)) && w->focusPolicy() == Qt::NoFocus)
                w->setFocusPolicy(Qt::TabFocus);
        }
    }
    QVector<QPointer<QWidget>> m_pending;
};

} // namespace

namespace Accessibility {

void install()
{
    // A static flag keeps the factory and filter from being installed twice. Without an
    // application, the call does nothing and a later call can still install.
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    QAccessible::installFactory(&factory);
    // The filter is a child of the application, so it lives as long as the application.
    qApp->installEventFilter(new NamingFilter(qApp));
}

QString nameOf(QWidget* widget)
{
    QAccessibleInterface* iface = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    // A null widget or a widget without an interface gives an empty name.
    return iface ? iface->text(QAccessible::Name) : QString();
}

void nameControls(QWidget* root)
{
    if (!root)
        return;
    const QList<QWidget*> widgets = root->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        // Names derived earlier are cleared first. Otherwise nameOf() would still return them, and
        // a relabelled control would keep its stale name.
        if (w->property(AutoNamed).toBool()) {
            w->setAccessibleName(QString());
            w->setProperty(AutoNamed, false);
        }
    }
    for (QWidget* w : widgets) {
        // Only controls reachable with Tab and still unnamed after the clearing are named.
        if (!takesFocus(w) || !nameOf(w).isEmpty())
            continue;
        const QString name = derivedName(w);
        if (!name.isEmpty()) {
            w->setAccessibleName(name);
            // The mark lets the next run clear this name again, while names the program set itself
            // are never touched.
            w->setProperty(AutoNamed, true);
        }
    }
}

} // namespace Accessibility
