// The tagline offered at the save: asked, chosen from the sysop's list (a page at a time in
// the line editor, a highlight on the full screen), and put where the BBS takes it.
#pragma once

// full_screen: the list as the full screen shows it.
void offer_tagline(bool full_screen);
