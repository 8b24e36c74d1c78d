// The two settings tables of the camera view: every setting of a design by its dotted name,
// bound to its control by TessamoCamView::mapParamControls. TessamoParam holds 78 rows (the
// user sliders, colour scheme, background, action sampler, masks, camera picture, halftone,
// generator and divider); CameraLumaParam the 8 rows of the camera picture's tone controls,
// which the camera box can lock against designs. Main thread only.
#pragma once

#include "designs/NSUIParamMapping.h"

extern ParamMapping TessamoParam;
extern ParamMapping CameraLumaParam;
