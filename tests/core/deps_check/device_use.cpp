// Examples for the check of a library's includes, read as lumora_device's.
#include "colour/records.h"
#include "device/model_traits.h"
// Above the device layer, or in no library: each is named.
#include "app/store/sp_tank_q.h"
#include "app/window/message_boxes.h"
#include "program/main_options.h"
#include "sim/sim_spectrometer.h"
// A header without a folder, and one of no folder of the project: no fault.
#include "curl/curl.h"
#include "device_local.h"
