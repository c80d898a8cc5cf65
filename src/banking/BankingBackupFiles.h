#pragma once

// The files of online banking that belong to the book besides the record file: the sample
// copies that CSV import accounts keep in the data folder. Registering adds them to every
// backup (Backup::addFileSource); calling it again changes nothing.
void registerBankingBackupFiles();
