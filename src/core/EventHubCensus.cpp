#include "core/EventHubCensus.h"

#include "core/EventManager.h"

#include <string>
#include <typeinfo>
#include <utility>

std::vector<cw::HandlerRecord> EventHubCensus() {
    // Counted first so that the list is allocated once: the audit takes a census at every
    // load, right after the teardown has freed a level's worth of small blocks.
    std::size_t count = 0;
    const auto tally = [&count](const char*, const auto& event) {
        event.ForEachHandler([&count](const void*, const std::type_info&) { ++count; });
    };
    EventManager::ForEachEvent(tally);
    SettingsEvents::ForEachEvent(tally);

    std::vector<cw::HandlerRecord> records;
    records.reserve(count);
    // A handful of classes hold every handler: each name is demangled once per census.
    std::vector<std::pair<const std::type_info*, std::string>> names;
    const auto nameOf = [&names](const std::type_info& type) -> const std::string& {
        for (const auto& [known, name] : names) {
            if (*known == type) {
                return name;
            }
        }
        return names.emplace_back(&type, cw::ClassName(type)).second;
    };
    const auto list = [&records, &nameOf](const char* name, const auto& event) {
        event.ForEachHandler([&](const void* target, const std::type_info& type) {
            records.push_back({name, target, nameOf(type)});
        });
    };
    EventManager::ForEachEvent(list);
    SettingsEvents::ForEachEvent(list);
    return records;
}
