#pragma once

// The window's form, for code that reaches into it (its tests).

#include "ui_dicom3dsubmissiondialog.h"
