/*
 * Builds a fixed first-steps page from the text table: a title, an intro, a bold lead line, one
 * rich-text label for each entry of steps() and a grey footer. It also sets the navigation panel's
 * texts when a panel exists. Each step label carries its links as anchors whose href is a command
 * number, and activating a link emits commandRequested with that number. stepLabels finds the same
 * labels again by the object names the constructor gives them, so those names and the order of the
 * table must stay in step.
 */
#include "ui/views/WelcomeView.h"

#include "base/StringTable.h"
#include "ui/Theme.h"
#include "ui/UiText.h"
#include "ui/controls/EAStatCtrl.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int TitleId = 99750;
constexpr int IntroId = 99751;
constexpr int StepsLeadId = 99752;
constexpr int FooterId = 99764;
constexpr int PanelSubtitleId = 99765;
constexpr int ProgramNameId = 57344;

struct Link
{
    int textId;
    int command;
};

struct Step
{
    int titleId;
    int textId;
    std::vector<Link> links;
};

const std::vector<Step>& steps()
{
    // Each entry is a title id, a text id and its links. The order here gives both the order on
    // screen and the step numbers in the object names.
    static const std::vector<Step> table = {
        {99753, 99754, {{99755, WelcomeView::AccountsCommand}}},
        {99756,
         99757,
         {{99758, WelcomeView::FirstBookingCommand},
          {99759, WelcomeView::BankFileCommand},
          {99760, WelcomeView::QifCommand}}},
        {99761, 99762, {{99763, WelcomeView::BankAccountCommand}}},
    };
    return table;
}

QString escaped(int id)
{
    // Every text goes through plainText and then HTML escaping before it enters a label or the
    // hand-built markup, so markup characters in a translation show as text.
    return plainText(idText(id)).toHtmlEscaped();
}

} // namespace

WelcomeView::WelcomeView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("welcomeView"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Theme::groundOnScreen(Qt::white));
    setPalette(pal);

    QWidget* page = this;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(32, 24, 32, 16);
    layout->setSpacing(14);

    const QColor blue = Theme::colour(Theme::BlueText);
    auto* title = new QLabel(escaped(TitleId), page);
    title->setObjectName(QStringLiteral("titleLabel"));
    QFont tf(Theme::defaultFace());
    tf.setPointSize(17);
    title->setFont(tf);
    QPalette tp = title->palette();
    tp.setColor(QPalette::WindowText, blue);
    title->setPalette(tp);
    layout->addWidget(title);

    auto addText = [&](int id, const char* name) {
        auto* label = new QLabel(escaped(id), page);
        label->setObjectName(QString::fromLatin1(name));
        label->setWordWrap(true);
        label->setMaximumWidth(760);
        layout->addWidget(label);
        return label;
    };
    addText(IntroId, "introLabel");
    QLabel* lead = addText(StepsLeadId, "leadLabel");
    QFont bold = lead->font();
    bold.setBold(true);
    lead->setFont(bold);

    int number = 0;
    for (const Step& step : steps()) {
        QString html = QStringLiteral("<p style='margin-bottom:4px'><span style='font-size:large; color:%1'><b>%2</b></span></p>"
                                      "<p style='margin-top:0px'>%3</p><p>")
                           .arg(blue.name(), escaped(step.titleId), escaped(step.textId));
        // Links after the first are separated by three non-breaking spaces.
        for (size_t i = 0; i < step.links.size(); ++i) {
            if (i)
                html += QStringLiteral("&nbsp;&nbsp;&nbsp;");
            // The href is just the command number, which the linkActivated handler parses back
            // with toInt.
            html += QStringLiteral("<a href='%1'><b>%2</b></a>").arg(step.links[i].command).arg(escaped(step.links[i].textId));
        }
        html += QStringLiteral("</p>");
        auto* label = new QLabel(html, page);
        // The numbers start at 1 (step1Label, step2Label, …), and stepLabels looks the labels up
        // by these names.
        label->setObjectName(QStringLiteral("step%1Label").arg(++number));
        label->setTextFormat(Qt::RichText);
        label->setWordWrap(true);
        label->setMaximumWidth(760);
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        label->setFocusPolicy(Qt::StrongFocus);
        label->setContentsMargins(12, 4, 0, 4);
        connect(label, &QLabel::linkActivated, this, [this](const QString& link) {
            bool ok = false;
            // An href that is not a number is ignored rather than emitted as command 0.
            const int command = link.toInt(&ok);
            if (ok)
                emit commandRequested(command);
        });
        layout->addWidget(label);
    }
    QLabel* footer = addText(FooterId, "footerLabel");
    QPalette fp = footer->palette();
    fp.setColor(QPalette::WindowText, Theme::textOnScreen(QColor(90, 90, 90)));
    footer->setPalette(fp);
    layout->addStretch(1);

    // Without a navigation panel, these texts are simply not set.
    if (CEAStatCtrl* panel = GetNavigationPanel()) {
        panel->setTextPanel(fromAnsi(LoadText(ProgramNameId)), plainText(idText(PanelSubtitleId)), plainText(idText(TitleId)));
    }
}

std::vector<QLabel*> WelcomeView::stepLabels() const
{
    std::vector<QLabel*> labels;
    // A label that is not found is left out, so the result can be shorter than steps().
    for (int i = 1; i <= static_cast<int>(steps().size()); ++i) {
        if (auto* label = findChild<QLabel*>(QStringLiteral("step%1Label").arg(i)))
            labels.push_back(label);
    }
    return labels;
}
