/*
 * Builds the parts the bookkeeping dialogs share: an OK/Cancel button box wired to the dialog's
 * accept and reject, lookups of those two buttons by object name, and word-wrapping rich-text
 * labels that go through markupToHtml.
 */
#include "ui/dialogs/LedgerDialogParts.h"

#include "ui/UiText.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

QDialogButtonBox* addOkCancel(QDialog* dialog, QBoxLayout* layout, const QString& okText, const QString& cancelText)
{
    auto* box = new QDialogButtonBox(dialog);
    QPushButton* ok = box->addButton(okText.isEmpty() ? uiText("OK") : okText, QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    QPushButton* cancel =
        box->addButton(cancelText.isEmpty() ? uiText("Abbrechen") : cancelText, QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // With Cancel never auto-default, Enter goes to OK unless the caller changes the defaults
    // afterwards, as the reset dialog does.
    cancel->setAutoDefault(false);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(box);
    return box;
}

QPushButton* okButtonOf(QDialogButtonBox* box)
{
    // Finds the button by the objectName addOkCancel gave it, so it gives null for a box that was
    // not built there.
    return box->findChild<QPushButton*>(QStringLiteral("okButton"));
}

QPushButton* cancelButtonOf(QDialogButtonBox* box)
{
    return box->findChild<QPushButton*>(QStringLiteral("cancelButton"));
}

QLabel* makeMarkupLabel(const QString& markup, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setText(markupToHtml(markup));
    return label;
}
