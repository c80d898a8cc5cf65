/*
 * Three dialogs around the program password and the reset. The password prompt checks the typed
 * text with Password::CheckPassword against the given settings file and stays open on a wrong one.
 * The set-password dialog compares its two masked entries after case folding. The reset dialog
 * keeps OK disabled until two check boxes are ticked, and the second box shows only after the
 * first. All three get their buttons from addOkCancel, and their overrides return without closing
 * whenever a check fails.
 */
#include "ui/dialogs/KennwortDlg.h"

#include "base/CaseFold.h"
#include "base/Cp1252.h"
#include "base/StringTable.h"
#include "base/MessageSink.h"
#include "store/Password.h"
#include "ui/Theme.h"
#include "ui/UiText.h"
#include "ui/dialogs/LedgerDialogParts.h"
#include "store/UndoHistory.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A masked one-line entry at least 300 pixels wide. Its "controlId" property carries the numeric
// control id, next to the object name.
QLineEdit* maskedEntry(int controlId, const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setProperty("controlId", controlId);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMinimumWidth(300);
    return edit;
}

} // namespace

CKennwortDlg::CKennwortDlg(QWidget* parent, std::string settingsFile)
    : QDialog(parent), m_entry(maskedEntry(1226, "passwordEdit", this)), m_settingsFile(std::move(settingsFile))
{
    setObjectName(QStringLiteral("passwordDialog"));
    setWindowTitle(uiText("Kennwort"));
    auto* layout = new QVBoxLayout(this);
    QLabel* intro = makeMarkupLabel(uiText("Um das Zaldero zu starten, müssen Sie sich zunächst anmelden."), this);
    intro->setObjectName(QStringLiteral("introLabel"));
    layout->addWidget(intro);
    layout->addSpacing(6);
    layout->addWidget(makeMarkupLabel(markupToHtml(uiText("<b>Bitte geben Sie Ihr Kennwort an:")), this));
    layout->addWidget(m_entry);
    layout->addSpacing(6);
    // Plain words on what the password does: it guards the program's door, not the files.
    QLabel* scope = makeMarkupLabel(markupToHtml(idText(99419)), this);
    scope->setObjectName(QStringLiteral("scopeLabel"));
    scope->setWordWrap(true);
    layout->addWidget(scope);
    layout->addSpacing(6);
    // OK starts disabled. The lambda re-enables it on every text change that leaves the entry
    // non-empty.
    m_ok = okButtonOf(addOkCancel(this, layout));
    m_ok->setEnabled(false);
    connect(m_entry, &QLineEdit::textChanged, this, [this](const QString& text) { m_ok->setEnabled(!text.isEmpty()); });
    m_entry->setFocus();
}

void CKennwortDlg::accept()
{
    // An empty entry is ignored: the dialog neither checks nor closes.
    if (m_entry->text().isEmpty())
        return;
    // The text goes in as toStdString (UTF-8) together with m_settingsFile.
    if (!Password::CheckPassword(m_entry->text().toStdString(), m_settingsFile)) {
        ShowMessageId(321, MessageStyle::IconInformation);
        // Selecting the wrong text lets the next keystrokes replace it.
        m_entry->selectAll();
        m_entry->setFocus();
        return;
    }
    QDialog::accept();
}

CKennwortFestlegenDlg::CKennwortFestlegenDlg(QWidget* parent)
    : QDialog(parent), m_first(maskedEntry(1226, "passwordEdit", this)), m_second(maskedEntry(1227, "repeatEdit", this))
{
    setObjectName(QStringLiteral("setPasswordDialog"));
    setWindowTitle(uiText("Kennwort festlegen"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(uiText("Bitte geben Sie das gewünschte Kennwort an:"), this));
    layout->addWidget(m_first);
    layout->addSpacing(4);
    layout->addWidget(new QLabel(uiText("Geben Sie das Kennwort erneut an:"), this));
    layout->addWidget(m_second);
    layout->addSpacing(6);
    QLabel* scope = makeMarkupLabel(markupToHtml(idText(99419)), this);
    scope->setObjectName(QStringLiteral("scopeLabel"));
    scope->setWordWrap(true);
    layout->addWidget(scope);
    layout->addSpacing(6);
    addOkCancel(this, layout);
    m_first->setFocus();
}

std::string CKennwortFestlegenDlg::password() const
{
    // Only the first entry is returned. Because the two entries need to match only after folding,
    // the case typed in the first entry is what counts.
    return m_first->text().toStdString();
}

void CKennwortFestlegenDlg::accept()
{
    // Both sides are folded, so "Abc" and "aBC" match. Two empty entries also match, so the dialog
    // can be accepted with an empty password.
    if (foldCaseUtf8(m_first->text().toStdString()) != foldCaseUtf8(m_second->text().toStdString())) {
        ShowMessageId(320, MessageStyle::IconInformation);
        m_first->setFocus();
        return;
    }
    QDialog::accept();
}

CZuruecksetzenDlg::CZuruecksetzenDlg(QWidget* parent)
    : QDialog(parent), m_first(new QCheckBox(this)), m_second(new QCheckBox(this)), m_consequences(new QWidget(this))
{
    setObjectName(QStringLiteral("resetDialog"));
    setWindowTitle(uiText("Zurücksetzen"));
    auto* layout = new QVBoxLayout(this);
    QLabel* warning = makeMarkupLabel(uiText("Wenn Sie fortfahren wird das Zaldero wieder in den Installationszustand "
                                             "versetzt. Alle Buchungen und ggf. weitere Eingaben werden gelöscht."),
                                      this);
    warning->setMinimumWidth(420);
    layout->addWidget(warning);
    // The undo history's note is shown only when it is non-empty.
    const std::string note = GetUndoHistory().irreversibleNote();
    if (!note.empty()) {
        QLabel* undoNote = makeMarkupLabel(fromAnsi(note), this);
        undoNote->setObjectName(QStringLiteral("undoNoteLabel"));
        layout->addWidget(undoNote);
    }
    layout->addSpacing(6);

    // The check boxes carry markup ("<b>"): a plain label beside an empty box shows it.
    auto boldBox = [this, layout](QCheckBox* box, int id, const char* name, const char* german, QBoxLayout* into) {
        box->setObjectName(QString::fromLatin1(name));
        box->setProperty("controlId", id);
        const QString text = plainText(uiText(german));
        box->setText(text);
        QFont font = box->font();
        font.setBold(true);
        box->setFont(font);
        (into ? into : layout)->addWidget(box);
    };
    boldBox(m_first, 1201, "resetCheckBox", "<b>Zaldero zurücksetzen", nullptr);

    auto* inner = new QVBoxLayout(m_consequences);
    inner->setContentsMargins(22, 0, 0, 0);
    // The three consequence lines sit in m_consequences, indented 22 pixels. Their fixed red goes
    // through Theme::textOnScreen before it is used.
    for (const char* line :
         {"Alle vorhandenen Buchungen werden gelöscht!", "Bankumsätze, Konten und Regeln werden gelöscht.",
          "Rubriken, Personen und Konten werden zurückgesetzt."}) {
        auto* label = new QLabel(uiText(line), m_consequences);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, Theme::textOnScreen(QColor(185, 40, 30)));
        label->setPalette(pal);
        inner->addWidget(label);
    }
    inner->addSpacing(4);
    boldBox(m_second, 1202, "confirmCheckBox", "<b>Ja, alles löschen", inner);
    layout->addWidget(m_consequences);
    layout->addSpacing(6);

    QDialogButtonBox* box = addOkCancel(this, layout, QString(), plainText(uiText("<b>Abbrechen")));
    m_ok = okButtonOf(box);
    // Default status is moved from OK to Cancel, and Cancel takes the focus, so pressing Enter
    // cancels the reset.
    m_ok->setDefault(false);
    m_ok->setAutoDefault(false);
    QPushButton* cancel = cancelButtonOf(box);
    cancel->setDefault(true);
    cancel->setAutoDefault(true);
    cancel->setFocus();

    connect(m_first, &QCheckBox::toggled, this, &CZuruecksetzenDlg::updateState);
    connect(m_second, &QCheckBox::toggled, this, &CZuruecksetzenDlg::updateState);
    // Called once here to set the starting state: consequences hidden and OK disabled.
    updateState();
}

void CZuruecksetzenDlg::updateState()
{
    m_consequences->setVisible(m_first->isChecked());
    // Unticking the first box also unticks the second, so ticking the first box again never
    // enables OK straight away. The setChecked call fires toggled and runs this method once more.
    if (!m_first->isChecked())
        m_second->setChecked(false);
    m_ok->setEnabled(m_first->isChecked() && m_second->isChecked());
    // adjustSize lets the dialog grow and shrink as the consequences appear and disappear.
    adjustSize();
}
