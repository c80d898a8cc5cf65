/*
 * Builds a grid with one row per booking column, each with a visibility check box and a colour
 * combo, preset from the BookingColumns it is given. Nothing changes until accept copies every row
 * back into that same object and saves it, so Cancel leaves the columns as they were.
 */
#include "ui/dialogs/OptionSpaltenDlg.h"

#include "ui/UiText.h"
#include "ui/controls/BitmapCombo.h"
#include "ui/dialogs/LedgerDialogParts.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kColourCount = 7;

// Datum, Betrag and Notiz are shown checked and disabled, and accept forces them visible whatever
// their box says.
bool alwaysVisible(int column)
{
    const auto c = static_cast<BookingColumn>(column);
    return c == BookingColumn::Datum || c == BookingColumn::Betrag || c == BookingColumn::Notiz;
}

QIcon colourSwatch(int index)
{
    // Drawn at the screen's pixel ratio, so that the swatch stays sharp on dense screens.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The pixmap has 16 by 16 logical pixels, so at ratio 2 it has 32 by 32 device pixels.
    QPixmap pixmap(QSize(16, 16) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    const uint32_t rgb = BookingColumns::colorRgb(index);
    // colorRgb packs red in bits 16 to 23, green in bits 8 to 15 and blue in bits 0 to 7.
    pixmap.fill(QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    QPainter painter(&pixmap);
    painter.setPen(QColor(150, 150, 150));
    // A grey outline on the outermost logical pixels sets light swatches apart from the
    // background.
    painter.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

} // namespace

COptionSpaltenDlg::COptionSpaltenDlg(BookingColumns& columns, QWidget* parent) : QDialog(parent), m_columns(columns)
{
    setObjectName(QStringLiteral("columnsDialog"));
    setWindowTitle(uiText("Spalten einstellen"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(uiText("Spalte")), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(uiText("Farbe")), this), 0, 1);
    for (int i = 0; i < BookingColumnCount; ++i) {
        const auto c = static_cast<size_t>(i);
        auto* box = new QCheckBox(plainText(BookingColumns::title(static_cast<BookingColumn>(i))), this);
        box->setObjectName(QStringLiteral("visibleCheckBox%1").arg(i));
        box->setChecked(columns.visible[c] || alwaysVisible(i));
        box->setEnabled(!alwaysVisible(i));
        auto* colour = new CBitmapCombo(this);
        colour->setObjectName(QStringLiteral("colourCombo%1").arg(i));
        // Each combo offers the same seven colours, with the colour index as item data, which
        // accept reads back.
        for (int k = 0; k < kColourCount; ++k) {
            colour->addEntry(plainText(BookingColumns::colorName(k)), colourSwatch(k), k);
        }
        // A stored colour that matches no offered index falls back to the first entry, so accept
        // then saves colour 0.
        if (!colour->selectData(columns.color[c])) {
            colour->setCurrentIndex(0);
        }
        m_visible[c] = box;
        m_colour[c] = colour;
        grid->addWidget(box, i + 1, 0);
        grid->addWidget(colour, i + 1, 1);
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    addOkCancel(this, layout);
    setMinimumWidth(360);
}

void COptionSpaltenDlg::accept()
{
    for (int i = 0; i < BookingColumnCount; ++i) {
        const auto c = static_cast<size_t>(i);
        m_columns.visible[c] = m_visible[c]->isChecked() || alwaysVisible(i);
        m_columns.color[c] = m_colour[c]->currentData().toInt();
    }
    // Writes the settings once for all columns, after the whole loop has run.
    m_columns.saveFieldsAndColors();
    QDialog::accept();
}
