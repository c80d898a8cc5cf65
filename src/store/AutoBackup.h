#pragma once

#include "base/Date.h"

#include <string>

// The versioned automatic backup, written when the program ends: at most one a day,
// named "Zaldero-YYYY-MM-DD.bk3", in the backup folder below the base folder unless the
// workplace chose another; of these files only the newest Keep stay. The workplace
// settings "AutoBackup" (1 on, the default; 0 off) and "AutoBackupPfad" (the folder;
// empty for the standard one) steer it.
namespace AutoBackup {

constexpr int Keep = 10;

bool enabled();
void setEnabled(bool on);
// The folder the backups go to, without trailing "/".
std::string folder();
// An empty folder returns to the standard one.
void setFolder(const std::string& folder);

// The file name of the day's backup.
std::string fileNameFor(const Date& day);

// Writes the day's backup unless automatic backups are off or today's exists already,
// then removes the oldest beyond Keep. Answers false only when a backup was due and
// could not be written (the user was told); the path written, if any, goes to written.
bool runOnExit(const Date& today, std::string* written = nullptr);

} // namespace AutoBackup
