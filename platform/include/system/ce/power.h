// Power: the battery idle time-out and the idle timer that keeps the device awake.
// The time-outs are the registry values HKEY_LOCAL_MACHINE
// "SYSTEM\CurrentControlSet\Control\Power" "BattPowerOff" and "ExtPowerOff" (seconds).
#pragma once
#include "ce/types.h"

#define SPI_SETBATTERYIDLETIMEOUT 251
#define SPI_GETBATTERYIDLETIMEOUT 252
#define SPI_SETEXTERNALIDLETIMEOUT 253
#define SPI_GETEXTERNALIDLETIMEOUT 254
#define SPI_GETWORKAREA 48

BOOL SystemParametersInfoW(UINT action, UINT param, PVOID data, UINT winIni);
void SystemIdleTimerReset();

namespace ce {
// How often SystemIdleTimerReset has been called in this process (for tests).
uint64_t IdleTimerResetCount();
}  // namespace ce
