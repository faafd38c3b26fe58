// Taglines: the sysop's file of them found and read, one chosen, and where it goes (the
// message's end, or the file the BBS names for it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr const char* TAGLINE_FILE_NAME = "Scrivo.TAG";
constexpr std::size_t TAGLINES_READ_MAX = 5000;
constexpr const char* TAGLINE_LEAD = "... ";

// The tagline file: SCRIVO_TAGLINES (a path, or "none"), else Scrivo.TAG in the current
// folder, then along PATH; "" for none. why is set when that is a fault to mend (the file
// named is not there), and left alone when taglines are off or were never set up.
std::string tagline_file(std::string& why);
// The taglines of a file's text as typing took it (edit/typed_text: UTF-8, CR LF lines): a
// line each (the first TAGLINES_READ_MAX lines, empty ones skipped), cut at max_columns.
std::vector<std::string> taglines_of(std::string_view typed, std::size_t max_columns);
// The BBS turned taglines off for this call: WWIV's DISABLE.TAG beside its info file.
bool taglines_disabled();
// Which of count taglines a pick at random takes, from seed.
std::size_t random_tagline(std::size_t count, uint64_t seed);
// The taglines holding word (any case), by their numbers (0-based).
std::vector<std::size_t> taglines_with(const std::vector<std::string>& lines, std::string_view word);
// The tagline put where it goes: into the file the BBS named for it (Synchronet's editor.tag,
// which it appends after the signature), else at the message's end, after an empty line,
// behind "... ". false when neither could be done.
bool put_tagline(const std::string& tagline);
