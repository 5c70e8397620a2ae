// The file test Test_File, for every program. Calls the DOS file layer.
#include "tools/common/shared/spxshared.h"

#include "pc/dosfile.h"

int16_t Test_File(const char* name) { return static_cast<int16_t>(dos_exists(name)); }
