// Why a job of what the user gave is not started, asked by every front end before it starts
// one: no picture kind chosen, or no address among the lines (none holds a dot). A continued
// job is never refused: its record holds its lines and options.
#pragma once

#include <string_view>

#include "foundation/text.h"
#include "foundation/text_lines.h"
#include "jobs/job_options.h"

namespace lansong {

enum class StartRefusal { none, noPictureKind, noAddress };

// Of the lines as the input box holds them, or as a list read into lines.
StartRefusal startRefusal(const JobOptions& options, std::string_view lines);
StartRefusal startRefusal(const JobOptions& options, const TextLines& lines);

// "您还未选择要下载的是主图或细节图或其他图片呢！？", "宝贝链接还未输入！": the window's words,
// which lansong-cli prints in every language; empty for none.
Text startRefusalWords(StartRefusal refusal);

}  // namespace lansong
