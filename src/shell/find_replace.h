// W at the menu: find a word or a phrase in the whole text (any case, across wrapped lines),
// list the lines it is on, and replace every one of its matches at once if asked.
#pragma once

void find_and_replace_lines();
