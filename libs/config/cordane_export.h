// Export macro of the CordaneTest library.
#pragma once
#define CORDANE_API __attribute__((visibility("default")))
// Members of an exported class that are not part of its interface.
#define CORDANE_LOCAL __attribute__((visibility("hidden")))
