// `scrivo --spy PATH|FOLDER`: the SysOp's console of a running call, on this terminal. PATH
// is a call's console socket; a FOLDER's live nodes are listed to choose from.
#pragma once

// argv[1] is "--spy". The exit status: 0 detached or the call ended, 1 refused or unreachable.
int spy_main(int argc, char** argv);
