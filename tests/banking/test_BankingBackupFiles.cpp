// The sample copies of CSV import accounts travel with every backup; a sample name that
// could reach outside the data folder is left out.

#include "BankingFixture.h"
#include "banking/BankingBackupFiles.h"
#include "store/Backup.h"

#include <algorithm>
#include <fstream>

namespace {

class BankingBackupFilesTest : public BankingBook
{
};

TEST_F(BankingBackupFilesTest, CsvSampleFilesAreInTheBackupList)
{
    registerBankingBackupFiles();
    registerBankingBackupFiles();
    std::ofstream(GetDataPath("muster_giro.csv")) << "Datum;Betrag\n";
    for (const char* sample : {"muster_giro.csv", "../kelvor4.vdt", "fehlt.csv"}) {
        CBankingKonto account;
        account.m_kind = BankKind::Csv;
        account.m_name = sample;
        account.m_csv.sampleName = sample;
        ASSERT_TRUE(account.Add());
    }
    CBankingKonto hbci;
    hbci.m_csv.sampleName = "muster_giro.csv";
    ASSERT_TRUE(hbci.Add());
    const std::vector<std::string> files = Backup::fileList();
    EXPECT_EQ(std::count(files.begin(), files.end(), "daten/muster_giro.csv"), 1);
    EXPECT_EQ(std::count_if(files.begin(), files.end(),
                            [](const std::string& f) { return f.find("..") != std::string::npos; }),
              0);
    EXPECT_EQ(std::count(files.begin(), files.end(), "daten/fehlt.csv"), 0);
}

} // namespace
