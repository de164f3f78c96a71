// Export macro of the Crandle library: everything else stays hidden.
#pragma once

#if defined(CRANDLE_BUILD)
#define CRANDLE_API __attribute__((visibility("default")))
#else
#define CRANDLE_API
#endif
