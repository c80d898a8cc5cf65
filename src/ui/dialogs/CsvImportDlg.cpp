/*
 * Imports a file into a banking account along one of two paths. Statement files, recognised by
 * RecognizeStatementFile, carry their own structure: they are read whole, previewed, and imported
 * with ImportStatementFile while the mapping controls are disabled. Anything else is decoded as
 * CSV. ProposeCsvMapping suggests a mapping into m_settings, and showMapping() pushes it into the
 * controls with m_updating set. Each user edit runs readMappingControls() and then refresh(),
 * which rebuilds the column-role table and the parsed preview. Role combos go through setRole().
 * accept() stores the mapping on the account, optionally saves it as a profile, and leaves the
 * outcome in m_result.
 */
#include "ui/dialogs/CsvImportDlg.h"

#include "banking/BankingText.h"
#include "base/Amount.h"
#include "base/DateFormat.h"
#include "base/Folders.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "ui/UiText.h"
#include "ui/dialogs/FileDialog.h"
#include "ui/dialogs/LedgerDialogParts.h"
#include "ui/dialogs/StatementFilePreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Lines of the file shown above the preview: the column names and the first data lines.
constexpr int SampleRows = 12;
// The preview shows this many turnovers; the count below it covers the whole file.
constexpr int PreviewRows = 2000;

// Message style for every warning box in this dialog.
constexpr unsigned Warning = MessageStyle::Ok | MessageStyle::IconWarning;

QString plainId(int id)
{
    return plainText(idText(id));
}

QComboBox* makeCombo(QWidget* parent, const char* name, const QStringList& entries)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->addItems(entries);
    return combo;
}

} // namespace

// m_settings starts as the account's stored mapping, so the controls show it before any file is
// chosen.
CUniCsvImportDlg::CUniCsvImportDlg(CBankingKonto& account, QWidget* parent) : QDialog(parent), m_account(account)
{
    setObjectName(QStringLiteral("csvImportDialog"));
    setWindowTitle(plainId(91501));
    m_settings = account.m_csv;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeMarkupLabel(
        QStringLiteral("<h1>") + idText(91501) + QStringLiteral(": ") + fromAnsi(account.m_name), this));

    auto* fileRow = new QHBoxLayout;
    auto* fileButton = new QPushButton(plainId(91502), this);
    fileButton->setObjectName(QStringLiteral("fileButton"));
    connect(fileButton, &QPushButton::clicked, this, &CUniCsvImportDlg::chooseFile);
    fileRow->addWidget(fileButton);
    m_fileLabel = new QLabel(this);
    m_fileLabel->setObjectName(QStringLiteral("fileLabel"));
    fileRow->addWidget(m_fileLabel, 1);
    layout->addLayout(fileRow);

    auto* grid = new QGridLayout;
    // Entry order is tab, ";" and ",", matching the index mapping in showMapping() and the
    // separators array in readMappingControls().
    m_separator = makeCombo(this, "separatorCombo", {plainId(91522), plainId(91523), plainId(91524)});
    // The entry index is stored directly as m_settings.encoding.
    m_encoding = makeCombo(this, "encodingCombo", {plainId(29940), plainId(29941)});
    m_firstLine = new QSpinBox(this);
    m_firstLine->setObjectName(QStringLiteral("firstLineSpin"));
    // The spin box counts lines from 1; m_settings.firstDataLine counts from 0.
    m_firstLine->setRange(1, 1000000);
    m_dateFormat = makeCombo(this, "dateFormatCombo", {plainId(29932), plainId(29933), plainId(29934)});
    m_decimal = makeCombo(this, "decimalCombo", {plainId(91509), plainId(91510), plainId(91511), plainId(91512)});
    m_debitMark = new QLineEdit(this);
    m_debitMark->setObjectName(QStringLiteral("debitMarkEdit"));
    m_creditMark = new QLineEdit(this);
    m_creditMark->setObjectName(QStringLiteral("creditMarkEdit"));
    const std::pair<int, QWidget*> fields[] = {{91504, m_separator},  {91505, m_encoding}, {91506, m_firstLine},
                                               {91507, m_dateFormat}, {91508, m_decimal},  {91513, m_debitMark},
                                               {91514, m_creditMark}};
    int index = 0;
    for (const auto& [label, widget] : fields) {
        // Fills four rows per column pair. For example, index 4 (decimal mark) lands in row 0 with
        // its label in grid column 2 and its control in column 3.
        const int row = index % 4, column = index / 4 * 2;
        grid->addWidget(new QLabel(plainId(label), this), row, column);
        grid->addWidget(widget, row, column + 1);
        ++index;
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);
    // The m_updating guard stops showMapping(), which sets each combo in turn, from reading
    // half-updated controls back and refreshing several times.
    for (QComboBox* combo : {m_separator, m_encoding, m_dateFormat, m_decimal})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_updating) {
                readMappingControls();
                refresh();
            }
        });
    connect(m_firstLine, &QSpinBox::valueChanged, this, [this] {
        if (!m_updating) {
            readMappingControls();
            refresh();
        }
    });
    // textEdited does not fire for setText() in showMapping(), so these need no guard.
    for (QLineEdit* edit : {m_debitMark, m_creditMark})
        connect(edit, &QLineEdit::textEdited, this, [this] {
            readMappingControls();
            refresh();
        });

    layout->addWidget(new QLabel(plainId(91521), this));
    m_columns = new QTableWidget(this);
    m_columns->setObjectName(QStringLiteral("columnTable"));
    m_columns->verticalHeader()->setDefaultSectionSize(24);
    m_columns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_columns, 2);

    m_preview = new QTableWidget(this);
    m_preview->setObjectName(QStringLiteral("previewTable"));
    m_preview->setColumnCount(4);
    m_preview->setHorizontalHeaderLabels({plainId(29900), plainId(29901), plainId(29909), plainId(29908)});
    m_preview->horizontalHeader()->setStretchLastSection(true);
    m_preview->verticalHeader()->setDefaultSectionSize(22);
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(m_preview, 3);

    m_status = makeMarkupLabel(QString(), this);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    layout->addWidget(m_status);
    m_saveProfile = new QCheckBox(plainId(91517), this);
    m_saveProfile->setObjectName(QStringLiteral("saveProfileCheck"));
    m_saveProfile->setChecked(true);
    layout->addWidget(m_saveProfile);

    auto* buttons = new QDialogButtonBox(this);
    m_import = buttons->addButton(plainId(91503), QDialogButtonBox::AcceptRole);
    m_import->setObjectName(QStringLiteral("importButton"));
    QPushButton* cancel = buttons->addButton(uiText("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CUniCsvImportDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(980, 700);
    // Runs once every widget exists. With no file, refresh() leaves both tables empty and the
    // import button disabled.
    showMapping();
    refresh();
}

void CUniCsvImportDlg::chooseFile()
{
    // Starts in the folder of the current file, otherwise that of the last imported path,
    // otherwise the home folder.
    QString folder = QFileInfo(m_path.isEmpty() ? QString::fromStdString(m_account.m_csv.importPath) : m_path).path();
    if (m_path.isEmpty() && m_account.m_csv.importPath.empty())
        folder = QDir::homePath();
    const QString filter =
        plainId(29103) + QStringLiteral(" (*.txt *.csv *.TXT *.CSV *.xml *.XML *.zip *.ZIP *.sta *.STA *.mta *.MTA);;") + plainId(29081) + QStringLiteral(" (*)");
    const QString path = FileDialog::getOpenFileName(this, plainId(91502), folder, filter);
    if (!path.isEmpty())
        openFile(path);
}

// On a read failure nothing is replaced, so the earlier file stays loaded. On success an earlier
// statement is dropped before the kind is decided.
bool CUniCsvImportDlg::openFile(const QString& path)
{
    std::string bytes, error;
    if (!ReadFileBytes(path.toStdString(), bytes, error)) {
        ShowMessage(FillText(29120, {PlainInMarkup(toAnsi(path))}), Warning);
        return false;
    }
    m_path = path;
    m_bytes = std::move(bytes);
    m_statement = StatementFile();
    if (RecognizeStatementFile(m_bytes) != StatementFileKind::None)
        return openStatement(path);
    // Enables again the controls that a statement file disabled.
    for (QWidget* w : std::initializer_list<QWidget*>{m_separator, m_encoding, m_firstLine, m_dateFormat, m_decimal,
                                                      m_debitMark, m_creditMark, m_columns, m_saveProfile})
        w->setEnabled(true);
    m_file = CsvText::decode(m_bytes);
    m_fileLabel->setText(path);
    std::string profile;
    // The proposal replaces the whole mapping, including the one stored on the account. A matching
    // profile's name comes back in profile.
    const CsvRecognition recognition = ProposeCsvMapping(m_file, &profile);
    m_settings = recognition.settings;
    QString note;
    if (!profile.empty())
        note = fromAnsi(FillText(91520, {profile}));
    else if (recognition.messageId == 29104)
        ShowMessageId(29104, Warning);
    // Kept on the status label so that every refresh() appends it again.
    m_status->setProperty("profileNote", note);
    showMapping();
    refresh();
    return true;
}

void CUniCsvImportDlg::showMapping()
{
    m_updating = true;
    const std::string& sep = m_settings.separator;
    // Any separator other than ";" or "," shows as the first entry.
    m_separator->setCurrentIndex(sep == ";" ? 1 : sep == "," ? 2 : 0);
    m_encoding->setCurrentIndex(m_settings.encoding == 1 ? 1 : 0);
    m_firstLine->setValue(m_settings.firstDataLine + 1);
    // Clamped so an out-of-range stored value still selects a valid entry.
    m_dateFormat->setCurrentIndex(std::clamp(m_settings.dateFormat, 0, 2));
    m_decimal->setCurrentIndex(std::clamp(m_settings.decimalMark, 0, 3));
    m_debitMark->setText(fromAnsi(m_settings.debitMark));
    m_creditMark->setText(fromAnsi(m_settings.creditMark));
    m_updating = false;
}

void CUniCsvImportDlg::readMappingControls()
{
    static const char* const separators[] = {"\t", ";", ","};
    m_settings.separator = separators[std::clamp(m_separator->currentIndex(), 0, 2)];
    const int encoding = m_encoding->currentIndex();
    // Re-decodes the raw bytes only when the encoding really changed and a file is loaded; other
    // changes reuse m_file.
    if (encoding != m_settings.encoding && !m_bytes.empty())
        m_file = CsvText::decode(m_bytes, encoding);
    m_settings.encoding = encoding;
    m_settings.firstDataLine = m_firstLine->value() - 1;
    m_settings.dateFormat = m_dateFormat->currentIndex();
    m_settings.decimalMark = m_decimal->currentIndex();
    m_settings.debitMark = toAnsi(m_debitMark->text().trimmed());
    m_settings.creditMark = toAnsi(m_creditMark->text().trimmed());
}

// Each column holds at most one role. Any role pointing at the column is cleared first, then the
// chosen role, or none for -1, takes it. For example, if column 3 was Date and Amount is chosen,
// Date becomes -1, Amount becomes 3, and Amount's previous column loses it.
void CUniCsvImportDlg::setRole(int column, int role)
{
    for (int32_t& c : m_settings.columnOfRole)
        if (c == column)
            c = -1;
    if (role >= 0)
        m_settings.columnOfRole[role] = column;
    refresh();
}

std::vector<std::string> CUniCsvImportDlg::headerNames() const
{
    if (m_settings.separator.empty())
        return {};
    std::vector<std::string> names;
    for (const CsvText::Record& r : CsvText::splitRecords(m_file.text.substr(0, 200000), m_settings.separator[0])) {
        if (r.line - 1 >= m_settings.firstDataLine)
            break;
        names = r.fields;
    }
    // Padded or cut to the mapping's column count when one is set.
    if (m_settings.columns > 0)
        names.resize(static_cast<size_t>(m_settings.columns));
    return names;
}

void CUniCsvImportDlg::refresh()
{
    // The file's first lines, one combo per column for its role.
    std::vector<CsvText::Record> sample;
    if (!m_settings.separator.empty() && !m_file.text.empty()) {
        for (const CsvText::Record& r : CsvText::splitRecords(m_file.text.substr(0, 200000), m_settings.separator[0])) {
            if (r.line - 1 < m_settings.firstDataLine - 1)
                continue;
            sample.push_back(r);
            if (sample.size() >= SampleRows)
                break;
        }
    }
    // Width is the larger of the mapping's column count and the widest sample line, capped at 60.
    int columns = std::max(0, static_cast<int>(m_settings.columns));
    for (const CsvText::Record& r : sample)
        columns = std::max(columns, static_cast<int>(r.fields.size()));
    columns = std::min(columns, 60);
    m_columns->clear();
    m_columns->setColumnCount(columns);
    // Row 0 holds the role combos; the sample lines follow from row 1.
    m_columns->setRowCount(static_cast<int>(sample.size()) + 1);
    QStringList headers;
    for (int c = 0; c < columns; ++c)
        headers << plainId(91515) + QLatin1Char(' ') + QString::number(c + 1);
    m_columns->setHorizontalHeaderLabels(headers);
    // Entry 0 means no role, so a combo's index is role + 1.
    QStringList roles{plainId(91518)};
    for (int role = 0; role < CsvImportSettings::RoleCount; ++role)
        roles << plainText(fromAnsi(CsvRole::name(role)));
    for (int c = 0; c < columns; ++c) {
        auto* combo = new QComboBox(m_columns);
        combo->setObjectName(QStringLiteral("roleCombo%1").arg(c));
        combo->addItems(roles);
        int role = -1;
        for (int r = 0; r < CsvImportSettings::RoleCount; ++r)
            if (m_settings.columnOfRole[r] == c)
                role = r;
        combo->setCurrentIndex(role + 1);
        // activated fires only on a user choice, so setting the index above does not call
        // setRole().
        connect(combo, &QComboBox::activated, this, [this, c](int entry) { setRole(c, entry - 1); });
        m_columns->setCellWidget(0, c, combo);
        for (size_t row = 0; row < sample.size(); ++row) {
            const auto& fields = sample[row].fields;
            auto* item = new QTableWidgetItem(c < static_cast<int>(fields.size()) ? fromAnsi(fields[c]) : QString());
            if (sample[row].line - 1 < m_settings.firstDataLine)
                item->setForeground(Qt::darkGray);
            m_columns->setItem(static_cast<int>(row) + 1, c, item);
        }
    }
    m_columns->verticalHeader()->setVisible(false);
    m_columns->resizeColumnsToContents();
    // Widths fitted to the content, then kept between 110 and 260 pixels.
    for (int c = 0; c < columns; ++c)
        m_columns->setColumnWidth(c, std::clamp(m_columns->columnWidth(c), 110, 260));

    // The turnovers as the import would read them.
    const CsvParseResult parsed = m_file.text.empty() ? CsvParseResult() : ParseCsv(m_file, m_settings, "EUR");
    m_previewCount = static_cast<int>(parsed.rows.size());
    // The table holds at most PreviewRows turnovers; m_previewCount and the status count cover all
    // parsed rows.
    const int shown = std::min(m_previewCount, PreviewRows);
    m_preview->setRowCount(shown);
    const AmountFormat format = GetAmountFormat();
    for (int i = 0; i < shown; ++i) {
        const CBankingItem& item = parsed.rows[static_cast<size_t>(i)].item;
        auto* amount = new QTableWidgetItem(fromAnsi(FormatAmount(item.m_amount, format.decimalSeparator)) +
                                            QLatin1Char(' ') + fromAnsi(item.m_currency));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (item.m_amount < 0)
            amount->setForeground(Qt::red);
        m_preview->setItem(i, 0, new QTableWidgetItem(fromAnsi(FormatDate(item.m_date))));
        m_preview->setItem(i, 1, amount);
        m_preview->setItem(i, 2, new QTableWidgetItem(fromAnsi(item.m_counterName)));
        QString purpose = fromAnsi(item.m_purpose);
        // Line breaks in the purpose become " / " so each turnover stays on one table line.
        purpose.replace(QStringLiteral("\r\n"), QStringLiteral(" / "));
        m_preview->setItem(i, 3, new QTableWidgetItem(purpose));
    }
    // The first three columns fit their content, the counterpart is capped at 240 pixels, and the
    // purpose column stretches.
    for (int c = 0; c < 3; ++c)
        m_preview->resizeColumnToContents(c);
    m_preview->setColumnWidth(2, std::min(m_preview->columnWidth(2), 240));

    const int missing = MissingMappingMessage(m_settings);
    QString status = fromAnsi(FillText(91516, {std::to_string(m_previewCount), std::to_string(parsed.skippedLines)}));
    // The line on whether the mapping is complete appears only once a CSV file is loaded.
    if (!m_file.text.empty())
        status += QStringLiteral("<br>") + idText(missing == 0 ? 29111 : 29112);
    const QString note = m_status->property("profileNote").toString();
    if (!note.isEmpty())
        status += QStringLiteral("<br>") + note;
    if (!parsed.tooLargeLines.empty())
        status += QStringLiteral("<br>") + fromAnsi(TooLargeLinesText(parsed.tooLargeLines));
    m_status->setText(markupToHtml(status));
    // Enabled only with decoded CSV text. openStatement() enables it separately, since it clears
    // m_file.
    m_import->setEnabled(!m_file.text.empty());
}

void CUniCsvImportDlg::accept()
{
    if (m_path.isEmpty()) {
        ShowMessageId(29114, Warning);
        return;
    }
    // Statement files skip the mapping checks. Their result is copied into a fresh m_result so the
    // caller reads the same fields as for CSV.
    if (isStatementFile()) {
        const StatementImportResult imported = ImportStatementFile(m_account, m_bytes, "EUR");
        if (!imported.ok) {
            ShowMessage(FillText(99013, {PlainInMarkup(imported.error)}), Warning);
            return;
        }
        ShowStatementImportResult(imported);
        m_result = FileImportResult();
        m_result.ok = true;
        m_result.added = imported.stored.addedItems;
        QDialog::accept();
        return;
    }
    // Reads the controls once more so the checks and the import use exactly what is shown.
    readMappingControls();
    if (const int missing = MissingMappingMessage(m_settings)) {
        // Id 29110 is shown as it is; any other non-zero result shows 29115.
        ShowMessageId(missing == 29110 ? 29110 : 29115, Warning);
        return;
    }
    // The mapping and path are stored on the account before the import runs, so they stay even
    // when the import fails. The profile is keyed by the header line names.
    m_settings.importPath = m_path.toStdString();
    m_account.m_csv = m_settings;
    if (m_saveProfile->isChecked())
        SaveCsvProfile(m_account.m_name, m_settings, HeaderKey(headerNames()));
    m_result = ImportCsvFile(m_account, m_path.toStdString(), m_settings);
    // A failed import keeps the dialog open with the file still loaded.
    if (!m_result.ok)
        return;
    QDialog::accept();
}

// On failure, resets to the no-file state and refreshes, which empties the preview and disables
// import. On success, disables the mapping controls, empties the column table, and counts booked
// plus pending entries for the preview.
bool CUniCsvImportDlg::openStatement(const QString& path)
{
    std::string error;
    StatementFile statement;
    if (!ReadStatementFile(m_bytes, statement, error)) {
        ShowMessage(FillText(99013, {PlainInMarkup(error)}), Warning);
        m_path.clear();
        m_bytes.clear();
        m_file = CsvText::Decoded();
        m_fileLabel->clear();
        refresh();
        return false;
    }
    m_statement = std::move(statement);
    m_file = CsvText::Decoded();
    m_fileLabel->setText(path);
    // A statement carries its own structure: the mapping does not apply.
    for (QWidget* w : std::initializer_list<QWidget*>{m_separator, m_encoding, m_firstLine, m_dateFormat, m_decimal,
                                                      m_debitMark, m_creditMark, m_columns, m_saveProfile})
        w->setEnabled(false);
    m_columns->setRowCount(0);
    m_columns->setColumnCount(0);
    FillStatementPreview(m_preview, m_statement);
    m_previewCount = static_cast<int>(m_statement.booked.size() + m_statement.pending.size());
    m_status->setText(StatementPreviewStatus(m_statement));
    m_import->setEnabled(true);
    return true;
}
