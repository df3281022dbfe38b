// Which language lansong-cli speaks, from the locale's variables (see language.h).
#include "app/cli/language.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace lansong::cli {
namespace {

bool isChinese(const char* value) {
    return std::strncmp(value, "zh", 2) == 0;
}

}  // namespace

Language languageOf(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* value : {lcAll, lcMessages, lang}) {
        if (value != nullptr && value[0] != '\0') {
            return isChinese(value) ? Language::chinese : Language::english;
        }
    }
    return Language::english;
}

Language environmentLanguage() {
    const char* lcAll = std::getenv("LC_ALL");
    const char* lcMessages = std::getenv("LC_MESSAGES");
    const char* lang = std::getenv("LANG");
#ifdef _WIN32
    // Windows keeps the user's language in its settings; the variables speak when they are set
    // (wine, MSYS).
    const auto unset = [](const char* value) { return value == nullptr || value[0] == '\0'; };
    if (unset(lcAll) && unset(lcMessages) && unset(lang)) {
        return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_CHINESE ? Language::chinese
                                                                           : Language::english;
    }
#endif
    return languageOf(lcAll, lcMessages, lang);
}

}  // namespace lansong::cli
