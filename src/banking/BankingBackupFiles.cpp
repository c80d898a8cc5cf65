#include "banking/BankingBackupFiles.h"

#include "banking/BankingKonto.h"
#include "base/Folders.h"
#include "store/Backup.h"
#include "store/VarBase.h"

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
        // What a restore may bring into the data folder besides the book's own files: the
        // sample files the backup's own bank accounts name.
        Backup::addRestoreNameSource([](const std::string& recordFile) {
            std::vector<std::string> names;
            CVarBase store(recordFile);
            store.setReadOnly(true);
            const uint32_t blocks = store.GetBlockCount();
            CBankingKonto account;
            for (uint32_t block = 1; block < blocks; ++block) {
                if (!account.ReadAt(block, &store))
                    continue;
                if (account.m_kind == BankKind::Csv && Backup::isSafeName(account.m_csv.sampleName))
                    names.push_back(account.m_csv.sampleName);
                if (account.blockCount() > 1)
                    block += account.blockCount() - 1;
            }
            return names;
        });
    });
}
