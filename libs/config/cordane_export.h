// Export macro of the CordaneTest library.
#pragma once
#define CORDANE_API __attribute__((visibility("default")))
