#include "script/bindings/tests/BindingsTestSupport.h"
