/*
 * Builds the settings dialog from the stored settings, keeps a chosen password pending in memory
 * and writes everything only in accept(). The constructor reads CStammdaten once for the margins,
 * the smallest font and the standing-order flag. choosePassword() takes either a queued test
 * answer or the result of the password dialog. showPasswordState() redraws the field from that
 * pending choice, or, when there is none, from whether a password existed when the dialog opened.
 * accept() reads the four spin boxes in stored order, saves them with the other settings and only
 * then stores a pending password.
 */
#include "ui/dialogs/EinstellungenDlg.h"

#include "store/Password.h"
#include "store/Stammdaten.h"
#include "ui/UiText.h"
#include "ui/dialogs/KennwortDlg.h"
#include "ui/dialogs/LedgerDialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Outer optional: whether a test answer is queued; inner: the typed password, or nullopt for a
// cancelled dialog. The next choosePassword() call uses it up.
std::optional<std::optional<std::string>> s_nextPasswordAnswer;

QGroupBox* section(const char* german, QWidget* parent)
{
    auto* box = new QGroupBox(uiText(german), parent);
    // Only the heading is bold; a bold font would pass on to every field inside.
    box->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; }"));
    return box;
}

} // namespace

// Queues one answer; a second call before choosePassword() replaces the first.
void CEinstellungenDlg::setNextPasswordAnswer(std::optional<std::string> password)
{
    s_nextPasswordAnswer = std::move(password);
}

CEinstellungenDlg::CEinstellungenDlg(QWidget* parent)
    : QDialog(parent), m_minFont(new QComboBox(this)), m_passwordState(new QLineEdit(this)),
      m_dauerVorab(new QCheckBox(uiText("Daueraufträge vorab anzeigen"), this))
{
    setObjectName(QStringLiteral("settingsDialog"));
    setWindowTitle(uiText("Einstellungen"));
    CStammdaten settings;
    auto* layout = new QVBoxLayout(this);

    // Print: margins in the order left, right, top, bottom on screen; stored left, top,
    // right, bottom.
    QGroupBox* print = section("Drucken", this);
    auto* printForm = new QFormLayout(print);
    const std::array<int, 4> stored = settings.GetDruckenRand();
    // Each row ties a screen position to its slot in the stored array: "Rechts" reads and writes
    // stored[2] and "Oben" stored[1]. m_margins is therefore indexed in stored order, not screen
    // order.
    const struct
    {
        const char* label;
        const char* name;
        int controlId;
        size_t storedIndex;
    } margins[4] = {{"Links:", "leftMarginSpinBox", 1222, 0},
                    {"Rechts:", "rightMarginSpinBox", 1223, 2},
                    {"Oben:", "topMarginSpinBox", 1224, 1},
                    {"Unten:", "bottomMarginSpinBox", 1225, 3}};
    for (size_t i = 0; i < 4; ++i) {
        auto* spin = new QSpinBox(print);
        spin->setObjectName(QString::fromLatin1(margins[i].name));
        spin->setProperty("controlId", margins[i].controlId);
        // A stored value outside 0..100 is clamped by QSpinBox when it is set.
        spin->setRange(0, 100);
        spin->setSuffix(QStringLiteral(" ") + idText(319));
        spin->setValue(stored[margins[i].storedIndex]);
        m_margins[margins[i].storedIndex] = spin;
        printForm->addRow(uiText(margins[i].label), spin);
    }
    m_minFont->setObjectName(QStringLiteral("minFontComboBox"));
    // Sizes 7 to 12, each item carrying its number as data so accept() can read it back with
    // currentData().
    for (int size = 7; size <= 12; ++size)
        m_minFont->addItem(QString::number(size), size);
    const int minFont = m_minFont->findData(settings.GetMinFontsize());
    // A stored size that is not in the list falls back to index 1, which is size 8.
    m_minFont->setCurrentIndex(minFont >= 0 ? minFont : 1);
    printForm->addRow(uiText("Schriftgrösse:"), m_minFont);
    layout->addWidget(print);

    QGroupBox* protection = section("Kennwortschutz", this);
    auto* row = new QHBoxLayout(protection);
    m_passwordState->setObjectName(QStringLiteral("passwordStateEdit"));
    m_passwordState->setProperty("controlId", 1226);
    m_passwordState->setEnabled(false);
    m_passwordState->setEchoMode(QLineEdit::Password);
    auto* link = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(uiText("Kennwort festlegen").toHtmlEscaped()),
                            protection);
    link->setObjectName(QStringLiteral("setPasswordLink"));
    link->setProperty("controlId", 1057);
    connect(link, &QLabel::linkActivated, this, &CEinstellungenDlg::choosePassword);
    row->addWidget(m_passwordState, 1);
    row->addWidget(link);
    layout->addWidget(protection);

    QGroupBox* orders = section("Daueraufträge", this);
    auto* ordersLayout = new QVBoxLayout(orders);
    m_dauerVorab->setObjectName(QStringLiteral("advanceCheckBox"));
    m_dauerVorab->setChecked(settings.GetDauerVorab());
    ordersLayout->addWidget(m_dauerVorab);
    layout->addWidget(orders);

    addOkCancel(this, layout);
    // Used by showPasswordState() until a new password is chosen.
    m_passwordSet = Password::IsPasswordSet();
    showPasswordState();
}

void CEinstellungenDlg::showPasswordState()
{
    // A chosen empty password counts as none, so the field clears at once, before OK.
    const bool set = m_newPassword ? !m_newPassword->empty() : m_passwordSet;
    // The field shows only that a password exists, never its length.
    m_passwordState->setText(set ? QStringLiteral("********") : QString());
    const QString none = uiText("Kein Kennwort festgelegt");
    m_passwordState->setPlaceholderText(set ? QString() : none);
    // Wide enough for the note in every language, with the frame's margins.
    m_passwordState->setMinimumWidth(m_passwordState->fontMetrics().horizontalAdvance(none) + 24);
}

void CEinstellungenDlg::choosePassword()
{
    // A queued test answer is used once and cleared. A queued nullopt acts as Cancel and leaves
    // any earlier pending choice untouched.
    if (s_nextPasswordAnswer) {
        std::optional<std::string> answer = std::move(*s_nextPasswordAnswer);
        s_nextPasswordAnswer.reset();
        if (answer)
            m_newPassword = std::move(answer);
    } else {
        CKennwortFestlegenDlg dialog(this);
        // Cancel keeps whatever choice was pending before.
        if (dialog.exec() == QDialog::Accepted)
            m_newPassword = dialog.password();
    }
    showPasswordState();
}

void CEinstellungenDlg::accept()
{
    CStammdaten settings;
    std::array<int, 4> margins{};
    // m_margins is in stored order, so margins[i] lines up with the order GetDruckenRand returned.
    for (size_t i = 0; i < 4; ++i)
        margins[i] = m_margins[i]->value();
    settings.SetDruckenRand(margins);
    settings.SetDauerVorab(m_dauerVorab->isChecked());
    settings.SetMinFontsize(m_minFont->currentData().toInt());
    // The settings are written before the password, so they are saved whatever SetPassword
    // reports.
    if (m_newPassword)
        (void)Password::SetPassword(*m_newPassword); // a failure was told; the old one stays
    QDialog::accept();
}
