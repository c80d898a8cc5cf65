#include "banking/BankingBackupFiles.h"

#include "banking/BankingKonto.h"
#include "base/Folders.h"
#include "store/Backup.h"

#include <filesystem>
#include <mutex>
#include <system_error>

void registerBankingBackupFiles()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Backup::addFileSource([] {
            std::vector<std::string> files;
            CBankingKonto account;
            while (account.Next()) {
                const std::string& name = account.m_csv.sampleName;
                // A name from the record file is outside input: only a plain file name in
                // the data folder goes into the backup.
                if (account.m_kind != BankKind::Csv || !Backup::isSafeName(name))
                    continue;
                std::error_code error;
                if (std::filesystem::is_regular_file(GetDataPath(name), error))
                    files.push_back("daten/" + name);
            }
            return files;
        });
    });
}
