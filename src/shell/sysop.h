// The SysOp breaking in: a chat on a shared line, and a shell on the console terminal. Both
// run inside get_key while a prompt waits and end by setting input_interrupted.
#pragma once

void sysop_chat();
void shell_to_dos();
