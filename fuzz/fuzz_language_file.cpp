// libFuzzer target: arbitrary bytes as a language file, in either text code page. Loading must
// never crash, hang or read out of bounds, and a text without an entry must stay as it is.

#include "base/Cp1252.h"
#include "base/Language.h"
#include "base/TextCodePage.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/fuzz_language_file_" + std::to_string(::getpid()) + ".ini";
    const int language = size > 0 ? 1 + data[0] % 6 : Language::English;
    setAnsiCodePage(ansiCodePageFor(language));
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    clearTranslations();
    loadLanguageFile(path, language); // false for a file it cannot read; the table is then empty
    for (const char* german : {"Buchungen", "M\xE4rz", "", "Unbekannter Text ohne Eintrag"}) {
        const std::string translated = translateTo(german, language);
        if (!hasTranslation(german, language) && translated != german)
            std::abort();
        (void)cp1252ToUtf8(translated);
    }
    clearTranslations();
    setAnsiCodePage(1252);
    return 0;
}
