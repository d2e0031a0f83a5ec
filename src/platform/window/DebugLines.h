#pragma once

// Lines the game adds to the desktop debug overlay. The engine layer cannot know the
// game's types, so the game registers named providers that turn its state into text; the
// overlay asks them for their text only on the frames it is shown.
#include <functional>
#include <string>
#include <vector>

namespace cw {

class DebugLines {
public:
    using Provider = std::function<std::string()>;

    // One line as the overlay shows it: the provider's name and its current text.
    struct Line {
        std::string name;
        std::string text;
        bool operator==(const Line&) const = default;
    };

    // Registers provider under name; a provider already registered under that name is
    // replaced in place (it keeps its position). An empty provider removes the name.
    void Add(const std::string& name, Provider provider);
    // Removes the provider of this name; returns whether there was one.
    bool Remove(const std::string& name);
    // The number of registered providers.
    std::size_t Count() const { return providers_.size(); }

    // Asks every provider for its text, in registration order.
    std::vector<Line> Lines() const;

private:
    struct Entry {
        std::string name;
        Provider provider;
    };
    std::vector<Entry> providers_;
};

} // namespace cw
