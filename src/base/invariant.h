// Invariants the code keeps, checked where SCRIVO_INVARIANTS is defined (the debug, sanitizer
// and fuzz builds). A broken one stops the program at once, saying what broke and where,
// before a damaged text can be saved or shown.
#pragma once

// fault: "" when the invariant holds, else what is wrong.
[[noreturn]] void invariant_broken(const char* fault, const char* file, int line);

#ifdef SCRIVO_INVARIANTS
#define SCRIVO_INVARIANT(fault_expression)                                   \
  do {                                                                       \
    const char* scrivo_fault_ = (fault_expression);                          \
    if (*scrivo_fault_ != '\0') invariant_broken(scrivo_fault_, __FILE__, __LINE__); \
  } while (0)
#else
#define SCRIVO_INVARIANT(fault_expression) ((void)0)
#endif
