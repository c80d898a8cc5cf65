#pragma once

#include <string>

// Where the program's files lie. Everything is below one base folder: the process's working
// directory when the base folder is first asked for (or what SetBaseFolder gave), always ending
// in "/", kept for the run. The folders below it are created when a path in them is asked for,
// so a caller can write at once; names are file system names (UTF-8).

std::string GetBaseFolder();
// Sets the base folder for the rest of the run (a trailing "/" is added when missing). Tests and
// the command-line tool point it at a folder of their own.
void SetBaseFolder(const std::string& folder);
// Forgets a base folder so that the next call takes the working directory again.
void resetBaseFolder();

// "<base>daten/<name>": the record file, the settings, the language files.
std::string GetDataPath(const std::string& name = {});
// "<base>bilder/<name>".
std::string GetPicturePath(const std::string& name = {});
// "<base>tmp" for an empty name, else "<base>tmp/<name>": files handed to the mail program.
std::string GetTmpPath(const std::string& name = {});
// "<base>backup/AutoBackup1.bk3", the safety backup.
std::string GetAutoBackupPath();
// "<base><name>": files directly in the base folder (protocol log, bank directory).
std::string getBasePath(const std::string& name);

// Creates a folder and its parents; answers whether it exists afterwards. On false, errno
// says why.
bool ensureFolder(const std::string& folder);
