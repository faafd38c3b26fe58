// Text folded to one case for matching, by Unicode's own rules (utf8proc's case folding, the
// letters composed): "Straße" matches "STRASSE", "É" matches "é" however it was typed.
#pragma once

#include <string>
#include <string_view>

// text folded; text that is no well-formed UTF-8 is folded in ASCII only.
std::string folded_case(std::string_view text);
// text as find matches it: folded and decomposed (a letter and its accent typed apart match
// the letter with the accent), one character at a time so that each folded byte can be traced
// to the character it came from.
std::string matching_form(std::string_view character);
