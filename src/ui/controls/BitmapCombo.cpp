/*
 * Draws combo box entries from markup stored with each entry. addEntry parses the markup to get
 * the shown text, keeps the raw markup under MarkupRole and notes whether any entry has an icon.
 * The delegate and the closed box's paintEvent parse that stored markup again each time they draw,
 * so the style is never kept separately. Separator entries lose their item flags so they cannot be
 * chosen.
 */
#include "ui/controls/BitmapCombo.h"

#include "ui/Theme.h"
#include "ui/controls/ListRowMarkup.h"

#include <QPainter>
#include <QStandardItemModel>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace {

constexpr int kIndent = 8;

// The combo installs this delegate on itself, so its parent is the combo; paint uses that parent
// to ask hasPictures.
class ComboEntryDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ComboEntryStyle style = ComboEntryStyle::parse(index.data(CBitmapCombo::MarkupRole).toString());
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        if (style.separator) {
            painter->setPen(QColor(160, 160, 160));
            const int y = option.rect.center().y();
            painter->drawLine(option.rect.left() + 4, y, option.rect.right() - 4, y);
            painter->restore();
            return;
        }
        QRect r = option.rect.adjusted(4, 0, -4, 0);
        if (style.indent) {
            r.setLeft(r.left() + kIndent);
        }
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        const auto* combo = qobject_cast<const CBitmapCombo*>(parent());
        // The picture is square, no taller than the decoration size and at least 2 pixels shorter
        // than the row. When any entry has a picture, an entry without one still skips that width
        // plus 6, so all texts line up.
        const int size = std::min(option.decorationSize.height(), r.height() - 2);
        if (!icon.isNull()) {
            icon.paint(painter, QRect(r.left(), r.top() + (r.height() - size) / 2, size, size));
            r.setLeft(r.left() + size + 6);
        } else if (combo && combo->hasPictures()) {
            r.setLeft(r.left() + size + 6);
        }
        QFont font = option.font;
        font.setBold(style.bold);
        painter->setFont(font);
        // The fixed dark and grey text colours pass through textOnScreen so they stay readable in
        // the dark look. A selected row uses the palette's highlighted text even when the entry is
        // marked grey.
        QColor text = selected ? option.palette.highlightedText().color() : Theme::textOnScreen(QColor(30, 30, 30));
        if (style.gray && !selected) {
            text = Theme::textOnScreen(QColor(110, 110, 110));
        }
        painter->setPen(text);
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetrics(font).elidedText(style.text, Qt::ElideRight, r.width()));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const ComboEntryStyle style = ComboEntryStyle::parse(index.data(CBitmapCombo::MarkupRole).toString());
        if (style.separator) {
            return QSize(size.width(), 7);
        }
        QFont bold = option.font;
        bold.setBold(true);
        // Every entry is measured in bold, plus 40 pixels of room for picture and margins. For
        // example, 100 pixels of text with an indent gives 148. Rows are at least 22 high;
        // separators are 7.
        const int width = QFontMetrics(bold).horizontalAdvance(style.text) + 40 + (style.indent ? kIndent : 0);
        return QSize(std::max(size.width(), width), std::max(size.height(), 22));
    }
};

} // namespace

ComboEntryStyle ComboEntryStyle::parse(const QString& markup)
{
    ComboEntryStyle style;
    QString text = markup;
    // Order matters. "<n>" and "<gray>" are removed everywhere first. Only leading markers are
    // then read, in the order "<line>", "<tab>", "<b>". So "<b><tab>x" becomes bold, is not
    // indented, and passes "<tab>x" on to plainListText.
    text.remove(QLatin1String("<n>"));
    if (text.contains(QLatin1String("<gray>"))) {
        style.gray = true;
        text.remove(QLatin1String("<gray>"));
    }
    if (text.startsWith(QLatin1String("<line>"))) {
        // A separator returns with empty text, and anything after "<line>" is ignored.
        style.separator = true;
        return style;
    }
    if (text.startsWith(QLatin1String("<tab>"))) {
        style.indent = true;
        text.remove(0, 5);
    }
    if (text.startsWith(QLatin1String("<b>"))) {
        style.bold = true;
        text.remove(0, 3);
    }
    style.text = plainListText(text);
    return style;
}

CBitmapCombo::CBitmapCombo(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new ComboEntryDelegate(this));
    setIconSize(QSize(16, 16));
    setMaxVisibleItems(20);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(14);
}

int CBitmapCombo::addEntry(const QString& markup, const QIcon& icon, const QVariant& data)
{
    const ComboEntryStyle style = ComboEntryStyle::parse(markup);
    const int index = count();
    if (count() == 0) {
        // The picture flag is reset only when the box is empty, so clearing the box and refilling
        // it works the flag out again from the new entries.
        m_hasPictures = false; // a refill starts over
    }
    m_hasPictures = m_hasPictures || !icon.isNull();
    addItem(icon, style.text, data);
    setItemData(index, markup, MarkupRole);
    if (style.separator) {
        // Flags can be set only when the model is a QStandardItemModel, which is the combo's
        // default.
        if (auto* model = qobject_cast<QStandardItemModel*>(this->model())) {
            model->item(index)->setFlags(Qt::NoItemFlags);
        }
    }
    return index;
}

bool CBitmapCombo::selectData(const QVariant& data)
{
    const int index = findData(data);
    if (index < 0) {
        return false;
    }
    setCurrentIndex(index);
    return true;
}

void CBitmapCombo::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (isEditable()) {
        return;
    }
    // The closed box shows the chosen entry without its indent but with its weight.
    const ComboEntryStyle style = ComboEntryStyle::parse(currentData(MarkupRole).toString());
    option.currentText = style.text;
    QFont font = this->font();
    font.setBold(style.bold);
    painter.setFont(font);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
