// Export macro of tolvane_Brimora_Localizer: the library is built with hidden visibility.
#pragma once

#define TOLVANE_LOC_API __attribute__((visibility("default")))
