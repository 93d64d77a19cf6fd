#include "reports/tests/ReportTestSupport.h"
