/*
 * A modal hint that shows the given markup above a "don't show again" checkbox, with OK and
 * Cancel; after exec the caller reads dontShowAgain.
 */
#include "ui/dialogs/StornoHinweisDlg.h"

#include "ui/UiText.h"
#include "ui/dialogs/LedgerDialogParts.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

CStornoHinweisDlg::CStornoHinweisDlg(const QString& markup, QWidget* parent)
    : QDialog(parent), m_dontShow(new QCheckBox(uiText("Diese Hinweis nicht mehr anzeigen"), this))
{
    setObjectName(QStringLiteral("reversalHintDialog"));
    setWindowTitle(uiText("Hinweis"));
    auto* layout = new QVBoxLayout(this);
    QLabel* text = makeMarkupLabel(markup, this);
    text->setObjectName(QStringLiteral("hintLabel"));
    text->setMinimumWidth(380);
    layout->addWidget(text);
    m_dontShow->setObjectName(QStringLiteral("dontShowCheckBox"));
    layout->addSpacing(6);
    layout->addWidget(m_dontShow);
    addOkCancel(this, layout);
}

// Reads the checkbox as it stands, whether the dialog was accepted or cancelled.
bool CStornoHinweisDlg::dontShowAgain() const
{
    return m_dontShow->isChecked();
}
