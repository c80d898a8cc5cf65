/*
 * Turns a dialog template's control texts into widgets. add() translates the text, parses its
 * prefix, and has createControl pick the widget. It then scales and places the widget, widens it
 * if the translation is longer, and records it by id. createControl tries four things in turn: the
 * help pane, a registered factory, the prefix kind, and finally the template kind. The factory map
 * is process-wide, so a registration affects every builder from then on.
 */
#include "ui/DialogBuilder.h"

#include "ui/controls/ButtonBar.h"
#include "ui/controls/GroupCtrl2.h"
#include "ui/controls/HtmlTextCtrl.h"
#include "ui/controls/MarkupRenderer.h"
#include "ui/controls/MyTabCtrl.h"
#include "ui/controls/NewHelpCtrl.h"
#include "ui/controls/NewHtmlCtrl.h"
#include "ui/controls/NewTextCtrl.h"
#include "ui/controls/OptionPageList.h"
#include "ui/controls/SymbolStrip.h"
#include "ui/Theme.h"
#include "ui/UiText.h"
#include "base/Language.h"
#include "base/StringTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <map>

namespace {

// Created on first use, so factories can be registered before any dialog is built; it is shared by
// all DialogBuilder instances.
std::map<ControlKind, DialogBuilder::Factory>& factories()
{
    static std::map<ControlKind, DialogBuilder::Factory> map;
    return map;
}

// A thin horizontal separator; its number is the line's thickness.
class SeparatorLine : public QWidget
{
public:
    // The thickness is clamped to at least 1; the line stretches horizontally and keeps a fixed
    // height.
    SeparatorLine(const QColor& colour, int thickness, QWidget* parent)
        : QWidget(parent), m_colour(colour), m_thickness(std::max(1, thickness))
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The extra 4 pixels leave room around the line: thickness 2 gives a hint 6 pixels high.
    QSize sizeHint() const override { return QSize(20, m_thickness + 4); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The line is centred vertically: a 6-pixel-high widget with thickness 2 draws rows 2 and
        // 3.
        p.fillRect(QRect(0, (height() - m_thickness) / 2, width(), m_thickness),
                   Theme::onScreen(m_colour, Theme::Role::Line));
    }

private:
    QColor m_colour;
    int m_thickness;
};

// A push button in a marker colour: pale face, light frame.
class ColouredButton : public QPushButton
{
public:
    ColouredButton(const QString& text, int marker, QWidget* parent) : QPushButton(text, parent), m_marker(marker) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        // A negative marker falls back to the grey palette entry.
        const int marker = m_marker < 0 ? Theme::Grey : m_marker;
        QColor face = Theme::palette(Theme::Palette::Pale, marker);
        // Pressed uses the Light palette face, hovering lightens the Pale face by 4 percent, and
        // otherwise the Pale face is shown.
        if (isDown())
            face = Theme::palette(Theme::Palette::Light, marker);
        else if (underMouse())
            face = face.lighter(104);
        // The half-pixel inset keeps the 1-pixel antialiased frame inside the widget instead of
        // half clipped at its edges.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(isEnabled() ? Theme::palette(Theme::Palette::Light, marker).darker(115)
                                  : Theme::onScreen(QColor(200, 200, 200), Theme::Role::Line),
                      1.0));
        p.setBrush(isEnabled() ? face : Theme::groundOnScreen(QColor(245, 245, 245)));
        p.drawRoundedRect(r, 3, 3);
        // The focus ring is a dotted rectangle inset 2 pixels inside the frame.
        if (hasFocus()) {
            p.setPen(QPen(Theme::textOnScreen(QColor(0, 51, 153, 120)), 1.0, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(2, 2, -2, -2), 2, 2);
        }
        p.setPen(Theme::textOnScreen(isEnabled() ? QColor(30, 30, 30) : QColor(160, 160, 160)));
        // While pressed the text moves one pixel right and down; TextShowMnemonic turns "&" into
        // an underlined shortcut letter.
        p.drawText(rect().translated(isDown() ? 1 : 0, isDown() ? 1 : 0), Qt::AlignCenter | Qt::TextShowMnemonic,
                   text());
    }
    // The hover face depends on underMouse(), so entering and leaving must trigger a repaint.
    void enterEvent(QEnterEvent* e) override
    {
        update();
        QPushButton::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override
    {
        update();
        QPushButton::leaveEvent(e);
    }

private:
    int m_marker;
};

// A text window: a simple label on its own background with a frame.
class FramedText : public CNewTextCtrl
{
public:
    FramedText(const QColor& background, QWidget* parent) : CNewTextCtrl(parent)
    {
        style().background = background;
        style().indent = 4;
        style().centreSingleLine = true;
    }

protected:
    // The frame is drawn after the base painting so that it lies on top of the background; the -1
    // adjustment keeps the right and bottom edges inside the widget.
    void paintEvent(QPaintEvent* e) override
    {
        CNewTextCtrl::paintEvent(e);
        QPainter p(this);
        p.setPen(Theme::onScreen(QColor(160, 160, 160), Theme::Role::Line));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

QString widgetText(const std::string& ansi)
{
    return fromAnsi(ansi);
}

// The icon is added only when both iconSide is positive and symbol is non-negative, and it is
// drawn as a square of iconSide pixels.
QWidget* createHyperLabel(const ControlText& text, QWidget* parent, MarkupVAlign align)
{
    auto* label = new CHtmlTextCtrl(parent);
    label->setBackgroundColour(toQColor(MarkupColors::ParentBackground));
    label->setVerticalAlignment(align);
    if (text.iconSide > 0 && text.symbol >= 0)
        label->setIcon(SymbolStrip::icon(text.symbol).pixmap(text.iconSide, text.iconSide), text.iconSide);
    label->setMarkup(text.text);
    return label;
}

} // namespace

DialogBuilder::DialogBuilder(QWidget* dialog) : m_dialog(dialog) {}

// Passing an empty factory removes the registration, so the built-in widget for that kind is used
// again.
void DialogBuilder::registerFactory(ControlKind kind, Factory factory)
{
    if (factory)
        factories()[kind] = std::move(factory);
    else
        factories().erase(kind);
}

QWidget* DialogBuilder::createControl(int id, const ControlText& text, TemplateKind kind, QWidget* parent,
                                      const Colours& colours)
{
    // This test runs before the factory lookup, so a factory registered for ControlKind::Help is
    // never called.
    if (id == HelpPaneControlId || text.kind == ControlKind::Help) {
        auto* help = new CNewHelpCtrl(parent);
        help->setMarkup(text.text);
        return help;
    }
    // For any other kind, a registered factory takes precedence over the built-in cases below.
    if (auto it = factories().find(text.kind); it != factories().end())
        return it->second(text, parent);

    switch (text.kind) {
    case ControlKind::RichText: {
        auto* view = new CNewHtmlCtrl(parent);
        view->setBackgroundColour(colours.background);
        view->setTextColour(colours.text);
        view->setMarkup(text.text);
        return view;
    }
    case ControlKind::Text:
    case ControlKind::Head: {
        auto* label = new CNewTextCtrl(parent);
        label->style().centreSingleLine = true;
        label->style().text = colours.text;
        // A head differs from plain text only by its indent of 10.
        if (text.kind == ControlKind::Head)
            label->style().indent = 10;
        label->setMarkup(text.text);
        return label;
    }
    case ControlKind::HyperText:
        return createHyperLabel(text, parent, MarkupVAlign::Top);
    case ControlKind::BottomText:
        return createHyperLabel(text, parent, MarkupVAlign::Bottom);
    case ControlKind::CenterText:
    case ControlKind::IconText:
    case ControlKind::SmallIconText:
    case ControlKind::ExtraIconText:
    case ControlKind::PictureText:
        // These five kinds share the centred hyper label; they differ only in the icon fields the
        // parsed text carries.
        return createHyperLabel(text, parent, MarkupVAlign::Center);
    case ControlKind::Colored:
        // The button shows the markup reduced to plain text; markerColor picks its palette and -1
        // or below means grey.
        return new ColouredButton(plainText(text.text), text.markerColor, parent);
    case ControlKind::Group:
        return new CGroupCtrl2(parent);
    case ControlKind::OptionCtrl:
        return new COptionCtrl(parent);
    case ControlKind::Tab: {
        auto* tabs = new CMyTabCtrl(parent);
        tabs->setDialogColours(colours.background, colours.text);
        tabs->setText(widgetText(text.text));
        return tabs;
    }
    case ControlKind::ButtonBar: {
        auto* bar = new CButtonBar(parent);
        bar->setText(widgetText(text.text));
        return bar;
    }
    case ControlKind::TextWindow:
    case ControlKind::BlueWindow: {
        // A blue window gets a pale blue background and a text window gets white.
        auto* window =
            new FramedText(text.kind == ControlKind::BlueWindow ? QColor(192, 220, 255) : QColor(Qt::white), parent);
        window->setMarkup(text.text);
        return window;
    }
    case ControlKind::HeadWindow: {
        auto* window = new FramedText(Theme::colour(Theme::PanelBackground), parent);
        // With bold set, "<b>" is put in front of the whole markup.
        window->setMarkup(text.bold ? "<b>" + text.text : text.text);
        return window;
    }
    case ControlKind::Line:
        // The prefix's number becomes the line thickness, and values below 1 draw 1 pixel.
        return new SeparatorLine(Theme::colour(Theme::SeparatorLine), text.number, parent);
    case ControlKind::GrayLine:
        return new SeparatorLine(toQColor(MarkupColors::DialogGrayLine), text.number, parent);
    case ControlKind::ImageButton:
    case ControlKind::ImageButton24: {
        auto* button = new QToolButton(parent);
        // ImageButton gets 32-pixel icons and ImageButton24 gets 24; the text serves only as the
        // tooltip.
        const int side = text.kind == ControlKind::ImageButton ? 32 : 24;
        button->setIconSize(QSize(side, side));
        button->setAutoRaise(true);
        button->setToolTip(plainText(text.text));
        return button;
    }
    case ControlKind::ColumnHeader:
    case ControlKind::ColumnHeader2: {
        // The list's column header strip comes from the list control's area.
        auto* placeholder = new QWidget(parent);
        // The template text is kept in the "templateText" property for whoever fills this
        // placeholder.
        placeholder->setProperty("templateText", widgetText(text.text));
        return placeholder;
    }
    // Plain texts, and Help texts that escaped the check above, fall through to the widget of the
    // template kind.
    case ControlKind::Help:
    case ControlKind::Plain:
        break;
    }

    const QString shown = plainText(text.text);
    switch (kind) {
    case TemplateKind::CheckBox:
        return new QCheckBox(shown, parent);
    case TemplateKind::RadioButton:
        return new QRadioButton(shown, parent);
    case TemplateKind::GroupBox:
        return new QGroupBox(shown, parent);
    case TemplateKind::Edit: {
        auto* edit = new QLineEdit(parent);
        edit->setText(shown);
        return edit;
    }
    case TemplateKind::ComboBox:
        // A combo box takes no entries from the text.
        return new QComboBox(parent);
    case TemplateKind::Label: {
        // Plain labels are painted by the simple label routine: top-left, no indent, in
        // the dialog's label colour; only "<c>" and "<r>" align them.
        auto* label = new CNewTextCtrl(parent);
        label->style().text = colours.text;
        label->setMarkup(text.text);
        return label;
    }
    case TemplateKind::PushButton:
        break;
    }
    // Push buttons, and any template kind not matched above, become a plain push button.
    return new QPushButton(shown, parent);
}

int DialogBuilder::translatedWidth(const std::string& ansiText, TemplateKind kind, const QFont& font, int dpi)
{
    const QFontMetrics metrics(font);
    const QString measured = plainText(stripForMeasure(ansiText));
    // The width of "0" serves as a margin. For example, text measuring 80 pixels with a 7-pixel
    // "0" needs 87 pixels, plus the scaled 15 for a check box.
    int width = metrics.horizontalAdvance(measured) + metrics.horizontalAdvance(QLatin1Char('0'));
    if (kind == TemplateKind::CheckBox || kind == TemplateKind::RadioButton)
        width += markupScale(15, dpi);
    return width;
}

QWidget* DialogBuilder::add(int id, const std::string& ansiText, TemplateKind kind)
{
    // A null rectangle means the control is created but not placed.
    return add(id, ansiText, QRect(), kind);
}

QWidget* DialogBuilder::add(int id, const std::string& ansiText, const QRect& rect, TemplateKind kind)
{
    // Language files translate whole control texts; a text translated without its
    // prefix keeps the prefix it had.
    std::string translated = Translate(ansiText);
    size_t germanLength = ansiText.size();
    ControlText parsed = parseControlText(translated);
    // If the whole text came back unchanged, the text after the prefix is translated alone and the
    // original prefix is kept. For example, with "<tab>Einnahme|Ausgabe", a translated
    // "Einnahme|Ausgabe" gives a tab control, and its length of 16 becomes the German length to
    // compare against.
    if (translated == ansiText) {
        ControlText german = parseControlText(ansiText);
        const std::string rest = Translate(german.text);
        if (rest != german.text) {
            germanLength = german.text.size();
            german.text = rest;
            parsed = german;
            translated = rest;
        }
    }
    QWidget* widget = createControl(id, parsed, kind, m_dialog, m_colours);
    // For example, id 1001 gives the object name "control1001".
    widget->setObjectName(QStringLiteral("control%1").arg(id));
    widget->setProperty("controlId", id);

    if (!rect.isNull()) {
        const int dpi = markupDpi(m_dialog);
        // Each template value is scaled on its own for the dialog's dpi.
        QRect placed(markupScale(rect.x(), dpi), markupScale(rect.y(), dpi), markupScale(rect.width(), dpi),
                     markupScale(rect.height(), dpi));
        const bool translationActive = GetLanguage() != Language::German;
        // Widening happens only for a non-German language, a template height under 25, a control
        // that is not a combo box, and a translation longer in bytes. It never narrows the control
        // and never moves it.
        if (translationActive && rect.height() < 25 && kind != TemplateKind::ComboBox &&
            translated.size() > germanLength) {
            const int needed = translatedWidth(parsed.text, kind, widget->font(), dpi);
            placed.setWidth(std::max(placed.width(), needed));
        }
        widget->setGeometry(placed);
    }
    // A second add with the same id replaces the entry, so control(id) finds only the newest
    // widget; the older one stays a child of the dialog.
    m_controls.insert(id, widget);
    return widget;
}

QWidget* DialogBuilder::control(int id) const
{
    // The result is null for an unknown id and for a widget that has since been deleted, since the
    // stored QPointer clears itself.
    return m_controls.value(id);
}

CNewHelpCtrl* DialogBuilder::helpPane() const
{
    // The result is null when no control has id 49321 or when that control is not a CNewHelpCtrl.
    return control<CNewHelpCtrl>(HelpPaneControlId);
}
