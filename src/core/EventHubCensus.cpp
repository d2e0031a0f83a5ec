#include "core/EventHubCensus.h"

#include "core/EventManager.h"

#include <typeinfo>

std::vector<cw::HandlerRecord> EventHubCensus() {
    std::vector<cw::HandlerRecord> records;
    const auto list = [&records](const char* name, const auto& event) {
        event.ForEachHandler([&](const void* target, const std::type_info& type) {
            records.push_back({name, target, cw::ClassName(type)});
        });
    };
    EventManager::ForEachEvent(list);
    SettingsEvents::ForEachEvent(list);
    return records;
}
