// Taking up the caller's line, at start-up and again after the SysOp's shell.
#pragma once

// Takes up the caller's line (a remote call); without one the call ends with "Fossil not
// responding" and exit code 3.
void take_line_or_end();
