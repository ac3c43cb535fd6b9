// What the device manager asks of card services.
#pragma once
#include <optional>

#include "ce/cardservices.h"

namespace ce::cards {
// The socket handle of the card in the socket, or none when it is empty.
std::optional<CARD_SOCKET_HANDLE> OccupiedSocket();
}  // namespace ce::cards
