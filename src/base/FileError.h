#pragma once

#include <string>

// The one message for a failed file access (string 29022): the system's text for the error and
// the file's full path, as a warning. Answers false so that callers can write
// "return ShowFileError(errno, path);".
std::string fileErrorText(int errorNumber, const std::string& path);
bool ShowFileError(int errorNumber, const std::string& path);
