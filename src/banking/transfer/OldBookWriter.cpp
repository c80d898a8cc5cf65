/*
 * Builds a made-up generation 2/3 old folder: it makes the "daten" folder, writes the four text
 * files, then adds a bank account, 40 turnovers, three rules and the requested number of bookings
 * to a record store there. Turnovers and rules refer to the bank account's id. The first failed
 * step answers false and leaves whatever was already written.
 */
#include "banking/transfer/OldBookWriter.h"

#include "banking/transfer/DataTransfer.h"
#include "banking/transfer/OldRecords.h"
#include "base/UniStdioFile.h"
#include "store/VarBase.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// Lines are written in order, and success is what Close answers.
bool writeLines(const std::string& path, const std::vector<std::string>& lines)
{
    CUniStdioFile file;
    if (!file.Open(path, CUniStdioFile::Mode::Write))
        return false;
    for (const std::string& line : lines)
        file.writeLine(line);
    return file.Close();
}

} // namespace

namespace OldBookWriter {

bool write(const std::string& folder, int bookings)
{
    const std::string data = DataTransfer::withSlash(folder) + "daten/";
    std::error_code error;
    std::filesystem::create_directories(data, error);
    if (error)
        return false;
    // The old record file goes first, so the store opened below does not start from an earlier
    // run's records.
    std::filesystem::remove(data + "kelvor.vdt", error);
    // Fields follow the layouts OldTextLists reads: symbol;name;kind;parent;budget;note for
    // categories and symbol;name;opening balance in cents for accounts. Parent is a line position,
    // so the line with symbol 8 names parent 2, the third line. The && chain stops at the first
    // file that fails.
    const bool lists =
        writeLines(data + "gruppen.txt",
                   {"0;Gehalt;0;-1;0;Gehalt", "1;Kindergeld;0;-1;0;", "4;Lebensmittel;1;-1;40000;Einkauf",
                    "5;Auto und Tanken;1;-1;15000;Tanken", "7;Wohnen (Miete und Nebenk.);1;-1;0;Miete",
                    "6;Kleidung;1;-1;10000;", "3;Sparen;2;-1;0;", "8;Obst und Gem\xFCse;3;2;0;",
                    "9;Strom;3;4;0;Abschlag"}) &&
        writeLines(data + "personen.txt", {"0;Ich", "13;Partnerin", "18;Kind"}) &&
        writeLines(data + "konten.txt", {"8;Girokonto;125000", "1;Bargeld;5000", "10;Sparbuch;300000"}) &&
        writeLines(data + "data.ini", {"[GLOBAL]", "Komma=,", "Waehrung=EUR", "BudgetAlle=0", "DauerVorab=1"});
    if (!lists)
        return false;

    CVarBase store(data + "kelvor.vdt");
    CKonto2 bank(&store);
    bank.m_bankCode = "12030000";
    bank.m_accountNumber = "1234567890";
    bank.m_userId = "musterfrau";
    bank.m_url = "https://fints.bank.invalid/";
    bank.m_hbciVersion = 300;
    bank.m_balance = 125000;
    bank.m_fetchFrom = bank.m_requestFrom = Date(1, 1, 2020);
    bank.m_name = "Girokonto Hausbank";
    if (!bank.Add())
        return false;
    // m_id is taken only after Add succeeded; every turnover and rule below refers to it.
    const int32_t bankId = static_cast<int32_t>(bank.m_id);
    for (int i = 0; i < 40; ++i) {
        CUmsatz2 turnover(&store);
        turnover.m_bankAccount = bankId;
        // Even i are credits of 250000 in category 0. Odd i are debits that grow by 37 (i=1 gives
        // -1037) in category 8. The first 30 carry the booked flag and the last ten do not.
        turnover.m_date = Date(1 + i % 28, 1 + i % 12, 2020);
        turnover.m_postingText = i % 2 ? "LASTSCHRIFT" : "GUTSCHRIFT";
        turnover.m_amount = i % 2 ? -(1000 + i * 37) : 250000;
        turnover.m_counterName = i % 2 ? "Stadtwerke" : "Arbeitgeber GmbH";
        turnover.m_purpose = i % 2 ? "Abschlag Strom" : "Gehalt";
        turnover.m_flags[1] = i < 30 ? 1 : 0;
        turnover.m_category = i % 2 ? 8 : 0;
        if (!turnover.Add())
            return false;
    }
    const struct
    {
        const char* name;
        int flags;
        const char* text;
        int category;
    } rules[] = {{"Gehalt", 1 << 3, "Gehalt", 0},
                 {"Strom", (1 << 3) | (1 << 7), "Abschlag", 8},
                 {"Sparen", (1 << 5) | (1 << 0), "", 6}};
    for (const auto& r : rules) {
        CRegel2 rule(&store);
        rule.m_name = r.name;
        rule.m_bankAccount = bankId;
        // Unpacks the mask into the eight flag slots, so (1 << 3) | (1 << 7) sets slots 3 and 7.
        for (int bit = 0; bit < 8; ++bit)
            rule.m_flags[bit] = (r.flags >> bit) & 1;
        rule.m_purpose = r.text;
        rule.m_counter = "Stadtwerke";
        rule.m_amount = 5000;
        rule.m_category = r.category;
        rule.m_transferAccount = 2;
        if (!rule.Add())
            return false;
    }
    for (int i = 0; i < bookings; ++i) {
        CBuchung2 booking(&store);
        // 336 is 28 days times 12 months, so booking 336 starts the next year, and the years
        // repeat after ten. Kind is 0 for every tenth booking, else 2 when i is divisible by 17,
        // else 1. So i=17 is a transfer and i=170 is income.
        booking.m_date = Date(1 + i % 28, 1 + (i / 28) % 12, 2015 + (i / 336) % 10);
        booking.m_kind = i % 10 == 0 ? 0 : (i % 17 == 0 ? 2 : 1);
        booking.m_account = i % 3 == 0 ? 1 : 0;
        booking.m_targetAccount = booking.m_kind == 2 ? 2 : 0;
        booking.m_category = booking.m_kind == 0 ? 0 : booking.m_kind == 2 ? 6 : 2 + i % 4;
        booking.m_person = i % 3;
        booking.m_amount = booking.m_kind == 0 ? 250000 : 199 + (i * 37) % 9000;
        booking.m_note = booking.m_kind == 0 ? "Gehalt" : "Einkauf " + std::to_string(i % 50);
        // Standing orders fall at i = 7, 507, 1007 and so on; those where i % 1000 == 7 are
        // monthly, the others come every three months.
        if (i % 500 == 7) {
            booking.m_flags[0] = 1;
            booking.m_interval = i % 1000 == 7 ? 1 : 3;
            booking.m_nextDue = Date(1, 1, 2027);
        }
        if (!booking.Add())
            return false;
    }
    return true;
}

} // namespace OldBookWriter
