// Everything the programs call on the platform.
#pragma once
#include "ce/types.h"
#include "ce/devices.h"
#include "ce/events.h"
#include "ce/files.h"
#include "ce/messages.h"
#include "ce/power.h"
#include "ce/process.h"
#include "ce/registry.h"
#include "ce/serial.h"
#include "ce/text.h"
#include "ce/threads.h"
