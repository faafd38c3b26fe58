// The text being answered in today's packages' hand-overs (QUOTES.TXT or the pre-filled
// message file): cleaned of WWIV's header, control lines and colour codes, and quoted behind
// a FidoNet-style prefix. Text in, text out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/colour_form.h"

// Ctrl-D control lines dropped, colour codes and other control bytes stripped; with
// wwiv_header, the first two lines are WWIV's header (the author, the date): dropped, and
// author set from the first. The codes of keep (the form the quote is in, when the call's
// text is in it too) are kept whole; those of any other form that begin with a control byte
// (Ctrl-A, Ctrl-C) are taken out whole.
std::vector<std::string> clean_quotes(std::string_view text, bool wwiv_header, std::string& author,
                                      ColourForm keep = ColourForm::NONE);
// A name without WWIV's " #1 @0" tail.
std::string plain_name(std::string_view name);
// " AC> " for Alice Caller, " > " when nobody is named.
std::string quote_prefix(std::string_view author);
// The quoted lines (UTF-8) as CR LF text, each behind the prefix, paragraphs broken between
// words; the room is counted in columns, and a line is never cut inside a character.
std::string prefixed_quote(const std::vector<std::string>& lines, const std::string& prefix);
// A quote file's bytes as the caller is given them: decoded (ASCII and well-formed UTF-8 as
// they are, anything else as code page 437), cleaned, and behind the prefix. Every function
// here takes any bytes and ends.
std::string quote_of_file(std::string_view bytes, bool wwiv_header, const std::string& prefix,
                          ColourForm keep = ColourForm::NONE);
