// The driver's state for one bound card, and where the card's registers lie.
#pragma once
#include <ce/platform.h>

namespace tonecard {

// Created zero-filled by TGX_Init; the same pointer is the device handle and the open handle.
struct DeviceContext {
  BYTE socket;
  BYTE function;
  CARD_CLIENT_HANDLE client;
  CARD_WINDOW_HANDLE window;
  PUCHAR registerBase;  // host address of card register 0
  DWORD registerStride;  // host bytes between two successive registers
  LONG openCount;  // 0 closed, 1 open
  HANDLE handshakeEvent;  // set by the interrupt callback
  HANDLE removalEvent;  // set for good by the card event callback once the card is pulled
  CRITICAL_SECTION openLock;  // guards openCount
  CRITICAL_SECTION writeLock;  // held for a whole write
};

constexpr DWORD kDataRegister = 0;
constexpr DWORD kCommandStatusRegister = 1;
constexpr DWORD kLastControlRegister = 12;
constexpr BYTE kBusyBit = 0x40;  // the card cannot take a byte yet

inline DeviceContext& ContextOf(DWORD_PTR handle) {
  return *reinterpret_cast<DeviceContext*>(handle);
}

inline PUCHAR RegisterAddress(const DeviceContext& context, DWORD reg) {
  return context.registerBase + reg * context.registerStride;
}

}  // namespace tonecard
