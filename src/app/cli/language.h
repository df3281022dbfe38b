// The language of lansong-cli's own words: Chinese under a Chinese locale, English otherwise.
#pragma once

namespace lansong::cli {

enum class Language { english, chinese };

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides, as for any
// program's messages; a value starting with "zh" is Chinese. Null stands for unset.
Language languageOf(const char* lcAll, const char* lcMessages, const char* lang);
// The process's: on Windows, when none of the three is set, the user's display language.
Language environmentLanguage();

}  // namespace lansong::cli
