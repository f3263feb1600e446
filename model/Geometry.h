#pragma once
// The diagram's integer point and rectangle are the platform's (left, top, right, bottom; right and
// bottom edges outside the rectangle), so model code, drawing and the project file share one type.
#include "platform/Geometry.h"
