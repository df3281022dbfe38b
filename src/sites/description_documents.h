// Description documents as today's pages name them: HTML whose pictures stand in <img> tags,
// lazily loaded ones only in "data-src" (or "data-ks-lazyload") beside a placeholder "src";
// 1688's is a script, `var offer_details={"content":"<html…>"}`.
#pragma once

#include "foundation/text.h"
#include "sites/page_plan.h"

namespace lansong {

// The document of an HTML description: its pictures in document order (the lazy address before
// a placeholder "src", made absolute against `documentAddress` and turned into its original), and
// its text with each lazy picture's address in its "src" too, so that the offline copy shows it.
DescriptionDocument htmlDescription(const Text& html, const Text& documentAddress);

// The HTML inside 1688's description script; the body itself when it is no such script.
Text offerDetailsHtml(const Text& body);

// A description that comes as `var desc='…';` (the older pages' form) without that wrapping.
Text withoutDescriptionScript(const Text& body);

}  // namespace lansong
