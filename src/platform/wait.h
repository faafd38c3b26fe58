// Waiting without spinning: the one place the program blocks. Before it blocks, the link's
// transmit buffer goes out and the console is drawn. Tests install a hook in place of
// poll(), which feeds scripted input and moves a simulated clock instead of sleeping.
#pragma once

#include <functional>

class Link;

enum class WaitFor { INPUT, OUTPUT };

// Blocks until a local key or a byte from the caller (INPUT), or room on the line (OUTPUT),
// or a signal, or max_ms have passed.
void wait_for_events(Link* link, WaitFor what, int max_ms);

void set_wait_hook(std::function<void(WaitFor what, int max_ms)> hook);
