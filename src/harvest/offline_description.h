// The offline copy of a description ("详情.html"): the shop's markup without anything that runs
// or fetches, under a Content Security Policy that allows only local pictures and inline styles.
// The user opens it from disk, where a script of the shop would run with the file's rights.
#pragma once

#include "foundation/text.h"

namespace lansong {

// The policy line the offline copy begins with.
const Text& offlineDescriptionHead();

// The description without scripts, frames, objects, embeds, applets, forms, bases, metas,
// links, handler attributes ("on…") and attributes that hold a "javascript:" or "vbscript:"
// address; comments and declarations go too. One pass, linear in the size of the text.
Text withoutActiveContent(const Text& description);

// What "详情.html" holds for a description: the policy line, then the description made inert.
Text offlineDescription(const Text& description);
// The description an offline copy carries on (its policy line taken off); a copy that an older
// version wrote, without one, as it stands.
Text descriptionOfOfflineCopy(const Text& saved);

}  // namespace lansong
