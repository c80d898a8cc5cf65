#include "app/PlaceholderView.h"

#include "app/Menus.h"
#include "app/ViewRegistry.h"
#include "base/StringTable.h"
#include "ui/CommandIcons.h"
#include "ui/controls/EAStatCtrl.h"
#include "ui/Theme.h"
#include "ui/UiText.h"

#include <QLabel>
#include <QVBoxLayout>

CPlaceholderView::CPlaceholderView(int viewIndex, QWidget* parent)
    : QWidget(parent)
    , m_viewIndex(viewIndex)
{
    setObjectName(QStringLiteral("placeholderView"));
    // Without this, the window colour set in the palette below would not be painted behind the
    // labels.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Theme::groundOnScreen(Qt::white));
    setPalette(pal);

    const int command = ViewRegistry::commandForView(viewIndex);
    const QString title = QString(Menus::commandLabel(command)).remove(QLatin1Char('&'));
    const QString note = fromAnsi(LoadText(58001));

    auto* layout = new QVBoxLayout(this);
    layout->addStretch(2);
    auto* icon = new QLabel(this);
    icon->setPixmap(CommandIcons::icon(command).pixmap(QSize(48, 48)));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("placeholderTitleLabel"));
    QFont hf(Theme::defaultFace());
    hf.setPointSize(15);
    heading->setFont(hf);
    heading->setAlignment(Qt::AlignCenter);
    QPalette hp = heading->palette();
    hp.setColor(QPalette::WindowText, Theme::colour(Theme::BlueText));
    heading->setPalette(hp);
    layout->addWidget(heading);
    auto* text = new QLabel(note, this);
    text->setObjectName(QStringLiteral("placeholderNoteLabel"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    QPalette tp = text->palette();
    tp.setColor(QPalette::WindowText, Theme::textOnScreen(QColor(90, 90, 90)));
    text->setPalette(tp);
    layout->addWidget(text);
    layout->addStretch(3);

    if (CEAStatCtrl* panel = GetNavigationPanel()) {
        panel->setTextPanel(fromAnsi(LoadText(57344)), title, note);
    }
}
