#include "script/tests/SysLibTest.h"
