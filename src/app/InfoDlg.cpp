/*
 * Shows the program's information dialog, with an icon beside the name, the version and a wrapped
 * notice text, and one OK button that accepts. versionText() turns the number held in German
 * string 100 into a major and minor part for the version label.
 */
#include "app/InfoDlg.h"

#include "base/StringTable.h"
#include "ui/CommandIcons.h"
#include "ui/Theme.h"
#include "ui/UiText.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

} // namespace

QString CInfoDlg::versionText()
{
    // Text that does not parse as a number gives 0, which versionText() shows as "0.00".
    const int number = QString::fromStdString(LoadGermanText(100)).trimmed().toInt();
    // The hundreds become the major part and the remainder a two-digit minor part: 408 gives
    // "4.08", and 1005 gives "10.05".
    return QStringLiteral("%1.%2").arg(number / 100).arg(number % 100, 2, 10, QLatin1Char('0'));
}

CInfoDlg::CInfoDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("infoDialog"));
    setWindowTitle(fromAnsi(LoadText(58030)));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 18, 20, 14);
    auto* row = new QHBoxLayout;
    row->setSpacing(18);
    auto* icon = new QLabel(this);
    icon->setPixmap(CommandIcons::stripIcon(56).pixmap(QSize(56, 56)));
    icon->setAlignment(Qt::AlignTop);
    row->addWidget(icon);

    auto* texts = new QVBoxLayout;
    auto* name = new QLabel(fromAnsi(LoadText(57344)), this);
    QFont nf(Theme::defaultFace());
    nf.setPointSize(16);
    nf.setBold(true);
    name->setFont(nf);
    texts->addWidget(name);
    // String 58031 gets the version text through arg(), which fills its lowest-numbered %
    // placeholder.
    auto* version = new QLabel(fromAnsi(LoadText(58031)).arg(versionText()), this);
    version->setObjectName(QStringLiteral("versionLabel"));
    texts->addWidget(version);
    texts->addSpacing(8);
    auto* about = new QLabel(fromAnsi(LoadText(58032)), this);
    about->setWordWrap(true);
    about->setMinimumWidth(360);
    texts->addWidget(about);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    outer->addLayout(row);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // The OK label goes through Translate() so that it follows the program's language.
    buttons->button(QDialogButtonBox::Ok)->setText(fromAnsi(Translate("OK")));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    outer->addSpacing(10);
    outer->addWidget(buttons);
}
