/*
 * Asks the user for a TAN or a TAN method, either through dialogs or through prompt functions
 * installed in their place. tanPrompt and methodPrompt each return a reference to one static
 * function pointer; the Set functions write it and AskTan and AskTanMethod read it. While a
 * pointer is set, its function answers and no dialog opens; setting nullptr brings the dialogs
 * back. A cancelled dialog answers an empty TAN or method code 0.
 */
#include "ui/dialogs/TanDlgs.h"

#include "banking/BankingText.h"
#include "ui/UiText.h"
#include "ui/dialogs/LedgerDialogParts.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// Returning a reference lets the setters assign to the same static pointer that the askers read.
std::string (*&tanPrompt())(const TanChallenge&)
{
    static std::string (*prompt)(const TanChallenge&) = nullptr;
    return prompt;
}

int (*&methodPrompt())(const std::vector<TanMethod>&)
{
    static int (*prompt)(const std::vector<TanMethod>&) = nullptr;
    return prompt;
}

// A picture larger than this is scaled down; a bank's photo TAN is small.
constexpr int kMaxPicture = 320;

} // namespace

QString ChallengeLabelText(const std::string& challengeText)
{
    return fromAnsi(ChallengeHtml(challengeText));
}

CUniTanDlg::CUniTanDlg(const std::string& accountName, const TanChallenge& challenge, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("tanDialog"));
    setWindowTitle(idText(94105));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeMarkupLabel(fromAnsi("<h1><blue><b>" + PlainInMarkup(accountName)), this));
    auto* intro = new QLabel(idText(94107), this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* text = new QLabel(this);
    text->setObjectName(QStringLiteral("challengeLabel"));
    // Rich text from the sanitised form only; links and pictures of the bank's text stay text.
    text->setTextFormat(Qt::RichText);
    text->setOpenExternalLinks(false);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setWordWrap(true);
    text->setText(ChallengeLabelText(challenge.text));
    text->setFrameShape(QFrame::StyledPanel);
    text->setMargin(8);
    layout->addWidget(text);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("challengeImageLabel"));
    picture->setAlignment(Qt::AlignCenter);
    QImage image;
    // The picture row is shown only when the challenge carries image bytes that QImage can decode;
    // otherwise it is hidden.
    if (!challenge.image.empty() && image.loadFromData(reinterpret_cast<const uchar*>(challenge.image.data()),
                                                       static_cast<int>(challenge.image.size()))) {
        // A picture larger than kMaxPicture on either side is scaled to fit 320 by 320, keeping
        // its aspect ratio; 640 by 480 becomes 320 by 240.
        if (image.width() > kMaxPicture || image.height() > kMaxPicture)
            image = image.scaled(kMaxPicture, kMaxPicture, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        else if (image.width() < 160)
            image = image.scaled(image.width() * (160 / image.width()), image.height() * (160 / image.width()));
        picture->setPixmap(QPixmap::fromImage(image));
    } else {
        picture->hide();
    }
    layout->addWidget(picture);

    auto* label = new QLabel(idText(94106), this);
    layout->addWidget(label);
    m_tan = new QLineEdit(this);
    m_tan->setObjectName(QStringLiteral("tanEdit"));
    // The TAN is masked while typed and limited to 64 characters; tan() trims surrounding spaces.
    m_tan->setEchoMode(QLineEdit::Password);
    m_tan->setMaxLength(64);
    label->setBuddy(m_tan);
    layout->addWidget(m_tan);
    addOkCancel(this, layout);
    setMinimumWidth(420);
    m_tan->setFocus();
}

std::string CUniTanDlg::tan() const
{
    return toAnsi(m_tan->text().trimmed());
}

CUniTanMethodDlg::CUniTanMethodDlg(const std::vector<TanMethod>& methods, QWidget* parent)
    : QDialog(parent), m_methods(methods)
{
    setObjectName(QStringLiteral("tanMethodDialog"));
    setWindowTitle(idText(94108));
    auto* layout = new QVBoxLayout(this);
    auto* text = makeMarkupLabel(idText(94109), this);
    layout->addWidget(text);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("methodList"));
    for (const TanMethod& m : methods)
        m_list->addItem(QStringLiteral("%1 (%2)").arg(fromAnsi(m.name)).arg(m.code));
    // The first method is preselected, so OK without a click chooses it.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    m_list->setMaximumHeight(140);
    // A double-click accepts the dialog with the clicked row current.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(m_list);
    addOkCancel(this, layout);
    setMinimumWidth(420);
}

int CUniTanMethodDlg::chosenCode() const
{
    const int row = m_list->currentRow();
    // With no current row the code is 0, the same answer as a cancelled dialog.
    return row >= 0 && row < static_cast<int>(m_methods.size()) ? m_methods[static_cast<size_t>(row)].code : 0;
}

std::string AskTan(const std::string& accountName, const TanChallenge& challenge, QWidget* parent)
{
    // An installed prompt gets only the challenge; the account name and the parent are not passed
    // on.
    if (tanPrompt())
        return tanPrompt()(challenge);
    CUniTanDlg dialog(accountName, challenge, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.tan() : std::string();
}

int AskTanMethod(const std::vector<TanMethod>& methods, QWidget* parent)
{
    if (methodPrompt())
        return methodPrompt()(methods);
    CUniTanMethodDlg dialog(methods, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.chosenCode() : 0;
}

void SetTanPrompt(std::string (*prompt)(const TanChallenge& challenge))
{
    tanPrompt() = prompt;
}

void SetTanMethodPrompt(int (*prompt)(const std::vector<TanMethod>& methods))
{
    methodPrompt() = prompt;
}
