#pragma once

// The messages the HID reader thread posts and the device layer's timers live with every other id
// of the hidden window.
#include "window_ids.h"
