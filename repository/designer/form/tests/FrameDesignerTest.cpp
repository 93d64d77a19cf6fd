#include "repository/designer/form/FrameDesigner.h"
