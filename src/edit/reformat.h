// Reformatting a paragraph: its lines joined and wrapped again in place, without showing it.
#pragma once

void reformat_paragraph();
