/*
 * Chooses light or dark colours and keeps the theme flag in step with the palette. An environment
 * variable can force dark or light; forcing switches to Fusion wrapped in VisibleIndicatorStyle
 * and sets a palette, while the desktop choice keeps the style and palette. apply() then derives
 * Theme's dark flag from the palette and installs PaletteWatcher once, which updates that flag and
 * repaints the top-level windows when a later palette change flips it.
 */
#include "ui/ColorScheme.h"

#include "ui/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <cstdlib>
#include <cstring>

namespace {

// Watches the application for palette changes from the desktop (or a forced palette set
// later) and repaints with the matching theme.
class PaletteWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
            const bool dark = ColorScheme::isDark(QApplication::palette());
            // Only a flip between light and dark repaints; other palette changes leave the windows
            // alone.
            if (dark != Theme::isDark()) {
                Theme::setDark(dark);
                for (QWidget* widget : QApplication::topLevelWidgets())
                    widget->update();
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// Fusion outlines an unticked check box or radio button in a shade darker than the window,
// which on a dark window is all but black on black; a light rim keeps it in sight.
class VisibleIndicatorStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        // The normal indicator is drawn first and the rim on top of it, only for check boxes and
        // radio buttons on a dark theme.
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if ((element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) || !Theme::isDark())
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, element == PE_IndicatorRadioButton);
        // The disabled text colour is grey in the dark palette, light enough to stand out from the
        // window.
        painter->setPen(QPen(option->palette.color(QPalette::Disabled, QPalette::WindowText), 1));
        painter->setBrush(Qt::NoBrush);
        // Insetting by half a pixel puts the one-pixel pen on whole pixels, so the square stays
        // sharp; only the circle is antialiased.
        const QRectF rim = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        if (element == PE_IndicatorCheckBox)
            painter->drawRect(rim);
        else
            painter->drawEllipse(rim);
        painter->restore();
    }
};

} // namespace

namespace ColorScheme {

Choice requested()
{
    const char* value = std::getenv("ZALDERO_COLOR_SCHEME");
    // Unset and unknown values both leave the choice to the desktop.
    if (!value)
        return Choice::Desktop;
    if (std::strcmp(value, "dark") == 0)
        return Choice::Dark;
    if (std::strcmp(value, "light") == 0)
        return Choice::Light;
    return Choice::Desktop;
}

QPalette darkPalette()
{
    const QColor window(45, 45, 48);
    const QColor base(30, 30, 30);
    const QColor text(230, 230, 230);
    // Disabled text and placeholders share this grey.
    const QColor disabled(130, 130, 130);
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(40, 40, 42));
    p.setColor(QPalette::ToolTipBase, QColor(60, 60, 64));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(55, 55, 58));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(255, 110, 100));
    p.setColor(QPalette::Light, QColor(75, 75, 78));
    p.setColor(QPalette::Midlight, QColor(62, 62, 65));
    p.setColor(QPalette::Mid, QColor(40, 40, 42));
    p.setColor(QPalette::Dark, QColor(25, 25, 26));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    p.setColor(QPalette::Highlight, QColor(36, 112, 174));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(110, 170, 255));
    p.setColor(QPalette::LinkVisited, QColor(190, 140, 255));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, disabled);
    }
    // Disabled input fields take the window colour, so they do not look editable.
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    return p;
}

bool isDark(const QPalette& palette)
{
    // A palette counts as dark when its text is lighter than its window.
    return palette.color(QPalette::WindowText).lightness() > palette.color(QPalette::Window).lightness();
}

void apply()
{
    const Choice choice = requested();
    if (choice != Choice::Desktop) {
        // The desktop's own style may draw with colours of its own; Fusion draws with the palette.
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(new VisibleIndicatorStyle(fusion));
        // Light takes the standard palette of the style now in use.
        QApplication::setPalette(choice == Choice::Dark ? darkPalette() : QApplication::style()->standardPalette());
    }
    Theme::setDark(isDark(QApplication::palette()));
    // The watcher is created and installed only on the first call, however often apply() runs.
    static PaletteWatcher* watcher = nullptr;
    if (!watcher) {
        watcher = new PaletteWatcher(qApp);
        qApp->installEventFilter(watcher);
    }
}

} // namespace ColorScheme
