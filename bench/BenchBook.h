#pragma once

#include "base/Amount.h"
#include "base/DateFormat.h"
#include "base/Folders.h"
#include "base/Language.h"
#include "store/MasterData.h"
#include "store/VarBase.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// A temporary folder of one benchmark program ("zaldero-bench-<tag>-XXXXXX"), made on first
// use and removed with everything in it when the program ends.
class BenchTempFolder
{
public:
    explicit BenchTempFolder(const std::string& tag)
        : m_path((std::filesystem::temp_directory_path() / ("zaldero-bench-" + tag + "-XXXXXX")).string())
    {
        if (!::mkdtemp(m_path.data()))
            std::abort();
    }
    ~BenchTempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    BenchTempFolder(const BenchTempFolder&) = delete;
    BenchTempFolder& operator=(const BenchTempFolder&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// The benchmarks' book: zaldero-cli's demo household made in folder (as its base folder),
// opened as the program opens it (German texts and dates, "," and EUR). demoOptions go
// after "demo" (for example "--bookings 100000 --until 31.12.2024"). Answers false when
// the demo could not be made.
inline bool openBenchDemoBook(const BenchTempFolder& folder, const std::string& demoOptions)
{
    const std::string& dir = folder.path();
    const std::string command = "XDG_CONFIG_HOME='" + dir + "/config' '" + ZALDERO_CLI_PATH + "' --base '" + dir +
                                "' demo " + demoOptions + " >/dev/null";
    if (std::system(command.c_str()) != 0)
        return false;
    SetBaseFolder(dir);
    GetGlobalBase().SetFileName(GetDataPath("kelvor4.vdt"));
    SetLanguage(Language::German);
    SetDateFormat(DateFormat::DayMonthYearDot);
    SetAmountFormat(AmountFormat{",", "EUR"});
    GetMasterData().reload();
    return true;
}
