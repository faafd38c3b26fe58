// Saving: a range of lines to the message file, in the BBS form (each line's own end) for an
// MSGTMP file, which also gets the header update (NEWTO and NEWSUBJ), or as CR LF text.
#pragma once

#include <cstdint>

// 0 when written (or nothing to do); 1 when there is no text or the file cannot be written.
uint16_t save_message(uint16_t first, uint16_t last);

// What a save in an editor-info hand-over writes after the text (RESULT.ED): installed by the
// top layer; false when it failed, which fails the save.
void set_after_save(bool (*hook)());
