#pragma once

// Every subscription of the game's event hub (EventManager and SettingsEvents), for the
// scene-load audit (platform/runtime/SceneLoadAudit.h).
#include "platform/runtime/SceneLoadAudit.h"

#include <vector>

// One record per subscription, event by event in the hub's declaration order.
std::vector<cw::HandlerRecord> EventHubCensus();
