// tonecard: the stream driver of the sound card, reached as "TGX1:". These are its exports,
// called by the device manager.
#pragma once
#include <ce/cardservices.h>

extern "C" {
ce::StreamInit TGX_Init;
ce::StreamDeinit TGX_Deinit;
ce::StreamOpen TGX_Open;
ce::StreamClose TGX_Close;
ce::StreamRead TGX_Read;
ce::StreamWrite TGX_Write;
ce::StreamSeek TGX_Seek;
ce::StreamIOControl TGX_IOControl;
ce::StreamPower TGX_PowerUp;
ce::StreamPower TGX_PowerDown;
}
